/*
 * Keeps the last press so a new one can extend the click series.
 */
#include "ClickCounter.h"

#include <cstdlib>

namespace iplug::igraphics
{

int ClickCounter::Press(int button, unsigned long timeMs, int x, int y)
{
  // Server times are 32-bit milliseconds that wrap.
  const unsigned long elapsed = (timeMs - mTimeMs) & 0xFFFFFFFFul;
  // Masking keeps wrapped times close: 0x40 after 0xFFFFFF00 gives 320 ms, a continuation.
  const bool continues = mCount > 0 && button == mButton && elapsed <= kDoubleClickMs &&
                         std::abs(x - mX) <= kDoubleClickDistance && std::abs(y - mY) <= kDoubleClickDistance;
  mCount = continues ? mCount + 1 : 1;
  mButton = button;
  mTimeMs = timeMs;
  mX = x;
  mY = y;
  return mCount;
}

} // namespace iplug::igraphics
