// A small effect component for the platform tests: every selector it serves records its arguments,
// the render call writes its parameter value, and it finds a resource through its own bundle.
#include "TestEffectProbe.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace
{

// The plug-in interface comes first, so the address the factory hands out is the address of the
// whole object, and every callback can cast its self pointer back to it.
struct TestEffect
{
  AudioComponentPlugInInterface mInterface;
  AudioComponentInstance mInstance;
  // Holds only the most recent recorded call; each Record overwrites it.
  TestEffectCall mLastCall;
  // Zero from calloc until SetParameter stores a value; only parameter 0 exists.
  AudioUnitParameterValue mParameter;
};

TestEffect* Self(void* self)
{
  return static_cast<TestEffect*>(self);
}

// Pointers keep their address, integers convert directly, and floating values are scaled by 1000
// and truncated, so 0.25 records as 250.
template <class T> UInt64 Widen(T value)
{
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<UInt64>(value);
  else if constexpr (std::is_floating_point_v<T>)
    return static_cast<UInt64>(value * 1000);
  else
    return static_cast<UInt64>(value);
}

// The fold writes the arguments into successive slots in order; i goes unused when a selector
// records none, and the call sites pass at most five arguments.
template <class... Args> void Record(void* self, SInt16 selector, Args... args)
{
  TestEffectCall call{selector, {}};
  [[maybe_unused]] int i = 0;
  ((call.arguments[i++] = Widen(args)), ...);
  Self(self)->mLastCall = call;
}

OSStatus Initialize(void* self)
{
  Record(self, kAudioUnitInitializeSelect);
  return noErr;
}

OSStatus Uninitialize(void* self)
{
  Record(self, kAudioUnitUninitializeSelect);
  return noErr;
}

// Reports every property as four bytes and writable, skipping whichever output pointer is null.
OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         UInt32* size, Boolean* writable)
{
  Record(self, kAudioUnitGetPropertyInfoSelect, id, scope, element, size, writable);
  if (size)
    *size = 4;
  if (writable)
    *writable = true;
  return noErr;
}

bool FindOwnResource(char* path, UInt32 size)
{
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR(TEST_EFFECT_BUNDLE_ID));
  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("probe"), CFSTR("txt"), nullptr);
  const bool found = url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), size);
  if (url)
    CFRelease(url);
  return found;
}

OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     void* data, UInt32* size)
{
  // The three test properties answer before recording, so reading the last call does not overwrite
  // it.
  switch (id)
  {
  case kTestEffectProperty_LastCall:
    std::memcpy(data, &Self(self)->mLastCall, sizeof(TestEffectCall));
    *size = sizeof(TestEffectCall);
    return noErr;
  case kTestEffectProperty_OpenedInstance:
    std::memcpy(data, &Self(self)->mInstance, sizeof(AudioComponentInstance));
    *size = sizeof(AudioComponentInstance);
    return noErr;
  case kTestEffectProperty_ResourcePath:
    // Needs room for at least 1024 bytes; size is left as it was, and a missing resource or short
    // buffer reports an invalid property.
    return *size >= 1024 && FindOwnResource(static_cast<char*>(data), *size)
               ? OSStatus(noErr)
               : OSStatus(kAudioUnitErr_InvalidProperty);
  default:
    // Any other property is only recorded; data and size are left untouched.
    Record(self, kAudioUnitGetPropertySelect, id, scope, element, data, size);
    return noErr;
  }
}

OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     const void* data, UInt32 size)
{
  // Only records the call; the data is not read.
  Record(self, kAudioUnitSetPropertySelect, id, scope, element, data, size);
  return noErr;
}

OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue* value)
{
  Record(self, kAudioUnitGetParameterSelect, id, scope, element, value);
  // Recorded before the check, so a refused parameter still shows as the last call.
  if (id != 0)
    return kAudioUnitErr_InvalidParameter;
  *value = Self(self)->mParameter;
  return noErr;
}

OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue value, UInt32 offset)
{
  Record(self, kAudioUnitSetParameterSelect, id, scope, element, value, offset);
  if (id != 0)
    return kAudioUnitErr_InvalidParameter;
  Self(self)->mParameter = value;
  return noErr;
}

OSStatus Reset(void* self, AudioUnitScope scope, AudioUnitElement element)
{
  Record(self, kAudioUnitResetSelect, scope, element);
  return noErr;
}

