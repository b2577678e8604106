/*
 * Owns one X display connection and one window with a GLX context, and turns X events into
 * IGraphics calls. The connection's file descriptor is a source on the main run loop; OnReadable
 * and the owner's DrawFrame both call ProcessEvents. That drains the queue and offers each event
 * to the clipboard, then to drag-and-drop, then to the mouse, key and structure handlers. Pointer
 * positions are divided by the backing pixel scale; while the cursor is hidden and locked,
 * TrackPosition warps the pointer back to a locked point and reports only deltas. Once the host
 * destroys the window, mWindowDestroyed stops X calls on it and the close callback fires at most
 * once.
 */
#include "IGraphicsLinuxView.h"

#include <cmath>
#include <cstdlib>
#include <utility>

// The toolkit's headers before Xlib's, whose macros clash with their names.
#include "IGraphics.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "GLXWindowContext.h"
#include "KeyTranslation.h"
#include "MouseModifiers.h"
#include "X11Clipboard.h"
#include "X11Cursors.h"
#include "XDndTarget.h"
#include "XErrorTrap.h"

namespace iplug::igraphics
{
namespace
{
// StructureNotifyMask brings the DestroyNotify and ReparentNotify events that OnStructure handles.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask | PropertyChangeMask;
// Core X buttons: 1 is left, 3 is right, 4 and 5 are wheel steps. The handlers ignore button 2 and
// any others.
constexpr unsigned kLeft = Button1;
constexpr unsigned kRight = Button3;
constexpr unsigned kWheelUp = Button4;
constexpr unsigned kWheelDown = Button5;
// Xft.dpi is read against this value: 144 gives a scale of 1.5.
constexpr float kStandardDpi = 96.f;

// Returns 1 when there are no resources or no Xft.dpi, and when the value is unparsable (strtof
// gives 0), zero, negative or not finite.
float ScaleFromResources(const char* resources)
{
  if (!resources)
    return 1.f;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  float scale = 1.f;
  if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
  {
    const float dpi = std::strtof(value.addr, nullptr);
    if (std::isfinite(dpi) && dpi > 0.f)
      scale = dpi / kStandardDpi;
  }
  // The database is destroyed only after the value is parsed, because value.addr points into it.
  if (database)
    XrmDestroyDatabase(database);
  return scale;
}
} // namespace

std::unique_ptr<IGraphicsLinuxView> IGraphicsLinuxView::Create(IGraphics& graphics, unsigned long parent,
                                                               int width, int height)
{
  // Each view opens its own connection and closes it in the destructor. Null here lets the owner
  // fall back to headless.
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return nullptr;
  std::unique_ptr<IGraphicsLinuxView> view(new IGraphicsLinuxView(graphics, display));
  // Returning null destroys the partly built view; its destructor skips the window, the run-loop
  // source and the rest when they were never made.
  if (!view->CreateWindow(parent, width, height))
    return nullptr;
  return view;
}

IGraphicsLinuxView::IGraphicsLinuxView(IGraphics& graphics, Display* display)
    : mGraphics(graphics), mDisplay(display), mErrors(std::make_unique<XErrorTrap>(display))
{
}

bool IGraphicsLinuxView::CreateWindow(unsigned long parent, int width, int height)
{
  const int screen = DefaultScreen(mDisplay);
  const Window root = RootWindow(mDisplay, screen);
  // The GLX context comes first because its visual and depth decide the colormap and the window.
  mGL = GLXWindowContext::Create(mDisplay, screen);
  if (!mGL)
    return false;

  mColormap = XCreateColormap(mDisplay, root, mGL->GetVisual(), AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = mColormap;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.event_mask = kEventMask;
  {
    // The trap is scoped to this one request, so an X error such as a bad parent id makes creation
    // fail instead of going to the default handler.
    XErrorTrap trap(mDisplay);
    // Sizes are clamped to at least 1 because X rejects zero-sized windows.
    mWindow = XCreateWindow(mDisplay, parent ? parent : root, 0, 0, std::max(width, 1), std::max(height, 1),
                            0, mGL->GetDepth(), InputOutput, mGL->GetVisual(),
                            CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    if (trap.Failed())
    {
      mWindow = 0;
      return false;
    }
  }
  mParent = parent;

  XClassHint classHint{const_cast<char*>(kClassName), const_cast<char*>(kClassName)};
  XSetClassHint(mDisplay, mWindow, &classHint);
  XStoreName(mDisplay, mWindow, kClassName);
  mProtocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  mResourceManager = XInternAtom(mDisplay, "RESOURCE_MANAGER", False);
  // With WM_DELETE_WINDOW registered, the window manager sends a ClientMessage on close, which
  // OnStructure turns into the close callback.
  XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);
  // Xft.dpi changes arrive as property changes of the root window.
  XSelectInput(mDisplay, root, PropertyChangeMask);

  int eventBase = 0, errorBase = 0, major = 4, minor = 0;
  // major is passed in as the client's version. XFixes 4 or later is needed to hide the cursor;
  // without it a locked drag still works but the cursor stays visible.
  mHasXFixes = XFixesQueryExtension(mDisplay, &eventBase, &errorBase) &&
               XFixesQueryVersion(mDisplay, &major, &minor) && major >= 4;

  mCursors = std::make_unique<X11Cursors>(mDisplay);
  mClipboard = std::make_unique<X11Clipboard>(mDisplay, mWindow);
  mDropTarget = std::make_unique<XDndTarget>(
      mDisplay, mWindow, [this](const std::string& path, int x, int y) { OnDrop(path, x, y); });
  XDefineCursor(mDisplay, mWindow, mCursors->Get(mCursor));
  XMapWindow(mDisplay, mWindow);
  XFlush(mDisplay);

  // The connection is watched on the main run loop, so X events are handled between frames even
  // when nothing is drawn.
  CFFileDescriptorContext context{0, this, nullptr, nullptr, nullptr};
  mConnection = CFFileDescriptorCreate(nullptr, ConnectionNumber(mDisplay), false, &OnReadable, &context);
  CFFileDescriptorEnableCallBacks(mConnection, kCFFileDescriptorReadCallBack);
  mSource = CFFileDescriptorCreateRunLoopSource(nullptr, mConnection, 0);
  CFRunLoopAddSource(CFRunLoopGetMain(), mSource, kCFRunLoopCommonModes);
  return MakeCurrent();
}

IGraphicsLinuxView::~IGraphicsLinuxView()
{
  // The source is invalidated before the display closes, so OnReadable cannot run against a
  // destroyed view.
  if (mConnection)
  {
    CFFileDescriptorInvalidate(mConnection);
    CFRelease(mSource);
    CFRelease(mConnection);
  }
  // The cursor is shown again, and the pointer put back at the locked point, before teardown.
  if (mCursorHidden)
    HideCursor(false, false);
  // Helpers holding the display and window go first. The window is destroyed only if the host has
  // not done so, and the error trap goes before the display closes.
  mDropTarget.reset();
  mClipboard.reset();
  mGL.reset();
  mCursors.reset();
  if (mWindow && !mWindowDestroyed)
    XDestroyWindow(mDisplay, mWindow);
  if (mColormap)
    XFreeColormap(mDisplay, mColormap);
  mErrors.reset();
  XCloseDisplay(mDisplay);
}

float IGraphicsLinuxView::ReadScreenScale() const
{
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  float scale = 1.f;
  // Reads up to 1 << 20 32-bit units of RESOURCE_MANAGER; only 8-bit string data is parsed.
  if (XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), mResourceManager, 0, 1 << 20, False,
                         XA_STRING, &type, &format, &count, &remaining, &data) == Success &&
      data && format == 8)
    scale = ScaleFromResources(reinterpret_cast<const char*>(data));
  if (data)
    XFree(data);
  return scale;
}

