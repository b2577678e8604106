// CFStringCreateWithFormat: the printf conversions, plus %@ for the description of a CF object.
#include "CFStringObject.h"
#include "TextEncoding.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <sys/types.h>

namespace
{

// The length modifier, which decides the type va_arg reads for a conversion.
enum class ELength
{
  kNone,
  kChar,
  kShort,
  kLong,
  kLongLong,
  kLongDouble,
  kSize,
  kIntMax,
  kPtrDiff
};

struct Directive
{
  std::string flagsWidthPrecision; // as written, a '*' replaced by the argument it consumed
  ELength length = ELength::kNone;
  char conversion = 0;
};

// Works on its own va_copy of the arguments and reads them in format order, each directive taking
// just the arguments it uses; Format moves mOut out as its result.
class Formatter
{
public:
  explicit Formatter(va_list args) { va_copy(mArgs, args); }
  ~Formatter() { va_end(mArgs); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  std::string Format(std::string_view fmt);

private:
  void ParseFlagsWidthPrecision(std::string_view fmt, size_t& pos, Directive& directive);
  void ReadNumber(std::string_view fmt, size_t& pos, Directive& directive);
  static void ParseLength(std::string_view fmt, size_t& pos, Directive& directive);
  void AppendConversion(const Directive& directive);
  intmax_t ReadSigned(ELength length);
  uintmax_t ReadUnsigned(ELength length);
  void AppendObject(CFTypeRef object);
  void AppendCString(const Directive& directive, const char* text);

  template <class T> void AppendPrintf(const Directive& directive, const char* lengthText, T value);

  va_list mArgs;
  std::string mOut;
};

std::string Formatter::Format(std::string_view fmt)
{
  // Literal text up to each '%' is copied unchanged; when find gives npos the substr count is
  // clamped, the rest of fmt is copied and the loop ends.
  for (size_t pos = 0; pos < fmt.size();)
  {
    const size_t percent = fmt.find('%', pos);
    mOut.append(fmt.substr(pos, percent - pos));
    if (percent == std::string_view::npos)
      break;
    pos = percent + 1;
    Directive directive;
    // The order follows printf: flags, width, precision, length letters, then the conversion
    // character; e.g. "%-8.3lf" gives flagsWidthPrecision "-8.3", length kLong and conversion 'f'.
    ParseFlagsWidthPrecision(fmt, pos, directive);
    ParseLength(fmt, pos, directive);
    if (pos >= fmt.size())
    {
      mOut.append(fmt.substr(percent)); // an incomplete conversion at the end stays as written
      break;
    }
    directive.conversion = fmt[pos++];
    AppendConversion(directive);
  }
  return std::move(mOut);
}

void Formatter::ReadNumber(std::string_view fmt, size_t& pos, Directive& directive)
{
  if (pos < fmt.size() && fmt[pos] == '*')
  {
    ++pos;
    // A '*' takes the next int argument and writes its value in its place, e.g. "%*d" with 5 then
    // 42 gives directive text "5" and prints "   42".
    directive.flagsWidthPrecision += std::to_string(va_arg(mArgs, int));
    return;
  }
  while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9')
    directive.flagsWidthPrecision += fmt[pos++];
}

void Formatter::ParseFlagsWidthPrecision(std::string_view fmt, size_t& pos, Directive& directive)
{
  // Flags may repeat in any order; the accepted set is printf's "-+ #0".
  while (pos < fmt.size() && std::string_view("-+ #0").find(fmt[pos]) != std::string_view::npos)
    directive.flagsWidthPrecision += fmt[pos++];
  ReadNumber(fmt, pos, directive);
  if (pos < fmt.size() && fmt[pos] == '.')
  {
    directive.flagsWidthPrecision += fmt[pos++];
    ReadNumber(fmt, pos, directive);
  }
}

void Formatter::ParseLength(std::string_view fmt, size_t& pos, Directive& directive)
{
  // Consumes c only when it is next, so "hh" and "ll" are found by a second call after the first
  // letter.
  auto next = [&](char c) { return pos < fmt.size() && fmt[pos] == c ? (++pos, true) : false; };
  // 'q' is read as "ll"; at most one length is read per directive.
  if (next('h'))
    directive.length = next('h') ? ELength::kChar : ELength::kShort;
  else if (next('l'))
    directive.length = next('l') ? ELength::kLongLong : ELength::kLong;
  else if (next('q'))
    directive.length = ELength::kLongLong;
  else if (next('L'))
    directive.length = ELength::kLongDouble;
  else if (next('z'))
    directive.length = ELength::kSize;
  else if (next('j'))
    directive.length = ELength::kIntMax;
  else if (next('t'))
    directive.length = ELength::kPtrDiff;
}

intmax_t Formatter::ReadSigned(ELength length)
{
  // Narrow types arrive promoted to int, so they are read as int and then truncated, e.g. "%hhd"
  // of 300 prints 44.
  switch (length)
  {
  case ELength::kChar:
    return static_cast<signed char>(va_arg(mArgs, int));
  case ELength::kShort:
    return static_cast<short>(va_arg(mArgs, int));
  case ELength::kLong:
    return va_arg(mArgs, long);
  case ELength::kLongLong:
    return va_arg(mArgs, long long);
  // ssize_t serves as the signed type of size_t's width for "%zd".
  case ELength::kSize:
    return va_arg(mArgs, ssize_t);
  case ELength::kIntMax:
    return va_arg(mArgs, intmax_t);
  case ELength::kPtrDiff:
    return va_arg(mArgs, ptrdiff_t);
  default:
    return va_arg(mArgs, int);
  }
}

uintmax_t Formatter::ReadUnsigned(ELength length)
{
  switch (length)
  {
  case ELength::kChar:
    return static_cast<unsigned char>(va_arg(mArgs, unsigned));
  case ELength::kShort:
    return static_cast<unsigned short>(va_arg(mArgs, unsigned));
  case ELength::kLong:
    return va_arg(mArgs, unsigned long);
  case ELength::kLongLong:
    return va_arg(mArgs, unsigned long long);
  case ELength::kSize:
    return va_arg(mArgs, size_t);
  case ELength::kIntMax:
    return va_arg(mArgs, uintmax_t);
  case ELength::kPtrDiff:
    // "%tu" reads a ptrdiff_t and converts it, so -1 becomes the largest uintmax_t.
    return static_cast<uintmax_t>(va_arg(mArgs, ptrdiff_t));
  default:
    return va_arg(mArgs, unsigned);
  }
}

template <class T> void Formatter::AppendPrintf(const Directive& directive, const char* lengthText, T value)
{
  // Rebuilds one printf directive; integers are passed as intmax_t or uintmax_t with "j", so one
  // format serves every length, e.g. "%5jd".
  const std::string format = "%" + directive.flagsWidthPrecision + lengthText + directive.conversion;
  // A first call without a buffer measures the output; zero length or a negative error appends
  // nothing.
  const int size = std::snprintf(nullptr, 0, format.c_str(), value);
  if (size <= 0)
    return;
  const size_t start = mOut.size();
  // One extra byte for the NUL snprintf writes, removed by pop_back so mOut keeps only the text.
  mOut.resize(start + static_cast<size_t>(size) + 1);
  std::snprintf(mOut.data() + start, static_cast<size_t>(size) + 1, format.c_str(), value);
  mOut.pop_back();
}

void Formatter::AppendObject(CFTypeRef object)
{
  // A NULL object prints "(null)" directly, ignoring any width or precision.
  if (!object)
  {
    mOut += "(null)";
    return;
  }
  // The copied description is released once its text has been appended.
  CFStringRef description = CFCopyDescription(object);
  mOut += cf::Utf8(description);
  CFRelease(description);
}

void Formatter::AppendCString(const Directive& directive, const char* text)
{
  // A NULL pointer prints "(null)" through the directive, so width and precision still apply to
  // it.
  if (!text)
    return AppendPrintf(directive, "", "(null)");
  // 8-bit text that is not UTF-8 is read as Mac Roman, the platform's 8-bit encoding.
  std::optional<std::string> utf8 = cf::DecodeToUtf8(text, kCFStringEncodingUTF8);
  if (!utf8)
    utf8 = cf::DecodeToUtf8(text, kCFStringEncodingMacRoman);
  // The text is printed as UTF-8, so a precision counts bytes, not characters.
  AppendPrintf(directive, "", utf8->c_str());
}

void Formatter::AppendConversion(const Directive& directive)
{
  switch (directive.conversion)
  {
  case 'd':
  case 'i':
    return AppendPrintf(directive, "j", ReadSigned(directive.length));
  case 'u':
  case 'o':
  case 'x':
  case 'X':
    return AppendPrintf(directive, "j", ReadUnsigned(directive.length));
  case 'f':
  case 'F':
  case 'e':
  case 'E':
  case 'g':
  case 'G':
  case 'a':
  case 'A':
    // Only 'L' selects long double; any other length reads a double, since float arguments arrive
    // promoted.
    if (directive.length == ELength::kLongDouble)
      return AppendPrintf(directive, "L", va_arg(mArgs, long double));
    return AppendPrintf(directive, "", va_arg(mArgs, double));
  case 'c':
    // A char argument arrives promoted to int.
    return AppendPrintf(directive, "", va_arg(mArgs, int));
  case 's':
    return AppendCString(directive, va_arg(mArgs, const char*));
  case 'p':
    return AppendPrintf(directive, "", va_arg(mArgs, void*));
  case '@':
    return AppendObject(va_arg(mArgs, CFTypeRef));
  case '%':
    mOut += '%';
    return;
  case 'n':
    (void)va_arg(mArgs, void*); // never written through: a format must not write to memory
    return;
  // An unknown conversion is written back as text with its flags, width and precision but without
  // its length letters, and reads no argument of its own; e.g. "%5y" stays "%5y".
  default:
    mOut += '%';
    mOut += directive.flagsWidthPrecision;
    mOut += directive.conversion;
  }
}

} // namespace

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments)
{
  auto* formatString = cf::As<__CFString>(format);
  if (!formatString)
    return nullptr;
  // The Formatter works on its own copy of arguments, taken with va_copy.
  std::string text = Formatter(arguments).Format(formatString->Utf8());
  // A %c or a precision may cut or produce bytes that are not UTF-8; such a result is refused.
  return cf::IsValidUtf8(text) ? cf::MakeString(std::move(text)) : nullptr;
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format,
                                     ...)
{
  va_list arguments;
  // va_start and va_end bracket the single call that consumes the variadic arguments.
  va_start(arguments, format);
  CFStringRef result = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
  va_end(arguments);
  return result;
}
