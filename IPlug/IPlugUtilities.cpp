/*
 * Holds small text and byte helpers: copying into fixed-size fields without splitting a UTF-8
 * character, encoding one code point as UTF-8, and base64 in both directions. The encoder and
 * decoder share the alphabet table and its reverse lookup, so "TQ==" decodes back to the single
 * byte that encodes to it. Each helper works on one call's input and keeps no state.
 */
#include "IPlugUtilities.h"

#include <cstring>
#include <string>

namespace iplug
{
namespace
{
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of the alphabet table: the 6-bit value of a base64 character, or −1 for anything else,
// including "=" and the terminator.
int Base64Value(char c) noexcept
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}
} // namespace

void CopyTruncated(char* dest, size_t destSize, const char* text) noexcept
{
  if (!dest || destSize == 0)
    return;
  size_t n = text ? std::strlen(text) : 0;
  if (n >= destSize)
  {
    // Example: destSize 4 and "ab" followed by the two bytes of "é": n starts at 3, a continuation
    // byte, and backs up to 2, so only "ab" is copied and the character is dropped whole.
    n = destSize - 1;
    // Back up over a character whose continuation bytes would be cut off.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      --n;
  }
  if (n)
    std::memcpy(dest, text, n);
  dest[n] = '\0';
}

void AppendUTF8(std::string& out, char32_t c)
{
  // The byte count follows the code point's size: U+00E9 takes the two-byte branch, giving 0xC3
  // then 0xA9.
  if (c < 0x80)
  {
    out += static_cast<char>(c);
  }
  else if (c < 0x800)
  {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void Base64Encode(const uint8_t* data, int size, WDL_String& out)
{
  std::string text;
  text.reserve(static_cast<size_t>(size > 0 ? size : 0) / 3 * 4 + 4);
  for (int i = 0; i < size; i += 3)
  {
    // A final group of one or two bytes is zero-filled. It yields n + 1 significant characters and
    // "=" for the rest, so a single byte 0x4D becomes "TQ==".
    const int n = size - i < 3 ? size - i : 3;
    uint32_t group = static_cast<uint32_t>(data[i]) << 16;
    if (n > 1)
      group |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (n > 2)
      group |= data[i + 2];
    for (int k = 0; k < 4; ++k)
      text += k <= n ? BASE64_ALPHABET[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  out.Append(text.c_str());
}

int Base64Decode(const char* text, uint8_t* out, int maxSize) noexcept
{
  if (!text || !out)
    return 0;
  int produced = 0;
  uint32_t bits = 0;
  int nBits = 0;
  // Bits are collected 6 at a time and a byte is emitted whenever 8 are available; leftover bits
  // below 8 at the end are dropped. For "TQ", 19 and 16 give 12 bits, and the top 8 yield 0x4D.
  for (const char* c = text; produced < maxSize; ++c)
  {
    const int value = Base64Value(*c);
    if (value < 0)
      break;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    nBits += 6;
    if (nBits >= 8)
    {
      nBits -= 8;
      out[produced++] = static_cast<uint8_t>(bits >> nBits);
      bits &= (1u << nBits) - 1;
    }
  }
  return produced;
}
} // namespace iplug
