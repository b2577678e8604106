/*
 * Drives the built host command end to end: it renders files and compares them with the fixture's
 * Reference, and checks output formats, presets, the info listing, clamping warnings, user errors,
 * the progress bar, the demo, operands after -- and termination. Each parameterised suite takes
 * its cases from the struct defined beside it, and each PrintTo overload gives the text gtest
 * shows for a case. Every file a test reads or writes lives in the fixture's scratch folder,
 * reached through PathOf.
 */
#include "HostCommandFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

using HostCommandTest = HostCommandFixture;

// std::to_string prints six decimals, so {3, 24} gives --param 'Output Gain=3.000000' --param
// Drive=24.000000; the quotes keep the name with a space as one word.
std::string ParamArguments(const Settings& settings)
{
  return "--param 'Output Gain=" + std::to_string(settings.mOutputGainDb) +
         "' --param Drive=" + std::to_string(settings.mDriveDb);
}

// Counts samples that differ at all under exact float equality; samples past the shorter of the
// two are not counted, but a length difference already fails the size expectation.
size_t CountMismatches(const Audio& actual, const Audio& expected)
{
  EXPECT_EQ(actual.mChannels, expected.mChannels);
  EXPECT_EQ(actual.mSampleRate, expected.mSampleRate);
  EXPECT_EQ(actual.mSamples.size(), expected.mSamples.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < std::min(actual.mSamples.size(), expected.mSamples.size()); ++i)
    mismatches += actual.mSamples[i] != expected.mSamples[i];
  return mismatches;
}

std::string LineWith(const std::string& text, const std::string& needle)
{
  const size_t at = text.find(needle);
  if (at == std::string::npos)
    return {};
  // On the first line rfind gives npos and npos + 1 wraps to 0; on the last line find gives npos
  // and substr takes the rest. For "a\nb Drive c" and the needle Drive, start is 2 and the result
  // is "b Drive c".
  const size_t start = text.rfind('\n', at) + 1;
  return text.substr(start, text.find('\n', at) - start);
}

struct RenderCase
{
  int mChannels;
  int mSampleRate;
  int mBlock;
  Settings mSettings;
};

// gtest prints a parameter through this overload in test names and failure messages instead of
// dumping its bytes.
void PrintTo(const RenderCase& test, std::ostream* out)
{
  *out << test.mChannels << " ch, " << test.mSampleRate << " Hz, block " << test.mBlock;
}

class HostRenderTest : public HostCommandFixture, public testing::WithParamInterface<RenderCase>
{
};

// The unit renders in float buffers what the processor renders in double, so a float file must
// come out sample for sample as the processor run directly makes it, whatever the block size.
TEST_P(HostRenderTest, OutputEqualsTheProcessorRunDirectly)
{
  const RenderCase& test = GetParam();
  const Audio input = MakeSignal(test.mChannels, test.mSampleRate, 0.5);
  Write(PathOf("in.wav"), input);

  // Block sizes of 100 and 1024 differ from the Reference's 512, so a match shows the output does
  // not depend on how the host splits the file.
  const Result result = Run("render " + Quote(PathOf("in.wav")) + " " + Quote(PathOf("out.wav")) +
                            " --block " + std::to_string(test.mBlock) + " " + ParamArguments(test.mSettings));
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr, "");
  EXPECT_NE(result.mOut.find("x realtime"), std::string::npos) << result.mOut;

  const Audio output = Read(PathOf("out.wav"));
  EXPECT_EQ(output.mFormat, input.mFormat);
  EXPECT_EQ(CountMismatches(output, Reference(input, test.mSettings)), 0u);
}

// Each case is channels, rate, block size and settings as {Output Gain dB, Drive dB}.
INSTANTIATE_TEST_SUITE_P(MonoStereoRates, HostRenderTest,
                         testing::Values(RenderCase{1, 44100, 512, {3.f, 24.f}},
                                         RenderCase{2, 44100, 100, {0.f, 36.f}},
                                         RenderCase{1, 96000, 512, {8.f, 12.f}},
                                         RenderCase{2, 96000, 1024, {3.f, 24.f}}));

TEST_F(HostCommandTest, BypassPassesTheInputThrough)
{
  const Audio input = MakeSignal(2, 48000, 0.25);
  Write(PathOf("in.wav"), input);
  // --bypass must override Drive=48: the file comes back identical to what was written.
  const Result result = Run("render " + Quote(PathOf("in.wav")) + " " + Quote(PathOf("out.wav")) +
                            " --bypass --param Drive=48");
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(CountMismatches(Read(PathOf("out.wav")), input), 0u);
}

struct FormatCase
{
  int mInputFormat;
  const char* mOutputName;
  const char* mOption;
  int mExpectedFormat;
};

