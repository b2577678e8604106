/*
 * Keeps a host top-level X11 window around a plug-in's view. The constructor opens its own display
 * connection, creates and names the window, and puts the connection's socket on the main run loop.
 * When the socket turns readable, OnReadable drains the queued events through Handle. Handle
 * follows the view's size, closes on the window manager's close request and marks the session over
 * when the view is destroyed. Both Close and the destructor end the window, and the guard on
 * mWindow makes Close act only once.
 */
#include "Editor/EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Console/HostError.h"

namespace host
{

EditorWindow::EditorWindow(const std::string& title)
{
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay)
    throw HostError("cannot open the display (is DISPLAY set?)");
  const int screen = DefaultScreen(mDisplay);
  mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, 100, 100, 0,
                                BlackPixel(mDisplay, screen), BlackPixel(mDisplay, screen));
  XStoreName(mDisplay, mWindow, title.c_str());
  // StructureNotify brings the window's own events and SubstructureNotify those of its children;
  // this is how the embedded view's resizes and its destruction reach Handle.
  XSelectInput(mDisplay, mWindow, StructureNotifyMask | SubstructureNotifyMask);
  mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  Atom protocols[] = {mDeleteWindow};
  // With WM_DELETE_WINDOW registered, the window manager's close button arrives as a ClientMessage
  // instead of ending the connection.
  XSetWMProtocols(mDisplay, mWindow, protocols, 1);

  CFFileDescriptorContext context{0, this, nullptr, nullptr, nullptr};
  mConnection = CFFileDescriptorCreate(nullptr, ConnectionNumber(mDisplay), false, &OnReadable, &context);
  // CFFileDescriptor callbacks fire once per enable, which is why OnReadable enables them again
  // after each one.
  CFFileDescriptorEnableCallBacks(mConnection, kCFFileDescriptorReadCallBack);
  mSource = CFFileDescriptorCreateRunLoopSource(nullptr, mConnection, 0);
  // The common modes include the default mode that EditorCommand runs the loop in.
  CFRunLoopAddSource(CFRunLoopGetMain(), mSource, kCFRunLoopCommonModes);
  XFlush(mDisplay);
}

EditorWindow::~EditorWindow()
{
  Close();
  CFFileDescriptorInvalidate(mConnection);
  CFRelease(mSource);
  CFRelease(mConnection);
  XCloseDisplay(mDisplay);
}

void EditorWindow::Embed(unsigned long view)
{
  XWindowAttributes attributes;
  if (!view || !XGetWindowAttributes(mDisplay, view, &attributes))
    throw HostError("the editor's view is not a window");
  mView = view;
  XResizeWindow(mDisplay, mWindow, attributes.width, attributes.height);
  XReparentWindow(mDisplay, view, mWindow, 0, 0);
  XMapWindow(mDisplay, view);
  XMapRaised(mDisplay, mWindow);
  XFlush(mDisplay);
}

void EditorWindow::Close()
{
  if (!mWindow)
    return;
  XDestroyWindow(mDisplay, mWindow);
  // Waits for the server to carry out the destroy, which also destroys the reparented view, before
  // the window counts as closed.
  XSync(mDisplay, False);
  mWindow = 0;
  mClosed = true;
}

void EditorWindow::OnReadable(CFFileDescriptorRef fd, CFOptionFlags, void* info)
{
  static_cast<EditorWindow*>(info)->ProcessEvents();
  CFFileDescriptorEnableCallBacks(fd, kCFFileDescriptorReadCallBack);
}

void EditorWindow::ProcessEvents()
{
  // XPending also drains events that Xlib has already read into its queue, which would not make
  // the socket readable again.
  while (XPending(mDisplay))
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    Handle(event);
  }
}

// The view resizes itself when the user drags its corner: the window follows. The view going away
// (the plug-in closed it) ends the session as the user closing the window does.
void EditorWindow::Handle(const XEvent& event)
{
  switch (event.type)
  {
  case ClientMessage:
    if (static_cast<Atom>(event.xclient.data.l[0]) == mDeleteWindow)
      Close();
    break;
  case ConfigureNotify:
    if (event.xconfigure.window == mView && mWindow)
      XResizeWindow(mDisplay, mWindow, event.xconfigure.width, event.xconfigure.height);
    break;
  case DestroyNotify:
    if (event.xdestroywindow.window == mView)
      mClosed = true;
    break;
  default:
    break;
  }
}

} // namespace host
