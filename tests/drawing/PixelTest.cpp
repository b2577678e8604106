// Drawing operations of the NanoVG backend, proven by the pixels read back from a headless GL
// context after the frame was copied to the screen target.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PixelFixture.h"
#include "ScratchFolder.h"

namespace iplug::igraphics::test
{
namespace
{

using PixelTest = PixelFixture;
// Local copies of the fixture size, used by the byte-offset arithmetic and by the test that builds
// its own graphics.
constexpr int kWidth = PixelFixture::kWidth;
constexpr int kHeight = PixelFixture::kHeight;

// One named drawing and the screen probes that check it; DrawFrame paints each one over a white
// background.
struct DrawingCase
{
  const char* name;
  std::function<void(IGraphics&)> draw;
  std::vector<Probe> probes;
};

// Expected colour halfway along a red-to-blue gradient: about half red and half blue, at full
// alpha.
const IColor kMidRedBlue(255, 128, 0, 127);

// Each case draws over white; points inside, outside and on anti-aliased edges.
const std::vector<DrawingCase>& DrawingCases()
{
  // Built once on first use and returned by reference. Probe colours are compared with
  // per-component tolerances, so anti-aliased edges carry wider ones.
  static const std::vector<DrawingCase> cases = {
      {"filled rectangle",
       [](IGraphics& g) { g.FillRect(COLOR_RED, IRECT(10, 10, 50, 40)); },
       {{30, 25, COLOR_RED}, {60, 25, COLOR_WHITE}, {30, 45, COLOR_WHITE}}},
      {"rectangle on half pixels covers them half",
       [](IGraphics& g) { g.FillRect(COLOR_BLACK, IRECT(10.5f, 10, 50, 40)); },
       {{10, 25, COLOR_GRAY, 6}, {11, 25, COLOR_BLACK}}},
      {"stroked rectangle",
       [](IGraphics& g) { g.DrawRect(COLOR_BLUE, IRECT(10, 10, 50, 40), nullptr, 4.f); },
       {{10, 25, COLOR_BLUE}, {30, 10, COLOR_BLUE}, {30, 25, COLOR_WHITE}, {5, 25, COLOR_WHITE}}},
      {"filled circle",
       [](IGraphics& g) { g.FillCircle(COLOR_GREEN, 60, 40, 20.5f); },
       {{60, 40, COLOR_GREEN},
        {60, 22, COLOR_GREEN},
        {60, 15, COLOR_WHITE},
        {85, 40, COLOR_WHITE},
        {39, 40, IColor(255, 128, 255, 128), 40}}},
      {"stroked circle",
       [](IGraphics& g) { g.DrawCircle(COLOR_RED, 60, 40, 20, nullptr, 4.f); },
       {{60, 20, COLOR_RED}, {80, 40, COLOR_RED}, {60, 40, COLOR_WHITE}, {60, 10, COLOR_WHITE}}},
      {"arc sector from twelve o'clock clockwise",
       [](IGraphics& g) { g.FillArc(COLOR_BLUE, 60, 40, 30, 0.f, 90.f); },
       {{70, 30, COLOR_BLUE}, {50, 30, COLOR_WHITE}, {70, 50, COLOR_WHITE}, {50, 50, COLOR_WHITE}}},
      {"arc stroke from three to six o'clock",
       [](IGraphics& g) { g.DrawArc(COLOR_RED, 60, 40, 30, 90.f, 180.f, nullptr, 6.f); },
       {{89, 45, COLOR_RED},
        {65, 69, COLOR_RED},
        {81, 61, COLOR_RED},
        {30, 40, COLOR_WHITE},
        {60, 10, COLOR_WHITE}}},
      {"even-odd fill leaves the inner square a hole",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathRect(IRECT(10, 10, 70, 70));
         // Under even-odd, the inner square is enclosed by both rectangles, so it counts as
         // outside.
         g.PathRect(IRECT(30, 30, 50, 50));
         IFillOptions options;
         options.mFillRule = EFillRule::EvenOdd;
         g.PathFill(COLOR_BLACK, options);
       },
       {{20, 20, COLOR_BLACK}, {40, 40, COLOR_WHITE}}},
      {"round caps reach past the end",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathMoveTo(20, 40);
         g.PathLineTo(60, 40);
         IStrokeOptions options;
         // Round caps reach half the width (5) past each end, so 17 and 63 are inked. 40,48 is
         // more than 5 below the line and stays white.
         options.mCapOption = ELineCap::Round;
         g.PathStroke(COLOR_BLACK, 10.f, options);
       },
       {{63, 40, COLOR_BLACK}, {17, 40, COLOR_BLACK}, {40, 40, COLOR_BLACK}, {40, 48, COLOR_WHITE}}},
      {"butt caps stop at the end",
       [](IGraphics& g) { g.DrawLine(COLOR_BLACK, 20, 40, 60, 40, nullptr, 10.f); },
       {{63, 40, COLOR_WHITE}, {17, 40, COLOR_WHITE}, {40, 40, COLOR_BLACK}}},
      {"weight scales the alpha",
       [](IGraphics& g) { g.FillRect(COLOR_BLACK, IRECT(0, 0, 60, 80), &BLEND_50); },
       {{30, 40, IColor(255, 127, 127, 127), 2}, {90, 40, COLOR_WHITE}}},
      {"linear gradient, pattern turned and scaled",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathRect(g.GetBounds());
         // A horizontal gradient from x 10 to 110 has its midpoint at 60 on every row, so 60,5
         // matches 60,40. Points before 10 and after 110 take the end colours.
         g.PathFill(IPattern::CreateLinearGradient(10, 0, 110, 0, {{COLOR_RED, 0.f}, {COLOR_BLUE, 1.f}}));
       },
       {{5, 40, COLOR_RED}, {60, 40, kMidRedBlue, 8}, {60, 5, kMidRedBlue, 8}, {115, 40, COLOR_BLUE}}},
      {"diagonal linear gradient",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathRect(g.GetBounds());
         // Midpoint (60,40) is halfway along. 80,20 is offset (20,-20) from it, which is
         // perpendicular to the gradient direction (80,80), so it has the same colour.
         g.PathFill(IPattern::CreateLinearGradient(20, 0, 100, 80, {{COLOR_RED, 0.f}, {COLOR_BLUE, 1.f}}));
       },
       {{60, 40, kMidRedBlue, 8}, {80, 20, kMidRedBlue, 8}, {10, 5, COLOR_RED}, {110, 75, COLOR_BLUE}}},
      {"radial gradient, pattern scaled",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathRect(g.GetBounds());
         // Radius 30, so 15 pixels out in any direction is halfway. 100,40 is 40 out and beyond
         // the last stop.
         g.PathFill(IPattern::CreateRadialGradient(60, 40, 30, {{COLOR_RED, 0.f}, {COLOR_BLUE, 1.f}}));
       },
       {{60, 40, COLOR_RED, 12},
        {75, 40, kMidRedBlue, 10},
        {60, 25, kMidRedBlue, 10},
        {100, 40, COLOR_BLUE}}},
      {"radial gradient with an inner stop is solid inside it",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathRect(g.GetBounds());
         // The first stop at 0.5 keeps red solid out to 15 pixels, then blends to blue at 30; the
         // midpoint of that blend is 22.5 out, near x 82.
         g.PathFill(IPattern::CreateRadialGradient(60, 40, 30, {{COLOR_RED, 0.5f}, {COLOR_BLUE, 1.f}}));
       },
       {{60, 40, COLOR_RED}, {70, 40, COLOR_RED, 6}, {82, 40, kMidRedBlue, 12}, {100, 40, COLOR_BLUE}}},
      {"one-stop gradient is its one colour",
       [](IGraphics& g)
       {
         // A single stop fills with its colour everywhere, whatever its offset.
         IPattern pattern = IPattern::CreateLinearGradient(0, 0, 120, 0, {{COLOR_GREEN, 0.3f}});
         g.PathClear();
         g.PathRect(g.GetBounds());
         g.PathFill(pattern);
       },
       {{2, 40, COLOR_GREEN}, {60, 40, COLOR_GREEN}, {118, 40, COLOR_GREEN}}},
      {"gradient stroke",
       [](IGraphics& g)
       {
         g.PathClear();
         g.PathMoveTo(10, 40);
         g.PathLineTo(110, 40);
         // The pattern follows x along the stroke, just as the fill above does, and the 6-wide
         // stroke stays clear of 60,50.
         g.PathStroke(IPattern::CreateLinearGradient(10, 0, 110, 0, {{COLOR_RED, 0.f}, {COLOR_BLUE, 1.f}}),
                      6.f);
       },
       {{12, 40, COLOR_RED, 8}, {60, 40, kMidRedBlue, 8}, {108, 40, COLOR_BLUE, 8}, {60, 50, COLOR_WHITE}}},
      {"dotted line: dashes and gaps of the dash length",
       [](IGraphics& g) { g.DrawDottedLine(COLOR_BLACK, 0, 40, 100, 40, nullptr, 2.f, 10.f); },
       {{5, 40, COLOR_BLACK},
        {15, 40, COLOR_WHITE},
        {25, 40, COLOR_BLACK},
        {35, 40, COLOR_WHITE},
        {95, 40, COLOR_WHITE},
        {110, 40, COLOR_WHITE}}},
      {"dotted line shorter than two dashes draws nothing",
       [](IGraphics& g) { g.DrawDottedLine(COLOR_BLACK, 10, 40, 24, 40, nullptr, 2.f, 10.f); },
       {{12, 40, COLOR_WHITE}, {20, 40, COLOR_WHITE}}},
      {"dotted rectangle",
       [](IGraphics& g) { g.DrawDottedRect(COLOR_BLACK, IRECT(10, 10, 110, 70), nullptr, 2.f, 10.f); },
       {{15, 10, COLOR_BLACK},
        {25, 10, COLOR_WHITE},
        {110, 15, COLOR_BLACK},
        {110, 25, COLOR_WHITE},
        {15, 70, COLOR_BLACK},
        {10, 15, COLOR_BLACK},
        {60, 40, COLOR_WHITE}}},
      {"fast drop shadow: dark under the offset box, fading outside",
       [](IGraphics& g) { g.DrawFastDropShadow(IRECT(30, 20, 70, 50), IRECT(0, 0, 120, 80), 5.f, 2.f, 6.f); },
       {{55, 40, IColor(255, 127, 127, 127), 4},
        {115, 75, COLOR_WHITE},
        {5, 5, COLOR_WHITE},
        {76, 40, IColor(255, 225, 225, 225), 25}}},
      {"shapes follow the transform",
       [](IGraphics& g)
       {
         // After the translation and the 45-degree rotation, the vertical bar runs from upper
         // right to lower left through 60,40. Points 14 pixels out on that diagonal are black, and
         // the lower right stays white.
         g.PathTransformTranslate(60, 40);
         g.PathTransformRotate(45.f);
         g.FillRect(COLOR_BLACK, IRECT(-5, -30, 5, 30));
       },
       {{60 + 14, 40 + 14, COLOR_WHITE}, {60 - 14, 40 + 14, COLOR_BLACK}, {60 + 14, 40 - 14, COLOR_BLACK}}},
  };
  return cases;
}

