// Bundles: folders with an Info.plist, a binary and resources; one object per folder, kept for the
// life of the process (as the platform keeps them), so "Get" results stay valid.
#include "CFDictionaryObject.h"
#include "CFStringObject.h"
#include "CFURLObject.h"

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFPropertyList.h>

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");

namespace
{

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path)
{
  struct stat info
  {
  };
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
  struct stat info
  {
  };
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string RealPath(const std::string& path)
{
  // A path that does not exist gives "".
  char* resolved = realpath(path.c_str(), nullptr);
  std::string result = resolved ? resolved : "";
  free(resolved);
  return result;
}

std::string ParentFolder(const std::string& path)
{
  const size_t slash = path.rfind('/');
  // "/usr" gives "/", and a name with no slash also gives "/".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The bundle folder of a binary at .../Name.ext/Contents/MacOS/binary, or "".
std::string BundleOfBinary(const std::string& binary)
{
  const std::string folder = ParentFolder(binary);
  constexpr std::string_view SUFFIX = "/Contents/MacOS";
  // "/a/X.app/Contents/MacOS/x" gives "/a/X.app". A folder that is only "/Contents/MacOS" fails
  // the size check and gives "".
  if (folder.size() <= SUFFIX.size() || !folder.ends_with(SUFFIX))
    return "";
  return folder.substr(0, folder.size() - SUFFIX.size());
}

// No real Info.plist comes near this; a larger file is refused before it is read, since parsing it
// would take many times its size in memory.
constexpr off_t MAX_INFO_SIZE = 1 << 20;

// The Info.plist dictionary: empty when there is none, null when it is unreadable, larger than
// MAX_INFO_SIZE or not a dictionary.
CFDictionaryRef ReadInfo(const std::string& path)
{
  struct stat entry = {};
  // A missing or non-regular Info.plist gives an empty dictionary, so a folder without one still
  // opens as a bundle. ReadInfo("") uses this to get an empty dictionary.
  if (stat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
    return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
  if (entry.st_size > MAX_INFO_SIZE)
    return nullptr;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  // A file that fails to open makes the stream false, and bytes that do not parse give null.
  CFPropertyListRef info = file ? CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr) : nullptr;
  CFRelease(data);
  if (info && CFGetTypeID(info) != CFDictionaryGetTypeID())
  {
    CFRelease(info);
    return nullptr;
  }
  return static_cast<CFDictionaryRef>(info);
}

} // namespace

struct __CFBundle final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDBundle;

  __CFBundle(std::string path, CFDictionaryRef info)
      : Object(TYPE_ID), mPath(std::move(path)),
        mContents(IsDirectory(mPath + "/Contents") ? mPath + "/Contents" : mPath), mInfo(info)
  {
  }
  ~__CFBundle() override { CFRelease(mInfo); }

  std::string ResourcesPath() const { return mContents == mPath ? mPath : mContents + "/Resources"; }
  std::string ExecutablePath() const
  {
    const std::string name =
        cf::Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(mInfo, kCFBundleExecutableKey)));
    // A name containing '/' is refused, so the path stays inside MacOS. "Synth" becomes
    // <bundle>/Contents/MacOS/Synth.
    if (name.empty() || name.find('/') != std::string::npos)
      return "";
    return (mContents == mPath ? mPath : mContents + "/MacOS") + "/" + name;
  }
  CFStringRef Identifier() const
  {
    auto value = CFDictionaryGetValue(mInfo, kCFBundleIdentifierKey);
    // A non-string identifier is treated as absent.
    return cf::As<__CFString>(value) ? static_cast<CFStringRef>(value) : nullptr;
  }
  std::string Description() const override { return "<CFBundle " + mPath + ">"; }

  const std::string mPath;
  const std::string mContents; // Contents/, or the folder itself for a flat bundle
  const CFDictionaryRef mInfo;

  // Guards mHandle only, so loading one bundle does not block lookups in another.
  std::mutex mLoadMutex;
  void* mHandle = nullptr; // guarded by mLoadMutex
};

