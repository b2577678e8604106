#pragma once

#include <type_traits>

#include "WDL_HeapBuf.h"

/** A growable array of trivially copyable values on top of WDL_HeapBuf (same growth rules: the
 *  capacity never shrinks). */
template <class T> class WDL_TypedBuf
{
  static_assert(std::is_trivially_copyable_v<T>, "WDL_TypedBuf holds plain values only");

public:
  explicit WDL_TypedBuf(int granularityBytes = 4096) : mHeap(granularityBytes) {}

  T* Get() const { return static_cast<T*>(mHeap.Get()); }
  int GetSize() const { return mHeap.GetSize() / static_cast<int>(sizeof(T)); }

  /** Sets the element count; returns the data, or null (buffer unchanged) when memory is short or
   *  the count is negative or too large. */
  T* Resize(int count)
  {
    if (count < 0 || count > 0x7fffffff / static_cast<int>(sizeof(T)))
      return nullptr;
    void* data = mHeap.Resize(count * static_cast<int>(sizeof(T)));
    return (data || count == 0) ? Get() : nullptr;
  }

  /** Appends one value; returns its slot or null when memory is short. */
  T* Add(const T& value)
  {
    const int n = GetSize();
    if (!Resize(n + 1))
      return nullptr;
    T* slot = Get() + n;
    *slot = value;
    return slot;
  }

private:
  WDL_HeapBuf mHeap;
};
