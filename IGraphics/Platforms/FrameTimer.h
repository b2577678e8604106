#pragma once

#include <functional>

#include <CoreFoundation/CFRunLoop.h>

namespace iplug::igraphics
{

/** [main thread] A repeating timer at a frame rate on the main run loop, in the common modes. It
 *  starts at once and stops when destroyed. */
class FrameTimer
{
public:
  FrameTimer(int fps, std::function<void()> tick);
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  double GetInterval() const { return mInterval; }

private:
  static void Fire(CFRunLoopTimerRef timer, void* info);

  std::function<void()> mTick;
  double mInterval;
  CFRunLoopTimerRef mTimer = nullptr;
};

} // namespace iplug::igraphics
