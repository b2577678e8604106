#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <stack>
#include <unordered_map>
#include <vector>

#include "IBitmap.h"
#include "IBlend.h"
#include "IColor.h"
#include "IControl.h"
#include "IFillOptions.h"
#include "IGraphicsConstants.h"
#include "IKeyPress.h"
#include "ILayer.h"
#include "IMatrix.h"
#include "IMouseInfo.h"
#include "IPattern.h"
#include "IPopupMenu.h"
#include "IRECTList.h"
#include "ISVG.h"
#include "IShadow.h"
#include "IStrokeOptions.h"
#include "IText.h"
#include "PlatformFont.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug::igraphics
{

class IBubbleControl;
class ICornerResizerControl;
class IFPSDisplayControl;
class IGEditorDelegate;
class IPopupMenuControl;
class ITextEntryControl;

/** [main thread] The graphics context of one open editor. It owns the controls, collects the
 *  regions that must be redrawn and draws them through the abstract drawing operations below,
 *  routes pointer, key and drop events to the controls, resizes and rescales the editor, and opens
 *  parameter prompts.
 *
 *  Three layers make one usable object: this class holds the logic; a drawing backend derives
 *  from it and implements the path, fill, stroke, bitmap and text operations; a platform class
 *  derives from the backend and implements windows, cursors, clipboard, dialogs, text fields and
 *  menus.
 *
 *  Sizes: width and height are the unscaled editor size in editor units. The draw scale is the
 *  user's zoom, the screen scale the display's backing factor; a pixel is 1 / (draw scale x screen
 *  scale) editor units.
 *
 *  Loading goes through process-wide caches guarded by their own mutexes, so several editors may
 *  live in one process. */
class IGraphics
{
public:
  using KeyHandlerFunc = std::function<bool(const IKeyPress& key, bool keyUp)>;
  using DisplayTickFunc = std::function<void()>;
  using ColorPickerHandlerFunc = std::function<void(const IColor&)>;
  using MsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult)>;

  /** `width` and `height` in editor units, `fps` frames per second, `scale` the initial draw scale;
   *  the draw scale may later range from half to twice that. */
  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ------------------------------------------------------------------------------------------
  // Controls

  /** Takes ownership and returns the control, or returns null for a tag already in use; the
   *  caller then keeps the control. Tag -1 means none. */
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  /** A panel filled with `pattern` under every other control, ignoring the mouse. */
  void AttachPanelBackground(const IPattern& pattern);
  /** The bitmap or SVG image over the whole editor as the background (drawing nothing when the
   *  file cannot be loaded), ignoring the mouse. */
  void AttachBackground(const char* fileName);
  void AttachSVGBackground(const char* fileName);
  /** A square of side `size` (on screen) at the bottom-right corner that resizes the editor. A
   *  second resizer is ignored. */
  void AttachCornerResizer(EUIResizerMode mode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT,
                           const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK,
                           float size = 20.f);
  /** Takes ownership; a second resizer is deleted. */
  void AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode = EUIResizerMode::Scale,
                           bool layoutOnResize = false);

  /** The toolkit's own popup menu, its panels kept inside `bounds` (empty: the whole editor), and
   *  text entry; while one is absent prompts use the platform's menu or text field. Attaching a
   *  second one does nothing; removing one that is open closes it without a result. A platform
   *  without a native menu or text field can serve its own with these: attach on first use and
   *  open the control from CreatePlatformPopupMenu (answering later, `isAsync`) or
   *  CreatePlatformTextEntry. */
  void AttachPopupMenuControl(const IText& text = DEFAULT_TEXT, const IRECT& bounds = IRECT());
  void RemovePopupMenuControl();
  void AttachTextEntryControl();
  void RemoveTextEntryControl();
  /** Adds a value bubble; with several, a control keeps the one it has, else takes a free one. */
  void AttachBubbleControl(const IText& text = DEFAULT_TEXT);
  /** Takes ownership. */
  void AttachBubbleControl(IBubbleControl* control);

  int NControls() const { return mControls.GetSize(); }
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  int GetControlIdx(const IControl* control) const { return mControls.Find(control); }
  IControl* GetControlWithTag(int tag) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IFPSDisplayControl* GetFPSDisplay() const { return mFPSDisplay.get(); }
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupMenuControl.get(); }
  ITextEntryControl* GetTextEntryControl() const { return mTextEntryControl.get(); }
  int NBubbleControls() const { return mBubbleControls.GetSize(); }
  IBubbleControl* GetBubbleControl(int idx) const { return mBubbleControls.Get(idx); }

  /** Removal releases a capture the control holds, clears any prompt or mouse-over record that
   *  names it, deletes it and marks everything dirty. */
  void RemoveControl(IControl* control);
  void RemoveControl(int idx) { RemoveControl(GetControl(idx)); }
  void RemoveControlWithTag(int tag) { RemoveControl(GetControlWithTag(tag)); }
  /** Removes the controls from `fromIdx` to the end. */
  void RemoveControls(int fromIdx);
  /** Deletes the list controls and the special controls. */
  void RemoveAllControls();

  void SetControlPosition(int idx, float x, float y);
  void SetControlSize(int idx, float width, float height);
  void SetControlBounds(int idx, const IRECT& bounds);

  /** The list in index order, then the FPS display, the corner resizer, the text entry, the popup
   *  menu and the bubbles. */
  void ForAllControlsFunc(const std::function<void(IControl*)>& func);
  /** The list only. */
  void ForStandardControlsFunc(const std::function<void(IControl*)>& func);
  /** List controls bound to the parameter at any value index. */
  void ForControlWithParam(int paramIdx, const std::function<void(IControl*)>& func);
  /** List controls whose non-empty group equals `group`. */
  void ForControlInGroup(const char* group, const std::function<void(IControl*)>& func);
  /** Calls `method` with `args` on every list control bound to the parameter. */
  template <class Method, class... Args> void ForMatchingControls(Method method, int paramIdx, Args... args)
  {
    ForControlWithParam(paramIdx, [&](IControl* control) { (control->*method)(args...); });
  }
  void HideControl(int paramIdx, bool hide);
  void DisableControl(int paramIdx, bool disable);
  void SetAllControlsDirty();
  void SetAllControlsClean();
  /** Gives every list control bound to a parameter (value 0) the parameter's name as tooltip. */
  void AssignParamNameToolTips();
  /** Passes the caller's value to every other list control bound to the same parameter. */
  void UpdatePeers(IControl* caller, int callerValIdx);

  // ------------------------------------------------------------------------------------------
  // The drawing loop (called by the platform layer each frame)

  /** Adds the padded rectangle of every dirty control, and the regions invalidated since the last
   *  call, to `rects`; true when there was any. */
  bool IsDirty(IRECTList& rects);
  /** Draws every control that overlaps a region, in z-order, clipped to the region. */
  void Draw(IRECTList& rects);
  /** One frame as the platform's timer draws it: the dirty regions collected, the controls marked
   *  clean and the regions drawn; false when nothing was dirty. The region list keeps its storage
   *  from frame to frame, so that a frame allocates nothing. */
  bool DrawDirtyRegions();
  /** Redraws `bounds` with the next frame though no control there changed: a special control
   *  moved away from it or closed. */
  void InvalidateRegion(const IRECT& bounds);
  /** One region per frame: the bounds of all dirty rectangles. */
  void SetStrictDrawing(bool strict);

  // ------------------------------------------------------------------------------------------
  // Size and scale

  /** Clamps to the delegate's limits and the draw-scale range; does nothing when unchanged. */
  void Resize(int width, int height, float scale, bool needsPlatformResize = true);
  void SetScreenScale(float scale);
  void SetLayoutOnResize(bool layoutOnResize) { mLayoutOnResize = layoutOnResize; }
  /** A resize drag is in progress (the corner resizer starts it). */
  void StartDragResize() { mResizingInProcess = true; }
  void OnDragResize(float x, float y);
  void EndDragResize();
  bool GetResizingInProcess() const { return mResizingInProcess; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  IRECT GetBounds() const { return {0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  /** Pixels per editor unit. */
  virtual float GetBackingPixelScale() const { return mScreenScale * mDrawScale; }
  /** Where the backend places the finished frame. */
  void SetTranslation(float x, float y)
  {
    mXTranslation = x;
    mYTranslation = y;
  }
  float GetTranslationX() const { return mXTranslation; }
  float GetTranslationY() const { return mYTranslation; }

  // ------------------------------------------------------------------------------------------
  // Events from the platform layer, in editor units

  void OnMouseDown(const std::vector<IMouseInfo>& points);
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  void OnTouchCancelled(const std::vector<IMouseInfo>& points);
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  /** True when there is a control under the pointer. */
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void OnDrop(const char* str, float x, float y);
  void OnGUIIdle();

  /** The topmost control that takes pointer events at (x, y), or -1. */
  int GetMouseControlIdx(float x, float y, bool mouseOver = false);
  /** The control a pointer event goes to, capturing it for `touchId` with `capture`. */
  IControl* GetMouseControl(float x, float y, bool capture, bool mouseOver = false,
                            unsigned long touchId = 0);
  void ReleaseMouseCapture();
  bool ControlIsCaptured() const { return !mCapturedMap.empty(); }
  bool ControlIsCaptured(const IControl* control) const;
  /** The touch identifiers that captured the control. */
  void GetTouches(const IControl* control, std::vector<unsigned long>& touchIds) const;
  void GetMouseDownPoint(float& x, float& y) const
  {
    x = mMouseDownX;
    y = mMouseDownY;
  }

  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mEnableMultiTouch; }
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  void SetKeyHandlerFunc(KeyHandlerFunc func) { mKeyHandlerFunc = std::move(func); }
  /** Makes the computer keyboard a MIDI keyboard through the key handler: the keys
   *  A W S E D F T G Y H U J K O L P ; play semitones upwards from the base note (48 at first),
   *  Z and X move the base an octave down or up (24 to 96) and release the sounding notes. Notes
   *  go to the delegate and then to `func`; other keys are left unhandled. */
  void SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg&)> func = nullptr);
  void SetDisplayTickFunc(DisplayTickFunc func) { mDisplayTickFunc = std::move(func); }
  /** The control under the pointer, or null. */
  IControl* GetMouseOver() const { return mMouseOver; }
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  /** Shows the frame-time display at the top left, or deletes it. */
  void ShowFPSDisplay(bool enable);

  // ------------------------------------------------------------------------------------------
  // Gestures (reported by platforms that recognise them)

  /** Records that gestures of `type` are wanted; a platform with recognisers overrides this to
   *  install one, and calls the base. */
  virtual void AttachGestureRecognizer(EGestureType type);
  /** Runs `func` (with a null control) for gestures of `type` inside `bounds`, before any control. */
  void AttachGestureRecognizerToRegion(const IRECT& bounds, EGestureType type, IGestureFunc func);
  void ClearGestureRegions() { mGestureRegions.clear(); }
  /** True when a region or the control at (x, y) takes some gesture. */
  bool RespondsToGesture(float x, float y);
  /** Hands the gesture to the regions of its type that contain it, or else to the control under it. */
  void OnGestureRecognized(const IGestureInfo& info);
  const std::vector<EGestureType>& GetRegisteredGestures() const { return mRegisteredGestures; }

  // ------------------------------------------------------------------------------------------
  // Prompts

  /** A menu of display texts for enumerated parameters (and integer ones that have texts), a
   *  text field for every other parameter. Nothing without a parameter at `valIdx`. */
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str = "",
                       int valIdx = 0);
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  /** The text field's result: parsed into the parameter, or handed to the control when it edits no
   *  parameter. Ends the text entry. */
  void SetControlValueAfterTextEdit(const char* str);
  /** Ends a text entry without a result (the field was cancelled). */
  void ClearInTextEntryControl() { mInTextEntry = nullptr; }
  /** The menu's result; null when nothing was chosen. */
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  /** The right-click menu for a parameter's control at (x, y): the items the control adds (hosts
   *  on this platform add none of their own); nothing opens when there are none. */
  void PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y);
  void PopupHostContextMenuForParam(int controlIdx, int paramIdx, float x, float y);
  /** Shows `str` in a bubble at (x, y) for `control`, pointing along `direction`, with at least
   *  the size of `minimumContentBounds`, until the control is no longer held. Nothing without an
   *  attached bubble control. */
  void ShowBubbleControl(IControl* control, float x, float y, const char* str, EDirection direction,
                         IRECT minimumContentBounds);
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }

  // ------------------------------------------------------------------------------------------
  // Frame and view

  /** Records the frame time while the FPS display is shown. Backends override and call it. */
  virtual void BeginFrame();
  virtual void EndFrame() {}
  /** The platform drawing surface exists / is about to go. */
  virtual void OnViewInitialized(void* platformContext) = 0;
  virtual void OnViewDestroyed() = 0;
  /** The window or draw size changed: the backend remakes what depends on it. */
  virtual void DrawResize() = 0;
  virtual const char* GetDrawingAPIStr() = 0;
  virtual void* GetDrawContext() = 0;
  /** The colour of the drawn pixel at (x, y) of the current target. */
  virtual IColor GetPoint(int x, int y) = 0;

  // ------------------------------------------------------------------------------------------
  // Shapes. Draw... strokes with `thickness`, Fill... fills; a null blend is source-over at weight 1.
  // Angles are degrees clockwise from twelve o'clock.

  /** The image keeps its aspect ratio and sits at the top left of `bounds`. */
  virtual void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void DrawRotatedSVG(const ISVG& svg, float destCentreX, float destCentreY, float width,
                              float height, double angle, const IBlend* blend = nullptr);
  /** One frame of a bitmap, from (srcX, srcY) in editor units, into `bounds`. */
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                          const IBlend* blend = nullptr) = 0;
  virtual void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void DrawRotatedBitmap(const IBitmap& bitmap, float destCentreX, float destCentreY, double angle,
                                 const IBlend* blend = nullptr);
  virtual void DrawPoint(const IColor& color, float x, float y, const IBlend* blend = nullptr);
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                              const IBlend* blend = nullptr, float thickness = 1.f, float dashLen = 2.f);
  virtual void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr, float thickness = 1.f);
  /** Corner radii top-left, top-right, bottom-left, bottom-right. */
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                             float cRBR, const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  virtual void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                           float thickness = 1.f);
  virtual void DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.f,
                           const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                 const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                              float thickness = 1.f, float dashLen = 2.f);
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr);
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                             float cRBR, const IBlend* blend = nullptr);
  virtual void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  virtual void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.f,
                           const IBlend* blend = nullptr);
  virtual void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr);
  virtual void FillConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                 const IBlend* blend = nullptr);
  /** A soft shadow of `innerBounds` offset by `xyDrop`, filling `outerBounds`; backends that can
   *  draw it cheaply override this. */
  virtual void DrawFastDropShadow(const IRECT& /*innerBounds*/, const IRECT& /*outerBounds*/,
                                  float /*xyDrop*/ = 5.f, float /*roundness*/ = 0.f, float /*blur*/ = 10.f,
                                  const IBlend* /*blend*/ = nullptr)
  {
  }

  /** Lines every `gridSizeH` units across and every `gridSizeV` units down `bounds`, its edges
   *  excluded; a size of 0 or less draws no lines that way. */
  virtual void DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  /** A line through `nPoints` values 0 to 1 (bottom to top of `bounds`), spaced evenly across it,
   *  or at `normXPoints` (0 to 1 of the width) when given; fewer than two points draw nothing. */
  virtual void DrawData(const IColor& color, const IRECT& bounds, const float* normYPoints, int nPoints,
                        const float* normXPoints = nullptr, const IBlend* blend = nullptr,
                        float thickness = 1.f);

  /** The pattern for an SVG paint at the shape's opacity. */
  static IPattern GetSVGPattern(const SVGImage::Paint& paint, float opacity);

  // ------------------------------------------------------------------------------------------
  // Text

  /** In `bounds` with the style's alignment; nothing for an empty string. */
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  /** Aligned at the point (x, y). */
  void DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend = nullptr);
  /** Replaces `bounds` with the text's bounds; returns its width. */
  virtual float MeasureText(const IText& text, const char* str, IRECT& bounds) const;

  // ------------------------------------------------------------------------------------------
  // Bitmaps

  /** Frame `frame` (from 0, clamped) of a multi-frame bitmap. */
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend);
  /** Text from a bitmap font: frame i of `bitmap` is the character ' ' + i, each drawn in a
   *  `charWidth` x `charHeight` cell, cells `charOffset` apart. Lines are aligned as `text` says;
   *  `multiline` breaks them at the width of `bounds`. Characters the font lacks leave a gap. */
  void DrawBitmapedText(const IBitmap& bitmap, const IRECT& bounds, const IText& text, const IBlend* blend,
                        const char* str, bool vCenter = true, bool multiline = false, int charWidth = 6,
                        int charHeight = 12, int charOffset = 0);

  // ------------------------------------------------------------------------------------------
  // Paths and transforms

  virtual void PathClear() = 0;
  virtual void PathClose() = 0;
  virtual void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding = EWinding::CW) = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  /** The winding of the current sub-path; a backend without per-path winding ignores it. */
  virtual void PathSetWinding(bool /*clockwise*/) {}
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) = 0;
  virtual void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) = 0;
  virtual void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = {},
                          const IBlend* blend = nullptr) = 0;
  virtual void PathFill(const IPattern& pattern, const IFillOptions& options = {},
                        const IBlend* blend = nullptr) = 0;

  void PathRect(const IRECT& bounds);
  /** Corner radii top-left, top-right, bottom-left, bottom-right; all <= 0 gives a plain rectangle. */
  void PathRoundRect(const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR);
  void PathRoundRect(const IRECT& bounds, float cornerRadius = 5.f);
  void PathCircle(float cx, float cy, float r);
  void PathEllipse(const IRECT& bounds);
  void PathEllipse(float x, float y, float r1, float r2, float angle = 0.f);
  void PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  void PathConvexPolygon(const float* x, const float* y, int nPoints);
  /** A line from radius `rMin` to `rMax` along `angle` around (cx, cy). */
  void PathRadialLine(float cx, float cy, float angle, float rMin, float rMax);
  void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.f);
  /** A vertical line at `x` (0 to 1 of the width, clamped) from the top to the bottom of `bounds`. */
  void DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  void DrawHorizontalLine(const IColor& color, const IRECT& bounds, float y, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  void DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  void DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* blend = nullptr,
                          float thickness = 1.f);

  /** Each transform operation multiplies the current transform and hands it to the backend. */
  void PathTransformSave();
  void PathTransformRestore();
  void PathTransformReset(bool clearStates = false);
  void PathTransformTranslate(float x, float y);
  void PathTransformScale(float x, float y);
  void PathTransformScale(float scale);
  void PathTransformRotate(float degrees);
  void PathTransformSkew(float xAngle, float yAngle);
  void PathTransformMatrix(const IMatrix& matrix);
  /** Clips to `r` within the current drawing area (the top layer, or the region being drawn); an
   *  empty `r` clips to the whole area. */
  void PathClipRegion(const IRECT r = IRECT());

  // ------------------------------------------------------------------------------------------
  // Layers

  /** Starts drawing offscreen over `r` (pixel-aligned) for `control`. */
  void StartLayer(IControl* control, const IRECT& r, bool cacheable = false);
  std::unique_ptr<ILayer> EndLayer();
  /** Makes a kept layer the drawing target again, with its content; EndLayer hands it back. */
  void ResumeLayer(std::unique_ptr<ILayer>& layer);
  /** True when the layer can be reused: it exists, its control has not moved and the scales match. */
  bool CheckLayer(const std::unique_ptr<ILayer>& layer);
  void DrawLayer(const std::unique_ptr<ILayer>& layer, const IBlend* blend = nullptr);
  /** The layer's content scaled into `bounds`. */
  void DrawFittedLayer(const std::unique_ptr<ILayer>& layer, const IRECT& bounds,
                       const IBlend* blend = nullptr);
  /** The layer's content turned by `angle` degrees about the centre of its rectangle. */
  void DrawRotatedLayer(const std::unique_ptr<ILayer>& layer, double angle);
  /** Blurs the layer's alpha into a shadow and composes shadow and content in the layer. */
  void ApplyLayerDropShadow(std::unique_ptr<ILayer>& layer, const IShadow& shadow);
  void PushLayer(ILayer* layer);
  /** Null when no layer is active. */
  ILayer* PopLayer();

  // ------------------------------------------------------------------------------------------
  // Resources

  /** Looks in the plug-in bundle's resources, then the shared folder, then takes `name` as a path. */
  bool LocateResource(const char* name, const char* type, WDL_String& result) const;
  /** The file's bytes; empty when it cannot be found or read. */
  WDL_TypedBuf<uint8_t> LoadResource(const char* fileName, const char* extension) const;

  /** A bitmap at `targetScale` (0: the screen scale, rounded up), searching other scales when the
   *  file for it is missing; empty when nothing is found or the type is not supported. */
  virtual IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                             int targetScale = 0);
  virtual IBitmap LoadBitmap(const char* name, const void* data, int dataSize, int nStates = 1,
                             bool framesAreHorizontal = false, int targetScale = 0);
  /** The bitmap of the same name at the current scale. */
  IBitmap GetScaledBitmap(IBitmap& bitmap);
  /** Looks for the file at the wanted scale, then at the others in the order 1: 1, 3, 2;
   *  2: 2, 3, 1; 3: 3, 2, 1 ("name@2x.png" for scale 2); returns where it was found, with its
   *  path and scale. */
  EResourceLocation SearchImageResource(const char* name, const char* type, WDL_String& result,
                                        int targetScale, int& sourceScale);
  APIBitmap* SearchBitmapInCache(const char* name, int targetScale, int& sourceScale);
  virtual bool BitmapExtSupported(const char* ext) = 0;

  /** Parsed once per process and cached by name; empty when missing or unparsable. */
  virtual ISVG LoadSVG(const char* fileName, const char* units = "px", float dpi = 72.f);
  virtual ISVG LoadSVG(const char* name, const void* data, int dataSize, const char* units = "px",
                       float dpi = 72.f);

  virtual bool LoadFont(const char* fontID, const char* fileNameOrResID);
  virtual bool LoadFont(const char* fontID, void* data, int dataSize);
  virtual bool LoadFont(const char* fontID, const char* fontName, ETextStyle style);

  void SetBundleID(const char* bundleID) { mBundleID.Set(bundleID); }
  virtual const char* GetBundleID() const { return mBundleID.Get(); }
  /** The sub-folder of the shared resources folder that resource lookups also search. */
  void SetSharedResourcesSubPath(const char* path) { mSharedResourcesSubPath.Set(path); }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }

  // ------------------------------------------------------------------------------------------
  // Platform operations

  virtual void* OpenWindow(void* parent) = 0;
  virtual void CloseWindow() = 0;
  virtual void* GetWindow() = 0;
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  virtual void GetMouseLocation(float& x, float& y) const = 0;
  /** Hiding with `lock` keeps the pointer where it is while drags report movement. */
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;
  virtual void MoveMouseCursor(float x, float y) = 0;
  /** Returns the previous cursor. */
  virtual ECursor SetMouseCursor(ECursor /*cursorType*/ = ECursor::ARROW) { return ECursor::ARROW; }
  /** Closes an open text field without a result. */
  virtual void ForceEndUserEdit() = 0;
  virtual bool GetTextFromClipboard(WDL_String& str) = 0;
  virtual bool SetTextInClipboard(const char* str) = 0;
  virtual void UpdateTooltips() = 0;
  virtual EMsgBoxResult ShowMessageBox(const char* str, const char* caption, EMsgBoxType type,
                                       MsgBoxCompletionHandlerFunc completionHandler = nullptr) = 0;
  virtual void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action = EFileAction::Open,
                             const char* extensions = "") = 0;
  virtual void PromptForDirectory(WDL_String& dir) = 0;
  virtual bool PromptForColor(IColor& color, const char* str = "", ColorPickerHandlerFunc func = nullptr) = 0;
  virtual bool OpenURL(const char* url, const char* msgWindowTitle = nullptr,
                       const char* confirmMsg = nullptr, const char* errMsgOnFailure = nullptr) = 0;
  virtual const char* GetPlatformAPIStr() = 0;
  virtual bool RevealPathInExplorerOrFinder(WDL_String& path, bool select = false) = 0;
  virtual bool PlatformSupportsMultiTouch() const { return false; }
  /** The platform's own window scale on top of the draw scale. */
  virtual float GetPlatformWindowScale() const { return 1.f; }
  virtual void ActivateGLContext() {}
  /** For a platform that draws without a window: draws `frames` frames as its frame timer would
   *  (each draws what is dirty) and reads the last one back as `width` x `height` RGBA pixels,
   *  straight alpha, rows top-down. The base has no offscreen surface: false. */
  virtual bool DrawOffscreenFrames(int /*frames*/, int& /*width*/, int& /*height*/,
                                   std::vector<uint8_t>& /*rgba*/)
  {
    return false;
  }
  virtual void DeactivateGLContext() {}

