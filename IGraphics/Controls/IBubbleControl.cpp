/*
 * Places and draws the value bubble. ShowBubble measures the text, makes the box at least the
 * minimum size, picks a side of the anchor point and keeps the box within the editor. Place then
 * sets the control's rectangle to cover both the box and the arrow tip. The control ignores the
 * mouse and starts hidden, Dismiss hides it and forgets the caller, and Draw paints the rounded
 * box, a triangle from the tip to the nearest box edge, and the text.
 */
#include "IBubbleControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
constexpr float kArrowSize = 6.f;
constexpr float kPadding = 4.f;
constexpr float kCornerRadius = 3.f;

// Left for its edge; moved back inside [low, high] when it sticks out (the low edge wins).
float Fit(float position, float size, float low, float high)
{
  // Position 95 with size 20 in the range 0 to 100 gives min(95, 80) = 80; when the size exceeds
  // the range, the low edge is kept.
  return std::max(low, std::min(position, high - size));
}
} // namespace

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& frameColor)
    : IControl(IRECT()), mFillColor(fillColor), mFrameColor(frameColor)
{
  SetText(text);
  SetIgnoreMouse(true);
  Hide(true);
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* str, EDirection direction,
                                const IRECT& minimumContentBounds)
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  IRECT measured;
  const float textWidth = ui->MeasureText(GetText(), str, measured);
  const float w = std::max(textWidth + 2.f * kPadding, minimumContentBounds.Width());
  const float h = std::max(GetText().mSize + 2.f * kPadding, minimumContentBounds.Height());
  const IRECT editor = ui->GetBounds();
  IRECT box;
  if (direction == EDirection::Horizontal)
  {
    // The box flips to the left only when there is a caller and the box would pass the editor's
    // right edge; the tip then moves to the caller's left edge.
    const bool onTheLeft = caller && x + kArrowSize + w > editor.R;
    if (onTheLeft)
      x = caller->GetRECT().L;
    const float left = onTheLeft ? x - kArrowSize - w : x + kArrowSize;
    // The box is centred vertically on the tip, then kept inside the editor.
    const float top = Fit(y - h / 2.f, h, editor.T, editor.B);
    box = IRECT(left, top, left + w, top + h);
  }
  else
  {
    // The box goes below only when there is a caller and it would rise above the editor's top; the
    // tip then moves to the caller's bottom edge.
    const bool below = caller && y - kArrowSize - h < editor.T;
    if (below)
      y = caller->GetRECT().B;
    const float top = below ? y + kArrowSize : y - kArrowSize - h;
    const float left = Fit(x - w / 2.f, w, editor.L, editor.R);
    box = IRECT(left, top, left + w, top + h);
  }
  // The caller, text and direction are stored before Place, so Draw sees them together with the
  // new rectangle.
  mCaller = caller;
  mStr.Set(str);
  mDirection = direction;
  Place(box, x, y);
  Hide(false);
}

void IBubbleControl::Place(const IRECT& box, float tipX, float tipY)
{
  // The bounds cover both the box and the tip, so the arrow lies inside the drawn rectangle: a box
  // from 110 to 160 with the tip at x 104 starts at 104.
  const IRECT bounds(std::min(box.L, tipX), std::min(box.T, tipY), std::max(box.R, tipX),
                     std::max(box.B, tipY));
  // The old rectangle is invalidated when it changes, so the previous bubble is erased.
  if (GetUI() && bounds != GetRECT())
    GetUI()->InvalidateRegion(GetRECT());
  mBubbleRECT = box;
  mTipX = tipX;
  mTipY = tipY;
  SetTargetAndDrawRECTs(bounds);
  SetDirty(false);
}

void IBubbleControl::Dismiss()
{
  mCaller = nullptr;
  Hide(true);
}

void IBubbleControl::Draw(IGraphics& g)
{
  const IRECT& box = mBubbleRECT;
  g.FillRoundRect(mFillColor, box, kCornerRadius);
  g.DrawRoundRect(mFrameColor, box, kCornerRadius);
  if (mDirection == EDirection::Horizontal)
  {
    // The arrow's base lies on the side of the tip, and its centre is clamped so the 12-pixel base
    // stays within the box's edge.
    const float baseX = mTipX <= box.L ? box.L : box.R;
    const float baseY = std::max(box.T + kArrowSize, std::min(mTipY, box.B - kArrowSize));
    g.FillTriangle(mFrameColor, mTipX, mTipY, baseX, baseY - kArrowSize, baseX, baseY + kArrowSize);
  }
  else
  {
    const float baseY = mTipY >= box.B ? box.B : box.T;
    const float baseX = std::max(box.L + kArrowSize, std::min(mTipX, box.R - kArrowSize));
    g.FillTriangle(mFrameColor, mTipX, mTipY, baseX - kArrowSize, baseY, baseX + kArrowSize, baseY);
  }
  g.DrawText(GetText(), mStr.Get(), box);
}

} // namespace iplug::igraphics
