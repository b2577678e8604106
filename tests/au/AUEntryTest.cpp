// Finding, creating and destroying the effect through the platform, both entries' selector tables,
// the lifecycle selectors and host identification.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <vector>

#include "AUHost.h"
#include "TestGenerator.h"

using namespace hbtest;

namespace
{
// The buffer starts empty and holds 255 bytes of text plus the terminator; the tests compare the
// result with short expected names.
std::string Utf8(CFStringRef string)
{
  char text[256] = "";
  CFStringGetCString(string, text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

// The older component entry, called as a component manager would: argument i in slot i + 1.
class OlderEntry
{
public:
  using Entry = ComponentResult (*)(ComponentParameters*, void*);

  // mEntry stays null if the binary does not load or does not export the symbol, and Loaded
  // reports which happened.
  OlderEntry()
  {
    void* binary = dlopen(BundleBinaryPath(), RTLD_NOW | RTLD_LOCAL);
    mEntry = binary ? reinterpret_cast<Entry>(dlsym(binary, "Harrowbinder_Entry")) : nullptr;
  }

  // Slot 0 holds the instance and each argument takes the next long-sized slot, so arguments
  // occupy slots 1 and up, in the order the selector's call declares them.
  template <class... Args>
  ComponentResult Call(SInt16 what, ComponentInstance instance, void* storage, Args... args)
  {
    std::vector<long> slots{reinterpret_cast<long>(instance)};
    (slots.push_back(Slot(args)), ...);
    // The parameters run past the fixed header, so the block is sized as the header's offset plus
    // every slot.
    std::vector<char> block(offsetof(ComponentParameters, params) + slots.size() * sizeof(long));
    auto* params = reinterpret_cast<ComponentParameters*>(block.data());
    params->what = what;
    // paramSize counts the argument bytes but not the instance slot. With 8-byte longs, a can-do
    // call with one selector gives 2 slots and a paramSize of 8; the UInt8 caps it at 255.
    params->paramSize = static_cast<UInt8>(slots.size() * sizeof(long) - sizeof(long));
    std::memcpy(block.data() + offsetof(ComponentParameters, params), slots.data(),
                slots.size() * sizeof(long));
    return mEntry(params, storage);
  }

  bool Loaded() const { return mEntry != nullptr; }

private:
  // Copies the value's bytes into the start of a zeroed slot without converting them, so a float
  // such as 5.5f arrives as its bit pattern. T must be no larger than a long.
  template <class T> static long Slot(T value)
  {
    long slot = 0;
    std::memcpy(&slot, &value, sizeof(T));
    return slot;
  }

  Entry mEntry = nullptr;
};
} // namespace

// Checks that the platform's description, version and display name match what the bundle declares.
TEST(AUEntry, TheBundleAnnouncesTheComponent)
{
  AudioComponent component = FindHarrowbinder();
  ASSERT_NE(component, nullptr);
  AudioComponentDescription description{};
  ASSERT_EQ(AudioComponentGetDescription(component, &description), noErr);
  EXPECT_EQ(description.componentType, CODE_AUFX);
  EXPECT_EQ(description.componentSubType, CODE_IE5I);
  EXPECT_EQ(description.componentManufacturer, 0x56756461u); // 'Vuda'
  UInt32 version = 0;
  ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
  EXPECT_EQ(version, 0x00010000u);
  CFStringRef name = nullptr;
  ASSERT_EQ(AudioComponentCopyName(component, &name), noErr);
  EXPECT_EQ(Utf8(name), "QRVL_SOUND: Harrowbinder");
  CFRelease(name);
}

TEST(AUEntry, LookupServesExactlyTheSelectorTable)
{
  HostedUnit unit;
  ASSERT_EQ(unit.OpenStatus(), noErr);
  const std::set<SInt16> served{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18};
  // Every selector in the range must be answered by membership in served. Both a missing selector
  // and an extra one fail.
  for (SInt16 selector = -4; selector <= 0x106; ++selector)
    EXPECT_EQ(AudioComponentInstanceCanDo(unit.Unit(), selector) != 0, served.count(selector) == 1)
        << "selector " << selector;
}

// Each instance is changed in a different way, and the other instance must still show its
// defaults: a drive of 0 and a rate of 44100.
TEST(AUEntry, InstancesKeepTheirOwnState)
{
  HostedUnit a;
  HostedUnit b;
  ASSERT_EQ(AudioUnitSetParameter(a.Unit(), 1, kAudioUnitScope_Global, 0, 30.f, 0), noErr);
  ASSERT_EQ(b.Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 96000.), noErr);
  AudioUnitParameterValue drive = -1.f;
  ASSERT_EQ(AudioUnitGetParameter(b.Unit(), 1, kAudioUnitScope_Global, 0, &drive), noErr);
  EXPECT_EQ(drive, 0.f);
  Float64 rate = 0.;
  ASSERT_EQ(a.Get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), noErr);
  EXPECT_EQ(rate, 44100.);
}

TEST(AUEntry, InitializeChecksTheConnectedChannelCounts)
{
  const struct
  {
    UInt32 in, out;
    OSStatus expected;
  } rows[] = {{1, 1, noErr}, {2, 2, noErr}, {2, 1, badComponentSelector}, {1, 2, badComponentSelector}};
  for (const auto& row : rows)
  {
    HostedUnit unit;
    // Before Initialize a bus format is judged alone, so every count of a configuration is accepted.
    ASSERT_EQ(
        unit.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, FloatFormat(44100., row.in)),
        noErr);
    ASSERT_EQ(
        unit.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, FloatFormat(44100., row.out)),
        noErr);
    EXPECT_EQ(AudioUnitInitialize(unit.Unit()), row.expected) << row.in << "-" << row.out;
  }
}

