/*
 * Opens the headless platform's window on construction and reads back screen pixels as
 * unpremultiplied colours.
 */
#include "HeadlessGraphics.h"

#include <algorithm>

namespace iplug::igraphics::test
{

HeadlessGraphics::HeadlessGraphics(IGEditorDelegate& delegate, int width, int height, float scale)
    : IGraphicsHeadless(delegate, width, height, 60, scale)
{
  OpenWindow(nullptr);
}

IColor HeadlessGraphics::ScreenPixel(int x, int y)
{
  HeadlessGLContext& context = GetContext();
  const std::vector<uint8_t> rgba = context.ReadPixels();
  if (x < 0 || y < 0 || x >= context.Width() || y >= context.Height())
    return COLOR_TRANSPARENT;
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * context.Width() + x) * 4;
  const int a = p[3];
  // Undoes premultiplication with rounding, clamped to 255, and zero alpha gives zero; a = 128
  // with stored 64 gives (64 * 255 + 64) / 128 = 128.
  auto channel = [a](int c) { return a ? std::min(255, (c * 255 + a / 2) / a) : 0; };
  return IColor(a, channel(p[0]), channel(p[1]), channel(p[2]));
}

} // namespace iplug::igraphics::test
