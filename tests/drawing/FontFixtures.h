#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iplug::igraphics::test
{

/** Font files for the tests, built from the installed Roboto by rewriting its tables. */
class FontFixtures
{
public:
  static std::string RobotoPath(const char* style);
  static std::vector<uint8_t> ReadFile(const std::string& path);
  static std::vector<uint8_t> Roboto(const char* style) { return ReadFile(RobotoPath(style)); }
  /** A collection ("ttcf", version 1) of the given single-face fonts, in order. */
  static std::vector<uint8_t> Collection(const std::vector<std::vector<uint8_t>>& faces);
  /** The font with its name table replaced by one of Macintosh records only (family and style). */
  static std::vector<uint8_t> MacintoshNamesOnly(const std::vector<uint8_t>& font, const std::string& family,
                                                 const std::string& style);
  /** The offset of a table in a single-face font's directory, or 0. */
  static uint32_t TableOffset(const std::vector<uint8_t>& font, const char* tag);
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
};

} // namespace iplug::igraphics::test
