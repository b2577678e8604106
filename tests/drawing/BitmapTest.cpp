// Bitmaps from PNG and JPEG files and from memory: drawn at source offsets and in frames,
// decoded once per editor and scale.
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "FontFixtures.h"
#include "PixelFixture.h"
#include "ScratchFolder.h"

namespace iplug::igraphics::test
{
namespace
{

/** Opaque RGBA: the left half `left`, the right half `right`. */
std::vector<uint8_t> Halves(int w, int h, const IColor& left, const IColor& right)
{
  // The size is computed in size_t, so w * h * 4 is never evaluated in int.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      // Columns below w / 2 take the left colour, so for w = 40 that is columns 0 to 19.
      const IColor& c = x < w / 2 ? left : right;
      uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = static_cast<uint8_t>(c.R), p[1] = static_cast<uint8_t>(c.G), p[2] = static_cast<uint8_t>(c.B),
      p[3] = 255;
    }
  return rgba;
}

// Each test gets its own scratch folder, with three image files written before it runs and removed
// after.
class BitmapTest : public PixelFixture
{
protected:
  ScratchFolder mDir;
  std::string mPNG = mDir.PathOf("halves.png");
  // At 80 x 40 this file is twice the 40 x 20 base and all green, so a drawn pixel shows which
  // file was used.
  std::string mPNG2x = mDir.PathOf("halves@2x.png");
  std::string mJPG = mDir.PathOf("halves.jpg");

  void SetUp() override
  {
    PixelFixture::SetUp();
    ASSERT_TRUE(HeadlessGLContext::WritePNG(mPNG.c_str(), 40, 20, Halves(40, 20, COLOR_RED, COLOR_BLUE)));
    ASSERT_TRUE(
        HeadlessGLContext::WritePNG(mPNG2x.c_str(), 80, 40, Halves(80, 40, COLOR_GREEN, COLOR_GREEN)));
    const std::vector<uint8_t> jpg = Halves(40, 20, COLOR_BLUE, COLOR_BLUE);
    // JPEG is lossy, which is why its pixel check allows a tolerance of 8.
    ASSERT_TRUE(stbi_write_jpg(mJPG.c_str(), 40, 20, 4, jpg.data(), 95));
  }
  void TearDown() override
  {
    std::remove(mPNG.c_str());
    std::remove(mPNG2x.c_str());
    std::remove(mJPG.c_str());
  }
};

TEST_F(BitmapTest, DrawnFromASourceOffset)
{
  const IBitmap bitmap = mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 1);
  ASSERT_TRUE(bitmap.IsValid());
  EXPECT_EQ(bitmap.W(), 40);
  EXPECT_EQ(bitmap.H(), 20);
  DrawFrame(
      [&](IGraphics& g)
      {
        // The 40 x 20 bitmap fills 10..50 one to one, red up to x = 30 and blue after it.
        g.DrawBitmap(bitmap, IRECT(10, 10, 50, 30), 0, 0, nullptr);
        // A source offset of 20 starts at the blue half, so all of 70..90 is blue, and x = 95,
        // outside every draw, stays white.
        g.DrawBitmap(bitmap, IRECT(70, 10, 90, 30), 20, 0, nullptr);
        g.DrawBitmap(bitmap, IRECT(10, 50, 50, 70), 0, 0, &BLEND_50);
      });
  // The last entry is red at half opacity over white: full red with the other two channels near
  // 128, within 3.
  ExpectPixels({{15, 20, COLOR_RED},
                {45, 20, COLOR_BLUE},
                {75, 20, COLOR_BLUE},
                {85, 20, COLOR_BLUE},
                {95, 20, COLOR_WHITE},
                {15, 60, IColor(255, 255, 128, 128), 3}});
}

TEST_F(BitmapTest, FramesOfAMultiFrameBitmap)
{
  // Two frames side by side in the 40-pixel width make each frame 20 wide, with frame 0 the red
  // half and frame 1 the blue half.
  const IBitmap frames = mGraphics.LoadBitmap(mPNG.c_str(), 2, true, 1);
  ASSERT_EQ(frames.FW(), 20);
  DrawFrame(
      [&](IGraphics& g)
      {
        g.DrawBitmap(frames, IRECT(10, 10, 30, 30), 0, nullptr);
        g.DrawBitmap(frames, IRECT(40, 10, 60, 30), 1, nullptr);
      });
  ExpectPixels({{20, 20, COLOR_RED}, {50, 20, COLOR_BLUE}});
}

