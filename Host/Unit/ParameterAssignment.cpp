/*
 * Turns each "KEY=VALUE" setting into a parameter and a value. Parse splits at the last '=' and
 * trims both sides. It looks the key up first as a decimal parameter id, then as a name (an exact
 * match before a case-insensitive one). It parses the value as a finite number and clamps it to
 * the parameter's range, warning when it does. Every failure is a HostError: a missing '=' is a
 * usage error, and an unknown key lists the unit's parameters; ParseAll applies Parse to each
 * setting in order.
 */
#include "Unit/ParameterAssignment.h"

#include "Console/HostError.h"
#include "Console/Messages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace host
{

namespace
{

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
  // The sizes must match first, because std::equal reads only as many characters of b as a has;
  // the cast to unsigned char keeps tolower defined for bytes above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) {
                                              return std::tolower(static_cast<unsigned char>(x)) ==
                                                     std::tolower(static_cast<unsigned char>(y));
                                            });
}

std::string Trim(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  // Only spaces and tabs are stripped, so "  gain \t" gives "gain"; when first is npos, text is
  // empty or all blank and the empty string is returned.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string ParameterListText(const std::vector<UnitParameter>& parameters)
{
  std::string text;
  for (const UnitParameter& parameter : parameters)
    text += (text.empty() ? "" : ", ") + std::to_string(parameter.mID) + " \"" + parameter.mName + "\"";
  // An empty parameter list reads "none", so the error message is still a sentence.
  return text.empty() ? "none" : text;
}

const UnitParameter* FindById(const std::string& key, const std::vector<UnitParameter>& parameters)
{
  AudioUnitParameterID id = 0;
  // The whole key must parse as an unsigned decimal. "12" finds id 12, while "12a", "-1", an
  // overflowing number or a name fail here and fall through to the name lookup.
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (error != std::errc() || end != key.data() + key.size())
    return nullptr;
  const auto found = std::find_if(parameters.begin(), parameters.end(),
                                  [id](const UnitParameter& parameter) { return parameter.mID == id; });
  return found == parameters.end() ? nullptr : &*found;
}

const UnitParameter* FindByName(const std::string& key, const std::vector<UnitParameter>& parameters)
{
  for (const UnitParameter& parameter : parameters)
    if (parameter.mName == key)
      return &parameter;
  // There are two passes, so an exact match wins over an earlier parameter that only matches
  // ignoring case; within a pass the first in the unit's order wins.
  for (const UnitParameter& parameter : parameters)
    if (EqualIgnoringCase(parameter.mName, key))
      return &parameter;
  return nullptr;
}

float ParseValue(const std::string& text, const UnitParameter& parameter)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // An empty text, trailing characters such as "3dB", and values strtod reads as inf, nan or an
  // overflow like "1e400" all throw; Trim has already removed the whitespace strtod would skip.
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw HostError(parameter.mName + ": '" + text + "' is not a number");
  return static_cast<float>(value);
}

std::string ValueWithUnit(float value, const UnitParameter& parameter)
{
  return FormatNumber(value) + (parameter.mUnitName.empty() ? "" : " " + parameter.mUnitName);
}

float Clamp(float value, const UnitParameter& parameter)
{
  // std::clamp needs mMin not above mMax. With a range of 0 to 10 dB, a value of 12 warns "... is
  // above its range 0 to 10 dB; using 10" and returns 10.
  const float clamped = std::clamp(value, parameter.mMin, parameter.mMax);
  if (clamped != value)
    Warn(parameter.mName + " " + ValueWithUnit(value, parameter) + " is " +
         (value < clamped ? "below" : "above") + " its range " + FormatNumber(parameter.mMin) + " to " +
         ValueWithUnit(parameter.mMax, parameter) + "; using " + FormatNumber(clamped));
  return clamped;
}

} // namespace

ParameterAssignment ParameterAssignment::Parse(const std::string& setting,
                                               const std::vector<UnitParameter>& parameters)
{
  // Splitting at the last '=' lets a key contain '=': "a=b=3" gives the key "a=b" and the value
  // "3".
  const size_t equals = setting.rfind('=');
  if (equals == std::string::npos)
    throw HostError("--param '" + setting + "': expected NAME=VALUE", HostError::USAGE);
  const std::string key = Trim(setting.substr(0, equals));
  // The id lookup comes first, so a parameter named with digits only is reached by name only when
  // no parameter has that id.
  const UnitParameter* parameter = FindById(key, parameters);
  if (!parameter)
    parameter = FindByName(key, parameters);
  if (!parameter)
    throw HostError("unknown parameter '" + key + "'; the unit has " + ParameterListText(parameters));
  // The value is parsed and clamped only after the key resolved, so an unknown key is reported
  // before a bad number.
  return {*parameter, Clamp(ParseValue(Trim(setting.substr(equals + 1)), *parameter), *parameter)};
}

std::vector<ParameterAssignment> ParameterAssignment::ParseAll(const std::vector<std::string>& settings,
                                                               const std::vector<UnitParameter>& parameters)
{
  std::vector<ParameterAssignment> assignments;
  // Settings are parsed in order, and the first one that fails throws, so no partial list is
  // returned.
  for (const std::string& setting : settings)
    assignments.push_back(Parse(setting, parameters));
  return assignments;
}

} // namespace host
