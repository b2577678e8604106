/*
 * Saving loads the unit, applies the preset and parameter options, copies the unit's state and
 * writes it to the file. Showing reads a file, restores it into a freshly loaded unit, and prints
 * the stored preset name and the resulting parameter values.
 */
#include "Commands/PresetCommand.h"

#include "Console/HostError.h"
#include "Files/PendingFile.h"
#include "Files/PresetFile.h"
#include "Unit/BundleLocator.h"
#include "Unit/CFConversion.h"
#include "Unit/EffectUnit.h"

#include <cstdio>

namespace host
{

namespace
{

void PrintSettings(const EffectUnit& effect)
{
  for (const UnitParameter& parameter : effect.GetParameters())
    std::printf("%-16s%s\n", parameter.mName.c_str(), effect.DescribeValue(parameter).c_str());
}

} // namespace

int PresetCommand::RunSave(const CommandLine& line)
{
  const std::string& path = line.mOperands[0];
  // When the settings come from a preset file, the output path is checked against that file before
  // the unit is loaded.
  if (line.mPresetPath)
    PendingFile::RefuseToReplace(path, *line.mPresetPath);
  EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  effect.ApplySettings(line.mPresetPath, line.mParams);
  const CFRef<CFPropertyListRef> state = effect.GetSession().CopyState();
  // PresetFile::Write takes a dictionary, so a state of any other property-list type is refused
  // rather than cast.
  if (CFGetTypeID(state.Get()) != CFDictionaryGetTypeID())
    throw HostError("the unit's state is not a dictionary");
  PresetFile::Write(path, static_cast<CFDictionaryRef>(state.Get()));
  std::printf("%s: preset of %s\n", path.c_str(), effect.GetIdentity().mName.c_str());
  PrintSettings(effect);
  return 0;
}

int PresetCommand::RunShow(const CommandLine& line)
{
  const std::string& path = line.mOperands[0];
  const CFRef<CFDictionaryRef> state = PresetFile::Read(path);
  EffectUnit effect(BundleLocator::Find(line.mBundlePath));
  effect.RestoreState(state.Get(), path);

  const auto name =
      static_cast<CFStringRef>(GetTypedValue(state.Get(), kAUPresetNameKey, CFStringGetTypeID()));
  std::printf("%-16s%s\n", "file", path.c_str());
  std::printf("%-16s%s (%s)\n", "unit", effect.GetIdentity().mName.c_str(),
              effect.GetIdentity().CodesText().c_str());
  std::printf("%-16s%s\n", "preset name", ToString(name).c_str());
  PrintSettings(effect);
  return 0;
}

} // namespace host
