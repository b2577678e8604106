#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "SVGParser.h"

using namespace iplug::igraphics;

namespace
{
std::string Fixture(const char* name)
{
  std::ifstream file(std::string(HB_IGRAPHICS_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::unique_ptr<SVGImage> Load(const char* name, const char* units = "px", float dpi = 96.f)
{
  const std::string text = Fixture(name);
  EXPECT_FALSE(text.empty()) << name;
  return ParseSVG(text.data(), text.size(), units, dpi);
}

std::unique_ptr<SVGImage> Parse(const std::string& text)
{
  return ParseSVG(text.data(), text.size(), "px", 96.f);
}

SVGImage::Point CubicAt(const std::vector<SVGImage::Point>& p, size_t segment, float t)
{
  const SVGImage::Point* q = &p[segment * 3];
  const float u = 1 - t;
  auto mix = [&](float a, float b, float c, float d)
  { return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d; };
  return {mix(q[0].x, q[1].x, q[2].x, q[3].x), mix(q[0].y, q[1].y, q[2].y, q[3].y)};
}

void ExpectColor(const IColor& c, int a, int r, int g, int b)
{
  EXPECT_EQ(c, IColor(a, r, g, b)) << c.A << " " << c.R << " " << c.G << " " << c.B;
}
} // namespace

TEST(SVGParser, ShapesPaintsAndStrokes)
{
  const auto image = Load("shapes.svg");
  ASSERT_TRUE(image);
  EXPECT_FLOAT_EQ(image->mWidth, 40);
  EXPECT_FLOAT_EQ(image->mHeight, 20);
  ASSERT_EQ(image->mShapes.size(), 7u);

  // The viewBox halves everything: the rect (2,4,12,10) lands at (1,2,6,5), closed, as cubics.
  const SVGImage::Shape& rect = image->mShapes[0];
  ExpectColor(rect.mFill.mColor, 255, 255, 0, 0);
  EXPECT_EQ(rect.mStroke.mType, SVGImage::EPaintType::None);
  ASSERT_EQ(rect.mPaths.size(), 1u);
  EXPECT_TRUE(rect.mPaths[0].mClosed);
  ASSERT_EQ(rect.mPaths[0].mPoints.size(), 13u);
  EXPECT_FLOAT_EQ(rect.mPaths[0].mPoints[3].x, 6);
  EXPECT_FLOAT_EQ(rect.mPaths[0].mPoints[6].y, 5);

  // An odd dash list repeats once; widths and dashes scale with the transform.
  const SVGImage::Shape& line = image->mShapes[1];
  EXPECT_FALSE(line.mPaths[0].mClosed);
  EXPECT_FLOAT_EQ(line.mStrokeWidth, 2);
  EXPECT_EQ(line.mStrokeLineCap, ELineCap::Round);
  EXPECT_EQ(line.mStrokeDashArray, (std::vector<float>{1.5f, 0.5f, 1, 1.5f, 0.5f, 1}));
  ExpectColor(line.mStroke.mColor, 255, 0, 0, 255);

  // Style attribute, fill opacity in the colour's alpha.
  ExpectColor(image->mShapes[2].mFill.mColor, 128, 0, 128, 0);

  const SVGImage::Shape& frame = image->mShapes[3];
  EXPECT_EQ(frame.mPaths.size(), 2u);
  ExpectColor(frame.mFill.mColor, 255, 0, 0, 255); // currentColor
  EXPECT_FLOAT_EQ(frame.mOpacity, 0.25f);
  EXPECT_EQ(frame.mStrokeLineJoin, ELineJoin::Bevel);
  EXPECT_FLOAT_EQ(frame.mMiterLimit, 7);

  EXPECT_FALSE(image->mShapes[4].mVisible);                  // display none
  EXPECT_FALSE(image->mShapes[5].mVisible);                  // inside a hidden group
  ExpectColor(image->mShapes[6].mFill.mColor, 255, 0, 0, 0); // an unparsable fill keeps black
}

TEST(SVGParser, ArcsAndCurvesBecomeCubics)
{
  const auto image = Load("arcs.svg");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->mShapes.size(), 4u);
  EXPECT_FLOAT_EQ(image->mWidth, 100); // the viewBox gives the size

  // The half circle of radius 40 around (50, 50): every sampled point lies on it, the top at (50, 10).
  const std::vector<SVGImage::Point>& arc = image->mShapes[0].mPaths[0].mPoints;
  ASSERT_EQ((arc.size() - 1) % 3, 0u);
  for (size_t s = 0; s < (arc.size() - 1) / 3; ++s)
    for (float t : {0.f, 0.25f, 0.5f, 0.75f, 1.f})
    {
      const SVGImage::Point p = CubicAt(arc, s, t);
      EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 40, 0.05) << s << " " << t;
      EXPECT_LE(p.y, 50.001);
    }
  EXPECT_FLOAT_EQ(arc.back().x, 90);

  // Rounded rectangle corners are quarter circles of radius 5.
  const std::vector<SVGImage::Point>& rounded = image->mShapes[1].mPaths[0].mPoints;
  bool sawCorner = false;
  for (size_t s = 0; s < (rounded.size() - 1) / 3; ++s)
  {
    const SVGImage::Point mid = CubicAt(rounded, s, 0.5f);
    if (mid.x > 45 && mid.y < 65)
    {
      EXPECT_NEAR(std::hypot(mid.x - 45, mid.y - 65), 5, 0.01);
      sawCorner = true;
    }
  }
  EXPECT_TRUE(sawCorner);

  // The quadratic (0,0) (10,20) (20,0) as a cubic: controls at two thirds towards the control point.
  const std::vector<SVGImage::Point>& quad = image->mShapes[3].mPaths[0].mPoints;
  ASSERT_EQ(quad.size(), 4u);
  EXPECT_NEAR(quad[1].x, 20.f / 3, 1e-4);
  EXPECT_NEAR(quad[1].y, 40.f / 3, 1e-4);
  EXPECT_NEAR(CubicAt(quad, 0, 0.5f).y, 10, 1e-4);
}

TEST(SVGParser, TransformsUnitsAndResolution)
{
  // 10 mm x 5 mm at 96 dpi; a 5 x 1 rect rotated a quarter turn, scaled 2 and moved (10, 5) in a
  // viewBox of 100 x 50.
  const auto px = Load("transforms.svg");
  ASSERT_TRUE(px);
  const float k = 96.f / 25.4f / 10.f;
  EXPECT_NEAR(px->mWidth, 10 * 96 / 25.4, 1e-3);
  EXPECT_NEAR(px->mHeight, 5 * 96 / 25.4, 1e-3);
  const SVGImage::Shape& rect = px->mShapes.at(0);
  const std::vector<SVGImage::Point>& p = rect.mPaths.at(0).mPoints;
  EXPECT_NEAR(p[0].x, 10 * k, 1e-4);
  EXPECT_NEAR(p[0].y, 5 * k, 1e-4);
  EXPECT_NEAR(p[3].x, 10 * k, 1e-4); // (5, 0) -> (0, 5) -> (0, 10) -> (10, 15)
  EXPECT_NEAR(p[3].y, 15 * k, 1e-4);
  EXPECT_NEAR(p[6].x, 8 * k, 1e-4); // (5, 1) -> (-1, 5) -> (-2, 10) -> (8, 15)
  EXPECT_NEAR(rect.mStrokeWidth, 0.5f * 2 * k, 1e-5);
  EXPECT_NEAR(rect.mStrokeDashArray.at(1), 2 * 2 * k, 1e-5);

  const auto mm = Load("transforms.svg", "mm");
  ASSERT_TRUE(mm);
  EXPECT_NEAR(mm->mWidth, 10, 1e-4);
  EXPECT_NEAR(mm->mHeight, 5, 1e-4);

  // A size in points depends on the resolution.
  const auto pt = Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="72pt" height="36pt"/>)");
  ASSERT_TRUE(pt);
  EXPECT_FLOAT_EQ(pt->mWidth, 96);
}

