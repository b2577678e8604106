// The LV2 editor in this process as a host runs it: found through lilv from the bundle's Turtle,
// loaded from its own binary, opened inside a window of the test's on an Xvfb of its own, driven by
// port events, idle calls and real pointer input, and closed and opened again.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HarrowbinderConfig.h"
#include "XTestInput.h"
#include "XvfbServer.h"

using iplug::igraphics::test::XTestInput;
using iplug::igraphics::test::XvfbServer;

namespace
{
// The stereo plug-in's ports: in_l, in_r, out_l, out_r, output_gain, drive, latency.
constexpr uint32_t DRIVE_PORT = 5;
// An output control port, so events sent to it should not move anything.
constexpr uint32_t LATENCY_PORT = 6;
// The Drive knob's centre in the editor, and a point of its arc that is lit from about 34 dB up.
constexpr int DRIVE_X = 100;
constexpr int DRIVE_Y = 80;
constexpr int HIGH_ARC_X = 142;
constexpr int HIGH_ARC_Y = 87;

const std::string STEREO_URI = std::string(LV2_URI) + "/stereo";

/** What the editor told its host. */
struct HostRecord
{
  // Every float the editor wrote to the host, in order, with its port index.
  std::vector<std::pair<uint32_t, float>> mWrites;
  // Each touch the editor reported: port and whether grabbed (true) or released (false).
  std::vector<std::pair<uint32_t, bool>> mTouches;
  // Each size the editor asked for through the resize feature.
  std::vector<std::pair<int, int>> mSizes;

  // Records only the float protocol (0) with the size of one float; any other write is dropped, so
  // mWrites holds control values alone.
  static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                    const void* buffer)
  {
    auto* record = static_cast<HostRecord*>(controller);
    if (protocol == 0 && size == sizeof(float))
      record->mWrites.emplace_back(port, *static_cast<const float*>(buffer));
  }
  static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
  {
    static_cast<HostRecord*>(handle)->mTouches.emplace_back(port, grabbed);
  }
  // Returns 0, the resize feature's value for a size accepted by the host.
  static int Resize(LV2UI_Feature_Handle handle, int width, int height)
  {
    static_cast<HostRecord*>(handle)->mSizes.emplace_back(width, height);
    return 0;
  }
};

/** The editor's binary as lilv finds it for the stereo plug-in. */
std::string EditorBinaryPath()
{
  // Builds a fresh world holding only the built bundle, finds the stereo plug-in and keeps the
  // binary path of its X11 UI; with several such UIs the last wins. Returns an empty string when
  // nothing is found, and SetUp's assertion on the library then reports the failure.
  LilvWorld* world = lilv_world_new();
  LilvNode* bundle = lilv_new_file_uri(world, nullptr, HB_LV2_BUNDLE "/");
  lilv_world_load_bundle(world, bundle);
  LilvNode* uri = lilv_new_uri(world, STEREO_URI.c_str());
  std::string path;
  if (const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri))
  {
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    LILV_FOREACH(uis, i, uis)
    {
      const LilvUI* ui = lilv_uis_get(uis, i);
      // Created and freed per UI, so no node outlives the world.
      LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
      if (lilv_ui_is_a(ui, x11))
        if (char* file = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr))
        {
          path = file;
          lilv_free(file);
        }
      lilv_node_free(x11);
    }
    lilv_uis_free(uis);
  }
  lilv_node_free(uri);
  lilv_node_free(bundle);
  // The world is freed only after the path was copied into a std::string.
  lilv_world_free(world);
  return path;
}

