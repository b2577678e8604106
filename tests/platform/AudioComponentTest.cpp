// The host side of audio components: discovery, instances, dispatch through Lookup, registration.
#include "TestComponents.h"

#include <AudioToolbox/AUCocoaUIView.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

std::string NameOf(AudioComponent component)
{
  // The name is created by a copy call, so it is released after conversion.
  CFStringRef name = nullptr;
  if (AudioComponentCopyName(component, &name) != noErr)
    return "<no name>";
  char text[128];
  // Conversion fails for a name that does not fit the 128-byte buffer, and that case gets its own
  // placeholder text.
  const bool ok = CFStringGetCString(name, text, sizeof(text), kCFStringEncodingUTF8);
  CFRelease(name);
  return ok ? text : "<not converted>";
}

AudioComponent FindByName(const AudioComponentDescription& description, const std::string& name)
{
  // The test bundles are made visible first so the search covers them.
  UseTestComponents();
  // The walk starts from null and passes each found component back in, visiting matches in the
  // order the search gives.
  for (AudioComponent c = AudioComponentFindNext(nullptr, &description); c;
       c = AudioComponentFindNext(c, &description))
    if (NameOf(c) == name)
      return c;
  return nullptr;
}

TEST(AudioComponent, DiscoversTheComponentsOfBundlesOnTheSearchPath)
{
  AudioComponent effect = FindTestEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(NameOf(effect), "Platform Test: TestEffect");
  UInt32 version = 0;
  EXPECT_EQ(AudioComponentGetVersion(effect, &version), noErr);
  EXPECT_EQ(version, 65541u);
  AudioComponentDescription description{};
  EXPECT_EQ(AudioComponentGetDescription(effect, &description), noErr);
  EXPECT_EQ(description.componentType, OSType(kAudioUnitType_Effect));
  EXPECT_EQ(description.componentSubType, TEST_SUBTYPE);
  EXPECT_EQ(description.componentManufacturer, TEST_MANUFACTURER);

  // Subtype and flags left at 0 act as wildcards here, so this finds the entry with the numeric
  // type.
  const AudioComponentDescription numeric = {kAudioUnitType_MusicEffect, 0, TEST_MANUFACTURER, 0, 0};
  EXPECT_EQ(NameOf(AudioComponentFindNext(nullptr, &numeric)), "Platform Test: numeric type");

  // The effect's two good entries and the bundle without a binary; not the entry with an empty
  // subtype, not the bundle with a broken Info.plist, not the bundle off the search path.
  const AudioComponentDescription ours = {0, 0, TEST_MANUFACTURER, 0, 0};
  std::vector<std::string> names;
  for (AudioComponent c = AudioComponentFindNext(nullptr, &ours); c; c = AudioComponentFindNext(c, &ours))
    names.push_back(NameOf(c));
  // The count is compared before the erase below, so it covers every match, including a registered
  // one.
  EXPECT_EQ(AudioComponentCount(&ours), names.size());
  std::erase(names, "in-process"); // registered by another test when all run in one process
  // The expected names are compared in order, so the enumeration order is part of the check.
  EXPECT_EQ(names, (std::vector<std::string>{"Platform Test: no binary", "Platform Test: TestEffect",
                                             "Platform Test: numeric type"}));
  const AudioComponentDescription loose = {0, 0x4C736531 /* 'Lse1' */, 0, 0, 0};
  // A description with only a subtype set matches nothing.
  EXPECT_EQ(AudioComponentFindNext(nullptr, &loose), nullptr);
}

