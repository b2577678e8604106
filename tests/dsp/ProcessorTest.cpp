/*
 * Tests the stereo Processor, which runs one MonoProcessor voice per channel inside an 8x
 * OverSampler. ProcessBlock takes input and output pointer arrays, a frame count and the host
 * rate. It rewrites each voice's rate coefficients only when the rate changes and is finite and
 * positive, and it returns false for null buffers or a negative length. Render cuts a Stereo
 * buffer into blocks, and Drive converts decibels the way the effect does. The tests cover
 * coefficients, in-place equality, exact equivalence with a hand-built voice, setters, denormal
 * decay and non-finite input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "DSP/Processor.h"
#include "VoiceTargets.h"

using namespace dsp;

namespace
{
// Frames per ProcessBlock call in Render unless a test passes another block length.
constexpr int BLOCK = 512;

// Two channels of equal length. Pointers keeps its array in a member, so the returned pointer is
// valid until the next call or until the object is destroyed.
struct Stereo
{
  std::array<std::vector<double>, 2> channels;

  explicit Stereo(int frames, double value = 0.0)
      : channels{std::vector<double>(frames, value), std::vector<double>(frames, value)}
  {
  }
  int Frames() const { return static_cast<int>(channels[0].size()); }
  double* const* Pointers(int offset = 0)
  {
    mPointers = {channels[0].data() + offset, channels[1].data() + offset};
    return mPointers.data();
  }

private:
  std::array<double*, 2> mPointers{};
};

// Channel 0 is filled before channel 1 from the same generator, so the two channels differ.
Stereo Noise(int frames, double amplitude, unsigned seed = 11)
{
  Stereo s(frames);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  for (auto& channel : s.channels)
    for (double& x : channel)
      x = uniform(random);
  return s;
}

/** Processes `in` block by block into `out` (which may be `in`). */
void Render(Processor& p, Stereo& in, Stereo& out, float rate = 44100.f, int block = BLOCK)
{
  // The last block may be shorter. For example, 5120 frames in blocks of 333 give 15 full blocks
  // and a final block of 125.
  for (int offset = 0; offset < in.Frames(); offset += block)
  {
    const int frames = std::min(block, in.Frames() - offset);
    double* inputs[2] = {in.channels[0].data() + offset, in.channels[1].data() + offset};
    double* outputs[2] = {out.channels[0].data() + offset, out.channels[1].data() + offset};
    // An ASSERT inside this helper returns from Render only, not from the calling test.
    ASSERT_TRUE(p.ProcessBlock(inputs, outputs, frames, rate));
  }
}

// Byte comparison of every voice field, including fields the test never names.
void ExpectSameVoices(Processor& a, Processor& b)
{
  for (int v = 0; v < Processor::VOICE_COUNT; ++v)
    EXPECT_EQ(0, std::memcmp(a.GetVoice(v), b.GetVoice(v), sizeof(MonoProcessor))) << "voice " << v;
}

/** The drive as the effect sets it from its "Drive" parameter in dB. */
void Drive(Processor& p, float db)
{
  // The same VoiceTargets conversion the probe uses, from decibels to gain and from gain to
  // crossing amount.
  const float gain = VoiceTargets::DriveGain(db);
  p.SetDrive(gain, VoiceTargets::CrossingAmount(gain));
}
} // namespace

// The oversampled rate is 8 times the host rate, and the ratio is oversampled/44100. Peak, cycle
// and crossing releases are 80000, 500 and 20 times that ratio. At 48000 Hz this gives 384000 Hz
// and a ratio of about 8.7075.
TEST(Processor, FirstBlockSetsTheRateCoefficients)
{
  struct Case
  {
    float rate, oversampled, ratio, peak, cycle, crossing;
  };
  // Computed in float exactly as the expected coefficients are, so EXPECT_EQ can compare them
  // exactly.
  const float r48 = 384000.f / 44100.f;
  for (const Case c : {Case{44100.f, 352800.f, 8.f, 640000.f, 4000.f, 160.f},
                       Case{48000.f, 384000.f, r48, 80000.f * r48, 500.f * r48, 20.f * r48}})
  {
    Processor p;
    double* none[2] = {nullptr, nullptr};
    // The call is refused because both buffers are null, yet the rate coefficients are already
    // set.
    EXPECT_FALSE(p.ProcessBlock(none, none, 0, c.rate));
    for (int v = 0; v < p.GetVoiceCount(); ++v)
    {
      const MonoProcessor& voice = *p.GetVoice(v);
      EXPECT_EQ(voice.mOversampledRate, c.oversampled);
      EXPECT_EQ(voice.mRateRatio, c.ratio);
      EXPECT_EQ(voice.mPeakRelease, c.peak);
      EXPECT_EQ(voice.mCycleRelease, c.cycle);
      EXPECT_EQ(voice.mCrossingRelease, c.crossing);
    }
  }
  EXPECT_FLOAT_EQ(r48, 8.707483f);
}

