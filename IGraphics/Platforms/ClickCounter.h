#pragma once

namespace iplug::igraphics
{

/** [main thread] Counts the clicks of a button, since X11 reports none: a press of the same button
 *  within the double-click time and distance of the previous press continues the series, any other
 *  press starts a new one. */
class ClickCounter
{
public:
  static constexpr unsigned long kDoubleClickMs = 400;
  static constexpr int kDoubleClickDistance = 5;

  /** The click count of a press at server time `timeMs` (wrapping) and pixel (x, y): 1, 2, 3, ... */
  int Press(int button, unsigned long timeMs, int x, int y);

private:
  int mButton = 0;
  unsigned long mTimeMs = 0;
  int mX = 0;
  int mY = 0;
  int mCount = 0;
};

} // namespace iplug::igraphics
