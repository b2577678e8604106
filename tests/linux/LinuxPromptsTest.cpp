/*
 * Drives the editor's prompts on a real X11 window through WindowedTest's input, and checks the
 * parameter values the delegate ends up with. Each test's layout attaches two PromptControls that
 * open their parameter's prompt on a press: parameter 0 opens a text field and parameter 1 opens a
 * popup menu. RecordingDelegate logs each value sent to it as "send index value", and Sent waits
 * for one of those lines. Separate tests check the buttons of each message box type and an editor
 * opened with no display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HeadlessGLContext.h"
#include "IMessageBoxControl.h"
#include "IPopupMenuControl.h"
#include "ITextEntryControl.h"
#include "RecordingGraphics.h"
#include "WindowedTest.h"

#include <X11/keysym.h>

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

/** Opens the prompt of its parameter on a press. */
class PromptControl : public IControl
{
public:
  // Prompting is enabled here so that PromptUserInput on a press has something to open.
  PromptControl(const IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) { DisablePrompt(false); }
  void Draw(IGraphics& g) override { g.FillRect(COLOR_BLUE, GetRECT()); }
  void OnMouseDown(float, float, const IMouseMod&) override { PromptUserInput(); }
  // Wheel deltas add up, so a test can tell one notch from none.
  void OnMouseWheel(float, float, const IMouseMod&, float delta) override { mWheel += delta; }
  float mWheel = 0.f;
};

class LinuxPromptsTest : public WindowedTest
{
protected:
  void SetUp() override
  {
    WindowedTest::SetUp();
    // The layout runs when the window opens, so it has to be set before OpenWindow, and it
    // refreshes the two control pointers.
    mDelegate.SetLayoutFunc(
        [this](IGraphics* graphics)
        {
          graphics->AttachPanelBackground(COLOR_GRAY);
          mGain = new PromptControl(IRECT(100, 100, 300, 140), 0);
          mMode = new PromptControl(IRECT(100, 160, 300, 200), 1);
          graphics->AttachControl(mGain);
          graphics->AttachControl(mMode);
        });
    ASSERT_NE(mGraphics.OpenWindow(nullptr), nullptr);
    ASSERT_FALSE(mGraphics.IsHeadless());
    Pump(0.1);
    // Events caused by opening are dropped, so Sent sees only what the test does.
    mDelegate.mEvents.clear();
  }

  void ClickAt(float x, float y)
  {
    mInput->MoveTo(static_cast<int>(x), static_cast<int>(y));
    mInput->Click();
  }
  bool Sent(const std::string& event)
  {
    // Returns false if the event is not logged before PumpUntil gives up.
    return PumpUntil(
        [&] {
          return std::find(mDelegate.mEvents.begin(), mDelegate.mEvents.end(), event) !=
                 mDelegate.mEvents.end();
        });
  }
  ITextEntryControl* Entry() const { return mGraphics.GetTextEntryControl(); }

  RecordingDelegate mDelegate;
  LinuxTestGraphics mGraphics{mDelegate, 600, 300};
  PromptControl* mGain = nullptr;
  PromptControl* mMode = nullptr;
};
} // namespace

TEST_F(LinuxPromptsTest, TypingIntoTheTextFieldAndPressingReturnSetsTheParameter)
{
  ClickAt(150, 120);
  // The field opens only after the press is handled on the run loop, so the test pumps until it
  // exists and is editing.
  ASSERT_TRUE(PumpUntil([&] { return Entry() && Entry()->GetEditing(); })) << "the field opens in the view";
  EXPECT_STREQ(Entry()->GetEditText(), "6.00");
  mInput->Type(XK_1);
  mInput->Type(XK_x); // refused: a number's characters only
  mInput->Type(XK_2);
  mInput->Type(XK_Return);
  EXPECT_TRUE(Sent("send 0 0.75")) << "12 dB, normalised";
  EXPECT_FALSE(Entry()->GetEditing());
  EXPECT_DOUBLE_EQ(mDelegate.ParamAt(0)->CurrentValue(), 12.0);
}

