// The editor opened by the host in a window of its own, on an Xvfb of the test's, turned with real
// pointer input: what the knob is dragged to must reach the unit.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "ScratchFolder.h"
#include "XTestInput.h"
#include "XvfbServer.h"

namespace
{
using iplug::igraphics::test::XTestInput;
using iplug::igraphics::test::XvfbServer;

// Where the Drive knob's centre is in the editor, and a point of its arc lit from about 17 dB up.
constexpr int DRIVE_X = 100;
constexpr int DRIVE_Y = 80;
constexpr int MIDDLE_ARC_X = 127;
constexpr int MIDDLE_ARC_Y = 47;

/** The host's top-level window of that title once it and the view in it are on screen. */
std::optional<Window> FindEditorWindow(Display* display, const std::string& title)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return found;
  for (unsigned i = 0; i < count && !found; ++i)
  {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name)
    {
      if (title == name)
        found = children[i];
      XFree(name);
    }
  }
  if (children)
    XFree(children);
  if (!found)
    return found;

  Window* views = nullptr;
  XWindowAttributes attributes;
  const bool shown = XQueryTree(display, *found, &root, &parent, &views, &count) && count == 1 &&
                     XGetWindowAttributes(display, views[0], &attributes) &&
                     attributes.map_state == IsViewable;
  if (views)
    XFree(views);
  return shown ? found : std::nullopt;
}

bool ArcIsLit(Display* display, Window window)
{
  XImage* image = XGetImage(display, window, MIDDLE_ARC_X, MIDDLE_ARC_Y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
  if (image)
    XDestroyImage(image);
  const unsigned long r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
  return r > 200 && g > 60 && g < 150 && b < 100;
}

/** What the host printed for a parameter when the editor closed, as a number. */
std::optional<double> PrintedValue(const std::string& output, const std::string& name)
{
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
  {
    double value = 0.;
    if (line.rfind(name + " ", 0) == 0 && std::sscanf(line.c_str() + name.size(), "%lf", &value) == 1)
      return value;
  }
  return std::nullopt;
}

/** Asks the window to close as a window manager does when the user closes it. */
void RequestClose(Display* display, Window window)
{
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

std::string Slurp(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(EditorWindowTest, DraggingTheDriveKnobChangesTheUnitsParameter)
{
  const XvfbServer server;
  ASSERT_TRUE(server.IsRunning()) << server.GetError();
  const ScratchFolder folder;
  const std::string output = folder.PathOf("host.txt");
  hbtest::ChildProcess host;
  ASSERT_TRUE(host.Start({HB_HOST_COMMAND, "editor", "--param", "Drive=12"}, {}, output));

  XTestInput input;
  std::optional<Window> window;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(window = FindEditorWindow(input.GetDisplay(), "Harrowbinder")) &&
         std::chrono::steady_clock::now() < deadline && host.Wait(0.) < 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(window) << "the editor's window never showed:\n" << Slurp(output);

  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(input.GetDisplay(), *window, DefaultRootWindow(input.GetDisplay()), DRIVE_X, DRIVE_Y,
                        &x, &y, &child);
  input.MoveTo(x, y);
  input.Button(1, true);
  for (int step = 1; step <= 10; ++step)
  {
    input.MoveBy(0, -10);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  input.Button(1, false);
  // Pointer events and the close request travel on different connections: the window closes only
  // once the knob on screen shows that the view has taken the drag.
  const auto drawn = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ArcIsLit(input.GetDisplay(), *window) && std::chrono::steady_clock::now() < drawn)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(ArcIsLit(input.GetDisplay(), *window)) << "the knob never turned on screen";
  RequestClose(input.GetDisplay(), *window);

  ASSERT_EQ(host.Wait(30.), 0) << Slurp(output);
  const std::string printed = Slurp(output);
  const std::optional<double> drive = PrintedValue(printed, "Drive");
  ASSERT_TRUE(drive) << printed;
  EXPECT_GT(*drive, 12.) << "an upward drag turns Drive up from where --param put it\n" << printed;
  EXPECT_LE(*drive, 48.);
  const std::optional<double> gain = PrintedValue(printed, "Output Gain");
  ASSERT_TRUE(gain) << printed;
  EXPECT_EQ(*gain, 0.) << "the other knob was not touched";
}

} // namespace
