#pragma once

#include "IControl.h"

/** [main thread] The supporters screen's close button: a rounded square with a cross that removes
 *  the screen and itself. */
class CloseButtonLarge : public iplug::igraphics::IControl
{
public:
  static constexpr int SCREEN_TAG = 1;
  static constexpr int OWN_TAG = 0;

  explicit CloseButtonLarge(const iplug::igraphics::IRECT& bounds);
  ~CloseButtonLarge() override = default;

  /** Removes the screen, then this button: nothing of either is used afterwards. */
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  bool IsHovered() const { return mHover; }

private:
  iplug::igraphics::IRECT mCrossRECT;
  bool mHover = false;
};
