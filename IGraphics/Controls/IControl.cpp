/*
 * Implements the base control, which holds a list of values, each optionally linked to a parameter
 * index that is looked up through the delegate given in SetDelegate. Values stay normalised:
 * SetDirty clamps them to 0 to 1 and marks the control for redrawing. When asked to notify, it
 * also sends each linked value to the delegate, updates peer controls and runs the action
 * function. Values from the delegate are ignored while the control is captured, so they cannot
 * overwrite a drag. Animation is time based: StartAnimation records a start and a duration, and
 * the animation function ends it once progress passes 1.
 */
#include "IControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"
#include "IPopupMenu.h"

namespace iplug::igraphics
{

void EmptyClickActionFunc(IControl*) {}

void DefaultClickActionFunc(IControl* caller)
{
  // A 100 ms animation that only ends: IsDirty stays true while it runs, so the control redraws
  // until DefaultAnimationFunc calls OnEndAnimation.
  caller->SetAnimationFunction(DefaultAnimationFunc);
  caller->StartAnimation(100);
}

void DefaultAnimationFunc(IControl* caller)
{
  // The animation ends once the whole duration has passed; a zero duration gives infinite
  // progress, so it ends on the first call.
  if (caller->GetAnimationProgress() > 1.0)
    caller->OnEndAnimation();
}

void SplashClickActionFunc(IControl* caller)
{
  DefaultClickActionFunc(caller);
}

namespace
{
void ShowBubble(IControl* caller, float x, float y, EDirection direction)
{
  const IParam* param = caller->GetParam();
  IGraphics* ui = caller->GetUI();
  // Without a linked parameter or a graphics context there is nothing to show.
  if (!param || !ui)
    return;
  WDL_String text;
  param->GetDisplayWithLabel(text);
  // The text is the parameter's display with its label, in a box at least 50 by 30.
  ui->ShowBubbleControl(caller, x, y, text.Get(), direction, IRECT(0.f, 0.f, 50.f, 30.f));
}
} // namespace

void ShowBubbleHorizontalActionFunc(IControl* caller)
{
  // The arrow points at the middle of the control's right edge; the vertical variant points at the
  // middle of its top edge.
  ShowBubble(caller, caller->GetRECT().R, caller->GetRECT().CentreY(), EDirection::Horizontal);
}

void ShowBubbleVerticalActionFunc(IControl* caller)
{
  ShowBubble(caller, caller->GetRECT().CentreX(), caller->GetRECT().T, EDirection::Vertical);
}

// A single value slot, linked to paramIdx, or to no parameter when it is -1.
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc)), mVals{{paramIdx, 0.0}}
{
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  // One value slot per listed parameter, in order, so value indexes follow the list.
  for (int paramIdx : params)
    mVals.push_back({paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, IActionFunction actionFunc)
    : IControl(bounds, -1, std::move(actionFunc))
{
}

void IControl::SetDelegate(IGEditorDelegate& delegate, IGraphics& graphics)
{
  mDelegate = &delegate;
  mGraphics = &graphics;
  // Recognisers added before the control joined the graphics are registered now; the hooks then
  // run in init, resize, rescale order.
  for (const auto& gesture : mGestureFuncs)
    graphics.AttachGestureRecognizer(gesture.first);
  OnInit();
  OnResize();
  OnRescale();
}

void IControl::OnGesture(const IGestureInfo& info)
{
  // Only a registered, non-empty function runs; other gesture types are ignored.
  if (const auto found = mGestureFuncs.find(info.type); found != mGestureFuncs.end() && found->second)
    found->second(this, info);
}

IControl& IControl::AttachGestureRecognizer(EGestureType type, IGestureFunc func)
{
  mGestureFuncs[type] = std::move(func);
  // The recogniser is registered at once when the control is already attached; otherwise
  // SetDelegate registers it later.
  if (mGraphics)
    mGraphics->AttachGestureRecognizer(type);
  return *this;
}

template <class Func> void IControl::ForValIdx(int valIdx, Func func)
{
  // A non-negative index applies to that slot only and is ignored when out of range; a negative
  // index applies to every slot.
  if (valIdx >= 0)
  {
    if (valIdx < NVals())
      func(valIdx);
    return;
  }
  for (int v = 0; v < NVals(); ++v)
    func(v);
}

// ---------------------------------------------------------------------------------------------
// Pointer

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Only the right button prompts; on a control with several values GetValIdxForPos gives -1, so
  // nothing is prompted.
  if (mod.R)
    PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  // With one value the position maps to slot 0; with several, -1 resets every slot.
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = true;
  // The control redraws only on the change from out to over, not on every move.
  if (!wasOver)
    SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = false;
  if (wasOver)
    SetDirty(false);
}

// ---------------------------------------------------------------------------------------------
// Values

double IControl::GetValue(int valIdx) const
{
  // Out-of-range indexes, including the -1 meaning all values, read as 0.
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[static_cast<size_t>(valIdx)].mValue : 0.0;
}

int IControl::GetParamIdx(int valIdx) const
{
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[static_cast<size_t>(valIdx)].mParamIdx : -1;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int paramIdx = GetParamIdx(valIdx);
  // Null without a delegate or without a linked parameter.
  return (mDelegate && paramIdx >= 0) ? mDelegate->ParamAt(paramIdx) : nullptr;
}

int IControl::LinkedToParam(int paramIdx) const
{
  // The first slot linked to paramIdx, or -1 when there is none.
  for (int v = 0; v < NVals(); ++v)
    if (mVals[static_cast<size_t>(v)].mParamIdx == paramIdx)
      return v;
  return -1;
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals())
    return;
  mVals[static_cast<size_t>(valIdx)].mParamIdx = paramIdx;
  SetDirty(false);
}