bool IGraphicsLinuxView::MakeCurrent()
{
  // Once the window is gone, 0 is passed instead of its id, so the context can still be made
  // current for teardown.
  return mGL->MakeCurrent(mWindowDestroyed ? 0 : mWindow);
}

void IGraphicsLinuxView::Present()
{
  if (!mWindowDestroyed)
    mGL->SwapBuffers(mWindow);
}

void IGraphicsLinuxView::OnReadable(CFFileDescriptorRef fd, CFOptionFlags, void* info)
{
  // CFFileDescriptor callbacks are one-shot, so they are re-enabled before events are handled.
  CFFileDescriptorEnableCallBacks(fd, kCFFileDescriptorReadCallBack);
  static_cast<IGraphicsLinuxView*>(info)->ProcessEvents();
}

void IGraphicsLinuxView::ProcessEvents()
{
  // XPending also counts events already read into Xlib's queue by earlier calls, so none is left
  // waiting for the socket to become readable again.
  while (XPending(mDisplay))
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    Dispatch(event);
  }
}

void IGraphicsLinuxView::Dispatch(XEvent& event)
{
  // An event claimed by the clipboard or drag-and-drop is not seen by the editor.
  if (mClipboard->HandleEvent(event) || mDropTarget->HandleEvent(event))
    return;
  switch (event.type)
  {
  case ButtonPress:
    OnButtonPress(event);
    break;
  case ButtonRelease:
    OnButtonRelease(event);
    break;
  case MotionNotify:
    OnMotion(event);
    break;
  case EnterNotify:
  case LeaveNotify:
    OnCrossing(event);
    break;
  case KeyPress:
  case KeyRelease:
    OnKey(event, event.type == KeyPress);
    break;
  default:
    OnStructure(event);
    break;
  }
}