TEST(AudioComponent, InstanceDispatchesEveryCallThroughLookup)
{
  AudioComponent effect = FindTestEffect();
  ASSERT_NE(effect, nullptr);
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(effect, &unit), noErr);
  EXPECT_EQ(AudioComponentInstanceGetComponent(unit), effect);
  AudioComponentInstance opened = nullptr;
  UInt32 size = sizeof(opened);
  // The test effect reports the instance its Open received, which must be this same handle.
  EXPECT_EQ(AudioUnitGetProperty(unit, kTestEffectProperty_OpenedInstance, 0, 0, &opened, &size), noErr);
  EXPECT_EQ(opened, unit);

  UInt32 infoSize = 0;
  Boolean writable = false;
  UInt32 data = 0;
  float value = 0;
  float samples[2][4] = {};
  // AudioBufferList declares a single AudioBuffer, so room for a second is added to hold two
  // one-channel buffers of four samples each.
  AudioBufferList* list =
      static_cast<AudioBufferList*>(alloca(sizeof(AudioBufferList) + sizeof(AudioBuffer)));
  list->mNumberBuffers = 2;
  for (int b = 0; b < 2; ++b)
    list->mBuffers[b] = {1, sizeof(samples[b]), samples[b]};
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  AudioUnitParameterEvent events[2] = {};
  // Unary plus turns each captureless lambda into a function pointer that can be cast to the
  // callback type.
  auto listener = reinterpret_cast<AudioUnitPropertyListenerProc>(
      +[](void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {});
  auto notify =
      reinterpret_cast<AURenderCallback>(+[](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                             UInt32, UInt32, AudioBufferList*) { return OSStatus(0); });
  // These helpers convert pointers to UInt64, the form in which LastCall records arguments.
  auto p = [](const void* pointer) { return reinterpret_cast<UInt64>(pointer); };
  // f does the same conversion for function pointers.
  auto f = [](auto function) { return reinterpret_cast<UInt64>(function); };

  const struct
  {
    const char* call;
    std::function<OSStatus()> make;
    SInt16 selector;
    // Only as many recorded arguments as listed here are compared.
    std::vector<UInt64> arguments;
  } cases[] = {
      {"Initialize", [&] { return AudioUnitInitialize(unit); }, kAudioUnitInitializeSelect, {}},
      {"Uninitialize", [&] { return AudioUnitUninitialize(unit); }, kAudioUnitUninitializeSelect, {}},
      {"GetPropertyInfo",
       [&] { return AudioUnitGetPropertyInfo(unit, 21, 1, 2, &infoSize, &writable); },
       kAudioUnitGetPropertyInfoSelect,
       {21, 1, 2, p(&infoSize), p(&writable)}},
      {"GetProperty",
       [&] { return AudioUnitGetProperty(unit, 22, 2, 3, &data, &size); },
       kAudioUnitGetPropertySelect,
       {22, 2, 3, p(&data), p(&size)}},
      {"SetProperty",
       [&] { return AudioUnitSetProperty(unit, 23, 1, 4, &data, 4); },
       kAudioUnitSetPropertySelect,
       {23, 1, 4, p(&data), 4}},
      {"GetParameter",
       [&] { return AudioUnitGetParameter(unit, 0, 0, 5, &value); },
       kAudioUnitGetParameterSelect,
       {0, 0, 5, p(&value)}},
      {"SetParameter",
       [&] { return AudioUnitSetParameter(unit, 0, 0, 6, 0.25f, 7); },
       kAudioUnitSetParameterSelect,
       {0, 0, 6, 250, 7}},
      {"Reset", [&] { return AudioUnitReset(unit, 1, 8); }, kAudioUnitResetSelect, {1, 8}},
      {"AddPropertyListener",
       [&] { return AudioUnitAddPropertyListener(unit, 24, listener, &data); },
       kAudioUnitAddPropertyListenerSelect,
       {24, f(listener), p(&data)}},
      {"RemovePropertyListenerWithUserData",
       [&] { return AudioUnitRemovePropertyListenerWithUserData(unit, 25, listener, &value); },
       kAudioUnitRemovePropertyListenerWithUserDataSelect,
       {25, f(listener), p(&value)}},
      {"AddRenderNotify",
       [&] { return AudioUnitAddRenderNotify(unit, notify, &size); },
       kAudioUnitAddRenderNotifySelect,
       {f(notify), p(&size)}},
      {"RemoveRenderNotify",
       [&] { return AudioUnitRemoveRenderNotify(unit, notify, &data); },
       kAudioUnitRemoveRenderNotifySelect,
       {f(notify), p(&data)}},
      {"ScheduleParameters",
       [&] { return AudioUnitScheduleParameters(unit, events, 2); },
       kAudioUnitScheduleParametersSelect,
       {p(events), 2}},
      {"Render",
       [&] { return AudioUnitRender(unit, &flags, &time, 1, 4, list); },
       kAudioUnitRenderSelect,
       {p(&flags), p(&time), 1, 4, p(list)}},
  };
  // The cases run in array order. Render comes after SetParameter, so the rendered samples show
  // the value set there.
  for (const auto& entry : cases)
  {
    EXPECT_EQ(entry.make(), noErr) << entry.call;
    // After each call, LastCall must show the matching selector, proving the call went through
    // Lookup.
    const TestEffectCall call = LastCall(unit);
    EXPECT_EQ(call.selector, entry.selector) << entry.call;
    for (size_t i = 0; i < entry.arguments.size(); ++i)
      EXPECT_EQ(call.arguments[i], entry.arguments[i]) << entry.call << " argument " << i;
  }
  EXPECT_EQ(samples[1][3], 0.25f); // rendered with the parameter value set above
  EXPECT_EQ(AudioUnitGetParameter(unit, 9, 0, 0, &value),
            kAudioUnitErr_InvalidParameter); // the unit's own status
  EXPECT_TRUE(AudioComponentInstanceCanDo(unit, kAudioUnitRenderSelect));
  // Selector 8 is not served by the test effect's Lookup.
  EXPECT_FALSE(AudioComponentInstanceCanDo(unit, 8));
  EXPECT_EQ(AudioComponentInstanceDispose(unit),
            noErr); // Close frees the block: the sanitizer sees a leak otherwise
}