int IControl::GetValIdxForPos(float, float) const
{
  // Every position maps to slot 0 on a single-value control; otherwise the answer is -1, meaning
  // no particular slot.
  return NVals() == 1 ? 0 : -1;
}

void IControl::SetValue(double value, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].mValue = value;
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // While the user holds the control, values from the delegate are dropped so they do not fight
  // the drag.
  if (mGraphics && mGraphics->ControlIsCaptured(this))
    return;
  // Only a real change marks the control dirty, and nothing is sent back to the delegate.
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    // User changes notify, sending the value to the delegate and peers and running the action
    // function.
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  // With one value any index means slot 0; each reset slot takes its parameter's default,
  // normalised.
  if (NVals() == 1)
    valIdx = 0;
  ForValIdx(valIdx,
            [this](int v)
            {
              if (const IParam* param = GetParam(v))
                SetValue(param->NormalisedFromReal(param->GetDefault()), v);
            });
  SetDirty(true, valIdx);
}

void IControl::SetDirty(bool notify, int valIdx)
{
  if (NVals() == 1)
    valIdx = 0;
  // Clamping here keeps every stored value within 0 to 1, whatever the caller set.
  ForValIdx(valIdx, [this](int v) { SetValue(std::clamp(GetValue(v), 0.0, 1.0), v); });
  mDirty = true;
  if (!notify)
    return;
  ForValIdx(valIdx,
            [this](int v)
            {
              const int paramIdx = GetParamIdx(v);
              // Unlinked slots, and controls without a delegate, send nothing.
              if (paramIdx < 0 || !mDelegate)
                return;
              mDelegate->SendParameterValueFromUI(paramIdx, GetValue(v));
              if (mGraphics)
                mGraphics->UpdatePeers(this, v);
            });
  // The action function runs once per notifying call, after all values were sent, even when no
  // slot is linked.
  if (mActionFunc)
    mActionFunc(this);
}

bool IControl::IsDirty()
{
  // A running animation keeps the control dirty every frame.
  return mAnimationFunc ? true : mDirty;
}

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx,
                           double step, double low, double high)
{
  // Vertical runs bottom to top: for bounds from 100 to 200, y 125 gives 1 - 0.25 = 0.75.
  const double along = direction == EDirection::Vertical ? 1.0 - (y - bounds.T) / bounds.Height()
                                                         : (x - bounds.L) / bounds.Width();
  double value = low + std::clamp(along, 0.0, 1.0) * (high - low);
  // The value rounds to the nearest step: low 0, high 10, step 2 and along 0.35 give 3.5, then
  // round(1.75) * 2 = 4. SetDirty afterwards clamps the result to 0 to 1.
  if (step > 0.0)
    value = std::round(value / step) * step;
  ForValIdx(valIdx, [&](int v) { SetValue(value, v); });
  SetDirty(true, valIdx);
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  if (!menu || valIdx < 0 || mDisablePrompt)
    return;
  if (const IParam* param = GetParam(valIdx))
    SetValueFromUserInput(param->NormalisedFromReal(menu->GetChosenItemIdx()), valIdx);
}

