/*
 * Implements per-thread run loops that fire timers and dispatch file-descriptor sources, with one
 * process-wide mutex guarding all loop, timer and source state. CFRunLoopRunInMode builds a
 * RunLoopRunner, and each pass of its Run works in two phases. Under the mutex it takes any
 * pending stop, checks that some item matches the mode and collects due timers. Without the mutex
 * it fires those timers, polls the loop's eventfd plus enabled descriptors until the next timer or
 * deadline, and dispatches ready sources. Callouts always run unlocked, and items are retained
 * across each unlocked step so a callout may invalidate or release them. CFRunLoopStop sets a flag
 * and writes the eventfd so a blocked poll returns.
 */
#include "CFRunLoopObjects.h"
#include "CFStringObject.h"

#include <CoreFoundation/CFDate.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

// ModeSet::Matches and ModeName compare against these same literal strings rather than the
// CFString objects.
const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

namespace cf
{

// Function-local static, so it is built on first use. This single mutex serialises every loop,
// timer and source in the process.
std::mutex& RunLoopMutex()
{
  static std::mutex mutex;
  return mutex;
}

void ModeSet::Add(std::string mode)
{
  // Adding a mode twice is a no-op, so the list holds each name at most once.
  if (std::find(mModes.begin(), mModes.end(), mode) == mModes.end())
    mModes.push_back(std::move(mode));
}

void ModeSet::Remove(std::string_view mode)
{
  std::erase(mModes, mode);
}

// An item matches by exact name, and an item added under the common modes also matches the default
// mode, and only that one. For example, {"kCFRunLoopCommonModes"} matches a run in
// "kCFRunLoopDefaultMode" but not a run in any other named mode.
bool ModeSet::Matches(std::string_view runningMode) const
{
  for (const std::string& mode : mModes)
    if (mode == runningMode || (mode == "kCFRunLoopCommonModes" && runningMode == "kCFRunLoopDefaultMode"))
      return true;
  return false;
}

std::string ModeName(CFRunLoopMode mode)
{
  // A null mode is treated as the default mode.
  return mode ? Utf8(mode) : std::string("kCFRunLoopDefaultMode");
}

// Converts by the offset from now, so 2.5 seconds ahead of CFAbsoluteTimeGetCurrent becomes
// Clock::now() plus 2.5s. A NaN date maps to the far future.
Clock::time_point ToClock(CFAbsoluteTime time)
{
  const CFTimeInterval fromNow = time - CFAbsoluteTimeGetCurrent();
  const Clock::time_point now = Clock::now();
  // Far dates are clamped so that the arithmetic cannot overflow (about 30 years either way).
  constexpr double LIMIT = 1e9;
  const double seconds = std::isnan(fromNow) ? LIMIT : std::clamp(fromNow, -LIMIT, LIMIT);
  return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

CFAbsoluteTime FromClock(Clock::time_point time)
{
  // Each call samples both clocks separately, so a round trip through ToClock can drift by the
  // time between the samples.
  return CFAbsoluteTimeGetCurrent() + std::chrono::duration<double>(time - Clock::now()).count();
}

} // namespace cf

namespace
{

// One loop per thread, released when the thread ends; the main thread's loop lives for the process.
struct ThreadLoop
{
  // The owning reference for a non-main thread's loop, created lazily by CFRunLoopGetCurrent.
  __CFRunLoop* mLoop = nullptr;
  ~ThreadLoop()
  {
    if (mLoop)
      mLoop->Release();
  }
};

thread_local ThreadLoop tThreadLoop;
std::atomic<__CFRunLoop*> gMainLoop{nullptr};

bool IsMainThread()
{
  // The main thread is recognised by its thread id being equal to the process id.
  return gettid() == getpid();
}

__CFRunLoop* MainLoop()
{
  // Loads the loop lazily. If two threads race, each allocates one, but only the compare-exchange
  // winner is published. The loser releases its own loop and returns the winner's, which the
  // failed exchange has written into loop.
  __CFRunLoop* loop = gMainLoop.load(std::memory_order_acquire);
  if (loop)
    return loop;
  auto* created = new __CFRunLoop;
  if (gMainLoop.compare_exchange_strong(loop, created, std::memory_order_acq_rel))
    return created;
  created->Release();
  return loop;
}

// Unlinks every item of a dying loop, with RunLoopMutex() held; the caller releases the returned
// references after unlocking.
template <class Item> std::vector<Item*> DetachAllLocked(std::vector<Item*>& items)
{
  for (Item* item : items)
  {
    // Clearing mLoop makes a later Invalidate skip DetachLocked and the loop-reference Release,
    // since the returned vector now owns that reference.
    item->mLoop = nullptr;
    item->mModes = cf::ModeSet();
  }
  // Leaves the loop's list empty and moves every reference to the caller.
  return std::exchange(items, {});
}

template <class Item> void ReleaseAll(const std::vector<Item*>& items)
{
  for (Item* item : items)
    item->Release();
}

} // namespace

// The eventfd is nonblocking. If creation fails, mWakeFd is negative; WakeUp and close then skip
// it, and poll ignores a negative descriptor.
__CFRunLoop::__CFRunLoop() : Object(TYPE_ID), mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

__CFRunLoop::~__CFRunLoop()
{
  std::vector<__CFRunLoopTimer*> timers;
  std::vector<__CFRunLoopSource*> sources;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    timers = DetachAllLocked(mTimers);
    sources = DetachAllLocked(mSources);
  }
  // Released only after unlocking, because a release can destroy a timer, whose destructor calls
  // Invalidate and locks the same non-recursive mutex.
  ReleaseAll(timers);
  ReleaseAll(sources);
  if (mWakeFd >= 0)
    close(mWakeFd);
}

