/*
 * Opens the Harrowbinder editor on a recording graphics context and checks what it builds: the
 * order, types and rectangles of its six controls, the corner resizer kept outside the control
 * list, the two knob items the plugin keeps, and the captions the skin draws. The fixture's
 * factory stores each new context in mLast, so a test can inspect the context an OpenWindow call
 * just made. Snapshots use a second factory whose OffscreenRecording reports the drive knob's
 * value through a static, because the context is gone once the snapshot returns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AboutButton.h"
#include "HarmonicViewer.h"
#include "HarrowbinderAU.h"
#include "ICornerResizerControl.h"
#include "IPanelControl.h"
#include "RecordingGraphics.h"
#include "Skin.h"
#include "VTektKnob.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
class LayoutTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each call of the factory replaces mLast, so after a reopen it points at the newest context
    // and not at one a closed window used.
    mPlug->SetMakeGraphicsFunc([this] { return mLast = new RecordingGraphics(*mPlug); });
  }

  std::unique_ptr<Harrowbinder> mPlug{MakePlug(nullptr)};
  RecordingGraphics* mLast = nullptr;
};

/** A recording context that "draws" offscreen: each frame draws what is dirty, and the picture is
 *  one pixel per editor unit at its scale, grey. */
class OffscreenRecording : public RecordingGraphics
{
public:
  OffscreenRecording(IGEditorDelegate& delegate, float scale) : RecordingGraphics(delegate, 600, 300, scale)
  {
  }

  // Draws the dirty regions once per requested frame, then reports the editor's 600 by 300 units
  // times the draw scale. At scale 2 that is 1200 by 600, with four bytes per pixel, all set to
  // 128.
  bool DrawOffscreenFrames(int frames, int& width, int& height, std::vector<uint8_t>& rgba) override
  {
    for (int i = 0; i < frames; ++i)
      DrawDirtyRegions();
    // Control 4 is the drive knob in the editor's layout. Its value is read here because the test
    // cannot reach this context after the snapshot.
    mDriveValue = GetControl(4)->GetValue();
    width = static_cast<int>(Width() * GetDrawScale());
    height = static_cast<int>(Height() * GetDrawScale());
    rgba.assign(static_cast<size_t>(width * height * 4), 128);
    return true;
  }

  // Starts at -1, so the check after a snapshot only passes if a frame ran and stored the knob's
  // 0.5.
  static inline double mDriveValue = -1.0;
};

template <class T> bool Is(IControl* control)
{
  return dynamic_cast<T*>(control) != nullptr;
}
} // namespace

TEST_F(LayoutTest, ControlsInOrderWithTheirRectangles)
{
  ASSERT_NE(mPlug->OpenWindow(nullptr), nullptr);
  IGraphics& g = *mLast;
  ASSERT_EQ(g.NControls(), 6);
  EXPECT_TRUE(Is<IPanelControl>(g.GetControl(0)));
  EXPECT_EQ(g.GetControl(0)->GetRECT(), IRECT(0, 0, 600, 300));
  EXPECT_TRUE(Is<HarmonicViewer>(g.GetControl(1)));
  EXPECT_EQ(g.GetControl(1)->GetRECT(), IRECT(200, 20, 580, 280));
  EXPECT_TRUE(Is<Skin>(g.GetControl(2)));
  EXPECT_EQ(g.GetControl(2)->GetRECT(), IRECT(0, 0, 600, 300));
  EXPECT_TRUE(Is<VTektKnob>(g.GetControl(3)));
  EXPECT_EQ(g.GetControl(3)->GetParamIdx(), Harrowbinder::kOutputGain);
  // Both knobs are 95 units square and centred at x = 100: output gain at y = 220, drive at y =
  // 80.
  EXPECT_EQ(g.GetControl(3)->GetRECT(), IRECT(52.5f, 172.5f, 147.5f, 267.5f));
  EXPECT_TRUE(Is<VTektKnob>(g.GetControl(4)));
  EXPECT_EQ(g.GetControl(4)->GetParamIdx(), Harrowbinder::kDrive);
  EXPECT_EQ(g.GetControl(4)->GetRECT(), IRECT(52.5f, 32.5f, 147.5f, 127.5f));
  EXPECT_TRUE(Is<AboutButton>(g.GetControl(5)));
  EXPECT_EQ(g.GetControl(5)->GetRECT(), IRECT(0, 281, 19, 300));
  // Only the two knobs are bound to parameters. The panel, viewer, skin and about button each
  // report a negative index.
  for (int i = 1; i < 6; ++i)
    EXPECT_EQ(g.GetControl(i)->GetParamIdx() < 0, i != 3 && i != 4) << i;

  ICornerResizerControl* resizer = g.GetCornerResizer();
  ASSERT_NE(resizer, nullptr);
  EXPECT_LT(g.GetControlIdx(resizer), 0) << "the resize handle is kept apart from the list";
  EXPECT_EQ(resizer->GetRECT(), IRECT(580, 280, 600, 300));
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_TRUE(g.MouseOverEnabled());

  const std::vector<ControlItem>& items = mPlug->GetControlItems();
  ASSERT_EQ(items.size(), 2u);
  // The items list the knobs in control order, output gain first, and the skin picks caption names
  // by this position.
  EXPECT_EQ(items[0].mControl, g.GetControl(3));
  EXPECT_EQ(items[1].mControl, g.GetControl(4));
  EXPECT_EQ(items[0].mSpare, 0);
}

