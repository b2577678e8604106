#pragma once

#include <cstddef>
#include <cstdint>

namespace iplug
{
/** Copies `text` into the fixed field `dest` of `destSize` bytes (terminator included), cut where it
 *  no longer fits and never inside a UTF-8 sequence. Null text gives the empty string. */
void CopyTruncated(char* dest, size_t destSize, const char* text) noexcept;

/** A four-character code such as 'aufx' as the 32-bit value the platform uses. */
constexpr uint32_t FourCC(const char (&code)[5]) noexcept
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}
} // namespace iplug
