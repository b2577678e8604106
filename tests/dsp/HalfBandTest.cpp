#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "DSP/HalfBandCoefficients.h"
#include "DSP/hiir/Downsampler2xFPU.h"
#include "DSP/hiir/Upsampler2xFPU.h"

using namespace dsp;

namespace
{
constexpr int LENGTH = 8192; // samples at the higher rate; the slowest pole decays below -200 dB in 4000

/** The interpolator's response at the higher rate, scaled so that a flat pass band is 1: an impulse
 *  in gives chain A's response at even and chain B's at odd output samples. */
template <int N> std::vector<double> UpsamplerResponse(const double (&coefs)[N])
{
  hiir::Upsampler2xFPU<N, double> filter;
  filter.SetCoefficients(coefs);
  std::vector<double> h(LENGTH);
  for (int i = 0; i < LENGTH / 2; ++i)
    filter.ProcessSample(h[2 * i], h[2 * i + 1], i == 0 ? 0.5 : 0.0);
  return h;
}

/** The decimator's response as the filter it applies before dropping every other sample: an
 *  impulse on the later sample of a pair traces the even taps, on the earlier one the odd taps. */
template <int N> std::vector<double> DownsamplerResponse(const double (&coefs)[N])
{
  std::vector<double> h(LENGTH);
  for (int phase = 0; phase < 2; ++phase)
  {
    hiir::Downsampler2xFPU<N, double> filter;
    filter.SetCoefficients(coefs);
    for (int i = 0; i < LENGTH / 2; ++i)
    {
      const double pair[2] = {i == 0 && phase == 1 ? 1.0 : 0.0, i == 0 && phase == 0 ? 1.0 : 0.0};
      h[2 * i + phase] = filter.ProcessSample(pair);
    }
  }
  return h;
}

/** Magnitude in dB at `frequency` (a fraction of the higher rate). */
double GainDb(const std::vector<double>& h, double frequency)
{
  const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * frequency);
  std::complex<double> phasor = 1.0, sum;
  for (double tap : h)
  {
    sum += tap * phasor;
    phasor *= step;
  }
  return 20 * std::log10(std::abs(sum));
}

/** The largest and smallest gain over [from, to]. */
std::pair<double, double> GainRange(const std::vector<double>& h, double from, double to)
{
  double highest = -1e9, lowest = 1e9;
  for (int i = 0; i <= 400; ++i)
  {
    const double db = GainDb(h, from + (to - from) * i / 400);
    highest = std::max(highest, db);
    lowest = std::min(lowest, db);
  }
  return {lowest, highest};
}

struct Stage
{
  const char* name;
  std::vector<double> up, down;
  double stopFrom; // start of the band that must be rejected, as a fraction of the higher rate
  double rejectionDb;
};

std::vector<Stage> Stages()
{
  // Stage 1 against its own transition band; stages 2 to 4 against the images of a 20 kHz audio
  // band at a 44.1 kHz host rate (the higher rates are 176.4, 352.8 and 705.6 kHz).
  return {{"stage 1", UpsamplerResponse(HalfBandCoefficients::Stage<1>()),
           DownsamplerResponse(HalfBandCoefficients::Stage<1>()), 0.255, 100.0},
          {"stage 2", UpsamplerResponse(HalfBandCoefficients::Stage<2>()),
           DownsamplerResponse(HalfBandCoefficients::Stage<2>()), 68.2 / 176.4, 118.0},
          {"stage 3", UpsamplerResponse(HalfBandCoefficients::Stage<3>()),
           DownsamplerResponse(HalfBandCoefficients::Stage<3>()), 156.4 / 352.8, 135.0},
          {"stage 4", UpsamplerResponse(HalfBandCoefficients::Stage<4>()),
           DownsamplerResponse(HalfBandCoefficients::Stage<4>()), 332.8 / 705.6, 125.0}};
}
} // namespace

TEST(HalfBand, RejectsItsStopBand)
{
  for (const Stage& stage : Stages())
  {
    EXPECT_LT(GainRange(stage.up, stage.stopFrom, 0.5).second, -stage.rejectionDb) << stage.name << " up";
    EXPECT_LT(GainRange(stage.down, stage.stopFrom, 0.5).second, -stage.rejectionDb) << stage.name << " down";
  }
}

TEST(HalfBand, FirstStagePassBandIsFlat)
{
  const Stage stage = Stages().front();
  for (const auto& h : {stage.up, stage.down})
  {
    const auto [lowest, highest] = GainRange(h, 0.0, 0.245);
    EXPECT_LT(highest, 0.001);
    EXPECT_GT(lowest, -0.001);
  }
}

TEST(HalfBand, BothDirectionsAreTheSameFilter)
{
  for (const Stage& stage : Stages())
    for (size_t n = 0; n < 64; ++n)
      ASSERT_NEAR(stage.up[n], stage.down[n], 1e-15) << stage.name << " tap " << n;
}
