// Audio units: the calls a host makes on an instance, their selectors, types and error codes.
#pragma once

#include <AudioToolbox/AudioComponent.h>
#include <CoreAudioTypes/CoreAudioTypes.h>

// C linkage keeps the exported call names unmangled, so C and C++ hosts and units link to the same
// symbols.
CF_EXTERN_C_BEGIN

typedef AudioComponentInstance AudioUnit;

// Each type is a four-character code packed with its first character in the most significant byte,
// as the comment beside each value shows: 'aufx' is 0x61756678.
enum
{
  kAudioUnitType_Output = 0x61756F75,          // 'auou'
  kAudioUnitType_MusicDevice = 0x61756D75,     // 'aumu'
  kAudioUnitType_MusicEffect = 0x61756D66,     // 'aumf'
  kAudioUnitType_FormatConverter = 0x61756663, // 'aufc'
  kAudioUnitType_Effect = 0x61756678,          // 'aufx'
  kAudioUnitType_Mixer = 0x61756D78,           // 'aumx'
  kAudioUnitType_Panner = 0x6175706E,          // 'aupn'
  kAudioUnitType_Generator = 0x6175676E,       // 'augn'
  kAudioUnitType_OfflineEffect = 0x61756F6C,   // 'auol'
  kAudioUnitType_MIDIProcessor = 0x61756D69    // 'aumi'
};

// Properties, scopes, elements, parameter IDs and flags are all 32-bit unsigned values; only a
// parameter's value is a 32-bit float.
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AUParameterEventType;

// These are separate bits combined with OR, for example PreRender | PostRender is 4 | 8 = 12. The
// flags travel by pointer, so the callee can set bits such as OutputIsSilence for the caller to
// read back.
enum
{
  kAudioUnitRenderAction_PreRender = 1U << 2,
  kAudioUnitRenderAction_PostRender = 1U << 3,
  kAudioUnitRenderAction_OutputIsSilence = 1U << 4,
  kAudioOfflineUnitRenderAction_Preflight = 1U << 5,
  kAudioOfflineUnitRenderAction_Render = 1U << 6,
  kAudioOfflineUnitRenderAction_Complete = 1U << 7,
  kAudioUnitRenderAction_PostRenderError = 1U << 8,
  kAudioUnitRenderAction_DoNotCheckRenderArgs = 1U << 9
};

enum
{
  // The codes fall in two bands, -10879 to -10847 and -66754 to -66741, each with gaps, so test
  // them by equality rather than by range; the two kAudioComponentErr values share this enum with
  // the unit errors.
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_NoConnection = -10876,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_TooManyFramesToProcess = -10874,
  kAudioUnitErr_InvalidFile = -10871,
  kAudioUnitErr_UnknownFileType = -10870,
  kAudioUnitErr_FileNotSpecified = -10869,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_PropertyNotWritable = -10865,
  kAudioUnitErr_CannotDoInCurrentContext = -10863,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_PropertyNotInUse = -10850,
  kAudioUnitErr_Initialized = -10849,
  kAudioUnitErr_InvalidOfflineRender = -10848,
  kAudioUnitErr_Unauthorized = -10847,
  kAudioUnitErr_MIDIOutputBufferFull = -66753,
  kAudioComponentErr_InstanceTimedOut = -66754,
  kAudioComponentErr_InstanceInvalidated = -66749,
  kAudioUnitErr_RenderTimeout = -66745,
  kAudioUnitErr_ExtensionNotFound = -66744,
  kAudioUnitErr_InvalidParameterValue = -66743,
  kAudioUnitErr_InvalidFilePath = -66742,
  kAudioUnitErr_MissingKey = -66741
};

// The same type serves a unit's input callback and the render notifications added with
// AudioUnitAddRenderNotify; inRefCon is the pointer registered with the callback, and ioData holds
// inNumberFrames frames for bus inBusNumber.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);

// inRefCon is the user data given to AudioUnitAddPropertyListener; the other arguments name the
// unit, property, scope and element that changed.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// eventType holds one of these values and picks the member of eventValues that is read: Immediate
// reads immediate, Ramped reads ramp.
enum
{
  kParameterEvent_Immediate = 1,
  kParameterEvent_Ramped = 2
};

typedef struct AudioUnitParameterEvent
{
  AudioUnitScope scope;
  AudioUnitElement element;
  AudioUnitParameterID parameter;
  AUParameterEventType eventType;
  union
  {
    struct
    {
      // Signed, unlike the immediate offset, so a ramp's start can lie before the current buffer:
      // -128 with durationInFrames 512 means 128 of those frames came before this buffer.
      SInt32 startBufferOffset;
      UInt32 durationInFrames;
      AudioUnitParameterValue startValue;
      AudioUnitParameterValue endValue;
    } ramp;
    struct
    {
      // Frame offset within the buffer at which the new value takes effect.
      UInt32 bufferOffset;
      AudioUnitParameterValue value;
    } immediate;
  } eventValues;
} AudioUnitParameterEvent;

// Addresses one parameter of one unit; AudioUnitProperty below does the same for a property, with
// the same field order and size.
typedef struct AudioUnitParameter
{
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
} AudioUnitParameter;

typedef struct AudioUnitProperty
{
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
} AudioUnitProperty;

