#pragma once

#include <functional>
#include <memory>
#include <string>

#include <CoreFoundation/CFFileDescriptor.h>

#include "ClickCounter.h"
#include "IGraphicsConstants.h"

// Xlib's types, declared without its macros (which clash with names of the toolkit).
typedef struct _XDisplay Display;
union _XEvent;

namespace iplug::igraphics
{

class IGraphics;
class GLXWindowContext;
class X11Clipboard;
class X11Cursors;
class XDndTarget;
class XErrorTrap;

/** The X11 window of an editor, with its own display connection and OpenGL 3.3 core context. The
 *  connection is a source of the main run loop: X events are handled there and turned into the
 *  graphics context's mouse, wheel, key and drop events (coordinates divided by the backing scale).
 *  It also serves the platform operations that need the window: cursor shapes, hiding and warping,
 *  the clipboard. [main thread] */
class IGraphicsLinuxView
{
public:
  /** Names the window's class (WM_CLASS). */
  static constexpr const char* kClassName = "IGraphicsView_vHarrowbinder_au";

  /** A window of `width` x `height` pixels, a child of `parent` (a window id) or a top-level window
   *  when `parent` is 0, mapped. Null when there is no display, no suitable GL context, or `parent`
   *  is not a window. */
  static std::unique_ptr<IGraphicsLinuxView> Create(IGraphics& graphics, unsigned long parent, int width,
                                                    int height);
  ~IGraphicsLinuxView();
  IGraphicsLinuxView(const IGraphicsLinuxView&) = delete;
  IGraphicsLinuxView& operator=(const IGraphicsLinuxView&) = delete;

  /** Called (once) when the host destroyed the window or the window manager asked to close it. */
  void SetClosedByHostFunc(std::function<void()> func) { mClosedByHost = std::move(func); }

  unsigned long GetWindowId() const { return mWindow; }
  /** The screen scale from the X resources' Xft.dpi (96 dpi = 1); 1 when not set. */
  float ReadScreenScale() const;

  bool MakeCurrent();
  /** Shows the frame drawn into the window's back buffer. */
  void Present();
  /** Handles every X event that arrived. */
  void ProcessEvents();

  void Resize(int width, int height);
  void GetMouseLocation(float& x, float& y) const;
  /** Does nothing when the hidden state is unchanged. Showing warps the pointer back to where it was
   *  hidden; a locked hidden pointer stays there while drags report the movement. */
  void HideCursor(bool hide, bool lock);
  void MoveCursor(float x, float y);
  /** Returns the previous shape. */
  ECursor SetCursor(ECursor cursor);
  bool GetClipboardText(std::string& text);
  bool SetClipboardText(const char* text);

private:
  IGraphicsLinuxView(IGraphics& graphics, Display* display);
  bool CreateWindow(unsigned long parent, int width, int height);
  void Dispatch(_XEvent& event);
  void OnButtonPress(const _XEvent& event);
  void OnButtonRelease(const _XEvent& event);
  void OnMotion(const _XEvent& event);
  void OnCrossing(const _XEvent& event);
  void OnKey(_XEvent& event, bool down);
  void OnStructure(const _XEvent& event);
  void OnDrop(const std::string& path, int x, int y);
  /** The event's position in editor units, after the locked-pointer processing; sets the deltas. */
  void TrackPosition(int x, int y, unsigned long serial, float& dX, float& dY);
  void WarpTo(int x, int y);
  void NotifyClosedByHost();
  float Scale() const;
  static void OnReadable(CFFileDescriptorRef fd, CFOptionFlags flags, void* info);

  IGraphics& mGraphics;
  Display* mDisplay;
  // The host may destroy the window at any time: requests naming it then fail harmlessly.
  std::unique_ptr<XErrorTrap> mErrors;
  unsigned long mWindow = 0;
  unsigned long mParent = 0;
  unsigned long mColormap = 0;
  bool mWindowDestroyed = false;
  std::unique_ptr<GLXWindowContext> mGL;
  std::unique_ptr<X11Cursors> mCursors;
  std::unique_ptr<X11Clipboard> mClipboard;
  std::unique_ptr<XDndTarget> mDropTarget;
  CFFileDescriptorRef mConnection = nullptr;
  CFRunLoopSourceRef mSource = nullptr;
  std::function<void()> mClosedByHost;
  unsigned long mProtocols = 0;
  unsigned long mDeleteWindow = 0;
  unsigned long mResourceManager = 0;
  unsigned long mLastTime = 0; // the server time of the latest input event

  ClickCounter mClicks;
  float mPrevX = 0.f; // where the latest pointer event handled was, in editor units
  float mPrevY = 0.f;
  bool mTracked = false; // whether there was one
  bool mMouseOutDuringDrag = false;
  ECursor mCursor = ECursor::ARROW;

  bool mHasXFixes = false;
  bool mCursorHidden = false;
  bool mCursorLock = false;
  // Where the pointer was hidden (window pixels and editor units), and where the server has it.
  int mLockedPixelX = 0;
  int mLockedPixelY = 0;
  float mLockedX = 0.f;
  float mLockedY = 0.f;
  int mRawX = 0;
  int mRawY = 0;
  unsigned long mWarpSerial = 0;
  bool mWarpPending = false;
};

} // namespace iplug::igraphics
