// The bundle as Debian's LV2 tools see it: lv2_validate checks its Turtle against the LV2 specs,
// lv2info lists what a host reads from it, and lv2apply renders files through it, which must give
// what the Audio Unit gives in harrowbinder-host, sample for sample.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "HarrowbinderConfig.h"
#include "HostCommandFixture.h"

using testing::HasSubstr;

namespace
{
// Each test's lv2 folder links to this path. lv2_validate reads the Turtle files straight from it.
const std::string BUNDLE = HB_LV2_BUNDLE;

// Selects the mono URI for a count of 1 and the stereo URI for any other count. For example, 2
// gives LV2_URI followed by "/stereo".
std::string PluginURI(int channels)
{
  return std::string(LV2_URI) + (channels == 1 ? "/mono" : "/stereo");
}

// Each test gets a private lv2 folder under PathOf, so no LV2_PATH is shared between tests.
class LV2Tools : public HostCommandFixture
{
protected:
  // The base SetUp runs first so the fixture's own state is ready before PathOf is used. The
  // folder must exist before the symlink can be made inside it.
  void SetUp() override
  {
    // create_directory_symlink throws if the link already exists, so SetUp relies on each test
    // starting with an empty PathOf area.
    HostCommandFixture::SetUp();
    // A folder holding nothing but the bundle, so that the tools find it and only it.
    std::filesystem::create_directory(PathOf("lv2"));
    std::filesystem::create_directory_symlink(BUNDLE, PathOf("lv2/Harrowbinder.lv2"));
  }

