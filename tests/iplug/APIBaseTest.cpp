/*
 * Tests how the plugin base moves data between threads. Host parameter changes and processor MIDI
 * and sysex wait in queues until a timer tick hands them to the editor. Editor changes go to the
 * host or are queued for the audio thread. Host queries get default answers. TestPlugin logs each
 * callback as a string in mCalls and the delivered values in mDelegateValues and mInformedValues,
 * so each test compares an exact sequence. OnTimer is called by hand with a ManualTimer, so a test
 * controls exactly when the queues drain.
 */
#include <gtest/gtest.h>

#include "TestPlugin.h"

using namespace iplug;

namespace
{
// OnTimer is handed the timer that fired; these tests call it directly.
struct ManualTimer : Timer
{
  // Stop does nothing: this timer never runs and is only passed to OnTimer as an argument.
  void Stop() override {}
};
} // namespace

TEST(IPlugQueue, FillsToCapacityAndWrapsAround)
{
  // This capacity holds 512 items, as the loop and the refused 513th push show.
  IPlugQueue<ParamTuple> queue(PARAM_TRANSFER_SIZE);
  for (int i = 0; i < 512; ++i)
    ASSERT_TRUE(queue.TryPush({i, 0.}));
  EXPECT_FALSE(queue.TryPush({512, 0.})); // the 513th is dropped
  EXPECT_EQ(queue.PendingCount(), 512u);
  ParamTuple item;
  ASSERT_TRUE(queue.TryPop(item));
  EXPECT_EQ(item.mIdx, 0);
  // One pop frees one slot, so a push succeeds again at full load and 513 goes in last.
  EXPECT_TRUE(queue.TryPush({513, 0.}));

  // Drain all but 10, then refill past the end of the ring: the write index is now below the read
  // index and the count is still right.
  for (int i = 1; i < 503; ++i)
    ASSERT_TRUE(queue.TryPop(item));
  // After popping 1..502, ten items remain (503..511 and 513), so these 100 pushes carry the write
  // position past the end of the ring.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(queue.TryPush({1000 + i, 0.}));
  EXPECT_EQ(queue.PendingCount(), 110u);
  int expected = 503;
  for (int i = 0; i < 110; ++i)
  {
    ASSERT_TRUE(queue.TryPop(item));
    EXPECT_EQ(item.mIdx, expected);
    // The expected order runs 503..511, jumps to 513, then 1000..1099, which gives 9 + 1 + 100 =
    // 110 items.
    expected = expected == 511 ? 513 : (expected == 513 ? 1000 : expected + 1);
  }
  EXPECT_FALSE(queue.TryPop(item));
  EXPECT_EQ(queue.PendingCount(), 0u);

  // A zero-capacity queue refuses every push.
  IPlugQueue<int> none(0);
  EXPECT_FALSE(none.TryPush(1));
  EXPECT_EQ(none.Capacity(), 0);
}

TEST(IPlugAPIBase, HostChangesReachTheEditorOnTheNextTick)
{
  TestPlugin p;
  p.ParamAt(0)->InitDouble("Linear", 0., 0., 10., 0.1);
  // Parameter 0 spans 0..10, so the 0.5 sent with true reaches the editor as 5, while the 12 sent
  // with false for parameter 1 arrives as 12.
  p.SendParameterValueFromAPI(0, 0.5, true);
  p.SendParameterValueFromAPI(1, 12., false);
  p.SendParameterValueFromAPI(7, 1., false);   // no such parameter: ignored
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 0.); // the wrapper sets the parameter, not this path
  ManualTimer timer;
  // One tick delivers both queued changes in arrival order, with OnIdle last.
  p.OnTimer(timer);
  EXPECT_EQ(p.mDelegateValues, (std::vector<double>{5., 12.}));
  EXPECT_EQ(p.mCalls, (Calls{"OnParamChangeUI(0,4)", "OnParamChangeUI(1,4)", "OnIdle"}));
}

