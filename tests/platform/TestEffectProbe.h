// What the test effect component reports through its own properties, shared by the component and
// the tests.
#pragma once

#include <AudioToolbox/AudioToolbox.h>

// In the developer range of property identifiers.
enum : AudioUnitPropertyID
{
  kTestEffectProperty_LastCall = 0x10000,       // TestEffectCall
  kTestEffectProperty_OpenedInstance = 0x10001, // AudioComponentInstance given to Open
  kTestEffectProperty_ResourcePath = 0x10002, // char[1024]: path of "probe.txt" found through its own bundle
};

// The arguments of the most recent call the component served, in order, widened.
struct TestEffectCall
{
  SInt16 selector;
  UInt64 arguments[6];
};
