/*
 * Tests a probe that runs one MonoProcessor voice over a quiet test signal. Each call to Tick
 * carries envelope and smoother state into the next, so repeated runs of the same signal converge.
 * The probe starts with fixed gains and rate-scaled releases, and SetDrive takes decibels through
 * the same VoiceTargets conversion the effect uses. ReferenceProbeTick spells out the expected
 * step with the drive target used directly. The tests compare Tick with it bit for bit, then check
 * sign preservation, that output gain has no effect, and that the first run differs from settled
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DSP/HarmonicProbe.h"
#include "DSP/Tanh.h"

using namespace dsp;

namespace
{
// Samples per probe run. TestSignal(i, RUN) spans one sine cycle over these samples, so index 256
// is the positive peak and index 768 is the negative peak.
constexpr int RUN = 1024;

/** The probe step written out plainly: Tick's steps with the drive target used directly and the
 *  output gain and both smoothers left out. */
float ReferenceProbeTick(MonoProcessor& v, float x)
{
  // |u|/u is +1 or -1 for nonzero u, and 0/0 = NaN for either signed zero. Because NaN never
  // compares equal, a zero on either side of the comparisons below counts as a sign change.
  auto sign = [](float u) { return std::fabs(u) / u; };
  // Multiplies before dividing, as the voice does. With k = 108.84354 each call keeps k/(k+1),
  // about 0.9909 of env.
  auto decay = [](float env, float k) { return env * k / (k + 1.f); };
  const float b = v.mDriveGain * x;
  const float a = std::fabs(b);
  // Instant attack to the new magnitude, otherwise a release toward zero. The cycle envelope below
  // follows the same rule with its own release.
  v.mPeakEnv = a > v.mPeakEnv ? a : decay(v.mPeakEnv, v.mPeakRelease);
  v.mCycleEnv = a > v.mCycleEnv ? a : decay(v.mCycleEnv, v.mCycleRelease);
  // The comparison is negated rather than written with != so that a NaN sign, meaning a zero
  // sample, also clears the cycle envelope.
  if (!(sign(b) == sign(v.mPrevDriven)))
    v.mCycleEnv = 0.f;
  v.mPrevDriven = b;
  // One-pole smoothing with a weight of 0.01 per sample. It starts from 0, which is why the first
  // run differs from later runs.
  v.mPeakSmooth = 0.99f * v.mPeakSmooth + 0.01f * v.mPeakEnv;
  // The gain is clamped to [0.3, 1]. For example, mPeakSmooth = 0.5 gives 0.45 and g = 0.55, and
  // any mPeakSmooth above 0.78 hits the 0.7 cap, giving g = 0.3.
  const float g = 1.f - std::min(0.7f, std::max(0.f, 0.9f * v.mPeakSmooth));
  v.mLevelGain = g;
  // Pre-gain that rises as g falls: 1 at g = 1 and 3.1 at g = 0.3. Louder signals are therefore
  // driven harder into the shaper and scaled back down by g afterwards.
  const float y = (4.f - 3.f * g) * b;
  // An odd function, so the sign of y is kept. The factor 1 + |y|^3 steepens the curve beyond tanh
  // for |y| near 1 and above.
  const float w = Tanh((std::fabs(y * y * y) + 1.f) * y);
  // The product of both envelopes cuts level by up to 0.7. A product of 0.5 gives h = 0.6, and a
  // product of 1 hits the cap, giving h = 0.3.
  const float h = 1.f - std::min(0.7f, std::max(0.f, v.mCycleEnv * v.mPeakEnv * 0.8f));
  const float s = h * (w * g);
  // A sign change or zero in the shaped output re-arms the crossing envelope at 1. It is decayed
  // in the same step, so the largest value it keeps is k/(k+1).
  if (!(sign(s) == sign(v.mPrevShaped)))
    v.mCrossingEnv = 1.f;
  v.mPrevShaped = s;
  v.mCrossingEnv = decay(v.mCrossingEnv, v.mCrossingRelease);
  const float c = v.mCrossingAmount;
  // Blends between the plain shaped sample and one emphasised near crossings. With c = 0 the
  // result is exactly s.
  v.mLastOutput = ((1.f - c) + v.mCrossingEnv * c) * s;
  return v.mLastOutput;
}

// Uses the same probe each time, so state carries from one run to the next.
std::vector<float> ProbeRun(HarmonicProbe& probe)
{
  std::vector<float> out(RUN);
  for (int i = 0; i < RUN; ++i)
    out[i] = probe.Tick(HarmonicProbe::TestSignal(i, RUN));
  return out;
}

// Indexes b with a's indices, so b must be at least as long as a.
float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  float most = 0.f;
  for (size_t i = 0; i < a.size(); ++i)
    most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}
} // namespace

// The three releases equal 80000, 500 and 20 times mRateRatio, the scaling the Processor tests
// show. Here mRateRatio is 60/44100.
TEST(HarmonicProbe, StartsWithTheProbeConfiguration)
{
  const HarmonicProbe probe;
  const MonoProcessor& v = probe.Voice();
  EXPECT_EQ(v.mOutputGain, 0.f);
  EXPECT_EQ(v.mDriveGain, 2.f);
  EXPECT_FLOAT_EQ(v.mCrossingAmount, 0.062714584f);
  EXPECT_EQ(v.mLevelGain, 0.5f);
  EXPECT_EQ(v.mOversampledRate, 60.f);
  EXPECT_FLOAT_EQ(v.mRateRatio, 0.0013605442f);
  EXPECT_FLOAT_EQ(v.mPeakRelease, 108.84354f);
  EXPECT_FLOAT_EQ(v.mCycleRelease, 0.6802721f);
  EXPECT_FLOAT_EQ(v.mCrossingRelease, 0.027210884f);
  for (float state : {v.mPeakEnv, v.mPeakSmooth, v.mCycleEnv, v.mOutputGainSmooth, v.mDriveGainSmooth,
                      v.mCrossingEnv, v.mPrevShaped, v.mPrevDriven, v.mLastOutput})
    EXPECT_EQ(state, 0.f);
}

