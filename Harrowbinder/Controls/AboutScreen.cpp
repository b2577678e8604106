/*
 * Shows the names from a supporters reply in a scrollable list. The constructor stores the reply,
 * and GetNames turns it into mNames, which always ends with the placeholder. Presses and drags in
 * the right-hand strip set mScrollPosition between 0 and 1. Draw uses that position both to place
 * the thumb and, through FirstShownIndex, to pick the first name drawn.
 */
#include "AboutScreen.h"

#include <algorithm>

#include "IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr IColor BACKGROUND(255, 40, 40, 40);
constexpr IColor THUMB(255, 120, 120, 120);
constexpr float THUMB_TOP = 40.f;
constexpr float THUMB_HEIGHT = 100.f;
constexpr float LINE_HEIGHT = 30.f;
constexpr float FIRST_LINE = 20.f;
const IText TITLE(25.f, IColor(255, 230, 230, 230), "Roboto-Regular", EAlign::Center, EVAlign::Middle);
const IText SUBTITLE(12.f, IColor(255, 150, 150, 150), "Roboto-Regular", EAlign::Center, EVAlign::Middle);
const IText NAME(25.f, IColor(255, 240, 240, 240), "Roboto-Regular", EAlign::Near, EVAlign::Middle);
const IText PLACEHOLDER_NAME(25.f, IColor(120, 240, 240, 240), "Roboto-Regular", EAlign::Near,
                             EVAlign::Middle);

// An empty "names" array passes, since all_of holds for no elements; a failure reply such as
// {"status-code": 404} fails, as it has no "names".
bool IsListOfNames(const nlohmann::json& reply)
{
  if (!reply.is_object())
    return false;
  const auto names = reply.find("names");
  return names != reply.end() && names->is_array() &&
         std::all_of(names->begin(), names->end(),
                     [](const nlohmann::json& name) { return name.is_string(); });
}
} // namespace

AboutScreen::AboutScreen(const IRECT& bounds, nlohmann::json reply)
    : IControl(bounds), mReply(std::move(reply))
{
  GetNames();
}

void AboutScreen::GetNames()
{
  // Clearing first means repeat calls rebuild the same list instead of appending to it.
  mNames.clear();
  if (IsListOfNames(mReply))
    for (const nlohmann::json& name : mReply["names"])
      mNames.push_back(name.get<std::string>());
  // Because the placeholder is always added, mNames is never empty, and its last index marks the
  // dimmed entry that DrawNames draws.
  mNames.emplace_back(PLACEHOLDER);
}

int AboutScreen::FirstShownIndex() const
{
  const int n = static_cast<int>(mNames.size());
  // The cast truncates toward zero: with 21 entries at position 0.5, (21 - 5) * 0.5 = 8, so entry
  // 8 is drawn at the top.
  return n < UNSCROLLED_COUNT ? 0 : static_cast<int>(static_cast<float>(n - 5) * mScrollPosition);
}

// The thumb's centre follows the pointer; its 100-unit travel is inset 40 units from either end.
void AboutScreen::ScrollTo(float y)
{
  // For the 300-unit-high SCREEN_RECT, travel = 300 - 140 = 160. A pointer at y = 90 gives
  // position 0 and one at y = 250 gives 1.
  const float travel = GetRECT().Height() - (THUMB_TOP + THUMB_HEIGHT);
  mScrollPosition = std::clamp((y - (THUMB_TOP + THUMB_HEIGHT / 2.f)) / travel, 0.f, 1.f);
}

void AboutScreen::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (InStrip(x) || mScrollDrag)
    ScrollTo(y);
  SetDirty(false);
}

// A drag that started in the strip keeps scrolling when the pointer leaves it.
void AboutScreen::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  // A drag that starts outside the strip but crosses into it also latches scrolling until the
  // button is released.
  if (InStrip(x))
    mScrollDrag = true;
  if (mScrollDrag)
    ScrollTo(y);
  SetDirty(false);
}

void AboutScreen::OnMouseUp(float, float, const IMouseMod&)
{
  // Clearing the latch stops the next drag outside the strip from scrolling.
  mScrollDrag = false;
  SetDirty(false);
}

void AboutScreen::Draw(IGraphics& g)
{
  const IRECT& r = GetRECT();
  g.FillRect(BACKGROUND, r);
  // The thumb's top moves from 40 to Height - 100 as the position goes from 0 to 1; with height
  // 300 that is 40 to 200.
  const float thumb = (r.Height() - (THUMB_TOP + THUMB_HEIGHT)) * mScrollPosition;
  g.FillRoundRect(THUMB, IRECT(r.R - STRIP_WIDTH, thumb + THUMB_TOP, r.R, thumb + THUMB_TOP + THUMB_HEIGHT),
                  5.f);
  g.DrawText(TITLE, "Patreon Supporters", (r.R - r.L) / 2.f, r.T + 10.f);
  g.DrawText(SUBTITLE, "(list updated hourly on server)", (r.R - r.L) / 2.f, r.T + 25.f);
  DrawNames(g);
}

// Lines past the bottom would fall outside the clip: they are not drawn at all.
void AboutScreen::DrawNames(IGraphics& g) const
{
  const IRECT& r = GetRECT();
  const int n = static_cast<int>(mNames.size());
  for (int index = FirstShownIndex(), line = 0; index < n; ++index, ++line)
  {
    const float y = r.T + FIRST_LINE + LINE_HEIGHT * static_cast<float>(line);
    if (y - LINE_HEIGHT > r.B)
      break;
    // Only the last entry, the placeholder, uses the translucent style.
    g.DrawText(index == n - 1 ? PLACEHOLDER_NAME : NAME, mNames[static_cast<size_t>(index)].c_str(),
               r.L + 5.f, y);
  }
}
