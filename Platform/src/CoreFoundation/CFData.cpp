/*
 * Wraps an immutable byte buffer as a CF object. CFDataCreate copies the caller's bytes into the
 * object's vector, and the accessors read the length and the pointer back, returning 0 or null for
 * a reference of another type. Equality compares the bytes, and the hash treats them as a string
 * so equal contents hash equally. The description prints each byte as two lowercase hex digits
 * inside angle brackets.
 */
#include "CFObject.h"

#include <CoreFoundation/CFData.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

struct __CFData final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDData;

  __CFData(const UInt8* bytes, size_t length) : Object(TYPE_ID), mBytes(bytes, bytes + length) {}

  const std::vector<UInt8>& Bytes() const { return mBytes; }

  bool Equals(const Object& other) const override
  {
    return mBytes == static_cast<const __CFData&>(other).mBytes;
  }
  CFHashCode Hash() const override
  {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(mBytes.data()), mBytes.size()));
  }
  std::string Description() const override
  {
    std::string text = "<";
    char hex[3];
    for (UInt8 byte : mBytes)
    {
      // hex has room for two digits and the terminator, so no byte's text is cut short.
      std::snprintf(hex, sizeof(hex), "%02x", byte);
      text += hex;
    }
    return text + ">";
  }

private:
  const std::vector<UInt8> mBytes;
};

CFTypeID CFDataGetTypeID(void)
{
  return cf::kTypeIDData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
  // A null pointer is accepted only with length 0, which gives empty data.
  if (length < 0 || (!bytes && length > 0))
    return nullptr;
  return new __CFData(bytes, static_cast<size_t>(length));
}

CFIndex CFDataGetLength(CFDataRef theData)
{
  auto* data = cf::As<__CFData>(theData);
  return data ? static_cast<CFIndex>(data->Bytes().size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
  auto* data = cf::As<__CFData>(theData);
  // The pointer stays usable while the object lives, because the const vector is never resized.
  return data ? data->Bytes().data() : nullptr;
}
