// Core object model: base types, reference counting, the allocator.
#pragma once

#include <MacTypes.h>
#include <stdarg.h>

#ifdef __cplusplus
#define CF_EXTERN_C_BEGIN                                                                                    \
  extern "C"                                                                                                 \
  {
#define CF_EXTERN_C_END }
// A fixed-width enumeration: the enumerators are typed, the type has the platform's size.
#define CF_ENUM(_type, _name) enum _name : _type
// Options are the plain integer type, so that combinations and 0 need no cast.
#define CF_OPTIONS(_type, _name)                                                                             \
  typedef _type _name;                                                                                       \
  enum : _type
#else
#define CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_END
#define CF_ENUM(_type, _name)                                                                                \
  typedef _type _name;                                                                                       \
  enum
#define CF_OPTIONS(_type, _name) CF_ENUM(_type, _name)
#endif
#define CF_EXPORT extern __attribute__((visibility("default")))

CF_EXTERN_C_BEGIN

typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef unsigned short UniChar;
typedef UInt32 UTF32Char;

typedef const void* CFTypeRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef CFTypeRef CFPropertyListRef;

CF_ENUM(CFIndex, CFComparisonResult){
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

enum
{
  kCFNotFound = -1
};

typedef struct CFRange
{
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex loc, CFIndex len)
{
  CFRange range = {loc, len};
  return range;
}

// Reference counting. Every object starts with a count of 1 ("Create" and "Copy" functions hand
// that reference to the caller; "Get" functions do not). Counts are atomic: an object may be
// retained and released on any thread. CFRetain and CFRelease of NULL are refused (no-op).
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
CF_EXPORT void CFRelease(CFTypeRef cf);
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);
// A readable description: the text of a string, the value of a number, the elements of a container.
CF_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);

// Allocators. kCFAllocatorDefault is NULL and means the default (system) allocator, as on the platform.
CF_EXPORT const CFAllocatorRef kCFAllocatorDefault;
CF_EXPORT const CFAllocatorRef kCFAllocatorSystemDefault;
CF_EXPORT CFTypeID CFAllocatorGetTypeID(void);
CF_EXPORT CFAllocatorRef CFAllocatorGetDefault(void);
CF_EXPORT void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
CF_EXPORT void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr);

static_assert(sizeof(CFIndex) == 8 && sizeof(CFTypeID) == 8 && sizeof(CFComparisonResult) == 8, "LP64 CF");

CF_EXTERN_C_END