TEST_F(LayoutTest, CaptionsReadOutputGainAndDrive)
{
  mPlug->OpenWindow(nullptr);
  mLast->ClearCalls();
  mLast->GetControl(2)->Draw(*mLast);
  // Each caption is centred on its knob's x and sits 14 units below the knob's bottom edge: 267.5
  // + 14 = 281.5 and 127.5 + 14 = 141.5.
  EXPECT_EQ(mLast->Calls("Text"), (std::vector<std::string>{"Text Output Gain 100 281.5 100 281.5",
                                                            "Text Drive 100 141.5 100 141.5"}));
}

TEST_F(LayoutTest, ReopeningTheEditorGivesTwoItemsAgain)
{
  // Each of three openings must leave exactly two items that point at that opening's drive knob,
  // not at a control of a closed window.
  for (int opening = 0; opening < 3; ++opening)
  {
    ASSERT_NE(mPlug->OpenWindow(nullptr), nullptr);
    EXPECT_EQ(mPlug->GetControlItems().size(), 2u);
    EXPECT_EQ(mPlug->GetControlItems()[1].mControl, mLast->GetControl(4));
    mPlug->CloseWindow();
  }
}

TEST_F(LayoutTest, KnobsShowParameterValuesSetBeforeOpening)
{
  const IParam* drive = mPlug->ParamAt(Harrowbinder::kDrive);
  ASSERT_NE(drive, nullptr);
  // Set before any editor exists, so the knob can only take 0.75 from the parameter when it is
  // created.
  mPlug->SetParameterValue(Harrowbinder::kDrive, 0.75);
  mPlug->OpenWindow(nullptr);
  EXPECT_NEAR(mLast->GetControl(4)->GetValue(), 0.75, 1e-4);
  EXPECT_DOUBLE_EQ(mLast->GetControl(4)->GetValue(), drive->CurrentNormalised());
}

TEST_F(LayoutTest, SnapshotsDrawALaidOutEditorOffscreenWithTheCurrentValues)
{
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  mPlug->SetMakeOffscreenGraphicsFunc(nullptr);
  EXPECT_FALSE(mPlug->RenderEditorSnapshot(1, 1.f, width, height, rgba)) << "no offscreen context";

  mPlug->SetMakeOffscreenGraphicsFunc([this](float scale) { return new OffscreenRecording(*mPlug, scale); });
  mPlug->SetParameterValue(Harrowbinder::kDrive, 0.5);
  ASSERT_TRUE(mPlug->RenderEditorSnapshot(3, 2.f, width, height, rgba));
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(rgba.size(), 1200u * 600u * 4u);
  EXPECT_DOUBLE_EQ(OffscreenRecording::mDriveValue, 0.5);
  EXPECT_EQ(mPlug->GetUI(), nullptr) << "the snapshot's context is gone";

  // The editor then opens at its own size and scale, and a snapshot leaves an open editor alone.
  ASSERT_NE(mPlug->OpenWindow(nullptr), nullptr);
  EXPECT_EQ(mLast->GetDrawScale(), 1.f);
  // With the editor open, a snapshot is refused and GetUI keeps pointing at the open context.
  EXPECT_FALSE(mPlug->RenderEditorSnapshot(1, 1.f, width, height, rgba));
  EXPECT_EQ(mPlug->GetUI(), mLast);
}
