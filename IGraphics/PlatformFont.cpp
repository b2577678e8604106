#include "PlatformFont.h"

#include <cstring>

namespace iplug::igraphics
{

// Faces without a style name are passed over; the first unusable face ends the search.
int PlatformFont::GetFaceIdx(const void* data, int dataSize, const char* styleName)
{
  for (int i = 0;; ++i)
  {
    const IFontInfo info(static_cast<const uint8_t*>(data), dataSize, i);
    if (!info.IsValid())
      return -1;
    if (!*info.GetStyle())
      continue;
    if (!styleName || !*styleName || std::strcmp(styleName, info.GetStyle()) == 0)
      return i;
  }
}

} // namespace iplug::igraphics
