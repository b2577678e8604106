/*
 * Builds an in-process generator audio unit for tests from plain functions. Factory allocates a
 * Generator record whose embedded interface hands out Open, Close and Lookup. Lookup maps each
 * selector to a static handler, and each handler recovers the record from its self pointer.
 * SetProperty changes the channel count, sample rate and maximum frames that Render and
 * GetProperty later read. Render fills the host's buffers from GeneratorSample and counts each
 * accepted call, and Close deletes the record.
 */
#include "TestGenerator.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace hbtest
{
namespace
{
constexpr UInt32 TYPE_GENERATOR = 0x6175676E; // 'augn'
constexpr UInt32 SUBTYPE_FAST = 0x74476E46;   // 'tGnF'
constexpr UInt32 SUBTYPE_SLOW = 0x74476E53;   // 'tGnS'
constexpr UInt32 MANUFACTURER = 0x54657374;   // 'Test'

// The instance record: the plug-in interface first, so the interface pointer is the instance.
struct Generator
{
  AudioComponentPlugInInterface mInterface;
  // Set from the Factory template argument; only when true do the property calls expose the direct
  // render function.
  bool mFastDispatch;
  double mSampleRate = 44100.;
  UInt32 mNChannels = 2;
  UInt32 mMaxFrames = 4096;
  UInt32 mRenders = 0;
  // Holds two channel blocks of mMaxFrames floats each, used as output storage when the host
  // passes buffers without data.
  std::vector<float> mBuffer = std::vector<float>(2 * 4096);
};

Generator* Self(void* self)
{
  return static_cast<Generator*>(self);
}

OSStatus Render(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp, UInt32,
                UInt32 nFrames, AudioBufferList* ioData)
{
  Generator& generator = *Self(self);
  // Larger slices are rejected before the counter moves, so PROPERTY_RENDER_COUNT counts only
  // renders that filled buffers.
  if (nFrames > generator.mMaxFrames)
    return kAudioUnitErr_TooManyFramesToProcess;
  ++generator.mRenders;
  // Fills at most min(buffer count, channel count) buffers, and any extra buffers are left
  // untouched.
  for (UInt32 c = 0; c < ioData->mNumberBuffers && c < generator.mNChannels; ++c)
  {
    AudioBuffer& buffer = ioData->mBuffers[c];
    if (!buffer.mData)
      buffer.mData = generator.mBuffer.data() + c * generator.mMaxFrames;
    // Each sample is a four-byte float, and each buffer holds one channel.
    buffer.mDataByteSize = nFrames * 4;
    auto* samples = static_cast<float*>(buffer.mData);
    for (UInt32 i = 0; i < nFrames; ++i)
      samples[i] = GeneratorSample(c, timeStamp->mSampleTime + i);
  }
  return noErr;
}

OSStatus Initialize(void*)
{
  return noErr;
}

OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement, UInt32* size,
                         Boolean* writable)
{
  if (writable)
    *writable = false;
  UInt32 bytes = 0;
  // FastDispatch is reported as an unknown property on the slow flavour, and the sizes here match
  // what GetProperty writes.
  if (id == kAudioUnitProperty_StreamFormat)
    bytes = sizeof(AudioStreamBasicDescription);
  else if (id == kAudioUnitProperty_FastDispatch && Self(self)->mFastDispatch)
    bytes = sizeof(void*);
  else if (id == PROPERTY_RENDER_COUNT)
    bytes = sizeof(UInt32);
  else
    return kAudioUnitErr_InvalidProperty;
  if (size)
    *size = bytes;
  return noErr;
}

OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     void* data, UInt32* size)
{
  const Generator& generator = *Self(self);
  // If the caller's size is too small, nothing is written and the call falls through to
  // InvalidProperty.
  if (id == kAudioUnitProperty_StreamFormat && scope == kAudioUnitScope_Output && element == 0 &&
      *size >= sizeof(AudioStreamBasicDescription))
  {
    AudioStreamBasicDescription format{
        generator.mSampleRate, kAudioFormatLinearPCM, 0x29, 4, 1, 4, generator.mNChannels, 32, 0};
    std::memcpy(data, &format, sizeof(format));
    *size = sizeof(format);
    return noErr;
  }
  // Only the render selector's direct function is offered, copied into the caller's buffer as a
  // plain function pointer.
  if (id == kAudioUnitProperty_FastDispatch && generator.mFastDispatch && element == kAudioUnitRenderSelect &&
      *size >= sizeof(void*))
  {
    AudioUnitRenderProc render = Render;
    std::memcpy(data, &render, sizeof(render));
    *size = sizeof(render);
    return noErr;
  }
  if (id == PROPERTY_RENDER_COUNT && *size >= sizeof(UInt32))
  {
    std::memcpy(data, &generator.mRenders, sizeof(UInt32));
    *size = sizeof(UInt32);
    return noErr;
  }
  return kAudioUnitErr_InvalidProperty;
}

OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement,
                     const void* data, UInt32 size)
{
  Generator& generator = *Self(self);
  if (id == kAudioUnitProperty_StreamFormat && scope == kAudioUnitScope_Output && size >= 36)
  {
    AudioStreamBasicDescription format{};
    std::memcpy(&format, data, 36);
    // Only one or two channels are accepted, because mBuffer holds two channel blocks.
    if (format.mChannelsPerFrame < 1 || format.mChannelsPerFrame > 2)
      return kAudioUnitErr_FormatNotSupported;
    generator.mNChannels = format.mChannelsPerFrame;
    generator.mSampleRate = format.mSampleRate;
    return noErr;
  }
  if (id == kAudioUnitProperty_MaximumFramesPerSlice && size == sizeof(UInt32))
  {
    std::memcpy(&generator.mMaxFrames, data, sizeof(UInt32));
    // Reallocates and zeroes both channel blocks so each one holds the new mMaxFrames.
    generator.mBuffer.assign(2 * generator.mMaxFrames, 0.f);
    return noErr;
  }
  return kAudioUnitErr_InvalidProperty;
}

AudioComponentMethod Lookup(SInt16 selector)
{
  const auto method = [](auto* function)
  { return reinterpret_cast<AudioComponentMethod>(reinterpret_cast<void (*)()>(function)); };
  switch (selector)
  {
  case kAudioUnitInitializeSelect:
  // Uninitialize shares the no-op Initialize, since both only return noErr.
  case kAudioUnitUninitializeSelect:
    return method(&Initialize);
  case kAudioUnitGetPropertyInfoSelect:
    return method(&GetPropertyInfo);
  case kAudioUnitGetPropertySelect:
    return method(&GetProperty);
  case kAudioUnitSetPropertySelect:
    return method(&SetProperty);
  case kAudioUnitRenderSelect:
    return method(&Render);
  default:
    // Any other selector is unsupported.
    return nullptr;
  }
}

OSStatus Open(void*, AudioComponentInstance)
{
  return noErr;
}

OSStatus Close(void* self)
{
  // Frees the record Factory allocated with new, so the instance must not be used after this.
  delete Self(self);
  return noErr;
}

template <bool FAST> AudioComponentPlugInInterface* Factory(const AudioComponentDescription*)
{
  // The remaining fields keep their defaults: 44100 Hz, two channels, 4096 frames and zero
  // renders.
  auto* generator = new Generator{{Open, Close, Lookup, nullptr}, FAST};
  return &generator->mInterface;
}
} // namespace

AudioComponent TestGeneratorComponent(bool withFastDispatch)
{
  // Index 0 holds the slow flavour and index 1 the fast one, matching the bool index below.
  static AudioComponent components[2] = {};
  static std::once_flag registered;
  // call_once registers both components exactly once, even if tests call this from several
  // threads.
  std::call_once(registered,
                 []
                 {
                   const AudioComponentDescription slow{TYPE_GENERATOR, SUBTYPE_SLOW, MANUFACTURER, 0, 0};
                   const AudioComponentDescription fast{TYPE_GENERATOR, SUBTYPE_FAST, MANUFACTURER, 0, 0};
                   components[0] = AudioComponentRegister(&slow, CFSTR("Test: generator"), 1, Factory<false>);
                   components[1] =
                       AudioComponentRegister(&fast, CFSTR("Test: fast generator"), 1, Factory<true>);
                 });
  return components[withFastDispatch ? 1 : 0];
}

float GeneratorSample(UInt32 channel, double sampleTime)
{
  // The magnitude stays within 0.5 + 0.25 = 0.75. The first sine's frequency scales with channel +
  // 1, so channels differ, while the second sine is shared by all channels. At sample time 0 every
  // channel gives 0.
  return static_cast<float>(0.5 * std::sin(sampleTime * 0.0313 * (channel + 1)) +
                            0.25 * std::sin(sampleTime * 0.0071));
}
} // namespace hbtest
