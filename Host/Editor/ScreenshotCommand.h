#pragma once

#include "Commands/CommandLine.h"

namespace host
{

/** `screenshot OUT.png`: has the unit draw its editor offscreen for a number of frames and writes
 *  the last frame as a PNG. No display is needed. */
class ScreenshotCommand
{
public:
  /** [main thread] */
  static int Run(const CommandLine& line);
};

} // namespace host
