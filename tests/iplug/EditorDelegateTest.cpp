/*
 * Tests the editor delegate base through RecordingDelegate, whose hooks push "name(args)" strings
 * into mCalls. Each test then checks which hooks the base calls and in what order. The cases cover
 * parameter list bounds and size defaults, reset and restore notifications, message routing,
 * storing values sent from the UI, and the default results of the window, state and key hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IEditorDelegate.h"

using namespace iplug;

namespace
{
// Records the notifications the base routes, as "name(args)".
class RecordingDelegate : public IEditorDelegate
{
public:
  using IEditorDelegate::IEditorDelegate;
  using IEditorDelegate::OnParamChange;

  void OnParamChange(int idx) override { Log("OnParamChange(" + std::to_string(idx) + ")"); }
  void OnParamChangeUI(int idx, EParamSource source) override
  {
    Log("OnParamChangeUI(" + std::to_string(idx) + "," + std::to_string(static_cast<int>(source)) + ")");
  }
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override
  {
    Log("OnMessage(" + std::to_string(msgTag) + "," + std::to_string(ctrlTag) + "," +
        std::to_string(dataSize) + "," + (data ? "data" : "null") + ")");
    return true;
  }
  void OnMidiMsgUI(const IMidiMsg& msg) override { Log("OnMidiMsgUI(" + std::to_string(msg.mStatus) + ")"); }
  void OnSysexMsgUI(const ISysEx& msg) override { Log("OnSysexMsgUI(" + std::to_string(msg.mSize) + ")"); }
  void OnUIClose() override { Log("OnUIClose"); }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}

  void Log(const std::string& entry) { mCalls.push_back(entry); }
  std::vector<std::string> mCalls;
};

using Calls = std::vector<std::string>;
} // namespace

TEST(IEditorDelegate, ParameterListAndSizeDefaults)
{
  // The count 2 creates two parameters of kind none.
  RecordingDelegate d(2);
  EXPECT_EQ(d.ParamCount(), 2);
  ASSERT_NE(d.ParamAt(1), nullptr);
  EXPECT_EQ(d.ParamAt(d.ParamCount()), nullptr);
  EXPECT_EQ(d.ParamAt(-1), nullptr);
  EXPECT_EQ(d.ParamAt(0)->GetKind(), IParam::kTypeNone);
  EXPECT_EQ(d.GetMinWidth(), 10);
  EXPECT_EQ(d.GetMaxWidth(), 100000);
  // No editor width has been set, so it reads 0, while the width limits default to 10 and 100000.
  EXPECT_EQ(d.GetEditorWidth(), 0);
}

TEST(IEditorDelegate, ResetNotifiesEveryParameterInOrder)
{
  RecordingDelegate d(2);
  // Each parameter gets OnParamChange and then OnParamChangeUI before the next index, and the
  // preset recall source logs as 2.
  d.OnParamReset(EParamSource::kPresetRecall);
  EXPECT_EQ(d.mCalls,
            (Calls{"OnParamChange(0)", "OnParamChangeUI(0,2)", "OnParamChange(1)", "OnParamChangeUI(1,2)"}));
}

TEST(IEditorDelegate, RoutesMessagesToTheirHooks)
{
  RecordingDelegate d(1);
  // An arbitrary message arrives with ctrlTag -1. A control message passes its first argument as
  // ctrlTag and its second as msgTag.
  d.SendArbitraryMsgFromDelegate(7, 0, nullptr);
  int payload = 0;
  d.SendControlMsgFromDelegate(3, 9, 4, &payload);
  d.SendMidiMsgFromDelegate(IMidiMsg(0, 0x90, 60, 100));
  const uint8_t bytes[3] = {0xF0, 1, 0xF7};
  d.SendSysexMsgFromDelegate(ISysEx(0, bytes, 3));
  // The three-argument OnParamChange reaches only the one-argument hook.
  d.OnParamChange(0, EParamSource::kHost, 12);
  EXPECT_EQ(d.mCalls, (Calls{"OnMessage(7,-1,0,null)", "OnMessage(9,3,4,data)", "OnMidiMsgUI(144)",
                             "OnSysexMsgUI(3)", "OnParamChange(0)"}));
}

TEST(IEditorDelegate, ValuePathsAndWindowHooks)
{
  RecordingDelegate d(2);
  d.ParamAt(0)->InitInt("a", 0, 0, 10);
  d.ParamAt(1)->InitDouble("b", 0., 0., 1., 0.1);

  // 0.44 normalised over 0..10 is 4.4, stored as 4; only the UI hook runs, with source 3.
  d.SendParameterValueFromUI(0, 0.44);
  EXPECT_EQ(d.ParamAt(0)->CurrentValue(), 4.);
  d.SendParameterValueFromUI(5, 0.5); // out of range: ignored
  EXPECT_EQ(d.mCalls, (Calls{"OnParamChangeUI(0,3)"}));

  d.mCalls.clear();
  // OpenWindow returns null here, yet it and OnRestoreState each notify the UI hook of every
  // parameter, and CloseWindow then calls OnUIClose.
  EXPECT_EQ(d.OpenWindow(nullptr), nullptr);
  d.OnRestoreState();
  d.CloseWindow();
  EXPECT_EQ(d.mCalls, (Calls{"OnParamChangeUI(0,4)", "OnParamChangeUI(1,4)", "OnParamChangeUI(0,4)",
                             "OnParamChangeUI(1,4)", "OnUIClose"}));

  IByteChunk chunk;
  // The default editor state writes nothing and succeeds, and reading it back returns the start
  // position unchanged.
  EXPECT_TRUE(d.SerializeEditorState(chunk));
  EXPECT_EQ(chunk.Size(), 0);
  EXPECT_EQ(d.UnserializeEditorState(chunk, 5), 5);
  // The default resize with the flag true returns false, and the default key handler does not
  // handle the key.
  EXPECT_FALSE(d.EditorResizeFromUI(100, 100, true));
  EXPECT_FALSE(d.OnKeyDown(IKeyPress("a", 0)));
}
