// XML property lists: round trips of every supported type, and clear failures on bad input.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Copies the string's bytes, embedded NULs included, into new data the caller must release.
CFDataRef DataOf(const std::string& text)
{
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

// Takes the length from the data rather than from a terminator, so the result holds every byte
// written.
std::string TextOf(CFDataRef data)
{
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

// Converts to UTF-8 in a 512-byte stack buffer; a string that fails to convert or does not fit
// comes back empty, which the description checks treat as no text.
std::string Describe(CFStringRef string)
{
  char buffer[512];
  return CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8) ? buffer : "";
}

// Parses text; returns the object, or null with the error's code and description.
CFPropertyListRef Parse(const std::string& text, CFIndex* code = nullptr, std::string* description = nullptr)
{
  CFDataRef data = DataOf(text);
  CFErrorRef error = nullptr;
  // Zero is no valid format, so the check below sees only what the parser wrote.
  CFPropertyListFormat format = CFPropertyListFormat(0);
  CFPropertyListRef result =
      CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, &format, &error);
  CFRelease(data);
  // Exactly one of result and error must be set.
  EXPECT_EQ(result == nullptr, error != nullptr);
  if (result)
  {
    // Every successful parse here must report the XML format.
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
  }
  if (error)
  {
    if (code)
      *code = CFErrorGetCode(error);
    CFStringRef reason = CFErrorCopyDescription(error);
    if (description)
      *description = Describe(reason);
    // The description comes from a Copy call, so it is released whether or not the caller asked
    // for it.
    CFRelease(reason);
    CFRelease(error);
  }
  // The caller owns the result and must release it.
  return result;
}

void SetNumber(CFMutableDictionaryRef dictionary, CFStringRef key, CFNumberType type, const void* value)
{
  // The dictionary retains the number through its value callbacks, so the creation reference is
  // dropped right after.
  CFNumberRef number = CFNumberCreate(nullptr, type, value);
  CFDictionarySetValue(dictionary, key, number);
  CFRelease(number);
}

TEST(PropertyList, RoundTripsEveryType)
{
  CFMutableDictionaryRef root =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const SInt32 version = 65536;
  // One below -2^53, so it has no exact double; it survives only if it is written and read back as
  // a 64-bit integer, which the check after parsing confirms.
  const SInt64 big = -9007199254740993LL;
  // Not exact in binary, so equality after parsing needs the written text to read back to the very
  // same double.
  const double gain = -0.1;
  const double infinite = INFINITY;
  SetNumber(root, CFSTR("version"), kCFNumberSInt32Type, &version);
  SetNumber(root, CFSTR("big"), kCFNumberSInt64Type, &big);
  SetNumber(root, CFSTR("gain"), kCFNumberFloat64Type, &gain);
  SetNumber(root, CFSTR("infinite"), kCFNumberFloat64Type, &infinite);
  // Both key and value need XML escaping, and the key also carries multi-byte UTF-8.
  CFDictionarySetValue(root, CFSTR("name <&> \"quoted\" \xC3\xA9\xF0\x9F\x8E\xB8"),
                       CFSTR("text & <markup>\n\ttabbed"));
  CFDictionarySetValue(root, CFSTR("empty"), CFSTR(""));
  CFDictionarySetValue(root, CFSTR("on"), kCFBooleanTrue);
  CFDictionarySetValue(root, CFSTR("off"), kCFBooleanFalse);
  // Lengths 0 to 3 give base64 with no output, two padding characters, one, and none; 100 gives a
  // longer run.
  for (size_t length : {0, 1, 2, 3, 100})
  {
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
      bytes += char(i * 37 + 200);
    CFDataRef data = DataOf(bytes);
    CFStringRef key = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("data%zu"), length);
    CFDictionarySetValue(root, key, data);
    CFRelease(key);
    CFRelease(data);
  }
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef inner = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // An empty array nested before a string checks that an empty container does not swallow the item
  // after it.
  CFArrayAppendValue(array, inner);
  CFArrayAppendValue(array, CFSTR("after"));
  CFDictionarySetValue(root, CFSTR("list"), array);
  CFRelease(inner);
  CFRelease(array);

  CFErrorRef error = nullptr;
  CFDataRef xml = CFPropertyListCreateData(nullptr, root, kCFPropertyListXMLFormat_v1_0, 0, &error);
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(error, nullptr);
  // Parsing the text copy means only the bytes the writer produced are read back.
  CFPropertyListRef back = Parse(TextOf(xml));
  ASSERT_NE(back, nullptr);
  // CFEqual compares the whole tree, so every key, value and nesting level must come back
  // unchanged.
  EXPECT_TRUE(CFEqual(back, root));
  SInt64 bigBack = 0;
  EXPECT_TRUE(CFNumberGetValue(
      static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back), CFSTR("big"))),
      kCFNumberSInt64Type, &bigBack));
  EXPECT_EQ(bigBack, big);

  CFDataRef again = CFPropertyListCreateData(nullptr, back, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  EXPECT_EQ(TextOf(again), TextOf(xml)); // keys are written in a stable order
  CFRelease(again);
  CFRelease(back);
  CFRelease(xml);
  CFRelease(root);
}

