// A live host: jalv runs the stereo plug-in as a JACK client on a JACK server of the test's own
// (dummy driver), the test plays a sine into it and records what comes out, sets a control through
// jalv's command line, and closes jalv. jalv.gtk3 shows the editor in its window on an Xvfb of the
// test's, where the test looks at its pixels and turns a knob with real pointer input.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <optional>
#include <thread>

#include "HarrowbinderConfig.h"
#include "HostCommandFixture.h"
#include "JackSession.h"
#include "XTestInput.h"
#include "XvfbServer.h"

using namespace hbtest;
using iplug::igraphics::test::XTestInput;
using iplug::igraphics::test::XvfbServer;

namespace
{
constexpr int RATE = 48000;
constexpr int PERIOD = 256;

double Rms(const std::vector<float>& samples)
{
  double sum = 0.;
  for (const float s : samples)
    sum += static_cast<double>(s) * s;
  return samples.empty() ? 0. : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::string Slurp(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/** The deepest viewable window of the editor's size under `window`: the editor's own view, inside
 *  the host's embedding windows of the same size. */
std::optional<Window> FindEditor(Display* display, Window window)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, window, &root, &parent, &children, &count))
    for (unsigned i = 0; i < count && !found; ++i)
      found = FindEditor(display, children[i]);
  if (children)
    XFree(children);
  XWindowAttributes attributes;
  if (!found && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      attributes.width == HARROWBINDER_CONFIG.plugWidth &&
      attributes.height == HARROWBINDER_CONFIG.plugHeight)
    found = window;
  return found;
}

struct Rgb
{
  int r, g, b;
};

Rgb PixelOf(Display* display, Window window, int x, int y)
{
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
  if (image)
    XDestroyImage(image);
  return {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255),
          static_cast<int>(pixel & 255)};
}

bool IsOrange(Rgb c)
{
  return c.r > 200 && c.g > 60 && c.g < 150 && c.b < 100;
}

/** Whether the display's plot holds any of its curve's dark orange, over black. */
bool HasCurve(Display* display, Window editor)
{
  XImage* image = XGetImage(display, editor, 210, 30, 360, 245, AllPlanes, ZPixmap);
  bool found = false;
  for (int y = 0; image && y < image->height && !found; ++y)
    for (int x = 0; x < image->width && !found; ++x)
    {
      const unsigned long p = XGetPixel(image, x, y);
      const int r = static_cast<int>(p >> 16 & 255), g = static_cast<int>(p >> 8 & 255),
                b = static_cast<int>(p & 255);
      found = r > 120 && g < r / 2 && b < 40;
    }
  if (image)
    XDestroyImage(image);
  return found;
}

class LV2Jalv : public HostCommandFixture
{
protected:
  /** The session's sine into the plug-in's inputs, its outputs into the session's recorder. */
  static void PlayThrough(const JackSession& session, const std::string& client)
  {
    for (int c = 0; c < 2; ++c)
    {
      const std::string side = c == 0 ? "_l" : "_r";
      ASSERT_TRUE(session.Connect(session.SourcePort(c), client + ":in" + side));
      ASSERT_TRUE(session.Connect(client + ":out" + side, session.SinkPort(c)));
    }
  }

  // The steady-state level of the session's sine through the effect, rendered offline.
  static double ExpectedRms(const Settings& settings)
  {
    Audio sine;
    sine.mChannels = 1;
    sine.mSampleRate = RATE;
    for (int i = 0; i < RATE; ++i)
      sine.mSamples.push_back(JackSession::SINE_AMPLITUDE *
                              static_cast<float>(std::sin(2. * M_PI * JackSession::SINE_HZ * i / RATE)));
    const Audio out = Reference(sine, settings);
    return Rms(std::vector<float>(out.mSamples.begin() + RATE / 2, out.mSamples.end()));
  }
};

