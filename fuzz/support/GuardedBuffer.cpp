/*
 * Maps the data pages plus one more page and makes that last page inaccessible. The data is placed
 * so that it ends at the guard page or up to alignment - 1 bytes before it.
 */
#include "GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace hbfuzz
{
GuardedBuffer::GuardedBuffer(size_t size, size_t alignment) : mSize(size)
{
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t dataPages = (size + page - 1) / page;
  mMappingSize = (dataPages + 1) * page;
  mMapping = mmap(nullptr, mMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mMapping == MAP_FAILED)
    std::abort();
  auto* guard = static_cast<char*>(mMapping) + dataPages * page;
  if (mprotect(guard, page, PROT_NONE) != 0)
    std::abort();
  // For example, with size 10 and alignment 4, the data starts 12 bytes before the guard.
  mData = guard - (size + alignment - 1) / alignment * alignment;
}

GuardedBuffer::~GuardedBuffer()
{
  munmap(mMapping, mMappingSize);
}
} // namespace hbfuzz
