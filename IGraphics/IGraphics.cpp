// The control list, the drawing loop, event routing, resizing and prompts. Drawing operations are
// in IGraphicsDrawing.cpp, resource loading in IGraphicsResources.cpp.
#include "IGraphics.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>

#include "IBitmapControl.h"
#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "IFPSDisplayControl.h"
#include "IGEditorDelegate.h"
#include "IPanelControl.h"
#include "IParam.h"
#include "IPopupMenuControl.h"
#include "ISVGControl.h"
#include "ITextEntryControl.h"

namespace iplug::igraphics
{

// ---------------------------------------------------------------------------------------------
// Controls

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  // A tag that is already taken makes this return null. The control is then neither attached nor
  // deleted here. A tag of -1 is never recorded.
  if (tag != -1 && !mCtrlTags.emplace(tag, control).second)
    return nullptr;
  control->SetDelegate(mDelegate, *this);
  control->SetGroup(group);
  mControls.Add(control);
  control->OnAttached();
  return control;
}

void IGraphics::AttachPanelBackground(const IPattern& pattern)
{
  InsertBackground(new IPanelControl(GetBounds(), pattern));
}

void IGraphics::AttachBackground(const char* fileName)
{
  InsertBackground(new IBitmapControl(GetBounds(), LoadBitmap(fileName)));
}

void IGraphics::AttachSVGBackground(const char* fileName)
{
  InsertBackground(new ISVGControl(GetBounds(), LoadSVG(fileName)));
}

void IGraphics::InsertBackground(IControl* background)
{
  // A background goes to index 0 with no tag and ignores the mouse. OnAttached is not called for
  // it.
  background->SetIgnoreMouse(true);
  background->SetDelegate(mDelegate, *this);
  mControls.Insert(0, background);
}

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  AttachCornerResizer(new ICornerResizerControl(GetBounds(), size, color, mouseOverColor, dragColor), mode,
                      layoutOnResize);
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode, bool layoutOnResize)
{
  // Ownership passes in either case: when a resizer already exists, the new one is deleted and the
  // old one is kept.
  if (mCornerResizer)
  {
    delete control;
    return;
  }
  mCornerResizer.reset(control);
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  control->SetDelegate(mDelegate, *this);
}

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT& bounds)
{
  if (mPopupMenuControl)
    return;
  mPopupMenuControl = std::make_unique<IPopupMenuControl>(text, bounds);
  mPopupMenuControl->SetDelegate(mDelegate, *this);
}

void IGraphics::RemovePopupMenuControl()
{
  if (!mPopupMenuControl)
    return;
  mPopupMenuControl->CloseMenu();
  ForgetControl(mPopupMenuControl.get());
  // The invalidation is queued before the control goes, so the next frame repaints the area it
  // covered.
  InvalidateRegion(mPopupMenuControl->GetRECT());
  mPopupMenuControl.reset();
}

void IGraphics::AttachTextEntryControl()
{
  if (mTextEntryControl)
    return;
  mTextEntryControl = std::make_unique<ITextEntryControl>();
  mTextEntryControl->SetDelegate(mDelegate, *this);
}

void IGraphics::RemoveTextEntryControl()
{
  if (!mTextEntryControl)
    return;
  mTextEntryControl->DismissEdit();
  ForgetControl(mTextEntryControl.get());
  InvalidateRegion(mTextEntryControl->GetRECT());
  mTextEntryControl.reset();
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  AttachBubbleControl(new IBubbleControl(text));
}

void IGraphics::AttachBubbleControl(IBubbleControl* control)
{
  control->SetDelegate(mDelegate, *this);
  mBubbleControls.Add(control);
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  const auto found = mCtrlTags.find(tag);
  return found == mCtrlTags.end() ? nullptr : found->second;
}

// Drops every record that names the control, before it is deleted.
void IGraphics::ForgetControl(IControl* control)
{
  if (ControlIsCaptured(control))
    ReleaseMouseCapture();
  if (control == mMouseOver)
  {
    mMouseOver = nullptr;
    mMouseOverIdx = -1;
  }
  // An open prompt of the control closes: its result would have nowhere to go.
  if (control == mInTextEntry)
  {
    mInTextEntry = nullptr;
    if (mTextEntryControl)
      mTextEntryControl->DismissEdit();
  }
  if (control == mInPopupMenu)
  {
    mInPopupMenu = nullptr;
    if (mPopupMenuControl)
      mPopupMenuControl->CloseMenu();
  }
  for (int i = 0; i < mBubbleControls.GetSize(); ++i)
    if (mBubbleControls.Get(i)->GetCaller() == control)
      mBubbleControls.Get(i)->Dismiss();
  // Every tag that maps to this control is removed, not just the first one.
  std::erase_if(mCtrlTags, [control](const auto& entry) { return entry.second == control; });
}

