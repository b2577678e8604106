/*
 * Tests how the editor delegate opens, closes, keeps its size and routes values to controls. SetUp
 * installs a factory that counts each context it makes. It also installs a layout that notes the
 * size and draw scale it is given and attaches three recording controls. mDelegate records events
 * as strings in mEvents. The tests drive it through OpenWindow, CloseWindow, the editor state
 * calls and the send calls.
 */
#include <gtest/gtest.h>

#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

/** A delegate whose editor is a recording context of 600 x 300 with one control per parameter
 *  (tags 0 and 1) and one control bound to both. */
class EditorDelegateTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mDelegate.SetMakeGraphicsFunc(
        [this]
        {
          ++mMade;
          return new RecordingGraphics(mDelegate);
        });
    mDelegate.SetLayoutFunc(
        [this](IGraphics* g)
        {
          // Noting the size seen by the layout shows whether a restored size was applied before
          // layout ran.
          mLayoutSize = {g->Width(), g->Height()};
          mLayoutScale = g->GetDrawScale();
          g->AttachControl(new RecordingControl(IRECT(0, 0, 10, 10), 0), 0);
          g->AttachControl(new RecordingControl(IRECT(20, 0, 30, 10), 1), 1);
          // This control has two slots: slot 0 follows parameter 1 and slot 1 follows parameter 0,
          // which the value tests rely on.
          g->AttachControl(new RecordingControl(IRECT(40, 0, 50, 10), {1, 0}));
        });
  }

  IControl* Control(int idx) const { return mDelegate.GetUI()->GetControl(idx); }

  RecordingDelegate mDelegate;
  int mMade = 0;
  std::pair<int, int> mLayoutSize;
  float mLayoutScale = 0.f;
};
} // namespace

TEST_F(EditorDelegateTest, OpeningLaysOutAndPushesEveryValue)
{
  ASSERT_NE(mDelegate.OpenWindow(nullptr), nullptr);
  ASSERT_NE(mDelegate.GetUI(), nullptr);
  EXPECT_EQ(mDelegate.GetUI()->NControls(), 3);
  // The 6 dB maps to (6 + 24) / 48 = 0.625 in the -24..24 range. The second parameter's middle
  // choice of three maps to 0.5.
  EXPECT_DOUBLE_EQ(Control(0)->GetValue(), 0.625); // 6 dB in -24..24
  EXPECT_DOUBLE_EQ(Control(1)->GetValue(), 0.5);   // "B" of three
  EXPECT_DOUBLE_EQ(Control(2)->GetValue(0), 0.5);
  EXPECT_DOUBLE_EQ(Control(2)->GetValue(1), 0.625);
  const Strings& events = mDelegate.mEvents;
  EXPECT_EQ(Strings(events.end() - 3, events.end()), (Strings{"open", "ui 0 4", "ui 1 4"}));
}

TEST_F(EditorDelegateTest, ReopeningRestoresTheSizeTheUserLeft)
{
  mDelegate.OpenWindow(nullptr);
  mDelegate.GetUI()->Resize(900, 450, 1.5f);
  mDelegate.CloseWindow();
  EXPECT_EQ(mDelegate.GetUI(), nullptr);

  IByteChunk state;
  EXPECT_TRUE(mDelegate.SerializeEditorState(state));
  // The record holds the width, the height and the scale, which take 12 bytes.
  EXPECT_EQ(state.Size(), 12);

  mDelegate.OpenWindow(nullptr);
  // A new context is made on each open, not reused from the last one.
  EXPECT_EQ(mMade, 2);
  EXPECT_EQ(mLayoutSize, std::make_pair(900, 450)) << "resized before the view and the layout";
  EXPECT_FLOAT_EQ(mLayoutScale, 1.5f);
  mDelegate.CloseWindow();

  // A short record sets a zero scale, and the next open keeps the default size.
  IByteChunk shortState;
  shortState.AppendValue(800);
  shortState.AppendValue(400);
  // Two values are too short for a full record, so -1 is returned and the scale is set to zero,
  // which makes the next open fall back to the default 600 x 300.
  EXPECT_EQ(mDelegate.UnserializeEditorState(shortState, 0), -1);
  mDelegate.OpenWindow(nullptr);
  EXPECT_EQ(mLayoutSize, std::make_pair(600, 300));

  // A full record resizes an open editor at once.
  EXPECT_EQ(mDelegate.UnserializeEditorState(state, 0), 12);
  EXPECT_EQ(mDelegate.GetUI()->Width(), 900);
  EXPECT_FLOAT_EQ(mDelegate.GetUI()->GetDrawScale(), 1.5f);
}

TEST_F(EditorDelegateTest, CloseIsNotReentered)
{
  struct ReentrantDelegate : RecordingDelegate
  {
    void OnUIClose() override
    {
      ++mCloses;
      // CloseWindow is called from inside OnUIClose, yet OnUIClose runs only once per outer close.
      CloseWindow();
    }
    int mCloses = 0;
  } delegate;
  delegate.SetMakeGraphicsFunc([&delegate] { return new RecordingGraphics(delegate); });
  delegate.OpenWindow(nullptr);
  delegate.CloseWindow();
  EXPECT_EQ(delegate.mCloses, 1);
  EXPECT_EQ(delegate.GetUI(), nullptr);
  // Closing an editor that is already closed still calls OnUIClose once.
  delegate.CloseWindow();
  EXPECT_EQ(delegate.mCloses, 2);
}

TEST_F(EditorDelegateTest, ValuesAndMessagesReachTheRightControls)
{
  // Closed: the notification still goes out, no control code runs.
  mDelegate.SendParameterValueFromDelegate(0, 12.0, false);
  EXPECT_EQ(mDelegate.mEvents, Strings{"ui 0 4"});
  EXPECT_FALSE(mDelegate.OnKeyDown(IKeyPress("a", 'A')));

  mDelegate.OpenWindow(nullptr);
  // The 12 dB maps to (12 + 24) / 48 = 0.75, both on control 0 and on control 2's slot 1.
  mDelegate.SendParameterValueFromDelegate(0, 12.0, false);
  EXPECT_DOUBLE_EQ(Control(0)->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(Control(2)->GetValue(1), 0.75) << "the slot bound to the parameter";
  EXPECT_DOUBLE_EQ(Control(2)->GetValue(0), 0.5) << "the other slot keeps its value";

  mDelegate.SendControlValueFromDelegate(1, 0.25);
  EXPECT_DOUBLE_EQ(Control(1)->GetValue(), 0.25);
  // Index 99 has no control, so the call changes nothing.
  mDelegate.SendControlValueFromDelegate(99, 0.3);
  EXPECT_DOUBLE_EQ(Control(0)->GetValue(), 0.75);
}
