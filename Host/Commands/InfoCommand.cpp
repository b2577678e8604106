/*
 * Loads the effect from the located bundle and prints what it declares as aligned "label value"
 * rows on stdout: identity, channel configurations, latency and tail, a table of parameters with
 * their current values, the factory presets, and whether its editor's view factory can be created.
 * Each label is left-justified in 16 columns so that the values line up.
 */
#include "Commands/InfoCommand.h"

#include "Console/Messages.h"
#include "Unit/BundleLocator.h"
#include "Unit/EffectUnit.h"

#include <AudioToolbox/AUCocoaUIView.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace host
{

namespace
{

void PrintTiming(const char* label, double seconds, double sampleRate)
{
  std::printf("%-16s%s s (%s samples at %s Hz)\n", label, FormatNumber(seconds).c_str(),
              FormatNumber(std::round(seconds * sampleRate)).c_str(), FormatNumber(sampleRate).c_str());
}

void PrintParameters(const EffectUnit& effect)
{
  const std::vector<UnitParameter>& parameters = effect.GetParameters();
  std::printf("%-16s%zu\n", "parameters", parameters.size());
  // The header's column widths match the row format below, so the columns stay aligned as long as
  // each value fits its width.
  std::printf("  %-4s %-16s %-6s %-18s %-9s %s\n", "id", "name", "unit", "range", "default", "value");
  for (const UnitParameter& parameter : parameters)
  {
    const std::string range = FormatNumber(parameter.mMin) + " to " + FormatNumber(parameter.mMax);
    std::printf("  %-4u %-16s %-6s %-18s %-9s %s\n", static_cast<unsigned>(parameter.mID),
                parameter.mName.c_str(), parameter.mUnitName.c_str(), range.c_str(),
                FormatNumber(parameter.mDefault).c_str(), effect.DescribeValue(parameter).c_str());
  }
}

void PrintPresets(const UnitProperties& properties)
{
  const std::vector<std::string> presets = properties.FactoryPresetNames();
  // With no presets the row reads "none". Otherwise the label stands alone and each preset follows
  // on its own line after its index.
  std::printf("%-16s%s\n", "factory presets", presets.empty() ? "none" : "");
  for (size_t i = 0; i < presets.size(); ++i)
    std::printf("  %zu  %s\n", i, presets[i].c_str());
}

void PrintEditor(const UnitProperties& properties)
{
  const std::optional<std::string> viewClass = properties.EditorViewClass();
  if (!viewClass)
  {
    std::printf("%-16snone\n", "editor");
    return;
  }
  // Only whether an instance could be created is reported; the unique_ptr releases it again when
  // the function returns.
  const std::unique_ptr<AUCocoaUIBase> factory(AUCocoaUICreateInstance(viewClass->c_str()));
  std::printf("%-16sview factory \"%s\" (%s)\n", "editor", viewClass->c_str(),
              factory ? "registered" : "not registered: the editor cannot open");
}

} // namespace

int InfoCommand::Run(const CommandLine& line)
{
  const EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  const ComponentIdentity& identity = effect.GetIdentity();
  const UnitProperties properties = effect.GetProperties();
  const double sampleRate = properties.SampleRate();

  std::printf("%-16s%s\n", "name", identity.mName.c_str());
  std::printf("%-16s%s\n", "manufacturer", identity.mManufacturer.c_str());
  std::printf("%-16s%s\n", "version", identity.VersionText().c_str());
  std::printf("%-16s%s\n", "component", identity.CodesText().c_str());
  std::printf("%-16s%s\n", "channels", properties.ChannelConfigurationsText().c_str());
  PrintTiming("latency", properties.LatencySeconds(), sampleRate);
  PrintTiming("tail", properties.TailSeconds(), sampleRate);
  PrintParameters(effect);
  PrintPresets(properties);
  PrintEditor(properties);
  return 0;
}

} // namespace host
