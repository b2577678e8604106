/*
 * Drives an editor's X11 window with synthetic input from WindowedTest, and checks what reaches a
 * single EventControl. That control logs each pointer, key and drop event as a line such as "down
 * 150 120 L". Take waits for a number of lines, lets a little more time pass so that extra events
 * would show, and empties the log. ForeignWindow opens a display connection of its own to act as a
 * host window, a clipboard client or a drag source. Where the editor must answer on the main run
 * loop, that client runs on another thread while the main thread pumps. Later tests count root
 * windows, descriptors and run-loop sources to check that closing leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>

#include "RecordingGraphics.h"
#include "WindowedTest.h"
#include "X11Cursors.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

// The printf attribute lets the compiler check each format against its arguments.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
  // vsnprintf cuts any result longer than 255 characters.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// Letters come in the order L, R, S, C, A, and the result is an empty string when no modifier is
// set.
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
    // A press hides and locks the pointer, and the release shows it again. Together these drive
    // the locked-drag tests.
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
    // Returning false for key number 27, which escape translates to, leaves it unhandled, so a
    // host parent receives it, as the child-window test checks.
    return key.VK != kUnhandledKey;
  }
  void OnDrop(const char* str) override { Log(Format("drop %s", str)); }

  static constexpr int kUnhandledKey = 27;
  Strings mLog;
  bool mHideOnDown = false;

private:
  void Log(const std::string& line) { mLog.push_back(line); }
};

class LinuxViewTest : public WindowedTest
{
protected:
  void SetUp() override
  {
    WindowedTest::SetUp();
    // The layout runs on every open: the controls go with the window.
    mDelegate.SetLayoutFunc(
        [this](IGraphics* graphics)
        {
          graphics->AttachPanelBackground(COLOR_GRAY);
          mControl = new EventControl(IRECT(100, 100, 300, 200));
          // The flag is copied at each open, so a test has to set mHideOnDown before calling Open.
          mControl->mHideOnDown = mHideOnDown;
          graphics->AttachControl(mControl);
          graphics->EnableMouseOver(true);
        });
  }

  // 0 asks for a top-level window; any other value is the X id of a host window to open inside.
  void Open(unsigned long parent = 0)
  {
    ASSERT_NE(mGraphics.OpenWindow(reinterpret_cast<void*>(parent)), nullptr);
    ASSERT_FALSE(mGraphics.IsHeadless());
    Pump(0.1);
  }

  // With a count of 0, PumpUntil returns at once, so Take(0) just waits 50 ms and drains the log.
  Strings Take(size_t count)
  {
    PumpUntil([&] { return mControl->mLog.size() >= count; });
    Pump(0.05);
    return std::exchange(mControl->mLog, {});
  }

  RecordingDelegate mDelegate;
  LinuxTestGraphics mGraphics{mDelegate, 600, 300};
  EventControl* mControl = nullptr;
  bool mHideOnDown = false;
};

} // namespace

TEST_F(LinuxViewTest, AClickReachesTheControlUnderThePointerWithLeftButtonModifiers)
{
  Open();
  mInput->MoveTo(150, 120);
  mInput->Click();
  EXPECT_EQ(Take(2), (Strings{"down 150 120 L", "up 150 120 L"}));

  // Shift and super with a left press give L, R and S, because super counts as command and command
  // on a left button sets R too. Control and Alt with button 3 give R, C and A, with no L.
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
  // Three presses in place: the second becomes the double-click, and the third counts as a plain
  // press again.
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
  // Drag deltas are taken from the previous position: 130 - 110 = 20 and 115 - 110 = 5, then 700 -
  // 130 = 570 and 350 - 115 = 235.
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
  // Deltas of 700 - 120 = 580 and then 150 - 700 = -550 bring the pointer back over the control
  // before the release.
  mInput->MoveTo(700, 120);
  mInput->MoveTo(150, 120);
  mInput->Button(1, false);
  EXPECT_EQ(Take(4),
            (Strings{"down 120 120 L", "drag 700 120 580 0 L", "drag 150 120 -550 0 L", "up 150 120 L"}))
      << "back inside before the release: no mouse-out";
}

TEST_F(LinuxViewTest, TheWheelScrollsByNotches)
{
  Open();
  mInput->MoveTo(150, 150);
  // Button 4 scrolls one notch up (+1) and button 5 one notch down (-1).
  mInput->Click(4);
  mInput->Click(5);
  mInput->Click(6);
  EXPECT_EQ(Take(2), (Strings{"wheel 150 150 1", "wheel 150 150 -1"})) << "horizontal wheels are ignored";
}

TEST_F(LinuxViewTest, AHiddenLockedPointerStaysWhereItWasWhileDragsReportTheMovement)
{
  // Set before Open, because the layout copies the flag when the window opens.
  mHideOnDown = true;
  Open();
  mInput->MoveTo(200, 150);
  mInput->Button(1, true);
  EXPECT_EQ(Take(1), (Strings{"down 200 150 L"}));
  // While locked, each drag reports the press point as its position and the distance from it as
  // its delta: 210,145 gives 10,-5.
  mInput->MoveTo(210, 145);
  EXPECT_EQ(Take(1), (Strings{"drag 200 150 10 -5 L"}));
  mInput->MoveTo(230, 165);
  EXPECT_EQ(Take(1), (Strings{"drag 200 150 30 15 L"})) << "measured from the locked point";
  int x = 0, y = 0;
  mInput->GetPointer(x, y);
  // The view warps the pointer back to the locked point after each move.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150)) << "warped back";
  mInput->Button(1, false);
  EXPECT_EQ(Take(1), (Strings{"up 200 150 L"}));
  EXPECT_FALSE(mGraphics.CursorIsHidden()) << "the release shows the pointer again";
  mInput->GetPointer(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150));
}

// A mouse moves on while the editor is busy: the moves queued behind the press, and those made while
// a warp back is still on its way, each count once.
TEST_F(LinuxViewTest, ALockedDragCountsEveryMoveMadeWhileTheViewWasBusy)
{
  mHideOnDown = true;
  Open();
  mInput->MoveTo(200, 150);
  // Drains whatever the move produced, so only the press and drags are summed.
  Take(0);
  mInput->Button(1, true);
  for (int i = 0; i < 8; ++i)
    mInput->MoveBy(0, -5);
  for (int i = 0; i < 8; ++i)
  {
    mInput->MoveBy(3, -5);
    mInput->MoveBy(0, -5);
    // A 3 ms pump between pairs lets warps back overlap with new moves.
    Pump(0.003);
  }
  mInput->Button(1, false);
  // Waits until the last logged line starts with "up", so every drag before it is counted.
  PumpUntil([&] { return !mControl->mLog.empty() && mControl->mLog.back().rfind("up", 0) == 0; });

  float totalX = 0.f, totalY = 0.f;
  for (const std::string& event : Take(0))
  {
    float x = 0.f, y = 0.f, dX = 0.f, dY = 0.f;
    // Only drag lines yield four numbers; down and up lines are skipped.
    if (std::sscanf(event.c_str(), "drag %f %f %f %f", &x, &y, &dX, &dY) == 4)
    {
      totalX += dX;
      totalY += dY;
    }
  }
  // Expected totals: 8 * 3 = 24 across, and 8 * -5 + 16 * -5 = -120 down.
  EXPECT_EQ(totalX, 24.f);
  EXPECT_EQ(totalY, -120.f);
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
  // The shifted 1 types '!', which is not a virtual key, so VK is 0 and shift is dropped from the
  // flags. F5 types no text.
  EXPECT_EQ(Take(4), (Strings{"key 65 'a' 000", "key 0 '!' 000", "key 116 '' 000", "key 13 '\r' 000"}));
}

namespace
{
/** A window of another client (the host, or the other end of a transfer) on a connection of its own. */
struct ForeignWindow
{
  // Its own connection keeps its requests and events apart from the editor's. XSync makes sure the
  // window exists on the server before the constructor returns.
  ForeignWindow(int x, int y, int width, int height, long eventMask) : display(XOpenDisplay(nullptr))
  {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
    XSelectInput(display, window, eventMask);
    XMapWindow(display, window);
    XSync(display, False);
  }
  ~ForeignWindow()
  {
    // window is 0 when a test has already destroyed it.
    if (window)
      XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }
  /** Waits (polling, up to 5 s) for an event of `type` on the window. */
  bool WaitFor(int type, XEvent& event) const
  {
    // 500 polls 10 ms apart: about 5 s.
    for (int i = 0; i < 500; ++i)
    {
      if (XCheckTypedWindowEvent(display, window, type, &event))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  Display* display;
  Window window = 0;
};

// Counts the windows directly under the root, where each top-level window appears.
int RootChildren(Display* display)
{
  Window root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  if (children)
    XFree(children);
  return static_cast<int>(count);
}

// Asks fcntl about each descriptor below 1024, and counts those that are open.
int OpenDescriptors()
{
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd)
    count += fcntl(fd, F_GETFD) != -1;
  return count;
}
} // namespace