TEST(IPlugAPIBase, ABurstAfterWrapAroundDrainsInOneTick)
{
  TestPlugin p;
  ManualTimer timer;
  // Pushing 300 and draining them moves the read and write positions partway round, so the next
  // burst wraps past the ring end.
  for (int i = 0; i < 300; ++i)
    p.SendParameterValueFromAPI(1, i, false);
  p.OnTimer(timer);
  p.mDelegateValues.clear();
  for (int i = 0; i < 513; ++i) // the last one does not fit
    p.SendParameterValueFromAPI(1, i, false);
  p.OnTimer(timer);
  // All 512 that fit arrive in one tick, in order 0..511.
  ASSERT_EQ(p.mDelegateValues.size(), 512u);
  EXPECT_EQ(p.mDelegateValues.front(), 0.);
  EXPECT_EQ(p.mDelegateValues.back(), 511.);
}

TEST(IPlugAPIBase, MidiAndSysexFromTheProcessorReachTheEditor)
{
  TestPlugin p;
  // 0x90 is 144 in decimal, the status that OnMidiMsgUI logs.
  p.mMidiMsgsFromProcessor.TryPush(IMidiMsg(0, 0x90, 60, 100));
  SysExData data;
  data.mSize = 3;
  p.mSysExDataFromProcessor.TryPush(data);
  ManualTimer timer;
  p.OnTimer(timer);
  // Within a tick the MIDI message comes before the sysex, and both come before OnIdle.
  EXPECT_EQ(p.mCalls, (Calls{"OnMidiMsgUI(144)", "OnSysexMsgUI(3)", "OnIdle"}));
}

TEST(IPlugAPIBase, WithoutAnEditorTheTimerOnlyIdles)
{
  // The false last config argument builds the plugin without an editor.
  TestPlugin p(TestPlugin::MakeConfig(2, 1, false));
  p.SendParameterValueFromAPI(0, 1., false);
  p.mMidiMsgsFromProcessor.TryPush(IMidiMsg());
  ManualTimer timer;
  p.OnTimer(timer);
  p.OnTimer(timer);
  EXPECT_EQ(p.mCalls, (Calls{"OnIdle", "OnIdle"}));
  // Neither queue is drained or cleared: each item waits through both ticks.
  EXPECT_EQ(p.mParamChangeFromProcessor.PendingCount(), 1u);
  EXPECT_EQ(p.mMidiMsgsFromProcessor.PendingCount(), 1u);
}

TEST(IPlugAPIBase, EditorChangesReachTheHostOnce)
{
  TestPlugin p;
  p.ParamAt(0)->InitInt("Steps", 0, 0, 10);
  p.BeginInformHostOfParamChangeFromUI(0);
  // Over the 0..10 integer range, 0.44 normalised is 4.4, which is stored as 4. The host is
  // informed with the raw 0.44 before OnParamChange and the UI hook run.
  p.SendParameterValueFromUI(0, 0.44);
  p.EndInformHostOfParamChangeFromUI(0);
  p.SendParameterValueFromUI(9, 0.5); // unknown: ignored
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 4.);
  EXPECT_EQ(p.mCalls, (Calls{"Begin(0)", "InformHostOfParamChange(0)", "OnParamChange(0)",
                             "OnParamChangeUI(0,3)", "End(0)"}));
  EXPECT_EQ(p.mInformedValues, (std::vector<double>{0.44})); // as the editor sent it

  p.mCalls.clear();
  // The host is informed once per parameter, in index order, and no change hooks run.
  p.DirtyParametersFromUI();
  EXPECT_EQ(p.mCalls, (Calls{"InformHostOfParamChange(0)", "InformHostOfParamChange(1)"}));

  // With the third argument false the resize succeeds; with it true the result is false until
  // mAcceptResize is set.
  EXPECT_TRUE(p.EditorResizeFromUI(800, 400, false));
  EXPECT_FALSE(p.EditorResizeFromUI(800, 400, true));
  p.mAcceptResize = true;
  EXPECT_TRUE(p.EditorResizeFromUI(800, 400, true));
}

