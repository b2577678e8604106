#include "Harrowbinder.h"

#include <new>

#include "HarrowbinderConfig.h"
#include "VoiceTargets.h"

using namespace iplug;

static_assert(Harrowbinder::kNumParams == HARROWBINDER_CONFIG.nParams, "one parameter slot per parameter");

// The voices start at the targets the default values map to, so no change is sent here.
Harrowbinder::Harrowbinder(const InstanceInfo& info) : IPlugAU(info, HARROWBINDER_CONFIG)
{
  if (IParam* gain = ParamAt(kOutputGain))
    gain->InitGain("Output Gain", 0., 0., 8., 0.01);
  if (IParam* drive = ParamAt(kDrive))
    drive->InitDouble("Drive", 0., 0., 48., 0.01, "db", 0, "", IParam::ShapePowCurve(2.5));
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

Harrowbinder* MakePlug(void* memory)
{
  InstanceInfo info;
  info.mCocoaViewFactoryClassName.Set(VIEW_CLASS_NAME);
  return memory ? new (memory) Harrowbinder(info) : new Harrowbinder(info);
}
