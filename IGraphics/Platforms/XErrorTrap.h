#pragma once

#include <X11/Xlib.h>

namespace iplug::igraphics
{

/** [main thread] Catches the X errors of one display while it lives, instead of the default handler
 *  that ends the process. Traps may overlap in any order; the latest trap of a display records its
 *  errors, errors of displays without a trap go to the handler that was there before. Synchronises
 *  on construction and on `Failed`, so the errors of the requests made in between are seen. */
class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  /** Whether a request since construction failed. */
  bool Failed();

private:
  static int Handler(Display* display, XErrorEvent* error);

  Display* mDisplay;
  bool mFailed = false;
};

} // namespace iplug::igraphics
