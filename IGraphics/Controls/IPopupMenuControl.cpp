/*
 * Draws a popup menu inside the editor as a stack of panels: the root menu first, then one panel
 * per open submenu, each keeping its highlighted item. Pointer movement and arrow keys move the
 * highlight and open or close submenus; a click or Return chooses, Escape or a click outside
 * closes. Finish empties the stack, calls the root menu's function and tells the context. Every
 * stack change goes through UpdateRECT, which fits the control to the panels and hides it when
 * collapsed.
 */
#include "IPopupMenuControl.h"

#include <algorithm>

#include "IGraphics.h"
#include "IPopupMenu.h"

namespace iplug::igraphics
{

namespace
{
constexpr float kPanelPadding = 4.f;
constexpr float kSeparatorHeight = 7.f;
constexpr IColor kPanelColor(255, 245, 245, 245);
constexpr IColor kHighlightColor(255, 60, 120, 220);

// Clears the chosen index here and in every nested submenu, so a choice from an earlier opening is
// not read again.
void ResetChoices(IPopupMenu& menu)
{
  menu.SetChosenItemIdx(-1);
  for (int i = 0; i < menu.NItems(); ++i)
    if (IPopupMenu* submenu = menu.GetItem(i)->GetSubmenu())
      ResetChoices(*submenu);
}

// Left for its edge; moved back inside [low, high] when it sticks out (the low edge wins).
float Fit(float position, float size, float low, float high)
{
  // Position 350 and size 100 in [0, 400] give 300; with size 500, high - size is -100 and the low
  // edge gives 0.
  return std::max(low, std::min(position, high - size));
}
} // namespace

// A non-empty `bounds` confines the panels; an empty one leaves them to the editor bounds.
IPopupMenuControl::IPopupMenuControl(const IText& text, const IRECT& bounds)
    : IControl(IRECT()), mArea(bounds)
{
  SetText(text);
  Hide(true);
}

bool IPopupMenuControl::IsChoosable(const IPopupMenu& menu, int item)
{
  const IPopupMenu::Item* entry = menu.GetItem(item);
  return entry && entry->GetEnabled() && !entry->GetIsSeparator() && !entry->GetIsTitle();
}

float IPopupMenuControl::RowHeight() const
{
  return GetText().mSize + 8.f;
}

float IPopupMenuControl::ItemHeight(const IPopupMenu& menu, int item) const
{
  return menu.GetItem(item)->GetIsSeparator() ? kSeparatorHeight : RowHeight();
}

IRECT IPopupMenuControl::AreaRECT() const
{
  if (!mArea.IsEmpty() || !GetUI())
    return mArea;
  return GetUI()->GetBounds();
}

void IPopupMenuControl::CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor)
{
  // The root is stored because Finish reports to the root's function.
  mPanels.clear();
  mMenu = &menu;
  ResetChoices(menu);
  OpenPanel(menu, anchor, false);
  UpdateRECT();
}

void IPopupMenuControl::OpenPanel(IPopupMenu& menu, const IRECT& from, bool isSubmenu)
{
  float textWidth = 0.f;
  float height = 2.f * kPanelPadding;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IRECT measured;
    if (GetUI())
      textWidth = std::max(textWidth, GetUI()->MeasureText(GetText(), menu.GetItemText(i), measured));
    height += ItemHeight(menu, i);
  }
  // A column for the check mark on the left, one for the sub-menu arrow on the right.
  const float width = textWidth + 1.75f * RowHeight() + 2.f * kPanelPadding;
  const IRECT area = AreaRECT();
  // A root panel opens below the anchor's left edge; a submenu opens right of its item, raised by
  // the padding so its first item lines up with that item.
  float x = isSubmenu ? from.R : from.L;
  float y = isSubmenu ? from.T - kPanelPadding : from.B;
  // mPanels.back() is the parent here, since Highlight closes deeper panels before opening one; an
  // overflowing submenu flips to the parent's left.
  if (isSubmenu && x + width > area.R)
    x = mPanels.back().mRECT.L - width;
  // The root flips above the anchor only when it overflows below and fits above.
  if (!isSubmenu && y + height > area.B && from.T - height >= area.T)
    y = from.T - height;
  x = Fit(x, width, area.L, area.R);
  y = Fit(y, height, area.T, area.B);
  mPanels.push_back({&menu, IRECT(x, y, x + width, y + height)});
}

