// Replaces the process's allocation functions with counting ones that hand on to the C library's own
// allocator, so that operator new does not count twice through malloc.
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

extern "C"
{
  // The C library's own allocator; the replacements below call it directly, so operator new never
  // passes through the counting malloc.
  void* __libc_malloc(size_t size);
  void* __libc_calloc(size_t count, size_t size);
  void* __libc_realloc(void* pointer, size_t size);
  void* __libc_memalign(size_t alignment, size_t size);
  void* __libc_valloc(size_t size);
  void __libc_free(void* pointer);
}

namespace
{
// Being thread_local, calls on other threads never reach a counter read on this one.
thread_local long tCalls = 0;

void Count() noexcept
{
  ++tCalls;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
  Count();
  // A zero size becomes 1 so new returns a distinct non-null block; alignments above max_align_t
  // go to memalign, the rest to malloc.
  void* block = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size ? size : 1)
                                                      : __libc_malloc(size ? size : 1);
  if (!block)
    throw std::bad_alloc();
  return block;
}

void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
  try
  {
    // The nothrow forms reuse the throwing path and turn bad_alloc into nullptr, so a failed
    // attempt still counts once.
    return AllocateOrThrow(size, alignment);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

void Release(void* block) noexcept
{
  // Null is not counted but is still handed on, where freeing it does nothing.
  if (block)
    Count();
  __libc_free(block);
}

constexpr std::size_t DEFAULT_ALIGNMENT = alignof(std::max_align_t);
} // namespace

namespace hbtest
{

// The counter records the thread's tally at construction and Count reports the difference, so
// counters can nest and never need resetting.
AllocationCounter::AllocationCounter() noexcept : mStart(tCalls) {}

long AllocationCounter::Count() const noexcept
{
  // tCalls here is the calling thread's tally, so a read on another thread mixes two threads'
  // counts.
  return tCalls - mStart;
}

} // namespace hbtest

// GCC cannot see that these operator new and delete replacements pair with each other.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
  // Plain and array new pass the default alignment, which routes them to malloc.
  return AllocateOrThrow(size, DEFAULT_ALIGNMENT);
}
void* operator new[](std::size_t size)
{
  return AllocateOrThrow(size, DEFAULT_ALIGNMENT);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, DEFAULT_ALIGNMENT);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, DEFAULT_ALIGNMENT);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, static_cast<std::size_t>(alignment));
}

// Every delete form, sized, aligned or nothrow, ends in Release, which frees through the C library
// whatever alignment was used.
void operator delete(void* block) noexcept
{
  Release(block);
}
void operator delete[](void* block) noexcept
{
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
  Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  Release(block);
}

extern "C"
{
  void* malloc(size_t size)
  {
    Count();
    return __libc_malloc(size);
  }

  void* calloc(size_t count, size_t size)
  {
    Count();
    return __libc_calloc(count, size);
  }

  void* realloc(void* pointer, size_t size)
  {
    Count();
    return __libc_realloc(pointer, size);
  }

  void* reallocarray(void* pointer, size_t count, size_t size)
  {
    // Rejects a count and size whose product would overflow size_t, such as SIZE_MAX / 8 + 1
    // elements of 8 bytes; otherwise forwards to the counting realloc, so it counts once.
    if (size && count > SIZE_MAX / size)
    {
      errno = ENOMEM;
      return nullptr;
    }
    return realloc(pointer, count * size);
  }

  void free(void* pointer)
  {
    Release(pointer);
  }

  void* aligned_alloc(size_t alignment, size_t size)
  {
    Count();
    return __libc_memalign(alignment, size);
  }

  void* memalign(size_t alignment, size_t size)
  {
    Count();
    return __libc_memalign(alignment, size);
  }

  void* valloc(size_t size)
  {
    Count();
    return __libc_valloc(size);
  }

  int posix_memalign(void** out, size_t alignment, size_t size)
  {
    Count();
    // Counted before validation, so a rejected call still counts; 64 passes, while 24 fails as not
    // a power of two.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
      return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
      return ENOMEM;
    *out = pointer;
    return 0;
  }
}
