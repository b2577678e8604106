#pragma once

#include "IControl.h"

namespace iplug::igraphics
{

/** The square at the editor's bottom-right corner that resizes (or rescales) the editor when
 *  dragged and restores the original size on a double-click. It keeps a constant size on screen
 *  whatever the draw scale. */
class ICornerResizerControl : public IControl
{
public:
  /** `graphicsBounds` is the editor's rectangle, restored by a double-click; `size` the side on
   *  screen. */
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = COLOR_TRANSLUCENT,
                        const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;

private:
  float mSize;
  IRECT mInitialGraphicsBounds;
  ECursor mPrevCursorType = ECursor::ARROW;
  bool mMouseOver = false;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
};

} // namespace iplug::igraphics
