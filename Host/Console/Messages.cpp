/*
 * Formats numbers and levels for console output and prints warnings on stderr.
 */
#include "Console/Messages.h"

#include <cmath>
#include <cstdio>

namespace host
{

void Warn(const std::string& message)
{
  std::fprintf(stderr, "%s: warning: %s\n", COMMAND_NAME, message.c_str());
}

std::string FormatNumber(double value)
{
  char text[32];
  // %g keeps six significant digits and drops trailing zeros, so 2.50 prints "2.5" and 1e-5 prints
  // "1e-05".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string FormatLevel(double amplitude)
{
  // For example, 0.5 gives 20 * log10(0.5) = -6.02, printed "-6.0 dBFS"; zero or a negative
  // amplitude returns "-inf dBFS".
  if (amplitude <= 0)
    return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20 * std::log10(amplitude));
  return text;
}

std::string FormatPeak(double finitePeak, int64_t nonFinite)
{
  return nonFinite > 0 ? "not finite" : FormatLevel(finitePeak);
}

} // namespace host
