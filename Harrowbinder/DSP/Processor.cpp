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

namespace
{
/** Both channels go through their oversamplers in lockstep and their voices side by side, as a
 *  pipeline four frames deep: frame i is interpolated and its envelopes followed while frame i - 1
 *  runs through the waveshapers, frame i - 2 through the output stages and frame i - 3 through the
 *  decimators. Each channel's arithmetic and its order are those of processing it alone, frame by
 *  frame; all input samples of a frame are read before any output sample of it is written. */
class StereoPipeline
{
public:
  StereoPipeline(MonoProcessor& left, MonoProcessor& right, OverSampler<double>& leftOverSampler,
                 OverSampler<double>& rightOverSampler, double** inputs, double** outputs) noexcept
      : mLeft(left), mRight(right), mLanes{&leftOverSampler, &rightOverSampler}, mInputs(inputs),
        mOutputs(outputs)
  {
    MonoProcessor::BeginPairs(mLeft, mRight, mVoices);
  }

  ~StereoPipeline() { MonoProcessor::EndPairs(mLeft, mRight, mVoices); }

  void Run(int frameCount) noexcept
  {
    for (int frame = 0; frame < frameCount + 2; ++frame)
    {
      const bool start = frame < frameCount, shape = frame >= 1 && frame <= frameCount, finish = frame >= 2;
      if (start && shape && finish)
        Step<true, true, true>(frame);
      else if (start)
        shape ? Step<true, true, false>(frame) : Step<true, false, false>(frame);
      else
        shape ? (finish ? Step<false, true, true>(frame) : Step<false, true, false>(frame))
              : Step<false, false, true>(frame);
    }
    Decimate(frameCount - 1);
  }

private:
  static constexpr int N = Processor::OVERSAMPLING;

  /** Frame `step` enters; the frame finished in the previous step leaves first, so that its
   *  decimation never waits for the output stages. */
  template <bool START, bool SHAPE, bool FINISH> void Step(int step) noexcept
  {
    if (step >= 3)
      Decimate(step - 3);
    if constexpr (START)
      Interpolate(step);
    MonoProcessor::AdvancePairs<START, SHAPE, FINISH>(mLeft, mRight, mUp[0], mUp[1], mVoices, mDown[0],
                                                      mDown[1]);
  }

  void Interpolate(int frame) noexcept
  {
    const double samples[2] = {mInputs[0][frame], mInputs[1][frame]};
    OverSampler<double>::InterpolateLanes<Processor::FACTOR>(mLanes, samples, mUp, mDown);
  }

  void Decimate(int frame) noexcept
  {
    double samples[2];
    OverSampler<double>::DecimateLanes<Processor::FACTOR>(mLanes, samples);
    mOutputs[0][frame] = samples[0];
    mOutputs[1][frame] = samples[1];
  }

  MonoProcessor& mLeft;
  MonoProcessor& mRight;
  OverSampler<double>* const mLanes[2];
  double** mInputs;
  double** mOutputs;
  MonoProcessor::PairPipeline<N> mVoices;
  const double* mUp[2] = {};
  double* mDown[2] = {};
};
} // namespace

void Processor::ProcessFrames(double** inputBuffers, double** outputBuffers, int frameCount) noexcept
{
  StereoPipeline pipeline(mVoices[0], mVoices[1], mLeftOverSampler, mRightOverSampler, inputBuffers,
                          outputBuffers);
  pipeline.Run(frameCount);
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
    mVoices[v].SetOversampledRate(hostRate * OVERSAMPLING);
}