TEST_F(LinuxViewTest, AsAChildOfTheHostsWindowItPassesUnusedKeysOnAndClosesWithTheWindow)
{
  ForeignWindow host(50, 40, 700, 400, KeyPressMask);
  Open(host.window);
  Window root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  XQueryTree(host.display, reinterpret_cast<Window>(mGraphics.GetWindow()), &root, &parent, &children,
             &count);
  if (children)
    XFree(children);
  EXPECT_EQ(parent, host.window);

  // The host sits at 50,40, so this screen point is 150,150 in the view, inside the control.
  mInput->MoveTo(50 + 150, 40 + 150);
  mInput->Type(XK_a);
  mInput->Type(XK_Escape);
  EXPECT_EQ(Take(2), (Strings{"key 65 'a' 000", "key 27 '\x1b' 000"}));
  XEvent event;
  // Escape was unhandled by the control, so the view sent it on to the host as a synthetic
  // KeyPress, with send_event set.
  ASSERT_TRUE(host.WaitFor(KeyPress, event));
  EXPECT_TRUE(event.xkey.send_event);
  EXPECT_EQ(event.xkey.keycode, XKeysymToKeycode(host.display, XK_Escape)) << "only the unused key";
  EXPECT_FALSE(XCheckTypedWindowEvent(host.display, host.window, KeyPress, &event));

  // Destroying the host window takes the editor's child window with it, and the editor notices and
  // closes.
  XDestroyWindow(host.display, host.window);
  host.window = 0;
  XSync(host.display, False);
  EXPECT_TRUE(PumpUntil([&] { return !mGraphics.WindowIsOpen(); }));
}

