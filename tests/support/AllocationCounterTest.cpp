// The counter sees every way code can reach the allocator, each call once, and only on its thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

#include "AllocationCounter.h"

using hbtest::AllocationCounter;

namespace
{
// Volatile, so each store happens and the block counts as used.
void* volatile gSink = nullptr;

// Keeps the compiler from eliding an allocation.
template <class T> T* Keep(T* block)
{
  gSink = block;
  return block;
}

// Its 64-byte alignment exceeds max_align_t on usual targets, so new Wide takes the align_val_t
// form of new.
struct alignas(64) Wide
{
  char mBytes[64];
};

struct Case
{
  const char* mName;
  std::function<void()> mCalls;
  long mExpected;
};

// Each allocating call and each non-null release counts one: growing with realloc counts malloc,
// realloc and free, a reserved vector counts its allocation and its destructor's release, and
// releasing null counts nothing.
const Case CASES[] = {
    {"malloc and free", [] { std::free(Keep(std::malloc(16))); }, 2},
    {"calloc and free", [] { std::free(Keep(std::calloc(4, 4))); }, 2},
    {"realloc growing a block", [] { std::free(Keep(std::realloc(std::malloc(8), 4096))); }, 3},
    {"reallocarray", [] { std::free(Keep(reallocarray(nullptr, 8, 8))); }, 2},
    {"aligned_alloc", [] { std::free(Keep(std::aligned_alloc(64, 64))); }, 2},
    {"memalign", [] { std::free(Keep(memalign(64, 64))); }, 2},
    {"valloc", [] { std::free(Keep(valloc(64))); }, 2},
    {"posix_memalign",
     []
     {
       void* block = nullptr;
       if (posix_memalign(&block, 64, 64) == 0)
         std::free(Keep(block));
     },
     2},
    {"new and delete", [] { delete Keep(new int(1)); }, 2},
    {"new[] and delete[]", [] { delete[] Keep(new int[4]); }, 2},
    {"aligned new and delete", [] { delete Keep(new Wide); }, 2},
    {"nothrow new", [] { delete Keep(new (std::nothrow) int(1)); }, 2},
    {"a vector reserving", [] { std::vector<int>().reserve(1000); }, 2},
    {"releasing null", [] { std::free(nullptr), operator delete(nullptr); }, 0},
};

TEST(AllocationCounter, CountsEachCallToTheAllocatorOnce)
{
  for (const Case& c : CASES)
  {
    // A fresh counter per case keeps earlier cases out of its tally.
    AllocationCounter counter;
    c.mCalls();
    EXPECT_EQ(counter.Count(), c.mExpected) << c.mName;
  }
}

TEST(AllocationCounter, CountsOnlyItsOwnThread)
{
  AllocationCounter counter;
  std::atomic<bool> done{false};
  std::thread other(
      [&done]
      {
        std::free(Keep(std::malloc(32)));
        done = true;
      });
  // Taken after the thread starts, so only the other thread's malloc and free could change it
  // while waiting.
  const long afterStart = counter.Count(); // starting a thread allocates on this one
  while (!done)
    std::this_thread::yield();
  EXPECT_EQ(counter.Count(), afterStart);
  other.join();
}
} // namespace