TEST_F(PixelTest, DrawingCasesLandWhereTheyShould)
{
  for (const DrawingCase& c : DrawingCases())
  {
    // All cases share one fixture; each DrawFrame repaints the white background so one case does
    // not leak into the next, and the trace names the failing case.
    SCOPED_TRACE(c.name);
    DrawFrame(c.draw);
    ExpectPixels(c.probes);
  }
}

// Porter-Duff factors of each mode on premultiplied colours, source alpha sa, destination da.
struct BlendCase
{
  // fs and fd are the source and destination factors, given as functions of source alpha and
  // destination alpha.
  EBlend mode;
  std::function<double(double sa, double da)> fs;
  std::function<double(double sa, double da)> fd;
};

TEST_F(PixelTest, EachBlendModeComposesWithItsFactors)
{
  const std::vector<BlendCase> cases = {
      {EBlend::SrcOver, [](double, double) { return 1.0; }, [](double sa, double) { return 1 - sa; }},
      {EBlend::SrcIn, [](double, double da) { return da; }, [](double, double) { return 0.0; }},
      {EBlend::SrcOut, [](double, double da) { return 1 - da; }, [](double, double) { return 0.0; }},
      {EBlend::SrcAtop, [](double, double da) { return da; }, [](double sa, double) { return 1 - sa; }},
      {EBlend::DstOver, [](double, double da) { return 1 - da; }, [](double, double) { return 1.0; }},
      {EBlend::DstIn, [](double, double) { return 0.0; }, [](double sa, double) { return sa; }},
      {EBlend::DstOut, [](double, double) { return 0.0; }, [](double sa, double) { return 1 - sa; }},
      {EBlend::DstAtop, [](double, double da) { return 1 - da; }, [](double sa, double) { return sa; }},
      // Add weighs the source by its alpha and the destination by its own.
      {EBlend::Add, [](double sa, double) { return sa; }, [](double, double da) { return da; }},
      {EBlend::XOR, [](double, double da) { return 1 - da; }, [](double sa, double) { return 1 - sa; }},
  };
  // The destination is red at alpha 179, so da is about 0.702. The source is opaque green weighted
  // by 0.4, so sa = round(102)/255 = 0.4, the same 8-bit step the drawing uses.
  const IColor destination(179, 255, 0, 0);
  const IColor source(255, 0, 255, 0);
  const float weight = 0.4f;
  const double sa = std::round(255.0 * weight) / 255.0;
  const double da = destination.A / 255.0;
  // Premultiplied colours in ReadPixels byte order R, G, B, A: the source is green at sa, the
  // destination red at da.
  const double src[4] = {0, sa, 0, sa};
  const double dst[4] = {da, 0, 0, da};
  for (const BlendCase& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Each mode is drawn as its own frame, called by hand so the blended fill composes directly
    // against the red destination.
    mGraphics.DrawResize();
    mGraphics.BeginFrame();
    mGraphics.PathTransformReset(true);
    mGraphics.FillRect(destination, mGraphics.GetBounds());
    const IBlend blend(c.mode, weight);
    mGraphics.FillRect(source, IRECT(20, 20, 100, 60), &blend);
    mGraphics.EndFrame();

    const std::vector<uint8_t> pixels = mGraphics.GetContext().ReadPixels();
    // Row 40, column 60 lies inside the source rectangle 20..100 by 20..60.
    const uint8_t* p = pixels.data() + (40 * kWidth + 60) * 4;
    for (int ch = 0; ch < 4; ++ch)
    {
      // For SrcOver, red = 0*1 + 0.702*0.6 = 0.421, about 107, and alpha = 0.4 + 0.702*0.6 =
      // 0.821, about 209. The min caps any sum at full scale, as an 8-bit channel does.
      const double expected = std::min(1.0, src[ch] * c.fs(sa, da) + dst[ch] * c.fd(sa, da)) * 255.0;
      EXPECT_NEAR(p[ch], expected, 3.0) << "channel " << ch;
    }
    // Outside the filled path the destination is untouched.
    const uint8_t* q = pixels.data() + (5 * kWidth + 5) * 4;
    // At 5,5, premultiplied red at alpha 179 reads 179 in both the red byte and the alpha byte.
    EXPECT_NEAR(q[0], destination.A, 1.0);
    EXPECT_NEAR(q[3], destination.A, 1.0);
  }
}

