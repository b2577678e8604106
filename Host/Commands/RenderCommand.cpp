/*
 * Run checks the paths, opens the input, picks the output encoding, and loads and configures the
 * unit. RenderFile then prepares the unit and streams blocks from the input into a pending output
 * file while driving a progress bar, committing the file only after it is closed. PrintSummary
 * reports levels and speed and warns about clipping and non-finite samples.
 */
#include "Commands/RenderCommand.h"

#include "Console/HostError.h"
#include "Console/Messages.h"
#include "Console/ProgressBar.h"
#include "Files/OutputFormat.h"
#include "Files/PendingFile.h"
#include "Files/SoundFile.h"
#include "Unit/BundleLocator.h"
#include "Unit/EffectUnit.h"

#include <cstdio>

namespace host
{

int RenderCommand::Run(const CommandLine& line)
{
  const std::string& inputPath = line.mOperands[0];
  const std::string& outputPath = line.mOperands[1];
  // The output path is compared with the input and with the preset file before anything is opened
  // or the unit is loaded.
  PendingFile::RefuseToReplace(outputPath, inputPath);
  if (line.mPresetPath)
    PendingFile::RefuseToReplace(outputPath, *line.mPresetPath);

  SoundFile input = SoundFile::Open(inputPath);
  const int format = OutputFormat::Choose(line.mFormat, outputPath, input.GetFormat(), input.GetChannels(),
                                          input.GetSampleRate());
  EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  effect.ApplySettings(line.mPresetPath, line.mParams);
  if (line.mBypass)
    effect.GetSession().SetBypass(true);

  const RenderSummary summary = RenderFile(effect, input, outputPath, format, line.mBlockSize);
  PrintSummary(summary, outputPath, format);
  return 0;
}

RenderSummary RenderCommand::RenderFile(EffectUnit& effect, SoundFile& input, const std::string& outputPath,
                                        int format, int blockSize)
{
  const int channels = input.GetChannels();
  // The unit is prepared for the input's channel count, rate and block size before the output file
  // exists, and the renderer uses that same block size.
  effect.GetSession().Prepare(input.GetSampleRate(), static_cast<UInt32>(channels),
                              static_cast<UInt32>(blockSize));
  PendingFile pending(outputPath);
  SoundFile output =
      SoundFile::Create(pending.GetDescriptor(), outputPath, format, channels, input.GetSampleRate());
  ProgressBar progress(input.GetFrames(), input.GetSampleRate());
  FileRenderer renderer(effect.GetSession(), channels, static_cast<UInt32>(blockSize));
  const RenderSummary summary = renderer.Run(input, output, progress);
  // The output is closed before Commit so that the committed file is complete; if rendering
  // throws, Commit is never reached.
  output.Close();
  pending.Commit();
  return summary;
}

void RenderCommand::PrintSummary(const RenderSummary& summary, const std::string& outputPath, int format)
{
  std::printf("%s: %.2f s, %d ch, %d Hz, %s; peak in %s, peak out %s; %.1f x realtime\n", outputPath.c_str(),
              summary.GetSeconds(), summary.mChannels, summary.mSampleRate,
              SoundFile::DescribeFormat(format).c_str(),
              FormatPeak(summary.mPeakIn, summary.mNonFiniteIn).c_str(),
              FormatPeak(summary.mPeakOut, summary.mNonFiniteOut).c_str(), summary.GetRealtimeFactor());
  const bool floatOutput = SoundFile::IsFloatEncoding(format);
  // A peak above 1.0 triggers the clipping warning only when the encoding is not float.
  if (summary.mPeakOut > 1.f && !floatOutput)
    Warn("the output peaks above full scale and was clipped; a float encoding keeps it (--format wav:float)");
  if (summary.mNonFiniteIn > 0)
    Warn("the input holds " + std::to_string(summary.mNonFiniteIn) + " non-finite samples (NaN or infinity)");
  // The note that non-finite samples were written as 0 is appended only for non-float encodings.
  if (summary.mNonFiniteOut > 0)
    Warn("the unit rendered " + std::to_string(summary.mNonFiniteOut) +
         " non-finite samples (NaN or infinity)" +
         (floatOutput ? std::string()
                      : ", written as 0 since " + SoundFile::DescribeFormat(format) + " cannot hold them"));
}

} // namespace host
