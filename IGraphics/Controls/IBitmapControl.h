#pragma once

#include "IBitmap.h"
#include "IControl.h"

namespace iplug::igraphics
{

/** A bitmap stretched over the rectangle; a bitmap of several frames shows the frame for the
 *  control's value. An empty bitmap draws nothing. */
class IBitmapControl : public IControl
{
public:
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = -1)
      : IControl(bounds, paramIdx), mBitmap(bitmap)
  {
  }

  void Draw(IGraphics& g) override;
  /** Loads the bitmap again at the new scale. */
  void OnRescale() override;

  const IBitmap& GetBitmap() const { return mBitmap; }

private:
  IBitmap mBitmap;
};

} // namespace iplug::igraphics