  // The variable assignment in front of the command sets LV2_PATH only for that one shell command.
  // Quoting keeps a path with spaces as a single word.
  Result Tool(const std::string& commandLine) const
  {
    return RunShell("LV2_PATH=" + Quote(PathOf("lv2")) + " " + commandLine);
  }
};

TEST_F(LV2Tools, TheTurtleValidatesWithoutErrors)
{
  // The Turtle files are given by path, so this check does not depend on LV2_PATH.
  const Result result =
      RunShell("lv2_validate " + Quote(BUNDLE + "/manifest.ttl") + " " + Quote(BUNDLE + "/Harrowbinder.ttl"));
  EXPECT_EQ(result.mStatus, 0) << result.mOut << result.mErr;
  // The status, the error count and the absence of warnings are checked separately. A tool run
  // that exits with 0 but still prints warnings fails here.
  EXPECT_THAT(result.mOut + result.mErr, HasSubstr("Found 0 errors"));
  EXPECT_THAT(result.mOut + result.mErr, testing::Not(HasSubstr("warning")));
}

TEST_F(LV2Tools, LV2lsFindsTheMonoAndTheStereoPlugIn)
{
  // LV2_PATH holds only the bundle, which is what makes an exact comparison of the whole output
  // possible.
  const Result result = Tool("lv2ls");
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  // The order, mono then stereo, and the trailing newline after each URI are both part of the
  // expected text.
  EXPECT_EQ(result.mOut, PluginURI(1) + "\n" + PluginURI(2) + "\n");
}

// The installed copy stands alone: the platform library it links travels inside it.
TEST_F(LV2Tools, TheInstalledBundleRendersFromItsNewFolder)
{
  // The install script takes the folder that holds the built bundle. For a bundle at
  // build/out/Harrowbinder.lv2 this gives build/out.
  const std::string buildDir = std::filesystem::path(BUNDLE).parent_path().string();
  const Result installed = RunShell("BUILD_DIR=" + Quote(buildDir) + " " + Quote(HB_INSTALL_LV2) + " " +
                                    Quote(PathOf("installed")));
  ASSERT_EQ(installed.mStatus, 0) << installed.mErr;
  // The copied library must sit inside the installed bundle's lib folder.
  EXPECT_TRUE(
      std::filesystem::is_regular_file(PathOf("installed/Harrowbinder.lv2/lib/libCoreFoundation.so")));
  // The input is 0.1 seconds of mono signal at 44100 Hz.
  Write(PathOf("in.wav"), MakeSignal(1, 44100, 0.1));
  // LV2_PATH points at the installed copy, not at the fixture's lv2 folder, so lv2apply loads the
  // installed copy.
  const Result rendered =
      RunShell("LV2_PATH=" + Quote(PathOf("installed")) + " lv2apply -i " + Quote(PathOf("in.wav")) + " -o " +
               Quote(PathOf("out.wav")) + " -c drive 6 " + Quote(PluginURI(1)));
  ASSERT_EQ(rendered.mStatus, 0) << rendered.mErr;
  // Settings lists output gain first and drive second, so {0, 6} matches "-c drive 6" with the
  // gain left at 0.
  EXPECT_EQ(Read(PathOf("out.wav")).mSamples,
            Reference(MakeSignal(1, 44100, 0.1), Settings{0.f, 6.f}).mSamples);
  // Installing again replaces the copy.
  EXPECT_EQ(RunShell("BUILD_DIR=" + Quote(buildDir) + " " + Quote(HB_INSTALL_LV2) + " " +
                     Quote(PathOf("installed")))
                .mStatus,
            0);
  // The script refuses a call made with only two arguments, exiting with 2.
  EXPECT_EQ(RunShell(Quote(HB_INSTALL_LV2) + " a b").mStatus, 2);
}

struct PortListing
{
  // This count selects the plug-in URI through PluginURI.
  int mChannels;
  // Each string must appear somewhere in the lv2info output. The strings keep the tool's tabs and
  // column spacing exactly.
  std::vector<std::string> mExpected;
};

// GoogleTest finds this overload by argument lookup. It names each parameter by its channel count
// instead of printing raw bytes.
void PrintTo(const PortListing& listing, std::ostream* out)
{
  *out << listing.mChannels << " channels";
}

// This fixture inherits LV2Tools' SetUp, so lv2info sees only the bundle.
class LV2Info : public LV2Tools, public testing::WithParamInterface<PortListing>
{
};

TEST_P(LV2Info, ListsThePortsWithTheirRangesAndUnits)
{
  const Result result = Tool("lv2info " + Quote(PluginURI(GetParam().mChannels)));
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  // Each substring is checked on its own, and the full output is printed with any miss.
  for (const std::string& text : GetParam().mExpected)
    EXPECT_THAT(result.mOut, HasSubstr(text)) << result.mOut;
}

// The latency port's index differs by two between the layouts, 4 for mono and 6 for stereo, in
// step with the stereo plug-in's two extra audio ports.
INSTANTIATE_TEST_SUITE_P(
    Plugins, LV2Info,
    testing::Values(
        PortListing{1,
                    {"Name:              Harrowbinder Mono", "Has latency:       yes, reported by port 4",
                     "Port 0:\n\t\tType:        http://lv2plug.in/ns/lv2core#AudioPort\n"
                     "\t\t             http://lv2plug.in/ns/lv2core#InputPort\n"
                     "\t\tSymbol:      in\n\t\tName:        In\n",
                     "Symbol:      output_gain\n\t\tName:        Output Gain\n\t\tMinimum:     0.000000\n"
                     "\t\tMaximum:     8.000000\n\t\tDefault:     0.000000\n",
                     "Symbol:      drive\n\t\tName:        Drive\n\t\tMinimum:     0.000000\n"
                     "\t\tMaximum:     48.000000\n\t\tDefault:     0.000000\n",
                     "Symbol:      latency\n"}},
        PortListing{2,
                    {"Name:              Harrowbinder Stereo", "Has latency:       yes, reported by port 6",
                     "Symbol:      in_r\n\t\tName:        In R\n",
                     "Symbol:      out_l\n\t\tName:        Out L\n", "Symbol:      drive\n"}}));

class LV2Apply : public LV2Tools,
                 public testing::WithParamInterface<std::tuple<int /*channels*/, int /*rate*/>>
{
};

TEST_P(LV2Apply, RendersWhatTheAudioUnitRendersSampleForSample)
{
  // Structured binding unpacks the tuple in the order channels, rate.
  const auto [channels, rate] = GetParam();
  // The input is 0.75 seconds of signal at the given layout and rate.
  const Audio input = MakeSignal(channels, rate, 0.75);
  Write(PathOf("in.wav"), input);

  // The host addresses parameters by display name, so "Output Gain" is quoted for its space.
  // lv2apply below uses the port symbols instead.
  const Result au = Run("render " + Quote(PathOf("in.wav")) + " " + Quote(PathOf("au.wav")) +
                        " --param Drive=30 --param 'Output Gain=3.5'");
  ASSERT_EQ(au.mStatus, 0) << au.mErr;
  const Result lv2 = Tool("lv2apply -i " + Quote(PathOf("in.wav")) + " -o " + Quote(PathOf("lv2.wav")) +
                          " -c drive 30 -c output_gain 3.5 " + Quote(PluginURI(channels)));
  ASSERT_EQ(lv2.mStatus, 0) << lv2.mOut << lv2.mErr;

  const Audio fromAU = Read(PathOf("au.wav"));
  const Audio fromLV2 = Read(PathOf("lv2.wav"));
  ASSERT_EQ(fromLV2.mChannels, channels);
  ASSERT_EQ(fromLV2.mSampleRate, rate);
  // Sizes are checked first so the sample loop cannot index past the shorter render.
  ASSERT_EQ(fromLV2.mSamples.size(), fromAU.mSamples.size());
  size_t differing = 0;
  for (size_t i = 0; i < fromAU.mSamples.size(); ++i)
    differing += fromAU.mSamples[i] != fromLV2.mSamples[i];
  EXPECT_EQ(differing, 0u) << "of " << fromAU.mSamples.size() << " samples";
  // The controls were applied: the render is the effect's at these settings, not at its defaults.
  const Audio expected = Reference(input, Settings{3.5f, 30.f});
  EXPECT_EQ(fromLV2.mSamples, expected.mSamples);
}

// Combine runs four cases: 1 channel at 44100 Hz, 1 at 96000 Hz, 2 at 44100 Hz and 2 at 96000 Hz.
INSTANTIATE_TEST_SUITE_P(Layouts, LV2Apply,
                         testing::Combine(testing::Values(1, 2), testing::Values(44100, 96000)));
} // namespace
