/*
 * Sends XTest fake input on its own display connection, and each call is followed by XSync so the
 * server has handled the event before the call returns.
 */
#include "XTestInput.h"

#include <X11/extensions/XTest.h>

namespace iplug::igraphics::test
{

// XOpenDisplay(nullptr) uses DISPLAY, so this must run after DISPLAY names the test server; a
// failed open leaves mDisplay null.
XTestInput::XTestInput() : mDisplay(XOpenDisplay(nullptr)) {}

XTestInput::~XTestInput()
{
  if (mDisplay)
    XCloseDisplay(mDisplay);
}

void XTestInput::MoveTo(int x, int y)
{
  XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), x, y, CurrentTime);
  XSync(mDisplay, False);
}

void XTestInput::MoveBy(int dx, int dy)
{
  XTestFakeRelativeMotionEvent(mDisplay, dx, dy, CurrentTime);
  XSync(mDisplay, False);
}

void XTestInput::Button(unsigned button, bool down)
{
  XTestFakeButtonEvent(mDisplay, button, down, CurrentTime);
  XSync(mDisplay, False);
}

void XTestInput::Key(KeySym keySym, bool down)
{
  XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, keySym), down, CurrentTime);
  XSync(mDisplay, False);
}

void XTestInput::GetPointer(int& x, int& y) const
{
  Window root = None, child = None;
  int windowX = 0, windowY = 0;
  unsigned mask = 0;
  // Only the root-relative position is kept; the child window, window-relative position and mask
  // are discarded.
  XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

} // namespace iplug::igraphics::test
