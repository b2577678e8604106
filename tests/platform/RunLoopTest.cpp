// Run-loop timers and file-descriptor sources. Runs are bounded; the tests assert order and counts,
// never precise times.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Shared by the timers of one test: events lists their names in fire order, and victim is the
// timer InvalidateVictim invalidates.
struct Log
{
  std::vector<std::string> events;
  CFRunLoopTimerRef victim = nullptr;
};

// Passed as timer info with no retain or release callbacks, so it must outlive the timer's time on
// the loop.
struct TimerInfo
{
  Log* log;
  std::string name;
};

void LogFire(CFRunLoopTimerRef, void* info)
{
  auto* timer = static_cast<TimerInfo*>(info);
  timer->log->events.push_back(timer->name);
}

// Makes a one-shot timer when interval is 0, otherwise a repeating one, in the common modes, which
// include the default mode RunUntil runs; the caller owns the returned reference and the loop
// keeps its own.
CFRunLoopTimerRef AddTimer(TimerInfo& info, double fromNow, double interval,
                           CFRunLoopTimerCallBack callout = LogFire)
{
  CFRunLoopTimerContext context = {0, &info, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + fromNow, interval, 0, 0, callout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
  return timer;
}

// Runs the current loop until pred holds, for at most a few seconds.
template <class Pred> void RunUntil(Pred pred)
{
  // Each pass runs the default mode for up to 10 ms, so a predicate that never holds costs about
  // five seconds at most.
  const CFAbsoluteTime giveUp = CFAbsoluteTimeGetCurrent() + 5.0;
  while (!pred() && CFAbsoluteTimeGetCurrent() < giveUp)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

TEST(RunLoop, TimersFireInDueOrderAndOneShotsOnce)
{
  Log log;
  TimerInfo late{&log, "late"}, early{&log, "early"}, middle{&log, "middle"};
  // Added out of order; they must fire by due time, 0, 30 and 60 ms from now.
  CFRunLoopTimerRef timers[] = {AddTimer(late, 0.06, 0), AddTimer(early, 0.0, 0), AddTimer(middle, 0.03, 0)};
  RunUntil([&] { return log.events.size() >= 3; });
  // An extra 100 ms run would catch a second fire of any one-shot.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false); // nothing fires a second time
  EXPECT_EQ(log.events, (std::vector<std::string>{"early", "middle", "late"}));
  for (CFRunLoopTimerRef timer : timers)
  {
    // A one-shot timer is invalid once it has fired.
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
    CFRelease(timer);
  }
  // With every timer gone the default mode is empty, so the run finishes at once.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false), kCFRunLoopRunFinished);
}

TEST(RunLoop, RepeatingTimerKeepsItsIntervalUntilInvalidated)
{
  Log log;
  TimerInfo tick{&log, "tick"};
  // First fire now, then every 20 ms.
  CFRunLoopTimerRef timer = AddTimer(tick, 0.0, 0.02);
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetInterval(timer), 0.02);
  const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
  RunUntil([&] { return log.events.size() >= 5; });
  const CFAbsoluteTime elapsed = CFAbsoluteTimeGetCurrent() - start;
  EXPECT_EQ(log.events.size(), 5u);
  // Four intervals are 80 ms; the 0.9 allows 10% slack, so at least 72 ms.
  EXPECT_GE(elapsed, 4 * 0.02 * 0.9); // five fires span at least four intervals
  // Still scheduled, past the fifth fire: a loaded machine may leave it due already, never behind.
  EXPECT_GT(CFRunLoopTimerGetNextFireDate(timer), start + 4 * 0.02);
  CFRunLoopTimerInvalidate(timer);
  // A second invalidation has no further effect.
  CFRunLoopTimerInvalidate(timer);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_EQ(log.events.size(), 5u);
  CFRelease(timer);
}

void InvalidateVictim(CFRunLoopTimerRef, void* info)
{
  auto* timer = static_cast<TimerInfo*>(info);
  timer->log->events.push_back(timer->name);
  CFRunLoopTimerInvalidate(timer->log->victim);
}

TEST(RunLoop, TimerInvalidatedByAnotherTimerOfTheSamePassNeverFires)
{
  Log log;
  TimerInfo killer{&log, "killer"}, victim{&log, "victim"};
  // Both are due when the loop starts; the killer is earlier, so it runs first in the same pass.
  CFRunLoopTimerRef first = AddTimer(killer, -0.2, 0, InvalidateVictim);
  CFRunLoopTimerRef second = AddTimer(victim, -0.1, 0.01);
  log.victim = second;
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  // The victim repeats every 10 ms, yet never fires in the whole 100 ms run.
  EXPECT_EQ(log.events, std::vector<std::string>{"killer"});
  CFRelease(first);
  CFRelease(second);
}

// Counts calls to ReleaseInfo; the test that reads it resets it first.
int gReleased = 0;
// Returns the pointer unchanged, so only releases are counted.
const void* RetainInfo(const void* info)
{
  return info;
}
void ReleaseInfo(const void*)
{
  ++gReleased;
}

TEST(RunLoop, TimerReleasesItsInfoOnceWhenInvalidated)
{
  gReleased = 0;
  int payload = 0;
  CFRunLoopTimerContext context = {0, &payload, RetainInfo, ReleaseInfo, nullptr};
  // Due in 100 seconds with a one-second interval, so it never fires during the test.
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 100, 1, 0, 0, LogFire, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  CFRunLoopTimerInvalidate(timer);
  // Invalidation released the info exactly once.
  EXPECT_EQ(gReleased, 1);
  CFRelease(timer);
  // The final release does not release the info a second time.
  EXPECT_EQ(gReleased, 1);
}

TEST(RunLoop, TimersRunOnlyInTheirModes)
{
  Log log;
  TimerInfo custom{&log, "custom"};
  CFRunLoopTimerContext context = {0, &custom, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0, LogFire, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, CFSTR("custom"));
  // The default mode holds nothing, so the run ends at once without firing the custom-mode timer.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunFinished);
  EXPECT_TRUE(log.events.empty());
  CFRunLoopRunInMode(CFSTR("custom"), 0.05, false);
  EXPECT_EQ(log.events, std::vector<std::string>{"custom"});
  CFRelease(timer);
}

TEST(RunLoop, MainLoopRunsTimersAddedFromAnotherThreadOnTheMainThread)
{
  ASSERT_EQ(CFRunLoopGetCurrent(), CFRunLoopGetMain()); // gtest runs tests on the main thread
  Log log;
  TimerInfo remote{&log, "remote"};
  // Records the thread the callout ran on.
  std::atomic<std::thread::id> firedOn;
  // Lets the one info pointer carry both the log entry and the thread slot.
  struct Context
  {
    TimerInfo* info;
    std::atomic<std::thread::id>* thread;
  } fired{&remote, &firedOn};
  std::thread adder(
      [&]
      {
        EXPECT_NE(CFRunLoopGetCurrent(), CFRunLoopGetMain());
        // The context points at the test's stack objects, which stay alive because the test joins
        // the thread and then runs the loop before returning.
        CFRunLoopTimerContext timerContext = {0, &fired, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
            nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0,
            [](CFRunLoopTimerRef, void* info)
            {
              auto* context = static_cast<Context*>(info);
              context->thread->store(std::this_thread::get_id());
              LogFire(nullptr, context->info);
            },
            &timerContext);
        // The main loop retains the timer, so this thread's reference can be dropped at once.
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);
        CFRelease(timer);
      });
  // After the join the timer is already on the main loop when the run starts.
  adder.join();
  RunUntil([&] { return !log.events.empty(); });
  EXPECT_EQ(log.events, std::vector<std::string>{"remote"});
  EXPECT_EQ(firedOn.load(), std::this_thread::get_id());
}

