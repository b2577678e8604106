#pragma once

#include <array>

#include "IControl.h"

namespace iplug::igraphics
{

/** The frame rate (or frame time) of the last 100 frames as text and a graph. A click switches
 *  between the two readings. It redraws on every frame while shown. */
class IFPSDisplayControl : public IControl
{
public:
  static constexpr int NUM_FRAMES = 100;

  explicit IFPSDisplayControl(const IRECT& bounds, const char* label = "Frame Time");

  /** Records one frame's duration in seconds. */
  void Update(float frameTime);
  /** Seconds, over the frames recorded so far; 0 before the first. */
  float AverageFrameTime() const;

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool IsDirty() override { return true; }

private:
  std::array<float, NUM_FRAMES> mFrameTimes{};
  int mIndex = NUM_FRAMES - 1;
  int mCount = 0;
  bool mShowFPS = true;
  WDL_String mLabel;
};

} // namespace iplug::igraphics
