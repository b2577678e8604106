#pragma once

#include "IColor.h"

namespace iplug::igraphics
{

/** One colour of a gradient at `mOffset` (0 to 1) along it. */
struct IColorStop
{
  IColor mColor;
  float mOffset = 0.f;

  constexpr IColorStop() = default;
  constexpr IColorStop(const IColor& color, float offset) : mColor(color), mOffset(offset) {}
};

} // namespace iplug::igraphics
