/*
 * Owns one Audio Unit instance from AudioComponentInstanceNew to disposal and drives it offline.
 * Parameters, state and bypass can be set at any time, but Prepare must run once before Render.
 * Prepare sets matching float formats on input and output and the maximum frames, then installs
 * SupplyInput as the input callback with this session as its context. It then initialises the unit
 * and allocates the output buffer list. Render points mInput at the caller's channels for one
 * AudioUnitRender call, the unit pulls them through SupplyInput, and the sample time advances
 * after each successful block.
 */
#include "Unit/UnitSession.h"

#include "Console/HostError.h"
#include "Unit/UnitProperties.h"

#include <cstring>
#include <string>

namespace host
{

UnitSession::UnitSession(AudioComponent component)
{
  const OSStatus status = AudioComponentInstanceNew(component, &mUnit);
  // A noErr status with a null instance is also a failure, so every constructed session holds a
  // unit.
  if (status != noErr || !mUnit)
    throw HostError("cannot open the unit: its bundle does not load or its factory fails (status " +
                    std::to_string(status) + ")");
}

UnitSession::~UnitSession()
{
  // Uninitialize runs only after a successful Prepare; dispose always runs, because the
  // constructor never leaves mUnit null.
  if (mInitialized)
    AudioUnitUninitialize(mUnit);
  AudioComponentInstanceDispose(mUnit);
}

void UnitSession::SetParameter(AudioUnitParameterID id, float value)
{
  ThrowIfFailed(AudioUnitSetParameter(mUnit, id, kAudioUnitScope_Global, 0, value, 0),
                "setting parameter " + std::to_string(id));
}

float UnitSession::GetParameter(AudioUnitParameterID id) const
{
  AudioUnitParameterValue value = 0;
  ThrowIfFailed(AudioUnitGetParameter(mUnit, id, kAudioUnitScope_Global, 0, &value),
                "reading parameter " + std::to_string(id));
  return value;
}

CFRef<CFPropertyListRef> UnitSession::CopyState() const
{
  CFPropertyListRef state = nullptr;
  // The property holds a single CFPropertyListRef, so its size is the size of a pointer.
  UInt32 size = sizeof state;
  ThrowIfFailed(
      AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
      "reading the unit's state");
  // A success with no dictionary is still an error, so the returned CFRef always holds state.
  if (!state)
    throw HostError("the unit returned no state");
  return CFRef<CFPropertyListRef>(state);
}

OSStatus UnitSession::SetState(CFPropertyListRef state)
{
  // The address of the local pointer is passed, since the property takes the CFPropertyListRef
  // itself; a failure is returned as a status, not thrown.
  return AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                              sizeof state);
}

void UnitSession::SetBypass(bool bypass)
{
  // The property takes a UInt32 flag, 1 to bypass and 0 to process.
  const UInt32 value = bypass ? 1 : 0;
  ThrowIfFailed(AudioUnitSetProperty(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                     &value, sizeof value),
                "bypassing the effect");
}

void UnitSession::SetStreamFormat(AudioUnitScope scope, double sampleRate, UInt32 channels)
{
  AudioStreamBasicDescription format{};
  format.mSampleRate = sampleRate;
  format.mFormatID = kAudioFormatLinearPCM;
  // Native packed 32-bit float with one buffer per channel, so each frame in a buffer is one
  // float. With 2 channels at 48000 Hz, every buffer has 4 bytes per frame and there are two
  // buffers.
  format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBytesPerPacket = sizeof(float);
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = sizeof(float);
  format.mChannelsPerFrame = channels;
  format.mBitsPerChannel = 32;
  // Any refusal is reported as a channel-count problem, together with the configurations the unit
  // declares.
  if (AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format) != noErr)
    throw HostError("the unit does not take " + std::to_string(channels) + "-channel audio (it takes " +
                    UnitProperties(mUnit).ChannelConfigurationsText() + ")");
}