void PrintTo(const FormatCase& test, std::ostream* out)
{
  *out << test.mOutputName << " " << test.mOption;
}

class HostFormatTest : public HostCommandFixture, public testing::WithParamInterface<FormatCase>
{
};

// The output keeps the input's format unless the output's extension or --format names another.
TEST_P(HostFormatTest, OutputFormatFollowsInputExtensionOrOption)
{
  const FormatCase& test = GetParam();
  Audio input = MakeSignal(2, 44100, 0.1);
  input.mFormat = test.mInputFormat;
  // The input's name has an extension the host has no format for, so only the file's contents tell
  // it the format.
  Write(PathOf("in.audio"), input);
  const Result result =
      Run("render " + Quote(PathOf("in.audio")) + " " + Quote(PathOf(test.mOutputName)) + " " + test.mOption);
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(Read(PathOf(test.mOutputName)).mFormat, test.mExpectedFormat);
}

// The .audio outputs keep the input's format, a .flac output of float input gets 24-bit FLAC,
// .aiff gets 16-bit AIFF from 16-bit input, and --format wav:float overrides a 16-bit input.
INSTANTIATE_TEST_SUITE_P(
    Formats, HostFormatTest,
    testing::Values(
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.audio", "", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatCase{SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "out.audio", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.aiff", "", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        FormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", "--format wav:float",
                   SF_FORMAT_WAV | SF_FORMAT_FLOAT}));

TEST_F(HostCommandTest, PresetSavedWithSettingsRendersWithThem)
{
  const Settings settings{2.f, 30.f};
  const Result saved = Run("preset save " + Quote(PathOf("warm.aupreset")) + " " + ParamArguments(settings));
  ASSERT_EQ(saved.mStatus, 0) << saved.mErr;

  std::ifstream file(PathOf("warm.aupreset"));
  const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The preset must be a property list holding each of these keys, with the file's base name,
  // warm, as its name.
  for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
    EXPECT_NE(xml.find("<key>" + std::string(key) + "</key>"), std::string::npos) << key;
  EXPECT_NE(xml.find("<string>warm</string>"), std::string::npos) << xml;

  const Result shown = Run("preset show " + Quote(PathOf("warm.aupreset")));
  ASSERT_EQ(shown.mStatus, 0) << shown.mErr;
  // Drive's value is shown with the unit db and Output Gain's with dB, as in the info listing.
  EXPECT_NE(LineWith(shown.mOut, "Drive").find("30.00 db"), std::string::npos) << shown.mOut;
  EXPECT_NE(LineWith(shown.mOut, "Output Gain").find("2.00 dB"), std::string::npos) << shown.mOut;

  const Audio input = MakeSignal(2, 44100, 0.3);
  Write(PathOf("in.wav"), input);
  const Result rendered = Run("render " + Quote(PathOf("in.wav")) + " " + Quote(PathOf("out.wav")) +
                              " --preset " + Quote(PathOf("warm.aupreset")));
  ASSERT_EQ(rendered.mStatus, 0) << rendered.mErr;
  // --preset alone must bring back the saved settings: the render equals the Reference at Output
  // Gain 2 dB and Drive 30 dB.
  EXPECT_EQ(CountMismatches(Read(PathOf("out.wav")), Reference(input, settings)), 0u);
}

TEST_F(HostCommandTest, InfoListsBothParametersWithTheirUnits)
{
  const Result result = Run("info");
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  const std::string gain = LineWith(result.mOut, "Output Gain");
  const std::string drive = LineWith(result.mOut, "Drive");
  EXPECT_NE(gain.find(" dB "), std::string::npos) << result.mOut;
  // Output Gain ranges 0 to 8 dB and Drive 0 to 48; the channels line lists the mono and stereo
  // configurations.
  EXPECT_NE(gain.find("0 to 8"), std::string::npos) << result.mOut;
  EXPECT_NE(drive.find(" db "), std::string::npos) << result.mOut;
  EXPECT_NE(drive.find("0 to 48"), std::string::npos) << result.mOut;
  EXPECT_NE(LineWith(result.mOut, "channels").find("1 in/1 out, 2 in/2 out"), std::string::npos)
      << result.mOut;
  EXPECT_NE(LineWith(result.mOut, "editor").find("Harrowbinder_View"), std::string::npos) << result.mOut;
}

TEST_F(HostCommandTest, OutOfRangeValueIsClampedWithAWarning)
{
  const Audio input = MakeSignal(1, 44100, 0.2);
  Write(PathOf("in.wav"), input);
  const Result result =
      Run("render " + Quote(PathOf("in.wav")) + " " + Quote(PathOf("out.wav")) + " --param Drive=60");
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  // Drive=60 is above its maximum of 48: the render still succeeds, warns, and uses 48, which the
  // Reference at Drive 48 confirms.
  EXPECT_NE(result.mErr.find("warning: Drive 60 db is above its range 0 to 48 db; using 48"),
            std::string::npos)
      << result.mErr;
  EXPECT_EQ(CountMismatches(Read(PathOf("out.wav")), Reference(input, {0.f, 48.f})), 0u);
}

