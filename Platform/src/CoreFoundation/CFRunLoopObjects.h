// The run loop, its timers and its sources. Their scheduling state is guarded by RunLoopMutex():
// one lock for all loops, held only briefly, never while a callout runs or a loop waits.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFFileDescriptor.h>
#include <CoreFoundation/CFRunLoop.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cf
{

using Clock = std::chrono::steady_clock;

std::mutex& RunLoopMutex();

// The modes an item was added for. The common-modes marker stands for the default mode.
class ModeSet
{
public:
  void Add(std::string mode);
  void Remove(std::string_view mode);
  bool Empty() const { return mModes.empty(); }
  bool Matches(std::string_view runningMode) const;

private:
  std::vector<std::string> mModes;
};

std::string ModeName(CFRunLoopMode mode);

Clock::time_point ToClock(CFAbsoluteTime time);
CFAbsoluteTime FromClock(Clock::time_point time);

} // namespace cf

struct __CFRunLoopTimer final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDRunLoopTimer;

  __CFRunLoopTimer(CFAbsoluteTime fireDate, CFTimeInterval interval, CFIndex order,
                   CFRunLoopTimerCallBack callout, const CFRunLoopTimerContext* context);
  ~__CFRunLoopTimer() override;

  // Unschedules the timer and releases its info, once. Takes RunLoopMutex().
  void Invalidate();

  const CFTimeInterval mInterval;
  const CFIndex mOrder;
  const CFRunLoopTimerCallBack mCallout;
  const uint64_t mSequence;

  // Guarded by RunLoopMutex().
  CFRunLoopTimerContext mContext;
  bool mValid = true;
  cf::Clock::time_point mFireTime;
  struct __CFRunLoop* mLoop = nullptr;
  cf::ModeSet mModes;
};

struct __CFFileDescriptor;

struct __CFRunLoopSource final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDRunLoopSource;

  explicit __CFRunLoopSource(__CFFileDescriptor* file);
  ~__CFRunLoopSource() override;

  // Removes the source from its loop. Called with RunLoopMutex() held; the caller releases the
  // returned reference (the loop's) after unlocking, or it is null.
  __CFRunLoopSource* UnscheduleLocked();

  __CFFileDescriptor* const mFile; // retained

  // Guarded by RunLoopMutex().
  bool mValid = true;
  struct __CFRunLoop* mLoop = nullptr;
  cf::ModeSet mModes;
};

struct __CFFileDescriptor final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDFileDescriptor;

  __CFFileDescriptor(int fd, bool closeOnInvalidate, CFFileDescriptorCallBack callout,
                     const CFFileDescriptorContext* context);
  ~__CFFileDescriptor() override;

  void Invalidate();

  const int mFd;
  const bool mCloseOnInvalidate;
  const CFFileDescriptorCallBack mCallout;

  // Guarded by RunLoopMutex().
  CFFileDescriptorContext mContext;
  CFOptionFlags mEnabled = 0;
  bool mValid = true;
  __CFRunLoopSource* mSource = nullptr; // not retained: the source retains this object
};

struct __CFRunLoop final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDRunLoop;

  __CFRunLoop();
  ~__CFRunLoop() override;

  // thread-safe: makes a waiting run return to look at its timers and sources again.
  void WakeUp() const;

  const int mWakeFd; // an eventfd

  // Guarded by RunLoopMutex(). Both lists hold a reference to their items.
  std::vector<__CFRunLoopTimer*> mTimers;
  std::vector<__CFRunLoopSource*> mSources;
  bool mStopped = false;
};

namespace cf
{

// The loop's list of items of this kind.
inline std::vector<__CFRunLoopTimer*>& ItemsOf(__CFRunLoop& loop, const __CFRunLoopTimer*)
{
  return loop.mTimers;
}

inline std::vector<__CFRunLoopSource*>& ItemsOf(__CFRunLoop& loop, const __CFRunLoopSource*)
{
  return loop.mSources;
}

// Takes a scheduled timer or source off its loop, with RunLoopMutex() held. The loop's reference
// passes to the caller, who releases it after unlocking.
template <class Item> void DetachLocked(Item* item)
{
  std::erase(ItemsOf(*item->mLoop, item), item);
  item->mLoop = nullptr;
  item->mModes = ModeSet();
}

// Schedules a timer or source on a loop for one more mode. An item belongs to one loop at a time;
// an invalid item to none.
template <class Item> void AddToLoop(CFRunLoopRef rl, Item* item, CFRunLoopMode mode)
{
  auto* loop = AsMutable<__CFRunLoop>(rl);
  if (!loop || !item)
    return;
  {
    std::lock_guard lock(RunLoopMutex());
    if (!item->mValid || (item->mLoop && item->mLoop != loop))
      return;
    if (!item->mLoop)
    {
      item->Retain();
      item->mLoop = loop;
      ItemsOf(*loop, item).push_back(item);
    }
    item->mModes.Add(ModeName(mode));
  }
  loop->WakeUp();
}

// Unschedules a timer or source from one mode of its loop; without modes left it leaves the loop.
template <class Item> void RemoveFromLoop(CFRunLoopRef rl, Item* item, CFRunLoopMode mode)
{
  if (!item || !rl)
    return;
  {
    std::lock_guard lock(RunLoopMutex());
    if (item->mLoop != rl)
      return;
    item->mModes.Remove(ModeName(mode));
    if (!item->mModes.Empty())
      return;
    DetachLocked(item);
  }
  item->Release();
}

} // namespace cf