namespace
{

// Holds one __CFBundle per folder path string, created by Open and never freed.
class BundleRegistry
{
public:
  // The bundle at a real folder path, created on first use; null when the folder is not a bundle.
  __CFBundle* Open(const std::string& path, bool tolerateBadInfo);
  // loadedOnly: only bundles whose executable CFBundleLoadExecutable loaded.
  __CFBundle* FindByIdentifier(CFStringRef identifier, bool loadedOnly);

private:
  __CFBundle* FindByPathLocked(const std::string& path);

  std::mutex mMutex;
  std::vector<__CFBundle*> mBundles; // one reference each, never released
};

BundleRegistry& Registry()
{
  static auto* registry = new BundleRegistry;
  return *registry;
}

// Paths are compared as exact strings, so callers pass resolved paths: CFBundleCreate uses
// RealPath, and the other callers use paths derived from resolved binaries.
__CFBundle* BundleRegistry::FindByPathLocked(const std::string& path)
{
  for (__CFBundle* bundle : mBundles)
    if (bundle->mPath == path)
      return bundle;
  return nullptr;
}

__CFBundle* BundleRegistry::Open(const std::string& path, bool tolerateBadInfo)
{
  if (!IsDirectory(path))
    return nullptr;
  std::lock_guard lock(mMutex);
  // A bundle already open is returned as is, whatever tolerateBadInfo is now.
  if (__CFBundle* bundle = FindByPathLocked(path))
    return bundle;
  const std::string contents = IsDirectory(path + "/Contents") ? path + "/Contents" : path;
  CFDictionaryRef info = ReadInfo(contents + "/Info.plist");
  // With tolerateBadInfo, an unreadable or oversized Info.plist is replaced by an empty
  // dictionary.
  if (!info && tolerateBadInfo)
    info = ReadInfo("");
  if (!info)
    return nullptr;
  // The registry keeps the creation reference, which is never released.
  auto* bundle = new __CFBundle(path, info);
  mBundles.push_back(bundle);
  return bundle;
}

// Takes mMutex, then each bundle's mLoadMutex, and returns the first match in creation order.
// CFBundleLoadExecutable takes only mLoadMutex.
__CFBundle* BundleRegistry::FindByIdentifier(CFStringRef identifier, bool loadedOnly)
{
  std::lock_guard lock(mMutex);
  for (__CFBundle* bundle : mBundles)
  {
    if (!CFEqual(bundle->Identifier(), identifier))
      continue;
    std::lock_guard loadLock(bundle->mLoadMutex);
    if (!loadedOnly || bundle->mHandle)
      return bundle;
  }
  return nullptr;
}

// The bundle folders of the binaries loaded in the process.
std::vector<std::string> LoadedBundleFolders()
{
  std::vector<std::string> folders;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data)
      {
        // Entries with an empty name are skipped; the callback returns 0 so iteration continues.
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &folders);
  std::vector<std::string> bundles;
  for (const std::string& binary : folders)
  {
    // Each binary is resolved before mapping, so a symbolic link to a bundle binary still finds
    // its folder.
    const std::string bundle = BundleOfBinary(RealPath(binary));
    if (!bundle.empty())
      bundles.push_back(bundle);
  }
  return bundles;
}

std::string ExecutablePath()
{
  std::string path(4096, '\0');
  // readlink writes no terminator, so the string is resized to the returned length. A failure
  // gives "".
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  path.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return path;
}

} // namespace

CFTypeID CFBundleGetTypeID(void)
{
  return cf::kTypeIDBundle;
}

