#pragma once

#include <gtest/gtest.h>

#include <sndfile.h>

#include "ScratchFolder.h"

#include <string>
#include <vector>

/** Interleaved samples of a file with its channel count, rate and libsndfile format. */
struct Audio
{
  std::vector<float> mSamples;
  int mChannels = 0;
  int mSampleRate = 0;
  int mFormat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

  size_t Frames() const { return mChannels > 0 ? mSamples.size() / static_cast<size_t>(mChannels) : 0; }
};

/** The effect's settings in their own units, as the command takes them. */
struct Settings
{
  float mOutputGainDb = 0.f;
  float mDriveDb = 0.f;
};

/** Runs the built command in a fresh folder and reads and writes the audio files it works on. */
class HostCommandFixture : public testing::Test
{
protected:
  struct Result
  {
    int mStatus = -1;
    std::string mOut;
    std::string mErr;
  };

  std::string PathOf(const std::string& name) const;
  /** Runs the command with `arguments` (already quoted as a shell needs them). */
  Result Run(const std::string& arguments) const;
  /** Runs a shell command line, capturing what it prints. */
  Result RunShell(const std::string& commandLine) const;
  /** The same under a pseudo-terminal, stdout and stderr together. */
  Result RunOnTerminal(const std::string& arguments) const;

  /** A deterministic test signal: per channel two tones and a little noise, peaks near -2 dBFS. */
  static Audio MakeSignal(int channels, int sampleRate, double seconds);
  static void Write(const std::string& path, const Audio& audio);
  static Audio Read(const std::string& path);

  /** What the effect does to `input`: the processor run directly with the parameter conversions of
   *  the plug-in (mono input leaves the second voice on silence). */
  static Audio Reference(const Audio& input, const Settings& settings);

  static std::string Quote(const std::string& text);

private:
  ScratchFolder mFolder;
};
