#pragma once

#include <vector>

/** An ordered list of pointers. It owns nothing unless told so: `Delete`, `DeletePtr` and `Empty`
 *  delete the pointees only when their `wantDelete` argument is true. */
template <class T> class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mList.size()); }

  /** The pointer at `index`, or null when the index is out of range. */
  T* Get(int index) const
  {
    return (index >= 0 && index < GetSize()) ? mList[static_cast<size_t>(index)] : nullptr;
  }

  T* const* GetList() const { return mList.data(); }

  T* Add(T* item)
  {
    mList.push_back(item);
    return item;
  }

  /** Inserts before `index`, clamped to the list. */
  T* Insert(int index, T* item)
  {
    if (index < 0)
      index = 0;
    if (index > GetSize())
      index = GetSize();
    mList.insert(mList.begin() + index, item);
    return item;
  }

  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mList[static_cast<size_t>(i)] == item)
        return i;
    return -1;
  }

  void Delete(int index, bool wantDelete = false)
  {
    if (index < 0 || index >= GetSize())
      return;
    T* item = mList[static_cast<size_t>(index)];
    mList.erase(mList.begin() + index);
    if (wantDelete)
      delete item;
  }

  void DeletePtr(const T* item, bool wantDelete = false) { Delete(Find(item), wantDelete); }

  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
      for (int i = GetSize() - 1; i >= 0; --i)
        delete mList[static_cast<size_t>(i)];
    mList.clear();
  }

private:
  std::vector<T*> mList;
};