class LV2Editor : public ::testing::Test
{
protected:
  // One Xvfb server and one loaded binary for the whole suite. RTLD_NOW resolves every symbol at
  // load, so a missing one fails here. Failures are not asserted here; SetUp reports them in each
  // test.
  static void SetUpTestSuite()
  {
    sServer = new XvfbServer();
    sLibrary = dlopen(EditorBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  static void TearDownTestSuite()
  {
    // The binary stays loaded (it is linked to), as in any host.
    delete sServer;
    sServer = nullptr;
  }

  // Each test gets descriptor 0, its own XTestInput connection and a mapped 800×400 parent window.
  // XSync makes the window exist on the server before the editor is created inside it.
  void SetUp() override
  {
    ASSERT_TRUE(sServer->IsRunning()) << sServer->GetError();
    ASSERT_NE(sLibrary, nullptr) << dlerror();
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(sLibrary, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    mDescriptor = entry(0);
    ASSERT_NE(mDescriptor, nullptr);
    mInput = std::make_unique<XTestInput>();
    Display* display = mInput->GetDisplay();
    mParent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 400, 0, 0, 0);
    XMapWindow(display, mParent);
    XSync(display, False);
  }
  // Closes the editor before destroying its parent window; mInput is null when SetUp stopped
  // early.
  void TearDown() override
  {
    Close();
    if (mInput)
    {
      XDestroyWindow(mInput->GetDisplay(), mParent);
      XSync(mInput->GetDisplay(), False);
    }
  }

  /** Instantiates the editor for `pluginURI` with the host features the test gives. */
  LV2UI_Handle Instantiate(const std::string& pluginURI, bool withParent = true, bool withWrite = true)
  {
    // The feature list is rebuilt on each call and ends with nullptr, as LV2 feature arrays must.
    // Leaving out the parent lets a test check that the editor refuses to open.
    mFeatureList.clear();
    if (withParent)
      mFeatureList.push_back(&mParentFeature);
    mFeatureList.push_back(&mTouchFeature);
    mFeatureList.push_back(&mResizeFeature);
    mFeatureList.push_back(&mIdleFeature);
    mFeatureList.push_back(nullptr);
    // The parent feature carries the X window id cast to a pointer.
    mParentFeature.data = reinterpret_cast<void*>(mParent);
    mWidget = nullptr;
    // `&mRecord` is the controller, which HostRecord::Write casts back. The editor stores its
    // window id through `&mWidget`.
    return mDescriptor->instantiate(mDescriptor, pluginURI.c_str(), HB_LV2_BUNDLE "/",
                                    withWrite ? &HostRecord::Write : nullptr, &mRecord, &mWidget,
                                    mFeatureList.data());
  }
  void Open()
  {
    mUI = Instantiate(STEREO_URI);
    ASSERT_NE(mUI, nullptr);
    // IdleUntil calls this interface, so Open fails without it.
    mIdle = static_cast<const LV2UI_Idle_Interface*>(mDescriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(mIdle, nullptr);
  }
  // Resetting mUI makes a second call, such as TearDown's after a test's own Close, do nothing.
  void Close()
  {
    if (mUI)
      mDescriptor->cleanup(mUI);
    mUI = nullptr;
  }

  void SetControl(uint32_t port, float value)
  {
    // Protocol 0 with the size of one float is the float control event the editor expects.
    mDescriptor->port_event(mUI, port, sizeof(value), 0, &value);
  }
  /** Calls idle, as the host does at 30 Hz or more, until `done` or the deadline. */
  bool IdleUntil(const std::function<bool()>& done, double seconds = 10.)
  {
    // Calls idle about every 10 ms plus its own cost. The result is a final call to `done`, so
    // success found at the deadline still counts. An idle result other than 0 fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
      EXPECT_EQ(mIdle->idle(mUI), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void IdleFor(double seconds)
  {
    // `done` is never true, so it idles for the whole time.
    IdleUntil([] { return false; }, seconds);
  }

  /** The editor's pixel at (x, y) as the screen shows it. */
  unsigned long Pixel(int x, int y) const
  {
    // Reads a 1×1 image in ZPixmap form; 0 when XGetImage fails.
    Display* display = mInput->GetDisplay();
    XImage* image = XGetImage(display, EditorWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
    if (image)
      XDestroyImage(image);
    return pixel;
  }
  static bool IsOrange(unsigned long pixel)
  {
    // Reads red from bits 16–23, green from 8–15 and blue from 0–7; for example 0xff8020 gives r
    // 255, g 128, b 32, which counts as orange.
    const unsigned long r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
    return r > 200 && g > 60 && g < 150 && b < 100;
  }
  // An X11 LV2 widget is the editor's window id stored in a pointer.
  Window EditorWindow() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(mWidget)); }
  std::vector<Window> ParentsChildren() const
  {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    // XSync first, so windows created or destroyed just before are seen by the query.
    XSync(mInput->GetDisplay(), False);
    if (XQueryTree(mInput->GetDisplay(), mParent, &root, &parent, &children, &count))
      found.assign(children, children + count);
    if (children)
      XFree(children);
    return found;
  }

  // Shared by every test of the suite, set in SetUpTestSuite.
  static inline XvfbServer* sServer = nullptr;
  static inline void* sLibrary = nullptr;
  const LV2UI_Descriptor* mDescriptor = nullptr;
  const LV2UI_Idle_Interface* mIdle = nullptr;
  std::unique_ptr<XTestInput> mInput;
  Window mParent = 0;
  HostRecord mRecord;
  // The touch and resize features pass mRecord as their handle, so the callbacks fill this
  // fixture's record.
  LV2UI_Touch mTouch{&mRecord, &HostRecord::Touch};
  LV2UI_Resize mResize{&mRecord, &HostRecord::Resize};
  LV2_Feature mParentFeature{LV2_UI__parent, nullptr};
  LV2_Feature mTouchFeature{LV2_UI__touch, &mTouch};
  LV2_Feature mResizeFeature{LV2_UI__resize, &mResize};
  LV2_Feature mIdleFeature{LV2_UI__idleInterface, nullptr};
  std::vector<const LV2_Feature*> mFeatureList;
  LV2UI_Widget mWidget = nullptr;
  LV2UI_Handle mUI = nullptr;
};

TEST_F(LV2Editor, OneEditorForEveryPlugInAndRefusedWithoutWhatItNeeds)
{
  EXPECT_EQ(std::string(mDescriptor->URI), std::string(LV2_URI) + "/ui");
  // Index 1 gives null: the binary has exactly one editor.
  EXPECT_EQ(reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(sLibrary, "lv2ui_descriptor"))(1), nullptr);
  EXPECT_EQ(mDescriptor->extension_data("urn:nothing"), nullptr);

  EXPECT_EQ(Instantiate("https://elsewhere.example/plugin"), nullptr) << "another effect's plug-in";
  EXPECT_EQ(Instantiate(STEREO_URI, false), nullptr) << "no window to live in";
  EXPECT_EQ(Instantiate(STEREO_URI, true, false), nullptr) << "nowhere to send changes";
  // Checked after the three refusals above.
  EXPECT_TRUE(ParentsChildren().empty()) << "a refused editor leaves no window behind";

  for (const char* layout : {"/mono", "/stereo"})
  {
    LV2UI_Handle ui = Instantiate(std::string(LV2_URI) + layout);
    ASSERT_NE(ui, nullptr) << layout;
    mDescriptor->cleanup(ui);
  }
}

TEST_F(LV2Editor, OpensInsideTheHostsWindowAtItsSizeAndClosesWithoutATrace)
{
  // Two rounds check that an editor opens again after a close.
  for (int round = 0; round < 2; ++round)
  {
    mRecord.mSizes.clear();
    Open();
    ASSERT_EQ(ParentsChildren(), std::vector<Window>{EditorWindow()}) << "round " << round;
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(mInput->GetDisplay(), EditorWindow(), &attributes));
    EXPECT_EQ(attributes.width, HARROWBINDER_CONFIG.plugWidth);
    EXPECT_EQ(attributes.height, HARROWBINDER_CONFIG.plugHeight);
    EXPECT_EQ(mRecord.mSizes, (std::vector<std::pair<int, int>>{{600, 300}})) << "the host hears of the size";

    // The editor draws on idle calls alone: the background's grey comes up.
    EXPECT_TRUE(IdleUntil([&] { return Pixel(20, 150) == 0xdcdcdc; })) << std::hex << Pixel(20, 150);
    Close();
    EXPECT_TRUE(ParentsChildren().empty()) << "round " << round;
  }
}

TEST_F(LV2Editor, HostValuesMoveTheKnobAndMalformedEventsAreIgnored)
{
  Open();
  // 48 dB is above the level where the sampled arc point lights.
  SetControl(DRIVE_PORT, 48.f);
  EXPECT_TRUE(IdleUntil([&] { return IsOrange(Pixel(HIGH_ARC_X, HIGH_ARC_Y)); }))
      << "Drive at 48 dB lights the arc";

  SetControl(DRIVE_PORT, 0.f);
  EXPECT_TRUE(IdleUntil([&] { return !IsOrange(Pixel(HIGH_ARC_X, HIGH_ARC_Y)); }))
      << "and at 0 dB it goes out";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float high = 48.f;
  const double wide = 48.;
  SetControl(DRIVE_PORT, nan);
  mDescriptor->port_event(mUI, DRIVE_PORT, sizeof(high), 1, &high);   // not the float protocol
  mDescriptor->port_event(mUI, DRIVE_PORT, sizeof(wide), 0, &wide);   // not one float
  mDescriptor->port_event(mUI, DRIVE_PORT, sizeof(high), 0, nullptr); // no value
  mDescriptor->port_event(mUI, LATENCY_PORT, sizeof(high), 0, &high); // not a control input
  mDescriptor->port_event(mUI, 1000, sizeof(high), 0, &high);         // no such port
  // Gives the editor time to redraw; the arc staying dark shows none of these events was taken as
  // 48 dB.
  IdleFor(0.3);
  EXPECT_FALSE(IsOrange(Pixel(HIGH_ARC_X, HIGH_ARC_Y)));
  // The SetControl calls above must not be echoed back as writes.
  EXPECT_TRUE(mRecord.mWrites.empty()) << "a host's own values are not sent back to it";
}

TEST_F(LV2Editor, DraggingAKnobWritesItsValueToTheHostInsideATouch)
{
  Open();
  // Starting at 12 dB gives the drag a known value every write must exceed.
  SetControl(DRIVE_PORT, 12.f);
  ASSERT_TRUE(IdleUntil([&] { return Pixel(20, 150) == 0xdcdcdc; }));
  IdleFor(0.1);

  int x = 0, y = 0;
  Window child = 0;
  // XTest moves the pointer in root coordinates, so the knob's centre is translated from the
  // editor window.
  XTranslateCoordinates(mInput->GetDisplay(), EditorWindow(), DefaultRootWindow(mInput->GetDisplay()),
                        DRIVE_X, DRIVE_Y, &x, &y, &child);
  mInput->MoveTo(x, y);
  IdleFor(0.05);
  mInput->Button(1, true);
  // Ten steps of 4 px upward, 40 px in all, with idle calls between so the editor handles each
  // motion.
  for (int step = 1; step <= 10; ++step)
  {
    mInput->MoveBy(0, -4);
    IdleFor(0.02);
  }
  mInput->Button(1, false);
  // Waits for the release touch, which ends the gesture.
  ASSERT_TRUE(IdleUntil([&] { return !mRecord.mTouches.empty() && !mRecord.mTouches.back().second; }));

  EXPECT_EQ(mRecord.mTouches,
            (std::vector<std::pair<uint32_t, bool>>{{DRIVE_PORT, true}, {DRIVE_PORT, false}}));
  ASSERT_FALSE(mRecord.mWrites.empty());
  float last = 12.f;
  // Each write must exceed the one before it, beginning at 12 dB.
  for (const auto& [port, value] : mRecord.mWrites)
  {
    EXPECT_EQ(port, DRIVE_PORT);
    EXPECT_GT(value, last) << "an upward drag only turns Drive up, in dB";
    last = value;
  }
  EXPECT_LE(last, 48.f);
}
} // namespace
