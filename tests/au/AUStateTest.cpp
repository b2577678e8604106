// Saving and restoring the effect through the ClassInfo property as hosts do, malformed states refused
// with nothing changed, a fuzz test of the restore, and the preset records of the preset list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "AUHost.h"
#include "CFAUPreset.h"

using namespace hbtest;

namespace
{
// Every property and parameter call in these tests addresses the global scope, element 0.
constexpr AudioUnitScope GLOBAL = kAudioUnitScope_Global;

// Returns a newly created string that the caller owns; callers either release it or hand it to
// Put, which releases it.
CFStringRef Key(const char* key)
{
  return CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
}

// Sets (or with a null value removes) an entry; the dictionary keeps its own references.
void Put(CFMutableDictionaryRef dict, const char* key, CFTypeRef value)
{
  CFStringRef keyString = Key(key);
  if (value)
  {
    CFDictionarySetValue(dict, keyString, value);
    // Put takes over the caller's reference. Each value passed in is freshly created, so releasing
    // it here leaves the dictionary's retain as the only one, and a table row can pass a Create
    // call inline.
    CFRelease(value);
  }
  else
  {
    CFDictionaryRemoveValue(dict, keyString);
  }
  CFRelease(keyString);
}

CFNumberRef Int32(SInt32 value)
{
  return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// Copies only the first nBytes of the doubles, so a count below eight bytes per value gives
// truncated data. For example, two doubles with 15 bytes give data one byte short of the 16 a
// state needs.
CFDataRef Doubles(std::vector<double> values, size_t nBytes)
{
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(values.data()), static_cast<CFIndex>(nBytes));
}

// Makes a shallow mutable copy so a test can spoil one entry without touching the saved state; the
// type callbacks retain every key and value, and the caller releases the copy.
CFMutableDictionaryRef MutableCopy(CFDictionaryRef dict)
{
  const CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void*> keys(static_cast<size_t>(count));
  std::vector<const void*> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  CFMutableDictionaryRef copy =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (CFIndex i = 0; i < count; ++i)
    CFDictionarySetValue(copy, keys[static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
  return copy;
}

// Reads the ClassInfo property as a host does; the caller owns and releases the returned
// dictionary. EXPECT is used because gtest's ASSERT cannot appear in a function that returns a
// value.
CFDictionaryRef SaveState(const HostedUnit& unit)
{
  CFPropertyListRef state = nullptr;
  EXPECT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, GLOBAL, 0, state), noErr);
  return static_cast<CFDictionaryRef>(state);
}

OSStatus RestoreState(HostedUnit& unit, CFPropertyListRef state)
{
  return unit.Set(kAudioUnitProperty_ClassInfo, GLOBAL, 0, state);
}

// Reads parameters 0 and 1 straight from the plug, not through the Audio Unit API, so checks see
// what the effect itself holds after a restore.
std::pair<double, double> Values(const HostedUnit& unit)
{
  const iplug::IPlugAU* plug = unit.Plug();
  return {plug->ParamAt(0)->CurrentValue(), plug->ParamAt(1)->CurrentValue()};
}

// Sets parameters 0 and 1 through the Audio Unit API as a host would; a failed ASSERT here ends
// only this helper, not the calling test.
void SetValues(HostedUnit& unit, float gain, float drive)
{
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 0, GLOBAL, 0, gain, 0), noErr);
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 1, GLOBAL, 0, drive, 0), noErr);
}

// Reads a dictionary entry as a 32-bit integer, to check the header fields of a saved state.
SInt32 NumberAt(CFDictionaryRef dict, const char* key)
{
  CFStringRef keyString = Key(key);
  SInt32 value = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, keyString)), kCFNumberSInt32Type,
                   &value);
  CFRelease(keyString);
  return value;
}

