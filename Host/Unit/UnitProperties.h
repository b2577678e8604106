#pragma once

#include "Unit/UnitParameter.h"

#include <AudioToolbox/AudioToolbox.h>

#include <optional>
#include <string>
#include <vector>

namespace host
{

/** [main thread] Reads what an open unit declares through its properties, as a host shows it. */
class UnitProperties
{
public:
  explicit UnitProperties(AudioUnit unit) : mUnit(unit) {}

  /** The global parameters in the unit's order. */
  std::vector<UnitParameter> Parameters() const;

  /** The unit's own text for a value of the parameter (without the unit name), or the number. */
  std::string ValueText(const UnitParameter& parameter, float value) const;

  /** Channel configurations (-1 means any count). */
  std::vector<AUChannelInfo> ChannelConfigurations() const;
  /** "1 in/1 out, 2 in/2 out" */
  std::string ChannelConfigurationsText() const;

  double SampleRate() const;
  double LatencySeconds() const;
  double TailSeconds() const;
  std::vector<std::string> FactoryPresetNames() const;
  /** The view factory class the unit names for its editor, if it has one. */
  std::optional<std::string> EditorViewClass() const;

private:
  template <typename T> bool Read(AudioUnitPropertyID id, T& value, AudioUnitElement element = 0) const;
  std::optional<UnitParameter> ReadParameter(AudioUnitParameterID id) const;

  AudioUnit mUnit;
};

} // namespace host