protected:
  // Backend operations that only the base and its subclasses use.

  virtual void PathTransformSetMatrix(const IMatrix& matrix) = 0;
  virtual void SetClipRegion(const IRECT& r) = 0;
  /** After a control drew into `r`. */
  virtual void CompleteRegion(const IRECT& /*r*/) {}
  /** The backend switches its render target to the top layer or back to the main target. */
  virtual void UpdateLayer() {}
  virtual float DoMeasureText(const IText& text, const char* str, IRECT& bounds) const = 0;
  virtual void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) = 0;
  /** Four bytes a pixel; AlphaChannel() says which one is alpha. */
  virtual void GetLayerBitmapData(const std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& data) = 0;
  virtual void ApplyShadowMask(std::unique_ptr<ILayer>& layer, WDL_TypedBuf<uint8_t>& mask,
                               const IShadow& shadow) = 0;
  virtual int AlphaChannel() const = 0;
  /** True when GetLayerBitmapData's rows run bottom-up. */
  virtual bool FlippedBitmap() const = 0;
  virtual APIBitmap* LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                                   const char* ext) = 0;
  virtual APIBitmap* LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale) = 0;
  virtual APIBitmap* CreateAPIBitmap(int width, int height, int scale, double drawScale,
                                     bool cacheable = false) = 0;
  virtual bool LoadAPIFont(const char* fontID, const PlatformFontPtr& font) = 0;
  /** A copy of `bitmap` at `scale`, drawn through a layer. */
  virtual APIBitmap* ScaleBitmap(const IBitmap& bitmap, const char* cacheName, int scale);
  /** Puts the bitmap in the process-wide cache under `cacheName`. */
  virtual void RetainBitmap(const IBitmap& bitmap, const char* cacheName);
  virtual void ReleaseBitmap(const IBitmap& bitmap);

  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID) = 0;
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, void* data, int dataSize) = 0;
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style) = 0;
  virtual void CachePlatformFont(const char* fontID, const PlatformFontPtr& font) = 0;
  virtual void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                       const char* str) = 0;
  /** Shows the menu; returns the menu holding the chosen item (null for none) unless the platform
   *  answers later (`isAsync`), through SetControlValueAfterPopupMenu. */
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) = 0;
  /** The editor's window changed size; `parentHasResized` when the host already resized it. */
  virtual void PlatformResize(bool /*parentHasResized*/) {}

  /** For the platform's OpenWindow: sets the screen scale, lets the delegate lay out the controls,
   *  refreshes tooltips and tells the delegate the editor is open. */
  void OnWindowOpened(float screenScale);

  IGEditorDelegate& GetDelegate() const { return mDelegate; }
  const IRECT& GetClipRECT() const { return mClipRECT; }
  const IMatrix& GetTransform() const { return mTransform; }
  bool HasActiveLayer() const { return !mLayers.empty(); }
  const ILayer* GetActiveLayer() const { return mLayers.empty() ? nullptr : mLayers.top(); }
  /** Set by the platform while it hides the pointer. */
  bool mCursorHidden = false;

