#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "IBlend.h"
#include "IColor.h"
#include "IGestureInfo.h"
#include "IGraphicsConstants.h"
#include "IKeyPress.h"
#include "IMidiMsg.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "IText.h"
#include "WDL_String.h"

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{

class IControl;
class IGEditorDelegate;
class IGraphics;
class IPopupMenu;

using IActionFunction = std::function<void(IControl*)>;
using IGestureFunc = std::function<void(IControl*, const IGestureInfo&)>;

/** Does nothing: an action function that is set but inert. */
void EmptyClickActionFunc(IControl* caller);
/** Runs a 100 ms animation ending through DefaultAnimationFunc. */
void DefaultClickActionFunc(IControl* caller);
/** Ends the animation once its progress passes 1. */
void DefaultAnimationFunc(IControl* caller);
/** The default click animation: the toolkit has no vector controls to draw a splash. */
void SplashClickActionFunc(IControl* caller);
/** Show the value-0 parameter's display text with its label in the context's bubble: to the right
 *  of the control, pointing sideways, or above it, pointing up or down. */
void ShowBubbleHorizontalActionFunc(IControl* caller);
void ShowBubbleVerticalActionFunc(IControl* caller);

/** [main thread] The base of everything the editor draws and that takes pointer input. A control
 *  owns its rectangle, text style and values: normalised numbers 0 to 1, each optionally bound to a
 *  parameter. When the user changes a bound value it tells the delegate (SetDirty with notify);
 *  when the plug-in changes a parameter, the delegate pushes the value in (SetValueFromDelegate).
 *  The graphics context owns attached controls. */
class IControl
{
public:
  /** One value bound to `paramIdx` (-1 for none). */
  explicit IControl(const IRECT& bounds, int paramIdx = -1, IActionFunction actionFunc = nullptr);
  /** One value per listed parameter, in order; an empty list gives a control without values. */
  IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc = nullptr);
  /** One value bound to no parameter. */
  IControl(const IRECT& bounds, IActionFunction actionFunc);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Pointer and keys. Coordinates are editor units.

  /** The right button prompts for the value under the pointer (when prompts are enabled). */
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  /** Only called with a non-zero movement. */
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  /** Resets the value under the pointer to its parameter's default. */
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*delta*/) {}
  /** True when the key was handled. */
  virtual bool OnKeyDown(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual bool OnKeyUp(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnTouchCancelled(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnDrop(const char* /*str*/) {}

  // Life cycle.

  /** The draw or screen scale changed. */
  virtual void OnRescale() {}
  /** The rectangle changed. */
  virtual void OnResize() {}
  virtual void OnInit() {}
  /** Runs once the context has taken the control into its list. */
  virtual void OnAttached() {}

  // Messages, menus and text entry.

  virtual void OnMsgFromDelegate(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}
  virtual void OnMidi(const IMidiMsg& /*msg*/) {}
  /** Runs the function attached for the gesture's type, if any. */
  virtual void OnGesture(const IGestureInfo& info);
  /** Adds the items of a right-click menu; adding none means no menu opens. */
  virtual void CreateContextMenu(IPopupMenu& /*contextMenu*/) {}
  /** A value chosen in a prompt menu: the chosen item's index is taken as the real value. A null
   *  menu means nothing was chosen. */
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnTextEntryCompletion(const char* /*str*/, int /*valIdx*/) {}
  /** The chosen item of this control's context menu, -1 for none. */
  virtual void OnContextSelection(int /*itemSelected*/) {}

  // Drawing.

  virtual void Draw(IGraphics& g) = 0;
  /** A small dot in the highlight colour when a host asked to highlight the control. */
  virtual void DrawPTHighlight(IGraphics& g);

  // Values.

  /** `valIdx` must be below NVals(). */
  virtual void SetParamIdx(int paramIdx, int valIdx = 0);
  /** The value a pointer position addresses: 0 for a single value, -1 otherwise. */
  virtual int GetValIdxForPos(float x, float y) const;
  /** A value pushed by the delegate. Ignored while the user holds this control, so a value under
   *  the user's hand is never overwritten. */
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  /** A value typed in a prompt or picked from a menu: stored and published. */
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  /** Resets bound values (all for -1) to their parameters' defaults and publishes them. */
  virtual void SetValueToDefault(int valIdx = -1);
  /** Stores the value as it is: no clamping, no notification. `valIdx` must be below NVals(). */
  virtual void SetValue(double value, int valIdx = 0);

  // Appearance and geometry.

  virtual void SetText(const IText& text) { mText = text; }
  /** Moves the control so its top left is (x, y), both at least 0. */
  virtual void SetPosition(float x, float y);
  /** Resizes the control keeping its top left; the hit area becomes the new rectangle. */
  virtual void SetSize(float width, float height);
  virtual void Hide(bool hide);
  /** A disabled control draws at 0.25 opacity. */
  virtual void SetDisabled(bool disable);
  virtual bool IsHit(float x, float y) const { return mTargetRECT.ContainsPoint(x, y); }

  // Dirtiness and animation.

  /** Clamps the value (all for -1) into 0..1 and marks the control for redrawing. With `notify`,
   *  bound values are sent to the delegate as user changes, peers bound to the same parameter are
   *  updated and the action function runs. */
  virtual void SetDirty(bool notify = true, int valIdx = -1);
  virtual void SetClean() { mDirty = false; }
  /** True while an animation runs, else the dirty flag. */
  virtual bool IsDirty();
  virtual void OnGUIIdle() {}
  /** Sets a value from a pointer position inside `bounds` along `direction`, mapped onto
   *  [`low`, `high`] and rounded to multiples of `step` (0 for none), and publishes it. */
  virtual void SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx = -1,
                           double step = 0.0, double low = 0.0, double high = 1.0);
  /** Stops the animation, redraws and runs the animation-end action. */
  virtual void OnEndAnimation();

  // Non-virtual access.

  double GetValue(int valIdx = 0) const;
  int GetParamIdx(int valIdx = 0) const;
  /** The delegate's parameter for the value, or null. */
  const IParam* GetParam(int valIdx = 0) const;
  /** The first value index bound to the parameter, or -1. */
  int LinkedToParam(int paramIdx) const;
  int NVals() const { return static_cast<int>(mVals.size()); }

  /** Opens a menu or text field for a bound value, when prompts are enabled. */
  void PromptUserInput(int valIdx = 0);
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);

  /** A host's request to mark the control; colour 0 red, 1 blue, 2 green, 3 yellow. */
  void SetPTParameterHighlight(bool isHighlighted, int color);

  /** Runs `func` for gestures of `type` over the control; the context is asked to recognise them
   *  (now, or when the control is attached). */
  IControl& AttachGestureRecognizer(EGestureType type, IGestureFunc func);
  bool RespondsToGesture(EGestureType type) const { return mGestureFuncs.contains(type); }

  void StartAnimation(int durationMs);
  void Animate();
  /** 0 without an animation; otherwise elapsed / duration, not clamped. */
  double GetAnimationProgress() const;

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& bounds) { mTargetRECT = bounds; }
  void SetTargetAndDrawRECTs(const IRECT& bounds) { mRECT = mTargetRECT = bounds; }
  const IText& GetText() const { return mText; }
  const IBlend& GetBlend() const { return mBlend; }
  const char* GetGroup() const { return mGroup.Get(); }
  void SetGroup(const char* group) { mGroup.Set(group); }
  const char* GetTooltip() const { return mTooltip.Get(); }
  void SetTooltip(const char* tooltip) { mTooltip.Set(tooltip); }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int length) { mTextEntryLength = length; }

  bool IsHidden() const { return mHide; }
  bool IsDisabled() const { return mDisabled; }
  bool GetPromptDisabled() const { return mDisablePrompt; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetMouseOverWhenDisabled() const { return mMouseOverWhenDisabled; }
  void SetMouseOverWhenDisabled(bool allow) { mMouseOverWhenDisabled = allow; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  void SetMouseEventsWhenDisabled(bool allow) { mMouseEventsWhenDisabled = allow; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetWantsMidi() const { return mWantsMidi; }
  void SetWantsMidi(bool wants) { mWantsMidi = wants; }
  bool GetWantsMultiTouch() const { return mWantsMultiTouch; }
  void SetWantsMultiTouch(bool wants) { mWantsMultiTouch = wants; }
  bool GetPromptShowsParamLabel() const { return mPromptShowsParamLabel; }
  void SetPromptShowsParamLabel(bool shows) { mPromptShowsParamLabel = shows; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetPTIsHighlighted() const { return mPTisHighlighted; }

  const IActionFunction& GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }
  const IActionFunction& GetAnimationFunction() const { return mAnimationFunc; }
  void SetAnimationFunction(IActionFunction func) { mAnimationFunc = std::move(func); }
  void SetAnimationEndActionFunction(IActionFunction func) { mAnimationEndActionFunc = std::move(func); }

  IGEditorDelegate* GetDelegate() const { return mDelegate; }
  IGraphics* GetUI() const { return mGraphics; }

  /** Called by the context when it takes the control: sets the delegate and the context, then runs
   *  OnInit, OnResize and OnRescale. */
  void SetDelegate(IGEditorDelegate& delegate, IGraphics& graphics);

protected:
  /** For controls that move themselves: the pointer is no longer known to be over them. */
  void ClearMouseOver() { mMouseIsOver = false; }

private:
  struct Value
  {
    int mParamIdx = -1;
    double mValue = 0.0;
  };

  /** Runs `func` on value `valIdx`, or on every value for a negative index. */
  template <class Func> void ForValIdx(int valIdx, Func func);
  static double NowMs();

  IRECT mRECT;
  IRECT mTargetRECT;
  WDL_String mGroup;
  IText mText = DEFAULT_TEXT;
  IBlend mBlend;
  int mTextEntryLength = 7;
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  bool mDisablePrompt = true;
  bool mDblAsSingleClick = false;
  bool mMouseOverWhenDisabled = false;
  bool mMouseEventsWhenDisabled = false;
  bool mIgnoreMouse = false;
  bool mWantsMidi = false;
  bool mWantsMultiTouch = false;
  bool mPromptShowsParamLabel = false;
  bool mMouseIsOver = false;
  WDL_String mTooltip;
  IColor mPTHighlightColor = COLOR_RED;
  bool mPTisHighlighted = false;
  IGEditorDelegate* mDelegate = nullptr;
  IGraphics* mGraphics = nullptr;
  IActionFunction mActionFunc;
  IActionFunction mAnimationEndActionFunc;
  IActionFunction mAnimationFunc;
  double mAnimationStartTime = 0.0;
  double mAnimationDuration = 0.0;
  std::vector<Value> mVals;
  std::unordered_map<EGestureType, IGestureFunc> mGestureFuncs;
};

} // namespace iplug::igraphics
