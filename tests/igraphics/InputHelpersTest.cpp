/*
 * Tests the input helpers layered on IGraphics: the QWERTY MIDI keyboard, the splash click action,
 * host context menus addressed by control index and parameter, and gesture routing. The fixture
 * builds its own recording delegate and backend. Key sends a keypress whose virtual key is 0, so
 * only its text matters. TakeEvents returns the delegate's log and empties it, so each check sees
 * only new events.
 */
#include <gtest/gtest.h>

#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

class InputHelpersTest : public ::testing::Test
{
protected:
  bool Key(const char* text, bool up = false)
  {
    const IKeyPress key(text, 0);
    return up ? mGraphics.OnKeyUp(0, 0, key) : mGraphics.OnKeyDown(0, 0, key);
  }
  Strings TakeEvents() { return std::exchange(mDelegate.mEvents, {}); }

  RecordingDelegate mDelegate;
  RecordingGraphics mGraphics{mDelegate};
};
} // namespace

TEST_F(InputHelpersTest, TheKeyboardPlaysNotesAndReleasesThemAcrossOctaveChanges)
{
  std::vector<int> heard;
  mGraphics.SetQwertyMidiKeyHandlerFunc([&heard](const IMidiMsg& msg) { heard.push_back(msg.mData1); });
  // 'a' plays 48 and 'J' plays 59, so uppercase works too. Status 90 and 80 are MIDI note-on and
  // note-off printed in hex.
  EXPECT_TRUE(Key("a"));
  EXPECT_TRUE(Key("a")) << "a repeat is swallowed";
  EXPECT_TRUE(Key("J"));
  EXPECT_EQ(TakeEvents(), (Strings{"midi 90 48 127", "midi 90 59 127"}));

  // 'x' raises the octave and first releases every held note, so the later key-up for 'a' sends
  // nothing.
  EXPECT_TRUE(Key("x"));
  EXPECT_EQ(TakeEvents(), (Strings{"midi 80 48 0", "midi 80 59 0"}));
  EXPECT_TRUE(Key("a", true));
  EXPECT_TRUE(TakeEvents().empty()) << "already released";
  // With the base now 60, ';' plays 60 + 16 = 76.
  EXPECT_TRUE(Key(";"));
  EXPECT_TRUE(Key(";", true));
  EXPECT_EQ(TakeEvents(), (Strings{"midi 90 76 127", "midi 80 76 0"}));
  EXPECT_EQ(heard, (std::vector<int>{48, 59, 48, 59, 76, 76}));

  // Eight more octave steps would pass the limit; the base stops at 96, so 'p' plays 96 + 15 = 111
  // and 'z' releases it.
  for (int i = 0; i < 8; ++i)
    Key("x");
  Key("p");
  Key("z");
  EXPECT_EQ(TakeEvents(), (Strings{"midi 90 111 127", "midi 80 111 0"})) << "the base stops at 96";
  // 'q' is not a note key, and text longer than one character is not handled.
  EXPECT_FALSE(Key("q"));
  EXPECT_FALSE(Key("ab"));
}

TEST_F(InputHelpersTest, SplashClicksAnimate)
{
  auto* control = new RecordingControl(IRECT(10, 20, 50, 40), SplashClickActionFunc);
  mGraphics.AttachControl(control);
  control->SetDirty(true);
  // SplashClickActionFunc starts an animation when the action runs.
  EXPECT_TRUE(control->GetAnimationFunction());
  EXPECT_GE(control->GetAnimationProgress(), 0.0);
}

TEST_F(InputHelpersTest, HostContextMenuByControlIndex)
{
  auto* control = new RecordingControl(IRECT(10, 20, 50, 40), 1);
  mGraphics.AttachControl(control);
  control->mLog.clear();
  control->mContextItems = {"Learn", "Forget"};
  mGraphics.mMenuChoice = 1;
  // Control 0 is bound to parameter 1, so its context menu opens and the chosen item reaches it.
  mGraphics.PopupHostContextMenuForParam(0, 1, 12, 22);
  EXPECT_EQ(mGraphics.Calls("Menu"), Strings{"Menu  2"});
  EXPECT_EQ(control->mLog, Strings{"Context 1"});

  mGraphics.ClearCalls();
  // An index past the list, or parameter -1, opens no menu.
  mGraphics.PopupHostContextMenuForParam(5, 1, 12, 22);
  mGraphics.PopupHostContextMenuForParam(0, -1, 12, 22);
  EXPECT_TRUE(mGraphics.Calls("Menu").empty());
}

TEST_F(InputHelpersTest, GesturesGoToRegionsFirstThenToTheControlUnderThem)
{
  std::vector<std::string> heard;
  const IGestureFunc record = [&heard](IControl* c, const IGestureInfo& info)
  { heard.push_back((c ? "control " : "region ") + std::to_string(static_cast<int>(info.scale))); };
  auto* control = new RecordingControl(IRECT(10, 10, 50, 50));
  control->AttachGestureRecognizer(EGestureType::Pinch, record);
  // A recogniser on a detached control registers nothing until the control is attached.
  EXPECT_TRUE(mGraphics.GetRegisteredGestures().empty());
  mGraphics.AttachControl(control);
  EXPECT_EQ(mGraphics.GetRegisteredGestures(), std::vector<EGestureType>{EGestureType::Pinch});
  mGraphics.AttachGestureRecognizerToRegion(IRECT(0, 0, 20, 20), EGestureType::Pinch, record);

  IGestureInfo pinch;
  pinch.type = EGestureType::Pinch;
  pinch.scale = 2.f;
  for (const auto& [x, y] : {std::pair{15.f, 15.f}, {30.f, 30.f}, {100.f, 100.f}})
  {
    pinch.x = x;
    pinch.y = y;
    mGraphics.OnGestureRecognized(pinch);
  }
  pinch.type = EGestureType::Rotate;
  mGraphics.OnGestureRecognized(pinch);
  // The pinch at (15, 15) reaches the region and stops there. The one at (30, 30) reaches the
  // control, (100, 100) matches nothing, and Rotate has no recogniser.
  EXPECT_EQ(heard, (Strings{"region 2", "control 2"}));
  EXPECT_TRUE(mGraphics.RespondsToGesture(30, 30));
  EXPECT_FALSE(mGraphics.RespondsToGesture(100, 100));
  mGraphics.ClearGestureRegions();
  EXPECT_FALSE(mGraphics.RespondsToGesture(5, 5));
}
