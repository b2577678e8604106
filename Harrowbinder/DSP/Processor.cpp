#include "Processor.h"

#include <cfloat>
#include <type_traits>

#include "ScopedFlushDenormals.h"

Processor::Processor() : mLeftOverSampler(kFactorNone, true, 1, 1), mRightOverSampler(kFactorNone, true, 1, 1)
{
  mLeftOverSampler.SetFactor(FACTOR);
  mRightOverSampler.SetFactor(FACTOR);
}

bool Processor::ProcessBlock(double** inputBuffers, double** outputBuffers, int frameCount,
                             float hostRate) noexcept
{
  UpdateRate(hostRate);
  if (frameCount < 0 || !inputBuffers || !outputBuffers || !inputBuffers[0] || !inputBuffers[1] ||
      !outputBuffers[0] || !outputBuffers[1])
    return false;

  const ScopedFlushDenormals flush;
  // Both channels go through their cascades in lockstep, the two voices ticked side by side; each
  // channel's result is the same as processing it alone.
  auto tickBoth = [this]<int COUNT>(const double* const(&in)[2], double* const(&out)[2],
                                    std::integral_constant<int, COUNT>) noexcept
  {
    float left[COUNT];
    float right[COUNT];
    for (int i = 0; i < COUNT; ++i)
    {
      left[i] = static_cast<float>(in[0][i]);
      right[i] = static_cast<float>(in[1][i]);
    }
    MonoProcessor::TickPairs(mVoices[0], mVoices[1], left, right);
    for (int i = 0; i < COUNT; ++i)
    {
      out[0][i] = left[i];
      out[1][i] = right[i];
    }
  };
  for (int i = 0; i < frameCount; ++i)
  {
    double frame[2] = {inputBuffers[0][i], inputBuffers[1][i]};
    OverSampler<double>::ProcessPair(mLeftOverSampler, mRightOverSampler, frame, tickBoth);
    outputBuffers[0][i] = frame[0];
    outputBuffers[1][i] = frame[1];
  }
  return true;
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
  if (hostRate == mSampleRate || !(hostRate > 0.f && hostRate <= FLT_MAX))
    return;
  mSampleRate = hostRate;
  for (int v = 0; v < mVoiceCount; ++v)
  {
    MonoProcessor& voice = mVoices[v];
    voice.mOversampledRate = hostRate * OVERSAMPLING;
    voice.mRateRatio = hostRate * OVERSAMPLING / 44100.f;
    voice.mPeakRelease = 80000.f * voice.mRateRatio;
    voice.mCycleRelease = 500.f * voice.mRateRatio;
    voice.mCrossingRelease = 20.f * voice.mRateRatio;
  }
}
