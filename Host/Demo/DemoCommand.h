#pragma once

#include "Commands/CommandLine.h"
#include "Demo/DemoPlot.h"
#include "Files/FileRenderer.h"

#include <AudioToolbox/AudioToolbox.h>

#include <string>

namespace host
{

/** `demo [DIR]`: the built-in signal written dry and rendered through the effect at several drive
 *  settings, each file analysed, and one picture of the spectra and waveforms. */
class DemoCommand
{
public:
  static constexpr const char* DEFAULT_FOLDER = "out/demo";
  static constexpr float DRIVES_DB[] = {0.f, 12.f, 24.f, 48.f};

  static int Run(const CommandLine& line);

private:
  static void WriteDry(const std::string& path);
  static RenderSummary RenderAtDrive(AudioComponent component, float driveDb, const std::string& dryPath,
                                     const std::string& path, int blockSize);
  /** Prints the file's figures and adds it to the picture. */
  static void Analyse(const std::string& path, const std::string& label, const std::string& drive,
                      const std::string& speed, DemoPlot& plot);
};

} // namespace host