float IGraphicsLinuxView::Scale() const
{
  // Window pixels per editor unit: at 2.0, pixel 300 is editor coordinate 150.
  return mGraphics.GetBackingPixelScale();
}

// Gives deltas in editor units and updates mPrevX and mPrevY, which every mouse handler then
// reports. Unlocked, with scale 2, a previous x of 100 and an event at x = 210: ex is 105 and dX
// is 5.
void IGraphicsLinuxView::TrackPosition(int x, int y, unsigned long serial, float& dX, float& dY)
{
  const float scale = Scale();
  mTracked = true;
  if (!(mCursorHidden && mCursorLock))
  {
    const float ex = static_cast<float>(x) / scale, ey = static_cast<float>(y) / scale;
    dX = ex - mPrevX;
    dY = ey - mPrevY;
    mPrevX = ex;
    mPrevY = ey;
    return;
  }
  // Events the server made after our warp are relative to the locked point; those made before it
  // are relative to where the pointer was then. One warp at a time: a second one sent before the
  // first lands would leave the first's arrival to be read as a move back, and the drag would lose it.
  if (mWarpPending && serial >= mWarpSerial)
  {
    mRawX = mLockedPixelX;
    mRawY = mLockedPixelY;
    mWarpPending = false;
  }
  // Locked at pixel 200, with scale 2: an event at 230 gives dX 15 and warps back. The first event
  // after the warp, at 236, is measured from 200 and gives dX 18.
  dX = static_cast<float>(x - mRawX) / scale;
  dY = static_cast<float>(y - mRawY) / scale;
  mRawX = x;
  mRawY = y;
  // A new warp is sent only when none is in flight and the pointer has left the locked point.
  if (!mWarpPending && (x != mLockedPixelX || y != mLockedPixelY))
    WarpTo(mLockedPixelX, mLockedPixelY);
  // Controls see the pointer held at the locked point while deltas carry the motion.
  mPrevX = mLockedX;
  mPrevY = mLockedY;
}

void IGraphicsLinuxView::WarpTo(int x, int y)
{
  // NextRequest is the serial the warp request will get; events with that serial or later were
  // made after it.
  mWarpSerial = NextRequest(mDisplay);
  mWarpPending = true;
  XWarpPointer(mDisplay, None, mWindow, 0, 0, 0, 0, x, y);
  XFlush(mDisplay);
}

void IGraphicsLinuxView::OnButtonPress(const XEvent& any)
{
  const XButtonEvent& event = any.xbutton;
  // The latest event time is kept as the timestamp for clipboard requests.
  mLastTime = event.time;
  float dX = 0.f, dY = 0.f;
  if (event.button == kWheelUp || event.button == kWheelDown)
  {
    // An open text field closes before the wheel acts.
    mGraphics.ForceEndUserEdit();
    const IMouseMod mod = MakeMouseMod(KeyFlagsFromX11State(event.state), false);
    // Each wheel button event is one step, +1 up or -1 down. Wheel events do not update the
    // tracked position.
    mGraphics.OnMouseWheel(static_cast<float>(event.x) / Scale(), static_cast<float>(event.y) / Scale(), mod,
                           event.button == kWheelUp ? 1.f : -1.f);
    return;
  }
  if (event.button != kLeft && event.button != kRight)
    return;
  TrackPosition(event.x, event.y, event.serial, dX, dY);
  const IMouseMod mod = MakeMouseMod(KeyFlagsFromX11State(event.state), event.button == kRight);
  const int clicks = mClicks.Press(static_cast<int>(event.button), event.time, event.x, event.y);
  // For the left button, an even count from mClicks goes to OnMouseDblClick: the second press is a
  // double click, the third a plain down.
  if (event.button == kLeft && clicks % 2 == 0)
    mGraphics.OnMouseDblClick(mPrevX, mPrevY, mod);
  else
    mGraphics.OnMouseDown({IMouseInfo{mPrevX, mPrevY, 0.f, 0.f, mod}});
}