void __CFRunLoop::WakeUp() const
{
  const uint64_t one = 1;
  // Each write adds one to the eventfd counter, so several wake-ups before a wait collapse into
  // one readable event.
  if (mWakeFd >= 0)
    (void)!write(mWakeFd, &one, sizeof(one));
}

namespace
{

// Creation order, used as the last tie-breaker when sorting due timers.
std::atomic<uint64_t> gTimerSequence{0};

} // namespace

// A non-positive interval is stored as 0, making the timer one-shot. The context is copied, and
// its info is retained through the context's retain callback.
__CFRunLoopTimer::__CFRunLoopTimer(CFAbsoluteTime fireDate, CFTimeInterval interval, CFIndex order,
                                   CFRunLoopTimerCallBack callout, const CFRunLoopTimerContext* context)
    : Object(TYPE_ID), mInterval(interval > 0 ? interval : 0), mOrder(order), mCallout(callout),
      mSequence(gTimerSequence.fetch_add(1, std::memory_order_relaxed)),
      mContext(context ? *context : CFRunLoopTimerContext{}), mFireTime(cf::ToClock(fireDate))
{
  if (mContext.retain && mContext.info)
    mContext.info = const_cast<void*>(mContext.retain(mContext.info));
}

__CFRunLoopTimer::~__CFRunLoopTimer()
{
  Invalidate();
}

// Safe to call repeatedly: only the first call, seen under the mutex, proceeds. The release
// callback and the loop's reference are both dropped after unlocking.
void __CFRunLoopTimer::Invalidate()
{
  void* info = nullptr;
  void (*release)(const void*) = nullptr;
  bool wasScheduled = false;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    if (!mValid)
      return;
    mValid = false;
    info = mContext.info;
    release = mContext.release;
    mContext.info = nullptr;
    if (mLoop)
    {
      cf::DetachLocked(this);
      wasScheduled = true;
    }
  }
  if (release && info)
    release(info);
  if (wasScheduled)
    Release(); // the loop's reference; never the last while the caller holds one
}

// Runs one CFRunLoopRunInMode on the current thread's loop.
class RunLoopRunner
{
public:
  RunLoopRunner(__CFRunLoop* loop, std::string mode, CFTimeInterval seconds, bool returnAfterSourceHandled)
      : mLoop(loop), mMode(std::move(mode)), mDeadline(cf::Clock::now() + ToDuration(seconds)),
        mReturnAfterSourceHandled(returnAfterSourceHandled)
  {
  }

  CFRunLoopRunResult Run();

private:
  struct Ready
  {
    __CFFileDescriptor* mFile; // retained for the pass
    CFOptionFlags mTypes;
  };
  struct Watch
  {
    std::vector<pollfd> mFds;                // the wake descriptor, then one per file
    std::vector<__CFFileDescriptor*> mFiles; // retained for the wait
    cf::Clock::time_point mWakeAt;
  };