TEST(RunLoop, StopFromAnotherThreadEndsTheRun)
{
  Log log;
  TimerInfo idle{&log, "idle"};
  CFRunLoopTimerRef keepAlive =
      AddTimer(idle, 1000, 0); // a run with nothing in its mode would finish at once
  CFRunLoopRef main = CFRunLoopGetCurrent();
  std::thread stopper(
      [main]
      {
        // Sleeps 20 ms before stopping the main loop.
        usleep(20000);
        CFRunLoopStop(main);
      });
  // The 30-second limit would only be reached if the stop were lost.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30, false), kCFRunLoopRunStopped);
  stopper.join();
  // Removes the keep-alive timer so later tests find the mode empty.
  CFRunLoopTimerInvalidate(keepAlive);
  CFRelease(keepAlive);
}

struct Pipe
{
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  // Closes only the write end; the read end goes to a CFFileDescriptor created to close it on
  // invalidation.
  ~Pipe() { close(fds[1]); }
};

struct ReadLog
{
  std::string text;
  int callouts = 0;
};

// Reads one byte per callout, so two bytes in the pipe need two callouts; only read callouts are
// expected.
void ReadSome(CFFileDescriptorRef f, CFOptionFlags types, void* info)
{
  auto* log = static_cast<ReadLog*>(info);
  ++log->callouts;
  EXPECT_EQ(types, CFOptionFlags(kCFFileDescriptorReadCallBack));
  char c;
  if (read(CFFileDescriptorGetNativeDescriptor(f), &c, 1) == 1)
    log->text += c;
}

