// The editor's drawing allocates nothing once it is open: neither the viewer's analysis and curve nor
// an idle frame of the whole editor through the toolkit's dirty-region loop.
#include <gtest/gtest.h>

#include <memory>

#include "AllocationCounter.h"
#include "HarmonicViewer.h"
#include "HarrowbinderAU.h"
#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

TEST(EditorAllocation, ViewerDrawingAndAnalysingAllocateNothingAfterConstruction)
{
  const std::unique_ptr<Harrowbinder> plug(MakePlug(nullptr));
  RecordingGraphics graphics(*plug);
  graphics.mRecording = false;
  auto* viewer = new HarmonicViewer(IRECT(200, 20, 580, 280));
  graphics.AttachControl(viewer);
  hbtest::AllocationCounter counter;
  for (int frame = 0; frame < 3 * HarmonicViewer::PERIOD; ++frame)
  {
    plug->ParamAt(Harrowbinder::kDrive)->StoreValue(frame * 0.5);
    viewer->Draw(graphics);
  }
  viewer->DoIncrement();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(viewer->GetCurrentCurve()[1], 0.f) << "it did analyse";
}

// Only the animating display is dirty on an idle frame; the first frames build the skin's layer and
// size the region list, later ones must reuse both (frames drawn as the platform's timer draws them).
TEST(EditorAllocation, IdleFramesOfTheWholeEditorAllocateNothing)
{
  const std::unique_ptr<Harrowbinder> plug(MakePlug(nullptr));
  RecordingGraphics* graphics = nullptr;
  plug->SetMakeGraphicsFunc([&] { return graphics = new RecordingGraphics(*plug); });
  ASSERT_NE(plug->OpenWindow(nullptr), nullptr);
  graphics->mRecording = false;

  int framesDrawn = 0;
  auto frame = [&] { framesDrawn += graphics->DrawDirtyRegions(); };
  for (int i = 0; i < HarmonicViewer::PERIOD; ++i)
    frame();

  framesDrawn = 0;
  const hbtest::AllocationCounter counter;
  for (int i = 0; i < 3 * HarmonicViewer::PERIOD; ++i)
    frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(framesDrawn, 3 * HarmonicViewer::PERIOD) << "the display animates on every frame";
  plug->CloseWindow();
}
