#pragma once

#include <cstdint>

namespace iplug::igraphics
{

/** Winding and even-odd are the fill rules; Preserve keeps whatever winding each sub-path was
 *  given (SVG drawing sets it per sub-path). */
enum class EFillRule : int32_t
{
  Winding = 0,
  EvenOdd = 1,
  Preserve = 2
};

struct IFillOptions
{
  EFillRule mFillRule = EFillRule::Winding;
  /** Keep the path after filling instead of clearing it. */
  bool mPreserve = false;
};

} // namespace iplug::igraphics
