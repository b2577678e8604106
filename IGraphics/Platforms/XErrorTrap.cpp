#include "XErrorTrap.h"

namespace iplug::igraphics
{
namespace
{
// The innermost trap; traps nest on the main thread only.
XErrorTrap* sActiveTrap = nullptr;
} // namespace

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display), mOuter(sActiveTrap)
{
  XSync(mDisplay, False);
  sActiveTrap = this;
  mOldHandler = XSetErrorHandler(&XErrorTrap::Handler);
}

XErrorTrap::~XErrorTrap()
{
  XSync(mDisplay, False);
  XSetErrorHandler(mOldHandler);
  sActiveTrap = mOuter;
}

bool XErrorTrap::Failed()
{
  XSync(mDisplay, False);
  return mFailed;
}

int XErrorTrap::Handler(Display* display, XErrorEvent* error)
{
  XErrorTrap* outermost = nullptr;
  for (XErrorTrap* trap = sActiveTrap; trap; trap = trap->mOuter)
  {
    if (trap->mDisplay == display)
    {
      trap->mFailed = true;
      return 0;
    }
    outermost = trap;
  }
  // Another display's error goes to the handler that was there before any trap.
  return outermost && outermost->mOldHandler ? outermost->mOldHandler(display, error) : 0;
}

} // namespace iplug::igraphics
