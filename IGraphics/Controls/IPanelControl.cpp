/*
 * Fills the control's rectangle with its pattern, then optionally draws a light-gray frame.
 */
#include "IPanelControl.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

void IPanelControl::Draw(IGraphics& g)
{
  g.PathRect(GetRECT());
  g.PathFill(mPattern);
  if (mDrawFrame)
    g.DrawRect(COLOR_LIGHT_GRAY, GetRECT());
}

} // namespace iplug::igraphics