TEST_F(LinuxViewTest, TheClipboardCarriesUTF8TextBothWays)
{
  Open();
  // The editor now owns the clipboard and answers requests from the main run loop. For that reason
  // the reader runs on another thread while this one pumps.
  ASSERT_TRUE(mGraphics.SetTextInClipboard("h\xc3\xa9llo"));
  std::string read;
  std::atomic<bool> done{false};
  // The other client waits for the answer that the editor gives on the main run loop.
  std::thread reader(
      [&]
      {
        ForeignWindow other(0, 0, 1, 1, 0);
        const Atom property = other.Intern("TEST_CLIP");
        XConvertSelection(other.display, other.Intern("CLIPBOARD"), other.Intern("UTF8_STRING"), property,
                          other.window, CurrentTime);
        XEvent event;
        if (other.WaitFor(SelectionNotify, event) && event.xselection.property == property)
        {
          Atom type = None;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          // The length is counted in 32-bit units, and True deletes the property once it has been
          // read.
          XGetWindowProperty(other.display, other.window, property, 0, 1024, True, AnyPropertyType, &type,
                             &format, &items, &after, &data);
          read.assign(reinterpret_cast<char*>(data), items);
          XFree(data);
        }
        done = true;
      });
  PumpUntil([&] { return done.load(); });
  reader.join();
  EXPECT_EQ(read, "h\xc3\xa9llo");

  // Another client owns the selection and answers from its own thread.
  std::atomic<bool> stop{false};
  std::thread owner(
      [&]
      {
        ForeignWindow other(0, 0, 1, 1, 0);
        const Atom clipboard = other.Intern("CLIPBOARD");
        // The owner answers each SelectionRequest by writing the text into the requestor's
        // property and sending SelectionNotify, until it is told to stop.
        XSetSelectionOwner(other.display, clipboard, other.window, CurrentTime);
        XSync(other.display, False);
        while (!stop)
        {
          XEvent event;
          if (!XCheckTypedWindowEvent(other.display, other.window, SelectionRequest, &event))
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
          }
          const XSelectionRequestEvent& request = event.xselectionrequest;
          const std::string text = "from \xe2\x82\xac";
          XChangeProperty(other.display, request.requestor, request.property, request.target, 8,
                          PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
          XEvent reply{};
          reply.xselection = {SelectionNotify,
                              0,
                              True,
                              other.display,
                              request.requestor,
                              request.selection,
                              request.target,
                              request.property,
                              request.time};
          XSendEvent(other.display, request.requestor, False, NoEventMask, &reply);
          XFlush(other.display);
        }
      });
  Display* display = mInput->GetDisplay();
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const auto view = reinterpret_cast<Window>(mGraphics.GetWindow());
  // Waits until the other client has taken the selection from the editor before reading it.
  PumpUntil(
      [&] {
        return XGetSelectionOwner(display, clipboard) != None &&
               XGetSelectionOwner(display, clipboard) != view;
      });
  WDL_String text;
  EXPECT_TRUE(mGraphics.GetTextFromClipboard(text));
  EXPECT_STREQ(text.Get(), "from \xe2\x82\xac");
  stop = true;
  owner.join();

  // After the owner's connection has closed, the selection has no owner, so reading fails and
  // leaves the text empty.
  XSync(mInput->GetDisplay(), False);
  EXPECT_FALSE(mGraphics.GetTextFromClipboard(text)) << "the owner left";
  EXPECT_STREQ(text.Get(), "");
}

