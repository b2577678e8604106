// CFArray: a vector of values owned through the array's callbacks.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFArray.h>

#include <vector>

struct __CFArray final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDArray;

  __CFArray(CFAllocatorRef allocator, const CFArrayCallBacks* callBacks);
  ~__CFArray() override;

  const std::vector<const void*>& Values() const { return mValues; }
  void Append(const void* value);
  void RemoveAt(size_t index);
  void RemoveAll();

  bool Equals(const Object& other) const override;
  // Depends only on the count, so arrays that Equals finds equal always have the same hash.
  CFHashCode Hash() const override { return mValues.size(); }
  std::string Description() const override;

private:
  const CFAllocatorRef mAllocator;
  // Fixed at creation; every retain, release and comparison uses this copy.
  const CFArrayCallBacks mCallBacks;
  std::vector<const void*> mValues;
};
