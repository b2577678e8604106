#pragma once

#include "IMouseMod.h"

namespace iplug::igraphics
{

/** One pointer of an event: position and movement since the previous event, in editor units. */
struct IMouseInfo
{
  float x = 0.f;
  float y = 0.f;
  float dX = 0.f;
  float dY = 0.f;
  IMouseMod ms;
};

} // namespace iplug::igraphics
