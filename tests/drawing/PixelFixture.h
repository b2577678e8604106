#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlessGraphics.h"
#include "RecordingGraphics.h"

namespace iplug::igraphics::test
{

/** A colour expected at a screen pixel, within a tolerance per component. */
struct Probe
{
  int x;
  int y;
  IColor expected;
  int tolerance = 2;
};

inline ::testing::AssertionResult Near(const IColor& actual, const IColor& expected, int tolerance)
{
  const int diff = std::max({std::abs(actual.A - expected.A), std::abs(actual.R - expected.R),
                             std::abs(actual.G - expected.G), std::abs(actual.B - expected.B)});
  if (diff <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.A << ", " << actual.R << ", " << actual.G << ", " << actual.B << "), expected ("
         << expected.A << ", " << expected.R << ", " << expected.G << ", " << expected.B << ") within "
         << tolerance;
}

/** A control that draws with a function. */
class Canvas : public IControl
{
public:
  explicit Canvas(const IRECT& bounds) : IControl(bounds) {}
  void Draw(IGraphics& g) override { mDraw(g); }
  std::function<void(IGraphics&)> mDraw;
};

/** A headless editor of 120 x 80 whose frames are read back from the screen target. */
class PixelFixture : public ::testing::Test
{
public:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 80;

protected:
  RecordingDelegate mDelegate;
  HeadlessGraphics mGraphics{mDelegate, kWidth, kHeight};
  Canvas* mCanvas = nullptr;

  void SetUp() override
  {
    ASSERT_TRUE(mGraphics.GetContext().IsValid()) << mGraphics.GetContext().GetError();
  }

  /** One frame drawn as the frame timer draws it, by a control over the whole editor: the
   *  background, then `draw`. */
  void DrawFrame(const std::function<void(IGraphics&)>& draw, const IColor& background = COLOR_WHITE)
  {
    if (!mCanvas)
      mCanvas = static_cast<Canvas*>(mGraphics.AttachControl(new Canvas(mGraphics.GetBounds())));
    mCanvas->mDraw = [&](IGraphics& g)
    {
      g.FillRect(background, g.GetBounds(), nullptr);
      draw(g);
    };
    mCanvas->SetDirty(false);
    ASSERT_TRUE(mGraphics.DrawDirty());
  }

  void ExpectPixels(const std::vector<Probe>& probes)
  {
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(mGraphics.ScreenPixel(p.x, p.y), p.expected, p.tolerance))
          << "at " << p.x << ", " << p.y;
  }

  /** Screen pixels darker than mid grey, inside `r` and outside it. */
  void CountInk(const IRECT& r, int& inside, int& outside)
  {
    const std::vector<uint8_t> pixels = mGraphics.GetContext().ReadPixels();
    inside = outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (pixels[(static_cast<size_t>(y) * kWidth + x) * 4] < 128)
        {
          const bool in = x + 0.5f >= r.L && x + 0.5f <= r.R && y + 0.5f >= r.T && y + 0.5f <= r.B;
          (in ? inside : outside)++;
        }
  }
};

} // namespace iplug::igraphics::test