void IGraphics::RemoveControl(IControl* control)
{
  if (!control || mControls.Find(control) < 0)
    return;
  ForgetControl(control);
  mControls.DeletePtr(control, true);
  // Removing a control shifts every later index down by one, so the hover index is looked up
  // again.
  mMouseOverIdx = mControls.Find(mMouseOver);
  SetAllControlsDirty();
}

void IGraphics::RemoveControls(int fromIdx)
{
  // Deleting from the end keeps the lower indices valid during the loop. A negative fromIdx counts
  // as 0.
  for (int i = NControls() - 1; i >= std::max(fromIdx, 0); --i)
  {
    ForgetControl(GetControl(i));
    mControls.Delete(i, true);
  }
  mMouseOverIdx = mControls.Find(mMouseOver);
  SetAllControlsDirty();
}

void IGraphics::RemoveAllControls()
{
  ReleaseMouseCapture();
  DeleteAllControls();
}

// No virtual calls: the destructor uses it.
void IGraphics::DeleteAllControls()
{
  // Each record that points at a control is cleared before any control is deleted.
  mCapturedMap.clear();
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  mCornerResizer.reset();
  mFPSDisplay.reset();
  mTextEntryControl.reset();
  mPopupMenuControl.reset();
  mBubbleControls.Empty(true);
  mControls.Empty(true);
  mCtrlTags.clear();
}

void IGraphics::SetControlPosition(int idx, float x, float y)
{
  if (IControl* control = GetControl(idx))
    control->SetPosition(x, y);
  SetAllControlsDirty();
}

void IGraphics::SetControlSize(int idx, float width, float height)
{
  if (IControl* control = GetControl(idx))
    control->SetSize(width, height);
  SetAllControlsDirty();
}

void IGraphics::SetControlBounds(int idx, const IRECT& bounds)
{
  if (IControl* control = GetControl(idx))
  {
    control->SetTargetAndDrawRECTs(bounds);
    control->OnResize();
  }
  SetAllControlsDirty();
}

template <class Func> void IGraphics::ForEachControl(const Func& func)
{
  // This order is also the drawing order: standard controls first, then the FPS display, resizer,
  // text entry and popup menu, with bubbles last and therefore on top.
  for (int i = 0; i < NControls(); ++i)
    func(GetControl(i));
  if (mFPSDisplay)
    func(mFPSDisplay.get());
  if (mCornerResizer)
    func(mCornerResizer.get());
  if (mTextEntryControl)
    func(mTextEntryControl.get());
  if (mPopupMenuControl)
    func(mPopupMenuControl.get());
  for (int i = 0; i < mBubbleControls.GetSize(); ++i)
    func(mBubbleControls.Get(i));
}

void IGraphics::ForAllControlsFunc(const std::function<void(IControl*)>& func)
{
  ForEachControl(func);
}

void IGraphics::ForStandardControlsFunc(const std::function<void(IControl*)>& func)
{
  // Only the attached list is visited; the resizer, FPS display, text entry, popup menu and
  // bubbles are left out.
  for (int i = 0; i < NControls(); ++i)
    func(GetControl(i));
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl*)>& func)
{
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        if (control->LinkedToParam(paramIdx) >= 0)
          func(control);
      });
}

void IGraphics::ForControlInGroup(const char* group, const std::function<void(IControl*)>& func)
{
  ForStandardControlsFunc(
      [&](IControl* control)
      {
        // A control with an empty group never matches, even when the group asked for is empty.
        if (*control->GetGroup() && std::strcmp(control->GetGroup(), group) == 0)
          func(control);
      });
}

void IGraphics::HideControl(int paramIdx, bool hide)
{
  ForMatchingControls(&IControl::Hide, paramIdx, hide);
}

void IGraphics::DisableControl(int paramIdx, bool disable)
{
  ForMatchingControls(&IControl::SetDisabled, paramIdx, disable);
}

void IGraphics::SetAllControlsDirty()
{
  ForAllControlsFunc([](IControl* control) { control->SetDirty(false, -1); });
}

void IGraphics::SetAllControlsClean()
{
  ForEachControl([](IControl* control) { control->SetClean(); });
}

void IGraphics::AssignParamNameToolTips()
{
  ForStandardControlsFunc(
      [](IControl* control)
      {
        if (const IParam* param = control->GetParam(0))
          control->SetTooltip(param->GetName());
      });
}

