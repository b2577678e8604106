/*
 * Keeps growable text in a std::string; Set and SetFormatted clear it and then go through Append
 * and AppendFormattedV, so replacing and extending text follow the same null, length and cutting
 * rules.
 */
#include "WDL_String.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// With a length, no byte past it is read: the text need not end within its buffer.
size_t BoundedLength(const char* text, int maxLength)
{
  return maxLength > 0 ? strnlen(text, static_cast<size_t>(maxLength)) : std::strlen(text);
}
} // namespace

void WDL_String::Set(const char* text, int maxLength)
{
  mText.clear();
  Append(text, maxLength);
}

void WDL_String::Append(const char* text, int maxLength)
{
  // A null pointer appends nothing, so Set(nullptr) leaves the text empty.
  if (text)
    mText.append(text, BoundedLength(text, maxLength));
}

void WDL_String::SetFormatted(int maxLength, const char* format, ...)
{
  mText.clear();
  va_list args;
  va_start(args, format);
  AppendFormattedV(maxLength, format, args);
  va_end(args);
}

void WDL_String::AppendFormatted(int maxLength, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  AppendFormattedV(maxLength, format, args);
  va_end(args);
}

void WDL_String::AppendFormattedV(int maxLength, const char* format, va_list args)
{
  // A length of zero or less appends nothing, so SetFormatted(0, ...) leaves the text empty.
  if (maxLength <= 0 || !format)
    return;
  // One byte more than maxLength holds vsnprintf's terminator, so the result keeps at most
  // maxLength characters: maxLength 5 with "%d" and 1234567 appends "12345".
  std::vector<char> buffer(static_cast<size_t>(maxLength) + 1);
  if (std::vsnprintf(buffer.data(), buffer.size(), format, args) >= 0)
    mText.append(buffer.data());
}

void WDL_String::SetLen(int length)
{
  if (length >= 0 && length < GetLength())
    mText.resize(static_cast<size_t>(length));
}

void WDL_String::DeleteSub(int position, int count)
{
  if (position < 0 || position >= GetLength() || count <= 0)
    return;
  // erase clamps the count to the characters left: on "abcdef", position 4 with count 10 leaves
  // "abcd".
  mText.erase(static_cast<size_t>(position), static_cast<size_t>(count));
}
