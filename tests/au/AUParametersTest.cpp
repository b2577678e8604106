// The two parameters as a host sees them: their information, values with clamping, refusals of bad
// ids and values, scheduled events, text conversions and the gesture events of an edit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AUHost.h"

using namespace hbtest;

namespace
{
// Every call in this file uses global scope and element 0 unless a row says otherwise.
constexpr AudioUnitScope GLOBAL = kAudioUnitScope_Global;
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// A null string gives an empty result, so a refused conversion that hands out nothing compares
// equal to "".
std::string Utf8(CFStringRef string)
{
  char text[256] = "";
  if (string)
    CFStringGetCString(string, text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

float GetValue(const HostedUnit& unit, AudioUnitParameterID id)
{
  // Starts at -1 so a read that fails, and is only reported by the non-fatal EXPECT, shows up as a
  // wrong value.
  AudioUnitParameterValue value = -1.f;
  EXPECT_EQ(AudioUnitGetParameter(unit.Unit(), id, GLOBAL, 0, &value), noErr);
  return value;
}

TEST(AUParameters, InfoDescribesBothParameters)
{
  HostedUnit unit;
  // The flag set shared by both parameters; Drive adds only the square-root display flag.
  const AudioUnitParameterOptions base = 0xC8800010;
  const struct
  {
    const char* name;
    AudioUnitParameterUnit unit;
    const char* unitName; // null: none handed out
    float max;
    AudioUnitParameterOptions flags;
  } rows[] = {{"Output Gain", kAudioUnitParameterUnit_Decibels, nullptr, 8.f, base},
              {"Drive", kAudioUnitParameterUnit_CustomUnit, "db", 48.f,
               base | kAudioUnitParameterFlag_DisplaySquareRoot}};
  for (AudioUnitElement id = 0; id < 2; ++id)
  {
    AudioUnitParameterInfo info{};
    ASSERT_EQ(unit.Get(kAudioUnitProperty_ParameterInfo, GLOBAL, id, info), noErr);
    EXPECT_STREQ(info.name, rows[id].name);
    EXPECT_EQ(Utf8(info.cfNameString), rows[id].name);
    EXPECT_EQ(info.unit, rows[id].unit);
    // Only Drive hands out a unit name. For Gain, a non-null unitName would fail here before any
    // string is compared.
    EXPECT_EQ(info.unitName != nullptr, rows[id].unitName != nullptr);
    if (info.unitName)
    {
      EXPECT_EQ(Utf8(info.unitName), rows[id].unitName);
    }
    EXPECT_EQ(info.minValue, 0.f);
    EXPECT_EQ(info.maxValue, rows[id].max);
    EXPECT_EQ(info.defaultValue, 0.f);
    EXPECT_EQ(info.flags, rows[id].flags);
    EXPECT_EQ(info.clumpID, 0u);
    // CFNameRelease: the host releases the strings.
    CFRelease(info.cfNameString);
    if (info.unitName)
      CFRelease(info.unitName);
  }
}

TEST(AUParameters, ValuesAreClampedToTheirRanges)
{
  HostedUnit unit;
  const struct
  {
    AudioUnitParameterID id;
    float set, expected;
  } rows[] = {{0, 4.5f, 4.5f},     {0, 12.f, 8.f},  {0, -3.f, 0.f},
              {1, 30.25f, 30.25f}, {1, 60.f, 48.f}, {1, -1e9f, 0.f}};
  for (const auto& row : rows)
  {
    EXPECT_EQ(AudioUnitSetParameter(unit.Unit(), row.id, GLOBAL, 0, row.set, 0), noErr);
    EXPECT_EQ(GetValue(unit, row.id), row.expected) << row.id << " set to " << row.set;
  }
}

TEST(AUParameters, BadIdsScopesAndValuesAreRefusedAndChangeNothing)
{
  HostedUnit unit;
  // Drive is set to a known 12 so each refused row can be shown to leave it unchanged.
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 1, GLOBAL, 0, 12.f, 0), noErr);
  const struct
  {
    AudioUnitParameterID id;
    AudioUnitScope scope;
    float value;
    OSStatus expected;
  } rows[] = {{2, GLOBAL, 1.f, kAudioUnitErr_InvalidParameter},
              {0xFFFFFFFF, GLOBAL, 1.f, kAudioUnitErr_InvalidParameter},
              {1, kAudioUnitScope_Input, 1.f, kAudioUnitErr_InvalidProperty},
              {1, GLOBAL, NOT_A_NUMBER, kAudioUnitErr_InvalidParameterValue},
              {1, GLOBAL, INF, kAudioUnitErr_InvalidParameterValue},
              {1, GLOBAL, -INF, kAudioUnitErr_InvalidParameterValue}};
  for (const auto& row : rows)
  {
    EXPECT_EQ(AudioUnitSetParameter(unit.Unit(), row.id, row.scope, 0, row.value, 0), row.expected) << row.id;
    AudioUnitParameterValue value = 0.f;
    // A bad value still leaves the id and scope readable, so reading succeeds. A bad id or scope
    // fails the read with the same status as the write.
    EXPECT_EQ(AudioUnitGetParameter(unit.Unit(), row.id, row.scope, 0, &value),
              row.expected == kAudioUnitErr_InvalidParameterValue ? noErr : row.expected);
    EXPECT_EQ(GetValue(unit, 1), 12.f);
  }
}

TEST(AUParameters, ScheduledImmediateEventsApplyInOrderUntilOneIsRefused)
{
  HostedUnit unit;
  auto immediate = [](AudioUnitParameterID id, float value, AudioUnitScope scope = GLOBAL)
  {
    AudioUnitParameterEvent event{};
    event.scope = scope;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.value = value;
    return event;
  };
  AudioUnitParameterEvent ramp{};
  ramp.parameter = 0;
  ramp.eventType = kParameterEvent_Ramped;
  ramp.eventValues.ramp.endValue = 7.f;

  // The ramped event neither stops the batch nor sets the gain to its end value 7. The immediate
  // events apply in order, so Drive ends at the later 20.
  const AudioUnitParameterEvent applied[] = {immediate(0, 2.f), immediate(1, 10.f), ramp, immediate(1, 20.f)};
  ASSERT_EQ(AudioUnitScheduleParameters(unit.Unit(), applied, 4), noErr);
  EXPECT_EQ(GetValue(unit, 0), 2.f);
  EXPECT_EQ(GetValue(unit, 1), 20.f);

  const struct
  {
    AudioUnitParameterEvent bad;
    OSStatus expected;
  } rows[] = {{immediate(5, 1.f), kAudioUnitErr_InvalidParameter},
              {immediate(0, 1.f, kAudioUnitScope_Output), kAudioUnitErr_InvalidProperty},
              {immediate(0, NOT_A_NUMBER), kAudioUnitErr_InvalidParameterValue}};
  for (const auto& row : rows)
  {
    // The event before the bad one applies and the one after does not. Drive reads 30, not 40, and
    // Gain keeps its 2.
    const AudioUnitParameterEvent events[] = {immediate(1, 30.f), row.bad, immediate(1, 40.f)};
    EXPECT_EQ(AudioUnitScheduleParameters(unit.Unit(), events, 3), row.expected);
    EXPECT_EQ(GetValue(unit, 1), 30.f); // applied before the refusal, not after
    EXPECT_EQ(GetValue(unit, 0), 2.f);
    // Drive is reset so the next row's 30 can only come from that row's first event.
    ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 1, GLOBAL, 0, 20.f, 0), noErr);
  }
}