void UnitSession::Prepare(double sampleRate, UInt32 channels, UInt32 maxFrames)
{
  // Formats, maximum frames and the callback are all set before AudioUnitInitialize, and input and
  // output share one channel count.
  SetStreamFormat(kAudioUnitScope_Input, sampleRate, channels);
  SetStreamFormat(kAudioUnitScope_Output, sampleRate, channels);
  ThrowIfFailed(AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                     0, &maxFrames, sizeof maxFrames),
                "setting the maximum frames per render call");
  // this is the callback's context, so the session must stay at one address while initialised;
  // copying is deleted.
  const AURenderCallbackStruct callback{&UnitSession::SupplyInput, this};
  ThrowIfFailed(AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                     &callback, sizeof callback),
                "connecting the input");
  ThrowIfFailed(AudioUnitInitialize(mUnit), "initialising the unit");
  // mInitialized is set only after Initialize succeeds, so after a throw above the destructor
  // skips Uninitialize.
  mInitialized = true;
  mChannels = channels;
  mMaxFrames = maxFrames;

  // AudioBufferList ends in a one-element array, so its size is the offset of mBuffers plus one
  // AudioBuffer per channel. calloc zeroes the list and FreeDeleter frees it.
  const size_t listSize = offsetof(AudioBufferList, mBuffers) + channels * sizeof(AudioBuffer);
  mOutputList.reset(static_cast<AudioBufferList*>(std::calloc(1, listSize)));
  if (!mOutputList)
    throw std::bad_alloc();
  mOutputList->mNumberBuffers = channels;
}

OSStatus UnitSession::Render(float* const* input, float* const* output, UInt32 frames) noexcept
{
  // Blocks before Prepare, or larger than the prepared maximum, are refused without calling the
  // unit, which also keeps the null mOutputList unused.
  if (!mInitialized || frames > mMaxFrames)
    return kAudioUnitErr_TooManyFramesToProcess;
  mInput = input;
  for (UInt32 k = 0; k < mChannels; ++k)
    mOutputList->mBuffers[k] = AudioBuffer{1, frames * static_cast<UInt32>(sizeof(float)), output[k]};

  AudioTimeStamp timeStamp{};
  timeStamp.mSampleTime = mSampleTime;
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus status = AudioUnitRender(mUnit, &flags, &timeStamp, 0, frames, mOutputList.get());
  // mInput is cleared after the call, so a callback outside Render finds no block and fails.
  mInput = nullptr;
  if (status != noErr)
    return status;

  // A unit may answer with buffers of its own instead of filling ours.
  for (UInt32 k = 0; k < mChannels; ++k)
    if (mOutputList->mBuffers[k].mData != output[k])
      std::memcpy(output[k], mOutputList->mBuffers[k].mData, frames * sizeof(float));
  // The sample time advances only after success, so the stamps follow on block by block: 512-frame
  // blocks are stamped 0, 512, 1024.
  mSampleTime += frames;
  return noErr;
}

OSStatus UnitSession::SupplyInput(void* session, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                  UInt32 bus, UInt32 frames, AudioBufferList* data) noexcept
{
  const auto& self = *static_cast<const UnitSession*>(session);
  // Only bus 0, with the prepared channel count and no more than the maximum frames, is served,
  // and only while Render runs.
  if (bus != 0 || !data || !self.mInput || frames > self.mMaxFrames || data->mNumberBuffers != self.mChannels)
    return kAudioUnitErr_InvalidParameter;
  for (UInt32 k = 0; k < self.mChannels; ++k)
  {
    AudioBuffer& buffer = data->mBuffers[k];
    // A buffer the unit supplies gets a copy of the input, and a null one is given the caller's
    // pointer directly.
    if (buffer.mData)
      std::memcpy(buffer.mData, self.mInput[k], frames * sizeof(float));
    else
      buffer.mData = self.mInput[k];
    buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
  }
  return noErr;
}

} // namespace host
