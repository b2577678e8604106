#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "ViewGraphics.h"
#include "XTestInput.h"
#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

std::string Mods(const IMouseMod& mod)
{
  return std::string(mod.L ? "L" : "") + (mod.R ? "R" : "") + (mod.S ? "S" : "") + (mod.C ? "C" : "") +
         (mod.A ? "A" : "");
}

/** Records the pointer, key and drop events it receives, with positions and modifiers. */
class EventControl : public IControl
{
public:
  explicit EventControl(const IRECT& bounds) : IControl(bounds) {}

  void Draw(IGraphics&) override {}
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    Log(Format("down %g %g %s", x, y, Mods(mod).c_str()));
    if (mHideOnDown)
      GetUI()->HideMouseCursor(true, true);
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    Log(Format("up %g %g %s", x, y, Mods(mod).c_str()));
    if (mHideOnDown)
      GetUI()->HideMouseCursor(false);
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override
  {
    Log(Format("dbl %g %g %s", x, y, Mods(mod).c_str()));
  }
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override
  {
    Log(Format("drag %g %g %g %g %s", x, y, dX, dY, Mods(mod).c_str()));
  }
  void OnMouseOut() override
  {
    Log("out");
    IControl::OnMouseOut();
  }
  void OnMouseWheel(float x, float y, const IMouseMod&, float delta) override
  {
    Log(Format("wheel %g %g %g", x, y, delta));
  }
  bool OnKeyDown(float, float, const IKeyPress& key) override
  {
    Log(Format("key %d '%s' %d%d%d", key.VK, key.utf8, key.S, key.C, key.A));
    return key.VK != kUnhandledKey;
  }
  void OnDrop(const char* str) override { Log(Format("drop %s", str)); }

  static constexpr int kUnhandledKey = 27;
  Strings mLog;
  bool mHideOnDown = false;

private:
  void Log(const std::string& line) { mLog.push_back(line); }
};

class LinuxViewTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sServer = new XvfbServer(); }
  static void TearDownTestSuite()
  {
    delete sServer;
    sServer = nullptr;
  }

  void SetUp() override
  {
    ASSERT_TRUE(sServer->IsRunning()) << sServer->GetError();
    mInput = std::make_unique<XTestInput>();
    mGraphics.SetLayoutOnResize(false);
    mGraphics.AttachPanelBackground(COLOR_GRAY);
    mGraphics.AttachControl(mControl);
    mGraphics.EnableMouseOver(true);
  }

  void Open(unsigned long parent = 0)
  {
    ASSERT_NE(mGraphics.OpenWindow(reinterpret_cast<void*>(parent)), nullptr);
    Pump(0.1);
  }

  /** Runs the main run loop until `done` or the deadline; returns `done()`. */
  static bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    return done();
  }
  static void Pump(double seconds)
  {
    PumpUntil([] { return false; }, seconds);
  }
  Strings Take(size_t count)
  {
    PumpUntil([&] { return mControl->mLog.size() >= count; });
    Pump(0.05);
    return std::exchange(mControl->mLog, {});
  }

  static XvfbServer* sServer;
  std::unique_ptr<XTestInput> mInput;
  RecordingDelegate mDelegate;
  ViewGraphics mGraphics{mDelegate};
  EventControl* mControl = new EventControl(IRECT(100, 100, 300, 200));
};

XvfbServer* LinuxViewTest::sServer = nullptr;
} // namespace

TEST_F(LinuxViewTest, AClickReachesTheControlUnderThePointerWithLeftButtonModifiers)
{
  Open();
  mInput->MoveTo(150, 120);
  mInput->Click();
  EXPECT_EQ(Take(2), (Strings{"down 150 120 L", "up 150 120 L"}));

  mInput->Key(XK_Shift_L, true);
  mInput->Key(XK_Super_L, true);
  Pump(0.5); // past the double-click time
  mInput->Click();
  mInput->Key(XK_Super_L, false);
  mInput->Key(XK_Shift_L, false);
  Pump(0.5); // past the double-click time
  mInput->Key(XK_Control_L, true);
  mInput->Key(XK_Alt_L, true);
  mInput->Click(3);
  mInput->Key(XK_Alt_L, false);
  mInput->Key(XK_Control_L, false);
  EXPECT_EQ(Take(4), (Strings{"down 150 120 LRS", "up 150 120 LRS", "down 150 120 RCA", "up 150 120 RCA"}));
}

