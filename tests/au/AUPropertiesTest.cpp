// The property tables as a host reads and writes them: sizes, writability, scopes, elements, errors,
// the data of each property, buffers that are too small, listeners and the view factory.

#include <gtest/gtest.h>

#include <AudioToolbox/AUCocoaUIView.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AUHost.h"
#include "TestGenerator.h"

using namespace hbtest;

namespace
{
// Short names for the four scopes keep each table row on one line. The group scope is the one
// where the unit reports no elements, as the element-count read below shows.
constexpr AudioUnitScope GLOBAL = kAudioUnitScope_Global;
constexpr AudioUnitScope INPUT = kAudioUnitScope_Input;
constexpr AudioUnitScope OUTPUT = kAudioUnitScope_Output;
constexpr AudioUnitScope GROUP = kAudioUnitScope_Group;

// Converts a Core Foundation string to UTF-8 for comparison. A null string gives "", so a refused
// call that leaves the pointer null compares equal to an empty expected name.
std::string Utf8(CFStringRef string)
{
  char text[256] = "";
  if (string)
    CFStringGetCString(string, text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

// One expectation for AudioUnitGetPropertyInfo on an id, scope and element triple: the status,
// and, when the call succeeds, the byte size and writability the unit reports.
struct InfoRow
{
  AudioUnitPropertyID id;
  AudioUnitScope scope;
  AudioUnitElement element;
  OSStatus status;
  UInt32 size;
  bool writable;
  bool sizeWithError = false; // the size is reported although the call fails
};

// Lets gtest name a failing parameter by its property, scope and element in the test output.
std::ostream& operator<<(std::ostream& out, const InfoRow& row)
{
  return out << "property " << row.id << " scope " << row.scope << " element " << row.element;
}

class AUPropertyInfo : public testing::TestWithParam<InfoRow>
{
};

// What GetPropertyInfo answers, row by row of the table.
TEST_P(AUPropertyInfo, AnswersAsTheTableSays)
{
  const InfoRow& row = GetParam();
  HostedUnit unit;
  // 0xDEAD matches no size in the table, so a successful call that never writes the size fails the
  // size check.
  UInt32 size = 0xDEAD;
  Boolean writable = 2;
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit.Unit(), row.id, row.scope, row.element, &size, &writable),
            row.status);
  // On failure the size is compared only for rows marked sizeWithError, where the unit fills the
  // size and still refuses. For example, ElementName in the output scope reports 8 bytes together
  // with kAudioUnitErr_InvalidProperty.
  if (row.status == noErr || row.sizeWithError)
  {
    EXPECT_EQ(size, row.size);
  }
  // Writability is compared only on success, so the writable field of a failing row is never read.
  if (row.status == noErr)
  {
    EXPECT_EQ(writable != 0, row.writable);
  }
}

// Aliases that keep each table row short.
constexpr OSStatus OK = noErr;
constexpr OSStatus BAD_PROPERTY = kAudioUnitErr_InvalidProperty;
constexpr OSStatus BAD_ELEMENT = kAudioUnitErr_InvalidElement;

// Several properties answer differently by scope or element. ParameterInfo succeeds for element 1,
// gives BAD_ELEMENT for element 2 and BAD_PROPERTY in the input scope, consistent with the two
// parameter ids read below. ParameterList in the input scope and SupportedChannelLayoutTags in the
// global scope succeed with size 0. The id 9999 is one the unit does not know, refused as an
// invalid property.
INSTANTIATE_TEST_SUITE_P(
    Table, AUPropertyInfo,
    testing::Values(
        InfoRow{kAudioUnitProperty_ClassInfo, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_MakeConnection, INPUT, 0, OK, 16, true},
        InfoRow{kAudioUnitProperty_MakeConnection, OUTPUT, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_SampleRate, OUTPUT, 0, OK, 8, true},
        InfoRow{kAudioUnitProperty_ParameterList, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_ParameterList, INPUT, 0, OK, 0, false},
        InfoRow{kAudioUnitProperty_ParameterInfo, GLOBAL, 1, OK, 104, false},
        InfoRow{kAudioUnitProperty_ParameterInfo, GLOBAL, 2, BAD_ELEMENT, 0, false},
        InfoRow{kAudioUnitProperty_ParameterInfo, INPUT, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_FastDispatch, GLOBAL, kAudioUnitRenderSelect, BAD_ELEMENT, 0, false},
        InfoRow{kAudioUnitProperty_StreamFormat, GLOBAL, 0, OK, 40, true},
        InfoRow{kAudioUnitProperty_StreamFormat, INPUT, 0, OK, 40, true},
        InfoRow{kAudioUnitProperty_StreamFormat, INPUT, 1, BAD_ELEMENT, 0, false},
        InfoRow{kAudioUnitProperty_StreamFormat, GROUP, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_ElementCount, GROUP, 0, OK, 4, false},
        InfoRow{kAudioUnitProperty_Latency, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_Latency, INPUT, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_SupportedNumChannels, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, OK, 4, true},
        InfoRow{kAudioUnitProperty_ParameterValueStrings, GLOBAL, 0, BAD_PROPERTY, 0, false, true},
        InfoRow{kAudioUnitProperty_ParameterValueStrings, GLOBAL, 2, BAD_ELEMENT, 0, false},
        InfoRow{kAudioUnitProperty_AudioChannelLayout, OUTPUT, 0, kAudioUnitErr_InvalidPropertyValue, 0,
                false},
        InfoRow{kAudioUnitProperty_TailTime, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_BypassEffect, GLOBAL, 0, OK, 4, true},
        InfoRow{kAudioUnitProperty_BypassEffect, OUTPUT, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_LastRenderError, GLOBAL, 0, OK, 4, false},
        InfoRow{kAudioUnitProperty_SetRenderCallback, INPUT, 0, OK, 16, true},
        InfoRow{kAudioUnitProperty_SetRenderCallback, INPUT, 1, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_SetRenderCallback, OUTPUT, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_FactoryPresets, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_HostCallbacks, GLOBAL, 0, OK, 40, true},
        InfoRow{kAudioUnitProperty_CurrentPreset, GLOBAL, 0, OK, 16, true},
        InfoRow{kAudioUnitProperty_PresentPreset, GLOBAL, 0, OK, 16, true},
        InfoRow{kAudioUnitProperty_ElementName, OUTPUT, 0, BAD_PROPERTY, 8, false, true},
        InfoRow{kAudioUnitProperty_CocoaUI, GLOBAL, 0, OK, 16, false},
        InfoRow{kAudioUnitProperty_SupportedChannelLayoutTags, INPUT, 0, OK, 8, true},
        InfoRow{kAudioUnitProperty_SupportedChannelLayoutTags, GLOBAL, 0, OK, 0, false},
        InfoRow{kAudioUnitProperty_ParameterStringFromValue, INPUT, 0, OK, 24, false},
        InfoRow{kAudioUnitProperty_ParameterIDName, GLOBAL, 0, OK, 16, false},
        InfoRow{kAudioUnitProperty_ParameterClumpName, GLOBAL, 0, OK, 16, false},
        InfoRow{kAudioUnitProperty_ParameterValueFromString, GLOBAL, 0, OK, 24, false},
        InfoRow{kAudioUnitProperty_MIDIOutputCallbackInfo, GLOBAL, 0, OK, 8, false},
        InfoRow{kAudioUnitProperty_MIDIOutputCallback, GLOBAL, 0, OK, 16, true},
        InfoRow{kAudioUnitProperty_SupportsMPE, GLOBAL, 0, OK, 4, false},
        InfoRow{kMusicDeviceProperty_InstrumentCount, GLOBAL, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_OfflineRender, GLOBAL, 0, BAD_PROPERTY, 0, false},
        InfoRow{kAudioUnitProperty_ContextName, GLOBAL, 0, BAD_PROPERTY, 0, false},
        InfoRow{iplug::IPlugAU::PROPERTY_PLUG_OBJECT, GLOBAL, 0, OK, 8, false},
        InfoRow{9999, GLOBAL, 0, BAD_PROPERTY, 0, false}));

TEST(AUProperties, ReadsGiveTheUnitsConfiguration)
{
  HostedUnit unit;
  // Both slots start at 7 so that each must be overwritten. The list holds ids 0 and 1 in that
  // order. Two 4-byte ids are the 8 bytes the info table reports for ParameterList.
  AudioUnitParameterID ids[2] = {7, 7};
  ASSERT_EQ(unit.Get(kAudioUnitProperty_ParameterList, GLOBAL, 0, ids), noErr);
  EXPECT_EQ(ids[0], 0u);
  EXPECT_EQ(ids[1], 1u);

  // Two channel configurations, 1 in/1 out and 2 in/2 out. Each AUChannelInfo is two SInt16, so
  // the pair matches the 8 bytes reported for SupportedNumChannels.
  AUChannelInfo channels[2] = {};
  ASSERT_EQ(unit.Get(kAudioUnitProperty_SupportedNumChannels, GLOBAL, 0, channels), noErr);
  EXPECT_EQ(channels[0].inChannels, 1);
  EXPECT_EQ(channels[0].outChannels, 1);
  EXPECT_EQ(channels[1].inChannels, 2);
  EXPECT_EQ(channels[1].outChannels, 2);

  // Each scope's element count is read over a sentinel of 99. Global, input and output have one
  // element each and the group scope has none.
  const std::pair<AudioUnitScope, UInt32> counts[] = {{GLOBAL, 1}, {INPUT, 1}, {OUTPUT, 1}, {GROUP, 0}};
  for (const auto& [scope, count] : counts)
  {
    UInt32 elements = 99;
    ASSERT_EQ(unit.Get(kAudioUnitProperty_ElementCount, scope, 0, elements), noErr);
    EXPECT_EQ(elements, count) << "scope " << scope;
  }

  // Latency and tail time both read back as zero seconds.
  Float64 seconds = -1.;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_Latency, GLOBAL, 0, seconds), noErr);
  EXPECT_EQ(seconds, 0.);
  ASSERT_EQ(unit.Get(kAudioUnitProperty_TailTime, GLOBAL, 0, seconds), noErr);
  EXPECT_EQ(seconds, 0.);

  // Both the input and output scopes list the same two layout tags, mono then stereo, matching the
  // two channel configurations.
  for (AudioUnitScope scope : {INPUT, OUTPUT})
  {
    AudioChannelLayoutTag tags[2] = {};
    ASSERT_EQ(unit.Get(kAudioUnitProperty_SupportedChannelLayoutTags, scope, 0, tags), noErr);
    EXPECT_EQ(tags[0], kAudioChannelLayoutTag_Mono);
    EXPECT_EQ(tags[1], kAudioChannelLayoutTag_Stereo);
  }

  AudioStreamBasicDescription format{};
  // The output bus's default format: 44.1 kHz, linear PCM, 32 bits per channel, 2 channels.
  ASSERT_EQ(unit.Get(kAudioUnitProperty_StreamFormat, OUTPUT, 0, format), noErr);
  EXPECT_EQ(format.mSampleRate, 44100.);
  EXPECT_EQ(format.mFormatID, kAudioFormatLinearPCM);
  EXPECT_EQ(format.mFormatFlags, 0x29u);
  EXPECT_EQ(format.mChannelsPerFrame, 2u); // the bus's own count until the host sets one
  EXPECT_EQ(format.mBitsPerChannel, 32u);

  // The same variable takes three reads in turn. Each read asserts success before its value is
  // compared, and the default slice maximum is 512 frames.
  UInt32 value = 99;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, value), noErr);
  EXPECT_EQ(value, 512u);
  ASSERT_EQ(unit.Get(kAudioUnitProperty_SupportsMPE, GLOBAL, 0, value), noErr);
  EXPECT_EQ(value, 0u);
  ASSERT_EQ(unit.Get(kAudioUnitProperty_BypassEffect, GLOBAL, 0, value), noErr);
  EXPECT_EQ(value, 0u);
}

