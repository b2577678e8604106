// Conversions between the supported string encodings and UTF-8, and UTF-8 walking.
#pragma once

#include <CoreFoundation/CFString.h>

#include <optional>
#include <string>
#include <string_view>

namespace cf
{

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
// The code point at pos of valid UTF-8; pos moves past it.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);
CFIndex Utf16Length(std::string_view utf8);

// Nothing when the bytes are not valid in the encoding or the encoding is not supported.
std::optional<std::string> DecodeToUtf8(std::string_view bytes, CFStringEncoding encoding);
// Nothing when a character has no representation in the encoding.
std::optional<std::string> EncodeFromUtf8(std::string_view utf8, CFStringEncoding encoding);
bool IsSupportedEncoding(CFStringEncoding encoding);

} // namespace cf
