/*
 * Checks that a HarmonicViewer allocates nothing while it draws and re-analyses once it is built
 * and attached. An allocation counter starts only after construction. Three full periods of frames
 * then run, with the drive parameter changing on every frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCounter.h"
#include "HarmonicViewer.h"
#include "HarrowbinderAU.h"
#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
/** A backend that takes every drawing call and keeps nothing, so that only the control's own
 *  allocations are counted. */
class SilentGraphics : public RecordingGraphics
{
public:
  using RecordingGraphics::RecordingGraphics;
  // Each path call is an empty override, so drawing produces nothing that could be counted against
  // the viewer.
  void PathClear() override {}
  void PathClose() override {}
  void PathArc(float, float, float, float, float, EWinding) override {}
  void PathMoveTo(float, float) override {}
  void PathLineTo(float, float) override {}
  void PathStroke(const IPattern&, float, const IStrokeOptions&, const IBlend*) override {}
  void PathFill(const IPattern&, const IFillOptions&, const IBlend*) override {}
};
} // namespace

TEST(ViewerAllocation, DrawingAndAnalysingAllocateNothingAfterConstruction)
{
  const std::unique_ptr<Harrowbinder> plug(MakePlug(nullptr));
  SilentGraphics graphics(*plug);
  auto* viewer = new HarmonicViewer(IRECT(200, 20, 580, 280));
  graphics.AttachControl(viewer);
  // Counting starts here, so the plug, graphics and viewer set-up above are not counted.
  hbtest::AllocationCounter counter;
  for (int frame = 0; frame < 3 * HarmonicViewer::PERIOD; ++frame)
  {
    plug->ParamAt(Harrowbinder::kDrive)->StoreValue(frame * 0.5);
    viewer->Draw(graphics);
  }
  viewer->DoIncrement();
  EXPECT_EQ(counter.Count(), 0);
  // A viewer that skipped its analysis would also allocate nothing, and a non-zero bin 1 shows the
  // work was done.
  EXPECT_GT(viewer->GetCurrentCurve()[1], 0.f) << "it did analyse";
}