TEST(AUProperties, ObjectsHandedOutBelongToTheHost)
{
  HostedUnit unit;
  CFArrayRef presets = nullptr;
  // Factory presets come back as a CFArray that the caller owns, hence the CFRelease that follows.
  ASSERT_EQ(unit.Get(kAudioUnitProperty_FactoryPresets, GLOBAL, 0, presets), noErr);
  EXPECT_EQ(CFArrayGetCount(presets), 0); // the one uninitialised slot was pruned at open
  CFRelease(presets);

  // -5 and nullptr are sentinels. The present preset reads as number 0 with an empty name, and
  // that name is still an object the host must release.
  AUPreset current{-5, nullptr};
  ASSERT_EQ(unit.Get(kAudioUnitProperty_PresentPreset, GLOBAL, 0, current), noErr);
  EXPECT_EQ(current.presetNumber, 0);
  EXPECT_EQ(Utf8(current.presetName), "");
  CFRelease(current.presetName);

  CFArrayRef outputs = nullptr;
  // The MIDI output info is an owned array holding a single output name, "midiOut".
  ASSERT_EQ(unit.Get(kAudioUnitProperty_MIDIOutputCallbackInfo, GLOBAL, 0, outputs), noErr);
  ASSERT_EQ(CFArrayGetCount(outputs), 1);
  EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(outputs, 0))), "midiOut");
  CFRelease(outputs);

  AUMIDIOutputCallbackStruct midiOut{};
  // The info table marks MIDIOutputCallback writable, yet reading it is refused as an invalid
  // property.
  EXPECT_EQ(unit.Get(kAudioUnitProperty_MIDIOutputCallback, GLOBAL, 0, midiOut), BAD_PROPERTY);

  // Element names exist only for element 0 of the input and output scopes. Element 1 gives
  // BAD_ELEMENT and the global scope an invalid-scope error. Both failures leave name null, which
  // Utf8 turns into "".
  const struct
  {
    AudioUnitScope scope;
    AudioUnitElement element;
    OSStatus status;
    const char* name;
  } names[] = {{INPUT, 0, noErr, "Input"},
               {OUTPUT, 0, noErr, "Output"},
               {INPUT, 1, BAD_ELEMENT, ""},
               {GLOBAL, 0, kAudioUnitErr_InvalidScope, ""}};
  for (const auto& row : names)
  {
    CFStringRef name = nullptr;
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ElementName, row.scope, row.element, name), row.status);
    EXPECT_EQ(Utf8(name), row.name);
    // Only a successful read hands over a string; a failure leaves name null, so there is nothing
    // to release.
    if (name)
      CFRelease(name);
  }
}