TEST(AUState, ClassInfoRoundTripsAndTheEffectHearsTheRestoredValues)
{
  HostedUnit unit;
  SetValues(unit, 3.25f, 20.f);
  CFDictionaryRef state = SaveState(unit);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(NumberAt(state, "version"), 0x00010000);
  EXPECT_EQ(NumberAt(state, "type"), static_cast<SInt32>(CODE_AUFX));
  EXPECT_EQ(NumberAt(state, "subtype"), static_cast<SInt32>(CODE_IE5I));
  EXPECT_EQ(NumberAt(state, "manufacturer"), static_cast<SInt32>(CODE_VUDA));
  CFStringRef dataKey = Key("data");
  auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, dataKey));
  CFRelease(dataKey);
  ASSERT_NE(data, nullptr);
  // The data holds the two parameter values as 16 bytes of native doubles, parameter 0 first. Both
  // 3.25 and 20 are exact in float, so comparing them exactly after widening is sound.
  ASSERT_EQ(CFDataGetLength(data), 16);
  double stored[2];
  std::memcpy(stored, CFDataGetBytePtr(data), 16);
  EXPECT_EQ(stored[0], 3.25);
  EXPECT_EQ(stored[1], 20.);

  // These values differ from the saved ones, so a restore that did nothing would fail the next
  // check.
  SetValues(unit, 0.f, 40.f);
  ASSERT_EQ(RestoreState(unit, state), noErr);
  EXPECT_EQ(Values(unit), std::make_pair(3.25, 20.));

  // Another instance restored from the same state sounds like one set to the same values.
  HostedUnit restored;
  HostedUnit set;
  ASSERT_EQ(RestoreState(restored, state), noErr);
  SetValues(set, 3.25f, 20.f);
  Signal outputs[2];
  HostedUnit* units[2] = {&restored, &set};
  for (int i = 0; i < 2; ++i)
  {
    // Each unit gets its own source with an identical test signal, attached before the unit is
    // configured and rendered in 512-frame slices.
    CallbackSource source(TestSignal(2, 4096, 44100.));
    ASSERT_EQ(source.Attach(units[i]->Unit()), noErr);
    ASSERT_EQ(units[i]->Configure(44100., 2, 512), noErr);
    outputs[i] = RenderAll(units[i]->Unit(), 2, 4096, 512);
  }
  EXPECT_EQ(MaxDifference(outputs[0], outputs[1]), 0.);
  // This guards against a trivial pass: two units that both left the test signal unchanged would
  // also match, so the restored settings must measurably change the signal.
  EXPECT_GT(MaxDifference(outputs[0], TestSignal(2, 4096, 44100.)), 0.1);
  CFRelease(state);
}

TEST(AUState, MalformedStatesAreRefusedWithNothingChanged)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each row names one spoiling and applies it to a fresh copy of a good state, so every row must
  // be refused on its own.
  const struct
  {
    const char* what;
    std::function<void(CFMutableDictionaryRef)> spoil;
  } rows[] = {
      {"no version", [](CFMutableDictionaryRef d) { Put(d, "version", nullptr); }},
      {"no type", [](CFMutableDictionaryRef d) { Put(d, "type", nullptr); }},
      {"no subtype", [](CFMutableDictionaryRef d) { Put(d, "subtype", nullptr); }},
      {"no manufacturer", [](CFMutableDictionaryRef d) { Put(d, "manufacturer", nullptr); }},
      {"no name", [](CFMutableDictionaryRef d) { Put(d, "name", nullptr); }},
      {"no data", [](CFMutableDictionaryRef d) { Put(d, "data", nullptr); }},
      {"a foreign subtype", [](CFMutableDictionaryRef d) { Put(d, "subtype", Int32(CODE_IE5I + 1)); }},
      {"a foreign type", [](CFMutableDictionaryRef d) { Put(d, "type", Int32(0x61756D66)); }},
      {"the other manufacturer code",
       [](CFMutableDictionaryRef d) { Put(d, "manufacturer", Int32(0x41636D65)); }},
      {"a version that is text", [](CFMutableDictionaryRef d) { Put(d, "version", Key("1.0.0")); }},
      {"a type that is not whole",
       [](CFMutableDictionaryRef d)
       {
         // This is 0.5 off a valid code, so a conversion to integer would truncate it to an
         // accepted value; only a check that the number is whole rejects it.
         const double type = CODE_AUFX + 0.5;
         Put(d, "type", CFNumberCreate(nullptr, kCFNumberFloat64Type, &type));
       }},
      {"a name that is a number", [](CFMutableDictionaryRef d) { Put(d, "name", Int32(3)); }},
      {"data that is text", [](CFMutableDictionaryRef d) { Put(d, "data", Key("abc")); }},
      {"no data bytes", [](CFMutableDictionaryRef d) { Put(d, "data", Doubles({}, 0)); }},
      {"data for one parameter", [](CFMutableDictionaryRef d) { Put(d, "data", Doubles({5.}, 8)); }},
      {"data one byte short",
       [](CFMutableDictionaryRef d) {
         Put(d, "data", Doubles({5., 5.}, 15));
       }},
      {"a value that is not a number",
       [&](CFMutableDictionaryRef d) {
         // A NaN or infinity in either slot must fail the whole state rather than be clamped like
         // an out-of-range finite value.
         Put(d, "data", Doubles({5., nan}, 16));
       }},
      {"an infinite value",
       [&](CFMutableDictionaryRef d) {
         Put(d, "data", Doubles({-inf, 5.}, 16));
       }},
  };
  HostedUnit unit;
  SetValues(unit, 7.f, 33.f);
  CFDictionaryRef good = SaveState(unit);
  // The good state holds 7 and 33 while the unit is left at 1 and 2, so any accepted restore,
  // whole or partial, shows up as a change.
  SetValues(unit, 1.f, 2.f);
  for (const auto& row : rows)
  {
    CFMutableDictionaryRef state = MutableCopy(good);
    row.spoil(state);
    EXPECT_EQ(RestoreState(unit, state), kAudioUnitErr_InvalidPropertyValue) << row.what;
    EXPECT_EQ(Values(unit), std::make_pair(1., 2.)) << row.what;
    CFRelease(state);
  }
  // A property list that is not a dictionary, here an empty array, is refused as well.
  CFArrayRef notADictionary = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  EXPECT_EQ(RestoreState(unit, notADictionary), kAudioUnitErr_InvalidPropertyValue);
  CFRelease(notADictionary);
  // Passes the good dictionary with a data size of 4 rather than the size of a property-list
  // reference, which must also be refused without changing the values.
  EXPECT_EQ(AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_ClassInfo, GLOBAL, 0, &good, 4),
            kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(Values(unit), std::make_pair(1., 2.));
  // Restoring the untouched original last shows that the refusals above were not the unit
  // rejecting every state.
  ASSERT_EQ(RestoreState(unit, good), noErr);
  EXPECT_EQ(Values(unit), std::make_pair(7., 33.));
  CFRelease(good);
}