// SetDrive takes decibels: 0 dB becomes gain 1 with no crossing emphasis, and 48 dB becomes
// 10^(48/20) = 251.18864 with crossing amount 0.5.
TEST(HarmonicProbe, DriveConvertsLikeTheAudioVoices)
{
  HarmonicProbe probe;
  probe.SetDrive(0.);
  EXPECT_EQ(probe.Voice().mDriveGain, 1.f);
  EXPECT_EQ(probe.Voice().mCrossingAmount, 0.f) << "exactly 0 through single precision";
  probe.SetDrive(48.);
  EXPECT_FLOAT_EQ(probe.Voice().mDriveGain, 251.18864f);
  EXPECT_FLOAT_EQ(probe.Voice().mCrossingAmount, 0.5f);
  // Exact equality shows the probe's crossing amount comes from the same VoiceTargets path as the
  // audio voices.
  EXPECT_EQ(probe.Voice().mCrossingAmount, VoiceTargets::CrossingAmount(VoiceTargets::DriveGain(48.)));
}

TEST(HarmonicProbe, TestSignalIsOneCycleOfAQuietSine)
{
  EXPECT_EQ(HarmonicProbe::TestSignal(0, RUN), 0.f);
  EXPECT_EQ(HarmonicProbe::TestSignal(256, RUN), 0.2f);
  EXPECT_FLOAT_EQ(HarmonicProbe::TestSignal(768, RUN), -0.2f);
  // Only near zero, because the sine at half a cycle is not exactly zero in floating point.
  EXPECT_NEAR(HarmonicProbe::TestSignal(512, RUN), 0.f, 1e-7f);
}

// Three runs per drive check that state carried across cycles still matches the reference.
// Smoothers still at zero afterwards show the probe never advances them.
TEST(HarmonicProbe, TickForGraphicsFollowsTheStepsExactly)
{
  for (double drive : {0., 6., 24., 48.})
  {
    HarmonicProbe probe;
    // Copied before SetDrive so both start from the same state; only the two drive targets are
    // copied after it.
    MonoProcessor reference = probe.Voice();
    probe.SetDrive(drive);
    reference.mDriveGain = probe.Voice().mDriveGain;
    reference.mCrossingAmount = probe.Voice().mCrossingAmount;
    for (int run = 0; run < 3; ++run)
      for (int i = 0; i < RUN; ++i)
      {
        const float x = HarmonicProbe::TestSignal(i, RUN);
        // Exact equality, so the reference must perform the same float operations in the same
        // order.
        ASSERT_EQ(probe.Tick(x), ReferenceProbeTick(reference, x)) << drive << " dB, sample " << i;
      }
    EXPECT_EQ(probe.Voice().mDriveGainSmooth, 0.f);
    EXPECT_EQ(probe.Voice().mOutputGainSmooth, 0.f);
  }
}

// Index 0 of the test signal is exactly zero and must give exactly zero; every other sample must
// keep its sign.
TEST(HarmonicProbe, OutputKeepsTheSignOfItsInputAndZeroStaysZero)
{
  HarmonicProbe probe;
  probe.SetDrive(30.);
  for (int run = 0; run < 2; ++run)
    for (int i = 0; i < RUN; ++i)
    {
      const float x = HarmonicProbe::TestSignal(i, RUN);
      const float y = probe.Tick(x);
      EXPECT_EQ(std::signbit(y), std::signbit(x)) << i;
      EXPECT_EQ(x == 0.f, y == 0.f) << i;
    }
  EXPECT_EQ(probe.Tick(0.f), 0.f);
}

// Sets a different output gain target and forces its smoother to 2. TickForGraphics must give
// identical samples and leave that smoother where it was.
TEST(HarmonicProbe, OutputGainDoesNotReachTheProbe)
{
  MonoProcessor quiet = HarmonicProbe().Voice();
  MonoProcessor loud = quiet;
  loud.SetOutputGain(2.5118864f);
  loud.mOutputGainSmooth = 2.f;
  for (int i = 0; i < RUN; ++i)
  {
    const float x = HarmonicProbe::TestSignal(i, RUN);
    ASSERT_EQ(quiet.TickForGraphics(x), loud.TickForGraphics(x));
  }
  EXPECT_EQ(loud.mOutputGainSmooth, 2.f);
}

// After 22 runs the smoothed peak has settled, so consecutive runs differ by under 1e-4, while the
// first run still differs from them by over 1e-3.
TEST(HarmonicProbe, FirstRunDiffersFromSettledRuns)
{
  HarmonicProbe probe;
  probe.SetDrive(24.);
  const std::vector<float> first = ProbeRun(probe);
  std::vector<float> previous = ProbeRun(probe);
  for (int run = 0; run < 20; ++run)
    previous = ProbeRun(probe);
  const std::vector<float> settled = ProbeRun(probe);
  EXPECT_GT(MaxDifference(first, settled), 1e-3f) << "the smoothed peak starts at 0";
  EXPECT_LT(MaxDifference(previous, settled), 1e-4f);
}
