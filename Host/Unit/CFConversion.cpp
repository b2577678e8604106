/*
 * Converts between CoreFoundation values and std::string, and reads typed entries from CF
 * dictionaries. Absent, wrongly typed or unconvertible values become null, empty or nothing rather
 * than errors.
 */
#include "Unit/CFConversion.h"

#include <cstdio>
#include <vector>

namespace host
{

std::string ToString(CFStringRef string)
{
  if (!string)
    return {};
  // The UTF-8 maximum for the string's length, plus one for the terminating NUL.
  const CFIndex capacity =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer(static_cast<size_t>(capacity));
  if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8))
    return {};
  return buffer.data();
}

CFRef<CFStringRef> MakeCFString(const std::string& text)
{
  return CFRef<CFStringRef>(
      CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8));
}

CFTypeRef GetTypedValue(CFDictionaryRef dictionary, const char* key, CFTypeID type)
{
  const CFRef<CFStringRef> cfKey = MakeCFString(key);
  const void* value = nullptr;
  // The value is not retained; it stays valid only while the dictionary holds it.
  if (!CFDictionaryGetValueIfPresent(dictionary, cfKey.Get(), &value) || !value || CFGetTypeID(value) != type)
    return nullptr;
  return value;
}

std::optional<SInt32> GetInt32(CFDictionaryRef dictionary, const char* key)
{
  const auto number = static_cast<CFNumberRef>(GetTypedValue(dictionary, key, CFNumberGetTypeID()));
  SInt32 value = 0;
  // CFNumberGetValue fails on a lossy conversion, such as 1.5 or a value beyond 32 bits, which
  // yields nothing.
  if (!number || !CFNumberGetValue(number, kCFNumberSInt32Type, &value))
    return std::nullopt;
  return value;
}

std::string FourCCText(UInt32 code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    // One unprintable byte turns the whole code into hex, e.g. 1 gives "0x00000001".
    if (c < 0x20 || c > 0x7E)
    {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
      return hex;
    }
    text += c;
  }
  return text;
}

} // namespace host
