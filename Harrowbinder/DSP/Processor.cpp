/*
 * Runs the stereo audio path. ProcessBlock first updates the rate-dependent voice coefficients,
 * then checks the buffers. ProcessFrames copies both voices' state and the left and right
 * oversamplers' filter states into one StereoKernelState, runs the selected kernel function over
 * the block, and copies the evolving state back. The setters only store targets into the voices,
 * which the next block reads once in Gather.
 */
#include "Processor.h"

#include <atomic>
#include <cfloat>
#include <iterator>

#include "ScopedFlushDenormals.h"

namespace dsp
{

// Both oversamplers are built with no oversampling and then switched to FACTOR; that switch clears
// their filters and sizes their buffers for 512-sample blocks.
Processor::Processor() : mLeftOverSampler(kFactorNone, true, 1, 1), mRightOverSampler(kFactorNone, true, 1, 1)
{
  mLeftOverSampler.SetFactor(FACTOR);
  mRightOverSampler.SetFactor(FACTOR);
}

bool Processor::ProcessBlock(double** inputBuffers, double** outputBuffers, int frameCount,
                             float hostRate) noexcept
{
  // This runs before the pointer check, so a call rejected for a null buffer still applies a new
  // valid rate.
  UpdateRate(hostRate);
  if (frameCount < 0 || !inputBuffers || !outputBuffers || !inputBuffers[0] || !inputBuffers[1] ||
      !outputBuffers[0] || !outputBuffers[1])
    return false;

  // Denormals stay flushed until return, covering Gather, the kernel and Scatter.
  const ScopedFlushDenormals flush;
  // A zero count returns true without touching any state.
  if (frameCount > 0)
    ProcessFrames(inputBuffers, outputBuffers, frameCount);
  return true;
}

bool Processor::SetKernel(StereoKernels::EKernel kernel) noexcept
{
  const StereoKernelFunction run = StereoKernels::Function(kernel);
  // A null function means this CPU cannot run the kernel; mKernel and mRun then keep their
  // current, matching pair.
  if (!run)
    return false;
  mKernel = kernel;
  mRun = run;
  return true;
}

namespace
{
/** A target written by another thread, read as one relaxed 32-bit load. */
float LoadTarget(float& target) noexcept
{
  return std::atomic_ref<float>(target).load(std::memory_order_relaxed);
}

/** Channel 0's filter of the left and right oversampler into the kernel's four lanes. */
template <class Filter>
void GatherFilter(Filter& left, Filter& right, double (&to)[StereoKernelState::MAX_STATES][4]) noexcept
{
  // Each filter state p holds two values per channel: left's fill lanes 0 and 1, right's fill
  // lanes 2 and 3.
  const auto& l = left.Chains().State();
  const auto& r = right.Chains().State();
  for (size_t p = 0; p < std::size(l); ++p)
  {
    to[p][0] = l[p][0];
    to[p][1] = l[p][1];
    to[p][2] = r[p][0];
    to[p][3] = r[p][1];
  }
}

template <class Filter>
void ScatterFilter(const double (&from)[StereoKernelState::MAX_STATES][4], Filter& left,
                   Filter& right) noexcept
{
  auto& l = left.Chains().State();
  auto& r = right.Chains().State();
  for (size_t p = 0; p < std::size(l); ++p)
  {
    l[p][0] = from[p][0];
    l[p][1] = from[p][1];
    r[p][0] = from[p][2];
    r[p][1] = from[p][3];
  }
}
} // namespace

void Processor::Gather(StereoKernelState& s) noexcept
{
  for (int c = 0; c < 2; ++c)
  {
    MonoProcessor& v = mVoices[c];
    // Targets use atomic loads because other threads may store them during the block; all other
    // fields belong to the audio thread.
    s.mOutputGain[c] = LoadTarget(v.mOutputGain);
    s.mDriveGain[c] = LoadTarget(v.mDriveGain);
    s.mCrossingAmount[c] = LoadTarget(v.mCrossingAmount);
    s.mPeakRelease[c] = v.mPeakRelease;
    s.mCycleRelease[c] = v.mCycleRelease;
    s.mCrossingRelease[c] = v.mCrossingRelease;
    s.mLevelGain[c] = v.mLevelGain;
    s.mPeakEnv[c] = v.mPeakEnv;
    s.mPeakSmooth[c] = v.mPeakSmooth;
    s.mCycleEnv[c] = v.mCycleEnv;
    s.mOutputGainSmooth[c] = v.mOutputGainSmooth;
    s.mDriveGainSmooth[c] = v.mDriveGainSmooth;
    s.mCrossingEnv[c] = v.mCrossingEnv;
    s.mPrevShaped[c] = v.mPrevShaped;
    s.mPrevDriven[c] = v.mPrevDriven;
    s.mLastOutput[c] = v.mLastOutput;
  }
  OverSampler<double>& l = mLeftOverSampler;
  OverSampler<double>& r = mRightOverSampler;
  // Only stages 1 to 3 are copied, the three an 8x cascade uses (2^3 = 8).
  GatherFilter(l.Interpolator<1>(), r.Interpolator<1>(), s.mUp[0]);
  GatherFilter(l.Interpolator<2>(), r.Interpolator<2>(), s.mUp[1]);
  GatherFilter(l.Interpolator<3>(), r.Interpolator<3>(), s.mUp[2]);
  GatherFilter(l.Decimator<1>(), r.Decimator<1>(), s.mDown[0]);
  GatherFilter(l.Decimator<2>(), r.Decimator<2>(), s.mDown[1]);
  GatherFilter(l.Decimator<3>(), r.Decimator<3>(), s.mDown[2]);
}

void Processor::Scatter(const StereoKernelState& s) noexcept
{
  for (int c = 0; c < 2; ++c)
  {
    MonoProcessor& v = mVoices[c];
    // Only the evolving state is written back. Targets and release times stay as stored, so a
    // setter call made during the block is kept.
    v.mLevelGain = s.mLevelGain[c];
    v.mPeakEnv = s.mPeakEnv[c];
    v.mPeakSmooth = s.mPeakSmooth[c];
    v.mCycleEnv = s.mCycleEnv[c];
    v.mOutputGainSmooth = s.mOutputGainSmooth[c];
    v.mDriveGainSmooth = s.mDriveGainSmooth[c];
    v.mCrossingEnv = s.mCrossingEnv[c];
    v.mPrevShaped = s.mPrevShaped[c];
    v.mPrevDriven = s.mPrevDriven[c];
    v.mLastOutput = s.mLastOutput[c];
  }
  OverSampler<double>& l = mLeftOverSampler;
  OverSampler<double>& r = mRightOverSampler;
  ScatterFilter(s.mUp[0], l.Interpolator<1>(), r.Interpolator<1>());
  ScatterFilter(s.mUp[1], l.Interpolator<2>(), r.Interpolator<2>());
  ScatterFilter(s.mUp[2], l.Interpolator<3>(), r.Interpolator<3>());
  ScatterFilter(s.mDown[0], l.Decimator<1>(), r.Decimator<1>());
  ScatterFilter(s.mDown[1], l.Decimator<2>(), r.Decimator<2>());
  ScatterFilter(s.mDown[2], l.Decimator<3>(), r.Decimator<3>());
}

/** The kernel works on a copy of the voices' and filters' state, in its own layout: gathered here,
 *  written back when the block is done. The targets are read once per block. */
void Processor::ProcessFrames(double** inputBuffers, double** outputBuffers, int frameCount) noexcept
{
  // The state lives on the stack for the one block, so nothing is allocated.
  StereoKernelState state;
  Gather(state);
  mRun(state, inputBuffers, outputBuffers, frameCount);
  Scatter(state);
}

void Processor::SetOutputGain(float gain) noexcept
{
  for (MonoProcessor& voice : mVoices)
    voice.SetOutputGain(gain);
}

void Processor::SetDrive(float gain, float crossingAmount) noexcept
{
  for (MonoProcessor& voice : mVoices)
    voice.SetDrive(gain, crossingAmount);
}

/** The time constants stay fixed in seconds: r is the oversampled rate in units of 44.1 kHz. An
 *  unordered comparison counts as a change; envelopes and filter states carry over. */
void Processor::UpdateRate(float hostRate) noexcept
{
  // A NaN rate compares unequal to mSampleRate and is then rejected by the range test. Zero,
  // negative and infinite rates are rejected the same way.
  if (hostRate == mSampleRate || !(hostRate > 0.f && hostRate <= FLT_MAX))
    return;
  mSampleRate = hostRate;
  for (int v = 0; v < mVoiceCount; ++v)
    mVoices[v].SetOversampledRate(hostRate * OVERSAMPLING);
}

} // namespace dsp