TEST(IPlugAPIBase, EditorMidiAndSysexAreQueuedForTheAudioThread)
{
  TestPlugin p;
  // The offset and data bytes pass through the queue unchanged.
  p.SendMidiMsgFromUI(IMidiMsg(3, 0xB0, 7, 64));
  IMidiMsg msg;
  ASSERT_TRUE(p.mMidiMsgsFromEditor.TryPop(msg));
  EXPECT_EQ(msg.mOffset, 3);
  EXPECT_EQ(msg.mData2, 64);

  std::vector<uint8_t> big(600, 0x42);
  p.SendSysexMsgFromUI(ISysEx(0, big.data(), 600)); // does not fit the record: dropped
  // A negative size is dropped as well.
  p.SendSysexMsgFromUI(ISysEx(0, big.data(), -1));
  EXPECT_EQ(p.mSysExDataFromEditor.PendingCount(), 0u);

  // 512 bytes fit, and every byte is copied, so the last reads back as 0x42.
  p.SendSysexMsgFromUI(ISysEx(5, big.data(), 512));
  // A null data pointer with size 4 still queues a record, whose bytes read back as zero.
  p.SendSysexMsgFromUI(ISysEx(6, nullptr, 4));
  SysExData data;
  ASSERT_TRUE(p.mSysExDataFromEditor.TryPop(data));
  EXPECT_EQ(data.mOffset, 5);
  EXPECT_EQ(data.mSize, 512);
  EXPECT_EQ(data.mData[511], 0x42);
  ASSERT_TRUE(p.mSysExDataFromEditor.TryPop(data));
  EXPECT_EQ(data.mSize, 4);
  EXPECT_EQ(data.mData[0], 0);
}

TEST(IPlugAPIBase, HostQueries)
{
  TestPlugin p;
  WDL_TypedBuf<int> important;
  // The list stays empty for a count of 2 and holds index 0 for a count of 1.
  p.OnHostRequestingImportantParameters(2, important);
  EXPECT_EQ(important.GetSize(), 0);
  p.OnHostRequestingImportantParameters(1, important);
  ASSERT_EQ(important.GetSize(), 1);
  EXPECT_EQ(important.Get()[0], 0);

  p.ParamAt(0)->StoreValue(0.1);
  p.ParamAt(1)->StoreValue(12.);
  // With start 1, the 99 is skipped and the next two doubles are compared exactly with the stored
  // values, so the change to 12.001 fails.
  double state[3] = {99., 0.1, 12.};
  EXPECT_TRUE(p.CompareState(reinterpret_cast<const unsigned char*>(state), 1));
  state[2] = 12.001;
  EXPECT_FALSE(p.CompareState(reinterpret_cast<const unsigned char*>(state), 1));
  EXPECT_FALSE(p.CompareState(nullptr, 0));

  char note[8] = "x";
  // With no note names the call returns false and empties the buffer.
  EXPECT_FALSE(p.GetMidiNoteText(60, note));
  EXPECT_STREQ(note, "");
  int r = 1, g = 1, b = 1;
  // The default track colour sets all three components to 0.
  p.GetTrackColor(r, g, b);
  EXPECT_EQ(r + g + b, 0);
  bool handled = true;
  // Overrides OnMessage to check that both tags from the editor arrive unchanged.
  struct Messages : TestPlugin
  {
    bool* mHandled;
    explicit Messages(bool* handled) : mHandled(handled) {}
    bool OnMessage(int msgTag, int ctrlTag, int, const void*) override
    {
      *mHandled = msgTag == 7 && ctrlTag == 2;
      return true;
    }
  } m(&handled);
  // The flag is reset so that only the message can set it true.
  handled = false;
  m.SendArbitraryMsgFromUI(7, 2, 0, nullptr);
  EXPECT_TRUE(handled);
}
