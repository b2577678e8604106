#pragma once

#include <string>

#include <X11/Xlib.h>

namespace iplug::igraphics
{

/** [main thread] UTF-8 text on the CLIPBOARD selection of one window: owning it and serving its
 *  requests while the window lives, and reading what another client owns. Transfers larger than one
 *  request (INCR) are not read. */
class X11Clipboard
{
public:
  static constexpr int kReadTimeoutMs = 1000;

  X11Clipboard(Display* display, Window window);

  /** Takes the selection with `text`; false when the server refused ownership. */
  bool SetText(const char* text, Time time);
  /** The owner's text: ours when we own it, else asked for and waited on (up to the timeout). False
   *  when there is no owner, it refuses UTF-8 text, or does not answer in time. */
  bool GetText(std::string& text, Time time);
  /** SelectionRequest and SelectionClear of our selection; false for any other event. */
  bool HandleEvent(const XEvent& event);

private:
  void Answer(const XSelectionRequestEvent& request);
  /** Writes the requested target into the requestor's property; false for a target not offered. */
  bool Store(const XSelectionRequestEvent& request, Atom property);
  bool WaitForNotify(XEvent& event);
  bool ReadProperty(Atom property, std::string& text);

  Display* mDisplay;
  Window mWindow;
  Atom mClipboard;
  Atom mTargets;
  Atom mTimestamp;
  Atom mUTF8;
  Atom mIncr;
  Atom mProperty;
  std::string mText;
  Time mOwnedSince = CurrentTime;
  bool mOwned = false;
};

} // namespace iplug::igraphics
