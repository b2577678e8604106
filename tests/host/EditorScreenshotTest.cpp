// The editor drawn headless through the host's screenshot command, checked at chosen pixels.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "HostCommandFixture.h"

namespace
{
struct Rgb
{
  int r, g, b;
  int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

/** A PNG read back through cairo, with coordinates in editor units at the picture's scale. */
class Picture
{
public:
  Picture(const std::string& path, float scale)
      : mSurface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy), mScale(scale)
  {
  }
  bool IsValid() const { return cairo_surface_status(mSurface.get()) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(mSurface.get()); }
  int Height() const { return cairo_image_surface_get_height(mSurface.get()); }

  /** The opaque colour at editor point (x, y). */
  Rgb At(float x, float y) const
  {
    const int px = static_cast<int>(x * mScale);
    const int py = static_cast<int>(y * mScale);
    const uint8_t* row = cairo_image_surface_get_data(mSurface.get()) +
                         static_cast<ptrdiff_t>(py) * cairo_image_surface_get_stride(mSurface.get());
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[px];
    return {static_cast<int>(argb >> 16 & 255), static_cast<int>(argb >> 8 & 255),
            static_cast<int>(argb & 255)};
  }

  /** The darkest pixel in an editor rectangle. */
  int DarkestLuma(float l, float t, float r, float b) const
  {
    int darkest = 255;
    for (float y = t; y < b; y += 1.f / mScale)
      for (float x = l; x < r; x += 1.f / mScale)
        darkest = std::min(darkest, At(x, y).Luma());
    return darkest;
  }

private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> mSurface;
  float mScale;
};

bool IsOrange(Rgb c)
{
  return c.r > 200 && c.g > 60 && c.g < 130 && c.b < 90;
}

/** The display's orange curve over black. */
bool IsCurve(Rgb c)
{
  return c.r > 120 && c.g < c.r / 2 && c.b < 40;
}

class EditorScreenshotTest : public HostCommandFixture
{
protected:
  Picture Shoot(const std::string& options, float scale)
  {
    const std::string path = PathOf("editor.png");
    const Result result = Run("screenshot " + Quote(path) + " " + options);
    EXPECT_EQ(result.mStatus, 0) << result.mErr;
    return Picture(path, scale);
  }
};
} // namespace

TEST_F(EditorScreenshotTest, TheEditorAtBothScales)
{
  for (float scale : {1.f, 2.f})
  {
    const std::string scaleOption = scale == 1.f ? "" : " --scale 2";
    const Picture quiet = Shoot("--param Drive=0 --frames 40" + scaleOption, scale);
    ASSERT_TRUE(quiet.IsValid());
    EXPECT_EQ(quiet.Width(), static_cast<int>(600 * scale));
    EXPECT_EQ(quiet.Height(), static_cast<int>(300 * scale));

    const Rgb background = quiet.At(190, 150);
    EXPECT_EQ(background.r, 220);
    EXPECT_EQ(background.g, 220);
    EXPECT_EQ(background.b, 220);
    const Rgb display = quiet.At(390, 40);
    EXPECT_LT(display.Luma(), 10) << "the black display box";

    // The Drive knob (centre (100, 80), arc radius 42.75): no arc at 0 dB, most of a circle at 48.
    EXPECT_FALSE(IsOrange(quiet.At(57.25f, 80))) << scale;
    EXPECT_FALSE(IsOrange(quiet.At(142.75f, 80))) << scale;
    const Picture driven = Shoot("--param Drive=48 --frames 40" + scaleOption, scale);
    ASSERT_TRUE(driven.IsValid());
    EXPECT_TRUE(IsOrange(driven.At(57.25f, 80))) << scale;
    EXPECT_TRUE(IsOrange(driven.At(142.75f, 80))) << scale;
    EXPECT_TRUE(IsOrange(driven.At(100, 37.25f))) << scale;

    // The captions' text: dark grey strokes under each knob, none beside them.
    EXPECT_LT(quiet.DarkestLuma(80, 134, 120, 149), 140) << "\"Drive\"";
    EXPECT_LT(quiet.DarkestLuma(60, 274, 140, 289), 140) << "\"Output Gain\"";
    EXPECT_GT(quiet.DarkestLuma(160, 134, 190, 149), 200);

    // The curve: orange in the display's lower half once it has risen into view.
    bool curve = false;
    for (float x = 206; x < 575 && !curve; x += 1)
      for (float y = 150; y < 275 && !curve; y += 1)
        curve = IsCurve(driven.At(x, y));
    EXPECT_TRUE(curve) << scale;
  }
}

TEST_F(EditorScreenshotTest, BadOptionsAreRefused)
{
  EXPECT_EQ(Run("screenshot " + Quote(PathOf("a.png")) + " --scale 3").mStatus, 2);
  EXPECT_EQ(Run("screenshot " + Quote(PathOf("a.png")) + " --frames 0").mStatus, 2);
  EXPECT_EQ(Run("screenshot").mStatus, 2);
  const Result unknown = Run("screenshot " + Quote(PathOf("a.png")) + " --param Nope=1");
  EXPECT_EQ(unknown.mStatus, 1);
}