TEST_F(PixelTest, MainFramebufferKeepsWhatIsNotRedrawn)
{
  DrawFrame([](IGraphics& g) { g.FillRect(COLOR_RED, IRECT(0, 0, 60, 80)); });
  // This second frame repaints only the blue rectangle, so the red from the previous frame
  // survives only if the main framebuffer is not cleared between frames.
  mGraphics.BeginFrame();
  mGraphics.PathTransformReset(true);
  mGraphics.FillRect(COLOR_BLUE, IRECT(70, 10, 110, 70));
  mGraphics.EndFrame();
  ExpectPixels({{30, 40, COLOR_RED}, {90, 40, COLOR_BLUE}, {65, 40, COLOR_WHITE}});
  EXPECT_TRUE(Near(mGraphics.GetPoint(30, 40), COLOR_RED, 1));
  EXPECT_TRUE(Near(mGraphics.GetPoint(90, 40), COLOR_BLUE, 1));
}

TEST_F(PixelTest, PointReadMidFrameSeesTheDrawingSoFarAndTheFrameGoesOn)
{
  IColor seen;
  DrawFrame(
      [&](IGraphics& g)
      {
        g.PathTransformTranslate(60.f, 0.f);
        g.FillRect(COLOR_RED, IRECT(-60, 0, -30, 80));
        // The point is read in screen coordinates, not through the translation: the red rectangle
        // at -60..-30 lands at 0..30 on screen, so 10,40 reads red. The blue fill after the read
        // still reaches the screen at 60..90.
        seen = g.GetPoint(10, 40);
        g.FillRect(COLOR_BLUE, IRECT(0, 0, 30, 80));
      });
  EXPECT_TRUE(Near(seen, COLOR_RED, 1));
  ExpectPixels({{10, 40, COLOR_RED}, {70, 40, COLOR_BLUE}, {100, 40, COLOR_WHITE}});
  // A coordinate off the screen reads as fully transparent.
  EXPECT_TRUE(Near(mGraphics.GetPoint(-1, 0), COLOR_TRANSPARENT, 0));
}

