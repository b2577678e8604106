#pragma once

#include "Commands/CommandLine.h"
#include "Files/FileRenderer.h"

#include <string>

namespace host
{

class EffectUnit;
class SoundFile;

/** `render IN OUT`: one audio file through the effect into a new file. */
class RenderCommand
{
public:
  static int Run(const CommandLine& line);

  /** Prepares the unit for the input's channels and rate, renders the whole input into `outputPath`
   *  (replaced only once complete) and returns what it did. */
  static RenderSummary RenderFile(EffectUnit& effect, SoundFile& input, const std::string& outputPath,
                                  int format, int blockSize);

private:
  static void PrintSummary(const RenderSummary& summary, const std::string& outputPath, int format);
};

} // namespace host
