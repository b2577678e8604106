#include "Processor.h"

#include <cfloat>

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
  if (frameCount > 0)
    ProcessFrames(inputBuffers, outputBuffers, frameCount);
  return true;
}

/** Both channels go through their oversamplers in lockstep and their voices side by side, as a
 *  pipeline three frames deep: frame i is interpolated and its envelopes followed while frame i - 1
 *  runs through the waveshapers and frame i - 2 through the output stages and the decimators. Each
 *  channel's arithmetic and its order are those of processing it alone, frame by frame; all input
 *  samples of a frame are read before any output sample of it is written. */
void Processor::ProcessFrames(double** inputBuffers, double** outputBuffers, int frameCount) noexcept
{
  OverSampler<double>* const lanes[2] = {&mLeftOverSampler, &mRightOverSampler};
  MonoProcessor::PairPipeline<OVERSAMPLING> pipeline;
  float oversampled[2][OVERSAMPLING] = {};
  float shaped[2][OVERSAMPLING];
  const double* up[2];
  double* down[2];

  auto step = [&](int frame, bool start, bool shape, bool finish)
  {
    if (start)
    {
      const double samples[2] = {inputBuffers[0][frame], inputBuffers[1][frame]};
      OverSampler<double>::InterpolateLanes<FACTOR>(lanes, samples, up, down);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < OVERSAMPLING; ++i)
          oversampled[c][i] = static_cast<float>(up[c][i]);
    }
    MonoProcessor::AdvancePairs(mVoices[0], mVoices[1], oversampled[0], oversampled[1], pipeline, shaped[0],
                                shaped[1], start, shape, finish);
    if (finish)
    {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < OVERSAMPLING; ++i)
          down[c][i] = shaped[c][i];
      double samples[2];
      OverSampler<double>::DecimateLanes<FACTOR>(lanes, samples);
      outputBuffers[0][frame - 2] = samples[0];
      outputBuffers[1][frame - 2] = samples[1];
    }
  };

  MonoProcessor::BeginPairs(mVoices[0], mVoices[1], pipeline);
  for (int frame = 0; frame < frameCount + 2; ++frame)
  {
    const bool start = frame < frameCount, shape = frame >= 1 && frame <= frameCount, finish = frame >= 2;
    if (start && shape && finish)
      step(frame, true, true, true);
    else
      step(frame, start, shape, finish);
  }
  MonoProcessor::EndPairs(mVoices[0], mVoices[1], pipeline);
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