struct ErrorCase
{
  const char* mName;
  std::string mArguments; // IN is in.wav (stereo), OUT is out.wav, in the test's folder
  const char* mMessage;
  int mStatus;
};

void PrintTo(const ErrorCase& test, std::ostream* out)
{
  *out << test.mArguments;
}

class HostErrorTest : public HostCommandFixture, public testing::WithParamInterface<ErrorCase>
{
};

// Every mistake gets one line on stderr, a non-zero status, and leaves no output behind and the
// input as it was.
TEST_P(HostErrorTest, OneClearLineAndAStatus)
{
  const ErrorCase& test = GetParam();
  const Audio input = MakeSignal(2, 44100, 0.1);
  Write(PathOf("in.wav"), input);
  Audio wide = MakeSignal(3, 44100, 0.1);
  Write(PathOf("three.wav"), wide);
  // The bad inputs are made afresh for each case: a text file named .wav, a preset cut off inside
  // its dictionary, and a complete preset the host must reject as being for another unit.
  std::ofstream(PathOf("text.wav")) << "not audio\n";
  std::ofstream(PathOf("corrupt.aupreset")) << "<?xml version=\"1.0\"?><plist><dict><key>type</key>";
  std::ofstream(PathOf("foreign.aupreset"))
      << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>type</key><integer>1635083896</integer>"
         "<key>subtype</key><integer>1231369578</integer><key>manufacturer</key><integer>1450533985</integer>"
         "<key>version</key><integer>65536</integer><key>name</key><string>x</string>"
         "<key>data</key><data>AAAAAAAAAAAAAAAAAAAAAA==</data></dict></plist>";
  // A hard link gives a second name to the same file, so refusing it shows the host compares the
  // files and not only their names.
  std::filesystem::create_hard_link(PathOf("in.wav"), PathOf("link.wav"));

  std::string arguments = test.mArguments;
  // Every DIR/ becomes the folder's path as PathOf gives it for an empty name.
  for (size_t at; (at = arguments.find("DIR/")) != std::string::npos;)
    arguments.replace(at, 4, PathOf(""));
  const Result result = Run(arguments);

  EXPECT_EQ(result.mStatus, test.mStatus) << result.mErr;
  EXPECT_NE(result.mErr.find(test.mMessage), std::string::npos) << result.mErr;
  // Exactly one newline: the message is a single line.
  EXPECT_EQ(std::count(result.mErr.begin(), result.mErr.end(), '\n'), 1) << result.mErr;
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.wav")));
  EXPECT_EQ(CountMismatches(Read(PathOf("in.wav")), input), 0u);
  // A name starting with '.' counts as a temporary file the failed command left behind.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf("")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
}

// Status 2 for usage mistakes (an unknown command, an option another command takes) and 1 for
// everything else; the lambda names each case after its mName.
INSTANTIATE_TEST_SUITE_P(
    UserErrors, HostErrorTest,
    testing::Values(
        ErrorCase{"MissingInput", "render DIR/none.wav DIR/out.wav", "cannot read", 1},
        ErrorCase{"UnreadableInput", "render DIR/text.wav DIR/out.wav", "cannot read", 1},
        ErrorCase{"ThreeChannels", "render DIR/three.wav DIR/out.wav", "does not take 3-channel audio", 1},
        ErrorCase{"UnknownParameter", "render DIR/in.wav DIR/out.wav --param Colour=3",
                  "unknown parameter 'Colour'", 1},
        ErrorCase{"NotANumber", "render DIR/in.wav DIR/out.wav --param Drive=loud", "'loud' is not a number",
                  1},
        ErrorCase{"BundleNotFound", "render DIR/in.wav DIR/out.wav --bundle DIR/Missing.component",
                  "bundle not found", 1},
        ErrorCase{"CorruptPreset", "render DIR/in.wav DIR/out.wav --preset DIR/corrupt.aupreset",
                  "corrupt preset file", 1},
        ErrorCase{"ForeignPreset", "render DIR/in.wav DIR/out.wav --preset DIR/foreign.aupreset",
                  "is for the unit", 1},
        ErrorCase{"OutputIsInput", "render DIR/in.wav DIR/in.wav", "refusing to write over the input", 1},
        ErrorCase{"OutputIsLinkToInput", "render DIR/in.wav DIR/link.wav", "refusing to write over the input",
                  1},
        ErrorCase{"PresetOverItsInput", "preset save DIR/corrupt.aupreset --preset DIR/corrupt.aupreset",
                  "refusing to write over the input", 1},
        ErrorCase{"UnknownCommand", "mix DIR/in.wav", "unknown command 'mix'", 2},
        ErrorCase{"OptionNotForCommand", "info --bypass", "info does not take --bypass", 2}),
    [](const testing::TestParamInfo<ErrorCase>& test) { return std::string(test.param.mName); });