private:
  void DrawControl(IControl* control, const IRECT& bounds, float scale);
  void DrawRegion(const IRECT& bounds, float scale);
  /** ForAllControlsFunc without the std::function, which would allocate for larger captures on
   *  every frame. */
  template <class Func> void ForEachControl(const Func& func);
  void DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                         bool isContext);
  void DoDrawSVG(const ISVG& svg, const IBlend* blend);
  void PathSVGShape(const SVGImage::Shape& shape);
  void PaintSVGShape(const SVGImage::Shape& shape, const IBlend* blend);
  /** Inserts the control under every other one, ignoring the mouse. */
  void InsertBackground(IControl* background);
  void ForgetControl(IControl* control);
  bool OnQwertyMidiKey(const IKeyPress& key, bool keyUp, const std::function<void(const IMidiMsg&)>& func);
  void DeleteAllControls();
  /** Hides the bubbles whose control is no longer held. */
  void HideReleasedBubbles();
  void ForValueParams(IControl* control, const std::function<void(int paramIdx)>& func);
  bool DoLoadFont(const char* fontID, const PlatformFontPtr& font);
  void DrawStroke(const IColor& color, const IBlend* blend, float thickness);
  void DrawFill(const IColor& color, const IBlend* blend);
  /** Draws a layer's bitmap through `draw` with the transform reset around it. */
  template <class DrawFunc> void DrawLayerBitmap(const std::unique_ptr<ILayer>& layer, const DrawFunc& draw);

  IGEditorDelegate& mDelegate;
  WDL_PtrList<IControl> mControls;
  std::unordered_map<int, IControl*> mCtrlTags;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::unique_ptr<IFPSDisplayControl> mFPSDisplay;
  std::unique_ptr<ITextEntryControl> mTextEntryControl;
  std::unique_ptr<IPopupMenuControl> mPopupMenuControl;
  WDL_PtrList<IBubbleControl> mBubbleControls;
  IRECTList mInvalidRegions;
  IPopupMenu mPromptPopupMenu;

  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.f;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;

  std::unordered_map<unsigned long, IControl*> mCapturedMap;
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  ECursor mCursorBeforeMouseOut = ECursor::ARROW;
  bool mMouseIsOut = false;
  IControl* mInTextEntry = nullptr;
  int mTextEntryValIdx = -1;
  IControl* mInPopupMenu = nullptr;
  int mPopupMenuValIdx = -1;
  bool mIsContextMenu = false;
  float mMouseDownX = -1.f;
  float mMouseDownY = -1.f;

  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  bool mResizingInProcess = false;
  bool mEnableMouseOver = false;
  bool mStrictDrawing = false;
  bool mEnableMultiTouch = false;
  bool mEnableTooltips = false;

  KeyHandlerFunc mKeyHandlerFunc;
  struct GestureRegion
  {
    IRECT mBounds;
    EGestureType mType;
    IGestureFunc mFunc;
  };
  std::vector<GestureRegion> mGestureRegions;
  std::vector<EGestureType> mRegisteredGestures;
  int mQwertyBaseNote = 48;
  std::bitset<128> mQwertyNotesDown;
  DisplayTickFunc mDisplayTickFunc;

  IRECTList mDirtyRects;
  IRECT mClipRECT;
  IMatrix mTransform;
  std::stack<IMatrix, std::vector<IMatrix>> mTransformStates; // a vector keeps its storage when emptied
  std::stack<ILayer*> mLayers;

  double mPrevTimestamp = 0.0;
  bool mFrameClockStarted = false;
  double mFrameClockOrigin = 0.0;

  float mXTranslation = 0.f;
  float mYTranslation = 0.f;

  WDL_String mBundleID;
  WDL_String mSharedResourcesSubPath;
};

} // namespace iplug::igraphics
