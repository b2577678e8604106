/*
 * Picks the libsndfile format code for a rendered file by combining a container type with an
 * encoding subtype. Container and encoding names are looked up case-insensitively in two small
 * tables. Choose takes them from the --format option, or takes only the container from the
 * output's extension. Otherwise it falls back to the input's container and encoding. Each
 * candidate is checked with libsndfile before it is returned.
 */
#include "Files/OutputFormat.h"

#include "Console/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace host
{

namespace
{

struct Name
{
  const char* mText;
  int mFormat;
};

// "aif" and "aiff" both map to AIFF, so either extension works.
constexpr Name CONTAINERS[] = {
    {"wav", SF_FORMAT_WAV}, {"flac", SF_FORMAT_FLAC}, {"aiff", SF_FORMAT_AIFF}, {"aif", SF_FORMAT_AIFF}};

constexpr Name ENCODINGS[] = {{"16", SF_FORMAT_PCM_16},
                              {"24", SF_FORMAT_PCM_24},
                              {"32", SF_FORMAT_PCM_32},
                              {"float", SF_FORMAT_FLOAT},
                              {"double", SF_FORMAT_DOUBLE}};

std::optional<int> Lookup(const Name* begin, const Name* end, std::string text)
{
  // Lowercased so that ".WAV" or "FLAC" match the table.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  const Name* found = std::find_if(begin, end, [&](const Name& name) { return text == name.mText; });
  return found == end ? std::nullopt : std::optional<int>(found->mFormat);
}

bool CanWrite(int format, int channels, int sampleRate)
{
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) == SF_TRUE;
}

} // namespace

std::optional<int> OutputFormat::ContainerNamed(const std::string& name)
{
  return Lookup(std::begin(CONTAINERS), std::end(CONTAINERS), name);
}

std::optional<int> OutputFormat::EncodingNamed(const std::string& name)
{
  return Lookup(std::begin(ENCODINGS), std::end(ENCODINGS), name);
}

int OutputFormat::Choose(const std::optional<std::string>& option, const std::string& outputPath,
                         int inputFormat, int channels, int sampleRate)
{
  // The starting container, kept when neither an option nor a recognised extension replaces it.
  int container = inputFormat & SF_FORMAT_TYPEMASK;
  std::optional<int> encoding;
  if (option)
  {
    // "flac:16" splits at 4 into FLAC and PCM_16. With no colon, substr(0, npos) is the whole
    // option and no encoding is set.
    const size_t colon = option->find(':');
    const std::optional<int> named = ContainerNamed(option->substr(0, colon));
    if (!named)
      throw HostError("--format: unknown container '" + option->substr(0, colon) + "' (wav, flac or aiff)",
                      HostError::USAGE);
    container = *named;
    if (colon != std::string::npos && !(encoding = EncodingNamed(option->substr(colon + 1))))
      throw HostError("--format: unknown encoding '" + option->substr(colon + 1) +
                          "' (16, 24, 32, float or double)",
                      HostError::USAGE);
  }
  else
  {
    // An extension like ".AIF" becomes "AIF" once the dot is dropped, which gives AIFF; an unknown
    // or absent extension keeps the input's container.
    const std::string extension = std::filesystem::path(outputPath).extension().string();
    if (const std::optional<int> named =
            extension.empty() ? std::nullopt : ContainerNamed(extension.substr(1)))
      container = *named;
  }

  // A named encoding is never swapped for another; if libsndfile refuses it, the error names the
  // option.
  if (encoding)
  {
    if (!CanWrite(container | *encoding, channels, sampleRate))
      throw HostError("--format " + *option + " cannot hold this audio (" + std::to_string(channels) +
                      " channels at " + std::to_string(sampleRate) + " Hz)");
    return container | *encoding;
  }
  // The input's subtype in the chosen container: a 24-bit FLAC input written to "out.wav" gives
  // WAV | PCM_24.
  const int kept = container | (inputFormat & SF_FORMAT_SUBMASK);
  if (CanWrite(kept, channels, sampleRate))
    return kept;
  // 24-bit is the only fallback; if the container also refuses that for these channels and this
  // rate, rendering stops with an error.
  if (CanWrite(container | SF_FORMAT_PCM_24, channels, sampleRate))
    return container | SF_FORMAT_PCM_24;
  throw HostError("cannot write " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                  " Hz to " + outputPath + " in that format");
}

} // namespace host