TEST_F(PixelTest, FrameIsPlacedAtTheTranslation)
{
  // The whole frame shifts by 10,5: the red rectangle 0..20 appears at 10..30 by 5..25, and 5,2
  // lies outside the frame and is never drawn.
  mGraphics.SetTranslation(10.f, 5.f);
  DrawFrame([](IGraphics& g) { g.FillRect(COLOR_RED, IRECT(0, 0, 20, 20)); });
  ExpectPixels(
      {{5, 2, COLOR_TRANSPARENT, 0}, {12, 7, COLOR_RED}, {28, 23, COLOR_RED}, {35, 30, COLOR_WHITE}});
}

TEST(PixelScaleTest, DrawScaleEnlargesTheFramebuffer)
{
  RecordingDelegate delegate;
  // A draw scale of 2 doubles the framebuffer to 240 wide, so the rectangle 10..20 covers screen
  // pixels 20..40.
  HeadlessGraphics graphics(delegate, kWidth, kHeight, 2.f);
  ASSERT_EQ(graphics.GetContext().Width(), kWidth * 2);
  graphics.BeginFrame();
  graphics.PathTransformReset(true);
  graphics.FillRect(COLOR_WHITE, graphics.GetBounds());
  graphics.FillRect(COLOR_RED, IRECT(10, 10, 20, 20));
  graphics.EndFrame();
  EXPECT_TRUE(Near(graphics.ScreenPixel(22, 22), COLOR_RED, 2));
  EXPECT_TRUE(Near(graphics.ScreenPixel(38, 38), COLOR_RED, 2));
  EXPECT_TRUE(Near(graphics.ScreenPixel(42, 42), COLOR_WHITE, 2));
  EXPECT_TRUE(Near(graphics.ScreenPixel(18, 18), COLOR_WHITE, 2));
}

