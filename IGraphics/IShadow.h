#pragma once

#include "IPattern.h"

namespace iplug::igraphics
{

/** A drop shadow of a layer's contents: its paint, blur size, offset (editor units), opacity
 *  (0 to 1) and whether the contents stay on top of the shadow. */
struct IShadow
{
  IPattern mPattern = COLOR_BLACK_DROP_SHADOW;
  float mBlurSize = 0.f;
  float mXOffset = 0.f;
  float mYOffset = 0.f;
  float mOpacity = 1.f;
  bool mDrawForeground = true;
};

} // namespace iplug::igraphics