IRECT IPopupMenuControl::GetItemRECT(int panel, int item) const
{
  const Panel& p = mPanels[static_cast<size_t>(panel)];
  float top = p.mRECT.T + kPanelPadding;
  for (int i = 0; i < item; ++i)
    top += ItemHeight(*p.mMenu, i);
  return {p.mRECT.L, top, p.mRECT.R, top + ItemHeight(*p.mMenu, item)};
}

void IPopupMenuControl::ClosePanelsAfter(int panel)
{
  mPanels.resize(static_cast<size_t>(std::max(panel + 1, 0)));
}

bool IPopupMenuControl::FindItem(float x, float y, int& panel, int& item) const
{
  // Newest panel first, since submenus are drawn over their parents; a hit on a panel's padding
  // returns true with item -1.
  for (panel = NPanels() - 1; panel >= 0; --panel)
  {
    if (!GetPanelRECT(panel).ContainsPoint(x, y))
      continue;
    const IPopupMenu& menu = *mPanels[static_cast<size_t>(panel)].mMenu;
    item = -1;
    for (int i = 0; i < menu.NItems(); ++i)
      if (GetItemRECT(panel, i).ContainsPoint(x, y))
        item = i;
    return true;
  }
  return false;
}

void IPopupMenuControl::Highlight(int panel, int item, bool openSubmenu)
{
  Panel& p = mPanels[static_cast<size_t>(panel)];
  if (!IsChoosable(*p.mMenu, item))
    item = -1;
  IPopupMenu* submenu = (item >= 0 && openSubmenu) ? p.mMenu->GetItem(item)->GetSubmenu() : nullptr;
  // Nothing changes when the highlight stays and either no submenu is wanted or one is already
  // open, so hovering doesn't reopen it on each move.
  if (p.mHighlighted == item && (!submenu || NPanels() > panel + 1))
    return;
  p.mHighlighted = item;
  // Up and Down pass false, so moving the highlight by key closes open submenus.
  ClosePanelsAfter(panel);
  if (submenu)
    OpenPanel(*submenu, GetItemRECT(panel, item), true);
  UpdateRECT();
}

void IPopupMenuControl::Choose(int panel, int item)
{
  IPopupMenu& menu = *mPanels[static_cast<size_t>(panel)].mMenu;
  if (!IsChoosable(menu, item))
    return;
  // Choosing a submenu item opens it instead of finishing.
  if (menu.GetItem(item)->GetSubmenu())
  {
    Highlight(panel, item, true);
    return;
  }
  // The index is stored in the menu that owns the item, which may be a submenu, and that menu is
  // what gets passed on.
  menu.SetChosenItemIdx(item);
  Finish(&menu);
}

void IPopupMenuControl::CloseMenu()
{
  if (GetExpanded())
    Finish(nullptr);
}

void IPopupMenuControl::Finish(IPopupMenu* chosen)
{
  IPopupMenu* root = mMenu;
  // State is cleared before the callbacks, so a callback that opens another menu is not undone;
  // the root is kept locally since mMenu is emptied.
  mMenu = nullptr;
  mPanels.clear();
  UpdateRECT();
  if (chosen && root->GetFunction())
    root->GetFunction()(chosen);
  if (GetUI())
    GetUI()->SetControlValueAfterPopupMenu(chosen);
}

void IPopupMenuControl::UpdateRECT()
{
  IRECT bounds;
  for (const Panel& panel : mPanels)
    bounds = bounds.UnionWith(panel.mRECT);
  // The old rectangle is invalidated so the area a closed panel leaves behind is redrawn.
  if (GetUI() && bounds != GetRECT())
    GetUI()->InvalidateRegion(GetRECT());
  SetTargetAndDrawRECTs(bounds);
  Hide(!GetExpanded());
  SetDirty(false);
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  int panel = -1;
  int item = -1;
  // A click on a panel's padding does nothing.
  if (!FindItem(x, y, panel, item))
    CloseMenu();
  else if (item >= 0)
    Choose(panel, item);
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  int panel = -1;
  int item = -1;
  // Outside every panel the sub-menus stay open, so the pointer may cross a gap to reach them.
  if (GetExpanded() && FindItem(x, y, panel, item))
    Highlight(panel, item, true);
  IControl::OnMouseOver(x, y, mod);
}

bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  // Keys pass on while closed; otherwise they act on the deepest panel.
  if (!GetExpanded())
    return false;
  const int panel = NPanels() - 1;
  const IPopupMenu& menu = *mPanels.back().mMenu;
  const int current = mPanels.back().mHighlighted;
  const int count = menu.NItems();
  // The next choosable item, wrapping round; from no highlight Down starts at the top, Up at the end.
  auto step = [&](int direction)
  {
    const int from = current >= 0 ? current : (direction > 0 ? -1 : count);
    for (int n = 1; n <= count; ++n)
    {
      // The double modulo keeps negative sums in range: with 5 items, going up from 0 gives -1,
      // then 4.
      const int item = ((from + direction * n) % count + count) % count;
      if (IsChoosable(menu, item))
        return item;
    }
    return current;
  };
  switch (key.VK)
  {
  case kVK_ESCAPE:
    CloseMenu();
    break;
  case kVK_UP:
  case kVK_DOWN:
    // The count check avoids a modulo by zero for an empty menu.
    if (count > 0)
      Highlight(panel, step(key.VK == kVK_DOWN ? 1 : -1), false);
    break;
  case kVK_LEFT:
    if (panel > 0)
    {
      ClosePanelsAfter(panel - 1);
      UpdateRECT();
    }
    break;
  case kVK_RIGHT:
  case kVK_RETURN:
  case kVK_KEYPAD_ENTER:
    // Right acts only on a submenu item, opening it; Return or Enter chooses any highlighted item.
    if (current >= 0 && (key.VK != kVK_RIGHT || menu.GetItem(current)->GetSubmenu()))
      Choose(panel, current);
    break;
  default:
    break;
  }
  // An open menu takes every key.
  return true;
}

void IPopupMenuControl::Draw(IGraphics& g)
{
  for (int panel = 0; panel < NPanels(); ++panel)
  {
    const Panel& p = mPanels[static_cast<size_t>(panel)];
    g.FillRect(kPanelColor, p.mRECT);
    g.DrawRect(COLOR_GRAY, p.mRECT);
    for (int item = 0; item < p.mMenu->NItems(); ++item)
      DrawItem(g, *p.mMenu, item, GetItemRECT(panel, item), item == p.mHighlighted);
  }
}

void IPopupMenuControl::DrawItem(IGraphics& g, const IPopupMenu& menu, int item, const IRECT& r,
                                 bool highlighted)
{
  const IPopupMenu::Item& entry = *menu.GetItem(item);
  if (entry.GetIsSeparator())
  {
    g.DrawLine(COLOR_MID_GRAY, r.L + kPanelPadding, r.CentreY(), r.R - kPanelPadding, r.CentreY());
    return;
  }
  if (highlighted)
    g.FillRect(kHighlightColor, r);
  IText style = GetText();
  style.mFGColor = highlighted ? COLOR_WHITE : IsChoosable(menu, item) ? style.mFGColor : COLOR_GRAY;
  style.mAlign = EAlign::Near;
  style.mVAlign = EVAlign::Middle;
  const float column = RowHeight();
  if (entry.GetChecked())
  {
    // The tick is centred in the left column: rows of 22 put it 11 in, with arms about 3.7 long.
    const float x = r.L + column / 2.f;
    const float y = r.CentreY();
    const float s = column / 6.f;
    g.DrawLine(style.mFGColor, x - s, y, x - s / 3.f, y + s, nullptr, 1.5f);
    g.DrawLine(style.mFGColor, x - s / 3.f, y + s, x + s, y - s, nullptr, 1.5f);
  }
  if (entry.GetSubmenu())
  {
    const float x = r.R - column * 0.375f;
    const float y = r.CentreY();
    const float s = column / 8.f;
    g.FillTriangle(style.mFGColor, x - s, y - s, x + s, y, x - s, y + s);
  }
  g.DrawText(style, entry.GetText(), IRECT(r.L + column, r.T, r.R - 0.75f * column, r.B));
}

} // namespace iplug::igraphics
