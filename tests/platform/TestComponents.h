// Points the component search at the bundles the test suite built, before the first search.
#pragma once

#include "TestEffectProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Overwrites both variables on every call; the search path lists another folder ahead of
// TEST_COMPONENTS_DIR.
inline void UseTestComponents()
{
  setenv("AUDIO_UNIT_PATH", "/nonexistent-folder::" TEST_COMPONENTS_DIR, 1);
  setenv("HOME", TEST_EMPTY_HOME, 1);
}

constexpr OSType TEST_MANUFACTURER = 0x48625473; // 'HbTs'
constexpr OSType TEST_SUBTYPE = 0x54737431;      // 'Tst1'

// Matches type, subtype and manufacturer with zero flags and mask, returning the first match or
// null.
inline AudioComponent FindTestEffect()
{
  UseTestComponents();
  const AudioComponentDescription description = {kAudioUnitType_Effect, TEST_SUBTYPE, TEST_MANUFACTURER, 0,
                                                 0};
  return AudioComponentFindNext(nullptr, &description);
}

// After failing the test, returns a zeroed record if the property read fails.
inline TestEffectCall LastCall(AudioUnit unit)
{
  TestEffectCall call{};
  UInt32 size = sizeof(call);
  EXPECT_EQ(AudioUnitGetProperty(unit, kTestEffectProperty_LastCall, kAudioUnitScope_Global, 0, &call, &size),
            noErr);
  return call;
}
