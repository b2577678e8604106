// Every platform header compiles together (their static_asserts check the struct layouts); the
// four-character codes are the codes their names spell.
#include <AudioToolbox/AUCocoaUIView.h>
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreMIDI/CoreMIDI.h>
#include <CoreServices/CoreServices.h>

#include <gtest/gtest.h>

namespace
{

// The array reference of size 5 accepts only four-character literals at compile time.
constexpr UInt32 FourCC(const char (&code)[5])
{
  // The first character goes into the highest byte. For example, "abcd" gives 0x61626364.
  return UInt32(UInt8(code[0])) << 24 | UInt32(UInt8(code[1])) << 16 | UInt32(UInt8(code[2])) << 8 |
         UInt32(UInt8(code[3]));
}

TEST(PlatformAbi, FourCharCodesSpellTheirNames)
{
  const struct
  {
    // Each case holds the constant's value next to the literal its name spells.
    UInt32 value;
    const char (&code)[5];
  } cases[] = {
      {kAudioFormatLinearPCM, "lpcm"},          {kAudioUnitType_Effect, "aufx"},
      {kAudioUnitType_MusicEffect, "aumf"},     {kAudioUnitType_MusicDevice, "aumu"},
      {kAudioUnitType_MIDIProcessor, "aumi"},   {kAudioUnitType_Output, "auou"},
      {kAudioUnitType_FormatConverter, "aufc"}, {kAudioUnitType_Mixer, "aumx"},
      {kAudioUnitType_Panner, "aupn"},          {kAudioUnitType_Generator, "augn"},
      {kAudioUnitType_OfflineEffect, "auol"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(entry.value, FourCC(entry.code)) << entry.code;
}

TEST(PlatformAbi, ComponentErrorsKeepTheirBitPatterns)
{
  // The same status is checked as a signed 32-bit value, as its low 16 bits read signed, and as an
  // unsigned pattern.
  EXPECT_EQ(badComponentSelector, -2147450878);
  EXPECT_EQ(SInt16(badComponentSelector), -32766);
  EXPECT_EQ(UInt32(badComponentInstance), 0x80008001u);
  const UInt32 infoFlags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable |
                           kAudioUnitParameterFlag_HasCFNameString |
                           kAudioUnitParameterFlag_IsHighResolution | kAudioUnitParameterFlag_CFNameRelease;
  // The five flags are ORed into one constant, so a moved or changed bit in any of them shows
  // here.
  EXPECT_EQ(infoFlags, 0xC8800010u);
}

} // namespace