void IGraphics::UpdatePeers(IControl* caller, int callerValIdx)
{
  // The caller's value at callerValIdx is copied to every other control linked to the same
  // parameter, each at the value index it links through.
  const int paramIdx = caller->GetParamIdx(callerValIdx);
  const double value = caller->GetValue(callerValIdx);
  ForControlWithParam(paramIdx,
                      [&](IControl* control)
                      {
                        if (control != caller)
                          control->SetValueFromDelegate(value, control->LinkedToParam(paramIdx));
                      });
}

// ---------------------------------------------------------------------------------------------
// The drawing loop

bool IGraphics::IsDirty(IRECTList& rects)
{
  // The tick and the animations run first, so anything they mark dirty joins this frame.
  if (mDisplayTickFunc)
    mDisplayTickFunc();
  HideReleasedBubbles();
  ForEachControl([](IControl* control) { control->Animate(); });
  bool dirty = mInvalidRegions.Count() > 0;
  for (int i = 0; i < mInvalidRegions.Count(); ++i)
    rects.Append(mInvalidRegions.At(i).Padded(0.75f));
  mInvalidRegions.RemoveAll();
  ForEachControl(
      [&](IControl* control)
      {
        if (control->IsDirty())
        {
          rects.Append(control->GetRECT().Padded(0.75f));
          dirty = true;
        }
      });
  return dirty;
}

bool IGraphics::DrawDirtyRegions()
{
  mDirtyRects.RemoveAll();
  if (!IsDirty(mDirtyRects))
    return false;
  // Controls are marked clean before drawing, so a control that marks itself dirty during Draw is
  // picked up again on the next frame.
  SetAllControlsClean();
  ActivateGLContext();
  Draw(mDirtyRects);
  return true;
}

void IGraphics::InvalidateRegion(const IRECT& bounds)
{
  if (!bounds.IsEmpty())
    mInvalidRegions.Append(bounds);
}

void IGraphics::HideReleasedBubbles()
{
  for (int i = 0; i < mBubbleControls.GetSize(); ++i)
  {
    IBubbleControl* bubble = mBubbleControls.Get(i);
    if (bubble->GetCaller() && !ControlIsCaptured(bubble->GetCaller()))
      bubble->Dismiss();
  }
}

void IGraphics::Draw(IRECTList& rects)
{
  if (!rects.Count())
    return;
  const float scale = GetBackingPixelScale();
  BeginFrame();
  // Strict drawing repaints one rectangle, the extent of all dirty regions. Otherwise each snapped
  // and merged region is drawn on its own, and a control crossing several regions is drawn once
  // per region.
  if (mStrictDrawing)
  {
    DrawRegion(rects.Extent().SnappedToPixels(scale), scale);
  }
  else
  {
    rects.SnapToPixels(scale);
    rects.Optimize();
    for (int i = 0; i < rects.Count(); ++i)
      DrawRegion(rects.At(i), scale);
  }
  EndFrame();
}

void IGraphics::DrawRegion(const IRECT& bounds, float scale)
{
  ForEachControl([&](IControl* control) { DrawControl(control, bounds, scale); });
}

// The background (index 0) is drawn even when hidden.
void IGraphics::DrawControl(IControl* control, const IRECT& bounds, float scale)
{
  if (!control || (control->IsHidden() && control != GetControl(0)))
    return;
  const IRECT controlBounds = control->GetRECT().Padded(0.75f).SnappedToPixels(scale);
  const IRECT clip = bounds.Intersection(controlBounds);
  if (clip.Width() <= 0.f || clip.Height() <= 0.f)
    return;
  // The path transform and path are reset for each control, so no state carries over from the
  // control drawn before it.
  PathTransformReset(true);
  PathClear();
  SetClipRegion(clip);
  mClipRECT = clip;
  control->Draw(*this);
  control->DrawPTHighlight(*this);
  CompleteRegion(clip);
}

void IGraphics::SetStrictDrawing(bool strict)
{
  mStrictDrawing = strict;
  SetAllControlsDirty();
}

void IGraphics::BeginFrame()
{
  if (!mFPSDisplay)
    return;
  using namespace std::chrono;
  // Steady-clock time in seconds. The first frame sets the origin, and each later frame passes the
  // time since the previous frame to the display.
  const double now =
      static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e9;
  if (!mFrameClockStarted)
  {
    mFrameClockOrigin = now;
    mFrameClockStarted = true;
  }
  const double timestamp = now - mFrameClockOrigin;
  mFPSDisplay->Update(static_cast<float>(timestamp - mPrevTimestamp));
  mPrevTimestamp = timestamp;
}

void IGraphics::ShowFPSDisplay(bool enable)
{
  if (enable && !mFPSDisplay)
  {
    mFPSDisplay = std::make_unique<IFPSDisplayControl>(IRECT(10.f, 10.f, 210.f, 60.f), "Frame Time");
    mFPSDisplay->SetDelegate(mDelegate, *this);
  }
  else if (!enable && mFPSDisplay)
  {
    ForgetControl(mFPSDisplay.get());
    mFPSDisplay.reset();
  }
  SetAllControlsDirty();
}

