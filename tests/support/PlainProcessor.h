#pragma once

#include <array>

#include "DSP/MonoProcessor.h"

namespace dsp
{

/** The audio path written out plainly from its description: one channel and one sample at a time,
 *  one statement per step, scalar arithmetic in the order the description gives. It is the reference
 *  the optimised processor must match bit for bit, and the baseline its speed is measured against.
 *  It shares with the product only the voice's record, the half-band coefficients and the tanh. */

/** One step of the saturation voice. */
float PlainTick(MonoProcessor& voice, float x);

/** One polyphase half-band filter: chain A of the sections with even index, chain B of those with
 *  odd index, each section the first-order allpass y = (u - y1) c + x1. */
class PlainHalfBand
{
public:
  template <int N> explicit PlainHalfBand(const double (&coefficients)[N]) : mCount(N)
  {
    static_assert(N <= MAX_COEFFICIENTS);
    for (int i = 0; i < N; ++i)
      mCoefficients[i] = coefficients[i];
  }

  void Clear();

  /** One sample in, two out in time order: chain A's output, then chain B's. */
  void Interpolate(double u, double& earlier, double& later);

  /** Two consecutive samples in, one out: the later feeds chain A, the earlier chain B. */
  double Decimate(double earlier, double later);

private:
  static constexpr int MAX_COEFFICIENTS = 12;

  /** Runs `u` through the sections first, first + 2, ... */
  double Chain(int first, double u);

  int mCount;
  std::array<double, MAX_COEFFICIENTS> mCoefficients{}, mX1{}, mY1{};
};

/** Channel 0 of an eight-times oversampler: three interpolating stages, the voice on each of the
 *  eight samples, three decimating stages. A non-finite sample clears the filters of the side that
 *  shows it, so that it does not stay in their states. */
class PlainOverSampler
{
public:
  PlainOverSampler();

  double Process(double x, MonoProcessor& voice);

private:
  static constexpr int STAGES = 3;

  std::array<PlainHalfBand, STAGES> mUp;
  std::array<PlainHalfBand, STAGES> mDown;
};

/** Two channels, each through its own oversampler and voice, frame by frame, channel 0 first. */
class PlainProcessor
{
public:
  /** As Processor::ProcessBlock, denormals flushed for the call. */
  bool ProcessBlock(double** inputs, double** outputs, int frameCount, float hostRate);

  std::array<MonoProcessor, 2> mVoices;

private:
  void UpdateRate(float hostRate);

  float mSampleRate = -1.f;
  std::array<PlainOverSampler, 2> mOverSamplers;
};

} // namespace dsp