  // Maps NaN and negative intervals to zero and caps the result at 1e9 seconds.
  static cf::Clock::duration ToDuration(CFTimeInterval seconds);
  bool TakeStopLocked();
  bool HasItemsLocked() const;
  std::vector<__CFRunLoopTimer*> DueTimersLocked(cf::Clock::time_point now) const;
  void FireTimers(const std::vector<__CFRunLoopTimer*>& due);
  void FireTimer(__CFRunLoopTimer* timer);
  Watch WatchLocked() const;
  static int PollTimeout(cf::Clock::time_point wakeAt);
  static std::vector<Ready> ReadyFiles(const Watch& watch, int count);
  std::vector<Ready> Wait();
  bool HandleSources(const std::vector<Ready>& ready);
  void HandleSource(const Ready& ready);

  __CFRunLoop* const mLoop;
  const std::string mMode;
  const cf::Clock::time_point mDeadline;
  const bool mReturnAfterSourceHandled;
};

cf::Clock::duration RunLoopRunner::ToDuration(CFTimeInterval seconds)
{
  constexpr double LIMIT = 1e9;
  const double clamped = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, LIMIT);
  return std::chrono::duration_cast<cf::Clock::duration>(std::chrono::duration<double>(clamped));
}

// Reading the stop flag clears it, so one CFRunLoopStop ends exactly one run, the current one or
// the next one.
bool RunLoopRunner::TakeStopLocked()
{
  const bool stopped = mLoop->mStopped;
  mLoop->mStopped = false;
  return stopped;
}

bool RunLoopRunner::HasItemsLocked() const
{
  auto timerInMode = [&](const __CFRunLoopTimer* timer) { return timer->mModes.Matches(mMode); };
  auto sourceInMode = [&](const __CFRunLoopSource* source) { return source->mModes.Matches(mMode); };
  // The wake descriptor does not count, so a mode with no timers or sources ends the run with
  // kCFRunLoopRunFinished.
  return std::any_of(mLoop->mTimers.begin(), mLoop->mTimers.end(), timerInMode) ||
         std::any_of(mLoop->mSources.begin(), mLoop->mSources.end(), sourceInMode);
}

// The timers due now in this mode, earliest first (then by order, then by creation), each retained.
std::vector<__CFRunLoopTimer*> RunLoopRunner::DueTimersLocked(cf::Clock::time_point now) const
{
  std::vector<__CFRunLoopTimer*> due;
  for (__CFRunLoopTimer* timer : mLoop->mTimers)
    if (timer->mModes.Matches(mMode) && timer->mFireTime <= now)
      due.push_back(timer);
  std::sort(due.begin(), due.end(),
            [](const __CFRunLoopTimer* a, const __CFRunLoopTimer* b)
            {
              if (a->mFireTime != b->mFireTime)
                return a->mFireTime < b->mFireTime;
              return a->mOrder != b->mOrder ? a->mOrder < b->mOrder : a->mSequence < b->mSequence;
            });
  // Retained because FireTimers runs callouts unlocked, and an earlier callout may release these
  // timers.
  for (__CFRunLoopTimer* timer : due)
    timer->Retain();
  return due;
}

void RunLoopRunner::FireTimers(const std::vector<__CFRunLoopTimer*>& due)
{
  for (__CFRunLoopTimer* timer : due)
  {
    FireTimer(timer);
    timer->Release();
  }
}

void RunLoopRunner::FireTimer(__CFRunLoopTimer* timer)
{
  void* info = nullptr;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    // An earlier callout of this pass may have invalidated or unscheduled it.
    if (!timer->mValid || timer->mLoop != mLoop || !timer->mModes.Matches(mMode))
      return;
    const cf::Clock::time_point now = cf::Clock::now();
    if (timer->mInterval > 0)
    {
      // The next fire date after now on the timer's grid: missed dates are skipped, not caught up.
      const auto interval = ToDuration(timer->mInterval);
      const auto late = now - timer->mFireTime;
      const auto steps = interval.count() > 0 ? late / interval + 1 : 1;
      timer->mFireTime += steps * interval;
    }
    else
      timer->mFireTime = cf::Clock::time_point::max(); // a nested run must not fire it again
    // info is read under the lock so the callout gets the value held before any concurrent
    // Invalidate cleared it.
    info = timer->mContext.info;
  }
  if (timer->mCallout)
    timer->mCallout(timer, info);
  // One-shot timers are invalidated after their callout, which removes them from the loop and
  // drops the loop's reference.
  if (timer->mInterval <= 0)
    timer->Invalidate();
}

