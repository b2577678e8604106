/*
 * Draws the frame of a bitmap picked by the control's value, and reloads the bitmap when the scale
 * changes.
 */
#include "IBitmapControl.h"

#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

void IBitmapControl::Draw(IGraphics& g)
{
  if (!mBitmap.IsValid())
    return;
  // The value picks the nearest frame: with 5 frames, 0.6 gives lround(2.4) = 2.
  const int frame = static_cast<int>(std::lround(GetValue() * (mBitmap.N() - 1)));
  g.DrawBitmap(mBitmap, GetRECT(), frame, &GetBlend());
}

void IBitmapControl::OnRescale()
{
  if (mBitmap.IsValid())
    mBitmap = GetUI()->GetScaledBitmap(mBitmap);
}

} // namespace iplug::igraphics
