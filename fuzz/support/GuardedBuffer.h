#pragma once

#include <cstddef>

namespace hbfuzz
{
/** A buffer of `size` bytes followed by an inaccessible page, so that a read or write past the end
 *  faults at once (the sanitizers do not watch mapped memory). The buffer starts at a multiple of
 *  `alignment`, as a typed value does, so the page follows its last byte exactly when `size` is a
 *  multiple of the alignment and at most alignment - 1 bytes later otherwise. */
class GuardedBuffer
{
public:
  explicit GuardedBuffer(size_t size, size_t alignment = 1);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  void* Data() const { return mData; }
  size_t Size() const { return mSize; }

private:
  void* mMapping = nullptr;
  size_t mMappingSize = 0;
  void* mData = nullptr;
  size_t mSize = 0;
};
} // namespace hbfuzz