TEST(PropertyList, ReadsHandWrittenDocuments)
{
  // The text uses a declaration, a comment, spaces around a hex integer, a signed exponent,
  // self-closing string and dict elements, and whitespace inside data.
  CFPropertyListRef list =
      Parse("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<plist version=\"1.0\"><array>\n"
            "  <integer> 0x1F </integer><real>+2.5e1</real><string/><data>AA\n  E=</data>\n"
            "  <dict/><true/>\n</array></plist>");
  ASSERT_NE(list, nullptr);
  auto array = static_cast<CFArrayRef>(list);
  ASSERT_EQ(CFArrayGetCount(array), 6);
  SInt32 integer = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 0)), kCFNumberSInt32Type, &integer);
  // 0x1F is 31.
  EXPECT_EQ(integer, 31);
  double real = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 1)), kCFNumberFloat64Type, &real);
  // +2.5e1 is 25.
  EXPECT_EQ(real, 25.0);
  EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 2))), 0);
  auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(array, 3));
  // The newline and spaces inside the data element are skipped, leaving four base64 characters
  // that decode to two bytes.
  ASSERT_EQ(CFDataGetLength(data), 2);
  EXPECT_EQ(CFDataGetBytePtr(data)[1], 1);
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, 4))), 0);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 5), kCFBooleanTrue);
  CFRelease(list);

  // A document with no declaration and no plist element still parses to its root object.
  CFPropertyListRef bare = Parse("<dict><key>a</key><string>b</string></dict>");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(bare), CFSTR("a")), CFSTR("b")));
  CFRelease(bare);
}