// ---------------------------------------------------------------------------------------------
// Size and scale

void IGraphics::Resize(int width, int height, float scale, bool needsPlatformResize)
{
  // Width and height are clamped to the delegate's limits and scale to mMinScale..mMaxScale. When
  // nothing changes after clamping, nothing happens.
  width = std::max(mDelegate.GetMinWidth(), std::min(width, mDelegate.GetMaxWidth()));
  height = std::max(mDelegate.GetMinHeight(), std::min(height, mDelegate.GetMaxHeight()));
  scale = std::max(mMinScale, std::min(scale, mMaxScale));
  if (width == mWidth && height == mHeight && scale == mDrawScale)
    return;

  ReleaseMouseCapture();
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  if (mCornerResizer)
    mCornerResizer->OnRescale();
  // The window size is the platform scale times the truncated drawn size. For example, width 400
  // at scale 1.25 gives 500, and a platform scale of 2 gives 1000.
  const int windowWidth = static_cast<int>(GetPlatformWindowScale() * static_cast<int>(width * scale));
  const int windowHeight = static_cast<int>(GetPlatformWindowScale() * static_cast<int>(height * scale));
  PlatformResize(mDelegate.EditorResizeFromUI(windowWidth, windowHeight, needsPlatformResize));
  ForAllControlsFunc([](IControl* control) { control->OnResize(); });
  SetAllControlsDirty();
  DrawResize();
  // Layout runs last, after the controls have their new bounds and the drawing surface has its new
  // size.
  if (mLayoutOnResize)
    mDelegate.LayoutUI(this);
}

void IGraphics::SetScreenScale(float scale)
{
  mScreenScale = scale;
  // The editor keeps its size and draw scale; only the window size is recomputed, because the
  // platform scale may have changed.
  const int windowWidth = static_cast<int>(GetPlatformWindowScale() * static_cast<int>(mWidth * mDrawScale));
  const int windowHeight =
      static_cast<int>(GetPlatformWindowScale() * static_cast<int>(mHeight * mDrawScale));
  PlatformResize(mDelegate.EditorResizeFromUI(windowWidth, windowHeight, true));
  ForAllControlsFunc([](IControl* control) { control->OnRescale(); });
  SetAllControlsDirty();
  DrawResize();
}

void IGraphics::OnDragResize(float x, float y)
{
  if (mResizerMode == EUIResizerMode::Size)
  {
    // In size mode the pointer position is taken directly as the new width and height.
    Resize(static_cast<int>(x), static_cast<int>(y), mDrawScale, true);
    return;
  }
  // A scale drag needs a positive mouse-down point to divide by.
  if (mMouseDownX <= 0.f || mMouseDownY <= 0.f)
    return;
  // Scale follows the pointer relative to the press point. For example, a press at (400, 300) at
  // scale 1 dragged to (600, 330) gives 1.5 and 1.1, and the smaller value, 1.1, is applied before
  // Resize clamps it.
  const float scaleX = x * mDrawScale / mMouseDownX;
  const float scaleY = y * mDrawScale / mMouseDownY;
  Resize(mWidth, mHeight, std::min(scaleX, scaleY), true);
}

void IGraphics::EndDragResize()
{
  mResizingInProcess = false;
  if (mResizerMode == EUIResizerMode::Scale)
  {
    // Bitmaps of a better-matching scale may load now.
    ForAllControlsFunc([](IControl* control) { control->OnRescale(); });
    SetAllControlsDirty();
  }
}

void IGraphics::OnWindowOpened(float screenScale)
{
  // The screen scale is set before layout so the layout sees the final scale; tooltips are updated
  // once the controls exist, and OnUIOpen comes last.
  SetScreenScale(screenScale);
  mDelegate.LayoutUI(this);
  UpdateTooltips();
  mDelegate.OnUIOpen();
}

// ---------------------------------------------------------------------------------------------
// Pointer events

int IGraphics::GetMouseControlIdx(float x, float y, bool mouseOver)
{
  if (mouseOver && !mEnableMouseOver)
    return -1;
  // The background never receives mouse-over.
  const int lowest = mouseOver ? 1 : 0;
  // The search runs from the last-attached control downward, so a control added later wins over
  // the controls beneath it.
  for (int i = NControls() - 1; i >= lowest; --i)
  {
    const IControl* control = GetControl(i);
    const bool allowed = !control->IsDisabled() || (mouseOver ? control->GetMouseOverWhenDisabled()
                                                              : control->GetMouseEventsWhenDisabled());
    if (!control->IsHidden() && !control->GetIgnoreMouse() && allowed && control->IsHit(x, y))
      return i;
  }
  return -1;
}