TEST_F(LinuxPromptsTest, TheWheelClosesAnOpenTextFieldBeforeItScrolls)
{
  ClickAt(150, 120);
  ASSERT_TRUE(PumpUntil([&] { return Entry() && Entry()->GetEditing(); }));
  mInput->Type(XK_5);
  // Button 5 is one wheel notch down, which arrives as a delta of -1 while the field is still
  // open.
  mInput->Click(5);
  ASSERT_TRUE(PumpUntil([&] { return mGain->mWheel != 0.f; }));
  EXPECT_FALSE(Entry()->GetEditing());
  EXPECT_EQ(mGain->mWheel, -1.f) << "the wheel event still arrives";
  EXPECT_DOUBLE_EQ(mDelegate.ParamAt(0)->CurrentValue(), 6.0) << "closed without a result";
}

TEST_F(LinuxPromptsTest, EscapeAndAPressElsewhereCancelTheTextField)
{
  ClickAt(150, 120);
  ASSERT_TRUE(PumpUntil([&] { return Entry() && Entry()->GetEditing(); }));
  mInput->Type(XK_9);
  mInput->Type(XK_Escape);
  ASSERT_TRUE(PumpUntil([&] { return !Entry()->GetEditing(); }));
  // Half a second between presses keeps the second from counting as a double-click of the first.
  Pump(0.5);
  ClickAt(150, 120);
  ASSERT_TRUE(PumpUntil([&] { return Entry()->GetEditing(); }));
  mInput->Type(XK_9);
  // This press lands inside the 600x300 window but on neither control.
  ClickAt(500, 50);
  ASSERT_TRUE(PumpUntil([&] { return !Entry()->GetEditing(); }));
  EXPECT_DOUBLE_EQ(mDelegate.ParamAt(0)->CurrentValue(), 6.0);
}

TEST_F(LinuxPromptsTest, APopupMenuChoiceSetsTheParameter)
{
  ClickAt(150, 180);
  IPopupMenuControl* menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (menu = mGraphics.GetPopupMenuControl()) && menu->GetExpanded(); }));
  const IRECT item = menu->GetItemRECT(0, 2);
  Pump(0.5);
  ClickAt(item.CentreX(), item.CentreY());
  // Three items normalise to 0, 0.5 and 1, so choosing the third sends 1 and the parameter reads
  // 2.
  EXPECT_TRUE(Sent("send 1 1")) << "the third of three, normalised";
  EXPECT_FALSE(menu->GetExpanded());
  EXPECT_EQ(mDelegate.ParamAt(1)->CurrentValue(), 2.0);
}

TEST_F(LinuxPromptsTest, AMessageBoxWaitsForItsButtonAndAnswersWithItsCode)
{
  // This box is built only to learn where No will appear. Index 2 is No because YesNoCancel orders
  // its buttons Yes, Cancel, No, as the next test shows.
  const IMessageBoxControl layout(mGraphics.GetBounds(), "", EMsgBoxType::YesNoCancel);
  const IRECT no = layout.GetButtonRECT(2);
  // The answer is given while the box waits in its own loop: the input is queued before it opens.
  mInput->MoveTo(static_cast<int>(no.CentreX()), static_cast<int>(no.CentreY()));
  mInput->Click();
  EMsgBoxResult completed = EMsgBoxResult::OK;
  const EMsgBoxResult result = mGraphics.ShowMessageBox("Really?", "", EMsgBoxType::YesNoCancel,
                                                        [&](EMsgBoxResult r) { completed = r; });
  EXPECT_EQ(result, EMsgBoxResult::No);
  EXPECT_EQ(completed, EMsgBoxResult::No);
  // Three controls remain: the panel background and the two PromptControls.
  EXPECT_EQ(mGraphics.NControls(), 3) << "the box is gone";

  // Each key is queued before its box opens. Escape answers Cancel, and Return picks the first
  // button.
  mInput->Type(XK_Escape);
  EXPECT_EQ(mGraphics.ShowMessageBox("Again?", "", EMsgBoxType::OKCancel), EMsgBoxResult::Cancel);
  mInput->Type(XK_Return);
  EXPECT_EQ(mGraphics.ShowMessageBox("Retry?", "", EMsgBoxType::RetryCancel), EMsgBoxResult::Retry);
  EXPECT_EQ(mGraphics.ShowMessageBox("Odd", "", static_cast<EMsgBoxType>(2)), EMsgBoxResult::Cancel)
      << "a type without buttons shows nothing";
}

