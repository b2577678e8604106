#include "CFStringObject.h"
#include "CFURLObject.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace
{

std::string PercentEncodePath(const std::string& path)
{
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : path)
  {
    const auto byte = static_cast<unsigned char>(c);
    // Letters, digits and the listed punctuation stay as they are; every byte from 0x80 up is
    // escaped, e.g. "a b" becomes "a%20b" and the UTF-8 bytes C3 A9 become "%C3%A9".
    const bool plain = std::isalnum(byte) || std::strchr("/-._~!$&'()*+,;=:@", c);
    if (plain && byte < 0x80)
      encoded += c;
    else
    {
      encoded += '%';
      encoded += HEX[byte >> 4];
      encoded += HEX[byte & 0xF];
    }
  }
  return encoded;
}

std::string CurrentDirectory()
{
  std::string buffer(4096, '\0');
  // getcwd fails, among other cases, when the directory does not fit in 4096 bytes; "/" is used
  // then.
  if (!getcwd(buffer.data(), buffer.size()))
    return "/";
  // Cuts the buffer at the NUL getcwd wrote.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// The path as a URL path: a directory ends with "/".
std::string UrlPath(const std::string& path, bool isDirectory)
{
  // The root already ends with "/", so it is not doubled.
  return isDirectory && path != "/" ? path + "/" : path;
}

} // namespace

__CFURL::__CFURL(std::string path, bool isDirectory)
    : Object(TYPE_ID), mPath(std::move(path)), mDirectory(isDirectory),
      mString(cf::MakeString("file://" + PercentEncodePath(UrlPath(mPath, mDirectory))))
{
}

__CFURL::~__CFURL()
{
  CFRelease(mString);
}

bool __CFURL::Equals(const Object& other) const
{
  auto& url = static_cast<const __CFURL&>(other);
  return mPath == url.mPath && mDirectory == url.mDirectory;
}

CFHashCode __CFURL::Hash() const
{
  // Hashes only the path; equal URLs share both path and flag, so they still hash alike.
  return std::hash<std::string>{}(mPath);
}

std::string __CFURL::Description() const
{
  return "file://" + UrlPath(mPath, mDirectory);
}

namespace cf
{

CFURLRef MakeFileURL(std::string path, bool isDirectory)
{
  if (path.empty())
    return nullptr;
  if (path.front() != '/')
    path = CurrentDirectory() + "/" + path;
  // Trailing slashes go but "/" itself stays; e.g. "docs/" under "/home" becomes "/home/docs".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return new __CFURL(std::move(path), isDirectory);
}

} // namespace cf

CFTypeID CFURLGetTypeID(void)
{
  return cf::kTypeIDURL;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory)
{
  // Only POSIX-style paths given as a CFString are accepted.
  if (pathStyle != kCFURLPOSIXPathStyle || !cf::As<__CFString>(filePath))
    return nullptr;
  return cf::MakeFileURL(cf::Utf8(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
  if (!buffer || bufLen <= 0)
    return nullptr;
  return cf::MakeFileURL(std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen)),
                         isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
  auto* object = cf::As<__CFURL>(url);
  // The path plus its NUL must fit: a 10-byte path needs a maxBufLen of at least 11.
  if (!object || !buffer || maxBufLen <= 0 || static_cast<CFIndex>(object->Path().size()) >= maxBufLen)
    return false;
  std::memcpy(buffer, object->Path().c_str(), object->Path().size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
  auto* object = cf::As<__CFURL>(anURL);
  if (!object || pathStyle != kCFURLPOSIXPathStyle)
    return nullptr;
  return cf::MakeString(object->Path());
}

CFStringRef CFURLGetString(CFURLRef anURL)
{
  auto* object = cf::As<__CFURL>(anURL);
  // Returns the URL's own string without retaining it; it lives as long as the URL.
  return object ? object->String() : nullptr;
}