TEST(AUEntry, TheHostIsIdentifiedFromTheMainBundleAtInitialize)
{
  // The test's folder holds the Info.plist of a host identified as "org.example.ardour", version 12.3.4.
  HostedUnit unit;
  iplug::IPlugAU* plug = unit.Plug();
  ASSERT_NE(plug, nullptr);
  // The host stays unknown until Initialize reads the main bundle.
  EXPECT_EQ(plug->GetHost(), iplug::kHostUninit);
  ASSERT_EQ(AudioUnitInitialize(unit.Unit()), noErr);
  EXPECT_EQ(plug->GetHost(), iplug::kHostArdour);
  // The version packs major, minor and bug into bytes: 12 << 16 | 3 << 8 | 4 gives 0x0C0304.
  EXPECT_EQ(plug->GetHostVersion(false), 0x0C0304);
}

TEST(AUEntry, AHostThatNamesItselfFirstIsNotRenamed)
{
  HostedUnit unit;
  // The fields are in the order nonRelRev, stage, minorAndBugRev, majorRev. So 0x23 carries minor
  // 2 and bug 3 in its nibbles, and the expected value is (11 << 16) | (2 << 8) | 3.
  const AUHostIdentifier identifier{CFSTR("Live 11"), AUNumVersion{0, 0, 0x23, 11}};
  ASSERT_EQ(unit.Set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, identifier), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit.Unit()), noErr);
  EXPECT_EQ(unit.Plug()->GetHost(), iplug::kHostLive);
  EXPECT_EQ(unit.Plug()->GetHostVersion(false), (11 << 16) | (2 << 8) | 3);
}

TEST(AUEntry, OlderEntryOpensAnswersAndCloses)
{
  OlderEntry entry;
  ASSERT_TRUE(entry.Loaded());
  // A generator instance lends its instance record: the entry keeps the effect in its storage.
  HostedUnit lender(TestGeneratorComponent(false));
  ComponentInstance instance = lender.Unit();
  // The lender's own storage is saved here and put back at the end, so the generator is disposed
  // with its own record.
  const Handle lenderStorage = GetComponentInstanceStorage(instance);
  // Open is called with no storage. Afterwards the instance's storage holds the effect, and that
  // storage is passed to every later call.
  ASSERT_EQ(entry.Call(kComponentOpenSelect, instance, nullptr), noErr);
  void* plug = GetComponentInstanceStorage(instance);
  ASSERT_NE(plug, static_cast<void*>(lenderStorage));

  // Can-do answers for selectors 1 to 17, then 18 (served nevertheless) and a few others.
  const int canDo[] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0};
  for (SInt16 selector = 1; selector <= 18; ++selector)
    EXPECT_EQ(entry.Call(kComponentCanDoSelect, instance, plug, selector), canDo[selector - 1]) << selector;
  for (SInt16 selector : {SInt16(0), SInt16(19), SInt16(-1), SInt16(0x101)})
    EXPECT_EQ(entry.Call(kComponentCanDoSelect, instance, plug, selector), 0) << selector;
  EXPECT_EQ(entry.Call(kComponentVersionSelect, instance, plug), 0x00010000);

  Float64 rate = 0.;
  UInt32 size = sizeof(rate);
  // The arguments follow AudioUnitGetProperty's order after the instance, and pointers travel as
  // slot values.
  EXPECT_EQ(entry.Call(kAudioUnitGetPropertySelect, instance, plug, UInt32{kAudioUnitProperty_SampleRate},
                       UInt32{kAudioUnitScope_Global}, UInt32{0}, static_cast<void*>(&rate), &size),
            noErr);
  EXPECT_EQ(rate, 44100.);
  EXPECT_EQ(entry.Call(kAudioUnitSetParameterSelect, instance, plug, UInt32{0},
                       UInt32{kAudioUnitScope_Global}, UInt32{0}, AudioUnitParameterValue{5.5f}, UInt32{0}),
            noErr);
  AudioUnitParameterValue gain = 0.f;
  EXPECT_EQ(entry.Call(kAudioUnitGetParameterSelect, instance, plug, UInt32{0},
                       UInt32{kAudioUnitScope_Global}, UInt32{0}, &gain),
            noErr);
  EXPECT_EQ(gain, 5.5f);
  EXPECT_EQ(entry.Call(kAudioUnitRemovePropertyListenerWithUserDataSelect, instance, plug, UInt32{2},
                       static_cast<void*>(nullptr), static_cast<void*>(nullptr)),
            noErr);

  // A render without a buffer list, which the platform's AudioUnitRender would not pass on.
  AudioTimeStamp timeStamp{};
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  // A null flags pointer is passed along with the null list; the status expected is the parameter
  // error, not a crash.
  EXPECT_EQ(entry.Call(kAudioUnitRenderSelect, instance, plug,
                       static_cast<AudioUnitRenderActionFlags*>(nullptr), &timeStamp, UInt32{0}, UInt32{64},
                       static_cast<AudioBufferList*>(nullptr)),
            kAudio_ParamError);

  // Selectors the entry does not serve must be refused with badComponentSelector.
  for (SInt16 selector :
       {SInt16(8), SInt16(12), SInt16(13), SInt16(19), SInt16(0x101), SInt16(0x102), SInt16(0x200)})
    EXPECT_EQ(entry.Call(selector, instance, plug), badComponentSelector) << selector;
  EXPECT_EQ(entry.Call(kComponentCloseSelect, instance, plug), noErr);
  // Restored after Close so the lender no longer points at the closed effect's storage.
  SetComponentInstanceStorage(instance, lenderStorage);
}
