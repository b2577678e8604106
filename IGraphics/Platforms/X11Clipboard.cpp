/*
 * Handles the CLIPBOARD selection for one window. SetText claims ownership and keeps the text.
 * HandleEvent must then see this window's events, so that SelectionRequest is answered through
 * Answer and Store, and SelectionClear drops the text. GetText either returns the kept text or
 * performs a blocking conversion. It sends a request, waits in WaitForNotify for the matching
 * SelectionNotify, and reads the reply with ReadProperty. Every call has to come from the thread
 * that pumps the display's events.
 */
#include "X11Clipboard.h"

#include <chrono>

#include <X11/Xatom.h>
#include <poll.h>

#include "XErrorTrap.h"

namespace iplug::igraphics
{

X11Clipboard::X11Clipboard(Display* display, Window window)
    : mDisplay(display), mWindow(window), mClipboard(XInternAtom(display, "CLIPBOARD", False)),
      mTargets(XInternAtom(display, "TARGETS", False)), mTimestamp(XInternAtom(display, "TIMESTAMP", False)),
      mUTF8(XInternAtom(display, "UTF8_STRING", False)), mIncr(XInternAtom(display, "INCR", False)),
      mProperty(XInternAtom(display, "IGRAPHICS_CLIPBOARD", False))
{
}

bool X11Clipboard::SetText(const char* text, Time time)
{
  // The server does not report a refused claim, for example one with a time older than the current
  // owner's. Ownership is therefore confirmed by querying the owner right after the claim.
  XSetSelectionOwner(mDisplay, mClipboard, mWindow, time);
  mOwned = XGetSelectionOwner(mDisplay, mClipboard) == mWindow;
  // Text is kept only while owned, so a refused SetText leaves nothing to serve.
  mText = mOwned && text ? text : "";
  mOwnedSince = time;
  return mOwned;
}

bool X11Clipboard::GetText(std::string& text, Time time)
{
  text.clear();
  // Asking the server, not our flag: the notice that another client took over may still be queued.
  if (XGetSelectionOwner(mDisplay, mClipboard) == mWindow)
  {
    text = mText;
    return true;
  }
  // Clearing the property first means a value left by an earlier transfer cannot be mistaken for
  // this reply.
  XDeleteProperty(mDisplay, mWindow, mProperty);
  XConvertSelection(mDisplay, mClipboard, mUTF8, mProperty, mWindow, time);
  XEvent event;
  if (!WaitForNotify(event) || event.xselection.property == None)
    return false;
  return ReadProperty(event.xselection.property, text);
}

bool X11Clipboard::WaitForNotify(XEvent& event)
{
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  XFlush(mDisplay);
  for (;;)
  {
    // Only SelectionNotify events for this window are taken out of the queue, and of those only
    // CLIPBOARD ones end the wait. Other events stay queued for the normal event loop.
    while (XCheckTypedWindowEvent(mDisplay, mWindow, SelectionNotify, &event))
      if (event.xselection.selection == mClipboard)
        return true;
    // The time left is recomputed on each pass, so all the waits together never exceed
    // kReadTimeoutMs.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
    // Poll only reports that the socket is readable. This call moves the pending bytes into Xlib's
    // queue, where the next XCheckTypedWindowEvent can find them.
    XEventsQueued(mDisplay, QueuedAfterReading);
  }
}

bool X11Clipboard::ReadProperty(Atom property, std::string& text)
{
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Length in 32-bit units; large enough for any text a parameter editor holds.
  const long maxLength = 1 << 20;
  // Delete=True removes the property once it has been read. In the ICCCM, that deletion is what
  // tells the owner the transfer is done.
  const bool read = XGetWindowProperty(mDisplay, mWindow, property, 0, maxLength, True, AnyPropertyType,
                                       &type, &format, &count, &remaining, &data) == Success;
  // An INCR reply has type INCR, not UTF8_STRING, so it fails here. So does any reply longer than
  // maxLength units.
  const bool ok = read && type == mUTF8 && format == 8 && remaining == 0;
  if (ok)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data)
    XFree(data);
  // On a partial read the property is not removed, so it is deleted here to avoid leaving data on
  // the window.
  if (read && remaining > 0)
    XDeleteProperty(mDisplay, mWindow, property);
  return ok;
}

bool X11Clipboard::HandleEvent(const XEvent& event)
{
  // Another client took the selection, so the kept text is dropped and later reads go to the new
  // owner.
  if (event.type == SelectionClear && event.xselectionclear.selection == mClipboard)
  {
    mOwned = false;
    mText.clear();
    return true;
  }
  if (event.type == SelectionRequest && event.xselectionrequest.selection == mClipboard)
  {
    Answer(event.xselectionrequest);
    return true;
  }
  return false;
}

bool X11Clipboard::Store(const XSelectionRequestEvent& request, Atom property)
{
  // TARGETS lists the three targets this class can store, as format-32 atoms.
  if (request.target == mTargets)
  {
    const long targets[] = {static_cast<long>(mTargets), static_cast<long>(mTimestamp),
                            static_cast<long>(mUTF8)};
    XChangeProperty(mDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 3);
  }
  else if (request.target == mTimestamp)
  {
    // TIMESTAMP reports the time passed to SetText, which is the time ownership was claimed.
    const long time = static_cast<long>(mOwnedSince);
    XChangeProperty(mDisplay, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
  }
  else if (request.target == mUTF8)
    XChangeProperty(mDisplay, request.requestor, property, mUTF8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(mText.data()), static_cast<int>(mText.size()));
  else
    return false;
  return true;
}

void X11Clipboard::Answer(const XSelectionRequestEvent& request)
{
  // An obsolete requestor names no property: the target's name serves as one.
  const Atom property = request.property != None ? request.property : request.target;
  // The requestor may have destroyed its window, so errors from writing the property are trapped
  // instead of ending the process.
  XErrorTrap trap(mDisplay);
  // Store runs only while owned, so a request that arrives after the selection was lost is
  // refused.
  const bool stored = mOwned && Store(request, property) && !trap.Failed();

  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  // A None property in the reply tells the requestor that the conversion failed.
  reply.xselection.property = stored ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(mDisplay, request.requestor, False, NoEventMask, &reply);
}

} // namespace iplug::igraphics