/** Fills its rectangle with its colour, and a square beyond it that the clip must cut away. */
class FillControl : public IControl
{
public:
  FillControl(const IRECT& bounds, const IColor& color) : IControl(bounds), mColor(color) {}
  void Draw(IGraphics& g) override
  {
    g.FillRect(mColor, GetRECT());
    // This copy sits one control height below the rectangle, outside it, so it shows only if
    // drawing is not clipped to the control's rectangle.
    g.FillRect(mColor, GetRECT().Shifted(0.f, GetRECT().Height()));
  }
  IColor mColor;
};

TEST_F(PixelTest, DirtyRegionIsRedrawnAloneAndClipped)
{
  mGraphics.AttachPanelBackground(COLOR_WHITE);
  auto* left = new FillControl(IRECT(10, 10, 50, 30), COLOR_RED);
  auto* right = new FillControl(IRECT(70, 10, 110, 30), COLOR_BLUE);
  mGraphics.AttachControl(left);
  mGraphics.AttachControl(right);
  ASSERT_TRUE(mGraphics.DrawDirty());
  ExpectPixels({{30, 20, COLOR_RED}, {90, 20, COLOR_BLUE}, {30, 45, COLOR_WHITE}, {90, 45, COLOR_WHITE}});
  // Nothing is dirty after a draw, so DrawDirty reports no work.
  EXPECT_FALSE(mGraphics.DrawDirty());

  // Only the right control is redrawn; the left keeps its pixels even though its colour changed.
  left->mColor = COLOR_GREEN;
  right->mColor = COLOR_BLACK;
  // Only the right control is dirty, so the redraw is confined to its rectangle; the left one
  // keeps its old red, and 60,20 between them stays white.
  right->SetDirty(false);
  ASSERT_TRUE(mGraphics.DrawDirty());
  ExpectPixels({{30, 20, COLOR_RED}, {90, 20, COLOR_BLACK}, {90, 45, COLOR_WHITE}, {60, 20, COLOR_WHITE}});
}

TEST_F(PixelTest, FrameWritesAsPNG)
{
  DrawFrame([](IGraphics& g) { g.FillRect(COLOR_RED, IRECT(0, 0, 60, 80)); });
  const ScratchFolder folder;
  const std::string path = folder.PathOf("frame.png");
  ASSERT_TRUE(mGraphics.GetContext().WritePNG(path.c_str()));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[24] = {};
  // The first 24 bytes hold the 8-byte signature, whose bytes 1 to 3 spell PNG, and the IHDR
  // chunk, with its big-endian width at 16..19 and height at 20..23.
  ASSERT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
  std::fclose(file);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
  EXPECT_EQ(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19], kWidth);
  EXPECT_EQ(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23], kHeight);
  // A missing directory makes the write fail.
  EXPECT_FALSE(HeadlessGLContext::WritePNG("/nonexistent-dir/x.png", 1, 1, {0, 0, 0, 0}));
  // Four bytes are too few for 2 x 2 RGBA pixels, which need 16, and the write fails.
  EXPECT_FALSE(HeadlessGLContext::WritePNG(path.c_str(), 2, 2, {0, 0, 0, 0}));
}

} // namespace
} // namespace iplug::igraphics::test
