// CFDictionary: a hash table whose keys and values are owned through the dictionary's callbacks.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFDictionary.h>

#include <unordered_map>

struct __CFDictionary final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDDictionary;

  __CFDictionary(CFAllocatorRef allocator, const CFDictionaryKeyCallBacks* keyCallBacks,
                 const CFDictionaryValueCallBacks* valueCallBacks);
  ~__CFDictionary() override;

  struct KeyHash
  {
    CFDictionaryHashCallBack hash;
    // Without a hash callback a key hashes by its address, which matches KeyEqual's fallback to
    // pointer identity.
    size_t operator()(const void* key) const { return hash ? hash(key) : std::hash<const void*>{}(key); }
  };
  struct KeyEqual
  {
    CFDictionaryEqualCallBack equal;
    // Identical pointers count as equal without calling the callback.
    bool operator()(const void* a, const void* b) const { return a == b || (equal && equal(a, b)); }
  };
  using Table = std::unordered_map<const void*, const void*, KeyHash, KeyEqual>;

  const Table& Entries() const { return mEntries; }
  const void* Find(const void* key, bool& found) const;
  void Set(const void* key, const void* value);
  void Remove(const void* key);

  bool Equals(const Object& other) const override;
  // The entry count is a valid hash because Equals requires equal counts.
  CFHashCode Hash() const override { return mEntries.size(); }
  std::string Description() const override;

private:
  const CFAllocatorRef mAllocator;
  const CFDictionaryKeyCallBacks mKeyCallBacks;
  const CFDictionaryValueCallBacks mValueCallBacks;
  // Holds keys and values as the retain callbacks returned them; each is released once, on
  // removal, on replacement of a value, or on destruction.
  Table mEntries;
};