TEST(AUProperties, CocoaUINamesTheViewFactoryInTheBundle)
{
  HostedUnit unit;
  AudioUnitCocoaViewInfo info{};
  // The info names the bundle URL and one view class, and the test takes ownership of both.
  ASSERT_EQ(unit.Get(kAudioUnitProperty_CocoaUI, GLOBAL, 0, info), noErr);
  char path[1024] = "";
  // Converts the bundle URL to a file system path. Passing true resolves the URL against its base
  // first, and the call fails if the path does not fit in 1024 bytes.
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(info.mCocoaAUViewBundleLocation, true,
                                               reinterpret_cast<UInt8*>(path), sizeof(path)));
  EXPECT_EQ(std::string(path), std::string(HB_BUNDLE_SEARCH_PATH) + "/Harrowbinder.component");
  EXPECT_EQ(Utf8(info.mCocoaAUViewClass[0]), "Harrowbinder_View");

  // The factory is created from the class name the property reported, so the name and the factory
  // must agree.
  AUCocoaUIBase* factory = AUCocoaUICreateInstance(Utf8(info.mCocoaAUViewClass[0]).c_str());
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->interfaceVersion(), 0u);
  EXPECT_STREQ(factory->description(), "Harrowbinder View");
  // Our unit's editor opens (headless when there is no display); a unit that is not ours gets none.
  EXPECT_NE(factory->uiViewForAudioUnit(unit.Unit(), NSSize{600, 300}), nullptr);
  // A unit of another component, the test generator, must be given no view by this factory.
  HostedUnit generator(TestGeneratorComponent(true));
  EXPECT_EQ(factory->uiViewForAudioUnit(generator.Unit(), NSSize{600, 300}), nullptr);
  // The factory and the two CF objects from the info struct are freed here. Only index 0 of the
  // class array is released, because that is the only slot the test read.
  delete factory;
  CFRelease(info.mCocoaAUViewBundleLocation);
  CFRelease(info.mCocoaAUViewClass[0]);
}