IControl* IGraphics::GetMouseControl(float x, float y, bool capture, bool mouseOver, unsigned long touchId)
{
  // A captured touch keeps going to its control wherever the pointer moves.
  const auto captured = mCapturedMap.find(touchId);
  if (captured != mCapturedMap.end())
    return captured->second;

  IControl* control = nullptr;
  int idx = -1;
  // An open menu or text entry takes every event, as a platform's would.
  if (mPopupMenuControl && mPopupMenuControl->GetExpanded())
    control = mPopupMenuControl.get();
  else if (mTextEntryControl && mTextEntryControl->GetEditing())
    control = mTextEntryControl.get();
  else if (mouseOver && !mEnableMouseOver)
    return nullptr;
  else if (mCornerResizer && mCornerResizer->GetRECT().ContainsPoint(x, y))
    control = mCornerResizer.get();
  else if (mFPSDisplay && mFPSDisplay->GetRECT().ContainsPoint(x, y))
    control = mFPSDisplay.get();
  else if ((idx = GetMouseControlIdx(x, y, mouseOver)) >= 0)
    control = GetControl(idx);

  if (control && capture)
  {
    // With multi-touch enabled, a second touch on a control that already holds one and doesn't
    // want multi-touch finds nothing.
    if (mEnableMultiTouch && !control->GetWantsMultiTouch() && ControlIsCaptured(control))
      return nullptr;
    mCapturedMap.emplace(touchId, control);
  }
  // idx stays -1 when a special control, such as the resizer or a menu, was hit.
  if (mouseOver)
    mMouseOverIdx = idx;
  return control;
}

bool IGraphics::ControlIsCaptured(const IControl* control) const
{
  return std::any_of(mCapturedMap.begin(), mCapturedMap.end(),
                     [control](const auto& entry) { return entry.second == control; });
}

void IGraphics::GetTouches(const IControl* control, std::vector<unsigned long>& touchIds) const
{
  for (const auto& [touchId, captured] : mCapturedMap)
    if (captured == control)
      touchIds.push_back(touchId);
}

void IGraphics::ReleaseMouseCapture()
{
  mCapturedMap.clear();
  if (mCursorHidden)
    HideMouseCursor(false, true);
}

void IGraphics::ForValueParams(IControl* control, const std::function<void(int paramIdx)>& func)
{
  for (int v = 0; v < control->NVals(); ++v)
    if (control->GetParamIdx(v) >= 0)
      func(control->GetParamIdx(v));
}

void IGraphics::OnMouseDown(const std::vector<IMouseInfo>& points)
{
  if (points.size() == 1)
  {
    // Only a single-point press is recorded; a scale drag measures from this point.
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
  }
  for (const IMouseInfo& point : points)
  {
    IControl* control = GetMouseControl(point.x, point.y, true, false, point.ms.touchID);
    if (!control)
      continue;
    const int valIdx = control->GetValIdxForPos(point.x, point.y);
    // A negative value index falls back to the parameter of value 0.
    const int paramIdx = control->GetParamIdx(std::max(valIdx, 0));
    if (point.ms.R && paramIdx >= 0)
    {
      // A right press on a control bound to a parameter opens its context menu instead. No gesture
      // is begun, and the remaining points are skipped.
      PopupHostContextMenuForParam(control, paramIdx, point.x, point.y);
      return;
    }
    // The host is told a gesture begins for each bound parameter before the control reacts.
    // SetControlValueAfterPopupMenu and OnMouseUp end these gestures.
    ForValueParams(control, [this](int idx) { mDelegate.BeginInformHostOfParamChangeFromUI(idx); });
    // The control may remove itself here: nothing below touches it.
    control->OnMouseDown(point.x, point.y, point.ms);
  }
}

void IGraphics::OnMouseUp(const std::vector<IMouseInfo>& points)
{
  for (const IMouseInfo& point : points)
  {
    const auto captured = mCapturedMap.find(point.ms.touchID);
    if (captured == mCapturedMap.end())
      continue;
    IControl* control = captured->second;
    // Collected first: the control may remove itself in OnMouseUp, and the host still needs the end.
    std::vector<int> params;
    ForValueParams(control, [&params](int idx) { params.push_back(idx); });
    control->OnMouseUp(point.x, point.y, point.ms);
    for (int idx : params)
      mDelegate.EndInformHostOfParamChangeFromUI(idx);
    // The capture is dropped only after the control has handled the release.
    mCapturedMap.erase(point.ms.touchID);
  }
  if (mResizingInProcess)
    EndDragResize();
  // For a single mouse release, hover is refreshed, so the control now under the pointer gets
  // mouse-over.
  if (points.size() == 1 && !points[0].ms.IsTouch())
    OnMouseOver(points[0].x, points[0].y, points[0].ms);
}

