/*
 * Draws the stored SVG into the control's rectangle, using the control's blend.
 */
#include "ISVGControl.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

void ISVGControl::Draw(IGraphics& g)
{
  g.DrawSVG(mSVG, GetRECT(), &GetBlend());
}

} // namespace iplug::igraphics
