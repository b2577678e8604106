// Layers: drawn offscreen and back, read back, shadowed, and their framebuffers kept alive until
// the frame that used them has ended.
#include <memory>
#include <vector>

#include <epoxy/gl.h>

#include "PixelFixture.h"
#include "nanovg.h"
#include "nanovg_gl_utils.h"

namespace iplug::igraphics::test
{
namespace
{

using LayerTest = PixelFixture;

// Reaches through the layer's API bitmap, cast to the NanoVG bitmap type, to its GL framebuffer
// name, so a test can ask GL directly whether that framebuffer still exists.
GLuint FramebufferOf(const std::unique_ptr<ILayer>& layer)
{
  return static_cast<const IGraphicsNanoVG::Bitmap*>(layer->GetAPIBitmap())->GetFBO()->fbo;
}

// Must be called inside a frame. Records a layer over (20,20)-(60,60) holding a red square at
// (30,30)-(50,50), so the 10-pixel ring between them stays transparent; tests probe that ring at
// 25,25 and expect the background there.
std::unique_ptr<ILayer> RedSquareLayer(IGraphics& g)
{
  g.StartLayer(nullptr, IRECT(20, 20, 60, 60));
  g.FillRect(COLOR_RED, IRECT(30, 30, 50, 50));
  return g.EndLayer();
}

TEST_F(LayerTest, LayerIsDrawnBackWhereItWas)
{
  DrawFrame(
      [](IGraphics& g)
      {
        g.FillRect(COLOR_BLUE, IRECT(0, 0, 10, 80));
        std::unique_ptr<ILayer> layer = RedSquareLayer(g);
        g.FillRect(COLOR_GREEN, IRECT(110, 0, 120, 80));
        // Drawn after the green bar, the layer still lands at its recorded bounds, and its
        // transparent ring leaves the white background visible at 25,25.
        g.DrawLayer(layer);
      });
  ExpectPixels({{40, 40, COLOR_RED},
                {25, 25, COLOR_WHITE},
                {70, 70, COLOR_WHITE},
                {5, 40, COLOR_BLUE},
                {115, 40, COLOR_GREEN}});
}

TEST_F(LayerTest, ReadBackIsTopDownRGBA)
{
  std::unique_ptr<ILayer> layer;
  WDL_TypedBuf<uint8_t> data;
  DrawFrame(
      [&](IGraphics& g)
      {
        g.StartLayer(nullptr, IRECT(0, 0, 10, 10));
        g.FillRect(COLOR_RED, IRECT(0, 0, 10, 5));
        layer = g.EndLayer();
        mGraphics.GetLayerBitmapData(layer, data);
      });
  ASSERT_EQ(data.GetSize(), 10 * 10 * 4);
  // Offsets follow row-major RGBA: row 1, column 5 is (1*10+5)*4 = 60 bytes in, inside the red top
  // half (rows 0 to 4). Row 8 lies in the unfilled half, so an alpha of 0 there shows that the
  // rows run top down and not bottom up.
  const uint8_t* top = data.Get() + (1 * 10 + 5) * 4;
  const uint8_t* bottom = data.Get() + (8 * 10 + 5) * 4;
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[3], 255);
  EXPECT_EQ(bottom[3], 0);
}

TEST_F(LayerTest, LayerWithDropShadow)
{
  IShadow shadow;
  shadow.mPattern = COLOR_BLACK;
  shadow.mBlurSize = 1.f;
  // The 10-pixel offset moves the shadow of the square (30..50) to 40..60, so 55,55 is shadow
  // alone and 55,35 is outside both. The tolerance of 10 absorbs the 1-pixel blur.
  shadow.mXOffset = 10.f;
  shadow.mYOffset = 10.f;
  DrawFrame(
      [&](IGraphics& g)
      {
        std::unique_ptr<ILayer> layer = RedSquareLayer(g);
        g.ApplyLayerDropShadow(layer, shadow);
        g.DrawLayer(layer);
      });
  // Content on top, the shadow below and to the right, nothing elsewhere.
  ExpectPixels(
      {{40, 40, COLOR_RED}, {55, 55, COLOR_BLACK, 10}, {55, 35, COLOR_WHITE, 10}, {25, 25, COLOR_WHITE}});
}

// The contents are cleared when only the shadow is wanted.
TEST_F(LayerTest, ShadowWithoutForegroundLeavesOnlyTheShadow)
{
  IShadow shadow;
  shadow.mPattern = COLOR_BLUE;
  shadow.mXOffset = 10.f;
  shadow.mYOffset = 10.f;
  shadow.mDrawForeground = false;
  DrawFrame(
      [&](IGraphics& g)
      {
        std::unique_ptr<ILayer> layer = RedSquareLayer(g);
        g.ApplyLayerDropShadow(layer, shadow);
        g.DrawLayer(layer);
      });
  // 45,45 lies in both the square and the shadow and reads blue, not red; 35,35 lies in the square
  // but not in the shadow and reads white, so the red contents were removed.
  ExpectPixels({{35, 35, COLOR_WHITE}, {45, 45, COLOR_BLUE, 10}, {55, 55, COLOR_BLUE, 10}});
}

TEST_F(LayerTest, RenderTargetMadeMidFrameLeavesTheFrameDrawable)
{
  std::unique_ptr<APIBitmap> target;
  DrawFrame(
      [&](IGraphics& g)
      {
        g.FillRect(COLOR_RED, IRECT(0, 0, 40, 80));
        // Making a render target mid-frame must leave the frame's drawing state usable; the blue
        // fill after it lands at 100,40 only if it does.
        target.reset(mGraphics.CreateAPIBitmap(16, 16, 1, 1.0));
        g.FillRect(COLOR_BLUE, IRECT(80, 0, 120, 80));
      });
  ASSERT_NE(target, nullptr);
  ExpectPixels({{20, 40, COLOR_RED}, {100, 40, COLOR_BLUE}, {60, 40, COLOR_WHITE}});
}

TEST_F(LayerTest, LayerReleasedMidFrameIsDeletedAfterTheFrame)
{
  GLuint fbo = 0;
  DrawFrame(
      [&](IGraphics& g)
      {
        std::unique_ptr<ILayer> layer = RedSquareLayer(g);
        fbo = FramebufferOf(layer);
        g.DrawLayer(layer);
        // Destroying the layer inside the frame must not delete its framebuffer yet, because the
        // frame still uses it for the DrawLayer above; it disappears once DrawFrame returns.
        layer.reset();
        EXPECT_TRUE(glIsFramebuffer(fbo)) << "still needed by the frame";
      });
  EXPECT_FALSE(glIsFramebuffer(fbo));
  ExpectPixels({{40, 40, COLOR_RED}});

  // Outside a frame nothing waits for it.
  std::unique_ptr<ILayer> kept;
  DrawFrame([&](IGraphics& g) { kept = RedSquareLayer(g); });
  fbo = FramebufferOf(kept);
  // Released after its frame has ended, the layer's framebuffer is deleted at once.
  kept.reset();
  EXPECT_FALSE(glIsFramebuffer(fbo));
}

TEST_F(LayerTest, ResumedLayerKeepsItsContents)
{
  std::unique_ptr<ILayer> layer;
  DrawFrame([&](IGraphics& g) { layer = RedSquareLayer(g); });
  DrawFrame(
      [&](IGraphics& g)
      {
        // Reopens the layer recorded in the previous frame, so the blue corner is added on top of
        // the kept red square. EndLayer hands the layer back, and it is stored in `layer` again.
        g.ResumeLayer(layer);
        g.FillRect(COLOR_BLUE, IRECT(20, 20, 30, 30));
        layer = g.EndLayer();
        g.DrawLayer(layer);
      });
  ExpectPixels({{40, 40, COLOR_RED}, {25, 25, COLOR_BLUE}});
}

} // namespace
} // namespace iplug::igraphics::test