TEST(AudioComponent, RefusesBadArgumentsBeforeReachingTheUnit)
{
  AudioComponent effect = FindTestEffect();
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(effect, &unit), noErr);
  UInt32 size = 4;
  UInt32 data = 0;
  AudioTimeStamp time{};
  // A null instance is refused with badComponentInstance before any dispatch.
  EXPECT_EQ(AudioUnitGetProperty(nullptr, 0, 0, 0, &data, &size), badComponentInstance);
  EXPECT_EQ(AudioUnitRender(nullptr, nullptr, &time, 0, 0, reinterpret_cast<AudioBufferList*>(&data)),
            badComponentInstance);
  EXPECT_EQ(AudioUnitInitialize(nullptr), badComponentInstance);
  AudioUnitSetProperty(unit, 30, 0, 0, nullptr, 0); // marks the last call
  // The array initializer makes each refused call in turn. Each must fail with kAudio_ParamError.
  const struct
  {
    const char* call;
    OSStatus status;
  } refused[] = {
      {"GetProperty without size", AudioUnitGetProperty(unit, 1, 0, 0, &data, nullptr)},
      {"GetProperty without data", AudioUnitGetProperty(unit, 1, 0, 0, nullptr, &size)},
      {"SetProperty with size but no data", AudioUnitSetProperty(unit, 1, 0, 0, nullptr, 4)},
      {"GetParameter without value", AudioUnitGetParameter(unit, 0, 0, 0, nullptr)},
      {"Render without time stamp", AudioUnitRender(unit, nullptr, nullptr, 0, 1, nullptr)},
      {"AddPropertyListener without listener", AudioUnitAddPropertyListener(unit, 1, nullptr, nullptr)},
      {"ScheduleParameters without events", AudioUnitScheduleParameters(unit, nullptr, 1)},
  };
  for (const auto& entry : refused)
    EXPECT_EQ(entry.status, kAudio_ParamError) << entry.call;
  // The last recorded call is still the marking SetProperty with id 30, so none of the refused
  // calls reached the unit.
  const TestEffectCall last = LastCall(unit);
  EXPECT_EQ(last.selector, kAudioUnitSetPropertySelect);
  EXPECT_EQ(last.arguments[0], 30u);
  EXPECT_EQ(AudioComponentInstanceNew(nullptr, &unit), kAudio_ParamError);
  EXPECT_EQ(AudioComponentInstanceNew(effect, nullptr), kAudio_ParamError);
  EXPECT_EQ(AudioComponentCopyName(nullptr, nullptr), kAudio_ParamError);
  EXPECT_EQ(AudioComponentInstanceDispose(nullptr), kAudio_ParamError);
  // The instance is disposed so it does not leak.
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

