/*
 * Checks the drawing helpers of RecordingGraphics through the text log of primitive calls it keeps
 * in mCalls. The tests cover grids, data lines, bitmap text and layers. Each one draws, then
 * compares the log or its lines of one kind from Calls. ClearCalls empties the log between cases,
 * so each expectation holds only the calls of one draw.
 */
#include <gtest/gtest.h>

#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

class DrawingTest : public ::testing::Test
{
protected:
  RecordingDelegate mDelegate;
  // The context is built on mDelegate, so the delegate must be declared first and is constructed
  // before it.
  RecordingGraphics mGraphics{mDelegate};
};
} // namespace

TEST_F(DrawingTest, GridLinesSkipTheEdgesAndNeverGetDenserThanPixels)
{
  // In a 25 x 10 rectangle, vertical lines every 10 fall at x 10 and 20, and horizontal ones every
  // 4 fall at y 4 and 8. No line is drawn on the edges at 0, 25 or 10.
  mGraphics.DrawGrid(COLOR_BLACK, IRECT(0, 0, 25, 10), 10.f, 4.f, nullptr, 2.f);
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"PathClear", "MoveTo 10 0", "LineTo 10 10", "MoveTo 20 0", "LineTo 20 10", "MoveTo 0 4",
                     "LineTo 25 4", "MoveTo 0 8", "LineTo 25 8", "Stroke 2"}));

  mGraphics.ClearCalls();
  // Zero or negative spacing draws no lines at all rather than looping.
  mGraphics.DrawGrid(COLOR_BLACK, IRECT(0, 0, 25, 10), 0.f, -1.f);
  EXPECT_TRUE(mGraphics.Calls("MoveTo").empty());

  mGraphics.ClearCalls();
  // A spacing of 1e-9 is raised to one pixel: x 1..24 gives 24 vertical lines, and a spacing of 0
  // adds no horizontal ones.
  mGraphics.DrawGrid(COLOR_BLACK, IRECT(0, 0, 25, 10), 1e-9f, 0.f);
  EXPECT_EQ(mGraphics.Calls("MoveTo").size(), 24u) << "one line a pixel at most";
}

TEST_F(DrawingTest, DataIsALineThroughNormalisedPoints)
{
  const float ys[] = {0.f, 1.f, 0.5f};
  // Without x values the points spread evenly at x 0, 50 and 100. y is flipped, so 0 sits at the
  // bottom (10), 1 at the top (0) and 0.5 at 5.
  mGraphics.DrawData(COLOR_BLACK, IRECT(0, 0, 100, 10), ys, 3);
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"PathClear", "MoveTo 0 10", "LineTo 50 0", "LineTo 100 5", "Stroke 1"}));

  mGraphics.ClearCalls();
  const float xs[] = {0.25f, 0.5f, 1.f};
  // Given x values are also normalised: 0.25 of a width of 100 starts the line at 25.
  mGraphics.DrawData(COLOR_BLACK, IRECT(0, 0, 100, 10), ys, 3, xs);
  EXPECT_EQ(mGraphics.Calls("MoveTo"), Strings{"MoveTo 25 10"});

  mGraphics.ClearCalls();
  // A single point cannot make a line, so nothing is recorded.
  mGraphics.DrawData(COLOR_BLACK, IRECT(0, 0, 100, 10), ys, 1);
  EXPECT_TRUE(mGraphics.mCalls.empty());
}

TEST_F(DrawingTest, BitmapedTextDrawsOneFramePerCharacter)
{
  // Six frames of 10 x 10 in a row: the characters ' ' to '%'.
  APIBitmap glyphs(1, 60, 10, 1, 1.f);
  const IBitmap font(&glyphs, 6, true);
  struct Case
  {
    EAlign align;
    bool multiline;
    IRECT bounds;
    Strings expected;
  };
  // Cells are 6 x 12 and centred in a height of 20, so they start at y 4. In each DrawBitmap line,
  // the number after the destination corners is the source x: 10, 30 and 40 pick the frames of
  // '!', '#' and '$'.
  const Case cases[] = {
      // 'x' is not in the font and leaves a gap; cells are 6 wide and 1 apart.
      {EAlign::Near,
       false,
       IRECT(0, 0, 100, 20),
       {"DrawBitmap 1 0 4 6 16 10 0 1", "DrawBitmap 1 7 4 13 16 30 0 1", "DrawBitmap 1 21 4 27 16 40 0 1"}},
      {EAlign::Center,
       false,
       IRECT(0, 0, 100, 20),
       {"DrawBitmap 1 36.5 4 42.5 16 10 0 1", "DrawBitmap 1 43.5 4 49.5 16 30 0 1",
        "DrawBitmap 1 57.5 4 63.5 16 40 0 1"}},
      // Two cells fit on a line of 13: "!#", "x$".
      {EAlign::Far,
       true,
       IRECT(0, 0, 13, 40),
       {"DrawBitmap 1 0 8 6 20 10 0 1", "DrawBitmap 1 7 8 13 20 30 0 1", "DrawBitmap 1 7 20 13 32 40 0 1"}},
  };
  for (const Case& c : cases)
  {
    mGraphics.ClearCalls();
    IText text;
    text.mAlign = c.align;
    mGraphics.DrawBitmapedText(font, c.bounds, text, nullptr, "!#x$", true, c.multiline, 6, 12, 1);
    EXPECT_EQ(mGraphics.mCalls, c.expected) << static_cast<int>(c.align);
  }
  mGraphics.ClearCalls();
  // An empty bitmap, and then cells of zero width, each draw nothing.
  mGraphics.DrawBitmapedText(IBitmap(), IRECT(0, 0, 100, 20), IText(), nullptr, "!");
  mGraphics.DrawBitmapedText(font, IRECT(0, 0, 100, 20), IText(), nullptr, "!", true, true, 0, 12);
  EXPECT_TRUE(mGraphics.mCalls.empty());
}

