#pragma once

#include <optional>
#include <string>

namespace host
{

/** Chooses the libsndfile format of a rendered file. */
class OutputFormat
{
public:
  /** `option` is --format's "CONTAINER[:ENCODING]" (containers wav, flac, aiff; encodings 16, 24,
   *  32, float, double). Without it the container is that of the output's extension when it names
   *  one, else the input's. Without an encoding the input's is kept when the container can hold it,
   *  else 24-bit. A HostError for an unknown name or a combination libsndfile cannot write. */
  static int Choose(const std::optional<std::string>& option, const std::string& outputPath, int inputFormat,
                    int channels, int sampleRate);

private:
  static std::optional<int> ContainerNamed(const std::string& name);
  static std::optional<int> EncodingNamed(const std::string& name);
};

} // namespace host
