// CFString: immutable UTF-8 text.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFString.h>

#include <string>

struct __CFString final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDString;

  // utf8 must be valid UTF-8.
  explicit __CFString(std::string utf8, bool immortal = false);

  const std::string& Utf8() const { return mUtf8; }
  CFIndex Utf16Length() const { return mUtf16Length; }

  bool Equals(const Object& other) const override;
  CFHashCode Hash() const override;
  std::string Description() const override { return mUtf8; }

private:
  const std::string mUtf8;
  const CFIndex mUtf16Length;
};

namespace cf
{

// A new string (count 1) of valid UTF-8.
CFStringRef MakeString(std::string utf8);
// The text of a string; empty for NULL or another type.
std::string Utf8(CFStringRef string);

} // namespace cf