TEST_F(LinuxViewTest, AFileDroppedFromAnotherClientReachesTheControlUnderTheDropPoint)
{
  Open();
  const auto target = reinterpret_cast<Window>(mGraphics.GetWindow());
  struct Result
  {
    bool accepted = false;
    long finished = -1;
    Atom action = None;
  };
  // A small XDND source: enter, position, drop, serve the file list, wait for the end.
  const auto drag = [target](const char* type, int x, int y, Result& result)
  {
    ForeignWindow source(0, 0, 1, 1, 0);
    const Atom selection = source.Intern("XdndSelection"), copy = source.Intern("XdndActionCopy");
    XSetSelectionOwner(source.display, selection, source.window, CurrentTime);
    const auto send = [&](const char* message, long l1, long l2, long l3, long l4)
    {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = target;
      event.xclient.message_type = source.Intern(message);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(source.window);
      event.xclient.data.l[1] = l1;
      event.xclient.data.l[2] = l2;
      event.xclient.data.l[3] = l3;
      event.xclient.data.l[4] = l4;
      XSendEvent(source.display, target, False, NoEventMask, &event);
      XFlush(source.display);
    };
    // 5L << 24 puts protocol version 5 in the top byte of the flags word. The single type on offer
    // follows it.
    send("XdndEnter", 5L << 24, static_cast<long>(source.Intern(type)), 0, 0);
    // x goes in the high 16 bits and y in the low ones: 150,130 packs to 150 * 65536 + 130 =
    // 9830530.
    send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy));
    XEvent event;
    if (!source.WaitFor(ClientMessage, event))
      return;
    // Bit 0 of the status reply's second word says whether the target will accept the drop.
    result.accepted = event.xclient.data.l[1] & 1;
    send("XdndDrop", 0, CurrentTime, 0, 0);
    // For about 5 s, serves the editor's request for the list and waits for the finished message.
    for (int i = 0; i < 500; ++i)
    {
      if (XCheckTypedWindowEvent(source.display, source.window, SelectionRequest, &event))
      {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        const std::string list = "file:///tmp/a%20b.wav\r\nfile:///tmp/second.wav\r\n";
        XChangeProperty(source.display, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        XEvent reply{};
        reply.xselection = {SelectionNotify,
                            0,
                            True,
                            source.display,
                            request.requestor,
                            request.selection,
                            request.target,
                            request.property,
                            request.time};
        XSendEvent(source.display, request.requestor, False, NoEventMask, &reply);
        XFlush(source.display);
      }
      if (XCheckTypedWindowEvent(source.display, source.window, ClientMessage, &event))
      {
        // The finished message carries a success flag and the action that was performed.
        result.finished = event.xclient.data.l[1];
        result.action = static_cast<Atom>(event.xclient.data.l[2]);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };

  Result files;
  std::atomic<bool> done{false};
  std::thread first(
      [&]
      {
        drag("text/uri-list", 150, 130, files);
        done = true;
      });
  PumpUntil([&] { return done.load(); });
  first.join();
  EXPECT_TRUE(files.accepted);
  EXPECT_EQ(files.finished, 1);
  EXPECT_EQ(files.action, XInternAtom(mInput->GetDisplay(), "XdndActionCopy", False));
  // Only the first file of the list reaches the control, with its escape decoded.
  EXPECT_EQ(Take(1), (Strings{"drop /tmp/a b.wav"}));

  Result text;
  done = false;
  std::thread second(
      [&]
      {
        drag("text/plain", 150, 130, text);
        done = true;
      });
  PumpUntil([&] { return done.load(); });
  second.join();
  // A drag offering only plain text is refused: the drop finishes with 0 and no action.
  EXPECT_FALSE(text.accepted) << "no file list offered";
  EXPECT_EQ(text.finished, 0);
  EXPECT_EQ(text.action, None);
  EXPECT_TRUE(Take(0).empty());
}

TEST_F(LinuxViewTest, TheWindowFollowsTheSizeTheDrawScaleAndTheScreenScaleFromXftDpi)
{
  Display* display = mInput->GetDisplay();
  const auto size = [&]
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, reinterpret_cast<Window>(mGraphics.GetWindow()), &attributes);
    return std::make_pair(attributes.width, attributes.height);
  };
  Open();
  EXPECT_EQ(size(), std::make_pair(600, 300));
  // Resize asks for 400x200 at draw scale 1.5, which keeps the window at 400 * 1.5 = 600 by 300.
  mGraphics.Resize(400, 200, 1.5f);
  PumpUntil([&] { return size() == std::make_pair(600, 300) && mGraphics.Width() == 400; });
  EXPECT_EQ(size(), std::make_pair(600, 300));

  const Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
  // 144 dots per inch gives a screen scale of 1.5, so the window grows to 400 * 1.5 * 1.5 = 900 by
  // 450.
  const std::string dpi = "Xft.dpi:\t144\n";
  XChangeProperty(display, DefaultRootWindow(display), resources, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(dpi.data()), static_cast<int>(dpi.size()));
  XSync(display, False);
  EXPECT_TRUE(PumpUntil([&] { return mGraphics.GetScreenScale() == 1.5f; }));
  EXPECT_TRUE(PumpUntil([&] { return size() == std::make_pair(900, 450); })) << size().first;

  // Pointer positions are divided by the draw scale times the screen scale.
  mInput->MoveTo(360, 270);
  // 360 / 2.25 = 160 and 270 / 2.25 = 120.
  mInput->Click();
  EXPECT_EQ(Take(2), (Strings{"down 160 120 L", "up 160 120 L"}));

  mGraphics.CloseWindow();
  Open();
  EXPECT_EQ(mGraphics.GetScreenScale(), 1.5f) << "read when the window opens";
  // With the resource gone, the screen scale returns to 1.
  XDeleteProperty(display, DefaultRootWindow(display), resources);
  XSync(display, False);
  EXPECT_TRUE(PumpUntil([&] { return mGraphics.GetScreenScale() == 1.f; }));
}

