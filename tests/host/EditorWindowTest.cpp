// The editor opened the way a host opens it, in a window on an X server of the test's own, turned by
// real pointer input; the unit's parameter follows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "XTestInput.h"
#include "XvfbServer.h"

using iplug::igraphics::test::XTestInput;
using iplug::igraphics::test::XvfbServer;

namespace
{
using namespace std::chrono_literals;

/** The host's editor command as a child process, its standard output collected. */
class EditorProcess
{
public:
  explicit EditorProcess(const std::string& arguments)
  {
    int out[2];
    if (pipe(out) != 0)
      return;
    mPid = fork();
    if (mPid == 0)
    {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl("/bin/sh", "sh", "-c", (std::string(HB_HOST_COMMAND) + " editor " + arguments).c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    mOut = out[0];
  }
  ~EditorProcess()
  {
    if (mPid > 0)
    {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0)
      close(mOut);
  }

  /** Waits for the exit; returns the status, or -1 after `seconds`. */
  int Wait(double seconds)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid)
      {
        mPid = -1;
        ReadOutput();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  const std::string& Output() const { return mOutput; }

private:
  void ReadOutput()
  {
    char buffer[4096];
    ssize_t n;
    while ((n = read(mOut, buffer, sizeof(buffer))) > 0)
      mOutput.append(buffer, static_cast<size_t>(n));
  }

  pid_t mPid = -1;
  int mOut = -1;
  std::string mOutput;
};

/** The top-level window of that name, or 0. */
Window FindWindow(Display* display, const char* name)
{
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; ++i)
  {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) && title)
    {
      if (std::string(title) == name)
        found = children[i];
      XFree(title);
    }
  }
  XFree(children);
  return found;
}

void CloseAsTheUserDoes(Display* display, Window window)
{
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

double DriveIn(const std::string& output)
{
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(R"(Drive\s+([0-9.]+) db)")))
    return -1.0;
  return std::stod(match[1]);
}
} // namespace

TEST(EditorWindow, DraggingTheDriveKnobChangesTheUnitsParameter)
{
  const XvfbServer server;
  ASSERT_TRUE(server.IsRunning()) << server.GetError();
  XTestInput input;
  Display* display = input.GetDisplay();

  EditorProcess editor("--param Drive=0");
  Window window = 0;
  for (int i = 0; i < 250 && !window; ++i)
  {
    std::this_thread::sleep_for(20ms);
    window = FindWindow(display, "Harrowbinder");
  }
  ASSERT_NE(window, 0u) << "the host's window did not appear";
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(attributes.width, 600);
  EXPECT_EQ(attributes.height, 300);
  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
  std::this_thread::sleep_for(500ms);

  // Press on the Drive knob (centre (100, 80)) and pull the pointer up 300 pixels in steps.
  input.MoveTo(left + 100, top + 80);
  std::this_thread::sleep_for(100ms);
  input.Button(1, true);
  std::this_thread::sleep_for(100ms);
  for (int step = 1; step <= 10; ++step)
  {
    input.MoveTo(left + 100, top + 80 - 30);
    std::this_thread::sleep_for(50ms);
  }
  input.Button(1, false);
  std::this_thread::sleep_for(200ms);

  CloseAsTheUserDoes(display, window);
  ASSERT_EQ(editor.Wait(10.0), 0) << editor.Output();
  // 300 pixels on a 95-pixel knob sweep 300 / 95 / 7 of the range: about 0.45, 6.6 dB on its curve.
  const double drive = DriveIn(editor.Output());
  EXPECT_GT(drive, 3.0) << editor.Output();
  EXPECT_LT(drive, 12.0) << editor.Output();
}
