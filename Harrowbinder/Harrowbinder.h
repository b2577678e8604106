#pragma once

#include <vector>

#include "Controls/ControlItem.h"
#include "DSP/Processor.h"
#include "Plugin.h"

namespace iplug::igraphics
{
class IGraphics;
}

/** The effect: two parameters, "Output Gain" and "Drive" (both in dB), mapped onto the voices of the
 *  stereo saturation processor, which every audio block runs through. */
class Harrowbinder final : public iplug::Plugin
{
public:
  enum EParams
  {
    kOutputGain = 0, // 0 … 8 dB
    kDrive,          // 0 … 48 dB
    kNumParams
  };

  explicit Harrowbinder(const iplug::InstanceInfo& info);

  using iplug::Plugin::OnParamChange;
  /** [any thread] no allocation, no lock. Writes the targets of the changed parameter into both
   *  voices. */
  void OnParamChange(int paramIdx) override;

  /** [audio thread] no allocation, no lock */
  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override;

  /** [main thread] The knobs the last layout made, Output Gain first. */
  const std::vector<ControlItem>& GetControlItems() const { return mControlItems; }

private:
  /** [main thread] The editor's controls on a fresh context: background, corner resizer, harmonic
   *  display, skin, the two knobs over it and the information button. */
  void LayoutEditor(iplug::igraphics::IGraphics* g);

  dsp::Processor mProcessor;
  std::vector<ControlItem> mControlItems;
};