// A coefficient overwritten by hand survives a block at the same rate, which shows it is not
// rewritten. Switching to 48000 Hz rewrites it.
TEST(Processor, RewritesCoefficientsOnlyWhenTheRateChanges)
{
  Processor p;
  Stereo in = Noise(BLOCK, 0.5), out(BLOCK);
  Render(p, in, out);
  p.GetVoice(0)->mPeakRelease = 5.f;
  Render(p, in, out);
  EXPECT_EQ(p.GetVoice(0)->mPeakRelease, 5.f);
  Render(p, in, out, 48000.f);
  EXPECT_EQ(p.GetVoice(0)->mPeakRelease, 80000.f * (384000.f / 44100.f));
}

// Render still asserts true for these rates, so the block is processed while the 44100 Hz
// coefficients stay in place.
TEST(Processor, IgnoresRatesThatAreNotFiniteAndPositive)
{
  Processor p;
  Stereo in = Noise(BLOCK, 0.5), out(BLOCK);
  Render(p, in, out);
  for (float rate :
       {0.f, -44100.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
  {
    Render(p, in, out, rate);
    EXPECT_EQ(p.GetVoice(1)->mPeakRelease, 640000.f) << rate;
  }
}

// Changing the rate rewrites coefficients and nothing else: going there and back with empty blocks
// leaves the processor exactly where a processor that never left is.
TEST(Processor, RateChangeKeepsEnvelopesAndFilters)
{
  // Two empty blocks with valid buffers return true and move the rate to 96 kHz and back. Both
  // outputs and all voice bytes must then match the processor that never moved.
  Processor moved, stayed;
  Drive(moved, 12.f);
  Drive(stayed, 12.f);
  Stereo in = Noise(4 * BLOCK, 0.8), a(4 * BLOCK), b(4 * BLOCK);
  Render(moved, in, a);
  Render(stayed, in, b);
  double* ins[2] = {in.channels[0].data(), in.channels[1].data()};
  EXPECT_TRUE(moved.ProcessBlock(ins, ins, 0, 96000.f));
  EXPECT_TRUE(moved.ProcessBlock(ins, ins, 0, 44100.f));
  Render(moved, in, a);
  Render(stayed, in, b);
  EXPECT_EQ(a.channels, b.channels);
  ExpectSameVoices(moved, stayed);
}

// Blocks of 333 do not divide 5120, so this also checks block edges. Reading and writing the same
// buffer must give the same samples as separate buffers.
TEST(Processor, InPlaceMatchesOutOfPlace)
{
  Processor inPlace, separate;
  Drive(inPlace, 18.f);
  Drive(separate, 18.f);
  Stereo buffer = Noise(10 * BLOCK, 0.7), input = buffer, output(10 * BLOCK);
  Render(inPlace, buffer, buffer, 44100.f, 333);
  Render(separate, input, output, 44100.f, 333);
  EXPECT_EQ(buffer.channels, output.channels);
}

// Each channel is its own voice in its own 8x oversampler, exactly.
TEST(Processor, EachChannelIsItsVoiceInsideAnEightTimesOverSampler)
{
  // Voice 0 gets its own drive and voice 1 its own output gain, so each channel's reference must
  // use its own voice.
  Processor p;
  p.GetVoice(0)->SetDrive(4.f, 0.125f);
  p.GetVoice(1)->SetOutputGain(0.5f);
  Stereo in = Noise(3 * BLOCK, 0.9), out(3 * BLOCK);
  Render(p, in, out);

  for (int c = 0; c < 2; ++c)
  {
    MonoProcessor voice;
    voice.mPeakRelease = 640000.f;
    voice.mCycleRelease = 4000.f;
    voice.mCrossingRelease = 160.f;
    if (c == 0)
      voice.SetDrive(4.f, 0.125f);
    else
      voice.SetOutputGain(0.5f);
    OverSampler<double> o(kFactor8x, true, 1, 1);
    for (int i = 0; i < in.Frames(); ++i)
    {
      // Each oversampled sample goes through float and back into double, as the processor's voice
      // step must.
      const double expected = o.Process(in.channels[c][i], [&voice](double x)
                                        { return static_cast<double>(voice.Tick(static_cast<float>(x))); });
      ASSERT_EQ(out.channels[c][i], expected) << "channel " << c << " frame " << i;
    }
  }
}

// An output channel that is null, a null input array or a negative length each return false. Zero
// frames with valid buffers return true, and the output keeps its 7.0 fill throughout.
TEST(Processor, RejectsMissingBuffersWithoutWriting)
{
  Processor p;
  Stereo in = Noise(BLOCK, 0.5), out(BLOCK, 7.0);
  double* ins[2] = {in.channels[0].data(), in.channels[1].data()};
  double* outs[2] = {out.channels[0].data(), nullptr};
  EXPECT_FALSE(p.ProcessBlock(ins, outs, BLOCK, 44100.f));
  EXPECT_FALSE(p.ProcessBlock(nullptr, ins, BLOCK, 44100.f));
  outs[1] = out.channels[1].data();
  EXPECT_FALSE(p.ProcessBlock(ins, outs, -1, 44100.f));
  EXPECT_TRUE(p.ProcessBlock(ins, outs, 0, 44100.f));
  EXPECT_EQ(out.channels, Stereo(BLOCK, 7.0).channels);
}

TEST(Processor, ParameterSettersReachBothVoices)
{
  // One call sets both voices. Indices outside 0 and 1 give nullptr.
  Processor p;
  p.SetDrive(3.f, 0.2f);
  p.SetOutputGain(0.25f);
  for (int v = 0; v < p.GetVoiceCount(); ++v)
  {
    EXPECT_EQ(p.GetVoice(v)->mDriveGain, 3.f);
    EXPECT_EQ(p.GetVoice(v)->mCrossingAmount, 0.2f);
    EXPECT_EQ(p.GetVoice(v)->mOutputGain, 0.25f);
  }
  EXPECT_EQ(p.GetVoice(2), nullptr);
  EXPECT_EQ(p.GetVoice(-1), nullptr);
}

// After a loud burst, a long silence decays every state towards zero; nothing may linger in
// denormal range, where arithmetic is slow, and the caller's floating-point mode is left as it was.
TEST(Processor, LongSilenceAfterABurstHoldsNoDenormals)
{
  // A 24 dB burst followed by 20·44100/512 = 1722 silent blocks, about 20 seconds at 44100 Hz.
  Processor p;
  Drive(p, 24.f);
  Stereo burst = Noise(8 * BLOCK, 1.0), out(8 * BLOCK);
  Render(p, burst, out);
  Stereo silence(BLOCK), tail(BLOCK);
#if defined(__x86_64__)
  // MXCSR holds the x86-64 SSE floating-point mode, including the flush-to-zero and
  // denormals-are-zero bits. It is read before and after the silent blocks.
  const unsigned mode = _mm_getcsr();
#endif
  for (int block = 0; block < 20 * 44100 / BLOCK; ++block)
  {
    Render(p, silence, tail);
    for (const auto& channel : tail.channels)
      for (double y : channel)
        ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << "block " << block;
  }
#if defined(__x86_64__)
  EXPECT_EQ(_mm_getcsr(), mode);
#endif
  // The last silent block must come out as exact zeros on both channels.
  EXPECT_EQ(tail.channels, Stereo(BLOCK).channels);
  const struct
  {
    const char* name;
    // Pointers to members let one loop check each listed state of each voice.
    float MonoProcessor::*field;
  } states[] = {{"level gain", &MonoProcessor::mLevelGain},
                {"peak envelope", &MonoProcessor::mPeakEnv},
                {"smoothed peak", &MonoProcessor::mPeakSmooth},
                {"cycle envelope", &MonoProcessor::mCycleEnv},
                {"smoothed output gain", &MonoProcessor::mOutputGainSmooth},
                {"smoothed drive gain", &MonoProcessor::mDriveGainSmooth},
                {"crossing envelope", &MonoProcessor::mCrossingEnv},
                {"previous shaped sample", &MonoProcessor::mPrevShaped},
                {"previous driven sample", &MonoProcessor::mPrevDriven},
                {"last output", &MonoProcessor::mLastOutput}};
  for (int v = 0; v < p.GetVoiceCount(); ++v)
    for (const auto& state : states)
      EXPECT_NE(std::fpclassify(p.GetVoice(v)->*state.field), FP_SUBNORMAL)
          << "voice " << v << " " << state.name;
}

// A NaN or infinity on channel 0 at frame 700 must leave channel 1 bit-identical. Channel 0 must
// be finite from frame 701 on and end within 0.05 of the clean render.
TEST(Processor, RecoversFromNonFiniteInputOnOneChannel)
{
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
  {
    Processor hit, clean;
    Drive(hit, 12.f);
    Drive(clean, 12.f);
    Stereo in = Noise(4 * BLOCK, 0.5), out(4 * BLOCK), reference(4 * BLOCK);
    Stereo spoiled = in;
    spoiled.channels[0][700] = bad;
    Render(hit, spoiled, out);
    Render(clean, in, reference);
    EXPECT_EQ(out.channels[1], reference.channels[1]) << "the other channel is untouched";
    for (int i = 701; i < in.Frames(); ++i)
      ASSERT_TRUE(std::isfinite(out.channels[0][i])) << bad << " frame " << i;
    EXPECT_NEAR(out.channels[0].back(), reference.channels[0].back(), 0.05);
  }
}
