#pragma once

#include <cstdlib>
#include <cstring>

/** A growable block of bytes. Capacity grows in steps of the granularity and never shrinks, so a
 *  buffer sized once outside the audio thread can be resized within that capacity without allocating. */
class WDL_HeapBuf
{
public:
  explicit WDL_HeapBuf(int granularity = 4096) : mGranularity(granularity > 0 ? granularity : 1) {}
  ~WDL_HeapBuf() { std::free(mData); }

  WDL_HeapBuf(const WDL_HeapBuf& other) : mGranularity(other.mGranularity) { CopyFrom(other); }
  WDL_HeapBuf& operator=(const WDL_HeapBuf& other)
  {
    if (this != &other)
      CopyFrom(other);
    return *this;
  }

  void* Get() const { return mSize ? mData : nullptr; }
  int GetSize() const { return mSize; }
  int GetCapacity() const { return mCapacity; }
  int GetGranularity() const { return mGranularity; }

  /** Sets the size in bytes; the first min(old, new) bytes are kept. Returns the data, or null when
   *  the memory could not be had, in which case the buffer is unchanged. */
  void* Resize(int newSize)
  {
    if (newSize < 0)
      return nullptr;
    if (newSize > mCapacity && !Reserve(newSize))
      return nullptr;
    mSize = newSize;
    return mData;
  }

private:
  bool Reserve(int bytes)
  {
    const long long steps = (static_cast<long long>(bytes) + mGranularity - 1) / mGranularity;
    const long long capacity = steps * mGranularity;
    if (capacity > 0x7fffffff)
      return false;
    void* grown = std::realloc(mData, static_cast<size_t>(capacity));
    if (!grown)
      return false;
    mData = grown;
    mCapacity = static_cast<int>(capacity);
    return true;
  }

  void CopyFrom(const WDL_HeapBuf& other)
  {
    mSize = 0;
    if (Resize(other.mSize) && other.mSize)
      std::memcpy(mData, other.mData, static_cast<size_t>(other.mSize));
  }

  void* mData = nullptr;
  int mSize = 0;
  int mCapacity = 0;
  int mGranularity;
};
