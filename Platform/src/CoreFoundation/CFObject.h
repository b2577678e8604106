// The base of every CoreFoundation object of this library.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>
#include <string>

namespace cf
{

enum ETypeID : CFTypeID
{
  kTypeIDAllocator = 1,
  kTypeIDString,
  kTypeIDNumber,
  kTypeIDBoolean,
  kTypeIDData,
  kTypeIDArray,
  kTypeIDDictionary,
  kTypeIDURL,
  kTypeIDError,
  kTypeIDBundle,
  kTypeIDRunLoop,
  kTypeIDRunLoopTimer,
  kTypeIDRunLoopSource,
  kTypeIDFileDescriptor
};

// thread-safe: the retain count is atomic; everything else belongs to the concrete type.
class Object
{
public:
  // Immortal objects (statically allocated or interned) ignore retain and release and are never deleted.
  constexpr explicit Object(CFTypeID typeID, bool immortal = false) : mTypeID(typeID), mImmortal(immortal) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  CFTypeID TypeID() const { return mTypeID; }
  // Called only with an object of the same type id.
  virtual bool Equals(const Object& other) const { return this == &other; }
  virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
  // UTF-8 text for CFCopyDescription and %@.
  virtual std::string Description() const;

  void Retain();
  void Release();
  CFIndex RetainCount() const;

private:
  const CFTypeID mTypeID;
  std::atomic<CFIndex> mRetainCount{1};
  const bool mImmortal;
};

// The object behind a reference, or null when the reference is null or of another type.
template <class T> const T* As(CFTypeRef ref)
{
  auto* object = static_cast<const Object*>(ref);
  return object && object->TypeID() == T::TYPE_ID ? static_cast<const T*>(object) : nullptr;
}

template <class T> T* AsMutable(CFTypeRef ref)
{
  return const_cast<T*>(As<T>(ref));
}

inline const Object* ToObject(CFTypeRef ref)
{
  return static_cast<const Object*>(ref);
}

// The retain and release callbacks of the standard collection callbacks: elements are CF objects.
const void* RetainElement(CFAllocatorRef, const void* value);
void ReleaseElement(CFAllocatorRef, const void* value);

// A collection element's description through the collection's callback, or its address without one.
std::string DescribeElement(CFStringRef (*copyDescription)(const void*), const void* value);

} // namespace cf