// A read never writes past the size the host declares; a short buffer is refused untouched.
TEST(AUProperties, ShortBuffersAreRefusedUntouched)
{
  HostedUnit unit;
  // Each row gives a size short of what the property needs, against the info table's sizes.
  // SampleRate gets 4 of 8 bytes, StreamFormat 36 of 40, ParameterInfo 100 of 104, CocoaUI 8 of 16
  // and ParameterIDName 12 of 16.
  const struct
  {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    UInt32 size;
  } rows[] = {{kAudioUnitProperty_SampleRate, GLOBAL, 4},
              {kAudioUnitProperty_ParameterList, GLOBAL, 4},
              {kAudioUnitProperty_ParameterInfo, GLOBAL, 100},
              {kAudioUnitProperty_StreamFormat, OUTPUT, 36},
              {kAudioUnitProperty_SupportedNumChannels, GLOBAL, 4},
              {kAudioUnitProperty_ClassInfo, GLOBAL, 4},
              {kAudioUnitProperty_CocoaUI, GLOBAL, 8},
              {kAudioUnitProperty_PresentPreset, GLOBAL, 8},
              {kAudioUnitProperty_ParameterIDName, GLOBAL, 12},
              {iplug::IPlugAU::PROPERTY_PLUG_OBJECT, GLOBAL, 4}};
  for (const auto& row : rows)
  {
    // 128 bytes of 0xA5, larger than every requested size, so a write anywhere, even past the
    // declared size, stays inside the buffer and lowers the count.
    std::vector<unsigned char> buffer(128, 0xA5);
    UInt32 size = row.size;
    EXPECT_EQ(AudioUnitGetProperty(unit.Unit(), row.id, row.scope, 0, buffer.data(), &size),
              kAudioUnitErr_InvalidPropertyValue)
        << "property " << row.id;
    // The size is in-out, and a refusal must leave the host's declared value unchanged.
    EXPECT_EQ(size, row.size);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xA5), 128) << "property " << row.id;
  }
}

