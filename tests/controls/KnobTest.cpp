/*
 * Checks VTektKnob's drawing and mouse handling against a recording graphics context, which logs
 * drawing and cursor calls as text, and a recording delegate, which logs host notifications as
 * begin, send and end strings. Drawing tests build a knob on its own and call Draw directly, then
 * match the logged MoveTo, Arc, LineTo and Stroke calls. Interaction tests attach the knob through
 * the fixture, so the graphics routes press, drag, wheel and double-click events to it. The
 * fixture declares the delegate before the graphics because the graphics is built from it, and
 * members initialise in declaration order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RecordingGraphics.h"
#include "VTektKnob.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

// Prints a float in %g form, so expected call text can be built from measured coordinates in the
// same form as the recorded calls.
std::string Format(float value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// IMouseMod(true) sets only the left button, so the default is a plain left-button event; dX and
// dY carry the drag delta.
IMouseInfo Point(float x, float y, float dX = 0.f, float dY = 0.f, IMouseMod mod = IMouseMod(true))
{
  return {x, y, dX, dY, mod};
}

class KnobTest : public ::testing::Test
{
protected:
  // AttachControl hands the knob to the graphics, which owns it from then on and routes mouse
  // events to it.
  VTektKnob* Add(const IRECT& r, int paramIdx = 0)
  {
    auto* knob = new VTektKnob(r, paramIdx);
    mGraphics.AttachControl(knob);
    return knob;
  }

  /** Press at the knob's centre, drag by (0, dY) in `steps` moves, release. */
  void Drag(VTektKnob& knob, float dY, int steps = 1, IMouseMod mod = IMouseMod(true))
  {
    // Every event stays at the centre, so only the dY deltas move the knob. The drag is split into
    // equal moves so a test can count one send per move.
    const float x = knob.GetRECT().CentreX();
    const float y = knob.GetRECT().CentreY();
    mGraphics.OnMouseDown({Point(x, y, 0, 0, mod)});
    for (int i = 0; i < steps; ++i)
      mGraphics.OnMouseDrag({Point(x, y, 0, dY / steps, mod)});
    mGraphics.OnMouseUp({Point(x, y, 0, 0, mod)});
  }

  RecordingDelegate mDelegate;
  RecordingGraphics mGraphics{mDelegate};
};
} // namespace

TEST_F(KnobTest, DrawsRimFaceArcAndPointerFromTheWidth)
{
  struct Case
  {
    double value;
    Strings arc;
    float pointerX, pointerY; // outer end, relative to the centre, in widths
  };
  // The value arc runs from -150 degrees to -150 + 300 × value, so 0.5 ends at 0. The pointer's
  // outer end sits 0.37 widths out along that angle; at value 0 that is (0.37 sin(-150°), -0.37
  // cos(-150°)) = (-0.185, 0.3204).
  const Case cases[] = {
      {0.0, {"Arc 50 50 45 -150 -150 0"}, -0.185f, 0.3204f},
      {0.5, {"Arc 50 50 45 -150 0 0"}, 0.f, -0.37f},
      {1.0, {"Arc 50 50 45 -150 150 0"}, 0.185f, 0.3204f},
  };
  for (const Case& c : cases)
  {
    VTektKnob knob(IRECT(0, 0, 100, 100), 0);
    knob.SetValue(c.value);
    mGraphics.ClearCalls();
    knob.Draw(mGraphics);
    const Strings moves = mGraphics.Calls("MoveTo");
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves[0], "MoveTo 50 5") << "rim disc of radius 45";
    EXPECT_EQ(moves[1], "MoveTo 50 10") << "face disc of radius 40";
    Strings arcs = mGraphics.Calls("Arc");
    // The first two arcs are the rim and face discs and the last two are the pointer's end caps,
    // so the slice between them is just the value arc.
    EXPECT_EQ(Strings(arcs.begin() + 2, arcs.end() - 2), c.arc) << c.value;
    EXPECT_EQ(mGraphics.Calls("Stroke"), (Strings{"Stroke 4", "Stroke 3"}));

    float x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(moves[2].c_str(), "MoveTo %f %f", &x1, &y1), 2);
    ASSERT_EQ(std::sscanf(mGraphics.Calls("LineTo")[0].c_str(), "LineTo %f %f", &x2, &y2), 2);
    EXPECT_NEAR(std::hypot(x1 - 50.f, y1 - 50.f), 20.f, 1e-3f) << "pointer starts 0.2 widths out";
    EXPECT_NEAR(x2 - 50.f, 100.f * c.pointerX, 1e-2f) << c.value;
    EXPECT_NEAR(y2 - 50.f, 100.f * c.pointerY, 1e-2f) << c.value;
    // Rounded ends: discs of radius 1.5 at both ends of the pointer.
    EXPECT_EQ(moves[3], "MoveTo " + Format(x1) + " " + Format(y1 - 1.5f));
    EXPECT_EQ(arcs.back(), "Arc " + Format(x2) + " " + Format(y2) + " 1.5 0 360 0");
  }
}

