#pragma once

#include <atomic>
#include <cstddef>

#include "WDL_TypedBuf.h"

namespace iplug
{
/** A fixed-capacity single-producer single-consumer queue of plain values: a ring of capacity + 1
 *  slots, one of which always stays empty. Exactly one thread pushes and one thread pops; both are
 *  wait-free and allocate nothing after construction. A full queue drops the new item. */
template <class T> class IPlugQueue
{
public:
  explicit IPlugQueue(int capacity)
  {
    if (capacity > 0 && mBuf.Resize(capacity + 1))
      mNSlots = static_cast<size_t>(capacity) + 1;
  }
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  /** [any thread] the one producer thread. False, and the item dropped, when the queue is full. */
  bool TryPush(const T& item) noexcept
  {
    const size_t write = mWriteIndex.load(std::memory_order_relaxed);
    const size_t next = Next(write);
    // Acquire: the consumer has finished copying out the slot we are about to reuse.
    if (next == mReadIndex.load(std::memory_order_acquire))
      return false;
    mBuf.Get()[write] = item;
    // Release: the item is written before the index that publishes it.
    mWriteIndex.store(next, std::memory_order_release);
    return true;
  }

  /** [any thread] the one consumer thread. False when the queue is empty. */
  bool TryPop(T& item) noexcept
  {
    const size_t read = mReadIndex.load(std::memory_order_relaxed);
    if (read == mWriteIndex.load(std::memory_order_acquire))
      return false;
    item = mBuf.Get()[read];
    mReadIndex.store(Next(read), std::memory_order_release);
    return true;
  }

  /** [any thread] The number of items waiting; exact on either end's thread, a snapshot elsewhere. */
  size_t PendingCount() const noexcept
  {
    const size_t write = mWriteIndex.load(std::memory_order_acquire);
    const size_t read = mReadIndex.load(std::memory_order_acquire);
    return (write + mNSlots - read) % mNSlots;
  }

  int Capacity() const noexcept { return static_cast<int>(mNSlots) - 1; }

private:
  size_t Next(size_t index) const noexcept { return (index + 1) % mNSlots; }

  // One slot and no storage when memory was short: every push then finds the queue full.
  size_t mNSlots = 1;
  WDL_TypedBuf<T> mBuf;
  // The two ends change on different threads: keep them on different cache lines. (Padding, not
  // alignas, so that an owner placed in malloc'd storage stays correctly aligned.)
  std::atomic<size_t> mWriteIndex{0};
  char mPadding[64 - sizeof(std::atomic<size_t>)] = {};
  std::atomic<size_t> mReadIndex{0};

  static_assert(std::atomic<size_t>::is_always_lock_free);
};
} // namespace iplug