// A property the host can set but not read, or one asked for in a scope where it cannot be read, is
// refused with data as well; the buffer and the size stay as they were, whatever the buffer's size.
// A success would make a host release a string the unit never wrote.
TEST(AUProperties, ReadsOfWhatCannotBeReadAreRefusedUntouched)
{
  HostedUnit unit;
  // The first four properties are ones the host sets. The last four are parameter name and string
  // conversions asked for in a scope the unit refuses with kAudioUnitErr_InvalidScope.
  // ParameterStringFromValue answers GetPropertyInfo in the input scope, yet a read there is
  // refused.
  const struct
  {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    OSStatus status;
  } rows[] = {{kAudioUnitProperty_MakeConnection, INPUT, kAudioUnitErr_InvalidProperty},
              {kAudioUnitProperty_SetRenderCallback, INPUT, kAudioUnitErr_InvalidProperty},
              {kAudioUnitProperty_HostCallbacks, GLOBAL, kAudioUnitErr_InvalidProperty},
              {kAudioUnitProperty_MIDIOutputCallback, GLOBAL, kAudioUnitErr_InvalidProperty},
              {kAudioUnitProperty_ParameterStringFromValue, INPUT, kAudioUnitErr_InvalidScope},
              {kAudioUnitProperty_ParameterIDName, OUTPUT, kAudioUnitErr_InvalidScope},
              {kAudioUnitProperty_ParameterClumpName, INPUT, kAudioUnitErr_InvalidScope},
              {kAudioUnitProperty_ParameterValueFromString, GROUP, kAudioUnitErr_InvalidScope}};
  for (const auto& row : rows)
    for (const UInt32 capacity : {3u, 128u})
    {
      std::vector<unsigned char> buffer(128, 0xA5);
      UInt32 size = capacity;
      EXPECT_EQ(AudioUnitGetProperty(unit.Unit(), row.id, row.scope, 0, buffer.data(), &size), row.status)
          << "property " << row.id << ", " << capacity << " bytes";
      EXPECT_EQ(size, capacity) << "property " << row.id;
      EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xA5), 128) << "property " << row.id;
    }
}

