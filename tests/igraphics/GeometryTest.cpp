/*
 * Checks the geometry types: IRECT rules for points, emptiness, padding, snapping and merging;
 * gradient IPattern transforms from editor space to pattern space; IMatrix composing and
 * inverting; and IRECTList optimising, extent and snapping. PatternPoint reads a pattern through
 * its mTransform. Rects copies a list out so it can be sorted or scanned.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "IPattern.h"
#include "IRECTList.h"

using namespace iplug::igraphics;

namespace
{
// Pattern-space coordinates of an editor point.
std::pair<double, double> PatternPoint(const IPattern& p, double x, double y)
{
  // TransformPoint rewrites x and y in place, which is why they are taken by value and returned.
  p.mTransform.TransformPoint(x, y);
  return {x, y};
}

std::vector<IRECT> Rects(const IRECTList& list)
{
  std::vector<IRECT> rects;
  for (int i = 0; i < list.Count(); ++i)
    rects.push_back(list.At(i));
  return rects;
}
} // namespace

TEST(IRECT, PointsEmptinessAndPadding)
{
  const IRECT empty;
  EXPECT_FALSE(empty.ContainsPoint(0, 0));
  const IRECT r(0, 0, 10, 10);
  EXPECT_TRUE(r.ContainsPoint(0, 0));
  // The right edge is outside the rectangle, so x 10 misses a rectangle running from 0 to 10.
  EXPECT_FALSE(r.ContainsPoint(10, 5));
  EXPECT_FALSE(IRECT(5, 0, 5, 0).IsEmpty());
  EXPECT_EQ(IRECT(570, 7, 593, 30).Padded(-5), IRECT(575, 12, 588, 25));
  EXPECT_EQ(IRECT(0, 0, 10, 20).CentredBox(4, 6), IRECT(3, 7, 7, 13));
  // At a scale of 2 the edges snap outward to half pixels: 0.3 becomes 0, 10.2 becomes 10.5 and
  // 10.6 becomes 11.
  EXPECT_EQ(IRECT(0.3f, 0.3f, 10.2f, 10.6f).SnappedToPixels(2), IRECT(0, 0, 10.5f, 11));
  EXPECT_EQ(r.UnionWith(empty), r);
  EXPECT_EQ(empty.UnionWith(r), r);
  EXPECT_EQ(r.UnionWith({20, -5, 30, 5}), IRECT(0, -5, 30, 10));
  EXPECT_EQ(r.Intersection({5, 5, 30, 30}), IRECT(5, 5, 10, 10));
}

TEST(IRECT, Mergeable)
{
  const IRECT a(0, 0, 10, 10);
  // Two rectangles merge when they touch or overlap along one axis and span exactly the same range
  // on the other. An empty rectangle merges with any other.
  EXPECT_TRUE(a.Mergeable({0, 10, 10, 20}));
  EXPECT_FALSE(a.Mergeable({0, 11, 10, 20}));
  EXPECT_TRUE(a.Mergeable({10, 0, 30, 10}));
  EXPECT_TRUE(a.Mergeable({0, 5, 10, 15}));
  EXPECT_FALSE(a.Mergeable({0, 5, 11, 15}));
  EXPECT_TRUE(a.Mergeable(IRECT()));
  EXPECT_TRUE(IRECT().Mergeable(a));
}

TEST(IPattern, GradientsMapEditorPointsToPositions)
{
  const IPattern linear = IPattern::CreateLinearGradient(50, 0, 50, 100, {{COLOR_RED, 0}, {COLOR_BLUE, 1}});
  EXPECT_EQ(linear.mType, EPatternType::Linear);
  EXPECT_EQ(linear.NStops(), 2);
  EXPECT_NEAR(PatternPoint(linear, 50, 0).second, 0.0, 1e-6);
  EXPECT_NEAR(PatternPoint(linear, 50, 100).second, 1.0, 1e-6);
  // The gradient runs down x = 50, so x has no effect and y 50 sits halfway along.
  EXPECT_NEAR(PatternPoint(linear, -300, 50).second, 0.5, 1e-6);

  const IPattern diagonal = IPattern::CreateLinearGradient(10, 10, 40, 50);
  EXPECT_NEAR(PatternPoint(diagonal, 40, 50).second, 1.0, 1e-6);
  // The middle is (25, 30) and the gradient's direction is (30, 40). Stepping along the normal
  // (-40, 30) keeps the point at position 0.5.
  EXPECT_NEAR(PatternPoint(diagonal, 25 - 40, 30 + 30).second, 0.5, 1e-6); // on the normal through the middle

  const IPattern radial = IPattern::CreateRadialGradient(10, 20, 5);
  const auto [px, py] = PatternPoint(radial, 15, 20);
  // A point 5 away from the centre, one radius, lands at distance 1 in pattern space.
  EXPECT_NEAR(std::hypot(px, py), 1.0, 1e-6);
  EXPECT_EQ(radial.mExtend, EPatternExtend::Pad);
}

TEST(IPattern, SolidAndStopLimit)
{
  const IPattern solid = COLOR_ORANGE;
  EXPECT_EQ(solid.mType, EPatternType::Solid);
  ASSERT_EQ(solid.NStops(), 1);
  EXPECT_EQ(solid.GetStop(0).mColor, COLOR_ORANGE);
  EXPECT_EQ(solid.mTransform, IMatrix());

  IPattern many(EPatternType::Linear);
  for (int i = 0; i < 20; ++i)
    many.AddStop(IColor(255, i, 0, 0), i / 20.f);
  // Only 16 stops are kept, the first 16 added, so the last one has red 15.
  ASSERT_EQ(many.NStops(), 16);
  EXPECT_EQ(many.GetStop(15).mColor.R, 15);
}

TEST(IMatrix, ComposesAndInverts)
{
  IMatrix m;
  m.Translate(10, 20).Scale(2, 3).Rotate(90);
  double x = 1, y = 0;
  m.TransformPoint(x, y); // rotate (1,0) -> (0,1), scale -> (0,3), translate -> (10,23)
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 23, 1e-12);
  IMatrix inverse = m;
  ASSERT_TRUE(inverse.Invert());
  inverse.TransformPoint(x, y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  IMatrix singular(0, 0, 0, 0, 1, 1);
  // A matrix with zero scale and skew cannot be inverted, so Invert reports failure.
  EXPECT_FALSE(singular.Invert());
}

TEST(IRECTList, OptimizeCases)
{
  struct Case
  {
    const char* what;
    std::vector<IRECT> in;
    std::vector<IRECT> out;
  };
  const std::vector<Case> cases = {
      {"containment drops the inner", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
      {"containment either way", {{2, 2, 5, 5}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
      {"duplicates", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
      {"shared edge merges", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
      {"side overlap shrinks then merges", {{0, 0, 10, 10}, {5, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"corner overlap splits",
       {{0, 0, 10, 10}, {5, 5, 20, 20}},
       {{0, 0, 10, 5}, {0, 5, 5, 10}, {5, 5, 20, 20}}},
      {"a band through the middle keeps both ends",
       {{0, 0, 10, 30}, {-5, 10, 15, 20}},
       {{0, 0, 10, 10}, {-5, 10, 15, 20}, {0, 20, 10, 30}}},
      {"separate rectangles stay", {{0, 0, 1, 1}, {5, 5, 6, 6}}, {{0, 0, 1, 1}, {5, 5, 6, 6}}},
  };
  for (const Case& c : cases)
  {
    IRECTList list;
    for (const IRECT& r : c.in)
      list.Append(r);
    list.Optimize();
    std::vector<IRECT> got = Rects(list);
    std::vector<IRECT> want = c.out;
    auto order = [](const IRECT& a, const IRECT& b)
    { return std::tie(a.T, a.L, a.B, a.R) < std::tie(b.T, b.L, b.B, b.R); };
    // Optimize returns the pieces in no fixed order, so both lists are sorted the same way before
    // they are compared.
    std::sort(got.begin(), got.end(), order);
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(got, want) << c.what;
  }
}

TEST(IRECTList, OptimizeCoversExactlyTheUnionWithoutOverlap)
{
  constexpr int GRID = 24;
  // A fixed seed makes each of the 3000 trials repeat exactly, so a failing trial number can be
  // rerun.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> coord(0, GRID);
  std::uniform_int_distribution<int> count(1, 8);
  for (int trial = 0; trial < 3000; ++trial)
  {
    int want[GRID][GRID] = {};
    IRECTList list;
    const int n = count(rng);
    for (int k = 0; k < n; ++k)
    {
      int l = coord(rng), r = coord(rng), t = coord(rng), b = coord(rng);
      if (l > r)
        std::swap(l, r);
      if (t > b)
        std::swap(t, b);
      // A rectangle of zero width or height covers no pixel, so it is neither appended nor
      // counted.
      if (l == r || t == b)
        continue;
      list.Append(IRECT(l, t, r, b));
      for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
          want[y][x] = 1;
    }
    list.Optimize();

    int got[GRID][GRID] = {};
    for (const IRECT& r : Rects(list))
      for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
        for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
          ++got[y][x];
    for (int y = 0; y < GRID; ++y)
      for (int x = 0; x < GRID; ++x)
        ASSERT_EQ(got[y][x], want[y][x]) << "trial " << trial << " pixel " << x << "," << y;
  }
}

TEST(IRECTList, ExtentAndSnap)
{
  IRECTList list;
  EXPECT_TRUE(list.Extent().IsEmpty());
  list.Append({1.2f, 1.2f, 2.2f, 2.2f});
  list.Append(IRECT());
  list.Append({5, 5, 6, 6});
  // The appended empty rectangle does not stretch the extent toward the origin.
  EXPECT_EQ(list.Extent(), IRECT(1.2f, 1.2f, 6, 6));
  list.SnapToPixels(1);
  // Snapping to whole pixels widens 1.2..2.2 outward to 1..3.
  EXPECT_EQ(list.At(0), IRECT(1, 1, 3, 3));
}
