/*
 * Ties a component to an open session. The constructor reads the identity, opens the session and
 * caches its parameter list. Later calls apply command-line settings and preset files to that
 * session, and a preset's codes are checked against the identity before the unit sees its state.
 */
#include "Unit/EffectUnit.h"

#include "Console/HostError.h"
#include "Files/PresetFile.h"
#include "Unit/CFConversion.h"

namespace host
{

namespace
{

bool IsFor(CFDictionaryRef state, const AudioComponentDescription& description)
{
  // An absent or non-numeric code compares unequal, so such a state counts as another unit's. The
  // codes are cast to SInt32 because GetInt32 yields signed numbers.
  return GetInt32(state, kAUPresetTypeKey) == static_cast<SInt32>(description.componentType) &&
         GetInt32(state, kAUPresetSubtypeKey) == static_cast<SInt32>(description.componentSubType) &&
         GetInt32(state, kAUPresetManufacturerKey) == static_cast<SInt32>(description.componentManufacturer);
}

std::string CodesOf(CFDictionaryRef state)
{
  std::string codes;
  for (const char* key : {kAUPresetTypeKey, kAUPresetSubtypeKey, kAUPresetManufacturerKey})
  {
    const std::optional<SInt32> code = GetInt32(state, key);
    if (!codes.empty())
      codes += ' ';
    // A missing code shows as "?", so the message still lists three codes.
    codes += code ? FourCCText(static_cast<UInt32>(*code)) : "?";
  }
  return codes;
}

} // namespace

// Members are built in declaration order, so mSession is open before GetProperties reads its
// parameters.
EffectUnit::EffectUnit(AudioComponent component)
    : mIdentity(ComponentIdentity::Read(component)), mSession(component),
      mParameters(GetProperties().Parameters())
{
}

void EffectUnit::ApplySettings(const std::optional<std::string>& presetPath,
                               const std::vector<std::string>& settings)
{
  // Every setting is parsed before the preset loads, so a bad one throws with the unit unchanged.
  // Setting the values after the preset lets them override it.
  const std::vector<ParameterAssignment> assignments = ParameterAssignment::ParseAll(settings, mParameters);
  if (presetPath)
    LoadPreset(*presetPath);
  for (const ParameterAssignment& assignment : assignments)
    mSession.SetParameter(assignment.mParameter.mID, assignment.mValue);
}

void EffectUnit::LoadPreset(const std::string& path)
{
  RestoreState(PresetFile::Read(path).Get(), path);
}

void EffectUnit::RestoreState(CFDictionaryRef state, const std::string& path)
{
  if (!IsFor(state, mIdentity.mDescription))
    throw HostError("preset file " + path + " is for the unit " + CodesOf(state) + ", not for " +
                    mIdentity.mName + " (" + mIdentity.CodesText() + ")");
  const OSStatus status = mSession.SetState(state);
  if (status != noErr)
    throw HostError("corrupt preset file " + path + ": the unit refuses its state (status " +
                    std::to_string(status) + ")");
}

std::string EffectUnit::DescribeValue(const UnitParameter& parameter) const
{
  const std::string text = GetProperties().ValueText(parameter, mSession.GetParameter(parameter.mID));
  // A parameter with no unit name gets no trailing space.
  return parameter.mUnitName.empty() ? text : text + " " + parameter.mUnitName;
}

} // namespace host
