#pragma once

#include "Commands/CommandLine.h"

namespace host
{

/** `editor`: opens the unit's editor the way a host does, in a window of its own, and serves the
 *  main run loop until the window is closed; then prints the parameters the editor left. */
class EditorCommand
{
public:
  /** [main thread] */
  static int Run(const CommandLine& line);
};

} // namespace host
