/*
 * Implements retain counting and the type-independent CF entry points on cf::Object. CFRetain,
 * CFRelease, CFEqual, CFHash and CFCopyDescription turn the reference into an Object and call its
 * members, treating null as a no-op or zero. The file also defines the element helpers behind the
 * standard collection callbacks and a single immortal system allocator, while allocation itself
 * ignores the allocator and uses malloc and free.
 */
#include "CFObject.h"
#include "CFStringObject.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace cf
{

std::string Object::Description() const
{
  char text[64];
  std::snprintf(text, sizeof(text), "<CFType %lu %p>", mTypeID, static_cast<const void*>(this));
  return text;
}

void Object::Retain()
{
  // The caller already holds a reference, so the object cannot be deleted concurrently, and the
  // increment needs no ordering.
  if (!mImmortal)
    mRetainCount.fetch_add(1, std::memory_order_relaxed);
}

void Object::Release()
{
  if (mImmortal)
    return;
  // acq_rel: every write made while other owners held references happens before the deletion.
  if (mRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

CFIndex Object::RetainCount() const
{
  // Immortal objects report LONG_MAX because they are never freed.
  return mImmortal ? LONG_MAX : mRetainCount.load(std::memory_order_relaxed);
}

const void* RetainElement(CFAllocatorRef, const void* value)
{
  return CFRetain(value);
}

void ReleaseElement(CFAllocatorRef, const void* value)
{
  CFRelease(value);
}

std::string DescribeElement(CFStringRef (*copyDescription)(const void*), const void* value)
{
  if (!copyDescription)
  {
    char text[32];
    std::snprintf(text, sizeof(text), "<%p>", value);
    return text;
  }
  CFStringRef description = copyDescription(value);
  std::string text = Utf8(description);
  if (description)
    CFRelease(description);
  return text;
}

} // namespace cf

struct __CFAllocator final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDAllocator;
  constexpr __CFAllocator() : Object(TYPE_ID, true) {}
  std::string Description() const override { return "<CFAllocator system default>"; }
};

namespace
{
constinit __CFAllocator gSystemAllocator;
} // namespace

// The default allocator is null, while CFAllocatorGetDefault returns the system allocator object.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &gSystemAllocator;

CFTypeRef CFRetain(CFTypeRef cf)
{
  if (cf)
    const_cast<cf::Object*>(cf::ToObject(cf))->Retain();
  return cf;
}

void CFRelease(CFTypeRef cf)
{
  if (cf)
    const_cast<cf::Object*>(cf::ToObject(cf))->Release();
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
  return cf ? cf::ToObject(cf)->RetainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
  return cf ? cf::ToObject(cf)->TypeID() : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
  if (cf1 == cf2)
    return true;
  if (!cf1 || !cf2)
    return false;
  const cf::Object* a = cf::ToObject(cf1);
  const cf::Object* b = cf::ToObject(cf2);
  // Type ids are compared first because Equals casts the other object to its own type.
  return a->TypeID() == b->TypeID() && a->Equals(*b);
}

CFHashCode CFHash(CFTypeRef cf)
{
  return cf ? cf::ToObject(cf)->Hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf)
{
  if (!cf)
    return nullptr;
  // A string is its own description, so it is returned with one more reference instead of a new
  // string.
  if (auto* string = cf::As<__CFString>(cf))
    return static_cast<CFStringRef>(CFRetain(string));
  return cf::MakeString(cf::ToObject(cf)->Description());
}

CFTypeID CFAllocatorGetTypeID(void)
{
  return cf::kTypeIDAllocator;
}

CFAllocatorRef CFAllocatorGetDefault(void)
{
  return kCFAllocatorSystemDefault;
}

void* CFAllocatorAllocate(CFAllocatorRef, CFIndex size, CFOptionFlags)
{
  // A size of zero or less gives null without calling malloc.
  return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
}

void CFAllocatorDeallocate(CFAllocatorRef, void* ptr)
{
  std::free(ptr);
}
