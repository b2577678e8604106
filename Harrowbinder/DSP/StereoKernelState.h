#pragma once

#include "HalfBandCoefficients.h"

namespace dsp
{

/** Everything the stereo kernels read and write for one block, as plain data: the two voices'
 *  targets, coefficients and state with the left channel in lane 0 and the right in lane 1, and the
 *  channel-0 half-band filters of the two oversamplers. A filter with N coefficients keeps
 *  (N + 1) / 2 + 1 state vectors of (chain A left, chain B left, chain A right, chain B right), in the
 *  layout of hiir::AllpassChains. */
struct StereoKernelState
{
  static constexpr int STAGES = 3;
  static constexpr int MAX_STATES = (HalfBandCoefficients::COUNTS[0] + 1) / 2 + 1;

  float mOutputGain[2], mDriveGain[2], mCrossingAmount[2];
  float mPeakRelease[2], mCycleRelease[2], mCrossingRelease[2];
  float mLevelGain[2], mPeakEnv[2], mPeakSmooth[2], mCycleEnv[2], mOutputGainSmooth[2], mDriveGainSmooth[2],
      mCrossingEnv[2], mPrevShaped[2], mPrevDriven[2], mLastOutput[2];
  alignas(32) double mUp[STAGES][MAX_STATES][4];
  alignas(32) double mDown[STAGES][MAX_STATES][4];
};

/** [audio thread] no allocation, no lock. One kernel: takes `frameCount` frames of `inputs` through the
 *  state into `outputs` (which may be `inputs`). */
using StereoKernelFunction = void (*)(StereoKernelState& state, double* const* inputs, double* const* outputs,
                                      int frameCount) noexcept;

} // namespace dsp
