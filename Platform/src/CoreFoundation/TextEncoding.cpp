/*
 * Strings are kept as UTF-8 and translated only at the edges: DecodeToUtf8 checks or converts
 * incoming bytes, and EncodeFromUtf8 turns UTF-8 back into the requested encoding. UTF-8 and ASCII
 * input is only checked and copied, while Mac Roman goes through a 128-entry table for bytes 0x80
 * and above, in both directions. SequenceLength enforces strict UTF-8 for IsValidUtf8;
 * NextCodePoint and Utf16Length do no checking of their own and expect text already known to be
 * valid.
 */
#include "TextEncoding.h"

#include <algorithm>
#include <array>

namespace cf
{
namespace
{

// Unicode code points of the Mac Roman bytes 0x80 to 0xFF (the first half is ASCII).
constexpr std::array<char16_t, 128> MAC_ROMAN_HIGH = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// The length of the UTF-8 sequence at pos, or 0 when it is malformed.
size_t SequenceLength(std::string_view text, size_t pos)
{
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  char32_t codePoint = 0;
  // The lead's high bits give the length and its low bits the first payload bits: 110xxxxx for two
  // bytes, 1110xxxx for three, 11110xxx for four; a continuation byte or a byte from 0xF8 up
  // starts nothing.
  if ((lead & 0xE0) == 0xC0)
  {
    length = 2;
    codePoint = lead & 0x1F;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    length = 3;
    codePoint = lead & 0x0F;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    length = 4;
    codePoint = lead & 0x07;
  }
  else
    return 0;
  // A sequence cut off by the end of the text is malformed.
  if (pos + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i)
  {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    // Each following byte must have the form 10xxxxxx and adds six bits.
    if ((next & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  constexpr char32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects a longer form of a value a shorter sequence can hold, e.g. C0 80 decodes to 0, below
  // the two-byte minimum of 0x80.
  const bool overlong = codePoint < MIN_FOR_LENGTH[length];
  // UTF-16 surrogate halves are not characters and may not appear in UTF-8.
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return overlong || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

std::optional<std::string> DecodeMacRoman(std::string_view bytes)
{
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes)
  {
    const auto byte = static_cast<unsigned char>(c);
    // Never fails: every byte maps, the low half to itself.
    AppendUtf8(out, byte < 0x80 ? byte : MAC_ROMAN_HIGH[byte - 0x80]);
  }
  return out;
}

std::optional<std::string> EncodeMacRoman(std::string_view utf8)
{
  std::string out;
  for (size_t pos = 0; pos < utf8.size();)
  {
    const char32_t codePoint = NextCodePoint(utf8, pos);
    if (codePoint < 0x80)
    {
      out += static_cast<char>(codePoint);
      continue;
    }
    // Linear search of the 128 entries; the index found plus 0x80 is the Mac Roman byte.
    const auto* found = std::find(MAC_ROMAN_HIGH.begin(), MAC_ROMAN_HIGH.end(), codePoint);
    if (found == MAC_ROMAN_HIGH.end())
      return std::nullopt;
    out += static_cast<char>(0x80 + (found - MAC_ROMAN_HIGH.begin()));
  }
  return out;
}

bool IsAscii(std::string_view text)
{
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
  for (size_t pos = 0; pos < text.size();)
  {
    const size_t length = SequenceLength(text, pos);
    if (length == 0)
      return false;
    pos += length;
  }
  return true;
}

char32_t NextCodePoint(std::string_view utf8, size_t& pos)
{
  // The sequence length comes from the lead byte alone; a sequence cut short by the end of the
  // text returns the bits read so far.
  const auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80)
    return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three following
  // bytes.
  char32_t codePoint = lead & (0x3F >> extra);
  for (int i = 0; i < extra && pos < utf8.size(); ++i)
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[pos++]) & 0x3F);
  return codePoint;
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
  // E.g. U+00E9 takes the two-byte branch: 0xC0|0x03 and 0x80|0x29 give C3 A9.
  if (codePoint < 0x80)
    out += static_cast<char>(codePoint);
  else if (codePoint < 0x800)
  {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  else if (codePoint < 0x10000)
  {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

CFIndex Utf16Length(std::string_view utf8)
{
  CFIndex length = 0;
  for (char c : utf8)
  {
    const auto byte = static_cast<unsigned char>(c);
    // Counts lead bytes only, e.g. "é" (C3 A9) counts 1 and any four-byte sequence counts 2.
    if ((byte & 0xC0) != 0x80)
      length += byte >= 0xF0 ? 2 : 1; // four-byte sequences need a surrogate pair
  }
  return length;
}

bool IsSupportedEncoding(CFStringEncoding encoding)
{
  return encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingMacRoman ||
         encoding == kCFStringEncodingASCII;
}

std::optional<std::string> DecodeToUtf8(std::string_view bytes, CFStringEncoding encoding)
{
  switch (encoding)
  {
  case kCFStringEncodingUTF8:
    // Valid UTF-8 or ASCII is already UTF-8, so it is copied unchanged.
    return IsValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  case kCFStringEncodingASCII:
    return IsAscii(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  case kCFStringEncodingMacRoman:
    return DecodeMacRoman(bytes);
  default:
    return std::nullopt;
  }
}

std::optional<std::string> EncodeFromUtf8(std::string_view utf8, CFStringEncoding encoding)
{
  switch (encoding)
  {
  case kCFStringEncodingUTF8:
    // Any UTF-8 text is representable, so this case never fails.
    return std::string(utf8);
  case kCFStringEncodingASCII:
    return IsAscii(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
  case kCFStringEncodingMacRoman:
    return EncodeMacRoman(utf8);
  default:
    return std::nullopt;
  }
}

} // namespace cf
