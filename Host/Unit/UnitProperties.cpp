/*
 * Reads an open Audio Unit's global properties into plain C++ values for display. These cover the
 * parameter list with each parameter's info, the unit's text for a value, channel configurations,
 * sample rate, latency, tail time, factory preset names and the Cocoa editor class. Each reader
 * turns a failure into an empty list, zero, nullopt or fallback text, so a unit that lacks a
 * property shows as having none. Fixed-size values go through the templated Read, while
 * variable-size lists are first sized with AudioUnitGetPropertyInfo and then fetched into a
 * vector.
 */
#include "Unit/UnitProperties.h"

#include "Console/Messages.h"
#include "Unit/CFConversion.h"
#include "Unit/CFRef.h"

#include <cstring>

namespace host
{

namespace
{

// The custom unit takes the unit's own string; any unit not listed here, such as generic, boolean
// or indexed, gives the empty string, so callers print no suffix.
std::string UnitNameOf(const AudioUnitParameterInfo& info)
{
  switch (info.unit)
  {
  case kAudioUnitParameterUnit_CustomUnit:
    return ToString(info.unitName);
  case kAudioUnitParameterUnit_Decibels:
    return "dB";
  case kAudioUnitParameterUnit_Percent:
    return "%";
  case kAudioUnitParameterUnit_Seconds:
    return "s";
  case kAudioUnitParameterUnit_Milliseconds:
    return "ms";
  case kAudioUnitParameterUnit_SampleFrames:
    return "samples";
  case kAudioUnitParameterUnit_Hertz:
    return "Hz";
  case kAudioUnitParameterUnit_Cents:
  case kAudioUnitParameterUnit_AbsoluteCents:
    return "cents";
  case kAudioUnitParameterUnit_RelativeSemiTones:
    return "semitones";
  case kAudioUnitParameterUnit_Octaves:
    return "octaves";
  case kAudioUnitParameterUnit_Degrees:
    return "degrees";
  case kAudioUnitParameterUnit_BPM:
    return "BPM";
  case kAudioUnitParameterUnit_Beats:
    return "beats";
  case kAudioUnitParameterUnit_Meters:
    return "m";
  default:
    return "";
  }
}

// Names the unit hands over with the release flag are the host's to release.
void ReleaseNames(const AudioUnitParameterInfo& info)
{
  // Without the release flag the unit keeps its strings, so nothing is released; this runs only
  // after the names have been copied out.
  if (!(info.flags & kAudioUnitParameterFlag_CFNameRelease))
    return;
  if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) && info.cfNameString)
    CFRelease(info.cfNameString);
  // unitName is released only for the custom unit, the one case where UnitNameOf reads it as a
  // string.
  if (info.unit == kAudioUnitParameterUnit_CustomUnit && info.unitName)
    CFRelease(info.unitName);
}

std::string ChannelCountText(SInt16 count)
{
  // Negative counts read as "any": the pair {-1, 2} gives "any in/2 out".
  return count < 0 ? "any" : std::to_string(count);
}

} // namespace

template <typename T>
bool UnitProperties::Read(AudioUnitPropertyID id, T& value, AudioUnitElement element) const
{
  // size starts at sizeof(T), so the unit is told the room it has; only noErr counts, and callers
  // pre-initialise value for the failure case.
  UInt32 size = sizeof(T);
  return AudioUnitGetProperty(mUnit, id, kAudioUnitScope_Global, element, &value, &size) == noErr;
}

std::vector<UnitParameter> UnitProperties::Parameters() const
{
  UInt32 size = 0;
  // A failed query or a zero size means no parameters, and returning here also avoids fetching
  // into an empty vector.
  if (AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                               nullptr) != noErr ||
      size == 0)
    return {};
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(),
                           &size) != noErr)
    return {};
  // The vector shrinks to the count actually written, in case the unit returned fewer ids than it
  // first reported.
  ids.resize(size / sizeof(AudioUnitParameterID));

  std::vector<UnitParameter> parameters;
  // Ids whose info cannot be read are skipped, so the result can be shorter than the id list.
  for (const AudioUnitParameterID id : ids)
    if (std::optional<UnitParameter> parameter = ReadParameter(id))
      parameters.push_back(std::move(*parameter));
  return parameters;
}