TEST(AUParameters, ValuesAndNamesConvertToAndFromText)
{
  HostedUnit unit;
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 1, GLOBAL, 0, 12.5f, 0), noErr);

  const float value = 4.5f;
  const struct
  {
    AudioUnitParameterID id;
    const float* value;
    OSStatus status;
    const char* text;
  } fromValue[] = {{0, &value, noErr, "4.50"},
                   {1, nullptr, noErr, "12.50"},
                   {2, &value, kAudioUnitErr_InvalidParameter, ""}};
  for (const auto& row : fromValue)
  {
    AudioUnitParameterStringFromValue request{row.id, row.value, nullptr};
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ParameterStringFromValue, GLOBAL, 0, request), row.status);
    EXPECT_EQ(Utf8(request.outString), row.text);
    if (request.outString)
      CFRelease(request.outString);
  }

  const struct
  {
    CFStringRef text;
    AudioUnitParameterID id;
    OSStatus status;
    float value;
  } toValue[] = {{CFSTR("6.5"), 0, noErr, 6.5f},
                 {CFSTR("99"), 0, noErr, 8.f},
                 {CFSTR("24"), 1, noErr, 24.f},
                 {CFSTR("1"), 2, kAudioUnitErr_InvalidParameter, -1.f},
                 {nullptr, 0, kAudioUnitErr_InvalidPropertyValue, -1.f}};
  for (const auto& row : toValue)
  {
    AudioUnitParameterValueFromString request{row.id, row.text, -1.f};
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ParameterValueFromString, GLOBAL, 0, request), row.status);
    EXPECT_EQ(request.outValue, row.value);
  }

  const struct
  {
    AudioUnitParameterID id;
    SInt32 length;
    OSStatus status;
    const char* name;
  } names[] = {{0, kAudioUnitParameterName_Full, noErr, "Output Gain"},
               {0, 6, noErr, "Output"},
               {0, 0, noErr, ""},
               {1, 40, noErr, "Drive"},
               {2, -1, kAudioUnitErr_InvalidParameter, ""}};
  for (const auto& row : names)
  {
    AudioUnitParameterIDName request{row.id, row.length, nullptr};
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ParameterIDName, GLOBAL, 0, request), row.status);
    EXPECT_EQ(Utf8(request.outName), row.name);
    if (request.outName)
      CFRelease(request.outName);
  }

  // Neither parameter has a group: clump 0 is reserved and clump 1 does not exist.
  for (const auto& [clump, status] : {std::pair<UInt32, OSStatus>{0, kAudioUnitErr_PropertyNotInUse},
                                      std::pair<UInt32, OSStatus>{1, kAudioUnitErr_InvalidParameter}})
  {
    AudioUnitParameterNameInfo request{clump, kAudioUnitParameterName_Full, nullptr};
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ParameterClumpName, GLOBAL, 0, request), status);
    // Both refusals must leave outName null, so nothing needs releasing.
    EXPECT_EQ(request.outName, nullptr);
  }
}

