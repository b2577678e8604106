/*
 * CFString objects hold their text as UTF-8 and cache its UTF-16 length when built, so length
 * queries never rescan the text. The creation functions first turn input bytes into UTF-8 through
 * the TextEncoding decoders and pass the result to cf::MakeString; a decoding failure gives NULL.
 * Equality and hashing both work on the UTF-8 bytes, so equal strings hash alike. CFSTR constants
 * are interned in a mutex-guarded table, and comparison walks code points rather than UTF-16
 * units.
 */
#include "CFStringObject.h"
#include "TextEncoding.h"

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

__CFString::__CFString(std::string utf8, bool immortal)
    : Object(TYPE_ID, immortal), mUtf8(std::move(utf8)), mUtf16Length(cf::Utf16Length(mUtf8))
{
}

bool __CFString::Equals(const Object& other) const
{
  return mUtf8 == static_cast<const __CFString&>(other).mUtf8;
}

CFHashCode __CFString::Hash() const
{
  // Hashes the same bytes Equals compares, so equal strings get equal hashes.
  return std::hash<std::string_view>{}(mUtf8);
}

namespace cf
{

CFStringRef MakeString(std::string utf8)
{
  return new __CFString(std::move(utf8));
}

std::string Utf8(CFStringRef string)
{
  auto* object = As<__CFString>(string);
  return object ? object->Utf8() : std::string();
}

} // namespace cf

namespace
{

// ASCII and Latin-1 letters; other characters compare as they are.
char32_t FoldCase(char32_t c)
{
  const bool upperAscii = c >= 'A' && c <= 'Z';
  const bool upperLatin1 = c >= 0xC0 && c <= 0xDE && c != 0xD7;
  // In both ranges each capital letter sits 0x20 below its small form, e.g. 'A' (0x41) becomes 'a'
  // (0x61) and 0xC0 becomes 0xE0.
  return upperAscii || upperLatin1 ? c + 0x20 : c;
}

CFComparisonResult CompareCodePoints(std::string_view a, std::string_view b, bool caseInsensitive)
{
  size_t posA = 0;
  size_t posB = 0;
  // Stops at the end of the shorter text; the first differing code point decides the order.
  while (posA < a.size() && posB < b.size())
  {
    char32_t ca = cf::NextCodePoint(a, posA);
    char32_t cb = cf::NextCodePoint(b, posB);
    if (caseInsensitive)
    {
      ca = FoldCase(ca);
      cb = FoldCase(cb);
    }
    if (ca != cb)
      return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  // A common prefix leaves the longer string greater, e.g. "ab" against "a" gives
  // kCFCompareGreaterThan; equal lengths reach kCFCompareEqualTo.
  if (posA < a.size())
    return kCFCompareGreaterThan;
  return posB < b.size() ? kCFCompareLessThan : kCFCompareEqualTo;
}

} // namespace

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
  // Interned for the life of the process, so every CFSTR of the same text is the same object.
  static std::mutex mutex;
  // Allocated and never freed, so the interned objects stay valid while other static objects are
  // destroyed at exit.
  static auto* table = new std::unordered_map<std::string, std::unique_ptr<__CFString>>;
  if (!cStr)
    return nullptr;
  std::lock_guard lock(mutex);
  // operator[] inserts an empty slot the first time a text is seen; the string is built into it
  // below while the mutex is still held.
  auto& slot = (*table)[cStr];
  if (!slot)
  {
    std::optional<std::string> utf8 = cf::DecodeToUtf8(cStr, kCFStringEncodingUTF8);
    // Mac Roman maps every byte, so this fallback always gives a value and the dereference below
    // has one.
    if (!utf8)
      utf8 = cf::DecodeToUtf8(cStr, kCFStringEncodingMacRoman);
    // The table's unique_ptr owns the object; callers get the raw pointer without a new reference.
    slot = std::make_unique<__CFString>(std::move(*utf8), true);
  }
  return slot.get();
}

CFTypeID CFStringGetTypeID(void)
{
  return cf::kTypeIDString;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
  // A null pointer is accepted only with zero length, which yields an empty string.
  if (numBytes < 0 || (!bytes && numBytes > 0))
    return nullptr;
  std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes));
  constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
  // The byte-order mark is dropped only for an external UTF-8 representation, e.g. EF BB BF 41
  // becomes "A".
  if (isExternalRepresentation && encoding == kCFStringEncodingUTF8 && text.starts_with(UTF8_BOM))
    text.remove_prefix(UTF8_BOM.size());
  std::optional<std::string> utf8 = cf::DecodeToUtf8(text, encoding);
  return utf8 ? cf::MakeString(std::move(*utf8)) : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding)
{
  if (!cStr)
    return nullptr;
  // Passes false, so a leading byte-order mark stays in the text.
  return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr),
                                 static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
  // Strings are immutable: the copy is the same object.
  return cf::As<__CFString>(theString) ? static_cast<CFStringRef>(CFRetain(theString)) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString)
{
  auto* string = cf::As<__CFString>(theString);
  // Counts UTF-16 units: a character outside the Basic Multilingual Plane counts 2.
  return string ? string->Utf16Length() : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
  if (length < 0 || !cf::IsSupportedEncoding(encoding))
    return kCFNotFound;
  // One UTF-16 unit takes at most three UTF-8 bytes (a surrogate pair, two units, takes four).
  return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
  if (!buffer || bufferSize <= 0)
    return false;
  // Emptied first, so each later failure still leaves a terminated, empty buffer.
  buffer[0] = '\0';
  auto* string = cf::As<__CFString>(theString);
  if (!string)
    return false;
  std::optional<std::string> bytes = cf::EncodeFromUtf8(string->Utf8(), encoding);
  // The encoded bytes plus a terminating NUL must fit: five bytes need a bufferSize of at least 6.
  if (!bytes || static_cast<CFIndex>(bytes->size()) >= bufferSize)
    return false;
  std::memcpy(buffer, bytes->c_str(), bytes->size() + 1);
  return true;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions)
{
  // cf::Utf8 gives "" for NULL or a non-string, so such arguments compare as empty; only
  // FoldCase's ranges are folded.
  return CompareCodePoints(cf::Utf8(theString1), cf::Utf8(theString2),
                           (compareOptions & kCFCompareCaseInsensitive) != 0);
}