TEST_F(HostCommandTest, ProgressBarOnlyOnATerminalForLongFiles)
{
  // Six seconds of mono at 8000 Hz. Through pipes the render writes nothing to stderr, but under a
  // pseudo-terminal its bar must reach 100%.
  Write(PathOf("long.wav"), MakeSignal(1, 8000, 6.0));
  const Result quiet = Run("render " + Quote(PathOf("long.wav")) + " " + Quote(PathOf("a.wav")));
  ASSERT_EQ(quiet.mStatus, 0) << quiet.mErr;
  EXPECT_EQ(quiet.mErr, "");

  const Result shown = RunOnTerminal("render " + Quote(PathOf("long.wav")) + " " + Quote(PathOf("b.wav")));
  ASSERT_EQ(shown.mStatus, 0) << shown.mOut;
  EXPECT_NE(shown.mOut.find("100%"), std::string::npos) << shown.mOut;
}

TEST_F(HostCommandTest, DemoWritesTheDrySignalTheRendersAndThePicture)
{
  const Result result = Run("demo " + Quote(PathOf("demo")));
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_NE(result.mOut.find("x realtime"), std::string::npos) << result.mOut;
  EXPECT_NE(result.mOut.find("THD"), std::string::npos) << result.mOut;

  for (const char* name : {"dry.wav", "drive-00dB.wav", "drive-12dB.wav", "drive-24dB.wav", "drive-48dB.wav"})
    EXPECT_NE(result.mOut.find(name), std::string::npos) << name;
  std::ifstream picture(PathOf("demo/spectra.png"), std::ios::binary);
  char signature[8] = {};
  picture.read(signature, sizeof signature);
  // The first eight bytes must be the PNG file signature.
  EXPECT_EQ(std::string(signature, sizeof signature), "\x89PNG\r\n\x1a\n");

  const Audio dry = Read(PathOf("demo/dry.wav"));
  EXPECT_EQ(dry.mChannels, 2);
  // The 24 dB render must equal the Reference applied to the dry file the demo wrote, at Output
  // Gain 0.
  EXPECT_EQ(CountMismatches(Read(PathOf("demo/drive-24dB.wav")), Reference(dry, {0.f, 24.f})), 0u);
}

} // namespace

namespace
{

// After "--" every word is an operand, so a file whose name starts with '-' can be named.
TEST_F(HostCommandTest, DoubleDashEndsTheOptions)
{
  Write(PathOf("-in.wav"), MakeSignal(1, 44100, 0.05));
  const std::filesystem::path previous = std::filesystem::current_path();
  // The operands are relative names that start with '-', so the command runs from the folder. The
  // old directory is restored before any assertion can return from the test.
  std::filesystem::current_path(PathOf(""));
  const Result result = Run("render --bypass -- -in.wav -out.wav");
  std::filesystem::current_path(previous);
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  // 0.05 s at 44100 Hz is 2205 frames, the length of the bypassed input.
  EXPECT_EQ(Read(PathOf("-out.wav")).Frames(), 2205u);
}

// A termination request stops a render cleanly, with the status shells give a command ended by
// SIGTERM, and leaves nothing behind.
TEST_F(HostCommandTest, TerminationExitsWith143AndLeavesNoFile)
{
  Write(PathOf("long.wav"), MakeSignal(2, 44100, 20.0));
  // Block size 1 makes 20 s of stereo slow enough that the kill after half a second lands
  // mid-render. The fixture's redirections attach only to the final wait, so the render's stderr
  // gets a file of its own.
  const Result result =
      Run("render " + Quote(PathOf("long.wav")) + " " + Quote(PathOf("out.wav")) + " --block 1 2>" +
          Quote(PathOf("render-err.txt")) + " & sleep 0.5; kill -TERM $!; wait $!");
  // wait reports a child ended by a signal as 128 plus the signal's number, 143 for SIGTERM's 15,
  // and the shell exits with that status; a host that catches the signal and exits 143 itself
  // gives the same.
  EXPECT_EQ(result.mStatus, 143);
  std::ifstream errors(PathOf("render-err.txt"));
  const std::string message((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("terminated"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.wav")));
  // rfind from position 0 tests for the prefix .out.wav, the form this test expects the output's
  // temporary name to take.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf("")))
    EXPECT_NE(entry.path().filename().string().rfind(".out.wav", 0), 0u) << "temporary file left";
}

} // namespace