// The pointer identity is the proof: a second decode would make a second bitmap.
TEST_F(BitmapTest, DecodedOncePerScaleAndPerEditor)
{
  const IBitmap one = mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 1);
  const IBitmap two = mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 2);
  ASSERT_TRUE(one.IsValid());
  ASSERT_TRUE(two.IsValid());
  EXPECT_NE(one.GetAPIBitmap(), two.GetAPIBitmap());
  EXPECT_EQ(two.GetScale(), 2);
  EXPECT_EQ(two.W(), 40) << "the same size in editor units";

  // With the files deleted, a cache hit is the only way these loads can succeed, so equal pointers
  // show nothing was decoded again.
  TearDown();
  EXPECT_EQ(mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 1).GetAPIBitmap(), one.GetAPIBitmap());
  EXPECT_EQ(mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 2).GetAPIBitmap(), two.GetAPIBitmap());

  RecordingDelegate delegate;
  // This editor has its own cache and the file is gone, so its load must fail.
  HeadlessGraphics other(delegate, 40, 40);
  EXPECT_FALSE(other.LoadBitmap(mPNG.c_str(), 1, false, 1).IsValid()) << "each editor decodes its own";
}

TEST_F(BitmapTest, HighResolutionFileIsUsedForItsScale)
{
  const IBitmap two = mGraphics.LoadBitmap(mPNG.c_str(), 1, false, 2);
  DrawFrame([&](IGraphics& g) { g.DrawBitmap(two, IRECT(10, 10, 50, 30), 0, 0, nullptr); });
  ExpectPixels({{15, 20, COLOR_GREEN}, {45, 20, COLOR_GREEN}, {55, 20, COLOR_WHITE}});
}

TEST_F(BitmapTest, JPEGAndMemoryAndRefusals)
{
  const IBitmap jpg = mGraphics.LoadBitmap(mJPG.c_str(), 1, false, 1);
  ASSERT_TRUE(jpg.IsValid());
  DrawFrame([&](IGraphics& g) { g.DrawBitmap(jpg, IRECT(10, 10, 50, 30), 0, 0, nullptr); });
  ExpectPixels({{20, 20, COLOR_BLUE, 8}});

  const std::vector<uint8_t> png = FontFixtures::ReadFile(mPNG);
  const IBitmap memory = mGraphics.LoadBitmap("in-memory.png", png.data(), static_cast<int>(png.size()));
  ASSERT_TRUE(memory.IsValid());
  // The name keys the cache, so a second load under it returns the stored bitmap instead of
  // decoding again.
  EXPECT_EQ(mGraphics.LoadBitmap("in-memory.png", png.data(), static_cast<int>(png.size())).GetAPIBitmap(),
            memory.GetAPIBitmap());

  const std::vector<uint8_t> junk(64, 9);
  EXPECT_FALSE(mGraphics.LoadBitmap("junk.png", junk.data(), static_cast<int>(junk.size())).IsValid());
  EXPECT_FALSE(mGraphics.LoadBitmap(mDir.PathOf("missing.png").c_str()).IsValid());
  const std::string gif = mDir.PathOf("halves.gif");
  // The renamed file still holds valid PNG bytes, so only its extension causes the refusal.
  std::rename(mPNG.c_str(), gif.c_str());
  EXPECT_FALSE(mGraphics.LoadBitmap(gif.c_str()).IsValid()) << "not a supported type";
  const std::string broken = mDir.PathOf("broken.png");
  FILE* file = std::fopen(broken.c_str(), "wb");
  std::fwrite(junk.data(), 1, junk.size(), file);
  std::fclose(file);
  // broken.png has a supported extension, but its 64 junk bytes cannot be decoded.
  EXPECT_FALSE(mGraphics.LoadBitmap(broken.c_str()).IsValid());
}

TEST_F(BitmapTest, SupportedExtensions)
{
  // Matching ignores case, and a name with a .png ending also passes.
  for (const char* ext : {"png", "PNG", "jpg", "JPEG", "x.png"})
    EXPECT_TRUE(mGraphics.BitmapExtSupported(ext)) << ext;
  for (const char* ext : {"gif", "svg", "", "bmp"})
    EXPECT_FALSE(mGraphics.BitmapExtSupported(ext)) << ext;
  EXPECT_FALSE(mGraphics.BitmapExtSupported(nullptr));
}

} // namespace
} // namespace iplug::igraphics::test
