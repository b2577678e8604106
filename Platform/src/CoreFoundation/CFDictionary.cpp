/*
 * Implements CF dictionaries on __CFDictionary, an unordered_map that hashes, compares, retains,
 * releases and describes keys and values through callback tables copied at construction. The
 * accessors check the reference's type with cf::As, and for anything else they do nothing or
 * return null, zero or false. Set and Remove give each stored key and value one retain and one
 * release, and the destructor releases whatever is left.
 */
#include "CFDictionaryObject.h"

#include <CoreFoundation/CFString.h>

namespace
{

// Serves as the key retain callback of kCFCopyStringDictionaryKeyCallBacks, so the dictionary
// stores what CFStringCreateCopy returns for each new key and releases that like any other key.
const void* CopyString(CFAllocatorRef allocator, const void* value)
{
  return CFStringCreateCopy(allocator, static_cast<CFStringRef>(value));
}

} // namespace

// Keys are retained and released as CF objects, and they are compared, hashed and described with
// CFEqual, CFHash and CFCopyDescription.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, cf::RetainElement, cf::ReleaseElement, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, CopyString, cf::ReleaseElement, CFCopyDescription, CFEqual, CFHash};
// The value callbacks have no hash, because values are never looked up.
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, cf::RetainElement, cf::ReleaseElement,
                                                                    CFCopyDescription, CFEqual};

// A null callback table becomes an all-null one, so keys and values are then stored unretained and
// are compared and hashed by address.
__CFDictionary::__CFDictionary(CFAllocatorRef allocator, const CFDictionaryKeyCallBacks* keyCallBacks,
                               const CFDictionaryValueCallBacks* valueCallBacks)
    : Object(TYPE_ID), mAllocator(allocator),
      mKeyCallBacks(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
      mValueCallBacks(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{}),
      mEntries(0, KeyHash{mKeyCallBacks.hash}, KeyEqual{mKeyCallBacks.equal})
{
}

__CFDictionary::~__CFDictionary()
{
  // The table is moved out before any release runs, so a release callback that reaches this
  // dictionary finds it empty rather than half destroyed.
  Table entries;
  entries.swap(mEntries);
  for (auto& [key, value] : entries)
  {
    if (mKeyCallBacks.release)
      mKeyCallBacks.release(mAllocator, key);
    if (mValueCallBacks.release)
      mValueCallBacks.release(mAllocator, value);
  }
}

const void* __CFDictionary::Find(const void* key, bool& found) const
{
  auto entry = mEntries.find(key);
  found = entry != mEntries.end();
  return found ? entry->second : nullptr;
}

void __CFDictionary::Set(const void* key, const void* value)
{
  // The new value is retained before the old one is released, so setting the value that is already
  // stored does not free it in between.
  const void* retainedValue = mValueCallBacks.retain ? mValueCallBacks.retain(mAllocator, value) : value;
  auto entry = mEntries.find(key);
  if (entry == mEntries.end())
  {
    // Only a new key is retained; when the key is already present, the stored key is kept and only
    // the value changes.
    const void* retainedKey = mKeyCallBacks.retain ? mKeyCallBacks.retain(mAllocator, key) : key;
    mEntries.emplace(retainedKey, retainedValue);
    return;
  }
  const void* oldValue = entry->second;
  entry->second = retainedValue;
  if (mValueCallBacks.release)
    mValueCallBacks.release(mAllocator, oldValue);
}

void __CFDictionary::Remove(const void* key)
{
  auto entry = mEntries.find(key);
  if (entry == mEntries.end())
    return;
  // Key and value are copied out and the entry is erased before releasing, so the callbacks never
  // run against a table that still holds them.
  const void* oldKey = entry->first;
  const void* oldValue = entry->second;
  mEntries.erase(entry);
  if (mKeyCallBacks.release)
    mKeyCallBacks.release(mAllocator, oldKey);
  if (mValueCallBacks.release)
    mValueCallBacks.release(mAllocator, oldValue);
}

bool __CFDictionary::Equals(const Object& other) const
{
  auto& dictionary = static_cast<const __CFDictionary&>(other);
  // Equal counts, plus every key of this dictionary found in the other, means both hold the same
  // keys.
  if (mEntries.size() != dictionary.mEntries.size())
    return false;
  for (auto& [key, value] : mEntries)
  {
    bool found = false;
    const void* otherValue = dictionary.Find(key, found);
    // Values match when they are the same pointer or when this dictionary's value callback calls
    // them equal; the key is looked up with the other dictionary's own hash and equality.
    const bool same =
        found && (value == otherValue || (mValueCallBacks.equal && mValueCallBacks.equal(value, otherValue)));
    if (!same)
      return false;
  }
  return true;
}

std::string __CFDictionary::Description() const
{
  std::string text = "{";
  // Entries come out in hash-table order, not insertion order.
  for (auto& [key, value] : mEntries)
    text += cf::DescribeElement(mKeyCallBacks.copyDescription, key) + " = " +
            cf::DescribeElement(mValueCallBacks.copyDescription, value) + "; ";
  return text + "}";
}

CFTypeID CFDictionaryGetTypeID(void)
{
  return cf::kTypeIDDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
  // A negative count, or missing arrays for a positive count, gives null; a repeated key keeps the
  // first key object and the last value.
  if (numValues < 0 || (numValues > 0 && (!keys || !values)))
    return nullptr;
  auto* dictionary = new __CFDictionary(allocator, keyCallBacks, valueCallBacks);
  for (CFIndex i = 0; i < numValues; ++i)
    dictionary->Set(keys[i], values[i]);
  return dictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
  // capacity is only checked for sign, since the table grows as needed.
  return capacity < 0 ? nullptr : new __CFDictionary(allocator, keyCallBacks, valueCallBacks);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
  auto* dictionary = cf::As<__CFDictionary>(theDict);
  return dictionary ? static_cast<CFIndex>(dictionary->Entries().size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
  bool found = false;
  auto* dictionary = cf::As<__CFDictionary>(theDict);
  // A missing key and a key stored with a null value both give null; CFDictionaryGetValueIfPresent
  // tells the two apart.
  return dictionary ? dictionary->Find(key, found) : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
  auto* dictionary = cf::As<__CFDictionary>(theDict);
  if (!dictionary)
    return false;
  bool found = false;
  const void* stored = dictionary->Find(key, found);
  if (found && value)
    *value = stored;
  return found;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
  auto* dictionary = cf::As<__CFDictionary>(theDict);
  if (!dictionary)
    return;
  // keys and values each need room for CFDictionaryGetCount entries; both are filled in one pass,
  // so keys[i] pairs with values[i], and either may be null.
  size_t i = 0;
  for (auto& [key, value] : dictionary->Entries())
  {
    if (keys)
      keys[i] = key;
    if (values)
      values[i] = value;
    ++i;
  }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
  if (auto* dictionary = cf::AsMutable<__CFDictionary>(theDict))
    dictionary->Set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
  if (auto* dictionary = cf::AsMutable<__CFDictionary>(theDict))
    dictionary->Remove(key);
}
