#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "TestPlugin.h"

using namespace iplug;

namespace
{
// Runs the main run loop (this is the main thread) until `done` or a generous time limit.
template <class Pred> bool PumpUntil(Pred done)
{
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > limit)
      return false;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.005, false);
  }
  return true;
}

long Ticks(const TestPlugin& p, size_t from = 0)
{
  return std::count(p.mCalls.begin() + static_cast<long>(from), p.mCalls.end(), "OnIdle");
}

// Records the thread the editor-side value arrives on.
struct ThreadPlugin : TestPlugin
{
  using TestPlugin::TestPlugin;
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    mDelegateThread = std::this_thread::get_id();
    TestPlugin::SendParameterValueFromDelegate(idx, value, normalized);
  }
  std::thread::id mDelegateThread;
};
} // namespace

TEST(Timer, DeliversHostChangesOnTheMainLoopAtTheNextTick)
{
  ThreadPlugin p;
  p.CreateTimer();
  ASSERT_TRUE(PumpUntil([&] { return Ticks(p) >= 1; }));

  std::thread host(
      [&p]
      {
        p.SendParameterValueFromAPI(1, 12., false);
        p.SendParameterValueFromAPI(0, 0.5, true);
      });
  host.join();
  const size_t mark = p.mCalls.size();
  ASSERT_TRUE(PumpUntil([&] { return Ticks(p, mark) >= 1; }));

  // Both arrived in the first tick after the push, on this (the run loop's) thread.
  EXPECT_EQ(Calls(p.mCalls.begin() + static_cast<long>(mark), p.mCalls.end()),
            (Calls{"OnParamChangeUI(1,4)", "OnParamChangeUI(0,4)", "OnIdle"}));
  EXPECT_EQ(p.mDelegateValues, (std::vector<double>{12., 4.}));
  EXPECT_EQ(p.mDelegateThread, std::this_thread::get_id());
}

TEST(Timer, WithoutAnEditorNothingIsDrained)
{
  TestPlugin p(TestPlugin::MakeConfig(2, 1, false));
  p.CreateTimer();
  p.SendParameterValueFromAPI(1, 12., false);
  p.mMidiMsgsFromProcessor.TryPush(IMidiMsg());
  ASSERT_TRUE(PumpUntil([&] { return Ticks(p) >= 3; }));
  EXPECT_EQ(static_cast<size_t>(Ticks(p)), p.mCalls.size()); // only OnIdle
  EXPECT_EQ(p.mParamChangeFromProcessor.PendingCount(), 1u);
  EXPECT_EQ(p.mMidiMsgsFromProcessor.PendingCount(), 1u);
}

TEST(Timer, StoppedTimersNeverFireAgain)
{
  TestPlugin p;
  p.CreateTimer();
  ASSERT_TRUE(PumpUntil([&] { return Ticks(p) >= 1; }));
  p.mTimer->Stop();
  p.mTimer->Stop(); // more than once is fine
  const long ticks = Ticks(p);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_EQ(Ticks(p), ticks);

  // A plug-in destroyed with its timer running leaves nothing behind on the loop.
  {
    TestPlugin gone;
    gone.CreateTimer();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.03, false);
  }
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);

  // A timer may stop itself from its own callback.
  int calls = 0;
  std::unique_ptr<Timer> self = Timer::Create(
      [&calls](Timer& t)
      {
        ++calls;
        t.Stop();
      },
      IDLE_TIMER_RATE);
  ASSERT_NE(self, nullptr);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_EQ(calls, 1);
}
