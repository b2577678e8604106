#include "Timer.h"

#include <CoreFoundation/CoreFoundation.h>

namespace iplug
{
namespace
{
// A repeating run-loop timer on the main run loop, so that it fires on the main thread in every
// mode the loop runs in.
class Timer_impl final : public Timer
{
public:
  Timer_impl(ITimerFunction func, uint32_t intervalMs) : mFunction(std::move(func))
  {
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    mOSTimer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), intervalMs / 1000., 0, 0,
                                    TimerProc, &context);
    if (mOSTimer)
      CFRunLoopAddTimer(CFRunLoopGetMain(), mOSTimer, kCFRunLoopCommonModes);
  }

  ~Timer_impl() override { Stop(); }

  void Stop() override
  {
    if (!mOSTimer)
      return;
    CFRunLoopTimerInvalidate(mOSTimer);
    CFRelease(mOSTimer);
    mOSTimer = nullptr;
  }

  bool IsRunning() const { return mOSTimer != nullptr; }

private:
  static void TimerProc(CFRunLoopTimerRef, void* info)
  {
    auto* self = static_cast<Timer_impl*>(info);
    self->mFunction(*self);
  }

  CFRunLoopTimerRef mOSTimer = nullptr;
  ITimerFunction mFunction;
};
} // namespace

std::unique_ptr<Timer> Timer::Create(ITimerFunction func, uint32_t intervalMs)
{
  auto timer = std::make_unique<Timer_impl>(std::move(func), intervalMs);
  if (!timer->IsRunning())
    return nullptr;
  return timer;
}
} // namespace iplug