void IGraphics::OnMouseDrag(const std::vector<IMouseInfo>& points)
{
  if (mResizingInProcess && points.size() == 1)
  {
    OnDragResize(points[0].x, points[0].y);
    return;
  }
  // An open text entry takes the pointer: the toolkit's own gets the drags, a platform's field
  // handles them itself.
  IControl* onlyTarget = mInTextEntry ? mTextEntryControl.get() : nullptr;
  if (mInTextEntry && !onlyTarget)
    return;
  for (const IMouseInfo& point : points)
  {
    const auto captured = mCapturedMap.find(point.ms.touchID);
    // Moves with zero delta are not delivered.
    if (captured != mCapturedMap.end() && (!onlyTarget || captured->second == onlyTarget) &&
        (point.dX != 0.f || point.dY != 0.f))
      captured->second->OnMouseDrag(point.x, point.y, point.dX, point.dY, point.ms);
  }
}

void IGraphics::OnTouchCancelled(const std::vector<IMouseInfo>& points)
{
  for (const IMouseInfo& point : points)
  {
    const auto captured = mCapturedMap.find(point.ms.touchID);
    if (captured == mCapturedMap.end())
      continue;
    IControl* control = captured->second;
    // The capture is removed before the handler runs, so the control sees itself as released.
    mCapturedMap.erase(captured);
    control->OnTouchCancelled(point.x, point.y, point.ms);
  }
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (mMouseIsOut)
  {
    // Restores the cursor that OnMouseOut replaced with the arrow.
    SetMouseCursor(mCursorBeforeMouseOut);
    mMouseIsOut = false;
  }
  IControl* control = GetMouseControl(x, y, false, true);
  // When hover moves, the previous control is told first. Every move then reaches the hovered
  // control.
  if (control != mMouseOver)
  {
    if (mMouseOver)
      mMouseOver->OnMouseOut();
    mMouseOver = control;
  }
  if (mMouseOver)
    mMouseOver->OnMouseOver(x, y, mod);
  return control != nullptr;
}

void IGraphics::OnMouseOut()
{
  mCursorBeforeMouseOut = SetMouseCursor(ECursor::ARROW);
  mMouseIsOut = true;
  ForAllControlsFunc([](IControl* control) { control->OnMouseOut(); });
  mMouseOver = nullptr;
  mMouseOverIdx = -1;
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  IControl* control = GetMouseControl(x, y, true);
  if (!control)
    return false;
  if (control->GetMouseDblAsSingleClick())
  {
    // The double-click is replayed as a single press with zero deltas. The capture made above lets
    // that press find the same control.
    OnMouseDown({IMouseInfo{x, y, 0.f, 0.f, mod}});
  }
  else
  {
    control->OnMouseDblClick(x, y, mod);
    // Dropped after the handler, because no matching release is expected to follow a double-click.
    ReleaseMouseCapture();
  }
  return true;
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  if (IControl* control = GetMouseControl(x, y, false))
    control->OnMouseWheel(x, y, mod, delta);
}

void IGraphics::OnDrop(const char* str, float x, float y)
{
  if (IControl* control = GetMouseControl(x, y, false))
    control->OnDrop(str);
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key)
{
  IControl* control = GetMouseControl(x, y, false);
  // The background at index 0 never receives keys. Unhandled keys go to the key handler, with
  // false for key-down.
  bool handled = control && control != GetControl(0) && control->OnKeyDown(x, y, key);
  if (!handled && mKeyHandlerFunc)
    handled = mKeyHandlerFunc(key, false);
  return handled;
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key)
{
  IControl* control = GetMouseControl(x, y, false);
  bool handled = control && control != GetControl(0) && control->OnKeyUp(x, y, key);
  if (!handled && mKeyHandlerFunc)
    handled = mKeyHandlerFunc(key, true);
  return handled;
}

void IGraphics::AttachGestureRecognizer(EGestureType type)
{
  // Each type is registered only once.
  if (std::find(mRegisteredGestures.begin(), mRegisteredGestures.end(), type) == mRegisteredGestures.end())
    mRegisteredGestures.push_back(type);
}

void IGraphics::AttachGestureRecognizerToRegion(const IRECT& bounds, EGestureType type, IGestureFunc func)
{
  AttachGestureRecognizer(type);
  mGestureRegions.push_back({bounds, type, std::move(func)});
}

