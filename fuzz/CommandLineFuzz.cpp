// The host's command line: words of any bytes parsed as the host parses them, then the settings the
// command line carries (--param against the effect's two parameters, --format for an output file).
// What must hold: a refused line is a usage error, never another exception; an accepted one has a
// block size in range, and every parameter value it resolves is finite and inside its parameter's
// range; a format accepted is one libsndfile can write.

#include <fuzzer/FuzzedDataProvider.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Commands/CommandLine.h"
#include "Console/HostError.h"
#include "Files/OutputFormat.h"
#include "FuzzCheck.h"
#include "Unit/ParameterAssignment.h"

namespace
{
using host::HostError;

const std::vector<host::UnitParameter> PARAMETERS = {{0, "Output Gain", "dB", 0.f, 8.f, 0.f},
                                                     {1, "Drive", "dB", 0.f, 48.f, 0.f}};

void CheckSettings(const host::CommandLine& line)
{
  try
  {
    for (const host::ParameterAssignment& assignment :
         host::ParameterAssignment::ParseAll(line.mParams, PARAMETERS))
      FUZZ_CHECK(std::isfinite(assignment.mValue) && assignment.mValue >= assignment.mParameter.mMin &&
                     assignment.mValue <= assignment.mParameter.mMax,
                 "a parameter value is finite and inside its range");
  }
  catch (const HostError&)
  {
  }
  try
  {
    const std::string output = line.mOperands.empty() ? "out.wav" : line.mOperands.back();
    const int format =
        host::OutputFormat::Choose(line.mFormat, output, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000);
    SF_INFO info{};
    info.format = format;
    info.channels = 2;
    info.samplerate = 48000;
    FUZZ_CHECK(sf_format_check(&info), "a chosen format is one libsndfile writes");
  }
  catch (const HostError&)
  {
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  std::vector<std::string> words = {"harrowbinder-host"};
  while (input.remaining_bytes() > 0 && words.size() < 32)
    words.push_back(input.ConsumeRandomLengthString(64));
  std::vector<const char*> argv;
  for (const std::string& word : words)
    argv.push_back(word.c_str());

  try
  {
    const host::CommandLine line = host::CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
    FUZZ_CHECK(line.mBlockSize >= 1 && line.mBlockSize <= host::CommandLine::MAX_BLOCK_SIZE,
               "the block size is in range");
    CheckSettings(line);
  }
  catch (const HostError& error)
  {
    FUZZ_CHECK(error.GetStatus() == HostError::USAGE, "a refused command line is a usage error");
  }
  return 0;
}
