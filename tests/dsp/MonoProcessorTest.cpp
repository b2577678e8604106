/*
 * Checks MonoProcessor::Tick sample by sample against PlainTick, a plain transcription of the same
 * step, and compares the whole object afterwards. Further tests check single behaviours: silence,
 * multiply-then-divide releases, zero as a sign change, full compression and recovery from
 * non-finite input. VoiceAt44k supplies the release coefficients, and Program supplies one shared
 * input that reaches every branch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "DSP/MonoProcessor.h"
#include "DSP/Tanh.h"
#include "PlainProcessor.h"

using namespace dsp;

namespace
{
// These are 80000, 500 and 20 times the ratio 8 (352800/44100), the values the Processor tests
// expect at 44100 Hz.
MonoProcessor VoiceAt44k()
{
  MonoProcessor voice;
  voice.mPeakRelease = 640000.f;
  voice.mCycleRelease = 4000.f;
  voice.mCrossingRelease = 160.f;
  return voice;
}

/** Band-limited noise with silences, steps, zeros and a full-scale tone: every branch of the step. */
std::vector<float> Program()
{
  // The input is 4000 samples of one-pole lowpassed Gaussian noise, 300 zeros, a 300-sample step
  // at 0.7, 3000 sine samples, and finally hand-picked values including -0, a tiny value and
  // values beyond ±1.
  std::vector<float> x;
  // A fixed seed gives the same Program on every call, so separate calls feed two voices identical
  // input.
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.f, 0.3f);
  float low = 0.f;
  for (int i = 0; i < 4000; ++i)
    x.push_back(low = 0.8f * low + noise(random));
  x.insert(x.end(), 300, 0.f);
  x.insert(x.end(), 300, 0.7f);
  for (int i = 0; i < 3000; ++i)
    x.push_back(static_cast<float>(std::sin(i * 0.01)));
  x.insert(x.end(), {0.5f, 0.f, 0.5f, -0.f, 1e-30f, -2.f, 3.f});
  return x;
}

void ExpectSameVoice(const MonoProcessor& a, const MonoProcessor& b)
{
  // A byte comparison, so every field must match bit for bit, including any field the test never
  // names.
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(MonoProcessor)));
}
} // namespace

// A voice nobody has set up runs at unity drive and output gain without crossing emphasis, and is
// silent for silence.
TEST(MonoProcessor, AFreshVoiceRunsAtUnityTargets)
{
  // A default-constructed voice must behave exactly like one given drive 1, crossing 0 and output
  // gain 1.
  MonoProcessor fresh, unity;
  unity.SetDrive(1.f, 0.f);
  unity.SetOutputGain(1.f);
  for (float x : Program())
    ASSERT_EQ(fresh.Tick(x), unity.Tick(x));
  MonoProcessor silent;
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(silent.Tick(0.f), 0.f);
}

// Both targets change at sample 2000, in the middle of the noise, so the smoothers are exercised
// as well.
TEST(MonoProcessor, TickFollowsTheStepsExactly)
{
  MonoProcessor voice = VoiceAt44k();
  MonoProcessor reference = voice;
  const std::vector<float> program = Program();
  for (size_t i = 0; i < program.size(); ++i)
  {
    if (i == 2000)
    {
      voice.SetDrive(15.f, 0.2f);
      reference.SetDrive(15.f, 0.2f);
      voice.SetOutputGain(2.5118864f);
      reference.SetOutputGain(2.5118864f);
    }
    const float out = voice.Tick(program[i]);
    ASSERT_EQ(out, PlainTick(reference, program[i])) << "sample " << i;
  }
  ExpectSameVoice(voice, reference);
}

// Each zero counts as a sign change. It clears the cycle envelope and re-arms the crossing
// envelope at 1, which the step decays once to 160/161.
TEST(MonoProcessor, SilenceGivesExactZeroAndRestartsTheCrossingEnvelope)
{
  MonoProcessor v = VoiceAt44k();
  v.SetDrive(8.f, 0.2f);
  for (int i = 0; i < 1000; ++i)
  {
    ASSERT_EQ(v.Tick(0.f), 0.f);
    ASSERT_EQ(v.mCycleEnv, 0.f);
    ASSERT_EQ(v.mCrossingEnv, 160.f / 161.f);
  }
}

