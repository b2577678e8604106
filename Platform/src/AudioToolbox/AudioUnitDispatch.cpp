// The audio unit calls: each looks its selector up through the component's Lookup and calls the
// method with the plug-in interface pointer first. No allocation and no lock, so the render and
// parameter calls are safe on the audio thread.
#include "ComponentInstanceRecord.h"

#include <AudioToolbox/AUComponent.h>

namespace
{

// Method must be the proc type that belongs to selector. The generic pointer returned by Lookup is
// cast to it and called with the plug-in interface first and then args, which are passed by value.
// Its status is returned unchanged.
template <class Method, class... Args>
OSStatus Dispatch(AudioUnit unit, SInt16 selector, Args... args) noexcept
{
  // A null unit gives badComponentInstance without touching the plug-in.
  if (!unit)
    return badComponentInstance;
  AudioComponentPlugInInterface* plugIn = unit->mInterface;
  AudioComponentMethod method = plugIn->Lookup(selector);
  // A null from Lookup means the plug-in does not implement this selector.
  if (!method)
    return badComponentSelector;
  return reinterpret_cast<Method>(method)(plugIn, args...);
}

} // namespace

OSStatus AudioUnitInitialize(AudioUnit inUnit)
{
  return Dispatch<AudioUnitInitializeProc>(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit)
{
  return Dispatch<AudioUnitUninitializeProc>(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable)
{
  // The out pointers are passed to the plug-in as given, null included.
  return Dispatch<AudioUnitGetPropertyInfoProc>(inUnit, kAudioUnitGetPropertyInfoSelect, inID, inScope,
                                                inElement, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize)
{
  // Null output pointers are rejected here, so the plug-in's get-property method never receives
  // them.
  if (!outData || !ioDataSize)
    return kAudio_ParamError;
  return Dispatch<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect, inID, inScope, inElement,
                                            outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize)
{
  // Null data is allowed only with a size of 0: (nullptr, 0) is dispatched, while (nullptr, 4)
  // returns kAudio_ParamError.
  if (!inData && inDataSize != 0)
    return kAudio_ParamError;
  return Dispatch<AudioUnitSetPropertyProc>(inUnit, kAudioUnitSetPropertySelect, inID, inScope, inElement,
                                            inData, inDataSize);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData)
{
  // A null listener proc is rejected before dispatch.
  if (!inProc)
    return kAudio_ParamError;
  return Dispatch<AudioUnitAddPropertyListenerProc>(inUnit, kAudioUnitAddPropertyListenerSelect, inID, inProc,
                                                    inProcUserData);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData)
{
  // There is no null check here; inProc and inProcUserData go to the plug-in unchanged, to
  // identify the listener to remove.
  return Dispatch<AudioUnitRemovePropertyListenerWithUserDataProc>(
      inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData)
{
  // A null render callback is rejected before dispatch.
  if (!inProc)
    return kAudio_ParamError;
  return Dispatch<AudioUnitAddRenderNotifyProc>(inUnit, kAudioUnitAddRenderNotifySelect, inProc,
                                                inProcUserData);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData)
{
  // There is no null check here; the plug-in receives the callback and user data unchanged.
  return Dispatch<AudioUnitRemoveRenderNotifyProc>(inUnit, kAudioUnitRemoveRenderNotifySelect, inProc,
                                                   inProcUserData);
}

// audio thread: no allocation, no lock
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
  // Only outValue is checked; the ID, scope and element go to the plug-in as given.
  if (!outValue)
    return kAudio_ParamError;
  return Dispatch<AudioUnitGetParameterProc>(inUnit, kAudioUnitGetParameterSelect, inID, inScope, inElement,
                                             outValue);
}

// audio thread: no allocation, no lock
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
  // There is no pointer argument, so every call is dispatched directly.
  return Dispatch<AudioUnitSetParameterProc>(inUnit, kAudioUnitSetParameterSelect, inID, inScope, inElement,
                                             inValue, inBufferOffsetInFrames);
}

// audio thread: no allocation, no lock
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents)
{
  // A null event list is allowed only with a count of 0.
  if (!inParameterEvent && inNumParamEvents != 0)
    return kAudio_ParamError;
  return Dispatch<AudioUnitScheduleParametersProc>(inUnit, kAudioUnitScheduleParametersSelect,
                                                   inParameterEvent, inNumParamEvents);
}

// audio thread: no allocation, no lock
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData)
{
  // ioActionFlags is not checked, only the time stamp and the buffer list.
  if (!inTimeStamp || !ioData)
    return kAudio_ParamError;
  return Dispatch<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp,
                                       inOutputBusNumber, inNumberFrames, ioData);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement)
{
  // Only the unit is checked; scope and element pass through.
  return Dispatch<AudioUnitResetProc>(inUnit, kAudioUnitResetSelect, inScope, inElement);
}
