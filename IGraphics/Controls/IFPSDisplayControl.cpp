/*
 * Keeps the durations of the last 100 frames in a ring buffer fed by Update, and draws them as a
 * white box with a line graph, a label and the average as frames per second or milliseconds,
 * switched by a click.
 */
#include "IFPSDisplayControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

IFPSDisplayControl::IFPSDisplayControl(const IRECT& bounds, const char* label)
    : IControl(bounds, -1), mLabel(label)
{
}

void IFPSDisplayControl::Update(float frameTime)
{
  // mIndex starts at the last slot, so the first frame lands in slot 0 and slots 0 to mCount-1
  // hold exactly the recorded frames, which AverageFrameTime sums.
  mIndex = (mIndex + 1) % NUM_FRAMES;
  mFrameTimes[static_cast<size_t>(mIndex)] = frameTime;
  mCount = std::min(mCount + 1, NUM_FRAMES);
}

float IFPSDisplayControl::AverageFrameTime() const
{
  if (!mCount)
    return 0.f;
  float sum = 0.f;
  for (int i = 0; i < mCount; ++i)
    sum += mFrameTimes[static_cast<size_t>(i)];
  return sum / static_cast<float>(mCount);
}

void IFPSDisplayControl::OnMouseDown(float, float, const IMouseMod&)
{
  mShowFPS = !mShowFPS;
  SetDirty(false);
}

void IFPSDisplayControl::Draw(IGraphics& g)
{
  const IRECT& r = GetRECT();
  g.FillRect(COLOR_WHITE, r);

  // The graph: frame times oldest to newest, scaled to the slowest one shown.
  const float slowest = *std::max_element(mFrameTimes.begin(), mFrameTimes.end());
  if (mCount > 1 && slowest > 0.f)
  {
    g.PathClear();
    for (int i = 0; i < NUM_FRAMES; ++i)
    {
      // Starting one past the newest slot reads the oldest first; before the buffer fills, the
      // unwritten zero slots come first and lie along the bottom edge.
      const float t = mFrameTimes[static_cast<size_t>((mIndex + 1 + i) % NUM_FRAMES)];
      const float x = r.L + r.Width() * static_cast<float>(i) / (NUM_FRAMES - 1);
      const float y = r.B - r.Height() * t / slowest;
      i ? g.PathLineTo(x, y) : g.PathMoveTo(x, y);
    }
    g.PathStroke(COLOR_BLUE, 1.f);
  }

  const float average = AverageFrameTime();
  WDL_String reading;
  if (mShowFPS)
    reading.SetFormatted(32, "%.2f FPS", average > 0.f ? 1.f / average : 0.f);
  else
    reading.SetFormatted(32, "%.2f ms", average * 1000.f);
  const IText text(14.f, COLOR_BLACK, nullptr, EAlign::Near, EVAlign::Top);
  g.DrawText(text, mLabel.Get(), IRECT(r.L + 2.f, r.T + 2.f, r.R, r.CentreY()));
  g.DrawText(text, reading.Get(), IRECT(r.L + 2.f, r.CentreY(), r.R, r.B));
  g.DrawRect(COLOR_BLACK, r);
}

} // namespace iplug::igraphics
