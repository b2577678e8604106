/*
 * Provides test doubles for the editor stack. RecordingDelegate stands in for the plugin side and
 * logs each notice as a short formatted string in mEvents. RecordingGraphics implements the
 * drawing backend and platform hooks of IGraphics, logs every call as text in mCalls, and keeps
 * paints, clips and shadow masks for inspection. RecordingControl logs the events it receives in
 * mLog. Tests call IGraphics, which calls down into the backend and controls and up into the
 * delegate, and then compare these logs; lines longer than the fixed vsnprintf buffers are cut
 * short.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"

namespace iplug::igraphics::test
{

/** A delegate with two parameters ("Gain", a double in dB, and "Mode", an enum of three) that
 *  records what the editor tells it. */
class RecordingDelegate : public IGEditorDelegate
{
public:
  RecordingDelegate() : IGEditorDelegate(2)
  {
    // The size limits here, 300..1200 wide and 150..600 high, are what the resize tests expect to
    // be clamped to.
    SetEditorSize(600, 300);
    SetSizeConstraints(300, 1200, 150, 600);
    // The default of 6 dB in -24..24 normalises to 0.625.
    ParamAt(0)->InitGain("Gain", 6.0, -24.0, 24.0, 0.01);
    ParamAt(1)->InitEnum("Mode", 1, {"A", "B", "C"});
  }

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { Log("begin %d", paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { Log("end %d", paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double value) override
  {
    Log("send %d %g", paramIdx, value);
    // Forwarded after logging. Tests expect the parameter's value to change, for example to 24 dB
    // for normalised 1.
    IGEditorDelegate::SendParameterValueFromUI(paramIdx, value);
  }
  void OnParamChangeUI(int paramIdx, EParamSource source) override
  {
    Log("ui %d %d", paramIdx, static_cast<int>(source));
  }
  bool EditorResizeFromUI(int width, int height, bool needsPlatformResize) override
  {
    Log("resize %d %d %d", width, height, needsPlatformResize);
    return true;
  }
  void OnUIOpen() override
  {
    Log("open");
    IGEditorDelegate::OnUIOpen();
  }
  void OnUIClose() override { Log("close"); }
  void SendMidiMsgFromUI(const IMidiMsg& msg) override
  {
    // %x prints the status byte in hex, so a note-on status appears as 90.
    Log("midi %x %d %d", msg.mStatus, msg.mData1, msg.mData2);
  }

  std::vector<std::string> mEvents;

private:
  // The format attribute lets the compiler check each call's arguments against its format string.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
  {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    mEvents.emplace_back(text);
  }
};

/** A drawing backend and platform that records every call it receives as a line of text, and
 *  keeps the patterns and options it was given. */
class RecordingGraphics : public IGraphics
{
public:
  // One stroke or fill as received. mThickness is 0 for fills, and only the options matching the
  // call (mStroke or mFill) are filled in.
  struct Paint
  {
    IPattern mPattern;
    float mThickness;
    IStrokeOptions mStroke;
    IFillOptions mFill;
    float mWeight;
  };

  explicit RecordingGraphics(IGEditorDelegate& delegate, int width = 600, int height = 300, float scale = 1.f)
      : IGraphics(delegate, width, height, 60, scale)
  {
  }

  // Test controls.
  std::vector<std::string> mCalls;
  std::vector<Paint> mPaints;
  std::vector<IRECT> mClips;
  /** Returned by GetLayerBitmapData (RGBA); the mask ApplyShadowMask received. */
  std::vector<uint8_t> mLayerPixels;
  std::vector<uint8_t> mShadowMask;
  /** The item the "user" picks in the next platform menu; -1 for none. */
  int mMenuChoice = -1;
  // The menu last passed to CreatePlatformPopupMenu. It is not owned here and is usable only while
  // that menu lives.
  IPopupMenu* mLastMenu = nullptr;
  ECursor mCursor = ECursor::ARROW;
  // The screen scale handed to OnWindowOpened when the window opens.
  float mOpenScreenScale = 1.f;
  /** False to take every call and keep nothing, so that allocation counts see the caller's alone. */
  bool mRecording = true;

  // Leaves mLayerPixels and mShadowMask alone, since tests set those up beforehand.
  void ClearCalls()
  {
    mCalls.clear();
    mPaints.clear();
    mClips.clear();
  }
  /** The calls whose text starts with `prefix`. */
  std::vector<std::string> Calls(const std::string& prefix) const
  {
    std::vector<std::string> found;
    for (const std::string& call : mCalls)
      if (call.rfind(prefix, 0) == 0)
        found.push_back(call);
    return found;
  }

  using IGraphics::GetActiveLayer;
  using IGraphics::GetClipRECT;
  using IGraphics::GetTransform;

  // Frame and view.
  void BeginFrame() override
  {
    // The base runs first, then the call is logged.
    IGraphics::BeginFrame();
    Log("BeginFrame");
  }
  void EndFrame() override { Log("EndFrame"); }
  void OnViewInitialized(void*) override {}
  void OnViewDestroyed() override {}
  void DrawResize() override { Log("DrawResize"); }
  const char* GetDrawingAPIStr() override { return "Recording"; }
  void* GetDrawContext() override { return nullptr; }
  IColor GetPoint(int, int) override { return COLOR_TRANSPARENT; }

  // Paths.
  void PathClear() override { Log("PathClear"); }
  void PathClose() override { Log("PathClose"); }
  void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding) override
  {
    Log("Arc %g %g %g %g %g %d", cx, cy, r, a1, a2, static_cast<int>(winding));
  }
  void PathMoveTo(float x, float y) override { Log("MoveTo %g %g", x, y); }
  void PathLineTo(float x, float y) override { Log("LineTo %g %g", x, y); }
  void PathSetWinding(bool clockwise) override { Log("Winding %d", clockwise); }
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override
  {
    Log("CubicTo %g %g %g %g %g %g", c1x, c1y, c2x, c2y, x2, y2);
  }
  void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) override
  {
    Log("QuadTo %g %g %g %g", cx, cy, x2, y2);
  }
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                  const IBlend* blend) override
  {
    // With recording off, nothing is kept, but the call still completes.
    if (mRecording)
      mPaints.push_back({pattern, thickness, options, {}, BlendWeight(blend)});
    Log("Stroke %g", thickness);
  }
  void PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) override
  {
    if (mRecording)
      mPaints.push_back({pattern, 0.f, {}, options, BlendWeight(blend)});
    Log("Fill %d %d", static_cast<int>(options.mFillRule), options.mPreserve);
  }
  void PathTransformSetMatrix(const IMatrix& m) override
  {
    Log("Matrix %g %g %g %g %g %g", m.mXX, m.mYX, m.mXY, m.mYY, m.mTX, m.mTY);
  }
  void SetClipRegion(const IRECT& r) override
  {
    if (mRecording)
      mClips.push_back(r);
    Log("Clip %g %g %g %g", r.L, r.T, r.R, r.B);
  }

  // Bitmaps, text and layers.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& r, int srcX, int srcY, const IBlend* blend) override
  {
    // Logs -1 for a bitmap with no API bitmap behind it.
    Log("DrawBitmap %d %g %g %g %g %d %d %g", bitmap.GetAPIBitmap() ? bitmap.GetAPIBitmap()->GetBitmap() : -1,
        r.L, r.T, r.R, r.B, srcX, srcY, BlendWeight(blend));
  }
  bool BitmapExtSupported(const char* ext) override
  {
    // Only png and jpg are reported as supported.
    return std::string(ext) == "png" || std::string(ext) == "jpg";
  }
  float DoMeasureText(const IText&, const char* str, IRECT& bounds) const override
  {
    // Fixed metrics: 7 units per character and 14 high, so "abc" measures 21.
    bounds = IRECT(0.f, 0.f, 7.f * static_cast<float>(std::strlen(str)), 14.f);
    return bounds.Width();
  }
  void DoDrawText(const IText&, const char* str, const IRECT& r, const IBlend*) override
  {
    Log("Text %s %g %g %g %g", str, r.L, r.T, r.R, r.B);
  }
  void GetLayerBitmapData(const std::unique_ptr<ILayer>&, WDL_TypedBuf<uint8_t>& data) override
  {
    // Hands over the test's pixel buffer as is. The shadow tests fill it to width x height x 4
    // bytes.
    data.Resize(static_cast<int>(mLayerPixels.size()));
    std::copy(mLayerPixels.begin(), mLayerPixels.end(), data.Get());
  }
  void ApplyShadowMask(std::unique_ptr<ILayer>&, WDL_TypedBuf<uint8_t>& mask, const IShadow&) override
  {
    mShadowMask.assign(mask.Get(), mask.Get() + mask.GetSize());
  }
  // Alpha is byte 3 of each pixel, as the shadow tests index it.
  int AlphaChannel() const override { return 3; }
  bool FlippedBitmap() const override { return false; }
  APIBitmap* LoadAPIBitmap(const char* path, int scale, EResourceLocation, const char*) override
  {
    Log("LoadAPIBitmap %s %d", path, scale);
    // Bitmaps are numbered from 1 in creation order and are 10 units per scale step on each side.
    return new APIBitmap(++mNextBitmap, 10 * scale, 10 * scale, scale, 1.f);
  }
  APIBitmap* LoadAPIBitmap(const char* name, const void*, int, int scale) override
  {
    Log("LoadAPIBitmapData %s %d", name, scale);
    return new APIBitmap(++mNextBitmap, 10 * scale, 10 * scale, scale, 1.f);
  }
  APIBitmap* CreateAPIBitmap(int width, int height, int scale, double drawScale, bool) override
  {
    Log("CreateAPIBitmap %d %d %d %g", width, height, scale, drawScale);
    return new APIBitmap(++mNextBitmap, width, height, scale, static_cast<float>(drawScale));
  }
  void UpdateLayer() override { Log("UpdateLayer"); }
  bool LoadAPIFont(const char*, const PlatformFontPtr&) override { return false; }

  // Platform.
  void* OpenWindow(void*) override
  {
    // The object itself serves as the window handle.
    mWindow = this;
    OnWindowOpened(mOpenScreenScale);
    return mWindow;
  }
  void CloseWindow() override { mWindow = nullptr; }
  void* GetWindow() override { return mWindow; }
  void GetMouseLocation(float& x, float& y) const override
  {
    x = mMouseX;
    y = mMouseY;
  }
  void HideMouseCursor(bool hide, bool lock) override
  {
    mCursorHidden = hide;
    Log("HideCursor %d %d", hide, lock);
  }
  void MoveMouseCursor(float, float) override {}
  ECursor SetMouseCursor(ECursor cursor) override
  {
    const ECursor previous = mCursor;
    mCursor = cursor;
    return previous;
  }
  void ForceEndUserEdit() override {}
  bool GetTextFromClipboard(WDL_String&) override { return false; }
  bool SetTextInClipboard(const char*) override { return false; }
  void UpdateTooltips() override { Log("UpdateTooltips"); }
  EMsgBoxResult ShowMessageBox(const char*, const char*, EMsgBoxType, MsgBoxCompletionHandlerFunc) override
  {
    return EMsgBoxResult::Cancel;
  }
  void PromptForFile(WDL_String&, WDL_String&, EFileAction, const char*) override {}
  void PromptForDirectory(WDL_String&) override {}
  bool PromptForColor(IColor&, const char*, ColorPickerHandlerFunc) override { return false; }
  bool OpenURL(const char*, const char*, const char*, const char*) override { return false; }
  const char* GetPlatformAPIStr() override { return "Test"; }
  bool RevealPathInExplorerOrFinder(WDL_String&, bool) override { return false; }
  PlatformFontPtr LoadPlatformFont(const char*, const char*) override { return nullptr; }
  PlatformFontPtr LoadPlatformFont(const char*, void*, int) override { return nullptr; }
  PlatformFontPtr LoadPlatformFont(const char*, const char*, ETextStyle) override { return nullptr; }
  void CachePlatformFont(const char*, const PlatformFontPtr&) override {}
  void CreatePlatformTextEntry(int paramIdx, const IText&, const IRECT&, int length, const char* str) override
  {
    Log("TextEntry %d %d %s", paramIdx, length, str);
  }
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT&, bool& isAsync) override
  {
    // Menus complete at once: the choice is set before returning, and the result is null when
    // mMenuChoice is negative.
    isAsync = false;
    mLastMenu = &menu;
    Log("Menu %s %d", menu.GetRootTitle(), menu.NItems());
    menu.SetChosenItemIdx(mMenuChoice);
    return mMenuChoice >= 0 ? &menu : nullptr;
  }
  void PlatformResize(bool parentHasResized) override { Log("PlatformResize %d", parentHasResized); }

  float mMouseX = 0.f;
  float mMouseY = 0.f;