// Selectors passed to the component's Lookup, each matching one Proc type below; all fit in the
// SInt16 that Lookup and AudioComponentInstanceCanDo take. The values 8, 0x0C and 0x0D have no
// name.
enum
{
  kAudioUnitRange = 0x0000,
  kAudioUnitInitializeSelect = 0x0001,
  kAudioUnitUninitializeSelect = 0x0002,
  kAudioUnitGetPropertyInfoSelect = 0x0003,
  kAudioUnitGetPropertySelect = 0x0004,
  kAudioUnitSetPropertySelect = 0x0005,
  kAudioUnitGetParameterSelect = 0x0006,
  kAudioUnitSetParameterSelect = 0x0007,
  kAudioUnitResetSelect = 0x0009,
  kAudioUnitAddPropertyListenerSelect = 0x000A,
  kAudioUnitRemovePropertyListenerSelect = 0x000B,
  kAudioUnitRenderSelect = 0x000E,
  kAudioUnitAddRenderNotifySelect = 0x000F,
  kAudioUnitRemoveRenderNotifySelect = 0x0010,
  kAudioUnitScheduleParametersSelect = 0x0011,
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
  kAudioUnitComplexRenderSelect = 0x0013,
  kAudioUnitProcessSelect = 0x0014,
  kAudioUnitProcessMultipleSelect = 0x0015
};

// Every call below looks the selector up through the instance's component (Lookup) and calls the
// returned method with the plug-in interface pointer first. A NULL instance gives
// badComponentInstance; a selector the component does not serve gives badComponentSelector.
CF_EXPORT OSStatus AudioUnitInitialize(AudioUnit inUnit);
CF_EXPORT OSStatus AudioUnitUninitialize(AudioUnit inUnit);
CF_EXPORT OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                            AudioUnitScope inScope, AudioUnitElement inElement,
                                            UInt32* outDataSize, Boolean* outWritable);
// ioDataSize is in and out: the caller gives the capacity of outData and gets back the bytes
// filled; AudioUnitGetPropertyInfo gives the size to allocate first.
CF_EXPORT OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                        AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
// inDataSize is the byte size of the record at inData, for example 16 for an
// AURenderCallbackStruct.
CF_EXPORT OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                        AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
CF_EXPORT OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// Removes the listener registered with this procedure together with this user data.
CF_EXPORT OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                               AudioUnitPropertyListenerProc inProc,
                                                               void* inProcUserData);
CF_EXPORT OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
CF_EXPORT OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                               void* inProcUserData);
CF_EXPORT OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// inBufferOffsetInFrames places the change within the next rendered buffer; 0 applies it from the
// first frame.
CF_EXPORT OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                         UInt32 inBufferOffsetInFrames);
// inParameterEvent points to an array of inNumParamEvents events, each addressing its own
// parameter by scope, element and ID.
CF_EXPORT OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                               const AudioUnitParameterEvent* inParameterEvent,
                                               UInt32 inNumParamEvents);
// audio thread: no allocation, no lock in the dispatch itself.
CF_EXPORT OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                                   const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                   UInt32 inNumberFrames, AudioBufferList* ioData);
CF_EXPORT OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);

// The methods Lookup returns, by selector: the parameters of the call, with the plug-in interface
// pointer (or, for the direct render function, the instance storage) first.
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID prop, AudioUnitScope scope,
                                                 AudioUnitElement elem, UInt32* outDataSize,
                                                 Boolean* outWritable);
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, const void* inData,
                                             UInt32 inDataSize);
typedef OSStatus (*AudioUnitAddPropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                     AudioUnitPropertyListenerProc proc, void* userData);
// Unlike the WithUserData form, this one takes no user data, so it cannot tell apart two
// registrations of the same procedure.
typedef OSStatus (*AudioUnitRemovePropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                        AudioUnitPropertyListenerProc proc);
typedef OSStatus (*AudioUnitRemovePropertyListenerWithUserDataProc)(void* self, AudioUnitPropertyID prop,
                                                                    AudioUnitPropertyListenerProc proc,
                                                                    void* userData);
// Add and remove take the same pair, so a notification is removed by matching both callback and
// user data.
typedef OSStatus (*AudioUnitAddRenderNotifyProc)(void* self, AURenderCallback proc, void* userData);
typedef OSStatus (*AudioUnitRemoveRenderNotifyProc)(void* self, AURenderCallback proc, void* userData);
typedef OSStatus (*AudioUnitScheduleParametersProc)(void* self, const AudioUnitParameterEvent* events,
                                                    UInt32 numEvents);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope, AudioUnitElement inElement);
typedef OSStatus (*AudioUnitGetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue* outValue);
typedef OSStatus (*AudioUnitSetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitRenderProc)(void* inComponentStorage, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

// Every member is 4 bytes wide: four UInt32 header fields put eventValues at 16, and the ramp
// member's four fields make the union 16 bytes, for 32 in all with 4-byte alignment. Changing a
// field type fails these checks at compile time.
static_assert(sizeof(AudioUnitParameterEvent) == 32 && alignof(AudioUnitParameterEvent) == 4,
              "AudioUnitParameterEvent layout");
static_assert(offsetof(AudioUnitParameterEvent, eventValues) == 16, "AudioUnitParameterEvent layout");
// With an 8-byte pointer first, the three UInt32 fields sit at 8, 12 and 16 and the size rounds
// from 20 up to 24; with 4-byte pointers mElement would sit at 12, so these checks pass only for
// 8-byte pointers.
static_assert(sizeof(AudioUnitParameter) == 24 && offsetof(AudioUnitParameter, mElement) == 16,
              "AudioUnitParameter layout");
static_assert(sizeof(AudioUnitProperty) == 24 && offsetof(AudioUnitProperty, mElement) == 16,
              "AudioUnitProperty layout");

CF_EXTERN_C_END