void IGraphicsLinuxView::OnButtonRelease(const XEvent& any)
{
  const XButtonEvent& event = any.xbutton;
  if (event.button != kLeft && event.button != kRight)
    return;
  mLastTime = event.time;
  float dX = 0.f, dY = 0.f;
  TrackPosition(event.x, event.y, event.serial, dX, dY);
  const IMouseMod mod = MakeMouseMod(KeyFlagsFromX11State(event.state), event.button == kRight);
  mGraphics.OnMouseUp({IMouseInfo{mPrevX, mPrevY, 0.f, 0.f, mod}});
  // A drag that left the window gets the mouse-out that OnCrossing held back, once the left button
  // is released.
  if (event.button == kLeft && mMouseOutDuringDrag)
  {
    mGraphics.OnMouseOut();
    mMouseOutDuringDrag = false;
  }
}

void IGraphicsLinuxView::OnMotion(const XEvent& any)
{
  const XMotionEvent& event = any.xmotion;
  mLastTime = event.time;
  float dX = 0.f, dY = 0.f;
  TrackPosition(event.x, event.y, event.serial, dX, dY);
  const bool left = event.state & Button1Mask;
  // Left wins when both buttons are held; right counts only on its own and sets the right-click
  // flag in the modifiers.
  const bool right = !left && (event.state & Button3Mask);
  const IMouseMod mod = MakeMouseMod(KeyFlagsFromX11State(event.state), right);
  if (left || right)
    mGraphics.OnMouseDrag({IMouseInfo{mPrevX, mPrevY, dX, dY, mod}});
  else
    mGraphics.OnMouseOver(mPrevX, mPrevY, mod);
}

void IGraphicsLinuxView::OnCrossing(const XEvent& any)
{
  const XCrossingEvent& event = any.xcrossing;
  // Crossings caused by grabs repeat what the pointer already did.
  if (event.mode != NotifyNormal)
    return;
  // Entering cancels a held-back mouse-out and applies the current cursor to the window again.
  if (event.type == EnterNotify)
  {
    mMouseOutDuringDrag = false;
    XDefineCursor(mDisplay, mWindow, mCursors->Get(mCursor));
  }
  else if (mGraphics.ControlIsCaptured())
    mMouseOutDuringDrag = true;
  else
    mGraphics.OnMouseOut();
}

void IGraphicsLinuxView::OnKey(XEvent& any, bool down)
{
  XKeyEvent& event = any.xkey;
  mLastTime = event.time;
  // The key's symbol and character without Control, Alt and Super, Shift applied.
  XKeyEvent plain = event;
  // With Control, Alt and Super removed, Ctrl+A still looks up 'a'. The modifiers still reach the
  // editor through the unaltered event.state.
  plain.state &= ~static_cast<unsigned>(ControlMask | Mod1Mask | Mod4Mask);
  char buffer[16];
  KeySym keySym = NoSymbol;
  XLookupString(&plain, buffer, sizeof(buffer), &keySym, nullptr);
  // Modifier keys pressed alone send no key event.
  if (IsX11ModifierKey(keySym))
    return;
  const char32_t character = X11KeySymToCharacter(keySym);
  const std::u32string text = character ? std::u32string(1, character) : std::u32string();
  const KeyTranslation key =
      TranslateX11Key(keySym, text, static_cast<int>(event.keycode), KeyFlagsFromX11State(event.state));
  const IKeyPress press = key.ToKeyPress(text);
  const bool handled =
      down ? mGraphics.OnKeyDown(mPrevX, mPrevY, press) : mGraphics.OnKeyUp(mPrevX, mPrevY, press);
  // Keys are passed on only when embedded; a top-level window has no parent to pass them to.
  if (handled || !mParent)
    return;
  // The host's window hears of the keys the editor does not use.
  XErrorTrap trap(mDisplay);
  // event refers into any, so the event sent is re-addressed to the host window. The trap absorbs
  // the error if that window is gone.
  event.window = mParent;
  XSendEvent(mDisplay, mParent, True, down ? KeyPressMask : KeyReleaseMask, &any);
}

void IGraphicsLinuxView::OnStructure(const XEvent& event)
{
  switch (event.type)
  {
  case Expose:
    // Count 0 marks the last Expose of a series, so the editor is dirtied once per series.
    if (event.xexpose.count == 0)
      mGraphics.SetAllControlsDirty();
    break;
  case DestroyNotify:
    if (event.xdestroywindow.window == mWindow)
    {
      // From here every X call on the window is skipped, and the GL context is told its window is
      // gone before the close callback runs.
      mWindowDestroyed = true;
      mGL->Release();
      NotifyClosedByHost();
    }
    break;
  case ReparentNotify:
    if (event.xreparent.window == mWindow)
      mParent = event.xreparent.parent == DefaultRootWindow(mDisplay) ? 0 : event.xreparent.parent;
    break;
  case ClientMessage:
    if (event.xclient.message_type == mProtocols &&
        static_cast<Atom>(event.xclient.data.l[0]) == mDeleteWindow)
      NotifyClosedByHost();
    break;
  case PropertyNotify:
    if (event.xproperty.atom == mResourceManager)
    {
      const float scale = ReadScreenScale();
      // Unchanged scales are ignored, so unrelated resource updates cause no relayout.
      if (scale != mGraphics.GetScreenScale())
        mGraphics.SetScreenScale(scale);
    }
    break;
  default:
    break;
  }
}

