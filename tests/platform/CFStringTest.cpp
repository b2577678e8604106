// Strings: encodings, lengths, comparison and formatting.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

// Borrows the string. Returns "<not converted>" if its UTF-8 form plus terminator does not fit in
// 256 bytes or cannot be produced.
std::string Text(CFStringRef string)
{
  char buffer[256];
  return CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8) ? buffer
                                                                                   : "<not converted>";
}

// Takes the reference: the text of a new string, which is released.
std::string TakeText(CFStringRef string)
{
  // A null string becomes "<null>", so a failed create shows up as a mismatch rather than a crash.
  std::string text = string ? Text(string) : "<null>";
  if (string)
    CFRelease(string);
  return text;
}

TEST(CFString, DecodesOnlyValidBytes)
{
  const struct
  {
    const char* bytes;
    CFStringEncoding encoding;
    bool valid;
  } cases[] = {
      {"plain", kCFStringEncodingASCII, true},
      {"caf\xC3\xA9", kCFStringEncodingUTF8, true},
      {"caf\xC3\xA9", kCFStringEncodingASCII, false},
      {"\xC3\x28", kCFStringEncodingUTF8, false},         // broken sequence
      {"\xC0\xAF", kCFStringEncodingUTF8, false},         // overlong '/'
      {"\xED\xA0\x80", kCFStringEncodingUTF8, false},     // a surrogate
      {"\xF4\x90\x80\x80", kCFStringEncodingUTF8, false}, // above U+10FFFF
      {"\xE2\x82", kCFStringEncodingUTF8, false},         // truncated
      {"\x8E\xFF", kCFStringEncodingMacRoman, true},      // every byte is Mac Roman
      {"x", CFStringEncoding(0x0BFF), false},             // unsupported encoding
  };
  // Creation must succeed exactly for the rows marked valid. The failure message prints the bytes.
  for (const auto& entry : cases)
  {
    CFStringRef string = CFStringCreateWithCString(nullptr, entry.bytes, entry.encoding);
    EXPECT_EQ(string != nullptr, entry.valid) << entry.bytes;
    if (string)
      CFRelease(string);
  }
}

TEST(CFString, MacRomanRoundTripsEveryByte)
{
  UInt8 bytes[256];
  for (int i = 0; i < 256; ++i)
    bytes[i] = UInt8(i);
  // Byte 0 is left out because the round trip goes through a C string, where it would end the
  // text. The 255 bytes become 255 UTF-16 units, and 257 bytes hold them plus a terminator.
  CFStringRef string = CFStringCreateWithBytes(nullptr, bytes + 1, 255, kCFStringEncodingMacRoman, false);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFStringGetLength(string), 255);
  char roman[257];
  ASSERT_TRUE(CFStringGetCString(string, roman, sizeof(roman), kCFStringEncodingMacRoman));
  EXPECT_EQ(std::string(roman), std::string(reinterpret_cast<char*>(bytes + 1), 255));
  CFRelease(string);

  CFStringRef accented = CFStringCreateWithCString(nullptr, "\x8E\xA5\xDB", kCFStringEncodingMacRoman);
  EXPECT_EQ(Text(accented), "\xC3\xA9\xE2\x80\xA2\xE2\x82\xAC"); // e acute, bullet, euro sign
  CFRelease(accented);
  CFStringRef unmappable = CFStringCreateWithCString(nullptr, "\xE4\xB8\xAD", kCFStringEncodingUTF8);
  // The character has neither a Mac Roman nor an ASCII form, so both conversions fail.
  EXPECT_FALSE(CFStringGetCString(unmappable, roman, sizeof(roman), kCFStringEncodingMacRoman));
  EXPECT_FALSE(CFStringGetCString(unmappable, roman, sizeof(roman), kCFStringEncodingASCII));
  // A failed conversion leaves an empty string in the buffer.
  EXPECT_STREQ(roman, "");
  CFRelease(unmappable);
}

TEST(CFString, LengthCountsUtf16UnitsAndBuffersMustFit)
{
  CFStringRef string =
      CFStringCreateWithCString(nullptr, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8", kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringGetLength(string), 5); // a, e acute, euro, a surrogate pair
  EXPECT_GE(CFStringGetMaximumSizeForEncoding(5, kCFStringEncodingUTF8), 10);
  char buffer[11];
  // The UTF-8 form is 1 + 2 + 3 + 4 = 10 bytes, so 11 bytes hold it with the terminator and 10 do
  // not. A null buffer also fails.
  EXPECT_TRUE(CFStringGetCString(string, buffer, 11, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(string, buffer, 10, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(CFStringGetCString(string, nullptr, 10, kCFStringEncodingUTF8));
  CFRelease(string);
}

TEST(CFString, CompareOrdersByCodePointAndFoldsCaseOnRequest)
{
  const struct
  {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult result;
  } cases[] = {
      {"abc", "abc", 0, kCFCompareEqualTo},
      {"abc", "abd", 0, kCFCompareLessThan},
      {"abc", "ab", 0, kCFCompareGreaterThan},
      {"ABC", "abc", 0, kCFCompareLessThan},
      {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"z", "\xC3\xA9", 0, kCFCompareLessThan},
  };
  for (const auto& entry : cases)
  {
    CFStringRef a = CFStringCreateWithCString(nullptr, entry.a, kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, entry.b, kCFStringEncodingUTF8);
    // Without flags the order is by code point: uppercase before lowercase, z before e acute, and
    // a prefix before the longer string. The case-insensitive row with non-ASCII letters shows
    // that folding reaches beyond ASCII.
    EXPECT_EQ(CFStringCompare(a, b, entry.flags), entry.result) << entry.a << " / " << entry.b;
    CFRelease(a);
    CFRelease(b);
  }
}

TEST(CFString, FormatsPrintfConversionsAndObjects)
{
  SInt32 seven = 7;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr,
                                              CFSTR("AUPreset:\npreset number = %d\npreset name = %@"), 3,
                                              CFSTR("Warm"))),
            "AUPreset:\npreset number = 3\npreset name = Warm");
  // %@ prints CF objects. A null object prints (null) and kCFBooleanTrue prints true.
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@|%@|%@"), number, nullptr,
                                              kCFBooleanTrue)),
            "7|(null)|true");
  // Flags, widths and length modifiers follow C printf. %*d takes its width of 3 from the
  // arguments, which puts two spaces before the 9.
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%5.2f|%-4s|%04x|%ld|%llu|%%|%c|%*d"),
                                              3.14159, "ab", 255u, -5L, 18446744073709551615ull, 'z', 3, 9)),
            " 3.14|ab  |00ff|-5|18446744073709551615|%|z|  9");
  // Length modifiers narrow the value: 300 as %hhd is 300 - 256 = 44, and 70000 as %hu is 70000 -
  // 65536 = 4464. Valid UTF-8 passed to %s is kept as it is.
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%hhd %hu %zu %s"), 300, 70000,
                                              size_t(12), "\xC3\xA9")),
            "44 4464 12 \xC3\xA9");
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s"), "\x8E")),
            "\xC3\xA9"); // Mac Roman
  // A lone % at the end is kept as text, and a null format gives null.
  EXPECT_EQ(TakeText(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("100%"))), "100%");
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr), nullptr);
  CFRelease(number);
}

} // namespace