TEST_F(LinuxViewTest, DoubleClicksAreCountedAndATripleClickIsAPressAgain)
{
  Open();
  mInput->MoveTo(200, 150);
  mInput->Click();
  mInput->Click();
  mInput->Click();
  // A double-click releases the capture, so its release reaches no control.
  EXPECT_EQ(Take(5),
            (Strings{"down 200 150 L", "up 200 150 L", "dbl 200 150 L", "down 200 150 L", "up 200 150 L"}));
}

TEST_F(LinuxViewTest, DragsReportTheirDeltasAndReleasingOutsideEndsWithAMouseOut)
{
  Open();
  mInput->MoveTo(110, 110);
  mInput->Button(1, true);
  mInput->MoveTo(130, 115);
  EXPECT_EQ(Take(2), (Strings{"down 110 110 L", "drag 130 115 20 5 L"}));
  mInput->MoveTo(700, 350);
  mInput->Button(1, false);
  // The release's mouse-over step leaves the control (the first "out"); the view's mouse-out follows.
  EXPECT_EQ(Take(4), (Strings{"drag 700 350 570 235 L", "up 700 350 L", "out", "out"}))
      << "the drag goes on outside the window, and the mouse-out follows the release";

  mInput->MoveTo(120, 120);
  mInput->Button(1, true);
  mInput->MoveTo(700, 120);
  mInput->MoveTo(150, 120);
  mInput->Button(1, false);
  EXPECT_EQ(Take(4),
            (Strings{"down 120 120 L", "drag 700 120 580 0 L", "drag 150 120 -550 0 L", "up 150 120 L"}))
      << "back inside before the release: no mouse-out";
}

TEST_F(LinuxViewTest, TheWheelClosesAnOpenTextFieldFirstAndScrollsByNotches)
{
  Open();
  mInput->MoveTo(150, 150);
  mInput->Click(4);
  mInput->Click(5);
  mInput->Click(6);
  EXPECT_EQ(Take(2), (Strings{"wheel 150 150 1", "wheel 150 150 -1"})) << "horizontal wheels are ignored";
  EXPECT_EQ(mGraphics.mEndedEdits, 2);
}

TEST_F(LinuxViewTest, AHiddenLockedPointerStaysWhereItWasWhileDragsReportTheMovement)
{
  mControl->mHideOnDown = true;
  Open();
  mInput->MoveTo(200, 150);
  mInput->Button(1, true);
  EXPECT_EQ(Take(1), (Strings{"down 200 150 L"}));
  mInput->MoveTo(210, 145);
  EXPECT_EQ(Take(1), (Strings{"drag 200 150 10 -5 L"}));
  mInput->MoveTo(230, 165);
  EXPECT_EQ(Take(1), (Strings{"drag 200 150 30 15 L"})) << "measured from the locked point";
  int x = 0, y = 0;
  mInput->GetPointer(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150)) << "warped back";
  mInput->Button(1, false);
  EXPECT_EQ(Take(1), (Strings{"up 200 150 L"}));
  EXPECT_FALSE(mGraphics.CursorIsHidden()) << "the release shows the pointer again";
  mInput->GetPointer(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150));
}

TEST_F(LinuxViewTest, KeysReachTheControlUnderThePointerTranslated)
{
  Open();
  mInput->MoveTo(150, 150);
  Pump(0.1);
  mInput->Type(XK_a);
  mInput->Key(XK_Shift_L, true);
  mInput->Type(XK_1);
  mInput->Key(XK_Shift_L, false);
  mInput->Type(XK_F5);
  mInput->Type(XK_Return);
  EXPECT_EQ(Take(4), (Strings{"key 65 'a' 000", "key 0 '!' 000", "key 116 '' 000", "key 13 '\r' 000"}));
}
