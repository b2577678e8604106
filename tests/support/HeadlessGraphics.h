#pragma once

#include "IGraphicsHeadless.h"

namespace iplug::igraphics::test
{

/** The headless platform opened at once, with what the drawing tests reach into: the screen's pixels
 *  and the backend's own layer, bitmap and font calls. */
class HeadlessGraphics : public IGraphicsHeadless
{
public:
  HeadlessGraphics(IGEditorDelegate& delegate, int width, int height, float scale = 1.f);

  /** Sizes the main framebuffer and the screen for the editor again. */
  void Open() { PlatformResize(false); }

  /** Unpremultiplied colour of a screen pixel after the last frame, (0, 0) at the top left. */
  IColor ScreenPixel(int x, int y);

  using IGraphics::GetActiveLayer;
  using IGraphicsNanoVG::ApplyShadowMask;
  using IGraphicsNanoVG::CreateAPIBitmap;
  using IGraphicsNanoVG::GetLayerBitmapData;
  using IGraphicsNanoVG::GetMainFramebuffer;
  using IGraphicsNanoVG::LoadAPIFont;
};

} // namespace iplug::igraphics::test