TEST_F(KnobTest, PatternsShadeTopToBottomOfTheConstructedRectangle)
{
  VTektKnob knob(IRECT(10, 20, 110, 120), 0);
  knob.Draw(mGraphics);
  ASSERT_GE(mGraphics.mPaints.size(), 2u);
  const IPattern& rim = mGraphics.mPaints[0].mPattern;
  const IPattern& face = mGraphics.mPaints[1].mPattern;
  EXPECT_EQ(rim.mType, EPatternType::Linear);
  EXPECT_EQ(rim.GetStop(0).mColor, IColor(255, 250, 250, 250));
  EXPECT_EQ(rim.GetStop(1).mColor, IColor(255, 190, 190, 190));
  EXPECT_EQ(face.GetStop(0).mColor, IColor(255, 230, 230, 230));
  EXPECT_EQ(face.GetStop(1).mColor, IColor(255, 220, 220, 220));
  EXPECT_TRUE(mGraphics.mPaints[0].mFill.mPreserve);
  EXPECT_EQ(mGraphics.mPaints[0].mFill.mFillRule, EFillRule::Winding);

  // Later moves of the knob keep the shading where it was made.
  const IPattern before = rim;
  knob.SetRECT(IRECT(200, 200, 300, 300));
  mGraphics.ClearCalls();
  knob.Draw(mGraphics);
  // The gradients are fixed to the rectangle given at construction. After SetRECT the rim moves to
  // centre (250, 250) with its top at 205, but the pattern's vertical offset stays where it was.
  EXPECT_EQ(mGraphics.mPaints[0].mPattern.mTransform.mTY, before.mTransform.mTY);
  EXPECT_EQ(mGraphics.Calls("MoveTo")[0], "MoveTo 250 205");
}

TEST_F(KnobTest, OnlyTheWidthSetsTheSize)
{
  // In a 100 by 40 rectangle, the radius of 45 comes from the width, and on a vertical centre of
  // 20 it puts the rim's top at -25.
  VTektKnob knob(IRECT(0, 0, 100, 40), 0);
  knob.Draw(mGraphics);
  EXPECT_EQ(mGraphics.Calls("MoveTo")[0], "MoveTo 50 -25") << "the rim overflows a flat rectangle";
}

TEST_F(KnobTest, DragGearingHidesTheCursorAndTellsTheHost)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100));
  knob->SetValue(0.25);
  mDelegate.mEvents.clear();
  Drag(*knob, -100.f);
  // A 100-pixel upward drag raises the value by 1/7, so the full range takes 700 pixels; the fine
  // modifiers below make it 7000.
  EXPECT_NEAR(knob->GetValue(), 0.25 + 1.0 / 7.0, 1e-6);
  EXPECT_EQ(mDelegate.mEvents.front(), "begin 0");
  EXPECT_EQ(mDelegate.mEvents.back(), "end 0");
  // The cursor is hidden on press and shown again on release.
  EXPECT_EQ(mGraphics.Calls("HideCursor"), (Strings{"HideCursor 1 1", "HideCursor 0 1"}));

  // Shift and then control, each with the left button, are the two fine modifiers.
  for (IMouseMod fine : {IMouseMod(true, false, true), IMouseMod(true, false, false, true)})
  {
    knob->SetValue(0.25);
    Drag(*knob, -100.f, 1, fine);
    EXPECT_NEAR(knob->GetValue(), 0.25 + 1.0 / 70.0, 1e-6);
  }

  knob->SetValue(0.5);
  mDelegate.mEvents.clear();
  Drag(*knob, 50.f, 5);
  EXPECT_NEAR(knob->GetValue(), 0.5 - 0.5 / 7.0, 1e-6) << "down lowers; each press re-reads the value";
  // Five moves of 10 pixels down lower the value by 50/700 in total and give one send notification
  // per move.
  EXPECT_EQ(std::count_if(mDelegate.mEvents.begin(), mDelegate.mEvents.end(),
                          [](const std::string& e) { return e.rfind("send 0", 0) == 0; }),
            5);
}

TEST_F(KnobTest, DragClampsAtBothEndsWithoutADeadZone)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100));
  knob->SetValue(0.9);
  const float x = 50.f;
  mGraphics.OnMouseDown({Point(x, 50)});
  // From 0.9, moving 700 pixels up would reach 1.9, which clamps to 1. The next 70 pixels down
  // then give 0.9 at once, so the overshoot is not stored and there is no dead zone to cross.
  mGraphics.OnMouseDrag({Point(x, 50, 0, -700.f)});
  EXPECT_EQ(knob->GetValue(), 1.0);
  mGraphics.OnMouseDrag({Point(x, 50, 0, 70.f)});
  EXPECT_NEAR(knob->GetValue(), 0.9, 1e-6) << "reversing moves back at once";
  mGraphics.OnMouseDrag({Point(x, 50, 0, 2000.f)});
  EXPECT_EQ(knob->GetValue(), 0.0);
  // After clamping at 0, 14 pixels up give 14/700 = 0.02.
  mGraphics.OnMouseDrag({Point(x, 50, 0, -14.f)});
  EXPECT_NEAR(knob->GetValue(), 0.02, 1e-6);
  mGraphics.OnMouseUp({Point(x, 50)});
  // After release, the delegate's parameter holds the real value that matches the knob's
  // normalised value.
  EXPECT_EQ(mDelegate.ParamAt(0)->CurrentValue(), mDelegate.ParamAt(0)->RealFromNormalised(knob->GetValue()));
}