CFBundleRef CFBundleGetMainBundle(void)
{
  // Computed once. An executable outside a bundle layout makes its folder a flat bundle, opened
  // with tolerateBadInfo so a bad Info.plist still yields one.
  static __CFBundle* main = []
  {
    const std::string executable = ExecutablePath();
    const std::string bundle = BundleOfBinary(executable);
    return Registry().Open(bundle.empty() ? ParentFolder(executable) : bundle, true);
  }();
  return main;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
  if (!cf::As<__CFString>(bundleID))
    return nullptr;
  // Opens the main bundle so the searches below can find it.
  CFBundleGetMainBundle();
  // Loaded code first: a stale copy of a bundle elsewhere must not shadow the one that runs.
  if (__CFBundle* bundle = Registry().FindByIdentifier(bundleID, true))
    return bundle;
  // A binary loaded by other means (dlopen by path) still belongs to its bundle.
  for (const std::string& folder : LoadedBundleFolders())
  {
    __CFBundle* bundle = Registry().Open(folder, false);
    if (bundle && CFEqual(bundle->Identifier(), bundleID))
      return bundle;
  }
  return Registry().FindByIdentifier(bundleID, false);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
  auto* url = cf::As<__CFURL>(bundleURL);
  if (!url)
    return nullptr;
  // Resolving the path maps relative or linked paths to the same object. A missing path resolves
  // to "", which is not a directory, giving null.
  __CFBundle* bundle = Registry().Open(RealPath(url->Path()), false);
  if (bundle)
    bundle->Retain();
  return bundle;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
  auto* object = cf::As<__CFBundle>(bundle);
  return object ? object->Identifier() : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
  auto* object = cf::As<__CFBundle>(bundle);
  // Returned unretained; the bundle owning it is never freed.
  return object ? object->mInfo : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
  auto* object = cf::As<__CFBundle>(bundle);
  return object ? CFDictionaryGetValue(object->mInfo, key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
  auto* object = cf::As<__CFBundle>(bundle);
  return object ? cf::MakeFileURL(object->mPath, true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
  auto* object = cf::As<__CFBundle>(bundle);
  return object ? cf::MakeFileURL(object->ResourcesPath(), true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
  auto* object = cf::As<__CFBundle>(bundle);
  const std::string path = object ? object->ExecutablePath() : "";
  // Null when CFBundleExecutable is absent or invalid, or when the file is missing.
  return IsFile(path) ? cf::MakeFileURL(path, false) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName)
{
  auto* object = cf::As<__CFBundle>(bundle);
  const std::string name = cf::Utf8(resourceName);
  if (!object || name.empty())
    return nullptr;
  std::string path = object->ResourcesPath();
  if (const std::string subDir = cf::Utf8(subDirName); !subDir.empty())
    path += "/" + subDir;
  // Name "icon" with type "png" or ".png" gives Resources/icon.png, with an optional subfolder in
  // between.
  path += "/" + name;
  if (const std::string type = cf::Utf8(resourceType); !type.empty())
    path += (type.front() == '.' ? "" : ".") + type;
  return IsFile(path) ? cf::MakeFileURL(path, false) : nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
  auto* object = cf::AsMutable<__CFBundle>(bundle);
  if (!object)
    return false;
  {
    std::lock_guard lock(object->mLoadMutex);
    // Checked under the lock, but the load itself runs without it, so two threads may both call
    // dlopen.
    if (object->mHandle)
      return true;
  }
  const std::string path = object->ExecutablePath();
  // Not under a lock: the binary's initialisers may look bundles up.
  void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return false;
  std::lock_guard lock(object->mLoadMutex);
  if (object->mHandle)
    dlclose(handle); // another thread loaded it meanwhile; drop the extra reference
  else
    object->mHandle = handle;
  return true;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
  auto* object = cf::AsMutable<__CFBundle>(bundle);
  if (!object)
    return false;
  std::lock_guard lock(object->mLoadMutex);
  return object->mHandle != nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
  auto* object = cf::AsMutable<__CFBundle>(bundle);
  const std::string name = cf::Utf8(functionName);
  if (!object || name.empty())
    return nullptr;
  std::lock_guard lock(object->mLoadMutex);
  // Returns null until CFBundleLoadExecutable has succeeded; it never loads the binary itself.
  return object->mHandle ? dlsym(object->mHandle, name.c_str()) : nullptr;
}
