/*
 * Runs each stereo kernel this CPU supports inside a Processor alongside PlainProcessor, and
 * requires output samples equal bit for bit and voice states equal byte for byte. Each comparison
 * covers nine input cases, three rates, and both in-place and separate buffers. Render feeds
 * blocks of varying length, including empty ones, and halves the decibel settings partway through.
 * A second test checks that the baseline and Best kernels are supported and that an out-of-range
 * kernel is rejected.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DSP/Processor.h"
#include "PlainProcessor.h"
#include "VoiceTargets.h"

using namespace dsp;

// Every kernel this CPU runs against the plain transcription of the audio path: the same output
// samples and the same voice states, to the bit.

namespace
{
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

using Signal = std::array<std::vector<double>, 2>;

// Decibel settings for voice 0; Configure offsets them for voice 1.
struct Settings
{
  double driveDb, outputDb;
};

struct Case
{
  std::string name;
  std::function<double(int channel, int frame)> sample;
  Settings settings;
};

Signal Make(const Case& c, int frames)
{
  Signal s;
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < frames; ++i)
      s[ch].push_back(c.sample(ch, i));
  return s;
}

// A fresh generator seeded with 2·frame + channel, so each sample depends only on its position.
// For example, channel 1 of frame 3 uses seed 7.
double Noise(int channel, int frame, double amplitude)
{
  std::mt19937_64 random(static_cast<std::uint64_t>(frame) * 2 + static_cast<std::uint64_t>(channel));
  return std::uniform_real_distribution<double>(-amplitude, amplitude)(random);
}

std::vector<Case> Cases()
{
  // DENORMAL is the smallest positive subnormal double. FLOAT_DENORMAL lies below float's smallest
  // normal value.
  constexpr double DENORMAL = 4.9e-324, FLOAT_DENORMAL = 1e-40;
  return {
      {"noise", [](int c, int i) { return Noise(c, i, 0.9); }, {12, 0}},
      {"loud noise at the extremes", [](int c, int i) { return Noise(c, i, 4.0); }, {48, 8}},
      {"quiet noise, no drive, silent output", [](int c, int i) { return Noise(c, i, 1e-3); }, {0, -200}},
      {"silence", [](int, int) { return 0.0; }, {24, 0}},
      {"exact zeros between values",
       [](int c, int i) { return i % 3 == 0 ? (i % 2 ? -0.0 : 0.0) : Noise(c, i, 0.5); },
       {18, 3}},
      {"denormal-sized values",
       [](int c, int i)
       {
         const double tiny[] = {DENORMAL, -DENORMAL, FLOAT_DENORMAL, -FLOAT_DENORMAL, 1e-38, 0.0};
         // The first 25 frames of every 50 cycle through the tiny values, with channel 1 one step
         // ahead of channel 0.
         return i % 50 < 25 ? tiny[(i + c) % 6] : Noise(c, i, 0.2);
       },
       {48, 0}},
      {"NaN and infinity",
       [](int c, int i)
       {
         // At these frames channel 0 gets NaN and channel 1 infinity, and at the frames below the
         // pairing is reversed with -infinity, so both channels see each kind.
         if (i % 997 == 100)
           return c ? INF : NAN_;
         if (i % 1409 == 7)
           return c ? NAN_ : -INF;
         return Noise(c, i, 0.7);
       },
       {12, 0}},
      {"full-scale square waves",
       [](int c, int i) { return ((i / (c ? 37 : 50)) % 2) ? 1.0 : -1.0; },
       {48, 8}},
      {"square waves beyond full scale",
       [](int c, int i) { return ((i / 20) % 2) ? 30.0 : -30.0 + c; },
       {0, 8}},
  };
}

/** Bit patterns, so that NaN compares equal to the same NaN. */
std::vector<std::uint64_t> Bits(const std::vector<double>& v)
{
  // Compares bit patterns, so a NaN matches the same NaN and -0 is told apart from +0.
  std::vector<std::uint64_t> bits(v.size());
  std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
  return bits;
}

template <class P> void Configure(P& p, MonoProcessor* voices[2], const Settings& s)
{
  (void)p;
  for (int v = 0; v < 2; ++v)
  {
    // Voice 1 gets 3 dB more drive and 1 dB less output than voice 0, so the two channels never
    // share settings.
    const float gain = VoiceTargets::DriveGain(s.driveDb + 3 * v);
    voices[v]->SetDrive(gain, VoiceTargets::CrossingAmount(gain));
    voices[v]->SetOutputGain(VoiceTargets::OutputGain(s.outputDb - v));
  }
}

