#pragma once

#include <cstdint>

#include "WDL_String.h"

namespace iplug::igraphics
{

/** A parsed view of one face of a TrueType or OpenType file (or collection): its table
 *  directory, the family and style names and the metrics the toolkit uses. It does not own the
 *  bytes. Every read is checked against the data's size: a file whose offsets or counts point
 *  outside it is not a usable font. */
class IFontInfo
{
public:
  IFontInfo(const uint8_t* data, int dataSize, int faceIdx);
  IFontInfo(const IFontInfo&) = delete;
  IFontInfo& operator=(const IFontInfo&) = delete;
  virtual ~IFontInfo() = default;

  /** The face was found with its head, name and hhea tables, all inside the data. */
  bool IsValid() const { return mDirectory >= 0 && mHead && mName && mHhea && !mBroken; }
  const char* GetFamily() const { return mFamily.Get(); }
  const char* GetStyle() const { return mStyle.Get(); }
  uint16_t GetMacStyle() const { return mMacStyle; }
  uint16_t GetUnitsPerEM() const { return mUnitsPerEM; }
  int16_t GetAscender() const { return mAscender; }
  int16_t GetDescender() const { return mDescender; }
  int16_t GetLineGap() const { return mLineGap; }
  /** Units per em over ascender minus descender; 0 when that is not positive. */
  double GetHeightEMRatio() const;

protected:
  IFontInfo() = default;
  /** Parses face `faceIdx` of `data`, which must outlive this object. */
  void Parse(const uint8_t* data, int dataSize, int faceIdx);

private:
  int FindFace(int faceIdx);
  uint32_t FindTable(const char* tag);
  void ReadMetrics();
  WDL_String SearchFontString(uint16_t nameID);
  WDL_String GetFontString(uint16_t nameID, uint16_t platform, uint16_t encoding, uint16_t language);
  bool InRange(uint32_t offset, uint32_t length) const;
  uint16_t U16(uint32_t offset);
  uint32_t U32(uint32_t offset);

  const uint8_t* mData = nullptr;
  uint32_t mSize = 0;
  int64_t mDirectory = -1;
  uint32_t mHead = 0;
  uint32_t mName = 0;
  uint32_t mHhea = 0;
  uint32_t mFdsc = 0;
  bool mBroken = false;
  WDL_String mFamily;
  WDL_String mStyle;
  uint16_t mMacStyle = 0;
  uint16_t mUnitsPerEM = 0;
  int16_t mAscender = 0;
  int16_t mDescender = 0;
  int16_t mLineGap = 0;
};

} // namespace iplug::igraphics