TEST(RunLoop, FileDescriptorCallbacksAreOneShotUntilReenabled)
{
  Pipe pipe;
  ReadLog log;
  CFFileDescriptorContext context = {0, &log, nullptr, nullptr, nullptr};
  CFFileDescriptorRef file = CFFileDescriptorCreate(nullptr, pipe.fds[0], true, ReadSome, &context);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, file, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  // Nothing is delivered until callbacks are enabled, and each callout disables them again.
  CFFileDescriptorEnableCallBacks(file, kCFFileDescriptorReadCallBack);
  ASSERT_EQ(write(pipe.fds[1], "ab", 2), 2);

  // Returns after the first handled source, having read one byte.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(log.text, "a");
  // The second byte is still in the pipe, but no callout comes until read callbacks are enabled
  // again.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true), kCFRunLoopRunTimedOut); // not re-enabled
  CFFileDescriptorEnableCallBacks(file, kCFFileDescriptorReadCallBack);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(log.text, "ab");

  CFFileDescriptorEnableCallBacks(file, kCFFileDescriptorReadCallBack);
  CFFileDescriptorInvalidate(file); // closes the read end and leaves the loop
  EXPECT_FALSE(CFRunLoopSourceIsValid(source));
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true), kCFRunLoopRunFinished);
  // Enabling just before invalidation delivered nothing, so there were two callouts in all.
  EXPECT_EQ(log.callouts, 2);
  CFRelease(source);
  CFRelease(file);
}

// An item added in two modes stays on the loop until it is removed from both, and removal alone does
// not invalidate it.
template <class Ref>
void ExpectRemovedModeByMode(Ref item, void (*add)(CFRunLoopRef, Ref, CFRunLoopMode),
                             void (*remove)(CFRunLoopRef, Ref, CFRunLoopMode))
{
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  const CFRunLoopMode custom = CFSTR("custom");
  add(loop, item, kCFRunLoopDefaultMode);
  add(loop, item, custom);
  // One reference is the caller's and one the loop's; adding the same item to a second mode adds
  // none.
  EXPECT_EQ(CFGetRetainCount(item), 2);

  remove(loop, item, kCFRunLoopDefaultMode);
  // With the item gone from the default mode that mode is empty and finishes, while the custom
  // mode still holds it and times out after zero seconds.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(CFRunLoopRunInMode(custom, 0, false), kCFRunLoopRunTimedOut);
  remove(loop, item, custom);
  EXPECT_EQ(CFRunLoopRunInMode(custom, 0, false), kCFRunLoopRunFinished);
  // Back to the caller's single reference once no mode holds the item.
  EXPECT_EQ(CFGetRetainCount(item), 1);
}

TEST(RunLoop, TimersAndSourcesLeaveTheLoopWithTheirLastMode)
{
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 3600, 0, 0, 0, LogFire, nullptr);
  ExpectRemovedModeByMode(timer, CFRunLoopAddTimer, CFRunLoopRemoveTimer);
  // Removal from every mode leaves the timer valid.
  EXPECT_TRUE(CFRunLoopTimerIsValid(timer));
  CFRelease(timer);

  Pipe pipe;
  CFFileDescriptorRef file = CFFileDescriptorCreate(nullptr, pipe.fds[0], true, ReadSome, nullptr);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, file, 0);
  ExpectRemovedModeByMode(source, CFRunLoopAddSource, CFRunLoopRemoveSource);
  EXPECT_TRUE(CFRunLoopSourceIsValid(source));
  CFRelease(source);
  CFFileDescriptorInvalidate(file);
  CFRelease(file);
}

} // namespace
