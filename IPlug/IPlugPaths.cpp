/*
 * Finds resource files and bundle folders through CoreFoundation. A bundle is looked up by its
 * identifier, its URLs are turned into file-system paths, and each candidate file path is built
 * and then checked with stat before it is written out. LocateResource tries the bundle, then the
 * shared music folder, then the name as a literal path. The first two stages clear the result
 * first, so a search that fails leaves it empty.
 */
#include "IPlugPaths.h"

#include <CoreFoundation/CoreFoundation.h>

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace iplug
{

namespace
{
// Cap on formatted path lengths; the candidate paths use four times this, matching the 4096-byte
// buffer in URLToPath.
constexpr int MAX_PATH_LEN = 1024;

bool FileExists(const char* path)
{
  struct stat info;
  // Only regular files count: a folder with the wanted name is not a hit.
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The text after the last "."; the whole name when it has none.
const char* ExtensionOf(const char* fileName)
{
  const char* dot = std::strrchr(fileName, '.');
  return dot ? dot + 1 : fileName;
}

bool ExtensionMatches(const char* fileName, const char* extension)
{
  // A null extension never matches. A name without a dot is compared whole, so "png" matches "png"
  // here, but BaseName then returns empty and the bundle lookup fails.
  return extension && strcasecmp(ExtensionOf(fileName), extension) == 0;
}

// The name without its extension (empty for a name without a ".").
std::string BaseName(const char* fileName)
{
  const char* dot = std::strrchr(fileName, '.');
  // Example: "knob.png" gives "knob" and "ui/knob.png" gives "ui/knob", since only the last dot
  // counts.
  return dot ? std::string(fileName, static_cast<size_t>(dot - fileName)) : std::string();
}

bool URLToPath(CFURLRef url, WDL_String& path)
{
  if (!url)
    return false;
  // Receives a URL from a CFBundleCopy… call and releases it on every path that has one, so
  // callers pass the copy straight in and never release it themselves.
  UInt8 buffer[4096];
  const bool ok = CFURLGetFileSystemRepresentation(url, true, buffer, sizeof(buffer));
  // Released before the result is checked, so a failed conversion does not leak the URL either.
  CFRelease(url);
  if (ok)
    path.Set(reinterpret_cast<const char*>(buffer));
  return ok;
}

CFBundleRef FindBundle(const char* bundleID)
{
  if (!bundleID || !*bundleID)
    return nullptr;
  CFStringRef identifier = CFStringCreateWithCString(kCFAllocatorDefault, bundleID, kCFStringEncodingUTF8);
  if (!identifier)
    return nullptr;
  // A Get call: the bundle is not owned here and is not released.
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier);
  CFRelease(identifier);
  return bundle;
}

// Removes the last `count` components of a path.
void RemoveComponents(WDL_String& path, int count)
{
  std::string text = path.Get();
  for (int i = 0; i < count; ++i)
  {
    // Example: "/a/b/c" with count 2 becomes "/a". A path that runs out of slashes becomes empty,
    // and later passes keep it empty.
    const size_t slash = text.find_last_of('/');
    text.resize(slash == std::string::npos ? 0 : slash);
  }
  path.Set(text.c_str());
}

} // namespace

bool GetResourcePathFromBundle(const char* fileName, const char* extension, WDL_String& path,
                               const char* bundleID)
{
  // Cleared first, so every false return leaves an empty path.
  path.Set("");
  if (!fileName || !ExtensionMatches(fileName, extension))
    return false;
  CFBundleRef bundle = FindBundle(bundleID);
  const std::string base = BaseName(fileName);
  if (!bundle || base.empty())
    return false;

  WDL_String folder;
  // Inside an AUv3 app extension, resources are looked up two levels above the extension's bundle
  // rather than in the extension's own resources folder.
  if (IsOOPAuv3AppExtension())
  {
    if (!URLToPath(CFBundleCopyBundleURL(bundle), folder))
      return false;
    RemoveComponents(folder, 2);
    folder.Append("/Resources/");
  }
  else
  {
    if (!URLToPath(CFBundleCopyResourcesDirectoryURL(bundle), folder))
      return false;
    folder.Append("/");
  }
  WDL_String candidate;
  // Only the base name is kept from fileName and the extension argument is appended, so the
  // extension's case in the file name does not matter.
  candidate.SetFormatted(MAX_PATH_LEN * 4, "%s%s.%s", folder.Get(), base.c_str(), extension);
  if (!FileExists(candidate.Get()))
    return false;
  path.Set(candidate.Get());
  return true;
}

bool GetResourcePathFromSharedLocation(const char* fileName, const char* extension, WDL_String& path,
                                       const char* sharedResourcesSubPath)
{
  path.Set("");
  if (!fileName || !ExtensionMatches(fileName, extension) || !sharedResourcesSubPath ||
      !*sharedResourcesSubPath)
    return false;
  // Any folder part of the name is dropped here, unlike the bundle lookup, where "ui/knob.png"
  // keeps "ui/".
  const char* slash = std::strrchr(fileName, '/');
  const std::string base = BaseName(slash ? slash + 1 : fileName);
  WDL_String music;
  SharedMusicPath(music);
  WDL_String candidate;
  candidate.SetFormatted(MAX_PATH_LEN * 4, "%s/%s/Resources/%s.%s", music.Get(), sharedResourcesSubPath,
                         base.c_str(), extension);
  if (!FileExists(candidate.Get()))
    return false;
  path.Set(candidate.Get());
  return true;
}

bool LocateResource(const char* name, const char* type, WDL_String& result, const char* bundleID, void*,
                    const char* sharedResourcesSubPath)
{
  if (!name || !*name)
    return false;
  if (GetResourcePathFromBundle(name, type, result, bundleID))
    return true;
  if (GetResourcePathFromSharedLocation(name, type, result, sharedResourcesSubPath))
    return true;
  // Last resort: the name itself as a path; this also covers names whose extension does not match
  // the type.
  if (FileExists(name))
  {
    result.Set(name);
    return true;
  }
  return false;
}

void HostPath(WDL_String& path, const char* bundleID)
{
  if (CFBundleRef bundle = FindBundle(bundleID))
    URLToPath(CFBundleCopyExecutableURL(bundle), path);
}

void PluginPath(WDL_String& path, const char* bundleID)
{
  // On any failure, path is left untouched rather than cleared.
  CFBundleRef bundle = FindBundle(bundleID);
  WDL_String bundlePath;
  if (!bundle || !URLToPath(CFBundleCopyBundleURL(bundle), bundlePath))
    return;
  // Dropping the bundle's own name leaves the folder that contains it.
  RemoveComponents(bundlePath, 1);
  bundlePath.Append("/");
  path.Set(bundlePath.Get());
}

void BundleResourcePath(WDL_String& path, const char* bundleID)
{
  if (CFBundleRef bundle = FindBundle(bundleID))
    URLToPath(CFBundleCopyResourcesDirectoryURL(bundle), path);
}

// No length check on pluginName beyond the MAX_PATH_LEN cap on the whole result.
void INIPath(WDL_String& path, const char* pluginName)
{
  WDL_String support;
  AppSupportPath(support);
  path.SetFormatted(MAX_PATH_LEN, "%s/%s", support.Get(), pluginName);
}

void VST3PresetsPath(WDL_String& path, const char* mfrName, const char* pluginName, bool isSystem)
{
  WDL_String library;
  AppSupportPath(library, isSystem);
  path.SetFormatted(MAX_PATH_LEN, "%s/Audio/Presets/%s/%s/", library.Get(), mfrName, pluginName);
}

bool IsOOPAuv3AppExtension()
{
  CFBundleRef main = CFBundleGetMainBundle();
  CFStringRef identifier = main ? CFBundleGetIdentifier(main) : nullptr;
  char text[256];
  // An identifier too long for 256 bytes fails conversion and counts as not an AUv3 extension.
  return identifier && CFStringGetCString(identifier, text, sizeof(text), kCFStringEncodingUTF8) &&
         std::strstr(text, "AUv3") != nullptr;
}

bool AppIsSandboxed()
{
  WDL_String home;
  UserHomePath(home);
  // A plain substring test on the home path; no other sandbox check is made.
  return std::strstr(home.Get(), "Library/Containers/") != nullptr;
}

} // namespace iplug
