#include "IPlugUtilities.h"

#include <cstring>

namespace iplug
{
void CopyTruncated(char* dest, size_t destSize, const char* text) noexcept
{
  if (!dest || destSize == 0)
    return;
  size_t n = text ? std::strlen(text) : 0;
  if (n >= destSize)
  {
    n = destSize - 1;
    // Back up over a character whose continuation bytes would be cut off.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      --n;
  }
  if (n)
    std::memcpy(dest, text, n);
  dest[n] = '\0';
}
} // namespace iplug
