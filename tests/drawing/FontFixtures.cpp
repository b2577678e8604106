/*
 * Builds font byte arrays for tests from the installed Roboto files. Small big-endian read and
 * write helpers serve every routine, since the font formats store integers that way. TableOffset
 * walks a single-face table directory, and Collection concatenates whole faces behind a collection
 * header, rebasing each face's table offsets. MacintoshNamesOnly appends a new name table and
 * repoints the directory entry, leaving every other byte of the font as it was.
 */
#include "FontFixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace iplug::igraphics::test
{

namespace
{
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
  // Reads four bytes big-endian, so b must hold at least at + 4 bytes.
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

void AppendU16(std::vector<uint8_t>& b, uint16_t v)
{
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void AppendU32(std::vector<uint8_t>& b, uint32_t v)
{
  AppendU16(b, static_cast<uint16_t>(v >> 16));
  AppendU16(b, static_cast<uint16_t>(v));
}
} // namespace

std::string FontFixtures::RobotoPath(const char* style)
{
  // HB_ROBOTO_DIR is a compile-time path, and the style is pasted as given, so "Bold" gives
  // .../Roboto-Bold.ttf.
  return std::string(HB_ROBOTO_DIR) + "/Roboto-" + style + ".ttf";
}

std::vector<uint8_t> FontFixtures::ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty vector, which callers check with empty().
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void FontFixtures::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t FontFixtures::TableOffset(const std::vector<uint8_t>& font, const char* tag)
{
  // numTables sits at byte 4, and directory records start at byte 12, 16 bytes each, with the
  // table offset at +8 in a record.
  const uint16_t count = U16(font, 4);
  for (size_t i = 0; i < count; ++i)
    if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0)
      return U32(font, 12 + 16 * i + 8);
  return 0;
}

// Each face is copied whole; its table offsets move by where it starts in the collection.
std::vector<uint8_t> FontFixtures::Collection(const std::vector<std::vector<uint8_t>>& faces)
{
  // The collection tag is followed by version 1.0, as major 1 and minor 0.
  std::vector<uint8_t> out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  AppendU32(out, static_cast<uint32_t>(faces.size()));
  const size_t offsets = out.size();
  // Leaves room for one 32-bit offset per face, written as each face is placed.
  out.resize(out.size() + 4 * faces.size());
  for (size_t f = 0; f < faces.size(); ++f)
  {
    // Each face starts on a 4-byte boundary.
    while (out.size() % 4)
      out.push_back(0);
    const uint32_t base = static_cast<uint32_t>(out.size());
    PutU32(out, offsets + 4 * f, base);
    out.insert(out.end(), faces[f].begin(), faces[f].end());
    const uint16_t count = U16(faces[f], 4);
    for (size_t i = 0; i < count; ++i)
    {
      // Offsets in a single-face file count from its own start, but in a collection they count
      // from the file start, so base is added. With two faces the header is 8 + 4 + 8 = 20 bytes,
      // so the first face's tables move by 20.
      const size_t entry = base + 12 + 16 * i + 8;
      PutU32(out, entry, U32(out, entry) + base);
    }
  }
  return out;
}

// The new name table goes at the end; the directory entry points there.
std::vector<uint8_t> FontFixtures::MacintoshNamesOnly(const std::vector<uint8_t>& font,
                                                      const std::string& family, const std::string& style)
{
  std::vector<uint8_t> out = font;
  while (out.size() % 4)
    out.push_back(0);
  const uint32_t at = static_cast<uint32_t>(out.size());
  std::vector<uint8_t> name;
  AppendU16(name, 0);
  AppendU16(name, 2);
  // String storage begins after the 6-byte header and two 12-byte records, at offset 30.
  AppendU16(name, 6 + 2 * 12);
  const std::string strings[2] = {family, style};
  uint16_t offset = 0;
  for (uint16_t id = 1; id <= 2; ++id)
  {
    // Each record holds platform 1, encoding 0, language 0, the name ID (1 for family, 2 for
    // style), the length and the offset into storage.
    for (uint16_t v :
         {uint16_t(1), uint16_t(0), uint16_t(0), id, static_cast<uint16_t>(strings[id - 1].size()), offset})
      AppendU16(name, v);
    // The strings are stored back to back, so with family "Fam" the style starts at offset 3.
    offset = static_cast<uint16_t>(offset + strings[id - 1].size());
  }
  for (const std::string& s : strings)
    name.insert(name.end(), s.begin(), s.end());
  out.insert(out.end(), name.begin(), name.end());
  const uint16_t count = U16(out, 4);
  for (size_t i = 0; i < count; ++i)
    if (std::memcmp(out.data() + 12 + 16 * i, "name", 4) == 0)
    {
      // Only the directory entry changes, and the old name table's bytes stay where they were.
      PutU32(out, 12 + 16 * i + 8, at);
      PutU32(out, 12 + 16 * i + 12, static_cast<uint32_t>(name.size()));
    }
  return out;
}

} // namespace iplug::igraphics::test
