/*
 * Wraps a libsndfile handle in reads, writes and format helpers that turn library errors into
 * HostErrors naming the file. Open reads from a path, and Create writes into a descriptor the
 * caller keeps. Either yields an object that owns the handle and closes it on destruction; it can
 * be moved but not copied. Close reports a failure to finish a written file, which destruction
 * does not.
 */
#include "Files/SoundFile.h"

#include "Console/HostError.h"

#include <utility>

namespace host
{

namespace
{

// libsndfile's texts, without its "System error : " prefix and final full stop.
std::string Reason(SNDFILE* file)
{
  // "System error : <text>." becomes "<text>".
  std::string text = sf_strerror(file);
  const std::string prefix = "System error : ";
  if (text.compare(0, prefix.size(), prefix) == 0)
    text.erase(0, prefix.size());
  if (!text.empty() && text.back() == '.')
    text.pop_back();
  return text;
}

} // namespace

SoundFile SoundFile::Open(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // With a null handle, sf_strerror reports the error of the failed open.
  if (!file)
    throw HostError("cannot read " + path + ": " + Reason(nullptr));
  return SoundFile(file, info, path);
}

SoundFile SoundFile::Create(int descriptor, const std::string& path, int format, int channels, int sampleRate)
{
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  // SF_FALSE leaves the descriptor open when the handle closes, so its owner can still commit or
  // close it.
  SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  if (!file)
    throw HostError("cannot write " + path + ": " + Reason(nullptr));
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFile(file, info, path);
}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : mFile(std::exchange(other.mFile, nullptr)), mInfo(other.mInfo), mPath(std::move(other.mPath))
{
}

SoundFile::~SoundFile()
{
  if (mFile)
    sf_close(mFile);
}

sf_count_t SoundFile::Read(float* interleaved, sf_count_t frames)
{
  const sf_count_t read = sf_readf_float(mFile, interleaved, frames);
  // A short count alone means the end of the file; only a set error flag makes it a failure.
  if (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR)
    throw HostError("cannot read " + mPath + ": " + Reason(mFile));
  return read;
}

std::vector<float> SoundFile::ReadAll()
{
  std::vector<float> samples(static_cast<size_t>(mInfo.frames * mInfo.channels));
  // Sized for the frame count libsndfile reported, then cut to the frames actually read times the
  // channels.
  samples.resize(static_cast<size_t>(Read(samples.data(), mInfo.frames) * mInfo.channels));
  return samples;
}

void SoundFile::Write(const float* interleaved, sf_count_t frames)
{
  if (sf_writef_float(mFile, interleaved, frames) != frames)
    throw HostError("cannot write " + mPath + ": " + Reason(mFile));
}

void SoundFile::Close()
{
  // mFile is cleared before the result is checked, so the destructor never closes the handle
  // again, even after this throws.
  const int error = sf_close(std::exchange(mFile, nullptr));
  if (error != SF_ERR_NO_ERROR)
    throw HostError("cannot write " + mPath + ": " + sf_error_number(error));
}

std::string SoundFile::DescribeFormat(int format)
{
  // The container bits (such as WAV) and the encoding bits (such as 24-bit) are looked up
  // separately. If either is unknown, the raw number is shown instead.
  SF_FORMAT_INFO container{format & SF_FORMAT_TYPEMASK, nullptr, nullptr};
  SF_FORMAT_INFO encoding{format & SF_FORMAT_SUBMASK, nullptr, nullptr};
  const bool known = sf_command(nullptr, SFC_GET_FORMAT_INFO, &container, sizeof container) == 0 &&
                     sf_command(nullptr, SFC_GET_FORMAT_INFO, &encoding, sizeof encoding) == 0;
  return known ? std::string(container.name) + ", " + encoding.name : "format " + std::to_string(format);
}

bool SoundFile::IsFloatEncoding(int format) noexcept
{
  const int encoding = format & SF_FORMAT_SUBMASK;
  return encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

} // namespace host