std::optional<UnitParameter> UnitProperties::ReadParameter(AudioUnitParameterID id) const
{
  // Value-initialised, so the flags and name pointers are zero wherever the unit leaves them
  // unset.
  AudioUnitParameterInfo info{};
  if (!Read(kAudioUnitProperty_ParameterInfo, info, id))
    return std::nullopt;
  UnitParameter parameter;
  parameter.mID = id;
  // The CFString name is preferred when it is flagged and present; otherwise the fixed C array is
  // used, read with strnlen so a name that fills the array without a terminator is still bounded.
  parameter.mName = (info.flags & kAudioUnitParameterFlag_HasCFNameString) && info.cfNameString
                        ? ToString(info.cfNameString)
                        : std::string(info.name, strnlen(info.name, sizeof info.name));
  parameter.mUnitName = UnitNameOf(info);
  parameter.mMin = info.minValue;
  parameter.mMax = info.maxValue;
  parameter.mDefault = info.defaultValue;
  // The names are released last, after mName and mUnitName hold copies of them.
  ReleaseNames(info);
  return parameter;
}

std::string UnitProperties::ValueText(const UnitParameter& parameter, float value) const
{
  // The request carries the value's address, and the unit answers in outString, which is then held
  // by a CFRef.
  AudioUnitParameterStringFromValue request{parameter.mID, &value, nullptr};
  if (Read(kAudioUnitProperty_ParameterStringFromValue, request) && request.outString)
  {
    const CFRef<CFStringRef> text(request.outString);
    return ToString(text.Get());
  }
  // When the property is missing or returns no string, the plain number is used.
  return FormatNumber(value);
}

std::vector<AUChannelInfo> UnitProperties::ChannelConfigurations() const
{
  UInt32 size = 0;
  if (AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                               &size, nullptr) != noErr)
    return {};
  std::vector<AUChannelInfo> configurations(size / sizeof(AUChannelInfo));
  // An empty size means no configurations are declared, so the fetch is skipped rather than
  // passing an empty buffer.
  if (configurations.empty() ||
      AudioUnitGetProperty(mUnit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                           configurations.data(), &size) != noErr)
    return {};
  configurations.resize(size / sizeof(AUChannelInfo));
  return configurations;
}

std::string UnitProperties::ChannelConfigurationsText() const
{
  std::string text;
  for (const AUChannelInfo& configuration : ChannelConfigurations())
    text += (text.empty() ? "" : ", ") + ChannelCountText(configuration.inChannels) + " in/" +
            ChannelCountText(configuration.outChannels) + " out";
  // No configurations, or a failed read, give "not declared".
  return text.empty() ? "not declared" : text;
}

double UnitProperties::SampleRate() const
{
  Float64 rate = 0;
  // This and the next two readers return 0 when the unit does not answer, which callers cannot
  // tell apart from a real zero.
  return Read(kAudioUnitProperty_SampleRate, rate) ? rate : 0;
}

double UnitProperties::LatencySeconds() const
{
  Float64 seconds = 0;
  return Read(kAudioUnitProperty_Latency, seconds) ? seconds : 0;
}

double UnitProperties::TailSeconds() const
{
  Float64 seconds = 0;
  return Read(kAudioUnitProperty_TailTime, seconds) ? seconds : 0;
}

std::vector<std::string> UnitProperties::FactoryPresetNames() const
{
  CFArrayRef presets = nullptr;
  // A successful read can still give a null array, and both cases mean no presets.
  if (!Read(kAudioUnitProperty_FactoryPresets, presets) || !presets)
    return {};
  // owner holds the array for the rest of the function, while presets stays the raw pointer used
  // for indexing.
  const CFRef<CFArrayRef> owner(presets);
  std::vector<std::string> names;
  for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
  {
    const auto preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
    // A null entry keeps its slot as an empty name, so positions still match the array's.
    names.push_back(preset ? ToString(preset->presetName) : std::string());
  }
  return names;
}

std::optional<std::string> UnitProperties::EditorViewClass() const
{
  AudioUnitCocoaViewInfo info{};
  // A unit without a Cocoa editor fails this read and gives nullopt.
  if (!Read(kAudioUnitProperty_CocoaUI, info))
    return std::nullopt;
  // The bundle location is only taken into a CFRef owner, and only the first class name is read.
  const CFRef<CFURLRef> location(info.mCocoaAUViewBundleLocation);
  const CFRef<CFStringRef> className(info.mCocoaAUViewClass[0]);
  return ToString(className.Get());
}

} // namespace host
