#pragma once

#include "Unit/UnitParameter.h"

#include <string>
#include <vector>

namespace host
{

/** One `--param` setting resolved against the unit's parameters. */
struct ParameterAssignment
{
  UnitParameter mParameter;
  float mValue = 0.f; // within the parameter's range

  /** Resolves "NAME=VALUE" or "INDEX=VALUE" (the parameter's id). Names match exactly, or else
   *  ignoring case. A value outside the range is clamped with a warning on stderr. A HostError for
   *  text without "=", an unknown parameter or a value that is not a finite number. */
  static ParameterAssignment Parse(const std::string& setting, const std::vector<UnitParameter>& parameters);

  static std::vector<ParameterAssignment> ParseAll(const std::vector<std::string>& settings,
                                                   const std::vector<UnitParameter>& parameters);
};

} // namespace host
