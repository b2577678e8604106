#pragma once

#include "Unit/CFRef.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstdlib>
#include <memory>

namespace host
{

/** [main thread] One open instance of a unit, driven as a host drives it: open, settings, stream
 *  formats and maximum frames, Initialize, render calls that pull the input through a render
 *  callback, then Uninitialize and dispose (in the destructor). */
class UnitSession
{
public:
  /** Opens an instance of the component; a HostError when it cannot. */
  explicit UnitSession(AudioComponent component);
  ~UnitSession();

  UnitSession(const UnitSession&) = delete;
  UnitSession& operator=(const UnitSession&) = delete;

  AudioUnit GetUnit() const noexcept { return mUnit; }

  /** Sets a global parameter, in its own unit. */
  void SetParameter(AudioUnitParameterID id, float value);
  float GetParameter(AudioUnitParameterID id) const;

  /** The unit's state, the ClassInfo dictionary the caller owns. */
  CFRef<CFPropertyListRef> CopyState() const;
  /** Hands a ClassInfo dictionary to the unit; the unit's status. */
  OSStatus SetState(CFPropertyListRef state);

  void SetBypass(bool bypass);

  /** Sets `channels` non-interleaved float channels at `sampleRate` on input and output, the maximum
   *  frames per render call, the input callback, and initialises the unit. A HostError when the unit
   *  refuses the channel count or fails to initialise. */
  void Prepare(double sampleRate, UInt32 channels, UInt32 maxFrames);

  /** [main thread] no allocation, no lock: rendering offline, the main thread plays the audio
   *  thread's part. Renders `frames` (at most the prepared maximum) from `input` into `output`, one
   *  buffer per channel each; returns the unit's status. */
  OSStatus Render(float* const* input, float* const* output, UInt32 frames) noexcept;

private:
  static OSStatus SupplyInput(void* session, AudioUnitRenderActionFlags* flags,
                              const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                              AudioBufferList* data) noexcept;
  void SetStreamFormat(AudioUnitScope scope, double sampleRate, UInt32 channels);

  struct FreeDeleter
  {
    void operator()(void* memory) const noexcept { std::free(memory); }
  };

  AudioUnit mUnit = nullptr;
  bool mInitialized = false;
  UInt32 mChannels = 0;
  UInt32 mMaxFrames = 0;
  Float64 mSampleTime = 0;
  float* const* mInput = nullptr; // the block being rendered, handed out by SupplyInput
  std::unique_ptr<AudioBufferList, FreeDeleter> mOutputList;
};

} // namespace host
