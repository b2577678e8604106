/*
 * Exercises HarmonicViewer through a RecordingGraphics backend. The fixture attaches viewers, sets
 * the plug's drive parameter, and reads back either the two stored curves or the curve points
 * parsed from the recorded path calls. The tests cover the plot rectangle and vertical scale, the
 * blend of the previous and current curves within a period, and re-analysis only when the frame
 * counter wraps to 0. They also cover the static ShapeCurve, which scales bins against the largest
 * one, holds peaks and decays after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "HarmonicViewer.h"
#include "HarrowbinderAU.h"
#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
struct Point
{
  float x, y;
};

class ViewerTest : public ::testing::Test
{
protected:
  HarmonicViewer& Add(const IRECT& r)
  {
    auto* viewer = new HarmonicViewer(r);
    mGraphics.AttachControl(viewer);
    return *viewer;
  }

  void SetDrive(double decibels) { mPlug->ParamAt(Harrowbinder::kDrive)->StoreValue(decibels); }

  /** The curve's points as drawn by the last frame: the one path that follows the first move after
   *  the plot's fill, up to its stroke. */
  std::vector<Point> CurvePoints() const
  {
    std::vector<Point> points;
    // Points are taken only after the first call that starts with Fill, so anything drawn before
    // the plot's fill is ignored, and the first Stroke after it ends the search.
    bool inPlot = false;
    for (const std::string& call : mGraphics.mCalls)
    {
      Point p;
      // rfind at position 0 can only match at the start, so this is a prefix test.
      if (call.rfind("Fill", 0) == 0)
        inPlot = true;
      else if (inPlot && call.rfind("Stroke", 0) == 0)
        break;
      else if (inPlot && (std::sscanf(call.c_str(), "MoveTo %f %f", &p.x, &p.y) == 2 ||
                          std::sscanf(call.c_str(), "LineTo %f %f", &p.x, &p.y) == 2))
        points.push_back(p);
    }
    return points;
  }

  std::vector<float> Curve(const HarmonicViewer& viewer, bool current) const
  {
    const float* curve = current ? viewer.GetCurrentCurve() : viewer.GetPreviousCurve();
    return {curve, curve + HarmonicViewer::BINS};
  }

  // Declared before mGraphics because members are built in declaration order and the graphics is
  // constructed from *mPlug.
  std::unique_ptr<Harrowbinder> mPlug{MakePlug(nullptr)};
  RecordingGraphics mGraphics{*mPlug};
};
} // namespace

TEST_F(ViewerTest, PlotRectangleAndVerticalScale)
{
  HarmonicViewer& viewer = Add(IRECT(0, 0, 200, 100));
  EXPECT_EQ(viewer.GetPlotRECT(), IRECT(5, 5, 195, 95));
  EXPECT_EQ(Curve(viewer, true), std::vector<float>(HarmonicViewer::BINS, 0.f));
  EXPECT_EQ(Curve(viewer, false), std::vector<float>(HarmonicViewer::BINS, 0.f));

  mGraphics.ClearCalls();
  viewer.Draw(mGraphics);
  const std::vector<Point> first = CurvePoints();
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](Point p) { return p.y == 95.f; }))
      << "the first frame shows the zero previous curve with weight 1";
  EXPECT_EQ(first.front().x, 5.f) << "the fundamental at the left edge";
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](Point a, Point b) { return a.x < b.x; }));
  EXPECT_LT(first.back().x, 195.f);
  // The second point is bin 2, where 22050^(-1/512) is about 0.9808, so it sits about 190 x 0.0192
  // = 3.6 units right of the edge, near x = 8.6.
  EXPECT_NEAR(first[1].x, 5.f + 190.f * (1.f - std::pow(22050.f, -1.f / 512.f)), 1e-3f);

  // A full-scale fundamental (curve value about 0.9) stands 0.9 x 45 units above the bottom.
  for (int frame = 1; frame < HarmonicViewer::PERIOD; ++frame)
    viewer.Draw(mGraphics);
  mGraphics.ClearCalls();
  viewer.Draw(mGraphics); // frame 0 again: previous := the first analysis, drawn with weight 1
  // 45 is half of the plot's 90-unit height, so a value of 0.9 lands at y = 95 - 40.5 = 54.5.
  EXPECT_NEAR(CurvePoints()[0].y, 95.f - viewer.GetPreviousCurve()[1] * 45.f, 1e-3f);
  EXPECT_NEAR(viewer.GetPreviousCurve()[1], 0.8999f, 1e-3f);
}

