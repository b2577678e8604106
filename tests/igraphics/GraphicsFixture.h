#pragma once

#include <gtest/gtest.h>

#include "RecordingGraphics.h"

namespace iplug::igraphics::test
{

/** One pointer at (x, y) moved by (dX, dY); the left button by default. */
inline IMouseInfo Point(float x, float y, float dX = 0.f, float dY = 0.f, IMouseMod mod = IMouseMod(true))
{
  return {x, y, dX, dY, mod};
}

/** A recording context on a recording delegate, with recording controls to attach. */
class GraphicsFixture : public ::testing::Test
{
protected:
  RecordingControl* Add(const IRECT& r, int paramIdx = -1)
  {
    auto* control = new RecordingControl(r, paramIdx);
    mGraphics.AttachControl(control);
    control->mLog.clear();
    return control;
  }

  /** One tick of the platform's frame timer; returns the regions drawn. */
  IRECTList Frame()
  {
    IRECTList rects;
    if (mGraphics.IsDirty(rects))
    {
      mGraphics.SetAllControlsClean();
      mGraphics.Draw(rects);
    }
    return rects;
  }

  RecordingDelegate mDelegate;
  RecordingGraphics mGraphics{mDelegate};
};

} // namespace iplug::igraphics::test
