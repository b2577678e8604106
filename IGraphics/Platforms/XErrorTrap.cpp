/*
 * Sets and clears a process-wide X error handler that routes errors to the innermost live
 * XErrorTrap of the display that raised them. The handler is installed when the first trap is
 * created and restored when the last one is gone. The traps are kept in a stack-like list that is
 * shared without locking.
 */
#include "XErrorTrap.h"

#include <algorithm>
#include <vector>

namespace iplug::igraphics
{
namespace
{
// The live traps, latest last, and the handler from before the first of them. Main thread only.
std::vector<XErrorTrap*>& Traps()
{
  static std::vector<XErrorTrap*> traps;
  return traps;
}
int (*sPreviousHandler)(Display*, XErrorEvent*) = nullptr;
} // namespace

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display)
{
  // Syncing first flushes earlier requests, so their errors reach whatever handler was active
  // before and not this trap.
  XSync(mDisplay, False);
  if (Traps().empty())
    sPreviousHandler = XSetErrorHandler(&XErrorTrap::Handler);
  Traps().push_back(this);
}

XErrorTrap::~XErrorTrap()
{
  // Errors from requests made since the last Failed call are collected before the trap is removed.
  XSync(mDisplay, False);
  auto& traps = Traps();
  traps.erase(std::find(traps.begin(), traps.end(), this));
  if (traps.empty())
    XSetErrorHandler(sPreviousHandler);
}

bool XErrorTrap::Failed()
{
  XSync(mDisplay, False);
  return mFailed;
}

int XErrorTrap::Handler(Display* display, XErrorEvent* error)
{
  const auto& traps = Traps();
  const auto trap =
      std::find_if(traps.rbegin(), traps.rend(), [display](XErrorTrap* t) { return t->mDisplay == display; });
  // The trap searched for is the latest one for this display. Returning zero swallows the error
  // instead of reaching the default handler.
  if (trap != traps.rend())
  {
    (*trap)->mFailed = true;
    return 0;
  }
  return sPreviousHandler ? sPreviousHandler(display, error) : 0;
}

} // namespace iplug::igraphics
