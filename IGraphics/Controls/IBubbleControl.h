#pragma once

#include "IControl.h"

namespace iplug::igraphics
{

/** [main thread] A small box with a text and an arrow pointing at a spot beside a control: the
 *  value bubble that the bubble action functions show while a control is dragged. The graphics
 *  context shows it through `ShowBubbleControl` and hides it once its control is no longer held.
 *  Hidden until shown. */
class IBubbleControl : public IControl
{
public:
  explicit IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                          const IColor& frameColor = COLOR_BLACK);

  /** Shows `str` with the arrow's tip at (x, y) (nothing before the context has taken it). Horizontal: the
   * box to the right of the point (to the left of `caller` when there is no room); vertical: above it (below
   * `caller` when there is no room). The box is at least the size of `minimumContentBounds` and stays inside
   *  the editor. */
  void ShowBubble(IControl* caller, float x, float y, const char* str, EDirection direction,
                  const IRECT& minimumContentBounds);
  /** Hides the bubble. */
  void Dismiss();
  /** The control the bubble is shown for; null while hidden. */
  IControl* GetCaller() const { return mCaller; }
  const char* GetString() const { return mStr.Get(); }
  /** The box without the arrow. */
  const IRECT& GetBubbleRECT() const { return mBubbleRECT; }

  void Draw(IGraphics& g) override;

private:
  /** Sets the rectangle to hold the box and the arrow, redrawing where it was. */
  void Place(const IRECT& box, float tipX, float tipY);

  IColor mFillColor;
  IColor mFrameColor;
  IControl* mCaller = nullptr;
  WDL_String mStr;
  EDirection mDirection = EDirection::Horizontal;
  IRECT mBubbleRECT;
  float mTipX = 0.f;
  float mTipY = 0.f;
};

} // namespace iplug::igraphics
