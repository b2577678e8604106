#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <vector>

namespace hbfuzz
{
/** A fresh instance of the effect, opened from the bundle of this build through the platform's
 *  component calls, as a host opens it; disposed with the object. */
class FuzzedUnit
{
public:
  FuzzedUnit();
  ~FuzzedUnit();
  FuzzedUnit(const FuzzedUnit&) = delete;
  FuzzedUnit& operator=(const FuzzedUnit&) = delete;

  AudioUnit Unit() const { return mUnit; }

  /** Every parameter's current value, in index order. */
  std::vector<AudioUnitParameterValue> ParameterValues() const;

  /** The unit's ClassInfo; the caller releases it. */
  CFPropertyListRef CopyClassInfo() const;

  /** Sets ClassInfo as a host does and returns the unit's answer. */
  OSStatus SetClassInfo(CFPropertyListRef classInfo);

private:
  AudioUnit mUnit = nullptr;
};
} // namespace hbfuzz
