#pragma once

namespace hbtest
{

/** Counts the calls the constructing thread makes to the allocator from construction on, for a test
 *  that proves a code path allocates and frees nothing. A binary that links the counter replaces the
 *  process's allocation functions: every form of operator new and delete, and the C allocator
 *  (malloc, calloc, realloc, reallocarray, free, aligned_alloc, memalign, posix_memalign, valloc), so
 *  that a container regrowing with realloc is seen as well as a new expression. Each call counts once;
 *  releasing a null pointer does not count. The sanitizers own the allocator, so such a binary is not
 *  built under them. */
class AllocationCounter
{
public:
  AllocationCounter() noexcept;

  /** [any thread] the calls made so far on the constructing thread; read it there. */
  long Count() const noexcept;

private:
  long mStart;
};

} // namespace hbtest