private:
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
  {
    if (!mRecording)
      return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    mCalls.emplace_back(text);
  }

  void* mWindow = nullptr;
  int mNextBitmap = 0;
};

/** A control that records the events it receives. */
class RecordingControl : public IControl
{
public:
  using IControl::IControl;

  void Draw(IGraphics& g) override
  {
    mLog.push_back("Draw");
    g.FillRect(COLOR_RED, GetRECT());
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    mLog.push_back("Down");
    // The base handler still runs after logging.
    IControl::OnMouseDown(x, y, mod);
  }
  void OnMouseUp(float, float, const IMouseMod&) override { mLog.push_back("Up"); }
  void OnMouseDrag(float, float, float dX, float dY, const IMouseMod&) override
  {
    // Deltas are truncated to whole numbers, so 5.7 logs as 5.
    mLog.push_back("Drag " + std::to_string(static_cast<int>(dX)) + " " +
                   std::to_string(static_cast<int>(dY)));
  }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    mLog.push_back("Over");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    mLog.push_back("Out");
    IControl::OnMouseOut();
  }
  void OnMouseWheel(float, float, const IMouseMod&, float) override { mLog.push_back("Wheel"); }
  void OnResize() override { mLog.push_back("Resize"); }
  void CreateContextMenu(IPopupMenu& menu) override
  {
    // With no items the menu stays empty, which the right-click test expects to open nothing.
    for (const std::string& item : mContextItems)
      menu.AddItem(item.c_str());
  }
  void OnContextSelection(int item) override { mLog.push_back("Context " + std::to_string(item)); }
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override
  {
    mLog.push_back(menu ? std::string("Selection ") + menu->GetRootTitle() + " " +
                              std::to_string(menu->GetChosenItemIdx())
                        : std::string("Selection none"));
    IControl::OnPopupMenuSelection(menu, valIdx);
  }
  void OnTextEntryCompletion(const char* str, int) override
  {
    mLog.push_back(std::string("Completion ") + str);
  }

  std::vector<std::string> mLog;
  std::vector<std::string> mContextItems;
};

} // namespace iplug::igraphics::test