TEST(PropertyList, MalformedInputFailsClearly)
{
  // Every case must fail with a null result, one of the two read error codes and a non-empty
  // description: trailing junk in an integer, a twenty-digit integer past 64 bits, a one-character
  // data run, content inside true, a date, two root objects, markup inside a string, an entity
  // declaration and a binary header all count as malformed here.
  const char* cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key><string>unclosed</dict></plist>",
      "<plist><dict><key>a</key></dict></plist>",                         // key without value
      "<plist><dict><string>a</string><string>b</string></dict></plist>", // value without key
      "<plist><integer>12x</integer></plist>",
      "<plist><integer>99999999999999999999</integer></plist>",
      "<plist><real>one</real></plist>",
      "<plist><data>!!!!</data></plist>",
      "<plist><data>A</data></plist>",
      "<plist><true>yes</true></plist>",
      "<plist><date>2020-01-01T00:00:00Z</date></plist>",
      "<plist><string>a</string><string>b</string></plist>",
      "<plist><string><b>bold</b></string></plist>",
      "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>",
      "bplist00\x01\x02",
  };
  for (const char* text : cases)
  {
    CFIndex code = 0;
    std::string description;
    CFPropertyListRef result = Parse(text, &code, &description);
    EXPECT_EQ(result, nullptr) << text;
    if (result)
      CFRelease(result);
    EXPECT_TRUE(code == kCFPropertyListReadCorruptError || code == kCFPropertyListReadUnknownVersionError)
        << text;
    EXPECT_FALSE(description.empty()) << text;
  }
  // A thousand nested arrays inside one plist element; the parse must return null rather than
  // build them.
  std::string deep;
  for (int i = 0; i < 1000; ++i)
    deep += "<array>";
  for (int i = 0; i < 1000; ++i)
    deep += "</array>";
  EXPECT_EQ(Parse("<plist>" + deep + "</plist>"), nullptr);
  // Null data with no format or error pointers returns null.
  EXPECT_EQ(CFPropertyListCreateWithData(nullptr, nullptr, 0, nullptr, nullptr), nullptr);
}

TEST(PropertyList, ObjectsPropertyListsCannotHoldAreRefused)
{
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true);
  CFDictionarySetValue(dictionary, CFSTR("url"), url);
  CFRelease(url);
  // Keys must be strings, so a dictionary with a number key cannot be written.
  CFMutableDictionaryRef numericKey =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int one = 1;
  CFNumberRef key = CFNumberCreate(nullptr, kCFNumberIntType, &one);
  CFDictionarySetValue(numericKey, key, CFSTR("v"));
  CFRelease(key);
  // A string holding a control character, which the XML writer refuses.
  CFStringRef control = CFStringCreateWithCString(nullptr, "bell\x07", kCFStringEncodingUTF8);

  for (CFPropertyListRef list :
       {CFPropertyListRef(dictionary), CFPropertyListRef(numericKey), CFPropertyListRef(control)})
  {
    CFErrorRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    // All three refusals report the write-stream code in the Cocoa domain.
    EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError);
    EXPECT_TRUE(CFEqual(CFErrorGetDomain(error), kCFErrorDomainCocoa));
    CFRelease(error);
  }
  // Writing the binary format is refused too, even for a plain string.
  EXPECT_EQ(CFPropertyListCreateData(nullptr, CFSTR("x"), kCFPropertyListBinaryFormat_v1_0, 0, nullptr),
            nullptr);
  CFRelease(control);
  CFRelease(numericKey);
  CFRelease(dictionary);
}

TEST(FileURL, KeepsAbsolutePathsAndRefusesSmallBuffers)
{
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a b/c/"), kCFURLPOSIXPathStyle, true);
  char path[16];
  // Sixteen bytes hold the seven bytes of the path with its terminator; the trailing slash is
  // dropped.
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof(path)));
  EXPECT_STREQ(path, "/a b/c");
  // Six bytes cannot hold those seven, so the call fails.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), 6));
  // The URL string keeps the trailing slash and escapes the space.
  EXPECT_EQ(Describe(CFURLGetString(url)), "file:///a%20b/c/");
  CFStringRef copied = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  EXPECT_EQ(Describe(copied), "/a b/c");
  CFRelease(copied);

  // A relative path is resolved against the current directory, so its file-system form comes out
  // absolute.
  CFURLRef relative = CFURLCreateWithFileSystemPath(nullptr, CFSTR("rel"), kCFURLPOSIXPathStyle, false);
  char full[4096];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(relative, true, reinterpret_cast<UInt8*>(full), sizeof(full)));
  EXPECT_EQ(full[0], '/');
  EXPECT_TRUE(std::string(full).ends_with("/rel"));
  EXPECT_FALSE(CFEqual(url, relative));
  CFRelease(relative);
  CFRelease(url);
  // An empty path yields no URL at all.
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false), nullptr);
}

} // namespace