OSStatus AddPropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                             void* data)
{
  Record(self, kAudioUnitAddPropertyListenerSelect, id, proc, data);
  return noErr;
}

OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID id,
                                            AudioUnitPropertyListenerProc proc, void* data)
{
  Record(self, kAudioUnitRemovePropertyListenerWithUserDataSelect, id, proc, data);
  return noErr;
}

OSStatus AddRenderNotify(void* self, AURenderCallback proc, void* data)
{
  Record(self, kAudioUnitAddRenderNotifySelect, proc, data);
  return noErr;
}

OSStatus RemoveRenderNotify(void* self, AURenderCallback proc, void* data)
{
  Record(self, kAudioUnitRemoveRenderNotifySelect, proc, data);
  return noErr;
}

OSStatus ScheduleParameters(void* self, const AudioUnitParameterEvent* events, UInt32 count)
{
  Record(self, kAudioUnitScheduleParametersSelect, events, count);
  return noErr;
}

// Every buffer must hold at least frames floats; each is filled with the parameter, so parameter
// 0.5 over 3 frames gives three 0.5 samples per buffer.
OSStatus Render(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, UInt32 bus,
                UInt32 frames, AudioBufferList* data)
{
  Record(self, kAudioUnitRenderSelect, flags, time, bus, frames, data);
  for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
    for (UInt32 i = 0; i < frames; ++i)
      static_cast<float*>(data->mBuffers[b].mData)[i] = Self(self)->mParameter;
  return noErr;
}

// Maps each served selector to its function; any other selector gets null.
AudioComponentMethod Lookup(SInt16 selector)
{
  switch (selector)
  {
  case kAudioUnitInitializeSelect:
    return reinterpret_cast<AudioComponentMethod>(Initialize);
  case kAudioUnitUninitializeSelect:
    return reinterpret_cast<AudioComponentMethod>(Uninitialize);
  case kAudioUnitGetPropertyInfoSelect:
    return reinterpret_cast<AudioComponentMethod>(GetPropertyInfo);
  case kAudioUnitGetPropertySelect:
    return reinterpret_cast<AudioComponentMethod>(GetProperty);
  case kAudioUnitSetPropertySelect:
    return reinterpret_cast<AudioComponentMethod>(SetProperty);
  case kAudioUnitGetParameterSelect:
    return reinterpret_cast<AudioComponentMethod>(GetParameter);
  case kAudioUnitSetParameterSelect:
    return reinterpret_cast<AudioComponentMethod>(SetParameter);
  case kAudioUnitResetSelect:
    return reinterpret_cast<AudioComponentMethod>(Reset);
  case kAudioUnitAddPropertyListenerSelect:
    return reinterpret_cast<AudioComponentMethod>(AddPropertyListener);
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return reinterpret_cast<AudioComponentMethod>(RemovePropertyListenerWithUserData);
  case kAudioUnitAddRenderNotifySelect:
    return reinterpret_cast<AudioComponentMethod>(AddRenderNotify);
  case kAudioUnitRemoveRenderNotifySelect:
    return reinterpret_cast<AudioComponentMethod>(RemoveRenderNotify);
  case kAudioUnitScheduleParametersSelect:
    return reinterpret_cast<AudioComponentMethod>(ScheduleParameters);
  case kAudioUnitRenderSelect:
    return reinterpret_cast<AudioComponentMethod>(Render);
  default:
    return nullptr;
  }
}

// Keeps the instance so the opened-instance property can return it.
OSStatus Open(void* self, AudioComponentInstance instance)
{
  Self(self)->mInstance = instance;
  return noErr;
}

// self is the start of the calloc block, so freeing it frees the whole object.
OSStatus Close(void* self)
{
  std::free(self);
  return noErr;
}

} // namespace

// Allocates the effect zeroed, so mLastCall and mParameter start at zero, and returns the
// interface at its start; null if allocation fails.
extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface*
TestEffectFactory(const AudioComponentDescription*)
{
  auto* effect = static_cast<TestEffect*>(std::calloc(1, sizeof(TestEffect)));
  if (!effect)
    return nullptr;
  effect->mInterface = {Open, Close, Lookup, nullptr};
  return &effect->mInterface;
}