// Collects each delivered event's type, parameter and value in arrival order, for comparison after
// the run loop has drained.
struct EventLog
{
  std::vector<AudioUnitEventType> types;
  std::vector<AudioUnitParameter> parameters;
  std::vector<float> values;

  // Called on the run loop passed at creation, with the log as userData; the second argument and
  // the host time are not used.
  static void Proc(void* userData, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value)
  {
    auto* log = static_cast<EventLog*>(userData);
    log->types.push_back(event->mEventType);
    log->parameters.push_back(event->mArgument.mParameter);
    log->values.push_back(value);
  }
};

// An edit in the editor reaches the host as a gesture: begin, value change(s), end.
TEST(AUParameters, AnEditorGestureReachesHostListenersAsEvents)
{
  HostedUnit unit;
  EventLog log;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(EventLog::Proc, &log, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.f,
                                  0.f, &listener),
            noErr);
  // Listens for the three gesture-related events on Drive only.
  for (AudioUnitEventType type :
       {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
        kAudioUnitEvent_EndParameterChangeGesture})
  {
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter = {unit.Unit(), 1, GLOBAL, 0};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
  }

  iplug::IPlugAU* plug = unit.Plug();
  plug->BeginInformHostOfParamChangeFromUI(1);
  plug->SendParameterValueFromUI(1, 0.5);
  plug->EndInformHostOfParamChangeFromUI(1);
  // Gain has no registered events, so this begin must not add a fourth entry to the log.
  plug->BeginInformHostOfParamChangeFromUI(0); // another parameter: nobody listens
  // Events are delivered through the run loop. It is pumped in 10 ms steps, at most 50 times,
  // until three events arrive.
  for (int i = 0; i < 50 && log.types.size() < 3; ++i)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);

  const std::vector<AudioUnitEventType> expected{kAudioUnitEvent_BeginParameterChangeGesture,
                                                 kAudioUnitEvent_ParameterValueChange,
                                                 kAudioUnitEvent_EndParameterChangeGesture};
  EXPECT_EQ(log.types, expected);
  for (const AudioUnitParameter& parameter : log.parameters)
  {
    EXPECT_EQ(parameter.mAudioUnit, unit.Unit());
    EXPECT_EQ(parameter.mParameterID, 1u);
    EXPECT_EQ(parameter.mScope, GLOBAL);
  }
  // The host reads the new value back: 48 dB × 0.5^2.5 on the drive's power curve.
  ASSERT_EQ(log.values.size(), 3u);
  // A normalized 0.5 on a power curve of exponent 2.5 over 0 to 48 gives 48 × 0.5^2.5 ≈ 8.485.
  EXPECT_NEAR(log.values[1], 48. * std::pow(0.5, 2.5), 1e-2);
  // The value the event carried must equal what the host reads from the unit afterwards.
  EXPECT_EQ(log.values[1], GetValue(unit, 1));
  AUListenerDispose(listener);
}
} // namespace
