/*
 * Implements the CFArray functions on __CFArray, which stores raw pointers and applies its copied
 * callbacks: retain on insertion, release on removal, equal in comparison and copyDescription in
 * Description. kCFTypeArrayCallBacks makes the array hold CF objects by reference. Null callbacks
 * store values as given. The public functions check the object type through cf::As or
 * cf::AsMutable and return 0, null or do nothing for a wrong type or an out-of-range index.
 */
#include "CFArrayObject.h"

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cf::RetainElement, cf::ReleaseElement, CFCopyDescription,
                                                CFEqual};

// The callbacks are copied, so the caller's struct need not outlive the array. Null gives all-zero
// callbacks, so values are neither retained nor released and are compared by pointer.
__CFArray::__CFArray(CFAllocatorRef allocator, const CFArrayCallBacks* callBacks)
    : Object(TYPE_ID), mAllocator(allocator), mCallBacks(callBacks ? *callBacks : CFArrayCallBacks{})
{
}

__CFArray::~__CFArray()
{
  RemoveAll();
}

void __CFArray::Append(const void* value)
{
  mValues.push_back(mCallBacks.retain ? mCallBacks.retain(mAllocator, value) : value);
}

// The index must be in range; CFArrayRemoveValueAtIndex checks it first. The value is erased
// before release, for the same reason RemoveAll gives.
void __CFArray::RemoveAt(size_t index)
{
  const void* value = mValues[index];
  mValues.erase(mValues.begin() + static_cast<std::ptrdiff_t>(index));
  if (mCallBacks.release)
    mCallBacks.release(mAllocator, value);
}

void __CFArray::RemoveAll()
{
  // Released after the array no longer holds them, so a release callback sees a consistent array.
  std::vector<const void*> values;
  values.swap(mValues);
  if (mCallBacks.release)
    for (const void* value : values)
      mCallBacks.release(mAllocator, value);
}

// other must be a __CFArray. This array's equal callback is used, not the other's; with none,
// values are compared by pointer.
bool __CFArray::Equals(const Object& other) const
{
  auto& array = static_cast<const __CFArray&>(other);
  if (mValues.size() != array.mValues.size())
    return false;
  for (size_t i = 0; i < mValues.size(); ++i)
  {
    const bool same =
        mCallBacks.equal ? mCallBacks.equal(mValues[i], array.mValues[i]) : mValues[i] == array.mValues[i];
    if (!same)
      return false;
  }
  return true;
}

std::string __CFArray::Description() const
{
  std::string text = "(";
  for (size_t i = 0; i < mValues.size(); ++i)
    text += (i ? ", " : "") + cf::DescribeElement(mCallBacks.copyDescription, mValues[i]);
  return text + ")";
}

CFTypeID CFArrayGetTypeID(void)
{
  return cf::kTypeIDArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks)
{
  // A negative count, or null values with a positive count, gives null.
  if (numValues < 0 || (!values && numValues > 0))
    return nullptr;
  auto* array = new __CFArray(allocator, callBacks);
  for (CFIndex i = 0; i < numValues; ++i)
    array->Append(values[i]);
  return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks)
{
  // capacity is only checked for sign; no storage is reserved.
  return capacity < 0 ? nullptr : new __CFArray(allocator, callBacks);
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
  auto* array = cf::As<__CFArray>(theArray);
  return array ? static_cast<CFIndex>(array->Values().size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
  auto* array = cf::As<__CFArray>(theArray);
  // Out of range gives null, which cannot be told apart from a stored null value.
  if (!array || idx < 0 || idx >= static_cast<CFIndex>(array->Values().size()))
    return nullptr;
  return array->Values()[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
  if (auto* array = cf::AsMutable<__CFArray>(theArray))
    array->Append(value);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx)
{
  auto* array = cf::AsMutable<__CFArray>(theArray);
  if (array && idx >= 0 && idx < static_cast<CFIndex>(array->Values().size()))
    array->RemoveAt(static_cast<size_t>(idx));
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray)
{
  if (auto* array = cf::AsMutable<__CFArray>(theArray))
    array->RemoveAll();
}