// ---------------------------------------------------------------------------------------------
// Prompts

void IControl::PromptUserInput(int valIdx)
{
  if (valIdx < 0 || !GetParam(valIdx) || mDisablePrompt)
    return;
  const IParam* param = GetParam(valIdx);
  // Parameters with display texts prompt over the whole control; others get a 40 by 16 box centred
  // on it.
  const IRECT bounds = param->NDisplayTexts() ? mRECT
                                              : IRECT(mRECT.CentreX() - 20.f, mRECT.CentreY() - 8.f,
                                                      mRECT.CentreX() + 20.f, mRECT.CentreY() + 8.f);
  PromptUserInput(bounds, valIdx);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  if (valIdx < 0 || !GetParam(valIdx) || mDisablePrompt || !mGraphics)
    return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
  SetDirty(false);
}

// ---------------------------------------------------------------------------------------------
// Appearance and geometry

void IControl::DrawPTHighlight(IGraphics& g)
{
  if (mPTisHighlighted)
    g.FillCircle(mPTHighlightColor, mRECT.R - 5.f, mRECT.T + 5.f, 2.f);
}

void IControl::SetPTParameterHighlight(bool isHighlighted, int color)
{
  static constexpr IColor COLORS[] = {COLOR_RED, COLOR_BLUE, COLOR_GREEN, COLOR_YELLOW};
  mPTisHighlighted = isHighlighted;
  // Colour indexes 0 to 3 pick red, blue, green or yellow, and any other index falls back to red.
  mPTHighlightColor = (color >= 0 && color < 4) ? COLORS[color] : COLOR_RED;
  SetDirty(false);
}

void IControl::SetPosition(float x, float y)
{
  // Negative positions clamp to 0, and the target rectangle moves by the same offset, so it keeps
  // its place relative to the control.
  x = std::max(x, 0.f);
  y = std::max(y, 0.f);
  const float dx = x - mRECT.L;
  const float dy = y - mRECT.T;
  mRECT = mRECT.Shifted(dx, dy);
  mTargetRECT = mTargetRECT.Shifted(dx, dy);
  mMouseIsOver = false;
  OnResize();
}

void IControl::SetSize(float width, float height)
{
  mRECT = {mRECT.L, mRECT.T, mRECT.L + std::max(width, 0.f), mRECT.T + std::max(height, 0.f)};
  // Unlike SetPosition, resizing resets the target rectangle to the drawn one.
  mTargetRECT = mRECT;
  mMouseIsOver = false;
  OnResize();
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  mDisabled = disable;
  // A disabled control draws at blend weight 0.25, and enabling it restores 1.
  mBlend.mWeight = disable ? 0.25f : 1.f;
  SetDirty(false);
}

// ---------------------------------------------------------------------------------------------
// Animation

double IControl::NowMs()
{
  using namespace std::chrono;
  // steady_clock is monotonic, so progress ignores wall-clock changes; nanoseconds divided by 1e6
  // give milliseconds with a fraction.
  return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) /
         1e6;
}

void IControl::StartAnimation(int durationMs)
{
  // Only the start and duration are set here; without an animation function, progress stays 0.
  mAnimationStartTime = NowMs();
  mAnimationDuration = durationMs;
}

void IControl::Animate()
{
  if (mAnimationFunc)
    mAnimationFunc(this);
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc)
    return 0.0;
  if (mAnimationDuration <= 0.0)
    return std::numeric_limits<double>::infinity();
  // 150 ms after starting a 100 ms animation, progress is 1.5.
  return (NowMs() - mAnimationStartTime) / mAnimationDuration;
}

void IControl::OnEndAnimation()
{
  // Clearing the function first ends the redraw that IsDirty forces.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndActionFunc)
    mAnimationEndActionFunc(this);
}

} // namespace iplug::igraphics
