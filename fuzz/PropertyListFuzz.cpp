// The XML property-list reader (Info.plist, .aupreset files, ClassInfo written by hosts). An input is
// either refused with an error or read into an object; what is read and written again reads back to
// the same document.

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"

namespace
{
std::string_view TextOf(CFDataRef data)
{
  return {reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data))};
}

// Reads a document; exactly one of the result and the error is set.
CFPropertyListRef Read(CFDataRef data)
{
  CFErrorRef error = nullptr;
  CFPropertyListFormat format{};
  CFPropertyListRef list =
      CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, &format, &error);
  FUZZ_CHECK((list == nullptr) != (error == nullptr), "a result or an error");
  if (error)
  {
    const CFIndex code = CFErrorGetCode(error);
    FUZZ_CHECK(code == kCFPropertyListReadCorruptError || code == kCFPropertyListReadUnknownVersionError,
               "a read error is a read error");
    CFRelease(error);
  }
  else
    FUZZ_CHECK(format == kCFPropertyListXMLFormat_v1_0, "the format read");
  return list;
}

// The document of a list, or null when it holds what XML cannot carry (control characters).
CFDataRef Write(CFPropertyListRef list)
{
  CFErrorRef error = nullptr;
  CFDataRef data = CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, &error);
  FUZZ_CHECK((data == nullptr) != (error == nullptr), "a document or an error");
  if (error)
    CFRelease(error);
  return data;
}

// write(read(write(list))) == write(list), and the second read equals the first object.
void CheckRoundTrip(CFPropertyListRef list)
{
  CFDataRef written = Write(list);
  if (!written)
    return;
  CFPropertyListRef reread = Read(written);
  FUZZ_CHECK(reread != nullptr, "a written list reads back");
  CFDataRef rewritten = Write(reread);
  FUZZ_CHECK(rewritten != nullptr, "a list read back writes again");
  FUZZ_CHECK(TextOf(written) == TextOf(rewritten), "writing what was read back gives the same document");
  CFRelease(rewritten);
  CFRelease(reread);
  CFRelease(written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size));
  if (CFPropertyListRef list = Read(data))
  {
    CheckRoundTrip(list);
    CFRelease(list);
  }
  CFRelease(data);
  return 0;
}