/** Renders `in` in blocks of varying length, in place or not; the settings change half way. */
template <class P>
Signal Render(P& p, MonoProcessor* voices[2], const Signal& in, const Settings& settings, float rate,
              bool inPlace)
{
  Configure(p, voices, settings);
  Signal out = inPlace ? in : Signal{std::vector<double>(in[0].size()), std::vector<double>(in[0].size())};
  Signal source = in;
  const int frames = static_cast<int>(in[0].size());
  int offset = 0;
  for (int block = 0; offset < frames; ++block)
  {
    // Lengths are (block·97) mod 700, from 0 to 699. Block 0 is empty, block 1 has 97 frames and
    // block 8 has 76.
    const int length = std::min(frames - offset, (block * 97) % 700);
    // True when this block starts at or after the midpoint but starting it one block length
    // earlier would fall before the midpoint. The halved settings then apply from this block on.
    if (offset >= frames / 2 && offset - length < frames / 2)
      Configure(p, voices, {settings.driveDb / 2, settings.outputDb / 2});
    // In place, input and output are the same buffer, which starts as a copy of the input.
    Signal& src = inPlace ? out : source;
    double* inputs[2] = {src[0].data() + offset, src[1].data() + offset};
    double* outputs[2] = {out[0].data() + offset, out[1].data() + offset};
    EXPECT_TRUE(p.ProcessBlock(inputs, outputs, length, rate));
    offset += length;
  }
  return out;
}
} // namespace

TEST(StereoKernel, EveryKernelMatchesThePlainTranscriptionBitForBit)
{
  constexpr int FRAMES = 12000;
  for (int k = 0; k < StereoKernels::kNumKernels; ++k)
  {
    const auto kernel = static_cast<StereoKernels::EKernel>(k);
    if (!StereoKernels::IsSupported(kernel))
      continue;
    for (const Case& c : Cases())
    {
      const Signal in = Make(c, FRAMES);
      for (float rate : {44100.f, 48000.f, 96000.f})
        for (bool inPlace : {false, true})
        {
          SCOPED_TRACE(std::string(StereoKernels::Name(kernel)) + ", " + c.name + ", " +
                       std::to_string(static_cast<int>(rate)) + " Hz" + (inPlace ? ", in place" : ""));
          Processor processor;
          ASSERT_TRUE(processor.SetKernel(kernel));
          PlainProcessor plain;
          MonoProcessor* voices[2] = {processor.GetVoice(0), processor.GetVoice(1)};
          MonoProcessor* plainVoices[2] = {&plain.mVoices[0], &plain.mVoices[1]};
          // The plain transcription is rendered with the same settings, rate, block lengths and
          // buffer mode, so any difference comes from the kernel.
          const Signal expected = Render(plain, plainVoices, in, c.settings, rate, inPlace);
          const Signal actual = Render(processor, voices, in, c.settings, rate, inPlace);
          for (int ch = 0; ch < 2; ++ch)
          {
            const auto e = Bits(expected[ch]), a = Bits(actual[ch]);
            for (int i = 0; i < FRAMES; ++i)
              ASSERT_EQ(a[i], e[i]) << "channel " << ch << " frame " << i << ": " << actual[ch][i]
                                    << " instead of " << expected[ch][i];
            // Voice states must also match byte for byte, not just the output samples.
            EXPECT_EQ(0, std::memcmp(voices[ch], plainVoices[ch], sizeof(MonoProcessor))) << "voice " << ch;
          }
        }
    }
  }
}

// The baseline is always supported, and Best is both supported and the default. kNumKernels is
// rejected by IsSupported and by SetKernel, and a rejected SetKernel leaves the kernel unchanged.
TEST(StereoKernel, TheBaselineAlwaysRunsAndTheBestIsSupported)
{
  EXPECT_TRUE(StereoKernels::IsSupported(StereoKernels::kBaseline));
  EXPECT_TRUE(StereoKernels::IsSupported(StereoKernels::Best()));
  EXPECT_EQ(Processor().GetKernel(), StereoKernels::Best());
  EXPECT_FALSE(StereoKernels::IsSupported(StereoKernels::kNumKernels));
  Processor p;
  EXPECT_FALSE(p.SetKernel(StereoKernels::kNumKernels));
  EXPECT_EQ(p.GetKernel(), StereoKernels::Best());
}
