#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "WDL_String.h"

namespace iplug::igraphics
{

/** A menu to show at a control: items with check marks, disabled and separator items, sub-menus,
 *  a title and, once the user has chosen, the chosen item's index (-1 for none). The platform
 *  layer builds its native menu from it and writes the choice back. */
class IPopupMenu
{
public:
  class Item
  {
  public:
    enum EFlags
    {
      kNoFlags = 0,
      kDisabled = 1 << 0,
      kTitle = 1 << 1,
      kChecked = 1 << 2,
      kSeparator = 1 << 3
    };

    Item(const char* text, int flags = kNoFlags, int tag = -1) : mText(text), mFlags(flags), mTag(tag) {}
    /** Takes ownership of the sub-menu. */
    Item(const char* text, IPopupMenu* submenu) : mText(text), mSubmenu(submenu) {}

    const char* GetText() const { return mText.Get(); }
    int GetTag() const { return mTag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return mFlags & kChecked; }
    bool GetIsTitle() const { return mFlags & kTitle; }
    bool GetIsSeparator() const { return mFlags & kSeparator; }
    void SetChecked(bool checked) { SetFlag(kChecked, checked); }
    void SetEnabled(bool enabled) { SetFlag(kDisabled, !enabled); }

  private:
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    WDL_String mText;
    std::unique_ptr<IPopupMenu> mSubmenu;
    int mFlags = kNoFlags;
    int mTag = -1;
  };

  explicit IPopupMenu(const char* rootTitle = "") : mRootTitle(rootTitle) {}

  int NItems() const { return static_cast<int>(mItems.size()); }
  /** Null outside the menu. */
  Item* GetItem(int index) const;
  const char* GetItemText(int index) const;

  /** Inserts at `index`, or appends for -1 (or any index outside the menu). */
  Item* AddItem(const char* text, int index = -1, int flags = Item::kNoFlags);
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1);
  Item* AddSeparator(int index = -1);

  void CheckItem(int index, bool checked);
  bool IsItemChecked(int index) const;

  /** Removes every item, the choice and the title. */
  void Clear();

  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  void SetRootTitle(const char* title) { mRootTitle.Set(title); }
  const char* GetRootTitle() const { return mRootTitle.Get(); }

  /** Called by the platform with the menu once the user has chosen. */
  void SetFunction(std::function<void(IPopupMenu*)> func) { mPopupFunc = std::move(func); }
  void ExecFunction();
  const std::function<void(IPopupMenu*)>& GetFunction() const { return mPopupFunc; }

private:
  Item* Insert(std::unique_ptr<Item> item, int index);

  WDL_String mRootTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
  std::function<void(IPopupMenu*)> mPopupFunc;
};

} // namespace iplug::igraphics