// What a wait watches: the loop's wake descriptor, the enabled sources of this mode, and the time of
// the next timer (or the deadline).
RunLoopRunner::Watch RunLoopRunner::WatchLocked() const
{
  // The wake descriptor is always entry 0, so mFds[i + 1] pairs with mFiles[i]. The wait starts
  // capped at the run's deadline.
  Watch watch{{{mLoop->mWakeFd, POLLIN, 0}}, {}, mDeadline};
  for (const __CFRunLoopTimer* timer : mLoop->mTimers)
    if (timer->mModes.Matches(mMode))
      watch.mWakeAt = std::min(watch.mWakeAt, timer->mFireTime);
  for (const __CFRunLoopSource* source : mLoop->mSources)
  {
    __CFFileDescriptor* file = source->mFile;
    if (!source->mModes.Matches(mMode) || !file->mValid || !file->mEnabled)
      continue;
    const short events =
        static_cast<short>(((file->mEnabled & kCFFileDescriptorReadCallBack) ? POLLIN : 0) |
                           ((file->mEnabled & kCFFileDescriptorWriteCallBack) ? POLLOUT : 0));
    watch.mFds.push_back({file->mFd, events, 0});
    // Retained so the descriptor object survives an unlocked poll even if another thread removes
    // or releases it.
    file->Retain();
    watch.mFiles.push_back(file);
  }
  if (mLoop->mStopped)
    watch.mWakeAt = cf::Clock::time_point::min();
  return watch;
}

int RunLoopRunner::PollTimeout(cf::Clock::time_point wakeAt)
{
  // A wake time already past gives zero, so poll only checks readiness.
  const auto wait = std::max(wakeAt - cf::Clock::now(), cf::Clock::duration::zero());
  // Rounded up so that a timer is never found not yet due after the wait.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  // Capped at one hour. A longer wait simply takes several passes of Run, which rechecks the
  // deadline after each one.
  return static_cast<int>(std::min<long long>(milliseconds, 60 * 60 * 1000));
}

// The files poll found ready, keeping their reference; the others are released.
std::vector<RunLoopRunner::Ready> RunLoopRunner::ReadyFiles(const Watch& watch, int count)
{
  std::vector<Ready> ready;
  for (size_t i = 0; i < watch.mFiles.size(); ++i)
  {
    // A timeout (0) or error (-1) from poll counts as nothing ready, so every file is released.
    const short revents = count > 0 ? watch.mFds[i + 1].revents : 0;
    // Hang-up, error and invalid-descriptor conditions are reported as readable so that a read
    // callout can notice them.
    const bool readable = revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL);
    const bool writable = revents & (POLLOUT | POLLERR | POLLNVAL);
    const CFOptionFlags types =
        (readable ? kCFFileDescriptorReadCallBack : 0) | (writable ? kCFFileDescriptorWriteCallBack : 0);
    if (types)
      ready.push_back({watch.mFiles[i], types});
    else
      watch.mFiles[i]->Release();
  }
  return ready;
}

std::vector<RunLoopRunner::Ready> RunLoopRunner::Wait()
{
  Watch watch;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    watch = WatchLocked();
  }
  const int count = poll(watch.mFds.data(), watch.mFds.size(), PollTimeout(watch.mWakeAt));
  std::vector<Ready> ready = ReadyFiles(watch, count);
  uint64_t drained = 0;
  // Reading the eventfd resets its counter to zero, so the next poll blocks again until a new
  // wake-up.
  if (count > 0 && watch.mFds[0].revents)
    (void)!read(mLoop->mWakeFd, &drained, sizeof(drained));
  return ready;
}

bool RunLoopRunner::HandleSources(const std::vector<Ready>& ready)
{
  for (const Ready& entry : ready)
  {
    HandleSource(entry);
    entry.mFile->Release();
  }
  return !ready.empty();
}

