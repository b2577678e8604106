#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "WDL_String.h"

namespace iplug
{
/** Copies `text` into the fixed field `dest` of `destSize` bytes (terminator included), cut where it
 *  no longer fits and never inside a UTF-8 sequence. Null text gives the empty string. */
void CopyTruncated(char* dest, size_t destSize, const char* text) noexcept;

/** Appends the UTF-8 form of one code point (at most U+10FFFF) to `out`. */
void AppendUTF8(std::string& out, char32_t codePoint);

/** Standard base64 (RFC 4648 alphabet, "=" padding) of `size` bytes, appended to `out`. */
void Base64Encode(const uint8_t* data, int size, WDL_String& out);

/** Decodes standard base64 into `out`, stopping at the first character outside the alphabet (such
 *  as "=" or the terminator) or when `maxSize` bytes are produced. Returns the number of bytes. */
int Base64Decode(const char* text, uint8_t* out, int maxSize) noexcept;

/** A four-character code such as 'aufx' as the 32-bit value the platform uses. */
constexpr uint32_t FourCC(const char (&code)[5]) noexcept
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}
} // namespace iplug
