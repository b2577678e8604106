#include "Processor.h"

#include <cfloat>

#include "ScopedFlushDenormals.h"

namespace dsp
{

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

  /** Takes `frameCount` frames (at least one) through the pipeline. */
  void Run(int frameCount) noexcept
  {
    RunPrologue(frameCount);
    // Steady state: each step starts one frame, shapes the one before and finishes the one before that.
    for (int frame = 2; frame < frameCount; ++frame)
      Step<true, true, true>(frame);
    RunEpilogue(frameCount);
  }

private:
  static constexpr int N = Processor::OVERSAMPLING;

  /** Fills the pipeline: frame 0 enters, then frame 1 enters while frame 0 is shaped (with a single
   *  frame, frame 0 is shaped alone). */
  void RunPrologue(int frameCount) noexcept
  {
    Step<true, false, false>(0);
    if (frameCount > 1)
      Step<true, true, false>(1);
    else
      Step<false, true, false>(1);
  }

  /** Drains the pipeline: the last frame is shaped while the one before it finishes, then the last
   *  frame finishes, and its decimation completes the block. */
  void RunEpilogue(int frameCount) noexcept
  {
    if (frameCount > 1)
      Step<false, true, true>(frameCount);
    Step<false, false, true>(frameCount + 1);
    Decimate(frameCount - 1);
  }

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

} // namespace dsp
