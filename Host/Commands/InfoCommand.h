#pragma once

#include "Commands/CommandLine.h"

namespace host
{

/** `info`: what the unit declares, as a host shows it. */
class InfoCommand
{
public:
  static int Run(const CommandLine& line);
};

} // namespace host
