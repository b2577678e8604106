/*
 * Writes the built-in signal as a float WAV, then renders it through a freshly loaded effect at
 * each drive setting into a file of its own. Every file is read back; its peak, tone RMS, harmonic
 * distortion and render speed are printed as one table row, and its spectrum and two tone periods
 * are added to a single PNG picture. The dry file is analysed first, so it is the plot's first
 * series.
 */
#include "Demo/DemoCommand.h"

#include "Commands/RenderCommand.h"
#include "Console/HostError.h"
#include "Console/Messages.h"
#include "Demo/DemoSignal.h"
#include "Demo/Spectrum.h"
#include "Files/PendingFile.h"
#include "Files/SoundFile.h"
#include "Unit/BundleLocator.h"
#include "Unit/EffectUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace host
{

namespace
{

constexpr int DEMO_FORMAT = SF_FORMAT_WAV | SF_FORMAT_FLOAT; // keeps anything above full scale
constexpr int WAVEFORM_PERIODS = 2;

// The drive is truncated to whole decibels and zero-padded: 12 gives "drive-12dB.wav" and 0 gives
// "drive-00dB.wav".
std::string DriveFileName(float driveDb)
{
  char name[32];
  std::snprintf(name, sizeof name, "drive-%02ddB.wav", static_cast<int>(driveDb));
  return name;
}

void CreateFolder(const std::string& folder)
{
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw HostError("cannot create " + folder + ": " + error.message());
}

// The peak spans the whole file and every channel, while Rms and the spectrum use only the
// analysis window.
double Peak(const std::vector<float>& samples)
{
  double peak = 0;
  for (const float sample : samples)
    peak = std::max(peak, static_cast<double>(std::fabs(sample)));
  return peak;
}

// Samples are interleaved, so the frames from startFrame to endFrame of all channels occupy
// indices startFrame * channels up to endFrame * channels.
double Rms(const std::vector<float>& samples, int channels, size_t startFrame, size_t endFrame)
{
  double sum = 0;
  for (size_t i = startFrame * channels; i < endFrame * channels; ++i)
    sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>((endFrame - startFrame) * channels));
}

std::vector<float> LeftChannel(const std::vector<float>& samples, int channels, size_t startFrame,
                               size_t frames)
{
  std::vector<float> left(frames);
  for (size_t i = 0; i < frames; ++i)
    left[i] = samples[(startFrame + i) * channels];
  return left;
}

} // namespace

int DemoCommand::Run(const CommandLine& line)
{
  const std::string folder = line.mOperands.empty() ? DEFAULT_FOLDER : line.mOperands[0];
  CreateFolder(folder);
  // The component is found once, and each drive renders through a new EffectUnit made from it.
  const AudioComponent component = BundleLocator::Find(line.mBundlePath);

  const std::string dryPath = folder + "/dry.wav";
  WriteDry(dryPath);
  std::printf("demo signal: %s\n\n", DemoSignal::Describe());
  std::printf("%-16s %-7s %-11s %-11s %-9s %s\n", "file", "drive", "peak", "tone RMS", "tone THD", "speed");

  DemoPlot plot("Harrowbinder: a 110 Hz tone at -6 dBFS, dry and through the effect");
  Analyse(dryPath, "dry", "-", "", plot);
  for (const float drive : DRIVES_DB)
  {
    const std::string path = folder + "/" + DriveFileName(drive);
    const RenderSummary summary = RenderAtDrive(component, drive, dryPath, path, line.mBlockSize);
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.0f x realtime", summary.GetRealtimeFactor());
    Analyse(path, "Drive " + FormatNumber(drive) + " dB", FormatNumber(drive) + " dB", speed, plot);
  }

  const std::string picture = folder + "/spectra.png";
  plot.Write(picture);
  std::printf("\npicture: %s\n", picture.c_str());
  return 0;
}

void DemoCommand::WriteDry(const std::string& path)
{
  const std::vector<float> samples = DemoSignal::Make();
  PendingFile pending(path);
  SoundFile file = SoundFile::Create(pending.GetDescriptor(), path, DEMO_FORMAT, DemoSignal::CHANNELS,
                                     DemoSignal::SAMPLE_RATE);
  // The frame count is the interleaved sample count divided by the channel count. Close comes
  // before Commit so that only a complete file is committed.
  file.Write(samples.data(), static_cast<sf_count_t>(samples.size() / DemoSignal::CHANNELS));
  file.Close();
  pending.Commit();
}

RenderSummary DemoCommand::RenderAtDrive(AudioComponent component, float driveDb, const std::string& dryPath,
                                         const std::string& path, int blockSize)
{
  EffectUnit effect(component);
  // The drive is passed as a "NAME=VALUE" parameter, the same form the command line's parameters
  // take, with no preset file.
  effect.ApplySettings(std::nullopt, {"Drive=" + FormatNumber(driveDb)});
  SoundFile input = SoundFile::Open(dryPath);
  return RenderCommand::RenderFile(effect, input, path, DEMO_FORMAT, blockSize);
}

void DemoCommand::Analyse(const std::string& path, const std::string& label, const std::string& drive,
                          const std::string& speed, DemoPlot& plot)
{
  SoundFile file = SoundFile::Open(path);
  const std::vector<float> samples = file.ReadAll();
  const int channels = file.GetChannels();
  const double rate = file.GetSampleRate();
  // The window bounds are converted from seconds to frames by truncation.
  const auto start = static_cast<size_t>(DemoSignal::ANALYSIS_START_SECONDS * rate);
  const auto end = static_cast<size_t>(DemoSignal::ANALYSIS_END_SECONDS * rate);

  const Spectrum spectrum(samples, channels, 0, start, end, rate);
  const double thd = spectrum.HarmonicDistortion(DemoSignal::TONE_HZ);
  char thdText[32];
  std::snprintf(thdText, sizeof thdText, "%.2f %%", 100 * thd);
  std::printf("%-16s %-7s %-11s %-11s %-9s %s\n", std::filesystem::path(path).filename().c_str(),
              drive.c_str(), FormatLevel(Peak(samples)).c_str(),
              FormatLevel(Rms(samples, channels, start, end)).c_str(), thdText, speed.c_str());

  // Two periods of the tone in frames, truncated. At 48000 Hz and 110 Hz, 2 * 48000 / 110 = 872.7,
  // so the plot gets 872 frames of the left channel, starting at the window start.
  const auto periodFrames = static_cast<size_t>(WAVEFORM_PERIODS * rate / DemoSignal::TONE_HZ);
  plot.Add(label + "  (THD " + thdText + ")", spectrum, LeftChannel(samples, channels, start, periodFrames));
}

} // namespace host
