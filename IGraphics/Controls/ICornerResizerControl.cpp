/*
 * Runs the editor's corner resize handle: a press hands the drag to the context's resize, a
 * double-click restores the size it was built with at scale 1, and hovering swaps the cursor. On
 * each rescale it moves itself to the context's current bottom-right corner.
 */
#include "ICornerResizerControl.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT(graphicsBounds.R - size, graphicsBounds.B - size, graphicsBounds.R, graphicsBounds.B)),
      mSize(size), mInitialGraphicsBounds(graphicsBounds), mColor(color), mMouseOverColor(mouseOverColor),
      mDragColor(dragColor)
{
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  // Drag colour while the context reports a resize, else the hover colour, else the normal one;
  // the triangle fills the square's lower-right half.
  const IColor& color = g.GetResizingInProcess() ? mDragColor : (mMouseOver ? mMouseOverColor : mColor);
  const IRECT& r = GetRECT();
  g.FillTriangle(color, r.L, r.B, r.R, r.T, r.R, r.B);
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  GetUI()->StartDragResize();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  GetUI()->Resize(static_cast<int>(mInitialGraphicsBounds.Width()),
                  static_cast<int>(mInitialGraphicsBounds.Height()), 1.f, true);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The cursor is saved only on entry and restored only on exit, so repeated over events can't
  // overwrite the saved cursor with the resize cursor.
  if (!mMouseOver)
    mPrevCursorType = GetUI()->SetMouseCursor(ECursor::SIZENWSE);
  mMouseOver = true;
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (mMouseOver)
    GetUI()->SetMouseCursor(mPrevCursorType);
  mMouseOver = false;
  IControl::OnMouseOut();
}

void ICornerResizerControl::OnRescale()
{
  const IGraphics& g = *GetUI();
  // Dividing by the draw scale keeps the side constant on screen: a size of 15 at scale 1.5 gives
  // 10 editor units.
  const float side = mSize / g.GetDrawScale();
  const float w = static_cast<float>(g.Width());
  const float h = static_cast<float>(g.Height());
  SetTargetAndDrawRECTs({w - side, h - side, w, h});
  ClearMouseOver();
  OnResize();
}

} // namespace iplug::igraphics