TEST_F(ViewerTest, FrameFifteenShowsTheMeanOfBothCurves)
{
  HarmonicViewer& viewer = Add(IRECT(200, 20, 580, 280));
  SetDrive(40.);
  for (int frame = 0; frame < HarmonicViewer::PERIOD; ++frame)
    viewer.Draw(mGraphics);
  // The PERIOD draws at 40 end with the counter back at 0, so the next draw analyses at 10 and
  // moves the 40 analysis into the previous curve, and fourteen more draws bring the counter to
  // 15.
  SetDrive(10.);
  for (int frame = 0; frame < 15; ++frame)
    viewer.Draw(mGraphics);
  ASSERT_EQ(viewer.GetFrame(), 15);
  ASSERT_NE(Curve(viewer, true), Curve(viewer, false));
  mGraphics.ClearCalls();
  viewer.Draw(mGraphics);
  const std::vector<Point> points = CurvePoints();
  const IRECT plot = viewer.GetPlotRECT();
  for (int j = 0; j < static_cast<int>(points.size()); ++j)
  {
    // Point j is bin j + 1, because bin 0 is not drawn.
    const float mean = (viewer.GetPreviousCurve()[j + 1] + viewer.GetCurrentCurve()[j + 1]) / 2.f;
    ASSERT_NEAR(points[j].y, plot.B - mean * plot.Height() * 0.5f, 1e-3f) << j;
  }
  EXPECT_EQ(points.size(), 511u) << "510 segments from bin 1 to bin 511";
  EXPECT_EQ(mGraphics.Calls("Stroke 2").size(), 1u) << "one path";
  EXPECT_EQ(mGraphics.Calls("Stroke 5").size(), 1u) << "the rounded frame";
}

TEST_F(ViewerTest, ReanalysesEveryThirtyFramesAtTheParameter)
{
  HarmonicViewer& viewer = Add(IRECT(200, 20, 580, 280));
  SetDrive(0.);
  viewer.Draw(mGraphics);
  const std::vector<float> clean = Curve(viewer, true);
  SetDrive(48.);
  for (int frame = 1; frame < HarmonicViewer::PERIOD; ++frame)
    viewer.Draw(mGraphics);
  EXPECT_EQ(Curve(viewer, true), clean) << "no analysis between";
  // This draw wraps the counter to frame 0, so the clean curve becomes the previous one and a new
  // curve is made at drive 48.
  viewer.Draw(mGraphics);
  EXPECT_EQ(Curve(viewer, false), clean);
  const std::vector<float> driven = Curve(viewer, true);
  // More drive, stronger harmonics: the curve stands higher above the fundamental's decay.
  for (int bin : {7, 9, 11, 13, 15})
    EXPECT_GT(driven[bin], clean[bin] + 0.25f) << bin;
  EXPECT_TRUE(viewer.IsDirty()) << "it keeps itself dirty";
}

TEST_F(ViewerTest, ShapingScalesHoldsAndDecays)
{
  // The test's expected values take each bin relative to the largest, less 0.001 (1 - 0.001 =
  // 0.999 here), raise that to the same power and subtract 0.1.
  const float top = std::exp(std::log(0.999f) * 0.1151292546497f) - 0.1f;
  std::vector<float> m(16, 0.f);
  m[1] = 2.f;     // the largest
  m[2] = 0.0019f; // below 0.001 of it: nothing of its own
  m[8] = 1.f;     // a second peak, above the decayed level
  m[9] = 0.2f;    // below the level: the second peak is held
  HarmonicViewer::ShapeCurve(m.data(), static_cast<int>(m.size()));
  EXPECT_NEAR(top, 0.8999f, 1e-4f);
  EXPECT_EQ(m[0], 0.f);
  EXPECT_EQ(m[1], top);
  EXPECT_EQ(m[2], top) << "held";
  EXPECT_EQ(m[3], top) << "held";
  // After two held bins the level falls by 5/6 per bin, so 0.8999 gives 0.7499 at bin 4 and 0.6249
  // at bin 5.
  EXPECT_FLOAT_EQ(m[4], top * 5.f / 6.f);
  EXPECT_FLOAT_EQ(m[5], top * 25.f / 36.f);
  EXPECT_FLOAT_EQ(m[7], m[6] * 5.f / 6.f);
  const float second = std::exp(std::log(0.5f - 0.001f) * 0.1151292546497f) - 0.1f;
  // Bin 7 has decayed to top x (5/6)^4, about 0.434, while bin 8 at 1/2 = 0.5 comes to about
  // 0.823, so bin 8 starts a new hold.
  EXPECT_GT(second, m[7]);
  EXPECT_EQ(m[8], second);
  EXPECT_EQ(m[9], second);
  EXPECT_EQ(m[10], second);
  EXPECT_FLOAT_EQ(m[11], second * 5.f / 6.f);

  // Silent input has no largest value to scale by, and it must come back unchanged rather than as
  // a shape.
  std::vector<float> silent(8, 0.f);
  HarmonicViewer::ShapeCurve(silent.data(), 8);
  EXPECT_EQ(silent, std::vector<float>(8, 0.f));
}