TEST(AudioComponent, BundleWithoutItsBinaryFailsToInstantiate)
{
  const AudioComponentDescription missing = {kAudioUnitType_Effect, 0x4D697373 /* 'Miss' */,
                                             TEST_MANUFACTURER, 0, 0};
  AudioComponent component = FindByName(missing, "Platform Test: no binary");
  ASSERT_NE(component, nullptr);
  int sentinel = 0;
  // The handle is preset to a non-null value, so the check below proves a failed instantiation
  // writes null.
  AudioUnit unit = reinterpret_cast<AudioUnit>(&sentinel);
  EXPECT_EQ(AudioComponentInstanceNew(component, &unit), kAudioUnitErr_InvalidFile);
  EXPECT_EQ(unit, nullptr);
}

// An in-process component that serves Initialize only and counts its Open and Close calls.
struct InProcess
{
  // mInterface is the first member, so the interface pointer passed to Open and Close as self can
  // be cast back to InProcess.
  AudioComponentPlugInInterface mInterface;
  // This field is copied from gNextOpenStatus when the factory runs, and Open returns it.
  OSStatus mOpenStatus;
};
// These counters are reset by the test before use and checked after Dispose and after a failed
// Open.
int gOpened = 0;
int gClosed = 0;
OSStatus gNextOpenStatus = noErr;

// Each call allocates a new InProcess, and its Close deletes it. Lookup serves only Initialize,
// returning -1234, and returns null for every other selector, which dispatch reports as
// badComponentSelector.
AudioComponentPlugInInterface* InProcessFactory(const AudioComponentDescription*)
{
  static const auto lookup = [](SInt16 selector) -> AudioComponentMethod
  {
    if (selector != kAudioUnitInitializeSelect)
      return nullptr;
    return reinterpret_cast<AudioComponentMethod>(+[](void*) { return OSStatus(-1234); });
  };
  // The interface fields are, in order, Open, Close, Lookup and a null reserved field.
  auto* component = new InProcess{{[](void* self, AudioComponentInstance)
                                   {
                                     ++gOpened;
                                     return static_cast<InProcess*>(self)->mOpenStatus;
                                   },
                                   [](void* self)
                                   {
                                     ++gClosed;
                                     delete static_cast<InProcess*>(self);
                                     return OSStatus(noErr);
                                   },
                                   lookup, nullptr},
                                  gNextOpenStatus};
  return &component->mInterface;
}

TEST(AudioComponent, RegisteredFactoriesComeFirstAndDispatchTheSameWay)
{
  const AudioComponentDescription description = {kAudioUnitType_Effect, 0x4D697373 /* 'Miss' */,
                                                 TEST_MANUFACTURER, 0, 0};
  UseTestComponents();
  // The component is registered with the same description as the bundle without a binary, so the
  // two compete in one search.
  AudioComponent registered = AudioComponentRegister(&description, CFSTR("in-process"), 7, InProcessFactory);
  ASSERT_NE(registered, nullptr);
  // The registered component is found before the bundle entry, which comes next.
  EXPECT_EQ(AudioComponentFindNext(nullptr, &description), registered);
  EXPECT_EQ(NameOf(AudioComponentFindNext(registered, &description)), "Platform Test: no binary");
  // Registration without a factory is refused and returns null.
  EXPECT_EQ(AudioComponentRegister(&description, CFSTR("no factory"), 1, nullptr), nullptr);

  gOpened = gClosed = 0;
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(registered, &unit), noErr);
  EXPECT_EQ(AudioUnitInitialize(unit), -1234);
  // Reset and Render have no method in Lookup, so both return badComponentSelector.
  EXPECT_EQ(AudioUnitReset(unit, 0, 0), badComponentSelector);
  AudioTimeStamp time{};
  AudioBufferList list{};
  EXPECT_EQ(AudioUnitRender(unit, nullptr, &time, 0, 0, &list), badComponentSelector);
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
  EXPECT_EQ(gOpened, 1);
  EXPECT_EQ(gClosed, 1);

  gNextOpenStatus = kAudioUnitErr_FailedInitialization; // a failed Open: Close still frees the interface
  EXPECT_EQ(AudioComponentInstanceNew(registered, &unit), kAudioUnitErr_FailedInitialization);
  EXPECT_EQ(unit, nullptr);
  // Close ran a second time even though Open failed, which freed that InProcess.
  EXPECT_EQ(gClosed, 2);
  // The default is restored for any later test in the same process.
  gNextOpenStatus = noErr;
}