TEST(SVGParser, Gradients)
{
  const auto image = Load("gradients.svg");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->mShapes.size(), 3u);

  // Box-relative, vertical, stops and spread inherited through the reference; offsets never
  // decrease; stop opacity lands in the stop's alpha.
  const SVGImage::Paint& linear = image->mShapes[0].mFill;
  ASSERT_EQ(linear.mType, SVGImage::EPaintType::LinearGradient);
  EXPECT_EQ(linear.mGradient.mSpread, SVGImage::ESpread::Reflect);
  ASSERT_EQ(linear.mGradient.mStops.size(), 3u);
  EXPECT_FLOAT_EQ(linear.mGradient.mStops[1].mOffset, 0.5f);
  EXPECT_FLOAT_EQ(linear.mGradient.mStops[2].mOffset, 0.5f);
  ExpectColor(linear.mGradient.mStops[1].mColor, 128, 0, 255, 0);
  for (auto [x, y, position] : {std::tuple{30.0, 20.0, 0.0}, {30.0, 80.0, 1.0}, {10.0, 50.0, 0.5}})
  {
    double gx = x, gy = y;
    linear.mGradient.mTransform.TransformPoint(gx, gy);
    EXPECT_NEAR(gy, position, 1e-9);
  }

  // User-space radial gradient centred on (50, 50) moved by its own transform to (60, 50).
  const SVGImage::Paint& radial = image->mShapes[1].mFill;
  ASSERT_EQ(radial.mType, SVGImage::EPaintType::RadialGradient);
  double gx = 80, gy = 50;
  radial.mGradient.mTransform.TransformPoint(gx, gy);
  EXPECT_NEAR(std::hypot(gx, gy), 1.0, 1e-9);
  ExpectColor(image->mShapes[1].mStroke.mColor, 255, 0, 255, 0); // missing reference: the fallback

  EXPECT_EQ(image->mShapes[2].mFill.mType, SVGImage::EPaintType::None); // a reference cycle, no stops
}

