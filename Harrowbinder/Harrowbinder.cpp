#include "Harrowbinder.h"

#include "Controls/AboutButton.h"
#include "Controls/HarmonicViewer.h"
#include "Controls/Skin.h"
#include "Controls/VTektKnob.h"
#include "HarrowbinderConfig.h"
#include "IGraphics.h"
#include "IGraphicsHeadless.h"
#include "IGraphicsLinux.h"
#include "VoiceTargets.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
constexpr IColor BACKGROUND(255, 220, 220, 220);
constexpr IRECT VIEWER_RECT(200.f, 20.f, 580.f, 280.f);
constexpr float KNOB_SIZE = 95.f;
constexpr float KNOB_X = -200.f; // knob centres from the editor's centre
constexpr float KNOB_Y = 70.f;   // below (Output Gain) and above (Drive) the centre line
constexpr float INFO_SIZE = 19.f;

constexpr int EDITOR_FPS = 60;
constexpr const char* RESOURCE_FOLDER = "Harrowbinder";

/** A context of the platform class for the plug-in, finding its resources in the plug-in's bundle
 *  and in the shared resource folder of the effect. */
template <class Graphics>
IGraphics* MakeGraphics(Harrowbinder& plug, int width, int height, int fps, float scale)
{
  auto* graphics = new Graphics(plug, width, height, fps, scale);
  graphics->SetBundleID(plug.GetBundleID());
  graphics->SetSharedResourcesSubPath(RESOURCE_FOLDER);
  return graphics;
}

IRECT KnobRect(float cx, float cy)
{
  return IRECT(cx - KNOB_SIZE / 2.f, cy - KNOB_SIZE / 2.f, cx + KNOB_SIZE / 2.f, cy + KNOB_SIZE / 2.f);
}
} // namespace

static_assert(Harrowbinder::kNumParams == HARROWBINDER_CONFIG.nParams, "one parameter slot per parameter");

// The voices start at the targets the default values map to, so no change is sent here.
Harrowbinder::Harrowbinder(const InstanceInfo& info) : Plugin(info, HARROWBINDER_CONFIG)
{
  if (IParam* gain = ParamAt(kOutputGain))
    gain->InitGain("Output Gain", 0., 0., 8., 0.01);
  if (IParam* drive = ParamAt(kDrive))
    drive->InitDouble("Drive", 0., 0., 48., 0.01, "db", 0, "", IParam::ShapePowCurve(2.5));
  SetMakeGraphicsFunc(
      [this]
      {
        return MakeGraphics<IGraphicsLinux>(*this, HARROWBINDER_CONFIG.plugWidth,
                                            HARROWBINDER_CONFIG.plugHeight, EDITOR_FPS, 1.f);
      });
  SetMakeOffscreenGraphicsFunc(
      [this](float scale)
      {
        return MakeGraphics<IGraphicsHeadless>(*this, HARROWBINDER_CONFIG.plugWidth,
                                               HARROWBINDER_CONFIG.plugHeight, EDITOR_FPS, scale);
      });
  SetLayoutFunc([this](IGraphics* g) { LayoutEditor(g); });
}

// The loads' results are ignored: a missing icon draws nothing and a missing font falls back.
void Harrowbinder::LayoutEditor(IGraphics* g)
{
  mControlItems.clear();
  const ISVG icon = g->LoadSVG("icons8-info.svg", "px", 72.f);
  g->LoadFont("Roboto-Regular", "Roboto-Bold.ttf");
  g->EnableMouseOver(true);
  g->AttachPanelBackground(BACKGROUND);
  g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);

  const IRECT bounds = g->GetBounds();
  const float cx = bounds.CentreX();
  const float cy = bounds.CentreY();
  mControlItems.push_back({new VTektKnob(KnobRect(cx + KNOB_X, cy + KNOB_Y), kOutputGain), 0});
  mControlItems.push_back({new VTektKnob(KnobRect(cx + KNOB_X, cy - KNOB_Y), kDrive), 0});
  g->AttachControl(new HarmonicViewer(VIEWER_RECT));
  g->AttachControl(new Skin(bounds, mControlItems));
  for (const ControlItem& item : mControlItems)
    g->AttachControl(item.mControl);
  g->AttachControl(new AboutButton(IRECT(0.f, bounds.B - INFO_SIZE, INFO_SIZE, bounds.B), icon));
}

void Harrowbinder::OnParamChange(int paramIdx)
{
  const IParam* param = ParamAt(paramIdx);
  if (!param)
    return;
  const double decibels = param->CurrentValue();
  switch (paramIdx)
  {
  case kOutputGain:
    mProcessor.SetOutputGain(VoiceTargets::OutputGain(decibels));
    break;
  case kDrive:
  {
    const float gain = VoiceTargets::DriveGain(decibels);
    mProcessor.SetDrive(gain, VoiceTargets::CrossingAmount(gain));
    break;
  }
  default:
    break;
  }
}

void Harrowbinder::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept
{
  mProcessor.ProcessBlock(inputs, outputs, nFrames, static_cast<float>(SampleRate()));
}
