#pragma once

#include "Commands/CommandLine.h"

namespace host
{

/** `preset save FILE` and `preset show FILE`: .aupreset files written and read through the unit's
 *  own state (ClassInfo). */
class PresetCommand
{
public:
  static int RunSave(const CommandLine& line);
  static int RunShow(const CommandLine& line);
};

} // namespace host
