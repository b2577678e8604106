/*
 * Loads two bundled editor resources from disk and checks them. The information icon must parse as
 * a 19 by 19 SVG with three shapes, the size of the about button. The font must be large and begin
 * with the expected four header bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SVGParser.h"

using namespace iplug::igraphics;

namespace
{
std::string Resource(const char* name)
{
  // Binary mode keeps the font's bytes unchanged.
  std::ifstream file(std::string(HB_BUNDLE_RESOURCES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}
} // namespace

TEST(EditorResources, TheIconIsANineteenUnitInformationSymbol)
{
  const std::string text = Resource("icons8-info.svg");
  const std::unique_ptr<SVGImage> icon = ParseSVG(text.data(), text.size(), "px", 72.f);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->mWidth, 19.f);
  EXPECT_EQ(icon->mHeight, 19.f);
  EXPECT_EQ(icon->mShapes.size(), 3u) << "a ring, the dot and the stem of the i";
}

TEST(EditorResources, TheFontIsATrueTypeFile)
{
  const std::string font = Resource("Roboto-Bold.ttf");
  ASSERT_GT(font.size(), 1000u);
  EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4));
}
