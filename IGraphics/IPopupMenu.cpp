/*
 * Manages the menu's item list, owned by the vector through unique pointers. Every accessor goes
 * through GetItem's range check, so an index outside the menu reads as null, empty text or
 * unchecked, and writes to it do nothing.
 */
#include "IPopupMenu.h"

namespace iplug::igraphics
{

IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  return (index >= 0 && index < NItems()) ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

const char* IPopupMenu::GetItemText(int index) const
{
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

IPopupMenu::Item* IPopupMenu::Insert(std::unique_ptr<Item> item, int index)
{
  // Any index outside 0..NItems() becomes an append; NItems() itself also appends.
  if (index < 0 || index > NItems())
    index = NItems();
  // The returned pointer stays owned by the menu and is valid until Clear or the menu's
  // destruction.
  return mItems.insert(mItems.begin() + index, std::move(item))->get();
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags)
{
  return Insert(std::make_unique<Item>(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index)
{
  return Insert(std::make_unique<Item>(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index)
{
  return Insert(std::make_unique<Item>("", Item::kSeparator), index);
}

void IPopupMenu::CheckItem(int index, bool checked)
{
  if (Item* item = GetItem(index))
    item->SetChecked(checked);
}

bool IPopupMenu::IsItemChecked(int index) const
{
  const Item* item = GetItem(index);
  return item && item->GetChecked();
}

void IPopupMenu::Clear()
{
  mItems.clear();
  // -1 means no choice, so GetChosenItem returns null afterwards.
  mChosenItemIdx = -1;
  mRootTitle.Set("");
}

void IPopupMenu::ExecFunction()
{
  if (mPopupFunc)
    mPopupFunc(this);
}

} // namespace iplug::igraphics
