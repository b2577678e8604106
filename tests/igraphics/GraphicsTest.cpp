/*
 * Drives IGraphics through the recording fixture and checks the results. Each test attaches
 * RecordingControls, feeds the editor mouse, key, resize, layer, shadow or SVG calls, and then
 * compares three records with expected text: the controls' event logs, the delegate's event
 * strings and the backend's call log. Frame stands in for the platform timer, so a test must call
 * it after SetDirty before any drawing shows up. Logs are cleared after setup so that only the
 * events under test remain. Expected coordinates assume the fixture's 600 x 300 editor at draw
 * scale 1 unless a test resizes it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GraphicsFixture.h"
#include "ICornerResizerControl.h"
#include "IFPSDisplayControl.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

using GraphicsTest = GraphicsFixture;
} // namespace

TEST_F(GraphicsTest, DirtyRegionsDrawOverlappingControlsInZOrderClipped)
{
  mGraphics.AttachPanelBackground(COLOR_GRAY);
  mGraphics.GetControl(0)->Hide(true);
  RecordingControl* a = Add({0, 0, 100, 100});
  RecordingControl* b = Add({50, 50, 150, 150});
  RecordingControl* far = Add({400, 200, 500, 250});
  // A hidden control covering the whole editor must neither draw nor receive a clip, although it
  // overlaps the dirty area.
  RecordingControl* hidden = Add({0, 0, 600, 300});
  hidden->Hide(true);
  // The first frame draws everything. Its logs and calls are then cleared so the next frame shows
  // only what a's dirtiness causes.
  Frame();
  a->mLog.clear();
  b->mLog.clear();
  far->mLog.clear();
  mGraphics.ClearCalls();

  // SetDirty(false) marks a dirty without publishing a value. b overlaps a's padded rectangle and
  // is redrawn too; far lies outside it and is not.
  a->SetDirty(false);
  Frame();
  EXPECT_EQ(a->mLog, Strings{"Draw"});
  EXPECT_EQ(b->mLog, Strings{"Draw"});
  EXPECT_TRUE(far->mLog.empty());
  EXPECT_TRUE(hidden->mLog.empty());
  // One region, a's rectangle padded and pixel-aligned; the hidden background is drawn first.
  ASSERT_EQ(mGraphics.mClips.size(), 3u);
  EXPECT_EQ(mGraphics.mClips[0], IRECT(-1, -1, 101, 101));
  EXPECT_EQ(mGraphics.mClips[1], IRECT(-1, -1, 101, 101));
  // b's clip is its rectangle padded by one, (49, 49, 151, 151), cut to the region (-1, -1, 101,
  // 101).
  EXPECT_EQ(mGraphics.mClips[2], IRECT(49, 49, 101, 101));
  EXPECT_EQ(mGraphics.Calls("BeginFrame").size(), 1u);
  EXPECT_EQ(mGraphics.mCalls.back(), "EndFrame");

  // Nothing dirty, nothing drawn, no frame.
  mGraphics.ClearCalls();
  // With an empty list, IsDirty reports false, and a direct Draw is expected to record no calls at
  // all, not even BeginFrame.
  IRECTList none;
  EXPECT_FALSE(mGraphics.IsDirty(none));
  mGraphics.Draw(none);
  EXPECT_TRUE(mGraphics.mCalls.empty());
}

TEST_F(GraphicsTest, StrictDrawingUsesOneBoundingRegion)
{
  RecordingControl* a = Add({0, 0, 10, 10});
  RecordingControl* b = Add({100, 100, 110, 110});
  mGraphics.SetStrictDrawing(true);
  Frame();
  EXPECT_EQ(a->mLog, Strings{"Draw"});
  EXPECT_EQ(b->mLog, Strings{"Draw"});
  // Two clips, one per control, each its own rectangle padded by one: (0, 0, 10, 10) becomes (-1,
  // -1, 11, 11).
  ASSERT_EQ(mGraphics.mClips.size(), 2u);
  EXPECT_EQ(mGraphics.mClips[0], IRECT(-1, -1, 11, 11));
  EXPECT_EQ(mGraphics.mClips[1], IRECT(99, 99, 111, 111));
}

TEST_F(GraphicsTest, HitTestingAndMouseOverRules)
{
  mGraphics.AttachPanelBackground(COLOR_GRAY);
  // With the background taking the mouse, a point outside every other control returns its index,
  // 0.
  mGraphics.GetControl(0)->SetIgnoreMouse(false);
  RecordingControl* low = Add({0, 0, 100, 100});
  RecordingControl* high = Add({50, 50, 150, 150});
  // Where two controls overlap, the one attached later, at the higher index, wins.
  EXPECT_EQ(mGraphics.GetMouseControlIdx(60, 60), 2);
  EXPECT_EQ(mGraphics.GetMouseControlIdx(10, 10), 1);
  EXPECT_EQ(mGraphics.GetMouseControlIdx(300, 200), 0);
  high->Hide(true);
  EXPECT_EQ(mGraphics.GetMouseControlIdx(60, 60), 1);
  high->Hide(false);
  // A disabled control is skipped by hit testing unless it asks for mouse events while disabled.
  high->SetDisabled(true);
  EXPECT_EQ(mGraphics.GetMouseControlIdx(60, 60), 1);
  high->SetMouseEventsWhenDisabled(true);
  EXPECT_EQ(mGraphics.GetMouseControlIdx(60, 60), 2);
  high->SetDisabled(false);

  // Mouse-over is off until enabled, and never reaches the background.
  EXPECT_FALSE(mGraphics.OnMouseOver(10, 10, {}));
  EXPECT_TRUE(low->mLog.empty());
  mGraphics.EnableMouseOver(true);
  // (300, 200) is over only the background, which mouse-over skips, so false is returned.
  EXPECT_FALSE(mGraphics.OnMouseOver(300, 200, {}));
  EXPECT_TRUE(mGraphics.OnMouseOver(10, 10, {}));
  EXPECT_EQ(mGraphics.GetMouseOverIdx(), 1);
  // Moving from low to high gives low an Out after its Over and gives high an Over.
  EXPECT_TRUE(mGraphics.OnMouseOver(60, 60, {}));
  EXPECT_EQ(low->mLog, (Strings{"Over", "Out"}));
  EXPECT_EQ(high->mLog, Strings{"Over"});
  EXPECT_TRUE(high->GetMouseIsOver());

  // Leaving the editor clears the hovered control and its over flag.
  mGraphics.OnMouseOut();
  EXPECT_EQ(mGraphics.GetMouseOver(), nullptr);
  EXPECT_FALSE(high->GetMouseIsOver());
}

TEST_F(GraphicsTest, CaptureAndGestureNoticesAroundADrag)
{
  // Bound to parameter 0, so pressing it begins a gesture with the delegate.
  RecordingControl* knob = Add({0, 0, 100, 100}, 0);
  RecordingControl* other = Add({200, 0, 300, 100});

  mGraphics.OnMouseDown({Point(50, 50)});
  EXPECT_EQ(mDelegate.mEvents, Strings{"begin 0"});
  EXPECT_TRUE(mGraphics.ControlIsCaptured(knob));

  // Drags reach the captured control wherever the pointer is; a drag without movement does not.
  mGraphics.OnMouseDrag({Point(250, 50, 5, -3)});
  mGraphics.OnMouseDrag({Point(250, 50, 0, 0)});
  EXPECT_TRUE(other->mLog.empty());

  // The user's hand wins over values from the host.
  knob->SetValueFromDelegate(0.9);
  // While the knob is captured, the host value 0.9 is dropped and the value stays 0.
  EXPECT_EQ(knob->GetValue(), 0.0);

  // The release lands away from the knob yet still reaches it, ends the gesture and frees the
  // capture. After that, host values apply again.
  mGraphics.OnMouseUp({Point(250, 50)});
  EXPECT_EQ(knob->mLog, (Strings{"Down", "Drag 5 -3", "Up"}));
  EXPECT_EQ(mDelegate.mEvents, (Strings{"begin 0", "end 0"}));
  EXPECT_FALSE(mGraphics.ControlIsCaptured());

  knob->SetValueFromDelegate(0.9);
  EXPECT_EQ(knob->GetValue(), 0.9);
}

TEST_F(GraphicsTest, RightClickOpensOnlyANonEmptyContextMenu)
{
  RecordingControl* knob = Add({0, 0, 100, 100}, 0);
  const IMouseMod right(false, true);

  // With no context items a right click does nothing: no Down, no gesture, no menu.
  mGraphics.OnMouseDown({Point(50, 50, 0, 0, right)});
  EXPECT_TRUE(knob->mLog.empty());
  EXPECT_TRUE(mDelegate.mEvents.empty());
  EXPECT_TRUE(mGraphics.Calls("Menu").empty());

  knob->mContextItems = {"Copy", "Paste"};
  mGraphics.mMenuChoice = 1;
  // A choice of 1 makes the recording platform pick the second item. The logged menu has an empty
  // title, hence the two spaces before the item count 2.
  mGraphics.OnMouseDown({Point(50, 50, 0, 0, right)});
  EXPECT_EQ(mGraphics.Calls("Menu"), Strings{"Menu  2"});
  EXPECT_EQ(knob->mLog, Strings{"Context 1"});
  EXPECT_TRUE(mDelegate.mEvents.empty()); // no gesture was begun, so none is ended
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
}

TEST_F(GraphicsTest, AControlMayRemoveItselfWhilePressed)
{
  struct CloseButton : RecordingControl
  {
    using RecordingControl::RecordingControl;
    // Removes itself by its own tag from inside the press handler.
    void OnMouseDown(float, float, const IMouseMod&) override { GetUI()->RemoveControlWithTag(7); }
  };
  mGraphics.AttachControl(new CloseButton(IRECT(0, 0, 10, 10)), 7);
  const auto duplicate = std::make_unique<RecordingControl>(IRECT(0, 0, 1, 1));
  EXPECT_EQ(mGraphics.AttachControl(duplicate.get(), 7), nullptr) << "a duplicate tag attaches nothing";
  mGraphics.OnMouseDown({Point(5, 5)});
  EXPECT_EQ(mGraphics.NControls(), 0);
  EXPECT_EQ(mGraphics.GetControlWithTag(7), nullptr);
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
  // The release arrives after the pressed control is gone; the editor must cope with it.
  mGraphics.OnMouseUp({Point(5, 5)});
}

TEST_F(GraphicsTest, SetDirtyPublishesClampedValuesToTheDelegateAndPeers)
{
  int actions = 0;
  // The action function counts its calls; only SetDirty(true) runs it.
  auto* knob = new RecordingControl(IRECT(0, 0, 10, 10), 0, [&actions](IControl*) { ++actions; });
  mGraphics.AttachControl(knob);
  // Slot 0 is bound to parameter 1 and slot 1 to parameter 0, so only slot 1 follows the knob.
  auto* peer = new RecordingControl(IRECT(20, 0, 30, 10), {1, 0});
  mGraphics.AttachControl(peer);

  // 1.3 is clamped to 1.0 before it is sent. The delegate logs the send and then the UI notice.
  knob->SetValue(1.3);
  knob->SetDirty(true);
  EXPECT_EQ(knob->GetValue(), 1.0);
  EXPECT_EQ(mDelegate.mEvents, (Strings{"send 0 1", "ui 0 3"}));
  EXPECT_EQ(peer->GetValue(1), 1.0); // only the slot bound to the same parameter
  EXPECT_EQ(peer->GetValue(0), 0.0);
  EXPECT_EQ(actions, 1);
  // Normalised 1.0 is the top of Gain's -24..24 dB range, 24.
  EXPECT_DOUBLE_EQ(mDelegate.ParamAt(0)->CurrentValue(), 24.0);

  mDelegate.mEvents.clear();
  // SetDirty(false) still clamps -2 to 0, but it publishes nothing and runs no action.
  knob->SetValue(-2);
  knob->SetDirty(false);
  EXPECT_EQ(knob->GetValue(), 0.0);
  EXPECT_TRUE(mDelegate.mEvents.empty());
  EXPECT_EQ(actions, 1);

  // With no bound parameter, SetDirty(true) runs the action but sends nothing to the delegate.
  auto* unbound = new RecordingControl(IRECT(40, 0, 50, 10), [&actions](IControl*) { ++actions; });
  mGraphics.AttachControl(unbound);
  unbound->SetDirty(true);
  EXPECT_TRUE(mDelegate.mEvents.empty());
  EXPECT_EQ(actions, 2);
}

TEST_F(GraphicsTest, DoubleClickResetsToTheDefaultAndPublishes)
{
  RecordingControl* knob = Add({0, 0, 100, 100}, 0);
  // 0.1 differs from the default, so the reset is visible.
  knob->SetValue(0.1);
  EXPECT_TRUE(mGraphics.OnMouseDblClick(50, 50, {}));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.625); // 6 dB in -24..24
  EXPECT_EQ(mDelegate.mEvents.front(), "send 0 0.625");
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
  // A double click over no control returns false.
  EXPECT_FALSE(mGraphics.OnMouseDblClick(500, 250, {}));
}

TEST_F(GraphicsTest, PromptsOpenAMenuForEnumsAndATextFieldOtherwise)
{
  RecordingControl* mode = Add({0, 0, 100, 20}, 1);
  RecordingControl* gain = Add({0, 50, 100, 70}, 0);

  mode->PromptUserInput(0);
  EXPECT_TRUE(mGraphics.Calls("Menu").empty()) << "prompts are off by default";

  mode->DisablePrompt(false);
  // Control and parameter are both set to B, index 1 of three (normalised 0.5), so the menu should
  // tick item 1.
  mode->SetValueFromDelegate(0.5); // "B"
  mDelegate.ParamAt(1)->StoreNormalised(0.5);
  // Picking item 2, C, sets the value to 1.0 and sends it, followed by a UI notice and a gesture
  // end.
  mGraphics.mMenuChoice = 2;
  mode->PromptUserInput(0);
  ASSERT_EQ(mGraphics.Calls("Menu"), Strings{"Menu Mode 3"});
  EXPECT_TRUE(mGraphics.mLastMenu->IsItemChecked(1));
  EXPECT_FALSE(mGraphics.mLastMenu->IsItemChecked(2));
  EXPECT_EQ(mode->GetValue(), 1.0);
  EXPECT_EQ(mDelegate.mEvents, (Strings{"send 1 1", "ui 1 3", "end 1"}));

  gain->DisablePrompt(false);
  gain->PromptUserInput(0);
  // Text entry for parameter 0, prefilled with the current 6 dB shown as 6.00.
  EXPECT_EQ(mGraphics.Calls("TextEntry"), Strings{"TextEntry 0 7 6.00"});
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), gain);
  // 12 dB in -24..24 normalises to (12 + 24) / 48 = 0.75. Finishing the edit also clears the
  // text-entry control.
  mGraphics.SetControlValueAfterTextEdit("12");
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
}

TEST_F(GraphicsTest, ResizeClampsToTheDelegateLimitsAndSkipsNoChange)
{
  RecordingControl* control = Add({0, 0, 10, 10});
  // Width 100 is raised to the delegate's minimum of 300, and height 2000 is lowered to its
  // maximum of 600. The requested scale of 5 is expected to come out as 2.
  mGraphics.Resize(100, 2000, 5.f);
  EXPECT_EQ(mGraphics.Width(), 300);
  EXPECT_EQ(mGraphics.Height(), 600);
  EXPECT_FLOAT_EQ(mGraphics.GetDrawScale(), 2.f);
  // The delegate is given the size in pixels, 300 x 2 by 600 x 2.
  EXPECT_EQ(mDelegate.mEvents, Strings{"resize 600 1200 1"});
  EXPECT_EQ(mGraphics.Calls("PlatformResize"), Strings{"PlatformResize 1"});
  EXPECT_EQ(control->mLog, Strings{"Resize"});

  mDelegate.mEvents.clear();
  control->mLog.clear();
  // The same size and scale again: no resize is reported and controls get no OnResize.
  mGraphics.Resize(300, 600, 2.f);
  EXPECT_TRUE(mDelegate.mEvents.empty());
  EXPECT_TRUE(control->mLog.empty());
}

TEST_F(GraphicsTest, CornerResizerSizeMode)
{
  mGraphics.AttachCornerResizer(EUIResizerMode::Size, false);
  ICornerResizerControl* resizer = mGraphics.GetCornerResizer();
  ASSERT_NE(resizer, nullptr);
  // The handle sits in the bottom-right corner, 20 by 20.
  EXPECT_EQ(resizer->GetRECT(), IRECT(580, 280, 600, 300));
  mGraphics.AttachCornerResizer(new ICornerResizerControl(mGraphics.GetBounds(), 40.f),
                                EUIResizerMode::Scale);
  EXPECT_EQ(mGraphics.GetCornerResizer(), resizer) << "a second resizer is ignored";

  // Pressing inside the handle starts a resize.
  mGraphics.OnMouseDown({Point(590, 290)});
  EXPECT_TRUE(mGraphics.GetResizingInProcess());
  // Size mode follows the pointer to 700 x 400 at scale 1 and moves the handle to the new corner.
  mGraphics.OnMouseDrag({Point(700, 400, 110, 110)});
  EXPECT_EQ(mGraphics.Width(), 700);
  EXPECT_EQ(mGraphics.Height(), 400);
  EXPECT_FLOAT_EQ(mGraphics.GetDrawScale(), 1.f);
  EXPECT_EQ(resizer->GetRECT(), IRECT(680, 380, 700, 400));
  mGraphics.OnMouseUp({Point(700, 400)});
  EXPECT_FALSE(mGraphics.GetResizingInProcess());

  // Double-clicking the handle brings the editor back to 600 x 300.
  mGraphics.OnMouseDblClick(690, 390, {});
  EXPECT_EQ(mGraphics.Width(), 600);
  EXPECT_EQ(mGraphics.Height(), 300);
}

TEST_F(GraphicsTest, CornerResizerScaleModeKeepsTheSizeAndAConstantHandle)
{
  int layouts = 0;
  mDelegate.SetLayoutFunc([&layouts](IGraphics*) { ++layouts; });
  mGraphics.AttachCornerResizer(EUIResizerMode::Scale, false);
  mGraphics.OnMouseDown({Point(590, 290)});
  // Pointer positions arrive divided by the draw scale, 1 here.
  mGraphics.OnMouseDrag({Point(885, 435, 295, 145)});
  // Scale mode changes the draw scale instead of the size. 1.5 matches both 885 / 590 and 435 /
  // 290.
  EXPECT_FLOAT_EQ(mGraphics.GetDrawScale(), 1.5f);
  EXPECT_EQ(mGraphics.Width(), 600);
  mGraphics.OnMouseUp({Point(885, 435)});
  // A change of scale alone does not call the layout function.
  EXPECT_EQ(layouts, 0);

  mGraphics.Resize(600, 300, 2.f);
  // At scale 2 the handle is 10 units wide, so it stays 20 pixels on screen.
  EXPECT_EQ(mGraphics.GetCornerResizer()->GetRECT(), IRECT(590, 290, 600, 300));

  // With layout-on-resize on, a change of size calls the layout function.
  mGraphics.SetLayoutOnResize(true);
  mGraphics.Resize(700, 300, 2.f);
  EXPECT_EQ(layouts, 1);
}

TEST_F(GraphicsTest, KeysSkipTheBackgroundAndFallBackToTheHandler)
{
  struct KeyControl : RecordingControl
  {
    using RecordingControl::RecordingControl;
    // Accepts only 'A'; any other key is refused.
    bool OnKeyDown(float, float, const IKeyPress& key) override { return key.VK == 'A'; }
  };
  mGraphics.AttachPanelBackground(COLOR_GRAY);
  // The background takes the mouse here, yet keys must still pass over it.
  mGraphics.GetControl(0)->SetIgnoreMouse(false);
  mGraphics.AttachControl(new KeyControl(IRECT(0, 0, 10, 10)));
  Strings handled;
  mGraphics.SetKeyHandlerFunc(
      [&handled](const IKeyPress& key, bool up)
      {
        handled.push_back(std::string(key.utf8) + (up ? " up" : " down"));
        return true;
      });
  // The control handles 'A', so the fallback handler is not called.
  EXPECT_TRUE(mGraphics.OnKeyDown(5, 5, IKeyPress("a", 'A')));
  EXPECT_TRUE(handled.empty());
  // 'B' is refused by the control and falls back to the handler.
  EXPECT_TRUE(mGraphics.OnKeyDown(5, 5, IKeyPress("b", 'B')));
  // (300, 200) is over only the background, which is skipped, so the key-up goes straight to the
  // handler.
  EXPECT_TRUE(mGraphics.OnKeyUp(300, 200, IKeyPress("c", 'C')));
  EXPECT_EQ(handled, (Strings{"b down", "c up"}));
}

TEST_F(GraphicsTest, ShapesBuildTheirPaths)
{
  // Zero radii must produce exactly the path of a plain rectangle.
  mGraphics.PathRoundRect(IRECT(1, 2, 11, 12), 0.f, 0.f, 0.f, 0.f);
  const Strings roundless = mGraphics.mCalls;
  mGraphics.ClearCalls();
  mGraphics.PathRect(IRECT(1, 2, 11, 12));
  EXPECT_EQ(roundless, mGraphics.mCalls);
  EXPECT_EQ(roundless, (Strings{"MoveTo 1 2", "LineTo 11 2", "LineTo 11 12", "LineTo 1 12", "PathClose"}));

  mGraphics.ClearCalls();
  // The arcs show where each radius lands: top-left 2 at (2, 2), top-right 3 at (17, 3),
  // bottom-right 5 at (15, 5) and bottom-left 4 at (4, 6). BLEND_50 gives the fill a weight of
  // 0.5.
  mGraphics.FillRoundRect(COLOR_RED, IRECT(0, 0, 20, 10), 2.f, 3.f, 4.f, 5.f, &BLEND_50);
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"PathClear", "MoveTo 0 2", "Arc 2 2 2 270 360 0", "Arc 17 3 3 0 90 0",
                     "Arc 15 5 5 90 180 0", "Arc 4 6 4 180 270 0", "PathClose", "Fill 0 0"}));
  EXPECT_EQ(mGraphics.mPaints[0].mPattern.GetStop(0).mColor, COLOR_RED);
  EXPECT_FLOAT_EQ(mGraphics.mPaints[0].mWeight, 0.5f);

  mGraphics.ClearCalls();
  // A filled arc starts at its centre, so the closed path is a pie slice.
  mGraphics.FillArc(COLOR_RED, 5, 5, 4, 0, 90);
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"PathClear", "MoveTo 5 5", "Arc 5 5 4 0 90 0", "PathClose", "Fill 0 0"}));

  mGraphics.ClearCalls();
  // A circle starts at its top, (5, 5 - 4 = 1), and sweeps 0..360. It is stroked at thickness 3
  // with a miter limit of 10.
  mGraphics.DrawCircle(COLOR_RED, 5, 5, 4, nullptr, 3.f);
  EXPECT_EQ(mGraphics.mCalls,
            (Strings{"PathClear", "MoveTo 5 1", "Arc 5 5 4 0 360 0", "PathClose", "Stroke 3"}));
  EXPECT_FLOAT_EQ(mGraphics.mPaints[0].mStroke.mMiterLimit, 10.f);
}

TEST_F(GraphicsTest, ALayerIsDrawnWholeWhileOnlyPartOfTheEditorIsRedrawn)
{
  struct Skin : RecordingControl
  {
    using RecordingControl::RecordingControl;
    void Draw(IGraphics& g) override
    {
      // Builds the layer only when it is absent or invalid, then draws the cached one every time.
      if (!g.CheckLayer(mLayer))
      {
        g.StartLayer(this, GetRECT());
        // The clip at layer start, kept to show that it covers the whole control.
        mLayerClip = static_cast<RecordingGraphics&>(g).mClips.back();
        g.FillCircle(COLOR_BLACK, 50, 50, 10);
        mLayer = g.EndLayer();
        mClipAfter = static_cast<RecordingGraphics&>(g).mClips.back();
      }
      g.DrawLayer(mLayer);
    }
    std::unique_ptr<ILayer> mLayer;
    IRECT mLayerClip;
    IRECT mClipAfter;
  };
  auto* skin = new Skin(IRECT(0, 0, 200, 100));
  mGraphics.AttachControl(skin);
  RecordingControl* knob = Add({10, 10, 20, 20});
  Frame();
  ASSERT_TRUE(skin->mLayer);

  // Invalidating the layer forces a rebuild during the next frame, which is dirty only in knob's
  // region.
  skin->mLayer->Invalidate();
  knob->SetDirty(false);
  Frame();
  EXPECT_EQ(skin->mLayerClip, IRECT(0, 0, 200, 100));
  EXPECT_EQ(skin->mClipAfter, IRECT(9, 9, 21, 21)) << "the region's clip returns after the layer";
}

TEST_F(GraphicsTest, LayerSizesAndChecks)
{
  RecordingControl* skin = Add({10, 20, 110, 70});
  // At scale 1.5, layer bitmaps are sized in pixels at 1.5 per unit.
  mGraphics.Resize(600, 300, 1.5f);
  mGraphics.ClearCalls();

  mGraphics.StartLayer(skin, skin->GetRECT().Padded(0.2f));
  // (9.8, 19.8, 110.2, 70.2) aligned at 1.5 pixels a unit: (28/3, 58/3, 332/3, 212/3), whose
  // 101.33 x 51.33 units round up to 102 x 52, or 153 x 78 pixels.
  EXPECT_EQ(mGraphics.Calls("CreateAPIBitmap"), Strings{"CreateAPIBitmap 153 78 1 1.5"});
  ASSERT_NE(mGraphics.GetActiveLayer(), nullptr);
  EXPECT_NEAR(mGraphics.GetActiveLayer()->Bounds().L, 28.f / 3, 1e-5);
  EXPECT_NEAR(mGraphics.GetActiveLayer()->Bounds().B, 212.f / 3, 1e-5);
  std::unique_ptr<ILayer> layer = mGraphics.EndLayer();
  EXPECT_EQ(mGraphics.GetActiveLayer(), nullptr);
  EXPECT_TRUE(mGraphics.CheckLayer(layer));

  mGraphics.ClearCalls();
  // The layer is drawn under the identity matrix, and the 3, 4 translation is restored afterwards.
  mGraphics.PathTransformTranslate(3, 4);
  mGraphics.DrawLayer(layer, &BLEND_25);
  ASSERT_GE(mGraphics.mCalls.size(), 3u);
  EXPECT_EQ(mGraphics.mCalls[mGraphics.mCalls.size() - 3], "Matrix 1 0 0 1 0 0");
  EXPECT_EQ(mGraphics.mCalls[mGraphics.mCalls.size() - 2].rfind("DrawBitmap", 0), 0u);
  EXPECT_EQ(mGraphics.mCalls.back(), "Matrix 1 0 0 1 3 4");

  // Moving the control invalidates its layer.
  skin->SetPosition(20, 20);
  EXPECT_FALSE(mGraphics.CheckLayer(layer));
  EXPECT_TRUE(layer->IsInvalid());
  EXPECT_FALSE(mGraphics.CheckLayer(nullptr));

  mGraphics.StartLayer(skin, skin->GetRECT());
  layer = mGraphics.EndLayer();
  EXPECT_TRUE(mGraphics.CheckLayer(layer));
  mGraphics.Resize(600, 300, 1.f);
  EXPECT_FALSE(mGraphics.CheckLayer(layer)) << "the draw scale changed";
  // Nothing is left on the layer stack after each StartLayer was paired with EndLayer.
  EXPECT_EQ(mGraphics.PopLayer(), nullptr);
}

TEST_F(GraphicsTest, DropShadowBlursAlphaWithTheGaussianKernel)
{
  // A 5 x 5 layer with one opaque pixel in the middle; blur 1 at scale 1 gives size 2, kernel
  // (255, 83), divisor 421. First pass along rows: (83, 255, 83) * 255 / 421 = (50, 154, 50).
  // Second pass along columns: 50 -> (9, 30, 9), 154 -> (30, 93, 30).
  const int expected[5][5] = {
      {0, 0, 0, 0, 0}, {0, 9, 30, 9, 0}, {0, 30, 93, 30, 0}, {0, 9, 30, 9, 0}, {0, 0, 0, 0, 0}};
  mGraphics.StartLayer(nullptr, IRECT(0, 0, 5, 5));
  std::unique_ptr<ILayer> layer = mGraphics.EndLayer();
  // Every byte is 7, then each alpha is cleared; only the centre pixel's alpha is 255.
  mGraphics.mLayerPixels.assign(5 * 5 * 4, 7);
  for (int i = 0; i < 25; ++i)
    mGraphics.mLayerPixels[static_cast<size_t>(i) * 4 + 3] = 0;
  mGraphics.mLayerPixels[(2 * 5 + 2) * 4 + 3] = 255;

  IShadow shadow;
  shadow.mBlurSize = 1.f;
  mGraphics.ApplyLayerDropShadow(layer, shadow);
  // The mask keeps four bytes per pixel: 5 x 5 x 4 = 100.
  ASSERT_EQ(mGraphics.mShadowMask.size(), 100u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
    {
      const size_t pixel = static_cast<size_t>(y * 5 + x) * 4;
      EXPECT_EQ(mGraphics.mShadowMask[pixel + 3], expected[y][x]) << x << "," << y;
      EXPECT_EQ(mGraphics.mShadowMask[pixel], 7) << "colour bytes stay";
    }
}

TEST_F(GraphicsTest, DropShadowBlurHoldsAnEvenValueToTheEndOfARow)
{
  // An opaque 8 x 8 layer, kernel (255, 83) as above: once five equal inputs were read, the output is
  // that input, also where the window runs past the end of a row. Only the first column and row,
  // read before five inputs, fade: 255 * 338 / 421 = 204, then 204 * 338 / 421 = 163.
  mGraphics.StartLayer(nullptr, IRECT(0, 0, 8, 8));
  std::unique_ptr<ILayer> layer = mGraphics.EndLayer();
  // Every byte is 255, so every pixel is opaque.
  mGraphics.mLayerPixels.assign(8 * 8 * 4, 255);
  IShadow shadow;
  shadow.mBlurSize = 1.f;
  mGraphics.ApplyLayerDropShadow(layer, shadow);
  // 8 x 8 x 4 = 256 bytes.
  ASSERT_EQ(mGraphics.mShadowMask.size(), 256u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
    {
      const int expected = (x == 0 && y == 0) ? 163 : (x == 0 || y == 0) ? 204 : 255;
      EXPECT_EQ(mGraphics.mShadowMask[static_cast<size_t>(y * 8 + x) * 4 + 3], expected) << x << "," << y;
    }
}

TEST_F(GraphicsTest, DrawSVGPlacesScalesAndWindsTheImage)
{
  // A 24 x 24 frame with a hole, outlined; half opacity, the stroke at 50 % alpha.
  const std::string text =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
      R"(<path d="M0 0 H24 V24 H0 Z M6 6 H18 V18 H6 Z" fill="#102030" stroke="#ff0000")"
      R"( stroke-opacity="0.5" stroke-width="2" stroke-linejoin="round" opacity="0.5"/></svg>)";
  const ISVG svg =
      mGraphics.LoadSVG("frame.svg", static_cast<const void*>(text.data()), static_cast<int>(text.size()));
  ASSERT_TRUE(svg.IsValid());
  EXPECT_EQ(mGraphics.LoadSVG("frame.svg", static_cast<const void*>("garbage"), 7).GetImage(), svg.GetImage())
      << "cached by name";

  // The target is 48 x 96 for a 24 x 24 image. The expected matrix scales both axes by 2, the
  // smaller of 48 / 24 and 96 / 24, placed at (10, 20), and then returns to identity.
  mGraphics.DrawSVG(svg, IRECT(10, 20, 58, 116));
  EXPECT_EQ(mGraphics.Calls("Matrix"),
            (Strings{"Matrix 1 0 0 1 10 20", "Matrix 2 0 0 2 10 20", "Matrix 1 0 0 1 0 0"}));
  // The outer contour is wound one way and the hole the other.
  EXPECT_EQ(mGraphics.Calls("Winding"), (Strings{"Winding 0", "Winding 1"}));
  EXPECT_EQ(mGraphics.Calls("MoveTo"), (Strings{"MoveTo 0 0", "MoveTo 6 6"}));
  EXPECT_EQ(mGraphics.Calls("PathClose").size(), 2u);
  ASSERT_EQ(mGraphics.mPaints.size(), 2u);
  EXPECT_EQ(mGraphics.mPaints[0].mFill.mFillRule, EFillRule::Preserve);
  EXPECT_TRUE(mGraphics.mPaints[0].mFill.mPreserve);
  // Opacity 0.5 turns the fill's alpha of 255 into 128. For the stroke, stroke-opacity 0.5 times
  // opacity 0.5 gives 255 x 0.25, about 64.
  EXPECT_EQ(mGraphics.mPaints[0].mPattern.GetStop(0).mColor, IColor(128, 0x10, 0x20, 0x30));
  EXPECT_EQ(mGraphics.mPaints[1].mPattern.GetStop(0).mColor, IColor(64, 255, 0, 0));
  EXPECT_FLOAT_EQ(mGraphics.mPaints[1].mThickness, 2.f);
  EXPECT_EQ(mGraphics.mPaints[1].mStroke.mJoinOption, ELineJoin::Round);

  mGraphics.ClearCalls();
  // An invalid SVG draws nothing and records no call.
  mGraphics.DrawSVG(ISVG(), IRECT(0, 0, 10, 10));
  EXPECT_TRUE(mGraphics.mCalls.empty());
}

TEST_F(GraphicsTest, SVGGradientsBecomePatterns)
{
  SVGImage::Paint paint;
  paint.mType = SVGImage::EPaintType::RadialGradient;
  paint.mGradient.mSpread = SVGImage::ESpread::Reflect;
  paint.mGradient.mTransform = IMatrix(0.5, 0, 0, 0.5, -1, -2);
  paint.mGradient.mStops = {{IColor(255, 1, 2, 3), 0.f}, {IColor(100, 4, 5, 6), 1.f}};
  // Opacity 0.5 halves each stop's alpha: 255 becomes 128 and 100 becomes 50.
  const IPattern pattern = IGraphics::GetSVGPattern(paint, 0.5f);
  EXPECT_EQ(pattern.mType, EPatternType::Radial);
  EXPECT_EQ(pattern.mExtend, EPatternExtend::Reflect);
  EXPECT_EQ(pattern.mTransform, paint.mGradient.mTransform);
  ASSERT_EQ(pattern.NStops(), 2);
  EXPECT_EQ(pattern.GetStop(0).mColor, IColor(128, 1, 2, 3));
  EXPECT_EQ(pattern.GetStop(1).mColor, IColor(50, 4, 5, 6));
}

TEST_F(GraphicsTest, RemovingControlsClearsTheirRecords)
{
  mGraphics.EnableMouseOver(true);
  RecordingControl* a = Add({0, 0, 10, 10});
  Add({20, 0, 30, 10});
  mGraphics.OnMouseOver(25, 5, {});
  EXPECT_EQ(mGraphics.GetMouseOverIdx(), 1);
  // Removing the first control moves the hovered one down to index 0.
  mGraphics.RemoveControl(a);
  EXPECT_EQ(mGraphics.GetMouseOverIdx(), 0) << "the index follows the list";
  // The press captures the remaining control. RemoveControls(0) then removes from index 0 on,
  // which must clear both capture and hover.
  mGraphics.OnMouseDown({Point(25, 5)});
  mGraphics.RemoveControls(0);
  EXPECT_EQ(mGraphics.NControls(), 0);
  EXPECT_EQ(mGraphics.GetMouseOver(), nullptr);
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
}

TEST_F(GraphicsTest, ControlGeometryDisablingAndAnimation)
{
  RecordingControl* control = Add({10, 10, 30, 20});
  // x of -10 comes out as 0, and the 20 x 10 size is kept.
  control->SetPosition(-10, 5);
  EXPECT_EQ(control->GetRECT(), IRECT(0, 5, 20, 15));
  EXPECT_EQ(control->GetTargetRECT(), IRECT(0, 5, 20, 15));
  // A width of -1 yields a zero-width rectangle.
  control->SetSize(-1, 4);
  EXPECT_EQ(control->GetRECT(), IRECT(0, 5, 0, 9));
  control->SetDisabled(true);
  // A disabled control draws at blend weight 0.25.
  EXPECT_FLOAT_EQ(control->GetBlend().mWeight, 0.25f);
  control->SetDisabled(false);
  EXPECT_FLOAT_EQ(control->GetBlend().mWeight, 1.f);

  // An animation keeps the control dirty until it ends; then the end action runs.
  int ended = 0;
  control->SetAnimationEndActionFunction([&ended](IControl*) { ++ended; });
  EXPECT_EQ(control->GetAnimationProgress(), 0.0);
  control->SetAnimationFunction(DefaultAnimationFunc);
  // A long duration, so one Animate leaves progress below 1.
  control->StartAnimation(60000);
  // SetClean does not clear dirtiness while an animation runs.
  control->SetClean();
  EXPECT_TRUE(control->IsDirty());
  control->Animate();
  EXPECT_LT(control->GetAnimationProgress(), 1.0);
  EXPECT_EQ(ended, 0);
  // A zero duration makes the next Animate finish at once, run the end action and drop the
  // animation function.
  control->StartAnimation(0);
  control->Animate();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(control->GetAnimationFunction());
}

TEST_F(GraphicsTest, FPSDisplayRecordsFramesAndTakesThePointerFirst)
{
  RecordingControl* below = Add({0, 0, 600, 300});
  mGraphics.ShowFPSDisplay(true);
  ASSERT_NE(mGraphics.GetFPSDisplay(), nullptr);
  Frame();
  Frame();
  EXPECT_GE(mGraphics.GetFPSDisplay()->AverageFrameTime(), 0.f);
  // Nothing else was dirty, yet the display forces a frame each time.
  EXPECT_EQ(mGraphics.Calls("BeginFrame").size(), 2u) << "it redraws every frame";
  // The display is picked before the full-size control beneath it.
  EXPECT_EQ(mGraphics.GetMouseControl(20, 20, false), mGraphics.GetFPSDisplay());
  EXPECT_EQ(mGraphics.GetMouseControl(300, 200, false), below);
  mGraphics.ShowFPSDisplay(false);
  EXPECT_EQ(mGraphics.GetFPSDisplay(), nullptr);
}
