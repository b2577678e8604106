#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace host
{

/** An audio file read or written through libsndfile, as interleaved float frames in -1..1. */
class SoundFile
{
public:
  /** Opens a file for reading; a HostError naming the file and the reason when it cannot. */
  static SoundFile Open(const std::string& path);
  /** Writes a new file of the libsndfile `format` into an open descriptor (which stays the caller's).
   *  Integer encodings clip samples beyond full scale instead of wrapping. */
  static SoundFile Create(int descriptor, const std::string& path, int format, int channels, int sampleRate);

  SoundFile(SoundFile&& other) noexcept;
  SoundFile& operator=(SoundFile&&) = delete;
  SoundFile(const SoundFile&) = delete;
  ~SoundFile();

  int GetChannels() const noexcept { return mInfo.channels; }
  int GetSampleRate() const noexcept { return mInfo.samplerate; }
  int GetFormat() const noexcept { return mInfo.format; }
  sf_count_t GetFrames() const noexcept { return mInfo.frames; }

  /** Reads up to `frames` frames; fewer only at the end of the file. */
  sf_count_t Read(float* interleaved, sf_count_t frames);
  /** The rest of the file. */
  std::vector<float> ReadAll();
  void Write(const float* interleaved, sf_count_t frames);
  /** Finishes the file (a HostError when that fails, e.g. on a full disk). */
  void Close();

  /** "WAV, 24-bit" */
  static std::string DescribeFormat(int format);

  /** The libsndfile `format` stores float or double samples, which hold any value. */
  static bool IsFloatEncoding(int format) noexcept;

private:
  SoundFile(SNDFILE* file, const SF_INFO& info, const std::string& path)
      : mFile(file), mInfo(info), mPath(path)
  {
  }

  SNDFILE* mFile;
  SF_INFO mInfo;
  std::string mPath;
};

} // namespace host
