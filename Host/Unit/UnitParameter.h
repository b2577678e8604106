#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <string>

namespace host
{

/** A parameter as the unit declares it; values are in the parameter's own unit. */
struct UnitParameter
{
  AudioUnitParameterID mID = 0;
  std::string mName;
  std::string mUnitName; // "dB", "Hz", a custom label, or empty
  float mMin = 0.f;
  float mMax = 0.f;
  float mDefault = 0.f;
};

} // namespace host