TEST_F(LinuxViewTest, OpeningClosingAndReopeningLeavesNoWindowConnectionOrTimerBehind)
{
  Pump(0.05);
  const int windows = RootChildren(mInput->GetDisplay());
  const int descriptors = OpenDescriptors();
  // A closed connection's windows go when the server gets to it: wait for the count.
  const auto windowsAre = [&](int count)
  { return PumpUntil([&] { return RootChildren(mInput->GetDisplay()) == count; }); };
  Open();
  EXPECT_TRUE(windowsAre(windows + 1));
  // A second Open replaces the window, so the count stays one above where it started.
  Open();
  EXPECT_TRUE(windowsAre(windows + 1)) << "a second open replaces the window";
  mGraphics.CloseWindow();
  EXPECT_FALSE(mGraphics.WindowIsOpen());
  Open();
  mGraphics.CloseWindow();
  EXPECT_TRUE(windowsAre(windows));
  // An unchanged descriptor count shows that each closed window's display connection was closed
  // too.
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false), kCFRunLoopRunFinished)
      << "no timer or source left on the run loop";
}

TEST_F(LinuxViewTest, TheFrameTimerDrawsOnlyWhatIsDirty)
{
  Open();
  // The first frame draws everything, and after that the timer draws only when a control is dirty.
  EXPECT_TRUE(PumpUntil([&] { return mGraphics.NFramesDrawn() > 0; })) << "everything is dirty at first";
  Pump(0.1);
  const int frames = mGraphics.NFramesDrawn();
  Pump(0.2);
  EXPECT_EQ(mGraphics.NFramesDrawn(), frames) << "nothing dirty, nothing drawn";
  mControl->SetDirty(false);
  EXPECT_TRUE(PumpUntil([&] { return mGraphics.NFramesDrawn() == frames + 1; }));
  Pump(0.1);
  EXPECT_EQ(mGraphics.NFramesDrawn(), frames + 1);
}