TEST(AUState, ValuesAreClampedAndLongNamesCut)
{
  HostedUnit unit;
  // A default state supplies a valid header, so only the data and the name are unusual.
  CFDictionaryRef saved = SaveState(unit);
  CFMutableDictionaryRef state = MutableCopy(saved);
  Put(state, "data", Doubles({100., -3.}, 16));
  Put(state, "name", Key(std::string(300, 'n').c_str())); // far beyond the 64-byte name buffer
  // Out-of-range values and an oversized name are both accepted rather than refused.
  EXPECT_EQ(RestoreState(unit, state), noErr);
  // 100 clamps to parameter 0's top of 8, and -3 clamps to parameter 1's bottom of 0. The fuzz
  // test uses the same ranges, 0 to 8 and 0 to 48.
  EXPECT_EQ(Values(unit), std::make_pair(8., 0.));
  CFRelease(state);
  CFRelease(saved);
}

// Random dictionaries and random data: a state is accepted exactly when it is well formed, and a
// refused one changes nothing.
TEST(AUState, FuzzedStatesAreAcceptedExactlyWhenWellFormed)
{
  HostedUnit unit;
  // A fixed seed makes every run build the same 4000 states, so a reported failing iteration can
  // be reproduced.
  std::mt19937 random(20240611);
  const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0., 1.)(random) < p; };
  const auto randomBytes = [&](size_t n)
  {
    std::vector<UInt8> bytes(n);
    for (UInt8& byte : bytes)
      byte = static_cast<UInt8>(random());
    return bytes;
  };
  const SInt32 codes[] = {0x00010000, static_cast<SInt32>(CODE_AUFX), static_cast<SInt32>(CODE_IE5I),
                          static_cast<SInt32>(CODE_VUDA)};
  const char* numberKeys[] = {"version", "type", "subtype", "manufacturer"};

  for (int iteration = 0; iteration < 4000; ++iteration)
  {
    // The values are reset on every iteration, because an accepted state changes them and the
    // refusal check compares against 1.5 and 2.5.
    SetValues(unit, 1.5f, 2.5f);
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    bool wellFormed = true;
    for (int k = 0; k < 4; ++k)
    {
      // With 40 kinds, about one key in twenty is absent or text, and one in ten gets a random
      // number, which for the three compared keys almost never matches.
      const unsigned kind = random() % 40; // 0: absent, 1: text, 2 … 5: any number, else the right one
      if (kind <= 1)
      {
        wellFormed = false;
        if (kind == 1)
          Put(state, numberKeys[k], Key("x"));
        continue;
      }
      // The flag is derived from the value itself, so a random draw that happens to equal the code
      // still counts as well formed.
      const SInt32 value = kind >= 6 ? codes[k] : static_cast<SInt32>(random());
      Put(state, numberKeys[k], Int32(value));
      wellFormed &= k == 0 || value == codes[k]; // the version's value is not compared
    }
    // Name lengths run from 0 to 99 characters, so an empty name also counts as well formed.
    if (chance(0.95))
      Put(state, "name", Key(std::string(random() % 100, 'a' + random() % 26).c_str()));
    else
      wellFormed = false;
    // About 70% of draws give 16 to 23 bytes: enough for two doubles, plus up to 7 extra bytes
    // that must be tolerated. The rest give 0 to 15 bytes, which must be refused.
    std::vector<UInt8> data = randomBytes(chance(0.7) ? 16 + random() % 8 : random() % 16);
    double values[2] = {};
    if (data.size() >= 16)
    {
      if (chance(0.8)) // mostly ordinary numbers, sometimes whatever the bytes say
      {
        values[0] = std::uniform_real_distribution<double>(-20., 20.)(random);
        values[1] = std::uniform_real_distribution<double>(-60., 60.)(random);
        std::memcpy(data.data(), values, 16);
      }
      // Reading the values back from the bytes covers both branches, so the expectation matches
      // what the bytes hold, including NaN or infinity from raw random bytes.
      std::memcpy(values, data.data(), 16);
      wellFormed &= std::isfinite(values[0]) && std::isfinite(values[1]);
    }
    else
    {
      wellFormed = false;
    }
    if (chance(0.95))
      Put(state, "data", CFDataCreate(nullptr, data.data(), static_cast<CFIndex>(data.size())));
    else
      wellFormed = false;
    if (chance(0.1))
      Put(state, "junk", Int32(1)); // extra keys are ignored

    const OSStatus status = RestoreState(unit, state);
    if (wellFormed)
    {
      ASSERT_EQ(status, noErr) << "iteration " << iteration;
      // An accepted state must land the clamped values; for example, a drawn gain of -4.2 reads
      // back as 0 and a drive of 55 as 48.
      EXPECT_EQ(Values(unit), std::make_pair(std::clamp(values[0], 0., 8.), std::clamp(values[1], 0., 48.)));
    }
    else
    {
      // ASSERT stops the test at the first mismatch so that one bad iteration does not flood the
      // output.
      ASSERT_EQ(status, kAudioUnitErr_InvalidPropertyValue) << "iteration " << iteration;
      EXPECT_EQ(Values(unit), std::make_pair(1.5, 2.5)) << "iteration " << iteration;
    }
    CFRelease(state);
  }
}

