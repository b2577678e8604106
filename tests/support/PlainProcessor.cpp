/*
 * Runs the reference audio path one sample at a time. PlainProcessor sets rate-dependent release
 * constants, then sends each channel of each frame through its oversampler. The oversampler
 * interpolates up three half-band stages to eight samples, runs PlainTick on each of them and
 * decimates back down. The MonoProcessor record holds the voice's state between samples, so each
 * voice must be fed one channel's samples in order.
 */
#include "PlainProcessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "DSP/HalfBandCoefficients.h"
#include "DSP/ScopedFlushDenormals.h"
#include "DSP/Tanh.h"

namespace dsp
{

float PlainTick(MonoProcessor& v, float x)
{
  // fabs(u) / u is ±1 but NaN for zero, so a zero never compares equal and both sign tests count
  // it as a crossing.
  auto sign = [](float u) { return std::fabs(u) / u; };
  // With k = 1 the envelope halves each sample; a larger k decays more slowly.
  auto decay = [](float env, float k) { return env * k / (k + 1.f); };
  v.mDriveGainSmooth = 0.99f * v.mDriveGainSmooth + 0.01f * v.mDriveGain;
  const float b = v.mDriveGainSmooth * x;
  const float a = std::fabs(b);
  // A non-finite level decays the peak envelope instead of latching it.
  v.mPeakEnv = (a > v.mPeakEnv && std::isfinite(a)) ? a : decay(v.mPeakEnv, v.mPeakRelease);
  v.mCycleEnv = a > v.mCycleEnv ? a : decay(v.mCycleEnv, v.mCycleRelease);
  if (!(sign(b) == sign(v.mPrevDriven)))
    v.mCycleEnv = 0.f;
  v.mPrevDriven = b;
  v.mPeakSmooth = 0.99f * v.mPeakSmooth + 0.01f * v.mPeakEnv;
  // g falls from 1 to a floor of 0.3 as the smoothed peak rises, and b is scaled by 4 - 3g, from 1
  // up to 3.1.
  const float g = 1.f - std::min(0.7f, std::max(0.f, 0.9f * v.mPeakSmooth));
  v.mLevelGain = g;
  const float y = (4.f - 3.f * g) * b;
  const float w = Tanh((std::fabs(y * y * y) + 1.f) * y);
  const float h = 1.f - std::min(0.7f, std::max(0.f, v.mCycleEnv * v.mPeakEnv * 0.8f));
  v.mOutputGainSmooth = 0.99f * v.mOutputGainSmooth + 0.01f * v.mOutputGain;
  const float s = v.mOutputGainSmooth * (h * (w * g));
  // A sign change restarts the crossing envelope at 1, and it is decayed once before this sample
  // uses it.
  if (!(sign(s) == sign(v.mPrevShaped)))
    v.mCrossingEnv = 1.f;
  v.mPrevShaped = s;
  v.mCrossingEnv = decay(v.mCrossingEnv, v.mCrossingRelease);
  const float c = v.mCrossingAmount;
  v.mLastOutput = ((1.f - c) + v.mCrossingEnv * c) * s;
  return v.mLastOutput;
}

void PlainHalfBand::Clear()
{
  mX1.fill(0.0);
  mY1.fill(0.0);
}

double PlainHalfBand::Chain(int first, double u)
{
  for (int i = first; i < mCount; i += 2)
  {
    const double y = (u - mY1[i]) * mCoefficients[i] + mX1[i];
    mX1[i] = u;
    mY1[i] = y;
    u = y;
  }
  return u;
}

void PlainHalfBand::Interpolate(double u, double& earlier, double& later)
{
  earlier = Chain(0, u);
  later = Chain(1, u);
}

double PlainHalfBand::Decimate(double earlier, double later)
{
  const double a = Chain(0, later);
  const double b = Chain(1, earlier);
  return 0.5 * (b + a);
}

// mDown is built after mUp, so copying it gives the down stages the same coefficients and zeroed
// states.
PlainOverSampler::PlainOverSampler()
    : mUp{PlainHalfBand(HalfBandCoefficients::Stage<1>()), PlainHalfBand(HalfBandCoefficients::Stage<2>()),
          PlainHalfBand(HalfBandCoefficients::Stage<3>())},
      mDown(mUp)
{
}

double PlainOverSampler::Process(double x, MonoProcessor& voice)
{
  // samples[k] holds the 2^k samples at stage k's rate; stage 0 is the input rate.
  double samples[STAGES + 1][1 << STAGES];
  samples[0][0] = x;
  for (int k = 1; k <= STAGES; ++k)
    for (int i = 0; i < 1 << (k - 1); ++i)
      mUp[k - 1].Interpolate(samples[k - 1][i], samples[k][2 * i], samples[k][2 * i + 1]);
  double* const oversampled = samples[STAGES];
  // Non-finite samples still reach the voice; only the upsampling states are cleared.
  if (!std::all_of(oversampled, oversampled + (1 << STAGES), [](double s) { return std::isfinite(s); }))
    for (PlainHalfBand& filter : mUp)
      filter.Clear();

  for (int i = 0; i < 1 << STAGES; ++i)
    oversampled[i] = static_cast<double>(PlainTick(voice, static_cast<float>(oversampled[i])));

  for (int k = STAGES; k >= 1; --k)
    for (int i = 0; i < 1 << (k - 1); ++i)
      samples[k - 1][i] = mDown[k - 1].Decimate(samples[k][2 * i], samples[k][2 * i + 1]);
  if (!std::isfinite(samples[0][0]))
    for (PlainHalfBand& filter : mDown)
      filter.Clear();
  return samples[0][0];
}

bool PlainProcessor::ProcessBlock(double** inputs, double** outputs, int frameCount, float hostRate)
{
  UpdateRate(hostRate);
  if (frameCount < 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
    return false;
  const ScopedFlushDenormals flush;
  for (int i = 0; i < frameCount; ++i)
    for (int c = 0; c < 2; ++c)
      outputs[c][i] = mOverSamplers[c].Process(inputs[c][i], mVoices[c]);
  return true;
}

void PlainProcessor::UpdateRate(float hostRate)
{
  // Unchanged, zero, negative, infinite and NaN rates keep the old constants; at 44100 Hz the
  // ratio is 8, giving releases of 640000, 4000 and 160.
  if (hostRate == mSampleRate || !(hostRate > 0.f && hostRate <= FLT_MAX))
    return;
  mSampleRate = hostRate;
  for (MonoProcessor& voice : mVoices)
  {
    voice.mOversampledRate = hostRate * 8;
    voice.mRateRatio = hostRate * 8 / 44100.f;
    voice.mPeakRelease = 80000.f * voice.mRateRatio;
    voice.mCycleRelease = 500.f * voice.mRateRatio;
    voice.mCrossingRelease = 20.f * voice.mRateRatio;
  }
}

} // namespace dsp
