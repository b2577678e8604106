/*
 * Drives a Skin directly on a recording context and checks what it draws for a list of knob items:
 * a shadow disc per knob, cached in a layer, and a caption per item position. The knobs live in
 * mKnobs, and only the skin is attached to the context. Tests clear the recorded calls before the
 * draw they inspect.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HarrowbinderAU.h"
#include "RecordingGraphics.h"
#include "Skin.h"
#include "VTektKnob.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

class SkinTest : public ::testing::Test
{
protected:
  Skin& MakeSkin(std::vector<ControlItem> items)
  {
    auto* skin = new Skin(mGraphics.GetBounds(), std::move(items));
    mGraphics.AttachControl(skin);
    return *skin;
  }
  ControlItem Knob(const IRECT& r, int paramIdx)
  {
    // Kept here instead of attached, so each knob stays alive for the whole fixture without
    // drawing itself.
    mKnobs.push_back(std::make_unique<VTektKnob>(r, paramIdx));
    return {mKnobs.back().get(), 0};
  }
  /** The shadow discs drawn: the arcs of full circles. */
  Strings Discs() const { return mGraphics.Calls("Arc"); }

  std::unique_ptr<Harrowbinder> mPlug{MakePlug(nullptr)};
  RecordingGraphics mGraphics{*mPlug};
  std::vector<std::unique_ptr<VTektKnob>> mKnobs;
};
} // namespace

TEST_F(SkinTest, DiscsInTheLayerAndCaptionsUnderTheKnobsByItemPosition)
{
  // The knob of item 0 is bound to parameter 1, yet its caption is parameter 0's name.
  Skin& skin = MakeSkin({Knob(IRECT(100, 50, 200, 150), 1), Knob(IRECT(300, 20, 340, 60), 0)});
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  // A disc's radius is 0.4 of the knob's width, centred on the knob: a width of 100 gives 40 at
  // (150, 100), and a width of 40 gives 16 at (320, 40). Captions sit 14 units below the bottom
  // edge: 150 + 14 = 164 and 60 + 14 = 74.
  EXPECT_EQ(Discs(), (Strings{"Arc 150 100 40 0 360 0", "Arc 320 40 16 0 360 0"}));
  EXPECT_EQ(mGraphics.Calls("Text"),
            (Strings{"Text Output Gain 150 164 150 164", "Text Drive 320 74 320 74"}));

  // Captions come before the layer, which is composited over them.
  const auto& calls = mGraphics.mCalls;
  const auto lastText = std::find(calls.rbegin(), calls.rend(), "Text Drive 320 74 320 74");
  const auto layer = std::find_if(calls.rbegin(), calls.rend(),
                                  [](const std::string& c) { return c.rfind("DrawBitmap", 0) == 0; });
  ASSERT_NE(layer, calls.rend());
  // These are distances from the end. The last DrawBitmap lies nearer the end than the last
  // caption, so in drawing order the layer comes after it.
  EXPECT_LT(layer - calls.rbegin(), lastText - calls.rbegin());
}

TEST_F(SkinTest, LayerIsBuiltOnceAndRebuiltAfterAScaleOrRectangleChange)
{
  Skin& skin = MakeSkin({Knob(IRECT(100, 50, 200, 150), 0)});
  skin.Draw(mGraphics);
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  skin.Draw(mGraphics);
  // The layer already exists, so these two draws only composite it and draw the captions.
  EXPECT_TRUE(Discs().empty());
  EXPECT_EQ(mGraphics.Calls("Text").size(), 2u) << "captions are drawn every time";
  EXPECT_EQ(mGraphics.Calls("DrawBitmap").size(), 2u);

  // The size stays the same but the draw scale changes, so the cached layer no longer matches and
  // is rebuilt once.
  mGraphics.Resize(600, 300, 2.f);
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  EXPECT_EQ(Discs().size(), 1u) << "after a change of draw scale";
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  EXPECT_TRUE(Discs().empty());

  mGraphics.SetControlBounds(mGraphics.GetControlIdx(&skin), IRECT(0, 0, 500, 250));
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  EXPECT_EQ(Discs().size(), 1u) << "after the skin's rectangle changed";
}

TEST_F(SkinTest, AnEmptyListDrawsNothing)
{
  Skin& skin = MakeSkin({});
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  EXPECT_TRUE(Discs().empty());
  EXPECT_TRUE(mGraphics.Calls("Text").empty());
}

TEST_F(SkinTest, ItemsBeyondTheParametersHaveNoCaption)
{
  Skin& skin = MakeSkin(
      {Knob(IRECT(0, 0, 50, 50), 0), Knob(IRECT(60, 0, 110, 50), 1), Knob(IRECT(120, 0, 170, 50), 1)});
  mGraphics.ClearCalls();
  skin.Draw(mGraphics);
  // All three knobs get discs, but the item at position 2 gets no caption.
  EXPECT_EQ(Discs().size(), 3u);
  EXPECT_EQ(mGraphics.Calls("Text").size(), 2u);
}
