/*
 * Draws a rounded square with a cross and lightens its fill while hovered, redrawing on each hover
 * change. A press removes the controls tagged SCREEN_TAG and OWN_TAG, which AboutButton attaches
 * as the supporters screen and this button.
 */
#include "CloseButtonLarge.h"

#include "IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr IColor FILL(255, 70, 70, 70);
constexpr IColor HOVER_FILL(255, 85, 85, 85);
constexpr IColor CROSS(255, 200, 200, 200);
} // namespace

// Padded(-5) insets the cross by 5 units on each side, so the 23-unit CLOSE_RECT gets a 13-unit
// cross.
CloseButtonLarge::CloseButtonLarge(const IRECT& bounds) : IControl(bounds), mCrossRECT(bounds.Padded(-5.f)) {}

void CloseButtonLarge::Draw(IGraphics& g)
{
  g.FillRoundRect(mHover ? HOVER_FILL : FILL, GetRECT(), 7.f);
  const IRECT& c = mCrossRECT;
  g.DrawLine(CROSS, c.L, c.T, c.R, c.B, nullptr, 3.f);
  g.DrawLine(CROSS, c.R, c.T, c.L, c.B, nullptr, 3.f);
}

void CloseButtonLarge::OnMouseOver(float, float, const IMouseMod&)
{
  mHover = true;
  SetDirty(false);
}

void CloseButtonLarge::OnMouseOut()
{
  mHover = false;
  SetDirty(false);
}

void CloseButtonLarge::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  ui->RemoveControlWithTag(SCREEN_TAG);
  ui->RemoveControlWithTag(OWN_TAG);
}