TEST(AudioComponent, InstanceStorageStartsAsTheInterfaceAndCanBeReplaced)
{
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(FindTestEffect(), &unit), noErr);
  // The storage starts as the interface pointer the factory returned.
  Handle storage = GetComponentInstanceStorage(unit);
  ASSERT_NE(storage, nullptr);
  // The storage is the first argument Lookup's methods expect: calling one directly reaches the unit.
  auto getParameter = reinterpret_cast<AudioUnitGetParameterProc>(
      reinterpret_cast<AudioComponentPlugInInterface*>(storage)->Lookup(kAudioUnitGetParameterSelect));
  ASSERT_EQ(AudioUnitSetParameter(unit, 0, 0, 0, 0.5f, 0), noErr);
  float value = 0;
  EXPECT_EQ(getParameter(storage, 0, 0, 0, &value), noErr);
  EXPECT_EQ(value, 0.5f);
  int other = 0;
  // Replacing the storage only changes what GetComponentInstanceStorage returns from now on.
  SetComponentInstanceStorage(unit, reinterpret_cast<Handle>(&other));
  EXPECT_EQ(GetComponentInstanceStorage(unit), reinterpret_cast<Handle>(&other));
  // A null instance gives null storage.
  EXPECT_EQ(GetComponentInstanceStorage(nullptr), nullptr);
  AudioComponentInstanceDispose(unit);
}

// The view returns the unit it was given, so the test can see the argument passed through the
// factory unchanged.
class TestView final : public AUCocoaUIBase
{
public:
  unsigned interfaceVersion() override { return kAUCocoaUIBaseInterfaceVersion; }
  void* uiViewForAudioUnit(AudioUnit unit, NSSize) override { return unit; }
  const char* description() override { return "Test View"; }
};

TEST(AUCocoaUI, ClassesAreFoundByTheirRegisteredName)
{
  // Captureless lambdas convert to the factory function pointer type.
  const AUCocoaUIClassFactory make = [] { return static_cast<AUCocoaUIBase*>(new TestView); };
  const AUCocoaUIClassFactory other = [] { return static_cast<AUCocoaUIBase*>(nullptr); };
  EXPECT_TRUE(AUCocoaUIRegisterClass("PlatformTest_View", make));
  // Registering the same name with the same factory again succeeds. A different factory under that
  // name, or a null name, is refused.
  EXPECT_TRUE(AUCocoaUIRegisterClass("PlatformTest_View", make));
  EXPECT_FALSE(AUCocoaUIRegisterClass("PlatformTest_View", other));
  EXPECT_FALSE(AUCocoaUIRegisterClass(nullptr, make));
  // An unregistered name yields no instance.
  EXPECT_EQ(AUCocoaUICreateInstance("Unknown_View"), nullptr);
  AUCocoaUIBase* view = AUCocoaUICreateInstance("PlatformTest_View");
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->description(), "Test View");
  int unit = 0;
  EXPECT_EQ(view->uiViewForAudioUnit(reinterpret_cast<AudioUnit>(&unit), NSSize{600, 300}), &unit);
  // The caller owns the instance AUCocoaUICreateInstance returns and deletes it.
  delete view;
}

} // namespace
