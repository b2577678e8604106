// Text in Roboto lands inside the bounds MeasureText gives for it, at every alignment and turned.
#include <string>

#include "FontFixtures.h"
#include "PixelFixture.h"

namespace iplug::igraphics::test
{
namespace
{

class TextTest : public PixelFixture
{
protected:
  // Loads Roboto before each test; a failed load stops the test in SetUp.
  void SetUp() override
  {
    PixelFixture::SetUp();
    ASSERT_TRUE(mGraphics.LoadFont("Roboto-Regular", FontFixtures::RobotoPath("Regular").c_str()));
  }
};

struct TextCase
{
  const char* name;
  IText text;
  IRECT bounds;
};

TEST_F(TextTest, InkStaysInsideTheMeasuredBounds)
{
  const IRECT box(10, 10, 110, 70);
  const std::vector<TextCase> cases = {
      {"near, top", IText(18.f, COLOR_BLACK, nullptr, EAlign::Near, EVAlign::Top), box},
      {"centre, middle", IText(18.f, COLOR_BLACK, nullptr, EAlign::Center, EVAlign::Middle), box},
      {"far, bottom", IText(18.f, COLOR_BLACK, nullptr, EAlign::Far, EVAlign::Bottom), box},
      {"at a point", IText(14.f, COLOR_BLACK, nullptr, EAlign::Near, EVAlign::Top), IRECT(30, 30, 30, 30)},
      {"turned a quarter", IText(16.f, COLOR_BLACK, nullptr, EAlign::Center, EVAlign::Middle, 90.f), box},
      {"turned back", IText(16.f, COLOR_BLACK, nullptr, EAlign::Center, EVAlign::Middle, -30.f), box},
  };
  for (const TextCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    IRECT measured = c.bounds;
    // MeasureText rewrites `measured` in place with the text's bounds and returns their width. The
    // text is then drawn into the original bounds, and the dark pixels are counted against the
    // measured ones, padded by 1 pixel for anti-aliasing.
    const float width = mGraphics.MeasureText(c.text, "Hxgj 42", measured);
    EXPECT_FLOAT_EQ(width, measured.Width());
    ASSERT_GT(measured.Width(), 10.f);
    DrawFrame([&](IGraphics& g) { g.DrawText(c.text, "Hxgj 42", c.bounds); });
    int inside = 0, outside = 0;
    CountInk(measured.Padded(1.f), inside, outside);
    // Requiring more than 30 dark pixels inside keeps an empty drawing from passing.
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0) << "bounds " << measured.L << " " << measured.T << " " << measured.R << " "
                          << measured.B;
  }
}

TEST_F(TextTest, TurnedTextIsMeasuredTurned)
{
  IRECT flat(10, 10, 110, 70);
  IRECT turned = flat;
  mGraphics.MeasureText(IText(16.f), "Hello", flat);
  mGraphics.MeasureText(IText(16.f, COLOR_BLACK, nullptr, EAlign::Center, EVAlign::Middle, 90.f), "Hello",
                        turned);
  EXPECT_GT(flat.Width(), flat.Height());
  // A quarter turn swaps the width and the height of the measured box but keeps its vertical
  // centre.
  EXPECT_NEAR(turned.Width(), flat.Height(), 0.5f);
  EXPECT_NEAR(turned.Height(), flat.Width(), 0.5f);
  EXPECT_NEAR(turned.CentreY(), flat.CentreY(), 1.f);
}

TEST_F(TextTest, ColourAndWeightReachTheInk)
{
  DrawFrame([](IGraphics& g) { g.DrawText(IText(40.f, COLOR_RED), "I", g.GetBounds()); });
  ExpectPixels({{60, 40, COLOR_RED, 30}});
  DrawFrame([](IGraphics& g) { g.DrawText(IText(40.f, COLOR_RED), "I", g.GetBounds(), &BLEND_50); });
  // BLEND_50 halves the red over white to about (255, 255, 128, 128) at the centre of the stroke.
  ExpectPixels({{60, 40, IColor(255, 255, 128, 128), 30}});
}

TEST_F(TextTest, UnknownFontDrawsNothing)
{
  // A font name that was never loaded leaves no ink anywhere.
  DrawFrame([](IGraphics& g) { g.DrawText(IText(30.f, COLOR_BLACK, "NotLoaded"), "Hxgj", g.GetBounds()); });
  int inside = 0, outside = 0;
  CountInk(mGraphics.GetBounds(), inside, outside);
  EXPECT_EQ(inside, 0);
}

} // namespace
} // namespace iplug::igraphics::test
