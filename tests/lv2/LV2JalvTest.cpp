// A live host: jalv runs the stereo plug-in as a JACK client on a JACK server of the test's own
// (dummy driver), the test plays a sine into it and records what comes out, sets a control through
// jalv's command line, and closes jalv.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HarrowbinderConfig.h"
#include "HostCommandFixture.h"
#include "JackSession.h"

using namespace hbtest;

namespace
{
constexpr int RATE = 48000;
constexpr int PERIOD = 256;

double Rms(const std::vector<float>& samples)
{
  double sum = 0.;
  for (const float s : samples)
    sum += static_cast<double>(s) * s;
  return samples.empty() ? 0. : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::string Slurp(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class LV2Jalv : public HostCommandFixture
{
protected:
  // The steady-state level of the session's sine through the effect, rendered offline.
  static double ExpectedRms(const Settings& settings)
  {
    Audio sine;
    sine.mChannels = 1;
    sine.mSampleRate = RATE;
    for (int i = 0; i < RATE; ++i)
      sine.mSamples.push_back(JackSession::SINE_AMPLITUDE *
                              static_cast<float>(std::sin(2. * M_PI * JackSession::SINE_HZ * i / RATE)));
    const Audio out = Reference(sine, settings);
    return Rms(std::vector<float>(out.mSamples.begin() + RATE / 2, out.mSamples.end()));
  }
};

TEST_F(LV2Jalv, RunsThePlugInLiveAndSetsAControl)
{
  JackSession session(RATE, PERIOD, PathOf("jackd.log"));
  ASSERT_TRUE(session.IsRunning()) << Slurp(PathOf("jackd.log"));

  std::filesystem::create_directory(PathOf("lv2"));
  std::filesystem::create_directory_symlink(HB_LV2_BUNDLE, PathOf("lv2/Harrowbinder.lv2"));
  ChildProcess jalv;
  ASSERT_TRUE(jalv.Start({"jalv", "-x", "-n", "hb", "-c", "drive=24", std::string(LV2_URI) + "/stereo"},
                         {session.ServerVariable(), "LV2_PATH=" + PathOf("lv2")}, PathOf("jalv.log")));
  ASSERT_TRUE(session.WaitForPort("hb:out_r", 15.)) << Slurp(PathOf("jalv.log"));
  for (int c = 0; c < 2; ++c)
  {
    const std::string side = c == 0 ? "_l" : "_r";
    ASSERT_TRUE(session.Connect(session.SourcePort(c), "hb:in" + side));
    ASSERT_TRUE(session.Connect("hb:out" + side, session.SinkPort(c)));
  }

  session.Take(0.5); // the connections settle and the voices' envelopes reach their level
  const auto driven = session.Take(0.5);
  ASSERT_EQ(driven.size(), 2u);
  const double drivenRms = Rms(driven[0]);
  EXPECT_NEAR(drivenRms / ExpectedRms({0.f, 24.f}), 1., 0.01);
  EXPECT_GT(std::abs(drivenRms / ExpectedRms({0.f, 0.f}) - 1.), 0.05) << "the drive must change the level";
  EXPECT_EQ(driven[0], driven[1]);

  ASSERT_TRUE(jalv.WriteLine("output_gain = 8"));
  session.Take(0.5);
  const auto louder = session.Take(0.5);
  ASSERT_EQ(louder.size(), 2u);
  EXPECT_NEAR(Rms(louder[1]) / drivenRms, std::pow(10., 8. / 20.), 0.01 * std::pow(10., 8. / 20.));

  jalv.CloseInput();
  EXPECT_EQ(jalv.Wait(10.), 0) << Slurp(PathOf("jalv.log"));
  EXPECT_NE(Slurp(PathOf("jalv.log")).find("output_gain = 8.000000"), std::string::npos)
      << Slurp(PathOf("jalv.log"));
}
} // namespace
