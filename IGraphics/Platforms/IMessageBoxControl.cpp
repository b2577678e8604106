/*
 * Draws a modal message box over the control's whole rectangle: a dimmed backdrop, a centred panel
 * with the message, and a centred row of buttons along the panel's bottom. A press on a button or
 * Return or Escape only records a result through Choose, and the owner polls HasResult and
 * GetResult. Draw and OnMouseDown both place buttons with GetButtonRECT, so the hit areas are the
 * drawn areas. The button list is fixed at construction from the box type, and its order decides
 * which button Return picks.
 */
#include "IMessageBoxControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{
namespace
{
constexpr float kPanelWidth = 320.f;
constexpr float kPanelHeight = 120.f;
constexpr float kButtonWidth = 80.f;
constexpr float kButtonHeight = 26.f;
constexpr float kGap = 10.f;
const IText kMessageText(14.f, COLOR_BLACK);
const IText kButtonText(13.f, COLOR_BLACK);
} // namespace

// A null text becomes an empty message, and the text is copied into mText, so the caller's buffer
// need not outlive the control.
IMessageBoxControl::IMessageBoxControl(const IRECT& editorBounds, const char* text, EMsgBoxType type)
    : IControl(editorBounds), mText(text ? text : ""), mButtons(Buttons(type))
{
}

std::vector<IMessageBoxControl::Button> IMessageBoxControl::Buttons(EMsgBoxType type)
{
  switch (type)
  {
  case EMsgBoxType::OK:
    return {{"OK", EMsgBoxResult::OK}};
  case EMsgBoxType::OKCancel:
    return {{"OK", EMsgBoxResult::OK}, {"Cancel", EMsgBoxResult::Cancel}};
  case EMsgBoxType::YesNoCancel:
    return {{"Yes", EMsgBoxResult::Yes}, {"Cancel", EMsgBoxResult::Cancel}, {"No", EMsgBoxResult::No}};
  case EMsgBoxType::YesNo:
    return {{"Yes", EMsgBoxResult::Yes}, {"No", EMsgBoxResult::No}};
  case EMsgBoxType::RetryCancel:
    return {{"Retry", EMsgBoxResult::Retry}, {"Cancel", EMsgBoxResult::Cancel}};
  }
  // A type outside the cases above gets no buttons; OnKeyDown then declines every key and no mouse
  // press can choose.
  return {};
}

IRECT IMessageBoxControl::PanelRECT() const
{
  const IRECT& r = GetRECT();
  // The panel is at most 320 x 120 and shrinks to the control's size, centred on it; for example,
  // a 300 x 100 editor gets a 300 x 100 panel.
  const float width = std::min(kPanelWidth, r.Width()), height = std::min(kPanelHeight, r.Height());
  return IRECT(r.CentreX() - width / 2.f, r.CentreY() - height / 2.f, r.CentreX() + width / 2.f,
               r.CentreY() + height / 2.f);
}

IRECT IMessageBoxControl::GetButtonRECT(int idx) const
{
  const IRECT panel = PanelRECT();
  const float count = static_cast<float>(mButtons.size());
  // With two buttons the row is 2 * 80 + 10 = 170 wide, so button 0 starts at the panel's centre
  // minus 85 and button 1 at the centre plus 5; each sits 10 above the panel's bottom and is 26
  // tall.
  const float rowWidth = count * kButtonWidth + (count - 1.f) * kGap;
  const float left = panel.CentreX() - rowWidth / 2.f + static_cast<float>(idx) * (kButtonWidth + kGap);
  const float bottom = panel.B - kGap;
  return IRECT(left, bottom - kButtonHeight, left + kButtonWidth, bottom);
}

void IMessageBoxControl::Draw(IGraphics& g)
{
  g.FillRect(IColor(128, 0, 0, 0), GetRECT());
  const IRECT panel = PanelRECT();
  g.FillRoundRect(COLOR_LIGHT_GRAY, panel, 6.f);
  g.DrawRoundRect(COLOR_DARK_GRAY, panel, 6.f);
  // The text area stops 2 * kGap + kButtonHeight above the panel's bottom, which leaves a gap of
  // kGap above the button row.
  g.DrawText(kMessageText, mText.c_str(),
             IRECT(panel.L + kGap, panel.T + kGap, panel.R - kGap, panel.B - 2.f * kGap - kButtonHeight));
  for (size_t i = 0; i < mButtons.size(); ++i)
  {
    const IRECT button = GetButtonRECT(static_cast<int>(i));
    g.FillRoundRect(COLOR_WHITE, button, 4.f);
    g.DrawRoundRect(COLOR_DARK_GRAY, button, 4.f);
    g.DrawText(kButtonText, mButtons[i].mLabel, button);
  }
}

void IMessageBoxControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  for (size_t i = 0; i < mButtons.size(); ++i)
    if (GetButtonRECT(static_cast<int>(i)).ContainsPoint(x, y))
      Choose(mButtons[i].mResult);
}

bool IMessageBoxControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (mButtons.empty())
    return false;
  if (key.VK == kVK_RETURN || key.VK == kVK_KEYPAD_ENTER)
    Choose(mButtons.front().mResult);
  else if (key.VK == kVK_ESCAPE)
  {
    const auto has = [this](EMsgBoxResult result)
    {
      return std::any_of(mButtons.begin(), mButtons.end(),
                         [result](const Button& b) { return b.mResult == result; });
    };
    // YesNoCancel gives Cancel, YesNo gives No, and OK gives OK.
    Choose(has(EMsgBoxResult::Cancel) ? EMsgBoxResult::Cancel
           : has(EMsgBoxResult::No)   ? EMsgBoxResult::No
                                      : mButtons.front().mResult);
  }
  // The box is modal: it takes every key.
  return true;
}

void IMessageBoxControl::Choose(EMsgBoxResult result)
{
  mResult = result;
  // The box does not close itself; a later choice overwrites the result.
  mHasResult = true;
}

} // namespace iplug::igraphics