TEST(SVGParser, MalformedAndHostileInputGivesNothing)
{
  EXPECT_FALSE(Load("malformed.svg"));
  EXPECT_FALSE(Load("entities.svg")); // nested entity expansion and an external entity
  EXPECT_FALSE(Parse(""));
  EXPECT_FALSE(Parse("<html/>"));
  EXPECT_FALSE(Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10"/>)"));
  std::string deep = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1">)";
  for (int i = 0; i < 5000; ++i)
    deep += "<g>";
  EXPECT_FALSE(Parse(deep));

  // Damaged path data draws up to the damage.
  const auto partial = Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                             R"(<path d="M 0 0 L 10 10 L"/><circle r="-3"/></svg>)");
  ASSERT_TRUE(partial);
  ASSERT_EQ(partial->mShapes.size(), 1u);
  EXPECT_EQ(partial->mShapes[0].mPaths[0].mPoints.size(), 4u);
}

// Found by the SVG fuzz target: sizes and points beyond single precision became infinities.
TEST(SVGParser, NumbersBeyondSinglePrecisionGiveNothing)
{
  EXPECT_FALSE(Load("fuzz/huge-viewbox.svg"));
  EXPECT_FALSE(Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e39" height="10"/>)"));
  EXPECT_FALSE(Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                     R"(<path d="M 0 0 L 1e39 5"/></svg>)"));
  EXPECT_TRUE(Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                    R"(<path d="M 0 0 L 1e38 5"/></svg>)"));
}

// Found by the SVG fuzz target: an arc of radius 0 made the arc conversion divide by zero.
TEST(SVGParser, DegenerateArcsDrawLinesOrNothing)
{
  const auto fuzzed = Load("fuzz/zero-radius-arc.svg");
  ASSERT_TRUE(fuzzed);
  EXPECT_EQ(fuzzed->mShapes[0].mPaths[0].mPoints.size(), 4u);

  // A zero radius draws a line, equal end points draw nothing, and an ordinary arc still becomes
  // cubic segments whose end points lie on its circle.
  const auto image =
      Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            R"(<path d="M 10 50 A 0 20 0 0 1 90 50"/><path d="M 10 50 A 20 20 0 0 1 10 50 L 20 50"/>)"
            R"(<path d="M 10 50 A 40 40 0 0 1 90 50"/></svg>)");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->mShapes.size(), 3u);
  const auto& line = image->mShapes[0].mPaths[0].mPoints;
  ASSERT_EQ(line.size(), 4u);
  EXPECT_FLOAT_EQ(line[1].y, 50.f);
  EXPECT_FLOAT_EQ(line[3].x, 90.f);
  const auto& afterNothing = image->mShapes[1].mPaths[0].mPoints;
  ASSERT_EQ(afterNothing.size(), 4u);
  EXPECT_FLOAT_EQ(afterNothing[3].x, 20.f);
  const auto& half = image->mShapes[2].mPaths[0].mPoints;
  ASSERT_GE(half.size(), 7u);
  for (size_t i = 0; i < half.size(); i += 3)
    EXPECT_NEAR(std::hypot(half[i].x - 50.f, half[i].y - 50.f), 40.f, 1e-3f) << i;
  EXPECT_LT(half[3].y, 50.f);
  EXPECT_NEAR(half.back().x, 90.f, 1e-3f);
}

TEST(SVGParser, SizeFromContentWithoutSizeOrViewBox)
{
  const auto image =
      Parse(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="2" y="3" width="10" height="20"/></svg>)");
  ASSERT_TRUE(image);
  EXPECT_FLOAT_EQ(image->mWidth, 12);
  EXPECT_FLOAT_EQ(image->mHeight, 23);
}