TEST_F(LV2Jalv, RunsThePlugInLiveAndSetsAControl)
{
  JackSession session(RATE, PERIOD, PathOf("jackd.log"));
  ASSERT_TRUE(session.IsRunning()) << Slurp(PathOf("jackd.log"));

  std::filesystem::create_directory(PathOf("lv2"));
  std::filesystem::create_directory_symlink(HB_LV2_BUNDLE, PathOf("lv2/Harrowbinder.lv2"));
  ChildProcess jalv;
  ASSERT_TRUE(jalv.Start({"jalv", "-x", "-n", "hb", "-c", "drive=24", std::string(LV2_URI) + "/stereo"},
                         {session.ServerVariable(), "LV2_PATH=" + PathOf("lv2")}, PathOf("jalv.log")));
  ASSERT_TRUE(session.WaitForPort("hb:out_r", 15.)) << Slurp(PathOf("jalv.log"));
  ASSERT_NO_FATAL_FAILURE(PlayThrough(session, "hb"));

  session.Take(0.5); // the connections settle and the voices' envelopes reach their level
  const auto driven = session.Take(0.5);
  ASSERT_EQ(driven.size(), 2u);
  const double drivenRms = Rms(driven[0]);
  EXPECT_NEAR(drivenRms / ExpectedRms({0.f, 24.f}), 1., 0.01);
  EXPECT_GT(std::abs(drivenRms / ExpectedRms({0.f, 0.f}) - 1.), 0.05) << "the drive must change the level";
  // Both voices play the same sine; under load their inputs may be connected a cycle apart, which the
  // voices' smoothing carries for a while, so the two sides match in level rather than bit for bit.
  EXPECT_NEAR(Rms(driven[1]) / drivenRms, 1., 0.01);

  ASSERT_TRUE(jalv.WriteLine("output_gain = 8"));
  session.Take(0.5);
  const auto louder = session.Take(0.5);
  ASSERT_EQ(louder.size(), 2u);
  EXPECT_NEAR(Rms(louder[1]) / drivenRms, std::pow(10., 8. / 20.), 0.01 * std::pow(10., 8. / 20.));

  jalv.CloseInput();
  EXPECT_EQ(jalv.Wait(10.), 0) << Slurp(PathOf("jalv.log"));
  EXPECT_NE(Slurp(PathOf("jalv.log")).find("output_gain = 8.000000"), std::string::npos)
      << Slurp(PathOf("jalv.log"));
}
// The host shows the editor in its own window; Drive set on its command line shows on the knob, and
// a drag on the knob reaches the plug-in the host runs.
TEST_F(LV2Jalv, ShowsTheEditorAndKeepsItsKnobsAndTheHostInStep)
{
  const XvfbServer server;
  ASSERT_TRUE(server.IsRunning()) << server.GetError();
  JackSession session(RATE, PERIOD, PathOf("jackd.log"));
  ASSERT_TRUE(session.IsRunning()) << Slurp(PathOf("jackd.log"));
  std::filesystem::create_directory(PathOf("lv2"));
  std::filesystem::create_directory_symlink(HB_LV2_BUNDLE, PathOf("lv2/Harrowbinder.lv2"));

  ChildProcess jalv;
  ASSERT_TRUE(
      jalv.Start({"jalv.gtk3", "-x", "-n", "hbui", "-c", "drive=48", std::string(LV2_URI) + "/stereo"},
                 {session.ServerVariable(), "LV2_PATH=" + PathOf("lv2")}, PathOf("jalv.log")));
  ASSERT_TRUE(session.WaitForPort("hbui:out_r", 15.)) << Slurp(PathOf("jalv.log"));
  ASSERT_NO_FATAL_FAILURE(PlayThrough(session, "hbui"));

  XTestInput input;
  Display* display = input.GetDisplay();
  std::optional<Window> editor;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The editor is up once its first frame has drawn the background.
  while (!(editor && PixelOf(display, *editor, 20, 150).r == 220) &&
         std::chrono::steady_clock::now() < deadline)
  {
    editor = FindEditor(display, DefaultRootWindow(display));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(editor) << "no editor in the host's window\n" << Slurp(PathOf("jalv.log"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the display's first curve

  const Rgb grey = PixelOf(display, *editor, 20, 150);
  EXPECT_TRUE(grey.r == 220 && grey.g == 220 && grey.b == 220) << "the background";
  const Rgb box = PixelOf(display, *editor, 390, 40);
  EXPECT_TRUE(box.r < 10 && box.g < 10 && box.b < 10) << "the display's black box";
  EXPECT_TRUE(HasCurve(display, *editor)) << "the display's orange curve";
  EXPECT_TRUE(IsOrange(PixelOf(display, *editor, 142, 87))) << "Drive at 48 dB from the host lights its arc";

  session.Take(0.5);
  const double before = Rms(session.Take(0.5)[0]);
  EXPECT_NEAR(before / ExpectedRms({0.f, 48.f}), 1., 0.01);

  // Down, far enough to put out the arc's point: Drive below about 34 dB.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, *editor, DefaultRootWindow(display), 100, 80, &x, &y, &child);
  input.MoveTo(x, y);
  input.Button(1, true);
  for (int step = 1; step <= 20; ++step)
  {
    input.MoveBy(0, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  input.Button(1, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(IsOrange(PixelOf(display, *editor, 142, 87))) << "the knob turned down";

  // Less drive, less saturation: the level the host's plug-in plays now says its Drive fell as far.
  session.Take(0.5);
  const double after = Rms(session.Take(0.5)[0]);
  EXPECT_GT(after, 1.01 * ExpectedRms({0.f, 34.f})) << "before " << before;
  EXPECT_LT(after, ExpectedRms({0.f, 0.f}));
}
} // namespace