TEST(AUProperties, WritesAreStoredOrRefused)
{
  HostedUnit unit;
  // 48000 is stored and read back. Zero, negative, NaN and infinite rates are each refused with an
  // invalid-value status, and the stored rate remains 48000.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_SampleRate, GLOBAL, 0, 48000.), noErr);
  Float64 rate = 0.;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_SampleRate, GLOBAL, 0, rate), noErr);
  EXPECT_EQ(rate, 48000.);
  for (Float64 bad : std::initializer_list<Float64>{0., -44100., NAN, INFINITY})
    EXPECT_EQ(unit.Set(kAudioUnitProperty_SampleRate, GLOBAL, 0, bad), kAudioUnitErr_InvalidPropertyValue)
        << bad;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_SampleRate, GLOBAL, 0, rate), noErr);
  EXPECT_EQ(rate, 48000.);

  // Up to 2^20 frames: a host's garbage must not size buffers of gigabytes.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, UInt32{1u << 20}), noErr);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, UInt32{1024}), noErr);
  // The refused values are zero, one past the cap (1048577) and two huge values. After them the
  // last accepted value, 1024, is still read back.
  for (UInt32 bad : {0u, (1u << 20) + 1, 0x7fffffffu, 0xffffffffu})
    EXPECT_EQ(unit.Set(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, bad),
              kAudioUnitErr_InvalidPropertyValue)
        << bad;
  UInt32 frames = 0;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, frames), noErr);
  EXPECT_EQ(frames, 1024u);

  // A refused format leaves the bus with the one it had.
  ASSERT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, INPUT, 0, FloatFormat(48000., 1)), noErr);
  // Zero and three channels are both refused, as an invalid property rather than an invalid value.
  // The 96 kHz rate they carry is not applied either, so the read still shows 48 kHz mono.
  for (UInt32 channels : {0u, 3u})
    EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, INPUT, 0, FloatFormat(96000., channels)),
              BAD_PROPERTY)
        << channels;
  AudioStreamBasicDescription format{};
  ASSERT_EQ(unit.Get(kAudioUnitProperty_StreamFormat, INPUT, 0, format), noErr);
  EXPECT_EQ(format.mChannelsPerFrame, 1u);
  EXPECT_EQ(format.mSampleRate, 48000.);

  // Bypass reads back the value written.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, GLOBAL, 0, UInt32{1}), noErr);
  UInt32 bypassed = 0;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_BypassEffect, GLOBAL, 0, bypassed), noErr);
  EXPECT_EQ(bypassed, 1u);

  // Writable but not readable, and the reverse.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_OfflineRender, GLOBAL, 0, UInt32{1}), noErr);
  // OfflineRender is refused by GetPropertyInfo, yet a write is accepted and reaches the plug-in's
  // offline flag. Latency can be read but not written, and HostCallbacks can be written only in
  // the global scope.
  EXPECT_TRUE(unit.Plug()->IsRenderingOffline());
  EXPECT_EQ(unit.Set(kAudioUnitProperty_Latency, GLOBAL, 0, 0.5), BAD_PROPERTY);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_HostCallbacks, INPUT, 0, HostCallbackInfo{}), BAD_PROPERTY);

  // The context name reaches the plug-in as its track name.
  ASSERT_EQ(unit.Set(kAudioUnitProperty_ContextName, GLOBAL, 0, CFSTR("Track 7")), noErr);
  WDL_String trackName;
  unit.Plug()->GetTrackName(trackName);
  EXPECT_STREQ(trackName.Get(), "Track 7");

  // Data too short for the property, or none.
  EXPECT_EQ(AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_SampleRate, GLOBAL, 0, &rate, 4),
            kAudioUnitErr_InvalidPropertyValue);
  // Null data with zero size is also refused as an invalid value, not as a bad property.
  EXPECT_EQ(AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_StreamFormat, INPUT, 0, nullptr, 0),
            kAudioUnitErr_InvalidPropertyValue);
}

