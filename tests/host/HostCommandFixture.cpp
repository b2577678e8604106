/*
 * Runs the host command through a shell with its output captured in the test's scratch folder, and
 * makes, writes, reads and predicts the audio the tests compare. Run quotes the command's path and
 * hands the line to RunShell, which appends the redirections and reads both files back;
 * RunOnTerminal does the same under script's pseudo-terminal. Reference puts a signal through
 * dsp::Processor directly, so a test can demand that the host's file matches it sample for sample.
 */
#include "HostCommandFixture.h"

#include "DSP/Processor.h"
#include "VoiceTargets.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace
{

// A file that cannot be opened gives an empty string, so a command that wrote nothing yields empty
// output rather than an error.
std::string Slurp(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// std::system returns -1 when no shell could be run, and a shell ended by a signal is not
// WIFEXITED; both become -1.
int ExitStatus(int status)
{
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string HostCommandFixture::PathOf(const std::string& name) const
{
  return mFolder.PathOf(name);
}

// Wraps text in single quotes for a POSIX shell and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string HostCommandFixture::Quote(const std::string& text)
{
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

HostCommandFixture::Result HostCommandFixture::Run(const std::string& arguments) const
{
  return RunShell(Quote(HB_HOST_COMMAND) + " " + arguments);
}

HostCommandFixture::Result HostCommandFixture::RunShell(const std::string& commandLine) const
{
  const std::string out = PathOf("stdout.txt");
  const std::string err = PathOf("stderr.txt");
  // The redirections go at the end, so when commandLine chains several commands they capture only
  // the last one's output.
  const std::string command = commandLine + " >" + Quote(out) + " 2>" + Quote(err);
  Result result;
  result.mStatus = ExitStatus(std::system(command.c_str()));
  result.mOut = Slurp(out);
  result.mErr = Slurp(err);
  return result;
}

HostCommandFixture::Result HostCommandFixture::RunOnTerminal(const std::string& arguments) const
{
  const std::string out = PathOf("terminal.txt");
  // script -c takes the command as one argument, hence two rounds of quoting: one for the
  // command's own words and one so the outer shell passes it on intact. The typescript goes to
  // /dev/null, and 2>&1 puts all the pty shows into one file.
  const std::string command = "script -qec " + Quote(Quote(HB_HOST_COMMAND) + " " + arguments) +
                              " /dev/null >" + Quote(out) + " 2>&1";
  Result result;
  result.mStatus = ExitStatus(std::system(command.c_str()));
  result.mOut = Slurp(out);
  return result;
}

Audio HostCommandFixture::MakeSignal(int channels, int sampleRate, double seconds)
{
  Audio audio;
  audio.mChannels = channels;
  audio.mSampleRate = sampleRate;
  const auto frames = static_cast<size_t>(seconds * sampleRate);
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
    {
      const double t = static_cast<double>(i) / sampleRate;
      // Linear congruential step that wraps modulo 2^32 in uint32_t; it advances per channel per
      // frame, so each channel gets different hiss.
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits are scaled into [0, 1), centred and scaled to ±0.01, so with tones of 0.55
      // and 0.2 the peak stays under 0.76.
      const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.02;
      audio.mSamples.push_back(static_cast<float>(0.55 * std::sin(2 * M_PI * 110.0 * (c + 1) * t) +
                                                  0.2 * std::sin(2 * M_PI * 1234.5 * t) + hiss));
    }
  return audio;
}

void HostCommandFixture::Write(const std::string& path, const Audio& audio)
{
  SF_INFO info{};
  info.channels = audio.mChannels;
  info.samplerate = audio.mSampleRate;
  info.format = audio.mFormat;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_float(file, audio.mSamples.data(), static_cast<sf_count_t>(audio.Frames())),
            static_cast<sf_count_t>(audio.Frames()));
  sf_close(file);
}

Audio HostCommandFixture::Read(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!file)
    return audio;
  audio.mChannels = info.channels;
  audio.mSampleRate = info.samplerate;
  audio.mFormat = info.format;
  audio.mSamples.resize(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(file, audio.mSamples.data(), info.frames), info.frames);
  sf_close(file);
  return audio;
}

Audio HostCommandFixture::Reference(const Audio& input, const Settings& settings)
{
  dsp::Processor processor;
  processor.SetOutputGain(VoiceTargets::OutputGain(settings.mOutputGainDb));
  const float driveGain = VoiceTargets::DriveGain(settings.mDriveDb);
  // The crossing amount is derived from the linear drive gain, not from decibels, so the gain is
  // converted first.
  processor.SetDrive(driveGain, VoiceTargets::CrossingAmount(driveGain));

  const size_t frames = input.Frames();
  const auto channels = static_cast<size_t>(input.mChannels);
  // right starts at zero and is filled only for stereo, so mono input runs the second voice on
  // silence.
  std::vector<double> left(frames), right(frames, 0.0);
  for (size_t i = 0; i < frames; ++i)
  {
    left[i] = input.mSamples[i * channels];
    if (channels == 2)
      right[i] = input.mSamples[i * channels + 1];
  }
  constexpr size_t BLOCK = 512;
  // Processes in place in 512-frame blocks with a shorter last block: 22050 frames give 43 full
  // blocks and one of 34.
  for (size_t start = 0; start < frames; start += BLOCK)
  {
    double* buffers[2] = {left.data() + start, right.data() + start};
    processor.ProcessBlock(buffers, buffers, static_cast<int>(std::min(BLOCK, frames - start)),
                           static_cast<float>(input.mSampleRate));
  }

  // The copy keeps the input's channels, rate and format, so only the samples are replaced; for
  // mono the processed right buffer is dropped.
  Audio output = input;
  for (size_t i = 0; i < frames; ++i)
  {
    output.mSamples[i * channels] = static_cast<float>(left[i]);
    if (channels == 2)
      output.mSamples[i * channels + 1] = static_cast<float>(right[i]);
  }
  return output;
}
