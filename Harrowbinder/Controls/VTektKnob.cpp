/*
 * Draws a rotary knob from cached gradients and its normalised value, and changes that value
 * through vertical drags and the mouse wheel. CreatePatterns shades the rim and face once, from
 * the rectangle the knob is made with. Draw maps the value to an angle between -150 and 150
 * degrees, used for both the arc and the pointer. A drag builds on mDragValue, which is taken from
 * the value at mouse-down.
 */
#include "VTektKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "IGraphics.h"
#include "IParam.h"

using namespace iplug;
using namespace iplug::igraphics;

VTektKnob::VTektKnob(const IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx)
{
  CreatePatterns();
}

void VTektKnob::CreatePatterns()
{
  const IRECT& r = GetRECT();
  const float cx = (r.L + r.R) / 2.f;
  // Both gradients run from the top of the bounds to the bottom, lighter at the top.
  mRimPattern = IPattern::CreateLinearGradient(
      cx, r.T, cx, r.B, {{IColor(255, 250, 250, 250), 0.f}, {IColor(255, 190, 190, 190), 1.f}});
  mFacePattern = IPattern::CreateLinearGradient(
      cx, r.T, cx, r.B, {{IColor(255, 230, 230, 230), 0.f}, {IColor(255, 220, 220, 220), 1.f}});
}

void VTektKnob::Draw(IGraphics& g)
{
  const IRECT& bounds = GetRECT();
  const float cx = (bounds.L + bounds.R) / 2.f;
  const float cy = (bounds.T + bounds.B) / 2.f;
  const float w = bounds.R - bounds.L;
  const float r = w / 2.f;
  IFillOptions fill;
  fill.mFillRule = EFillRule::Winding;
  fill.mPreserve = true;

  g.PathClear();
  g.PathCircle(cx, cy, 0.9f * r);
  g.PathFill(mRimPattern, fill);
  g.PathClear();
  g.PathCircle(cx, cy, 0.8f * r);
  g.PathFill(mFacePattern, fill);

  // Value 0 gives -150 degrees, 0.5 gives 0 and 1 gives 150; the arc spans from -150 to this angle
  // at a radius of 0.45 of the width.
  const float angle = static_cast<float>(GetValue(0)) * 300.f - 150.f;
  g.DrawArc(ARC_COLOR, cx, cy, 0.45f * w, -150.f, angle, nullptr, 4.f);

  // Converts the angle to radians so that sine and cosine give the pointer's offset. Angle 0 gives
  // theta = -pi, so sine 0 and cosine -1 point straight up; angle -150 gives -pi/6, which points
  // down and to the left.
  const float theta = ((angle + 180.f) / -360.f) * std::numbers::pi_v<float> * 2.f;
  const float sine = std::sin(theta);
  const float cosine = std::cos(theta);
  // The pointer runs from 0.2 to 0.37 of the width out from the centre, with a small dot at each
  // end.
  const float x1 = cx + 0.2f * w * sine;
  const float y1 = cy + 0.2f * w * cosine;
  const float x2 = cx + 0.37f * w * sine;
  const float y2 = cy + 0.37f * w * cosine;
  g.DrawLine(POINTER_COLOR, x1, y1, x2, y2, nullptr, 3.f);
  g.FillCircle(POINTER_COLOR, x1, y1, 1.5f);
  g.FillCircle(POINTER_COLOR, x2, y2, 1.5f);
}

// The base's right-button prompt is not run: the context handles right presses on bound controls.
void VTektKnob::OnMouseDown(float, float, const IMouseMod&)
{
  GetUI()->HideMouseCursor(true, true);
  // Starting from the current value lets a drag add up in float rather than reading back each
  // SetValue.
  mDragValue = static_cast<float>(GetValue(0));
}

void VTektKnob::OnMouseUp(float, float, const IMouseMod&)
{
  GetUI()->HideMouseCursor(false, true);
}

// The drag value itself is clamped, so reversing at an end moves the knob back at once.
void VTektKnob::OnMouseDrag(float, float, float, float dY, const IMouseMod& mod)
{
  const float gearing = (mod.S || mod.C) ? mDragGearing * FINE_FACTOR : mDragGearing;
  const IRECT& r = GetRECT();
  // T - B is negative, so an upward drag (negative dY) raises the value. On a 60-unit knob, moving
  // 60 units up adds 1/7, about 0.143, or 1/70 with Shift or Control.
  mDragValue = std::clamp(mDragValue + (dY / (r.T - r.B)) / gearing, 0.f, 1.f);
  SetValue(mDragValue, 0);
  SetDirty(true);
}

void VTektKnob::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  double v = GetValue(0);
  const IParam* param = GetParam(0);
  // Without a parameter, or for an unstepped or zero-step one, each wheel unit moves a fixed
  // fraction: d = 1 adds 0.01, or 0.001 with Shift or Control.
  if (!param || !param->GetStepped() || !(param->GetStep() > 0.0))
    v += d * ((mod.S || mod.C) ? FINE_WHEEL_STEP : WHEEL_STEP);
  else if (d != 0.f)
    v = StepParam(*param, v, d);
  SetValue(v, 0);
  SetDirty(true);
}

double VTektKnob::StepParam(const IParam& param, double v, float d)
{
  const double step = param.GetStep();
  // Example: for a linear range of 0 to 10 with step 1, v = 0.5 is real 5; a step up gives 6,
  // returned as 0.6.
  const double real = param.RealFromNormalised(v) + (d > 0.f ? step : -step);
  return param.NormalisedFromReal(real);
}
