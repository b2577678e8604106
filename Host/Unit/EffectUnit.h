#pragma once

#include "Unit/ComponentIdentity.h"
#include "Unit/ParameterAssignment.h"
#include "Unit/UnitParameter.h"
#include "Unit/UnitProperties.h"
#include "Unit/UnitSession.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{

/** [main thread] The effect opened for a command: what the component announces, the open instance
 *  and its parameters, and the settings a command line gives it. */
class EffectUnit
{
public:
  explicit EffectUnit(AudioComponent component);

  const ComponentIdentity& GetIdentity() const noexcept { return mIdentity; }
  UnitSession& GetSession() noexcept { return mSession; }
  UnitProperties GetProperties() const noexcept { return UnitProperties(mSession.GetUnit()); }
  const std::vector<UnitParameter>& GetParameters() const noexcept { return mParameters; }

  /** Loads a preset file (when given), then sets the parameters (all checked before any is set). */
  void ApplySettings(const std::optional<std::string>& presetPath, const std::vector<std::string>& settings);

  /** Restores the state of a preset file. A HostError when the file is unreadable, corrupt, meant for
   *  another unit, or refused by the unit. */
  void LoadPreset(const std::string& path);
  /** Restores a ClassInfo dictionary read from `path`. */
  void RestoreState(CFDictionaryRef state, const std::string& path);

  /** "Drive  24.00 db" */
  std::string DescribeValue(const UnitParameter& parameter) const;

private:
  ComponentIdentity mIdentity;
  UnitSession mSession;
  std::vector<UnitParameter> mParameters;
};

} // namespace host
