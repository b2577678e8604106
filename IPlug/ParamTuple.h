#pragma once

#include <cstdint>

namespace iplug
{
/** A parameter index and a value in real units, on its way between threads. */
struct ParamTuple
{
  int32_t mIdx = 0;
  double mValue = 0.0;
};
} // namespace iplug
