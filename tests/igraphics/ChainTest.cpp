/*
 * Tests that a plug-in built on the graphics editor delegate sends one knob gesture to the host in
 * order. GraphicsPlugin records each host notification and parameter change as a string in mHost.
 * The test opens the window, drags the knob between a mouse down and a mouse up, and checks both
 * the recorded order and the parameter's new value.
 */
#include <gtest/gtest.h>

#include "IPlugAPIBase.h"
#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

/** A plug-in on the chain built over the graphics editor delegate, with one knob. */
class GraphicsPlugin : public IPlugAPIBase
{
public:
  // A 600 x 300 editor that may be resized from half to double size, with one parameter and mono
  // or stereo I/O.
  static Config MakeConfig()
  {
    Config config;
    config.nParams = 1;
    config.channelIOStr = "1-1 2-2";
    config.plugHasUI = true;
    config.plugWidth = 600;
    config.plugHeight = 300;
    config.plugMinWidth = 300;
    config.plugMaxWidth = 1200;
    config.plugMinHeight = 150;
    config.plugMaxHeight = 600;
    return config;
  }

  GraphicsPlugin() : IPlugAPIBase(MakeConfig(), kAPIAU)
  {
    // A gain of 2 in 0..8 gives the knob a normalised value of 2 / 8 = 0.25, which the test checks
    // right after opening.
    ParamAt(0)->InitGain("Output Gain", 2., 0., 8., 0.01);
    // The graphics context is made on each open, and the layout attaches one control bound to
    // parameter 0 that covers the point the test clicks.
    SetMakeGraphicsFunc([this] { return new RecordingGraphics(*this); });
    SetLayoutFunc([](IGraphics* g) { g->AttachControl(new RecordingControl(IRECT(0, 0, 100, 100), 0)); });
  }

  // Each override turns a call into a string so the test can compare the exact order of the host
  // traffic.
  void BeginInformHostOfParamChange(int idx) override { mHost.push_back("begin " + std::to_string(idx)); }
  void InformHostOfParamChange(int idx, double value) override
  {
    mHost.push_back("value " + std::to_string(idx) + " " + std::to_string(value));
  }
  void EndInformHostOfParamChange(int idx) override { mHost.push_back("end " + std::to_string(idx)); }
  using IPlugAPIBase::OnParamChange;
  void OnParamChange(int idx) override { mHost.push_back("change " + std::to_string(idx)); }

  Strings mHost;
};
} // namespace

TEST(GraphicsChain, TheEditorTalksToTheHostThroughThePlugin)
{
  GraphicsPlugin plugin;
  ASSERT_NE(plugin.OpenWindow(nullptr), nullptr);
  IGraphics* ui = plugin.GetUI();
  IControl* knob = ui->GetControl(0);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);

  plugin.mHost.clear();
  // The click at 50, 50 falls inside the knob's 0..100 bounds, so it starts the gesture that the
  // mouse up ends.
  ui->OnMouseDown({IMouseInfo{50, 50, 0, 0, IMouseMod(true)}});
  knob->SetValue(0.5);
  knob->SetDirty(true);
  ui->OnMouseUp({IMouseInfo{50, 50, 0, 0, IMouseMod(true)}});
  EXPECT_EQ(plugin.mHost, (Strings{"begin 0", "value 0 0.500000", "change 0", "end 0"}));
  // The normalised 0.5 maps back to 0.5 * 8 = 4.0 in the parameter's 0..8 range.
  EXPECT_DOUBLE_EQ(plugin.ParamAt(0)->CurrentValue(), 4.0);

  plugin.CloseWindow();
  EXPECT_EQ(plugin.GetUI(), nullptr);
}
