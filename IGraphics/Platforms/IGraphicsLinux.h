#pragma once

#include <memory>

#include <CoreFoundation/CFRunLoop.h>

#include "IGraphicsNanoVG.h"

namespace iplug::igraphics
{

class FrameTimer;
class HeadlessGLContext;
class IGraphicsLinuxView;

/** The graphics context of an editor on Linux: the NanoVG backend in an X11 window with an OpenGL
 *  3.3 core context, or headless on an EGL surfaceless context with the same frame loop.
 *
 *  `OpenWindow(parent)` makes the window a child of `parent` (an X window id) or, without one, a
 *  top-level window; without a parent and without a reachable X display the editor opens headless
 *  (`IsHeadless`), its frames drawn into the headless context's framebuffer. A repeating timer on
 *  the main run loop at the frame rate draws what is dirty; the X connection is a source of the same
 *  run loop. When the host destroys the window (or the window manager closes a top-level one), the
 *  editor closes through the delegate, just after the event that said so.
 *
 *  Text fields, popup menus and message boxes are drawn inside the editor with the toolkit's
 *  controls. There is no colour chooser: `PromptForColor` returns false without calling back. There
 *  are no file choosers: the prompts leave their arguments empty. Tooltips are not shown.
 *
 *  Threads: [main thread]. */
class IGraphicsLinux : public IGraphicsNanoVG
{
public:
  IGraphicsLinux(IGEditorDelegate& delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGraphicsLinux() override;

  /** The window id as a pointer (the headless context when headless); null on failure. */
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override;
  bool IsHeadless() const { return mHeadless != nullptr; }
  /** The headless context (its framebuffer holds the frames), or null. */
  HeadlessGLContext* GetHeadlessContext() const { return mHeadless.get(); }

  /** One tick of the frame timer: handles the X events that arrived, then draws what is dirty and
   *  shows it. Returns whether a frame was drawn. */
  bool DrawFrame();
  /** Frames drawn since the window opened. */
  int NFramesDrawn() const { return mFramesDrawn; }

  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  ECursor SetMouseCursor(ECursor cursorType = ECursor::ARROW) override;
  void ForceEndUserEdit() override;
  bool GetTextFromClipboard(WDL_String& str) override;
  bool SetTextInClipboard(const char* str) override;
  void UpdateTooltips() override {}
  /** A message drawn over the editor with the buttons of `type`; waits (running the main run loop)
   *  for a button, Return (the first button) or Escape (Cancel or No where offered). Headless, or for
   *  a type without buttons, nothing is shown and the result is Cancel. */
  EMsgBoxResult ShowMessageBox(const char* str, const char* caption, EMsgBoxType type,
                               MsgBoxCompletionHandlerFunc completionHandler = nullptr) override;
  void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action = EFileAction::Open,
                     const char* extensions = "") override;
  void PromptForDirectory(WDL_String& dir) override;
  bool PromptForColor(IColor& color, const char* str = "", ColorPickerHandlerFunc func = nullptr) override;
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;
  const char* GetPlatformAPIStr() override { return "X11"; }
  /** Opens the folder (with `select`, the folder holding the file) with the desktop's handler. */
  bool RevealPathInExplorerOrFinder(WDL_String& path, bool select = false) override;
  /** Window sizes are in pixels: the screen scale applies on top of the draw scale. */
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  void ActivateGLContext() override;

protected:
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, void* data, int dataSize) override;
  PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fontName, ETextStyle style) override;
  void CachePlatformFont(const char* fontID, const PlatformFontPtr& font) override;
  /** Opens the toolkit's text entry control (attaching it when needed). */
  void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                               const char* str) override;
  /** Opens the toolkit's popup menu control (attaching it when needed); the choice comes later. */
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) override;
  void PlatformResize(bool parentHasResized) override;

private:
  bool OpenHeadless();
  void StartView(float screenScale);
  /** Closes the editor through the delegate on the next turn of the run loop. */
  void ScheduleClose();
  static void OnCloseTimer(CFRunLoopTimerRef timer, void* info);

  std::unique_ptr<IGraphicsLinuxView> mView;
  std::unique_ptr<HeadlessGLContext> mHeadless;
  std::unique_ptr<FrameTimer> mFrameTimer;
  CFRunLoopTimerRef mCloseTimer = nullptr;
  int mModalDepth = 0;
  bool mCloseRequested = false;
  ECursor mCursor = ECursor::ARROW;
  int mFramesDrawn = 0;
};

} // namespace iplug::igraphics