TEST_F(DrawingTest, LayersResetTheTransformButKeepTheSavedOnes)
{
  mGraphics.PathTransformTranslate(3, 4);
  mGraphics.PathTransformSave();
  mGraphics.PathTransformScale(2);
  // Starting a layer clears the current transform but leaves the saved stack alone, so the later
  // restore still returns the translation saved before the layer.
  mGraphics.StartLayer(nullptr, IRECT(10, 20, 30, 60));
  EXPECT_EQ(mGraphics.GetTransform(), IMatrix());
  mGraphics.PathTransformScale(5);
  std::unique_ptr<ILayer> layer = mGraphics.EndLayer();
  EXPECT_EQ(mGraphics.GetTransform(), IMatrix());
  mGraphics.PathTransformRestore();
  EXPECT_EQ(mGraphics.GetTransform(), IMatrix().Translate(3, 4));
}

TEST_F(DrawingTest, LayersResumeAndDrawFittedOrRotated)
{
  mGraphics.StartLayer(nullptr, IRECT(10, 20, 30, 60));
  std::unique_ptr<ILayer> layer = mGraphics.EndLayer();
  ILayer* const kept = layer.get();
  // ResumeLayer takes the layer out of the pointer and makes it active again, and the next
  // EndLayer hands back the same object.
  mGraphics.ResumeLayer(layer);
  EXPECT_EQ(layer, nullptr);
  EXPECT_EQ(mGraphics.GetActiveLayer(), kept);
  layer = mGraphics.EndLayer();
  EXPECT_EQ(layer.get(), kept);

  mGraphics.PathTransformTranslate(3, 4);
  mGraphics.ClearCalls();
  // The 20 x 40 layer fitted into 10 x 10 is scaled by 0.5 and 0.25. The last call puts back the
  // translation of 3, 4 that was set before the draw.
  mGraphics.DrawFittedLayer(layer, IRECT(0, 0, 10, 10));
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"Matrix 1 0 0 1 0 0", "Matrix 1 0 0 1 0 0", "Matrix 0.5 0 0 0.25 0 0",
                     "DrawBitmap 1 0 0 20 40 0 0 1", "Matrix 1 0 0 1 0 0", "Matrix 1 0 0 1 3 4"}));

  mGraphics.ClearCalls();
  // A half turn draws the bitmap centred on the origin, from -10, -20 to 10, 20. The rotation
  // matrix moves it to the layer's centre at (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
  mGraphics.DrawRotatedLayer(layer, 180.0);
  const Strings bitmaps = mGraphics.Calls("DrawBitmap");
  EXPECT_EQ(bitmaps, Strings{"DrawBitmap 1 -10 -20 10 20 0 0 1"}) << "centred on the origin";
  ASSERT_GE(mGraphics.mCalls.size(), 3u);
  const std::string& turned = mGraphics.mCalls[mGraphics.mCalls.size() - 3];
  EXPECT_EQ(turned.rfind("Matrix -1 ", 0), 0u) << turned;
  EXPECT_EQ(turned.substr(turned.size() - 6), " 20 40") << "turned about the layer's centre";
  EXPECT_EQ(mGraphics.mCalls.back(), "Matrix 1 0 0 1 3 4");

  std::unique_ptr<ILayer> none;
  // Resuming an empty pointer leaves no layer active.
  mGraphics.ResumeLayer(none);
  EXPECT_EQ(mGraphics.GetActiveLayer(), nullptr);
}
