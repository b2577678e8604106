// CFURL: an absolute file path.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFURL.h>

#include <string>

struct __CFURL final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDURL;

  // path: absolute, without a trailing "/" (except for the root).
  __CFURL(std::string path, bool isDirectory);
  ~__CFURL() override;

  const std::string& Path() const { return mPath; }
  bool IsDirectory() const { return mDirectory; }
  CFStringRef String() const { return mString; }

  bool Equals(const Object& other) const override;
  CFHashCode Hash() const override;
  std::string Description() const override;

private:
  const std::string mPath;
  const bool mDirectory;
  const CFStringRef mString; // the URL text, made once for CFURLGetString
};

namespace cf
{

// A new URL for a file path; relative paths are taken from the current directory. Null for "".
CFURLRef MakeFileURL(std::string path, bool isDirectory);

} // namespace cf
