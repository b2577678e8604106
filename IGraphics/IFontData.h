#pragma once

#include <vector>

#include "IFontInfo.h"

namespace iplug::igraphics
{

/** A font file's bytes (an owned copy) with the face chosen in it. Valid when the face was found
 *  with its tables and the face index is not negative. */
class IFontData : public IFontInfo
{
public:
  IFontData(const void* data, int dataSize, int faceIdx);

  bool IsValid() const { return IFontInfo::IsValid() && !mBytes.empty() && mFaceIdx >= 0; }
  const uint8_t* Get() const { return mBytes.data(); }
  int GetSize() const { return static_cast<int>(mBytes.size()); }
  int GetFaceIdx() const { return mFaceIdx; }

private:
  std::vector<uint8_t> mBytes;
  int mFaceIdx;
};

} // namespace iplug::igraphics
