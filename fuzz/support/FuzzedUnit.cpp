/*
 * Opens the effect the way a host does and reads its state through the component property calls.
 * The constructor finds the component once per process and creates an instance. Parameter values
 * come from listing the ids and then reading each one. ClassInfo can be copied out or set. A
 * failing platform call aborts through FUZZ_CHECK, except in SetClassInfo, which returns the
 * unit's status to the caller.
 */
#include "FuzzedUnit.h"

#include <cstdlib>
#include <mutex>

#include "FuzzCheck.h"

namespace hbfuzz
{
namespace
{
AudioComponent FindEffect()
{
  static std::once_flag searchPathSet;
  // call_once limits this to the first lookup. The final argument 1 replaces any value the
  // environment already holds.
  std::call_once(searchPathSet, [] { setenv("AUDIO_UNIT_PATH", HB_FUZZ_BUNDLE_SEARCH_PATH, 1); });
  const AudioComponentDescription description{0x61756678, 0x49653569, 0x56756461, 0, 0}; // aufx Ie5i Vuda
  AudioComponent component = AudioComponentFindNext(nullptr, &description);
  FUZZ_CHECK(component != nullptr, "the effect's bundle is built beside the fuzz targets");
  return component;
}
} // namespace

FuzzedUnit::FuzzedUnit()
{
  // A function-local static, so the search runs on the first construction only and later instances
  // reuse the component.
  static AudioComponent component = FindEffect();
  FUZZ_CHECK(AudioComponentInstanceNew(component, &mUnit) == noErr, "the effect opens");
}

FuzzedUnit::~FuzzedUnit()
{
  AudioComponentInstanceDispose(mUnit);
}

std::vector<AudioUnitParameterValue> FuzzedUnit::ParameterValues() const
{
  UInt32 size = 0;
  Boolean writable = false;
  FUZZ_CHECK(AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                      &size, &writable) == noErr,
             "the parameter list's size");
  // The info call gives the list's size in bytes, so dividing by the id size gives the count. A
  // unit with no parameters yields an empty list.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  FUZZ_CHECK(AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                  ids.data(), &size) == noErr,
             "the parameter list");
  std::vector<AudioUnitParameterValue> values;
  for (AudioUnitParameterID id : ids)
  {
    AudioUnitParameterValue value = 0;
    FUZZ_CHECK(AudioUnitGetParameter(mUnit, id, kAudioUnitScope_Global, 0, &value) == noErr,
               "a listed parameter");
    values.push_back(value);
  }
  return values;
}

CFPropertyListRef FuzzedUnit::CopyClassInfo() const
{
  CFPropertyListRef classInfo = nullptr;
  UInt32 size = sizeof(classInfo);
  FUZZ_CHECK(AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &classInfo,
                                  &size) == noErr &&
                 classInfo,
             "ClassInfo reads");
  return classInfo;
}

OSStatus FuzzedUnit::SetClassInfo(CFPropertyListRef classInfo)
{
  // The property value is the reference itself, so its address and the pointer's size are passed.
  return AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &classInfo,
                              sizeof(classInfo));
}
} // namespace hbfuzz