TEST_F(KnobTest, WheelStepsAndClamps)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100));
  struct Case
  {
    double start;
    float d;
    IMouseMod mod;
    double expected;
  };
  // One wheel unit moves the value by 0.01, or by 0.001 with shift or control. So 0.995 + 0.01
  // clamps to 1, and 0.005 - 0.01 clamps to 0.
  const Case cases[] = {
      {0.5, 1.f, IMouseMod(), 0.51},
      {0.5, -2.f, IMouseMod(), 0.48},
      {0.5, 1.f, IMouseMod(false, false, true), 0.501},
      {0.5, 1.f, IMouseMod(false, false, false, true), 0.501},
      {0.995, 1.f, IMouseMod(), 1.0},
      {0.005, -1.f, IMouseMod(), 0.0},
  };
  for (const Case& c : cases)
  {
    knob->SetValue(c.start);
    mDelegate.mEvents.clear();
    mGraphics.OnMouseWheel(50, 50, c.mod, c.d);
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-9) << c.start << " " << c.d;
    ASSERT_FALSE(mDelegate.mEvents.empty());
    // Every case, clamped ones included, must notify the host first with a send.
    EXPECT_EQ(mDelegate.mEvents[0].rfind("send 0", 0), 0u);
  }
}

TEST_F(KnobTest, WheelOnASteppedParameterMovesOneStep)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100), 1); // "Mode": A, B, C
  const IParam& mode = *mDelegate.ParamAt(1);
  // The wheel moves this stepped parameter by one real step rather than 0.01 of the normalised
  // range. It clamps at the top real value of 2, and a zero delta leaves it alone.
  knob->SetValue(mode.NormalisedFromReal(1.0));
  mGraphics.OnMouseWheel(50, 50, IMouseMod(), 1.f);
  EXPECT_EQ(mode.RealFromNormalised(knob->GetValue()), 2.0);
  mGraphics.OnMouseWheel(50, 50, IMouseMod(), 1.f);
  EXPECT_EQ(mode.RealFromNormalised(knob->GetValue()), 2.0) << "clamped at the maximum";
  mGraphics.OnMouseWheel(50, 50, IMouseMod(), -1.f);
  EXPECT_EQ(mode.RealFromNormalised(knob->GetValue()), 1.0);
  mGraphics.OnMouseWheel(50, 50, IMouseMod(), 0.f);
  EXPECT_EQ(mode.RealFromNormalised(knob->GetValue()), 1.0);
}

TEST_F(KnobTest, DoubleClickResetsToTheDefaultAndTellsTheHost)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100));
  knob->SetValue(0.1);
  mDelegate.mEvents.clear();
  mGraphics.OnMouseDblClick(50, 50, IMouseMod(true));
  // Parameter 0's default is 6.0 in real units. The knob takes its normalised form, and the host
  // is told through a send event printed with %g.
  const double expected = mDelegate.ParamAt(0)->NormalisedFromReal(6.0);
  EXPECT_DOUBLE_EQ(knob->GetValue(), expected);
  EXPECT_EQ(mDelegate.ParamAt(0)->CurrentValue(), 6.0);
  char send[64];
  std::snprintf(send, sizeof(send), "send 0 %g", expected);
  EXPECT_NE(std::find(mDelegate.mEvents.begin(), mDelegate.mEvents.end(), send), mDelegate.mEvents.end());
}

TEST_F(KnobTest, RightPressNeverReachesTheKnob)
{
  VTektKnob* knob = Add(IRECT(0, 0, 100, 100));
  knob->SetValue(0.3);
  mGraphics.ClearCalls();
  // IMouseMod(false, true) is a right-button press; the knob's value stays unchanged and the
  // cursor is never hidden.
  mGraphics.OnMouseDown({Point(50, 50, 0, 0, IMouseMod(false, true))});
  mGraphics.OnMouseDrag({Point(50, 50, 0, -50.f, IMouseMod(false, true))});
  mGraphics.OnMouseUp({Point(50, 50, 0, 0, IMouseMod(false, true))});
  EXPECT_EQ(knob->GetValue(), 0.3);
  EXPECT_TRUE(mGraphics.Calls("HideCursor").empty());
}
