#pragma once

#include <cstdarg>
#include <string>

/** Growable text. The formatting operations take a maximum length in characters and cut the
 *  result there, so a long argument can never overrun anything. */
class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* text) { Set(text); }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }

  /** Copies `text`; with `maxLength` > 0 at most that many characters. Null sets the empty text. */
  void Set(const char* text, int maxLength = 0);
  void Append(const char* text, int maxLength = 0);

  /** printf-style formatting, cut to `maxLength` characters. */
  void SetFormatted(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));

  /** Cuts the text to `length` characters; a longer length leaves it unchanged. */
  void SetLen(int length);

  /** Removes `count` characters starting at `position` (clamped to the text). */
  void DeleteSub(int position, int count);

private:
  void AppendFormattedV(int maxLength, const char* format, va_list args);

  std::string mText;
};