// Releases must compute env·k/(k+1), not env·(k/(k+1)).
TEST(MonoProcessor, ReleasesMultiplyBeforeDividing)
{
  // An envelope value for which env x k / (k + 1) and env x (k / (k + 1)) round differently.
  const float k = 640000.f;
  float env = 0.9f;
  // Walks up from 0.9 to the first float where the two groupings round differently, so that the
  // check below can tell them apart.
  while ((env * k) / (k + 1.f) == env * (k / (k + 1.f)))
    env = std::nextafter(env, 1.f);
  MonoProcessor v = VoiceAt44k();
  v.mPeakEnv = env;
  v.Tick(0.f);
  EXPECT_EQ(v.mPeakEnv, (env * k) / (k + 1.f));
}

// A fresh voice has a crossing amount of 0, which makes the blend factor 1 whatever the crossing
// envelope holds, so its release cannot matter.
TEST(MonoProcessor, WithoutCrossingAmountTheCrossingEnvelopeHasNoEffect)
{
  MonoProcessor a = VoiceAt44k(), b = VoiceAt44k();
  b.mCrossingRelease = 3.f;
  for (float x : Program())
    ASSERT_EQ(a.Tick(x), b.Tick(x));
}

// A full-scale 441 Hz sine at the 8x rate for 400000 samples. Each gain stage is at most 1, so
// output never exceeds the smoothed output gain, and the level gain reaches its lower clamp of 1 −
// 0.7.
TEST(MonoProcessor, LoudSineSettlesAtFullCompressionWithinTheOutputGain)
{
  MonoProcessor v = VoiceAt44k();
  v.SetOutputGain(2.5118864f);
  for (int i = 0; i < 400000; ++i)
  {
    const float out = v.Tick(static_cast<float>(std::sin(2 * std::numbers::pi * 441.0 * i / 352800.0)));
    ASSERT_LE(std::fabs(out), v.mOutputGainSmooth);
  }
  EXPECT_FLOAT_EQ(v.mLevelGain, 0.3f);
}

// Smoothers starting from zero make a step of 1.0 rise on every one of the first 30 samples.
TEST(MonoProcessor, StepFadesInFromSilence)
{
  MonoProcessor v = VoiceAt44k();
  float previous = 0.f;
  for (int i = 0; i < 30; ++i)
  {
    const float out = v.Tick(1.f);
    ASSERT_GT(out, previous) << i;
    previous = out;
  }
  for (int i = 0; i < 70; ++i)
    v.Tick(1.f);
  EXPECT_GT(v.Tick(1.f), 10 * v.Tick(0.f) + 0.05f);
}

// The zero clears the cycle envelope. The next 0.5 clears it again, because the previous driven
// sample was zero; only the second 0.5 lets it grow.
TEST(MonoProcessor, ZeroBetweenPositivesCountsAsASignChange)
{
  MonoProcessor v = VoiceAt44k();
  for (int i = 0; i < 50; ++i)
    v.Tick(0.5f);
  ASSERT_GT(v.mCycleEnv, 0.f);
  v.Tick(0.f);
  EXPECT_EQ(v.mCycleEnv, 0.f);
  v.Tick(0.5f);
  EXPECT_EQ(v.mCycleEnv, 0.f);
  v.Tick(0.5f);
  EXPECT_GT(v.mCycleEnv, 0.f);
}

// After 500 warm-up samples, one NaN or infinity must act like a silent sample, leaving the voice
// identical to a twin fed 0 instead.
TEST(MonoProcessor, NonFiniteInputPassesThroughOneSampleOnly)
{
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
  {
    MonoProcessor v = VoiceAt44k();
    MonoProcessor clean = v;
    for (int i = 0; i < 500; ++i)
    {
      v.Tick(0.3f);
      clean.Tick(0.3f);
    }
    const float peak = v.mPeakEnv;
    v.Tick(bad);
    clean.Tick(0.f);
    // The slow envelope releases as on a silent sample instead of holding infinity for good.
    EXPECT_EQ(v.mPeakEnv, peak * 640000.f / 640001.f) << bad;
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(v.Tick(0.3f), clean.Tick(0.3f)) << bad << " " << i;
  }
}