bool IGraphics::RespondsToGesture(float x, float y)
{
  // Regions are checked first; otherwise the control under the point must respond to one of the
  // registered types.
  for (const GestureRegion& region : mGestureRegions)
    if (region.mBounds.ContainsPoint(x, y))
      return true;
  const IControl* control = GetMouseControl(x, y, false);
  return control && std::any_of(mRegisteredGestures.begin(), mRegisteredGestures.end(),
                                [control](EGestureType type) { return control->RespondsToGesture(type); });
}

void IGraphics::OnGestureRecognized(const IGestureInfo& info)
{
  bool handled = false;
  // Every matching region is called, with a null control. The control under the point gets the
  // gesture only when no region took it.
  for (const GestureRegion& region : mGestureRegions)
    if (region.mType == info.type && region.mBounds.ContainsPoint(info.x, info.y) && region.mFunc)
    {
      region.mFunc(nullptr, info);
      handled = true;
    }
  if (handled)
    return;
  if (IControl* control = GetMouseControl(info.x, info.y, false))
    control->OnGesture(info);
}

void IGraphics::SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg&)> func)
{
  SetKeyHandlerFunc([this, func = std::move(func)](const IKeyPress& key, bool keyUp)
                    { return OnQwertyMidiKey(key, keyUp, func); });
}

bool IGraphics::OnQwertyMidiKey(const IKeyPress& key, bool keyUp,
                                const std::function<void(const IMidiMsg&)>& func)
{
  constexpr std::string_view kNoteKeys = "awsedftgyhujkolp;";
  constexpr uint8_t kNoteOn = 0x90;
  constexpr uint8_t kNoteOff = 0x80;
  auto send = [&](uint8_t status, int note, uint8_t velocity)
  {
    const IMidiMsg msg(0, status, static_cast<uint8_t>(note), velocity);
    mDelegate.SendMidiMsgFromUI(msg);
    if (func)
      func(msg);
  };
  // Only keys whose text is a single byte are handled.
  if (!key.utf8[0] || key.utf8[1])
    return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key.utf8[0])));
  if (c == 'z' || c == 'x')
  {
    if (!keyUp)
    {
      // A note held across the change would never get its note-off.
      for (int note = 0; note < static_cast<int>(mQwertyNotesDown.size()); ++note)
        if (mQwertyNotesDown[static_cast<size_t>(note)])
          send(kNoteOff, note, 0);
      mQwertyNotesDown.reset();
      // Z and X shift the base by an octave within 24..96; at 96, X leaves it at 96. Key-ups of Z
      // and X are handled but change nothing.
      mQwertyBaseNote = std::clamp(mQwertyBaseNote + (c == 'x' ? 12 : -12), 24, 96);
    }
    return true;
  }
  const size_t offset = kNoteKeys.find(c);
  if (offset == std::string_view::npos)
    return false;
  // Each key's position in kNoteKeys is a semitone offset. For example, with a base of 60, 'a'
  // gives 60 and 'k' (offset 12) gives 72.
  const int note = mQwertyBaseNote + static_cast<int>(offset);
  // Key repeat sends further key-downs: only the first one plays.
  if (mQwertyNotesDown[static_cast<size_t>(note)] != keyUp)
    return true;
  mQwertyNotesDown[static_cast<size_t>(note)] = !keyUp;
  send(keyUp ? kNoteOff : kNoteOn, note, keyUp ? 0 : 127);
  return true;
}

void IGraphics::OnGUIIdle()
{
  ForAllControlsFunc([](IControl* control) { control->OnGUIIdle(); });
}

void IGraphics::EnableTooltips(bool enable)
{
  mEnableTooltips = enable;
  UpdateTooltips();
}

// ---------------------------------------------------------------------------------------------
// Prompts

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx)
{
  const IParam* param = control.GetParam(valIdx);
  if (!param)
    return;
  // Enum parameters, and int parameters with display texts, are prompted with a menu whose entry
  // matching the current display text is checked. Every other parameter gets a text entry.
  const bool menu = param->GetKind() == IParam::kTypeEnum ||
                    (param->GetKind() == IParam::kTypeInt && param->NDisplayTexts() > 0);
  WDL_String current;
  if (menu)
  {
    param->GetDisplay(current);
    mPromptPopupMenu.Clear();
    for (int i = 0; i < param->NDisplayTexts(); ++i)
    {
      const char* text = param->GetDisplayTextAtIdx(i);
      mPromptPopupMenu.AddItem(text, -1,
                               std::strcmp(text, current.Get()) == 0 ? IPopupMenu::Item::kChecked
                                                                     : IPopupMenu::Item::kNoFlags);
    }
    mPromptPopupMenu.SetRootTitle(param->GetName());
    DoCreatePopupMenu(control, mPromptPopupMenu, bounds, valIdx, false);
    return;
  }
  param->GetDisplay(current, false);
  if (control.GetPromptShowsParamLabel())
  {
    current.Append(" ");
    current.Append(param->GetLabel());
  }
  CreateTextEntry(control, control.GetText(), bounds, current.Get(), valIdx);
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx)
{
  mInTextEntry = &control;
  mTextEntryValIdx = valIdx;
  // The toolkit's own text entry is used when one is attached; otherwise the platform's field is
  // used.
  if (mTextEntryControl)
    mTextEntryControl->CreateTextEntry(control.GetParamIdx(valIdx), text, bounds,
                                       control.GetTextEntryLength(), str);
  else
    CreatePlatformTextEntry(control.GetParamIdx(valIdx), text, bounds, control.GetTextEntryLength(), str);
}

