/*
 * Converts between CoreFoundation strings and UTF-8 text in both directions, treating null or
 * non-string input as empty.
 */
#include "CFStringConversion.h"

#include <string>

namespace iplug
{
bool CFStringToUTF8(CFStringRef string, WDL_String& text)
{
  text.Set("");
  if (!string || CFGetTypeID(string) != CFStringGetTypeID())
    return false;
  // The maximum size bounds the UTF-8 bytes of the string, and the one extra byte holds the
  // terminator.
  const CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
    return false;
  text.Set(buffer.c_str());
  return true;
}

CFStringRef CreateCFString(const char* text)
{
  return CFStringCreateWithCString(kCFAllocatorDefault, text ? text : "", kCFStringEncodingUTF8);
}
} // namespace iplug