TEST(MessageBoxButtonsTest, EachTypeHasItsButtonsAndCodes)
{
  const auto buttons = [](EMsgBoxType type)
  {
    std::string text;
    for (const auto& b : IMessageBoxControl::Buttons(type))
      text += std::string(b.mLabel) + "=" + std::to_string(static_cast<int>(b.mResult)) + " ";
    return text;
  };
  // After each label comes the EMsgBoxResult code that pressing it returns.
  EXPECT_EQ(buttons(EMsgBoxType::OK), "OK=1 ");
  EXPECT_EQ(buttons(EMsgBoxType::OKCancel), "OK=1 Cancel=2 ");
  EXPECT_EQ(buttons(EMsgBoxType::YesNoCancel), "Yes=6 Cancel=2 No=7 ");
  EXPECT_EQ(buttons(EMsgBoxType::YesNo), "Yes=6 No=7 ");
  EXPECT_EQ(buttons(EMsgBoxType::RetryCancel), "Retry=4 Cancel=2 ");
  EXPECT_EQ(buttons(static_cast<EMsgBoxType>(2)), "");
}

TEST(LinuxHeadlessTest, WithoutADisplayTheEditorOpensHeadlessAndDrawsOnlyWhatIsDirty)
{
  // DISPLAY is removed so that opening falls back to a headless context. The old value is put back
  // only if there was one.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  RecordingDelegate delegate;
  PromptControl* control = nullptr;
  delegate.SetLayoutFunc(
      [&](IGraphics* graphics)
      {
        graphics->AttachPanelBackground(COLOR_GREEN);
        control = new PromptControl(IRECT(10, 10, 50, 50), -1);
        graphics->AttachControl(control);
      });
  {
    LinuxTestGraphics graphics(delegate, 200, 100);
    ASSERT_NE(graphics.OpenWindow(nullptr), nullptr);
    ASSERT_TRUE(graphics.IsHeadless());
    EXPECT_EQ(graphics.OpenWindow(reinterpret_cast<void*>(0x1234)), nullptr) << "a parent needs a display";
    ASSERT_NE(graphics.OpenWindow(nullptr), nullptr);
    EXPECT_STREQ(graphics.GetPlatformAPIStr(), "X11");

    // DrawFrame reports whether it drew anything, so the first frame draws everything and the
    // second finds nothing dirty.
    EXPECT_TRUE(graphics.DrawFrame()) << "everything is dirty at first";
    EXPECT_FALSE(graphics.DrawFrame());
    const std::vector<uint8_t> pixels = graphics.GetHeadlessContext()->ReadPixels();
    // Pixels are four bytes each, 200 to a row, and byte 2 of each is read. For example, (20, 20)
    // sits at (20 * 200 + 20) * 4 + 2 = 16082.
    const auto at = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 200 + x) * 4 + 2]; };
    EXPECT_EQ(at(20, 20), 255) << "the control's blue";
    EXPECT_EQ(at(100, 80), 0) << "the green background";

    const int frames = graphics.NFramesDrawn();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
    EXPECT_EQ(graphics.NFramesDrawn(), frames) << "the timer draws nothing while nothing is dirty";
    // Marking one control dirty makes the timer draw exactly one more frame.
    control->SetDirty(false);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
    EXPECT_EQ(graphics.NFramesDrawn(), frames + 1);

    graphics.Resize(300, 150, 1.f);
    EXPECT_EQ(graphics.GetHeadlessContext()->Width(), 300);
    WDL_String text;
    EXPECT_FALSE(graphics.GetTextFromClipboard(text));
    graphics.CloseWindow();
    EXPECT_FALSE(graphics.WindowIsOpen());
  }
  // A run with no wait returns kCFRunLoopRunFinished only when no timer or source remains, so the
  // closed editor left none.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false), kCFRunLoopRunFinished);
  if (display)
    setenv("DISPLAY", saved.c_str(), 1);
}
