/*
 * Reads the family name, style name and vertical metrics of one face in an OpenType/TrueType file
 * or collection, and lets IFontData keep its own copy of the bytes. Parse finds the face's table
 * directory, then the needed tables, then reads metrics only when the head, name and hhea tables
 * are all present. Every read goes through U16/U32, which check bounds against mSize and set the
 * shared mBroken flag instead of reading past the end. Once mBroken is set, each later step gives
 * up, so a truncated or malformed file leaves the metrics and names at their defaults.
 */
#include "IFontInfo.h"

#include <cstring>
#include <string>

#include "IFontData.h"
#include "IPlugUtilities.h"

namespace iplug::igraphics
{

namespace
{
constexpr uint16_t kFamilyNameID = 1;
constexpr uint16_t kStyleNameID = 2;

bool HasTag(const uint8_t* p, const char* tag)
{
  return std::memcmp(p, tag, 4) == 0;
}

// Big-endian UTF-16 units to UTF-8; unpaired surrogates become U+FFFD.
std::string UTF16BEToUTF8(const uint8_t* p, uint32_t units)
{
  std::string out;
  out.reserve(units * 3);
  for (uint32_t i = 0; i < units; ++i)
  {
    uint32_t c = static_cast<uint32_t>(p[2 * i] << 8 | p[2 * i + 1]);
    // A high surrogate followed by a low one combines into one code point, e.g. 0xD83D then 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit is consumed.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units)
    {
      const uint32_t low = static_cast<uint32_t>(p[2 * i + 2] << 8 | p[2 * i + 3]);
      if (low >= 0xDC00 && low < 0xE000)
      {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // Reached by a lone low surrogate, or by a high surrogate with no valid low partner (including
    // one in the last unit).
    if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    AppendUTF8(out, static_cast<char32_t>(c));
  }
  return out;
}
} // namespace

IFontInfo::IFontInfo(const uint8_t* data, int dataSize, int faceIdx)
{
  Parse(data, dataSize, faceIdx);
}

void IFontInfo::Parse(const uint8_t* data, int dataSize, int faceIdx)
{
  if (!data || dataSize <= 0)
    return;
  mData = data;
  mSize = static_cast<uint32_t>(dataSize);
  mDirectory = FindFace(faceIdx);
  // A negative directory offset means the face index is not in the file.
  if (mDirectory < 0 || mBroken)
    return;
  mHead = FindTable("head");
  mName = FindTable("name");
  mHhea = FindTable("hhea");
  mFdsc = FindTable("fdsc");
  // A missing table reads as offset 0 here; the fdsc table is looked up but is not required for
  // metrics.
  if (mHead && mName && mHhea && !mBroken)
    ReadMetrics();
}

double IFontInfo::GetHeightEMRatio() const
{
  const int height = mAscender - mDescender;
  // Units per em over ascender minus descender, e.g. 2048 / (1900 - (-500)) ≈ 0.853; a zero or
  // negative height gives 0.
  return height > 0 ? static_cast<double>(mUnitsPerEM) / height : 0.0;
}

bool IFontInfo::InRange(uint32_t offset, uint32_t length) const
{
  // Written as a subtraction so offset + length cannot wrap: with mSize 10, offset 8 and length 4,
  // the check is 4 <= 2, which fails.
  return offset <= mSize && length <= mSize - offset;
}

// An out-of-range read marks the font broken and reads 0.
uint16_t IFontInfo::U16(uint32_t offset)
{
  if (!InRange(offset, 2))
  {
    mBroken = true;
    return 0;
  }
  return static_cast<uint16_t>(mData[offset] << 8 | mData[offset + 1]);
}

uint32_t IFontInfo::U32(uint32_t offset)
{
  if (!InRange(offset, 4))
  {
    mBroken = true;
    return 0;
  }
  return static_cast<uint32_t>(mData[offset]) << 24 | static_cast<uint32_t>(mData[offset + 1]) << 16 |
         static_cast<uint32_t>(mData[offset + 2]) << 8 | mData[offset + 3];
}

int IFontInfo::FindFace(int faceIdx)
{
  // Single-font files accept only face 0.
  if (!InRange(0, 4) || faceIdx < 0)
    return -1;
  const uint8_t* p = mData;
  const bool single = (p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0) || HasTag(p, "OTTO") ||
                      (p[0] == '1' && p[1] == 0 && p[2] == 0 && p[3] == 0) || HasTag(p, "typ1");
  if (single)
    return faceIdx == 0 ? 0 : -1;
  if (!HasTag(p, "ttcf"))
    return -1;
  const uint16_t major = U16(4);
  const uint32_t count = U32(8);
  // A collection needs major version 1 or 2 and a face index below its font count; the directory
  // offset then comes from the offset array starting at byte 12.
  if (mBroken || (major != 1 && major != 2) || static_cast<uint32_t>(faceIdx) >= count)
    return -1;
  const uint32_t offset = U32(12 + 4 * static_cast<uint32_t>(faceIdx));
  return mBroken || offset > INT32_MAX ? -1 : static_cast<int>(offset);
}

uint32_t IFontInfo::FindTable(const char* tag)
{
  const uint32_t dir = static_cast<uint32_t>(mDirectory);
  const uint32_t count = U16(dir + 4);
  // Each directory record is 16 bytes, checked as one block before the tag scan.
  if (mBroken || !InRange(dir + 12, count * 16))
  {
    mBroken = true;
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i)
  {
    const uint32_t entry = dir + 12 + 16 * i;
    if (HasTag(mData + entry, tag))
    {
      const uint32_t offset = U32(entry + 8);
      // A found table at offset 0 or past the end marks the font broken, even though the offset is
      // still returned.
      if (offset == 0 || offset >= mSize)
        mBroken = true;
      return offset;
    }
  }
  return 0;
}

void IFontInfo::ReadMetrics()
{
  mUnitsPerEM = U16(mHead + 18);
  mMacStyle = U16(mHead + 44);
  mAscender = static_cast<int16_t>(U16(mHhea + 4));
  mDescender = static_cast<int16_t>(U16(mHhea + 6));
  mLineGap = static_cast<int16_t>(U16(mHhea + 8));
  mFamily = SearchFontString(kFamilyNameID);
  mStyle = SearchFontString(kStyleNameID);
}

WDL_String IFontInfo::SearchFontString(uint16_t nameID)
{
  // Tries the first platform, encoding and language triple; an empty result falls back to the
  // second triple.
  WDL_String str = GetFontString(nameID, 3, 1, 1033);
  if (!str.GetLength())
    str = GetFontString(nameID, 1, 0, 0);
  return str;
}

WDL_String IFontInfo::GetFontString(uint16_t nameID, uint16_t platform, uint16_t encoding, uint16_t language)
{
  const uint32_t count = U16(mName + 2);
  // String offsets in the name records are relative to this storage area.
  const uint32_t storage = mName + U16(mName + 4);
  for (uint32_t i = 0; i < count && !mBroken; ++i)
  {
    const uint32_t record = mName + 6 + 12 * i;
    if (U16(record) != platform || U16(record + 2) != encoding || U16(record + 4) != language ||
        U16(record + 6) != nameID)
      continue;
    const uint32_t length = U16(record + 8);
    const uint32_t start = storage + U16(record + 10);
    // UTF-16 with an odd length reads its last byte as one more unit.
    const uint32_t bytes = platform == 3 ? length + (length & 1) : length;
    if (!InRange(start, bytes))
    {
      mBroken = true;
      return {};
    }
    WDL_String str;
    if (platform == 3)
      str.Set(UTF16BEToUTF8(mData + start, bytes / 2).c_str());
    else if (const size_t n = strnlen(reinterpret_cast<const char*>(mData + start), length))
      str.Set(reinterpret_cast<const char*>(mData + start), static_cast<int>(n));
    return str;
  }
  return {};
}

IFontData::IFontData(const void* data, int dataSize, int faceIdx)
    : mBytes(data && dataSize > 0 ? static_cast<const uint8_t*>(data) : nullptr,
             data && dataSize > 0 ? static_cast<const uint8_t*>(data) + dataSize : nullptr),
      mFaceIdx(faceIdx)
{
  // mBytes is built before the body runs, so Parse points mData at this object's own copy; null
  // data or a size of 0 or less leaves it empty and unparsed.
  Parse(mBytes.data(), GetSize(), faceIdx);
}

} // namespace iplug::igraphics
