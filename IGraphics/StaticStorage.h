#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WDL_String.h"

namespace iplug::igraphics
{

/** A process-wide cache of loaded resources keyed by name and scale, shared by every editor in
 *  the process. All access goes through an Accessor, which holds the cache's mutex for its
 *  lifetime; the mutex is recursive because loading one bitmap may cache another (a rescaled copy)
 *  while the lookup holds it. Each editor retains the cache while it lives; the last release
 *  empties it. */
template <class T> class StaticStorage
{
public:
  class Accessor
  {
  public:
    explicit Accessor(StaticStorage& storage) : mStorage(storage), mLock(storage.mMutex) {}

    /** The first entry with this name and exactly this scale, or null. */
    T* Find(const char* name, double scale = 1.0) const
    {
      const size_t hash = Hash(name, scale);
      for (const Entry& entry : mStorage.mEntries)
        if (entry.mHash == hash && entry.mScale == scale && std::strcmp(entry.mName.Get(), name) == 0)
          return entry.mData.get();
      return nullptr;
    }

    /** Takes ownership. */
    T* Add(std::unique_ptr<T> data, const char* name, double scale = 1.0)
    {
      T* added = data.get();
      mStorage.mEntries.push_back({Hash(name, scale), WDL_String(name), scale, std::move(data)});
      return added;
    }

    void Remove(const T* data)
    {
      std::erase_if(mStorage.mEntries, [data](const Entry& entry) { return entry.mData.get() == data; });
    }

    void Clear() { mStorage.mEntries.clear(); }
    int Count() const { return static_cast<int>(mStorage.mEntries.size()); }
    int Users() const { return mStorage.mUsers; }

    void Retain() { ++mStorage.mUsers; }
    void Release()
    {
      if (--mStorage.mUsers == 0)
        Clear();
    }

  private:
    StaticStorage& mStorage;
    std::lock_guard<std::recursive_mutex> mLock;
  };

private:
  struct Entry
  {
    size_t mHash;
    WDL_String mName;
    double mScale;
    std::unique_ptr<T> mData;
  };

  // The key text is the name with the scale appended ("knob.png-2.0x").
  static size_t Hash(const char* name, double scale)
  {
    WDL_String key;
    key.SetFormatted(static_cast<int>(std::strlen(name)) + 32, "%s-%.1fx", name, scale);
    return std::hash<std::string>{}(key.Get());
  }

  std::recursive_mutex mMutex;
  std::vector<Entry> mEntries;
  int mUsers = 0;
};

} // namespace iplug::igraphics
