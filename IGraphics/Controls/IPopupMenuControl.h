#pragma once

#include <vector>

#include "IControl.h"

namespace iplug::igraphics
{

/** [main thread] A popup menu drawn inside the editor: one panel for the menu and one for each open
 *  sub-menu, showing items, check marks, disabled and title items (greyed, not choosable),
 *  separators and sub-menu arrows. The graphics context opens it for prompts and context menus
 *  while it is attached; a platform layer may also use one as its own menu. It is hidden until
 *  `CreatePopupMenu` opens it.
 *
 *  While it is open the context sends it every press, move and key. Moving over an item highlights
 *  it and opens its sub-menu; a press on an enabled item chooses it (on a sub-menu item, opens the
 *  sub-menu); a press outside every panel, or Escape, closes it without a choice. Up and Down move
 *  the highlight, Right opens a sub-menu, Left closes one, Return chooses. A choice is stored in
 *  the menu that holds the item, the root menu's completion function is called with that menu, and
 *  the menu goes to the context's `SetControlValueAfterPopupMenu` (null for no choice). */
class IPopupMenuControl : public IControl
{
public:
  /** The panels stay inside `bounds` (an empty rectangle: the whole editor). */
  explicit IPopupMenuControl(const IText& text = DEFAULT_TEXT, const IRECT& bounds = IRECT());

  /** Opens `menu` below `anchor` (above it when there is no room below); a context menu passes the
   *  point as an empty-sized anchor. The menu must outlive the open state. */
  void CreatePopupMenu(IPopupMenu& menu, const IRECT& anchor);
  /** Closes without a choice and tells the context. */
  void CloseMenu();
  bool GetExpanded() const { return !mPanels.empty(); }

  /** The open panels, the root first: where each is and which item is highlighted (-1 none). */
  int NPanels() const { return static_cast<int>(mPanels.size()); }
  const IRECT& GetPanelRECT(int panel) const { return mPanels[static_cast<size_t>(panel)].mRECT; }
  int GetHighlightedItem(int panel) const { return mPanels[static_cast<size_t>(panel)].mHighlighted; }
  /** Where an item of an open panel is. */
  IRECT GetItemRECT(int panel, int item) const;

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  bool OnKeyUp(float /*x*/, float /*y*/, const IKeyPress& /*key*/) override { return GetExpanded(); }

private:
  struct Panel
  {
    IPopupMenu* mMenu;
    IRECT mRECT;
    int mHighlighted = -1;
  };

  static bool IsChoosable(const IPopupMenu& menu, int item);
  float RowHeight() const;
  float ItemHeight(const IPopupMenu& menu, int item) const;
  IRECT AreaRECT() const;
  /** Lays out a panel for `menu` beside `from` (below or above for the root, right or left for a
   *  sub-menu) and appends it. */
  void OpenPanel(IPopupMenu& menu, const IRECT& from, bool isSubmenu);
  /** Keeps panels 0 to `panel`. */
  void ClosePanelsAfter(int panel);
  /** The deepest panel containing the point and its item there (-1 for none). */
  bool FindItem(float x, float y, int& panel, int& item) const;
  /** Highlights a choosable item (else none) and closes the deeper panels; with `openSubmenu`
   *  the item's sub-menu opens. */
  void Highlight(int panel, int item, bool openSubmenu);
  void Choose(int panel, int item);
  void Finish(IPopupMenu* chosen);
  /** Updates the rectangle to hold every panel, redrawing where it was. */
  void UpdateRECT();
  void DrawItem(IGraphics& g, const IPopupMenu& menu, int item, const IRECT& r, bool highlighted);

  IRECT mArea;
  IPopupMenu* mMenu = nullptr;
  std::vector<Panel> mPanels;
};

} // namespace iplug::igraphics
