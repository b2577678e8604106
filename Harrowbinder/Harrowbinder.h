#pragma once

#include "DSP/Processor.h"
#include "IPlugAU.h"

/** The effect: two parameters, "Output Gain" and "Drive" (both in dB), mapped onto the voices of the
 *  stereo saturation processor, which every audio block runs through. */
class Harrowbinder final : public iplug::IPlugAU
{
public:
  enum EParams
  {
    kOutputGain = 0, // 0 … 8 dB
    kDrive,          // 0 … 48 dB
    kNumParams
  };

  explicit Harrowbinder(const iplug::InstanceInfo& info);

  using IPlugAU::OnParamChange;
  /** Writes the targets of the changed parameter into both voices. Any thread: no allocation, no lock. */
  void OnParamChange(int paramIdx) override;

  /** audio thread: no allocation, no lock */
  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override;

private:
  Processor mProcessor;
};

/** Constructs the effect in `memory` (which must hold sizeof(Harrowbinder) bytes, suitably aligned), or
 *  in new storage when null. */
Harrowbinder* MakePlug(void* memory);
