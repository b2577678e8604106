/*
 * Wraps a Core Foundation run-loop timer whose info pointer is this object, so the static callback
 * reaches the tick.
 */
#include "FrameTimer.h"

#include <algorithm>

namespace iplug::igraphics
{

// An fps of 0 or less gives a one-second interval; 60 gives about 16.7 ms.
FrameTimer::FrameTimer(int fps, std::function<void()> tick)
    : mTick(std::move(tick)), mInterval(1.0 / std::max(fps, 1))
{
  CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
  mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + mInterval, mInterval, 0, 0,
                                &FrameTimer::Fire, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), mTimer, kCFRunLoopCommonModes);
}

FrameTimer::~FrameTimer()
{
  // Invalidating first removes the timer from the run loop, so no tick reaches a destroyed object.
  CFRunLoopTimerInvalidate(mTimer);
  CFRelease(mTimer);
}

void FrameTimer::Fire(CFRunLoopTimerRef, void* info)
{
  static_cast<FrameTimer*>(info)->mTick();
}

} // namespace iplug::igraphics
