// ClassInfo through AudioUnitSetProperty on a real instance of the effect. The input does not go in
// as bytes but decodes into edits of a dictionary (keys removed, replaced by values of every property
// list type, numbers near the expected codes, state data of chosen doubles), starting from the unit's
// own ClassInfo or from nothing. What must hold: a refused dictionary changes no parameter; an
// accepted one leaves every parameter finite and inside its range, and the ClassInfo then read from
// the unit restores the same values.

#include <AudioToolbox/AudioToolbox.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzedUnit.h"

namespace
{
const char* const KEYS[] = {kAUPresetVersionKey,      kAUPresetTypeKey, kAUPresetSubtypeKey,
                            kAUPresetManufacturerKey, kAUPresetNameKey, kAUPresetDataKey,
                            kAUPresetNumberKey};

// Doubles a state chunk may hold, beyond arbitrary bit patterns.
const double SPECIAL_VALUES[] = {0.,
                                 -0.,
                                 1.,
                                 -1.,
                                 0.5,
                                 8.,
                                 48.,
                                 100.,
                                 1e300,
                                 -1e300,
                                 5e-324,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};

CFStringRef MakeString(const std::string& text)
{
  CFStringRef string =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
  return string ? string : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

/** Decodes the fuzz input into edits of a ClassInfo dictionary. */
class ClassInfoBuilder
{
public:
  ClassInfoBuilder(FuzzedDataProvider& input, const hbfuzz::FuzzedUnit& unit)
      : mInput(input), mUnit(unit), mOwn(static_cast<CFDictionaryRef>(unit.CopyClassInfo()))
  {
  }
  ~ClassInfoBuilder() { CFRelease(mOwn); }
  ClassInfoBuilder(const ClassInfoBuilder&) = delete;
  ClassInfoBuilder& operator=(const ClassInfoBuilder&) = delete;

  CFMutableDictionaryRef Build()
  {
    // The unit writes its ClassInfo as a new mutable dictionary.
    CFMutableDictionaryRef dict =
        mInput.ConsumeBool() ? static_cast<CFMutableDictionaryRef>(const_cast<void*>(mUnit.CopyClassInfo()))
                             : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    const int nEdits = mInput.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < nEdits && mInput.remaining_bytes() > 0; ++i)
      Edit(dict);
    return dict;
  }

private:
  void Edit(CFMutableDictionaryRef dict)
  {
    CFStringRef key = PickKey();
    if (mInput.ConsumeBool())
      CFDictionaryRemoveValue(dict, key);
    else if (CFTypeRef value = MakeValue(key))
    {
      CFDictionarySetValue(dict, key, value);
      CFRelease(value);
    }
    CFRelease(key);
  }

  CFStringRef PickKey()
  {
    const size_t pick = mInput.ConsumeIntegralInRange<size_t>(0, std::size(KEYS));
    if (pick < std::size(KEYS))
      return CFStringCreateWithCString(nullptr, KEYS[pick], kCFStringEncodingUTF8);
    return MakeString(mInput.ConsumeRandomLengthString(16));
  }

  CFTypeRef MakeValue(CFStringRef key)
  {
    switch (mInput.ConsumeIntegralInRange(0, 9))
    {
    case 0:
      return NearOwnNumber(key);
    case 1:
      return MakeNumber(kCFNumberSInt32Type, mInput.ConsumeIntegral<SInt32>());
    case 2:
      return MakeNumber(kCFNumberSInt64Type, mInput.ConsumeIntegral<SInt64>());
    case 3:
      return MakeNumber(kCFNumberFloat64Type, mInput.ConsumeFloatingPoint<double>());
    case 4:
      return MakeString(mInput.ConsumeRandomLengthString(300));
    case 5:
      return StateOfDoubles();
    case 6:
      return RawData();
    case 7:
      return CFRetain(mInput.ConsumeBool() ? kCFBooleanTrue : kCFBooleanFalse);
    case 8:
      return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    default:
      return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
    }
  }

  template <class T> CFNumberRef MakeNumber(CFNumberType type, T value)
  {
    return CFNumberCreate(nullptr, type, &value);
  }

  // The unit's own value under the key moved by a small step, so the code checks are reached and missed
  // by one.
  CFTypeRef NearOwnNumber(CFStringRef key)
  {
    SInt64 value = 0;
    if (auto own = static_cast<CFNumberRef>(CFDictionaryGetValue(mOwn, key));
        own && CFGetTypeID(own) == CFNumberGetTypeID())
      CFNumberGetValue(own, kCFNumberSInt64Type, &value);
    value += mInput.ConsumeIntegralInRange<SInt64>(-2, 2);
    return MakeNumber(kCFNumberSInt64Type, value);
  }

  CFTypeRef StateOfDoubles()
  {
    std::vector<double> values(mInput.ConsumeIntegralInRange<size_t>(0, 4));
    for (double& value : values)
      value = mInput.ConsumeBool() ? mInput.PickValueInArray(SPECIAL_VALUES)
                                   : mInput.ConsumeFloatingPoint<double>();
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(values.data()),
                        static_cast<CFIndex>(values.size() * sizeof(double)));
  }

  CFTypeRef RawData()
  {
    const std::vector<uint8_t> bytes =
        mInput.ConsumeBytes<uint8_t>(mInput.ConsumeIntegralInRange<size_t>(0, 40));
    return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
  }

  FuzzedDataProvider& mInput;
  const hbfuzz::FuzzedUnit& mUnit;
  CFDictionaryRef mOwn;
};

void CheckInsideRanges(const hbfuzz::FuzzedUnit& unit, const std::vector<AudioUnitParameterValue>& values)
{
  for (size_t i = 0; i < values.size(); ++i)
  {
    AudioUnitParameterInfo info{};
    UInt32 size = sizeof(info);
    FUZZ_CHECK(AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                    static_cast<AudioUnitElement>(i), &info, &size) == noErr,
               "parameter information");
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    if (info.unitName)
      CFRelease(info.unitName);
    FUZZ_CHECK(std::isfinite(values[i]) && values[i] >= info.minValue && values[i] <= info.maxValue,
               "a restored value is finite and inside its range");
  }
}

// The ClassInfo the unit writes now restores its values after they were moved away.
void CheckReadBack(hbfuzz::FuzzedUnit& unit)
{
  const std::vector<AudioUnitParameterValue> values = unit.ParameterValues();
  CFPropertyListRef saved = unit.CopyClassInfo();
  for (size_t i = 0; i < values.size(); ++i)
    AudioUnitSetParameter(unit.Unit(), static_cast<AudioUnitParameterID>(i), kAudioUnitScope_Global, 0,
                          values[i] == 0.f ? 1.f : 0.f, 0);
  FUZZ_CHECK(unit.SetClassInfo(saved) == noErr, "the unit accepts its own ClassInfo");
  FUZZ_CHECK(unit.ParameterValues() == values, "a saved state reads back to the same values");
  CFRelease(saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  hbfuzz::FuzzedUnit unit;
  CFMutableDictionaryRef dict = ClassInfoBuilder(input, unit).Build();
  const std::vector<AudioUnitParameterValue> before = unit.ParameterValues();

  if (unit.SetClassInfo(dict) == noErr)
  {
    CheckInsideRanges(unit, unit.ParameterValues());
    CheckReadBack(unit);
  }
  else
    FUZZ_CHECK(unit.ParameterValues() == before, "a refused ClassInfo changes nothing");

  CFRelease(dict);
  return 0;
}