TEST_F(LinuxViewTest, ThePointerCanBeMovedAndLocatedAndTakesTheShapesOfTheTheme)
{
  Open();
  // At draw and screen scale 1, the view point 120,80 is also the pointer's screen point inside
  // the window.
  mGraphics.MoveMouseCursor(120.f, 80.f);
  // The view's requests and the test's reach the server on two connections: wait for the order.
  int x = 0, y = 0;
  EXPECT_TRUE(PumpUntil(
      [&]
      {
        mInput->GetPointer(x, y);
        return std::make_pair(x, y) == std::make_pair(120, 80);
      }))
      << x << " " << y;
  float fx = 0.f, fy = 0.f;
  mGraphics.GetMouseLocation(fx, fy);
  EXPECT_EQ(std::make_pair(fx, fy), std::make_pair(120.f, 80.f));

  // The server names the shape shown (the theme's name when it came from the theme).
  const auto shown = [&]
  {
    XFixesCursorImage* image = XFixesGetCursorImage(mInput->GetDisplay());
    const std::string name = image && image->name ? image->name : "";
    if (image)
      XFree(image);
    return name;
  };
  ECursor previous = ECursor::ARROW;
  // Sets each cursor in turn and checks that SetMouseCursor returns the shape set before it, which
  // starts as ARROW.
  for (int i = 0; i < X11Cursors::kCount; ++i)
  {
    const auto cursor = static_cast<ECursor>(i);
    EXPECT_EQ(mGraphics.SetMouseCursor(cursor), previous);
    previous = cursor;
    // The first theme name of each cursor is the name the server is expected to report.
    const std::string expected = X11Cursors::ThemeNames(cursor)[0];
    EXPECT_TRUE(PumpUntil([&] { return shown() == expected; })) << i << " " << shown();
  }
}