// Records every listener call so the test can check order and arguments. Proc appends the property
// id and keeps the last unit and element it saw.
struct ListenerLog
{
  std::vector<AudioUnitPropertyID> ids;
  AudioUnit unit = nullptr;
  AudioUnitElement element = 99;

  static void Proc(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope,
                   AudioUnitElement element)
  {
    auto* log = static_cast<ListenerLog*>(refCon);
    log->ids.push_back(id);
    log->unit = unit;
    log->element = element;
  }
  // Forwards to Proc, but as a distinct function pointer, so the unit treats it as a separate
  // listener for the same property and user data.
  static void OtherProc(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                        AudioUnitElement element)
  {
    Proc(refCon, unit, id, scope, element);
  }
};

TEST(AUProperties, ListenersHearEveryWriteEvenARefusedOne)
{
  HostedUnit unit;
  ListenerLog log;
  ASSERT_EQ(
      AudioUnitAddPropertyListener(unit.Unit(), kAudioUnitProperty_StreamFormat, ListenerLog::Proc, &log),
      noErr);
  // The same property, function and user data registered a second time. The add reports success,
  // yet the log shows only one call per StreamFormat write.
  ASSERT_EQ(
      AudioUnitAddPropertyListener(unit.Unit(), kAudioUnitProperty_StreamFormat, ListenerLog::Proc, &log),
      noErr);
  ASSERT_EQ(AudioUnitAddPropertyListener(unit.Unit(), kAudioUnitProperty_SampleRate, ListenerLog::Proc, &log),
            noErr);

  // Four writes: an accepted format, a refused format, a refused rate and a bypass change.
  // Listeners fire for all three StreamFormat and SampleRate writes, whether accepted or refused,
  // giving StreamFormat twice and SampleRate once.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, INPUT, 0, FloatFormat(44100., 2)), noErr);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, INPUT, 0, FloatFormat(44100., 3)), BAD_PROPERTY);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_SampleRate, GLOBAL, 0, -1.), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, GLOBAL, 0, UInt32{0}), noErr); // nobody listens
  const std::vector<AudioUnitPropertyID> expected{
      kAudioUnitProperty_StreamFormat, kAudioUnitProperty_StreamFormat, kAudioUnitProperty_SampleRate};
  EXPECT_EQ(log.ids, expected); // the duplicate registration was ignored
  EXPECT_EQ(log.unit, unit.Unit());
  // The listener sees the element of the writes, 0, over its initial 99.
  EXPECT_EQ(log.element, 0u);

  // One removal takes the single registration away; removal by user data compares the data too.
  log.ids.clear();
  // Removing with the same user data drops the StreamFormat listener. Removing the SampleRate
  // listener with null user data matches nothing, because it was added with &log, so the later
  // rate write is still logged.
  ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(unit.Unit(), kAudioUnitProperty_StreamFormat,
                                                        ListenerLog::Proc, &log),
            noErr);
  ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(unit.Unit(), kAudioUnitProperty_SampleRate,
                                                        ListenerLog::Proc, nullptr),
            noErr);
  unit.Set(kAudioUnitProperty_StreamFormat, INPUT, 0, FloatFormat(44100., 2));
  unit.Set(kAudioUnitProperty_SampleRate, GLOBAL, 0, 48000.);
  EXPECT_EQ(log.ids, std::vector<AudioUnitPropertyID>{kAudioUnitProperty_SampleRate});

  // Same property, another function: a second listener.
  log.ids.clear();
  ASSERT_EQ(
      AudioUnitAddPropertyListener(unit.Unit(), kAudioUnitProperty_SampleRate, ListenerLog::OtherProc, &log),
      noErr);
  // With both Proc and OtherProc on SampleRate, one write produces two log entries.
  unit.Set(kAudioUnitProperty_SampleRate, GLOBAL, 0, 48000.);
  EXPECT_EQ(log.ids.size(), 2u);
}
} // namespace
