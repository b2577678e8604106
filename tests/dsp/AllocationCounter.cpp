// Replaces the global allocation functions so that tests can prove a code path allocates nothing.
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// thread_local, so allocations made by other threads never disturb a test's count.
thread_local long gAllocations = 0;

void* Allocate(std::size_t size, std::size_t alignment)
{
  ++gAllocations;
  // Rounds the size up to a multiple of the alignment for aligned_alloc: 40 bytes at alignment 64
  // becomes 64. Zero sizes become one alignment unit or 1 byte, so each request yields its own
  // non-null block.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // malloc already meets max_align_t, so only over-aligned requests go to aligned_alloc.
  void* block = alignment > alignof(std::max_align_t)
                    ? std::aligned_alloc(alignment, rounded ? rounded : alignment)
                    : std::malloc(size ? size : 1);
  if (!block)
    throw std::bad_alloc();
  return block;
}
} // namespace

long AllocationCount()
{
  return gAllocations;
}

void* operator new(std::size_t size)
{
  return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size)
{
  return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  // The nothrow form turns an allocation failure into a null return.
  try
  {
    return Allocate(size, alignof(std::max_align_t));
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}
void operator delete(void* block) noexcept
{
  // free releases blocks from both malloc and aligned_alloc.
  std::free(block);
}
void operator delete[](void* block) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