TEST(AUState, PresetRecordsCountTheirReferences)
{
  using namespace iplug;
  CFStringRef name = Key("Warm");
  CFAUPreset* preset = CFAUPresetCreate(kCFAllocatorDefault, 3, name);
  ASSERT_NE(preset, nullptr);
  // The array uses the preset callbacks, so it retains the record on append and releases it when
  // the array is freed; the count of 1 below depends on that pairing.
  CFMutableArrayRef presets = CFArrayCreateMutable(nullptr, 1, &kCFAUPresetArrayCallBacks);
  CFArrayAppendValue(presets, preset);
  CFAUPresetRelease(preset); // the array holds the last reference
  EXPECT_EQ(static_cast<const CFAUPreset*>(CFArrayGetValueAtIndex(presets, 0))->retainCount, 1);

  CFAUPreset* same = CFAUPresetCreate(kCFAllocatorDefault, 3, name);
  CFAUPreset* other = CFAUPresetCreate(kCFAllocatorDefault, 4, name);
  // Records with the same number and name compare equal though they are distinct objects; changing
  // only the number makes them unequal.
  EXPECT_TRUE(CFAUPresetArrayEqualCallBack(CFArrayGetValueAtIndex(presets, 0), same));
  EXPECT_FALSE(CFAUPresetArrayEqualCallBack(same, other));
  CFStringRef description = CFAUPresetArrayCopyDescriptionCallBack(same);
  char text[128] = "";
  CFStringGetCString(description, text, sizeof(text), kCFStringEncodingUTF8);
  EXPECT_STREQ(text, "AUPreset:\npreset number = 3\npreset name = Warm");

  CFArrayCallBacks callBacks;
  // The runtime initialiser must fill a callback struct with the same retain and equal functions
  // as the constant one.
  CFAUPresetArrayCallBacks_Init(&callBacks);
  EXPECT_EQ(callBacks.retain, kCFAUPresetArrayCallBacks.retain);
  EXPECT_EQ(callBacks.equal, kCFAUPresetArrayCallBacks.equal);

  CFRelease(description);
  CFAUPresetRelease(same);
  CFAUPresetRelease(other);
  CFRelease(presets); // frees the record: the leak checker of the sanitizer build would see it otherwise
  CFRelease(name);
}
} // namespace
