/*
 * Exercises IByteChunk and the IPluginBase layer through TestPlugin and the local MixedPlugin:
 * byte encoding and bounds-checked reads, identity and version strings, host-name lookup, state
 * chunks, preset slots and banks, source dumps, base64, and parameter-range and group helpers.
 * Each test builds its own plugin, drives it through public calls and checks the resulting values,
 * names, sizes or recorded mCalls notifications. State is one double per parameter in index order.
 * Chunks are therefore built with Doubles, and byte counts follow from 8 bytes per value. Dump
 * tests write into a ScratchFolder and compare the text that ReadFile brings back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ScratchFolder.h"
#include "TestPlugin.h"

using namespace iplug;

namespace
{
// Reads the whole file through its stream buffer, so the dump tests compare exact text including
// every newline.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds a chunk shaped like a serialised state, one 8-byte double per value, so {0., 12.} gives
// 16 bytes.
IByteChunk Doubles(std::initializer_list<double> values)
{
  IByteChunk chunk;
  for (double v : values)
    chunk.AppendValue(v);
  return chunk;
}

// Bool, enum and double parameters, for the dumps and the preset argument rules.
struct MixedPlugin : TestPlugin
{
  // Three parameters and four preset slots; the bool comes first, the enum second and the double
  // last, so the variadic preset calls below pass int, int, double in that order.
  MixedPlugin() : TestPlugin(MakeConfig(3, 4), false)
  {
    ParamAt(0)->InitBool("On", true);
    ParamAt(1)->InitEnum("Mode", 2, {"A", "B", "C"});
    ParamAt(2)->InitDouble("Mix", 0.5, 0., 1., 0.01);
  }
};
} // namespace

TEST(IByteChunk, ValuesStringsAndShortReads)
{
  IByteChunk chunk;
  // AppendValue returns the chunk's new total size, not the bytes just written: 4 after one int32.
  EXPECT_EQ(chunk.AppendValue(int32_t{7}), 4);
  // A string is stored as a 4-byte length and then its characters, so the size becomes 4 + 4 + 3 =
  // 11.
  EXPECT_EQ(chunk.AppendString("abc"), 11);
  EXPECT_EQ(chunk.AppendValue(2.5), 19);
  const uint8_t expected[] = {7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, sizeof(expected)), 0); // little-endian, no terminator

  int32_t i = 0;
  WDL_String s;
  double d = 0.;
  // Each read returns the position just after what it consumed, so the calls chain by handing that
  // position on.
  int pos = chunk.ReadValue(i, 0);
  pos = chunk.ReadString(s, pos);
  pos = chunk.ReadValue(d, pos);
  EXPECT_EQ(pos, chunk.Size());
  EXPECT_EQ(i, 7);
  EXPECT_STREQ(s.Get(), "abc");
  EXPECT_EQ(d, 2.5);

  d = -1.;
  EXPECT_EQ(chunk.ReadValue(d, 12), -1); // 7 bytes left for 8
  EXPECT_EQ(d, -1.);                     // unchanged
  EXPECT_EQ(chunk.ReadValue(d, -1), -1); // a failed chain stays failed
  EXPECT_EQ(chunk.ReadValue(d, 1000), -1);

  IByteChunk lying;
  lying.AppendValue(int32_t{1000}); // a length that runs past the end
  lying.AppendString("xy");
  // The stored length of 1000 exceeds the 6 bytes that follow it, so ReadString returns -1 instead
  // of reading past the end.
  EXPECT_EQ(lying.ReadString(s, 0), -1);
  IByteChunk negative;
  negative.AppendValue(int32_t{-5});
  // A negative stored length is refused the same way.
  EXPECT_EQ(negative.ReadString(s, 0), -1);

  IByteChunk copy;
  copy.AppendChunk(chunk);
  EXPECT_TRUE(copy.IsEqual(chunk));
  copy.Clear();
  EXPECT_EQ(copy.Size(), 0);
  // A null source is refused with -1.
  EXPECT_EQ(copy.AppendBytes(nullptr, 4), -1);
  // Resize returns the new size, and the test expects the grown bytes to read as zero.
  EXPECT_EQ(copy.Resize(3), 3);
  EXPECT_EQ(copy.GetData()[2], 0);
}

TEST(IPluginBase, IdentityAndVersions)
{
  TestPlugin p;
  EXPECT_STREQ(p.GetPluginName(), "Harrowbinder");
  EXPECT_STREQ(p.GetMfrName(), "QRVL_SOUND");
  EXPECT_EQ(p.GetUniqueID(), 0x49653569);
  EXPECT_EQ(p.GetHost(), kHostUninit);
  // The packed form puts major, minor and patch in separate bytes, so 1.0.0 is 0x010000 = 65536.
  // The decimal form is major × 10000 + minor × 100 + patch, giving 10000.
  EXPECT_EQ(p.GetPluginVersion(false), 65536);
  EXPECT_EQ(p.GetPluginVersion(true), 10000);
  WDL_String s;
  p.GetPluginVersionStr(s);
  EXPECT_STREQ(s.Get(), "v1.0.0");
  EXPECT_STREQ(p.GetAPIStr(), "AU");
  // Only hours and minutes of the time argument appear: 12:34:56 becomes 12:34.
  p.GetBuildInfoStr(s, "Jan  1 2024", "12:34:56");
  EXPECT_STREQ(s.Get(), "v1.0.0 AU (x86-64), built on Jan  1 2024 at 12:34");

  EXPECT_EQ(p.GetEditorWidth(), 600);
  EXPECT_EQ(p.GetMinWidth(), 300);
  EXPECT_EQ(p.GetMaxWidth(), 1200);
  EXPECT_EQ(p.GetMinHeight(), 150);
  EXPECT_EQ(p.PresetCount(), 1);
  // An uninitialised slot reports the name "empty".
  EXPECT_STREQ(p.GetPresetName(0), "empty");

  const struct
  {
    const char* text;
    int version;
  } versions[] = {{"12.3.4", 0x0C0304},  {"10.5", 0x0A0500}, {"", 0},
                  {"1.300.2", 0x012C02}, {"7", 0x070000},    {"3.2b1", 0x030200},
                  {"1,2,3", 0x010000},   {"4..5", 0x040000}};
  // Fields pack one byte each. In 1.300.2 only the low byte of 300 (0x2C) survives, giving
  // 0x012C02. A field stops at a non-digit (3.2b1 → 3.2.0). A comma or an empty field ends the
  // version (1,2,3 and 4..5). Missing fields count as 0.
  for (const auto& v : versions)
    EXPECT_EQ(IPluginBase::ParseVersionString(v.text), v.version) << v.text;
}

TEST(IPluginBase, HostTableOrder)
{
  // Every entry, in the order tried; a name reaches its own entry before any later one.
  const struct
  {
    int host;
    const char* name;
  } table[] = {{1, "reaper"},         {2, "protools"},
               {3, "cubase"},         {4, "nuendo"},
               {5, "cakewalk"},       {6, "vegas"},
               {7, "fruity"},         {8, "samplitude"},
               {9, "live"},           {10, "tracktion"},
               {11, "ntracks"},       {12, "melodyne"},
               {13, "vstmanlib"},     {14, "aulab"},
               {15, "forte"},         {16, "chainer"},
               {17, "audition"},      {18, "orion"},
               {19, "bias"},          {20, "sawstudio"},
               {21, "logic"},         {22, "garageband"},
               {23, "digital"},       {25, "audiomulch"},
               {26, "presonus"},      {27, "vst3plugintesthost"},
               {28, "ardour"},        {29, "renoise"},
               {30, "openmpt"},       {32, "wavelab elements"},
               {31, "wavelab"},       {33, "twistedwave"},
               {34, "bitwig studio"}, {36, "reason"},
               {37, "gwvst"},         {38, "waveform"},
               {39, "audacity"},      {40, "acoustica"},
               {41, "plugindoctor"},  {42, "izotope rx"},
               {43, "savihost"},      {44, "blue cat's vst host"},
               {24, "standalone"},    {35, "www"}};
  // Each name yields its own number, so no earlier entry captures it first; "wavelab elements"
  // sits before "wavelab" so that the longer name wins.
  for (const auto& entry : table)
    EXPECT_EQ(LookUpHost(entry.name), entry.host) << entry.name;

  const struct
  {
    const char* name;
    int host;
  } names[] = {{"Logic Pro", 21},  {"Live 11", 9}, {"WaveLab Elements 11", 32}, {"WaveLab Pro", 31},
               {"Mystery DAW", 0}, {"", 0},        {"Blue Cat's VST Host", 44}};
  // Matching ignores case and trailing words such as version numbers: "Logic Pro" gives 21, while
  // unmatched and empty names give 0.
  for (const auto& n : names)
  {
    TestPlugin p;
    // A fresh plugin per name keeps an earlier host from carrying over.
    p.SetHost(n.name, 0);
    EXPECT_EQ(p.GetHost(), n.host) << n.name;
  }

  TestPlugin p;
  // Major sits in bits 16 and up and minor in bits 8–15; the decimal form is 10 × 10000 + 5 × 100
  // = 100500.
  p.SetHost("Logic Pro", (10 << 16) | (5 << 8));
  EXPECT_EQ(p.GetHostVersion(true), 100500);
  WDL_String s;
  p.GetHostVersionStr(s);
  EXPECT_STREQ(s.Get(), "v10.5.0");
  // Identifying the host calls HostSpecificInit and then OnHostIdentified, each once.
  EXPECT_EQ(p.mCalls, (Calls{"HostSpecificInit", "OnHostIdentified"}));

  // Only the first 255 characters of a name count.
  const std::string longName = std::string(300, 'x') + "reaper";
  p.SetHost(longName.c_str(), 0);
  EXPECT_EQ(p.GetHost(), kHostUnknown);
  // A null name is accepted and leaves the host unknown.
  p.SetHost(nullptr, 0);
  EXPECT_EQ(p.GetHost(), kHostUnknown);
}

TEST(IPluginBase, StateChunkLayout)
{
  // Serialised state is each parameter's current value as a double in index order, here 0. then
  // 12.
  TestPlugin p;
  p.ParamAt(1)->StoreValue(12.);
  IByteChunk chunk;
  ASSERT_TRUE(p.SerializeState(chunk));
  EXPECT_TRUE(chunk.IsEqual(Doubles({0., 12.})));

  TestPlugin q;
  p.mCalls.clear();
  // Reading both doubles consumes 16 bytes, and the returned position marks the end.
  EXPECT_EQ(q.UnserializeState(chunk, 0), 16);
  EXPECT_EQ(q.ParamAt(1)->CurrentValue(), 12.);
}

TEST(IPluginBase, TruncatedAndOutOfRangeChunks)
{
  TestPlugin p;
  p.ParamAt(1)->StoreValue(30.);
  // One double for two parameters: param 0 takes 5., the read for param 1 fails, and the whole
  // call reports -1.
  EXPECT_EQ(p.UnserializeState(Doubles({5.}), 0), -1);
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 5.);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 0.); // the missing value is a constrained 0
  // Still a whole-state notification, as a recall.
  EXPECT_EQ(p.mCalls,
            (Calls{"OnParamChange(0)", "OnParamChangeUI(0,2)", "OnParamChange(1)", "OnParamChangeUI(1,2)"}));

  // 100 lies beyond param 0's range and is clamped to 8.
  EXPECT_EQ(p.UnserializeState(Doubles({100., 12.3456}), 0), 16);
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 8.);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 12.3456); // not stepped: kept

  p.ParamAt(0)->InitInt("Steps", 0, 0, 10);
  // An integer parameter snaps on load, so 2.5 becomes 3.
  EXPECT_EQ(p.UnserializeState(Doubles({2.5, 1.}), 0), 16);
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 3.);

  p.mCalls.clear();
  // A start of -1 reads nothing and returns -1, and param 1 keeps the 1. from the previous load.
  // Both parameters are still notified, hence four calls.
  EXPECT_EQ(p.UnserializeState(Doubles({1., 2.}), -1), -1);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 1.);
  EXPECT_EQ(p.mCalls.size(), 4u);
}

TEST(IPluginBase, PresetOperations)
{
  // Two parameters and four preset slots.
  TestPlugin p(TestPlugin::MakeConfig(2, 4));
  p.ParamAt(1)->StoreValue(6.);

  // An uninitialised preset becomes a user preset holding the current state; nothing changes.
  EXPECT_TRUE(p.RestorePreset(1));
  EXPECT_STREQ(p.GetPresetName(1), "user preset 1");
  EXPECT_EQ(p.CurrentPresetIndex(), 1);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 6.);
  EXPECT_TRUE(p.RestorePreset(2));
  EXPECT_STREQ(p.GetPresetName(2), "user preset 2");

  // MakePreset fills the first uninitialised slot, which is 0 here because slots 1 and 2 are
  // already user presets.
  EXPECT_TRUE(p.MakePreset("Loud", 8., 48.));
  EXPECT_STREQ(p.GetPresetName(0), "Loud");
  EXPECT_TRUE(p.RestorePreset("Loud"));
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 8.);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 48.);
  EXPECT_EQ(p.CurrentPresetIndex(), 0);

  // Unknown, empty and null names and out-of-range indexes all fail and leave the current preset
  // at 0.
  EXPECT_FALSE(p.RestorePreset("Nope"));
  EXPECT_FALSE(p.RestorePreset(""));
  EXPECT_FALSE(p.RestorePreset(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(p.RestorePreset(9));
  EXPECT_FALSE(p.RestorePreset(-1));
  EXPECT_STREQ(p.GetPresetName(9), "");
  EXPECT_EQ(p.CurrentPresetIndex(), 0);

  p.ParamAt(0)->StoreValue(1.);
  // Stores the present values (param 0 = 1.) into the current slot 0 under the new name, so
  // restoring it later brings back 1.
  p.ModifyCurrentPreset("Quiet");
  EXPECT_STREQ(p.GetPresetName(0), "Quiet");
  p.ParamAt(0)->StoreValue(2.);
  EXPECT_TRUE(p.RestorePreset(0));
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 1.);

  // Only one slot is left: a second preset has nowhere to go.
  EXPECT_TRUE(p.MakePresetFromNamedParams("Half", 1, 1, 24.));
  EXPECT_FALSE(p.MakePreset("Extra", 0., 0.));
  EXPECT_TRUE(p.RestorePreset("Half"));
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 1.); // not named: the value it had
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 24.);

  const std::string longName(300, 'n');
  TestPlugin q(TestPlugin::MakeConfig(2, 3));
  // Names longer than 255 characters are cut to 255.
  q.MakeDefaultPreset(longName.c_str(), 1);
  EXPECT_EQ(std::strlen(q.GetPresetName(0)), 255u);
  // The second default goes to slot 1 and, having no name, is called "Empty".
  q.MakeDefaultPreset(nullptr, 1);
  EXPECT_STREQ(q.GetPresetName(1), "Empty");
  // Pruning drops uninitialised slots, so two of the three remain.
  q.PruneUninitializedPresets();
  EXPECT_EQ(q.PresetCount(), 2);
  TestPlugin r(TestPlugin::MakeConfig(2, 3));
  r.MakePresetFromChunk("middle", Doubles({1., 2.}));
  // After this no slot stays uninitialised, so all three survive pruning and the last is named
  // "Empty".
  r.EnsureDefaultPreset();
  r.PruneUninitializedPresets();
  EXPECT_EQ(r.PresetCount(), 3);
  EXPECT_STREQ(r.GetPresetName(2), "Empty");
}

TEST(IPluginBase, NamedPresetArgumentsFollowTheParameterKinds)
{
  MixedPlugin p;
  EXPECT_TRUE(p.MakePreset("All", 0, 1, 0.25)); // bool and enum as ints, the double as a double
  // Count 2 with pairs (2, 0.75) and (1, 0); param 0 is not named.
  EXPECT_TRUE(p.MakePresetFromNamedParams("Some", 2, 2, 0.75, 1, 0));
  EXPECT_FALSE(p.MakePresetFromNamedParams("Bad", 1, 7, 1.)); // unknown index: refused
  // A negative count is refused as well.
  EXPECT_FALSE(p.MakePresetFromNamedParams("Bad", -1));
  EXPECT_STREQ(p.GetPresetName(2), "empty"); // and no slot used

  EXPECT_TRUE(p.RestorePreset("All"));
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 0.);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 1.);
  EXPECT_EQ(p.ParamAt(2)->CurrentValue(), 0.25);
  EXPECT_TRUE(p.RestorePreset("Some"));
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 1.); // its value when the preset was made
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 0.);
  EXPECT_EQ(p.ParamAt(2)->CurrentValue(), 0.75);
}

TEST(IPluginBase, PresetBankRoundTrip)
{
  // Two parameters and three preset slots.
  TestPlugin p(TestPlugin::MakeConfig(2, 3));
  p.MakePreset("One", 1., 10.);
  p.MakePreset("Two", 2., 20.);
  // Makes preset 1 current, so the serialised bank carries two made presets and one uninitialised
  // slot.
  p.RestorePreset(1);
  IByteChunk bank;
  ASSERT_TRUE(p.SerializePresets(bank));
  // name (4 + 3) + flag + 16 state bytes, twice, then "empty" (4 + 5) + flag
  EXPECT_EQ(bank.Size(), 2 * (7 + 1 + 16) + 10);

  TestPlugin q(TestPlugin::MakeConfig(2, 3));
  // q's current preset is 1 before loading, so at the end preset 1, "Two", is restored: 2. and 20.
  q.RestorePreset(1);
  EXPECT_EQ(q.UnserializePresets(bank, 0), bank.Size());
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(q.GetPresetName(i), p.GetPresetName(i));
  EXPECT_EQ(q.ParamAt(0)->CurrentValue(), 2.); // the current preset is restored at the end
  EXPECT_EQ(q.ParamAt(1)->CurrentValue(), 20.);
  IByteChunk again;
  q.SerializePresets(again);
  // Serialising the loaded bank reproduces the same bytes.
  EXPECT_TRUE(again.IsEqual(bank));

  // A cut bank keeps what was read before the cut and reports the failure.
  IByteChunk cut;
  // Preset 0 takes 24 bytes and preset 1's name and flag take 8 more, so byte 34 falls 2 bytes
  // into its 16-byte state.
  cut.AppendBytes(bank.GetData(), 34); // inside the second preset's state
  TestPlugin r(TestPlugin::MakeConfig(2, 3));
  // Slot 1 keeps the name "Two", which was read before the cut.
  EXPECT_EQ(r.UnserializePresets(cut, 0), -1);
  EXPECT_STREQ(r.GetPresetName(0), "One");
  EXPECT_STREQ(r.GetPresetName(1), "Two");
  EXPECT_STREQ(r.GetPresetName(2), "empty");
  EXPECT_EQ(r.ParamAt(0)->CurrentValue(), 1.); // preset 0, the current one, restored
  EXPECT_EQ(r.ParamAt(1)->CurrentValue(), 10.);
}

TEST(IPluginBase, DeveloperDumps)
{
  // The dumps need a writable folder, and their files are read back as text.
  const ScratchFolder folder;
  MixedPlugin p;
  // Captures the current values (true, 2, 0.5) as preset 0 named "Init".
  p.MakeDefaultPreset("Init", 1);
  const std::string path = folder.PathOf("dump.txt");
  // Writes one MakePreset line; the second dump adds to the same file, so both lines appear in
  // order.
  p.DumpMakePresetSrc(path.c_str());
  const char* ids[] = {"kOn", "kMode", "kMix"};
  // ids supplies the source name printed for each parameter index, in index order.
  p.DumpMakePresetFromNamedParamsSrc(path.c_str(), ids);
  // Bools print as true or false, enums as their index and doubles with six decimals.
  EXPECT_EQ(ReadFile(path), "MakePreset(\"Init\", true, 2, 0.500000);\n"
                            "  MakePresetFromNamedParams(\"Init\", 3,\n    kOn, true,\n    kMode, 2,\n"
                            "    kMix, 0.500000);\n");
  p.DumpMakePresetSrc("/nonexistent-dir/x.txt"); // nothing written, nothing thrown

  TestPlugin q(TestPlugin::MakeConfig(2, 2));
  q.MakePreset("Blob", 1., 2.);
  const std::string blobPath = folder.PathOf("blob.txt");
  // The dump holds the preset's state chunk in base64 together with its byte length, 16 for two
  // doubles.
  q.DumpPresetBlob(blobPath.c_str());
  const std::string blob = ReadFile(blobPath);
  EXPECT_EQ(blob, "MakePresetFromBlob(\"Blob\", \"AAAAAAAA8D8AAAAAAAAAQA==\", 16);\n");

  // Feeding the dumped text back rebuilds the values 1. and 2.
  EXPECT_TRUE(q.MakePresetFromBlob("Decoded", "AAAAAAAA8D8AAAAAAAAAQA==", 16));
  EXPECT_TRUE(q.RestorePreset("Decoded"));
  EXPECT_EQ(q.ParamAt(0)->CurrentValue(), 1.);
  EXPECT_EQ(q.ParamAt(1)->CurrentValue(), 2.);
  // Both of q's slots already hold presets by this point, and this call is refused.
  EXPECT_FALSE(q.MakePresetFromBlob("Full", "AAAA", 3));
}

// A dumped value is written whole, however many digits it has, so the source reproduces the preset.
TEST(IPluginBase, DumpedValuesAreNeverCut)
{
  const ScratchFolder folder;
  // One parameter and one preset slot.
  TestPlugin p(TestPlugin::MakeConfig(1, 1), false);
  // The minimum -1e300 printed with %.6f runs to over 300 digits before the point.
  p.ParamAt(0)->InitDouble("Huge", -1e300, -1e300, 0., 0.);
  p.MakeDefaultPreset("Init", 1);
  const std::string path = folder.PathOf("huge.txt");
  p.DumpMakePresetSrc(path.c_str());
  char value[400];
  // The expected text is built with the same format in a buffer large enough for the whole number.
  std::snprintf(value, sizeof(value), "%.6f", -1e300);
  EXPECT_EQ(ReadFile(path), "MakePreset(\"Init\", " + std::string(value) + ");\n");
}

TEST(IPluginBase, Base64StopsAtTheFirstForeignCharacter)
{
  uint8_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // Four characters decode to three bytes.
  EXPECT_EQ(Base64Decode("TWFu", out, 8), 3);
  EXPECT_EQ(std::memcmp(out, "Man", 3), 0);
  EXPECT_EQ(Base64Decode("TWE=", out, 8), 2);
  // Decoding stops at '!', and the two characters before it still yield one byte.
  EXPECT_EQ(Base64Decode("TW!u", out, 8), 1);
  // Output is capped at the size given: eight characters would make six bytes, but only four are
  // written.
  EXPECT_EQ(Base64Decode("TWFuTWFu", out, 4), 4);
  WDL_String text;
  // Two bytes encode to three characters plus one '=' pad.
  Base64Encode(reinterpret_cast<const uint8_t*>("Ma"), 2, text);
  EXPECT_STREQ(text.Get(), "TWE=");
}

TEST(IPluginBase, ParameterRangeHelpers)
{
  // Six parameters and no presets.
  TestPlugin p(TestPlugin::MakeConfig(6, 0));
  // Initialises params 0 through 2 in group "Osc", numbering names from 1 through the %i in the
  // pattern.
  p.InitParamRange(0, 2, 1, "Osc %i Level", 0.5, 0., 1., 0.01, "", 0, "Osc");
  EXPECT_STREQ(p.ParamAt(0)->GetName(), "Osc 1 Level");
  EXPECT_STREQ(p.ParamAt(2)->GetName(), "Osc 3 Level");
  p.ParamAt(1)->StoreValue(0.7);

  // Copies params 1 and 2 to 4 and 5. Each name has "Osc" replaced by "Sub", each group becomes
  // "Sub", and the current value 0.7 carries over.
  p.CloneParamRange(1, 2, 4, "Osc", "Sub", "Sub");
  EXPECT_STREQ(p.ParamAt(4)->GetName(), "Sub 2 Level");
  EXPECT_STREQ(p.ParamAt(5)->GetGroup(), "Sub");
  EXPECT_EQ(p.ParamAt(4)->CurrentValue(), 0.7);
  p.ParamAt(3)->InitDouble("Spare", 0., 0., 1., 0.01);

  // Overlapping ranges copy as if through a temporary.
  p.ParamAt(0)->StoreValue(0.1);
  p.ParamAt(2)->StoreValue(0.3);
  // Each destination takes its source's value from before the call, so 1 ← 0.1, 2 ← 0.7 and 3 ←
  // 0.3, rather than 0.1 cascading down.
  p.CopyParamValues(0, 1, 3);
  EXPECT_EQ(p.ParamAt(1)->CurrentValue(), 0.1);
  EXPECT_EQ(p.ParamAt(2)->CurrentValue(), 0.7);
  EXPECT_EQ(p.ParamAt(3)->CurrentValue(), 0.3);

  // Copies group to group by position: Osc members 0 and 1 (both 0.1) go to Sub members 4 and 5.
  p.CopyParamValues("Osc", "Sub");
  EXPECT_EQ(p.ParamAt(4)->CurrentValue(), 0.1);
  EXPECT_EQ(p.ParamAt(5)->CurrentValue(), 0.1);

  int visited = 0;
  // Each visited parameter adds its index plus 1 for an 'O' group. Visiting 0, 1 and 2 gives 1 + 2
  // + 3 = 6, and param 3 is outside the group.
  p.ForParamInGroup("Osc", [&](int idx, IParam& param) { visited += idx + (param.GetGroup()[0] == 'O'); });
  EXPECT_EQ(visited, 0 + 1 + 2 + 3);

  // Only the Sub group returns to its default of 0.5.
  p.DefaultParamValues("Sub");
  EXPECT_EQ(p.ParamAt(4)->CurrentValue(), 0.5);
  EXPECT_EQ(p.ParamAt(0)->CurrentValue(), 0.1);

  std::srand(1);
  p.RandomiseParamValues();
  int changed = 0;
  for (int i = 0; i < p.ParamCount(); ++i)
  {
    const double v = p.ParamAt(i)->CurrentValue();
    EXPECT_GE(v, 0.);
    EXPECT_LE(v, 1.);
    changed += (v != 0.5 && v != 0.1) ? 1 : 0;
  }
  // At least four of the six must leave 0.5 and 0.1, while all stay within the 0–1 ranges set
  // above.
  EXPECT_GE(changed, 4);
}

TEST(IPluginBase, ParamGroupsAreNumberedInOrderOfFirstRequest)
{
  TestPlugin p;
  // Groups are numbered from 1 in order of first request, and asking again returns the existing
  // number.
  EXPECT_EQ(p.AddParamGroup("Filter"), 1);
  EXPECT_EQ(p.AddParamGroup("Amp"), 2);
  EXPECT_EQ(p.AddParamGroup("Filter"), 1);
  EXPECT_STREQ(p.GetParamGroupName(2), "Amp");
  // Index 0 and indexes past the last group give null.
  EXPECT_EQ(p.GetParamGroupName(0), nullptr);
  EXPECT_EQ(p.GetParamGroupName(3), nullptr);
}