void IGraphics::SetControlValueAfterTextEdit(const char* str)
{
  IControl* control = mInTextEntry;
  if (!control)
    return;
  // Cleared before the result is applied, so a prompt opened from the control's handler is not
  // wiped.
  mInTextEntry = nullptr;
  if (const IParam* param = control->GetParam(mTextEntryValIdx))
    control->SetValueFromUserInput(param->NormalisedFromReal(param->StringToValue(str)), mTextEntryValIdx);
  else
    control->OnTextEntryCompletion(str, mTextEntryValIdx);
}

void IGraphics::ShowBubbleControl(IControl* control, float x, float y, const char* str, EDirection direction,
                                  IRECT minimumContentBounds)
{
  IBubbleControl* chosen = nullptr;
  // A bubble already showing for this control comes first, then an idle bubble, then the first
  // bubble. With no bubbles, nothing is shown.
  for (int i = 0; i < mBubbleControls.GetSize() && !chosen; ++i)
    if (mBubbleControls.Get(i)->GetCaller() == control)
      chosen = mBubbleControls.Get(i);
  for (int i = 0; i < mBubbleControls.GetSize() && !chosen; ++i)
    if (!mBubbleControls.Get(i)->GetCaller())
      chosen = mBubbleControls.Get(i);
  if (!chosen)
    chosen = mBubbleControls.Get(0);
  if (chosen)
    chosen->ShowBubble(control, x, y, str, direction, minimumContentBounds);
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  DoCreatePopupMenu(control, menu, bounds, valIdx, false);
}

void IGraphics::PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y)
{
  if (!control || paramIdx < 0)
    return;
  ReleaseMouseCapture();
  mPromptPopupMenu.Clear();
  control->CreateContextMenu(mPromptPopupMenu);
  // The menu opens at a zero-size rectangle at the pointer, and only when the control added items.
  if (mPromptPopupMenu.NItems())
    DoCreatePopupMenu(*control, mPromptPopupMenu, IRECT(x, y, x, y), -1, true);
}

void IGraphics::PopupHostContextMenuForParam(int controlIdx, int paramIdx, float x, float y)
{
  PopupHostContextMenuForParam(GetControl(controlIdx), paramIdx, x, y);
}

void IGraphics::DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                                  bool isContext)
{
  ReleaseMouseCapture();
  mInPopupMenu = &control;
  mPopupMenuValIdx = valIdx;
  mIsContextMenu = isContext;
  if (mPopupMenuControl)
  {
    // The selection arrives through SetControlValueAfterPopupMenu when the user chooses.
    mPopupMenuControl->CreatePopupMenu(menu, bounds);
    return;
  }
  bool isAsync = false;
  IPopupMenu* chosen = CreatePlatformPopupMenu(menu, bounds, isAsync);
  // A menu that is not asynchronous returns the choice now, and it is applied at once; otherwise
  // nothing is applied here.
  if (!isAsync)
    SetControlValueAfterPopupMenu(chosen);
}

void IGraphics::SetControlValueAfterPopupMenu(IPopupMenu* menu)
{
  IControl* control = mInPopupMenu;
  if (!control)
    return;
  mInPopupMenu = nullptr;
  if (mIsContextMenu)
  {
    // A context menu opens instead of a press, so no gesture was begun for it.
    control->OnContextSelection(menu ? menu->GetChosenItemIdx() : -1);
    return;
  }
  // When nothing was chosen, the control receives null.
  const bool chosen = menu && menu->GetChosenItemIdx() > -1;
  control->OnPopupMenuSelection(chosen ? menu : nullptr, mPopupMenuValIdx);
  // Ends the host gestures that OnMouseDown began for the control's parameters.
  ForValueParams(control, [this](int idx) { mDelegate.EndInformHostOfParamChangeFromUI(idx); });
}

} // namespace iplug::igraphics