void RunLoopRunner::HandleSource(const Ready& ready)
{
  __CFFileDescriptor* file = ready.mFile;
  CFOptionFlags types = 0;
  void* info = nullptr;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    // The source may have been invalidated, removed or moved to another loop while this thread was
    // polling.
    if (!file->mValid || !file->mSource || file->mSource->mLoop != mLoop)
      return;
    // Enabled callbacks are one-shot: the callout re-enables what it wants to hear of again.
    types = ready.mTypes & file->mEnabled;
    file->mEnabled &= ~types;
    info = file->mContext.info;
  }
  if (types && file->mCallout)
    file->mCallout(file, types, info);
}

// The order of each pass matters. A stop is honoured before anything fires, and an empty mode ends
// the run before waiting. A zero timeout still makes one pass with a non-blocking poll and then
// reports kCFRunLoopRunTimedOut unless a stop arrived.
CFRunLoopRunResult RunLoopRunner::Run()
{
  for (;;)
  {
    std::vector<__CFRunLoopTimer*> due;
    {
      std::lock_guard lock(cf::RunLoopMutex());
      if (TakeStopLocked())
        return kCFRunLoopRunStopped;
      if (!HasItemsLocked())
        return kCFRunLoopRunFinished;
      due = DueTimersLocked(cf::Clock::now());
    }
    FireTimers(due);
    const bool handled = HandleSources(Wait());
    if (handled && mReturnAfterSourceHandled)
      return kCFRunLoopRunHandledSource;
    if (cf::Clock::now() >= mDeadline)
    {
      std::lock_guard lock(cf::RunLoopMutex());
      return TakeStopLocked() ? kCFRunLoopRunStopped : kCFRunLoopRunTimedOut;
    }
  }
}

CFTypeID CFRunLoopGetTypeID(void)
{
  return cf::kTypeIDRunLoop;
}

CFRunLoopRef CFRunLoopGetMain(void)
{
  return MainLoop();
}

CFRunLoopRef CFRunLoopGetCurrent(void)
{
  // The main thread shares the process-wide loop. Every other thread gets its own loop, created
  // lazily and released when the thread exits.
  if (IsMainThread())
    return MainLoop();
  if (!tThreadLoop.mLoop)
    tThreadLoop.mLoop = new __CFRunLoop;
  return tThreadLoop.mLoop;
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled)
{
  __CFRunLoop* loop = CFRunLoopGetCurrent();
  loop->Retain(); // a callout may end the last other reference
  const CFRunLoopRunResult result =
      RunLoopRunner(loop, cf::ModeName(mode), seconds, returnAfterSourceHandled).Run();
  loop->Release();
  return result;
}

void CFRunLoopRun(void)
{
  CFRunLoopRunResult result;
  do
    result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false);
  while (result != kCFRunLoopRunStopped && result != kCFRunLoopRunFinished);
}

void CFRunLoopStop(CFRunLoopRef rl)
{
  auto* loop = cf::AsMutable<__CFRunLoop>(rl);
  if (!loop)
    return;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    // The flag is set under the mutex so the runner's check-and-clear cannot miss it. The wake-up
    // then interrupts a blocked poll.
    loop->mStopped = true;
  }
  loop->WakeUp();
}

void CFRunLoopWakeUp(CFRunLoopRef rl)
{
  if (auto* loop = cf::As<__CFRunLoop>(rl))
    loop->WakeUp();
}

CFTypeID CFRunLoopTimerGetTypeID(void)
{
  return cf::kTypeIDRunLoopTimer;
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context)
{
  // The allocator and flags arguments are ignored.
  return new __CFRunLoopTimer(fireDate, interval, order, callout, context);
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
  cf::AddToLoop(rl, cf::AsMutable<__CFRunLoopTimer>(timer), mode);
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode)
{
  cf::RemoveFromLoop(rl, cf::AsMutable<__CFRunLoopTimer>(timer), mode);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
  if (auto* object = cf::AsMutable<__CFRunLoopTimer>(timer))
    object->Invalidate();
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
  auto* object = cf::As<__CFRunLoopTimer>(timer);
  if (!object)
    return false;
  std::lock_guard lock(cf::RunLoopMutex());
  return object->mValid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
  auto* object = cf::As<__CFRunLoopTimer>(timer);
  if (!object)
    return 0;
  std::lock_guard lock(cf::RunLoopMutex());
  // Returns 0 for an invalidated timer or for an object that is not a timer.
  return object->mValid ? cf::FromClock(object->mFireTime) : 0;
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer)
{
  auto* object = cf::As<__CFRunLoopTimer>(timer);
  return object ? object->mInterval : 0;
}
