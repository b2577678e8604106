#pragma once

#include "MonoProcessor.h"
#include "OverSampler.h"
#include "StereoKernels.h"

namespace dsp
{

/** The effect's audio path: per channel, a saturation voice run at eight times the host rate inside
 *  its own oversampler. Two channels, left on voice 0 and right on voice 1. */
class Processor
{
public:
  static constexpr int VOICE_COUNT = 2;
  static constexpr EFactor FACTOR = kFactor8x;
  static constexpr int OVERSAMPLING = 1 << FACTOR;

  /** [main thread] allocates: sizes the oversamplers' buffers. */
  Processor();

  /** [audio thread] no allocation, no lock; denormals flushed for the call. Processes `frameCount` frames of
   * two channels, in place (input and output buffers of a channel the same) or out of place. The voices'
   * rate-dependent coefficients follow `hostRate` (Hz); a rate that is not finite and positive keeps the
   * previous coefficients. Returns false, writing nothing, when a buffer pointer is null or the count is
   * negative. */
  bool ProcessBlock(double** inputBuffers, double** outputBuffers, int frameCount, float hostRate) noexcept;

  int GetVoiceCount() const noexcept { return mVoiceCount; }

  /** [main thread] no allocation. Runs the audio path with `kernel` from now on (all kernels give the
   *  same output). Returns false, changing nothing, when this CPU does not run it. */
  bool SetKernel(StereoKernels::EKernel kernel) noexcept;
  StereoKernels::EKernel GetKernel() const noexcept { return mKernel; }

  /** The voice of channel `index`, or null when out of range. Its targets may be written from any
   *  thread through its setters; every other field belongs to the audio thread. */
  MonoProcessor* GetVoice(int index) noexcept
  {
    return index >= 0 && index < mVoiceCount ? &mVoices[index] : nullptr;
  }

  /** [any thread] no allocation, no lock. Sets the output gain target (linear) of every voice. */
  void SetOutputGain(float gain) noexcept;

  /** [any thread] no allocation, no lock. Sets the drive gain (linear) and crossing amount of every
   *  voice. */
  void SetDrive(float gain, float crossingAmount) noexcept;

private:
  void UpdateRate(float hostRate) noexcept;
  void ProcessFrames(double** inputBuffers, double** outputBuffers, int frameCount) noexcept;
  void Gather(StereoKernelState& state) noexcept;
  void Scatter(const StereoKernelState& state) noexcept;

  float mSampleRate = -1.f;
  int mVoiceCount = VOICE_COUNT;
  MonoProcessor mVoices[VOICE_COUNT];
  OverSampler<double> mLeftOverSampler;
  OverSampler<double> mRightOverSampler;
  StereoKernels::EKernel mKernel = StereoKernels::Best();
  StereoKernelFunction mRun = StereoKernels::Function(mKernel);
};

} // namespace dsp