void IGraphicsLinuxView::NotifyClosedByHost()
{
  // exchange clears the callback, so a DestroyNotify and a WM_DELETE_WINDOW for the same window
  // close the editor only once.
  if (auto func = std::exchange(mClosedByHost, nullptr))
    func();
}

void IGraphicsLinuxView::OnDrop(const std::string& path, int x, int y)
{
  mGraphics.OnDrop(path.c_str(), static_cast<float>(x) / Scale(), static_cast<float>(y) / Scale());
}

void IGraphicsLinuxView::Resize(int width, int height)
{
  if (!mWindowDestroyed)
  {
    XResizeWindow(mDisplay, mWindow, std::max(width, 1), std::max(height, 1));
    XFlush(mDisplay);
  }
}

void IGraphicsLinuxView::GetMouseLocation(float& x, float& y) const
{
  Window root = None, child = None;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  // XQueryPointer fails when the pointer is on another screen; then, and after destruction, the
  // last tracked position is returned.
  if (mWindowDestroyed ||
      !XQueryPointer(mDisplay, mWindow, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
  {
    x = mPrevX;
    y = mPrevY;
    return;
  }
  x = static_cast<float>(windowX) / Scale();
  y = static_cast<float>(windowY) / Scale();
}

void IGraphicsLinuxView::HideCursor(bool hide, bool lock)
{
  // Repeated calls with the same state do nothing.
  if (hide == mCursorHidden || mWindowDestroyed)
    return;
  if (hide)
  {
    // Locked where the latest event handled was, not where the pointer is by now: the moves still
    // queued are measured from there, so none is lost.
    float x = mPrevX, y = mPrevY;
    // Before any event has been tracked, mPrevX and mPrevY hold nothing meaningful, so the pointer
    // is queried.
    if (!mTracked)
      GetMouseLocation(x, y);
    // At scale 1.5, x = 100.4 becomes 150.6 and rounds to pixel 151.
    mLockedPixelX = static_cast<int>(std::lround(x * Scale()));
    mLockedPixelY = static_cast<int>(std::lround(y * Scale()));
    mLockedX = x;
    mLockedY = y;
    // Raw tracking restarts at the locked point, so the first locked delta is measured from there.
    mRawX = mLockedPixelX;
    mRawY = mLockedPixelY;
    mWarpPending = false;
    if (mHasXFixes)
      XFixesHideCursor(mDisplay, mWindow);
  }
  else
  {
    // The pointer returns to the locked point, so the hidden drag's motion does not move the
    // visible cursor.
    WarpTo(mLockedPixelX, mLockedPixelY);
    if (mHasXFixes)
      XFixesShowCursor(mDisplay, mWindow);
  }
  mCursorHidden = hide;
  // Locking applies only while the cursor is hidden.
  mCursorLock = hide && lock;
  XFlush(mDisplay);
}

void IGraphicsLinuxView::MoveCursor(float x, float y)
{
  if (mWindowDestroyed)
    return;
  // Moving the cursor also moves the lock point, so a locked drag continues from the new spot.
  mLockedPixelX = static_cast<int>(std::lround(x * Scale()));
  mLockedPixelY = static_cast<int>(std::lround(y * Scale()));
  mLockedX = x;
  mLockedY = y;
  WarpTo(mLockedPixelX, mLockedPixelY);
}

ECursor IGraphicsLinuxView::SetCursor(ECursor cursor)
{
  const ECursor previous = mCursor;
  mCursor = cursor;
  if (!mWindowDestroyed)
  {
    XDefineCursor(mDisplay, mWindow, mCursors->Get(cursor));
    XFlush(mDisplay);
  }
  return previous;
}

bool IGraphicsLinuxView::GetClipboardText(std::string& text)
{
  // The latest event time serves as the selection timestamp that X clipboard requests carry.
  return !mWindowDestroyed && mClipboard->GetText(text, mLastTime);
}

bool IGraphicsLinuxView::SetClipboardText(const char* text)
{
  return !mWindowDestroyed && mClipboard->SetText(text, mLastTime);
}

} // namespace iplug::igraphics
