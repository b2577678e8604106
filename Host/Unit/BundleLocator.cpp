#include "Unit/BundleLocator.h"

#include "Console/HostError.h"
#include "Unit/CFConversion.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string_view>

namespace host
{

namespace
{

constexpr const char* SEARCH_PATH_VARIABLE = "AUDIO_UNIT_PATH";

// A four-character code ("aufx") as the platform's 32-bit value; nothing for any other length.
constexpr std::optional<UInt32> CodeOf(std::string_view text)
{
  if (text.size() != 4)
    return std::nullopt;
  UInt32 value = 0;
  for (const char c : text)
    value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

static_assert(CodeOf(HB_HOST_AU_TYPE) && CodeOf(HB_HOST_AU_SUBTYPE) && CodeOf(HB_HOST_AU_MANUFACTURER),
              "the effect's component codes have four characters each");

// The effect's codes, as its bundle announces them.
constexpr AudioComponentDescription EFFECT_DESCRIPTION = {
    *CodeOf(HB_HOST_AU_TYPE), *CodeOf(HB_HOST_AU_SUBTYPE), *CodeOf(HB_HOST_AU_MANUFACTURER), 0, 0};

std::string SearchPath()
{
  const char* value = std::getenv(SEARCH_PATH_VARIABLE);
  return value ? value : "";
}

void SetSearchPath(const std::string& path)
{
  if (setenv(SEARCH_PATH_VARIABLE, path.c_str(), 1) != 0)
    throw HostError("cannot set " + std::string(SEARCH_PATH_VARIABLE));
}

// Component codes in Info.plist are four-character strings or plain numbers.
std::optional<UInt32> ReadCode(CFDictionaryRef entry, const char* key)
{
  if (const auto text = static_cast<CFStringRef>(GetTypedValue(entry, key, CFStringGetTypeID())))
    return CodeOf(ToString(text));
  if (const std::optional<SInt32> number = GetInt32(entry, key))
    return static_cast<UInt32>(*number);
  return std::nullopt;
}

} // namespace

AudioComponent BundleLocator::Find(const std::optional<std::string>& bundlePath)
{
  return bundlePath ? FindInBundle(*bundlePath) : FindDefault();
}

AudioComponent BundleLocator::FindDefault()
{
  const std::string userPath = SearchPath();
  const std::string ownFolders = OwnBundleFolders();
  SetSearchPath(userPath.empty() ? ownFolders : userPath + ":" + ownFolders);
  if (AudioComponent component = AudioComponentFindNext(nullptr, &EFFECT_DESCRIPTION))
    return component;
  throw HostError("Harrowbinder.component not found in " +
                  (userPath.empty() ? std::string() : "AUDIO_UNIT_PATH (" + userPath + "), ") + ownFolders +
                  " or ~/.local/lib/audio-units; build or install it, or give its path with --bundle");
}

std::string BundleLocator::OwnBundleFolders()
{
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  return folder.string() + ":" + (folder.parent_path() / "lib" / "audio-units").string();
}

// The named bundle itself is loaded and its factory registered in this process, so that no other
// bundle with the same codes, earlier on the search path, can stand in for it.
AudioComponent BundleLocator::FindInBundle(const std::string& bundlePath)
{
  CFRef<CFStringRef> factoryName;
  const AudioComponentDescription description = ReadBundleDescription(bundlePath, factoryName);
  const CFRef<CFStringRef> path = MakeCFString(bundlePath);
  const CFRef<CFURLRef> url(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.Get(), kCFURLPOSIXPathStyle, true));
  const CFRef<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, url.Get()));
  if (!CFBundleLoadExecutable(bundle.Get()))
  {
    const char* reason = dlerror(); // the loader's own message, when it got as far as the loader
    throw HostError("cannot load the bundle " + bundlePath + ": " +
                    (reason ? reason : "its binary is missing"));
  }
  const auto factory = reinterpret_cast<AudioComponentFactoryFunction>(
      CFBundleGetFunctionPointerForName(bundle.Get(), factoryName.Get()));
  if (!factory)
    throw HostError("the bundle " + bundlePath + " lacks its factory function " +
                    ToString(factoryName.Get()));
  const CFRef<CFStringRef> name = MakeCFString(std::filesystem::path(bundlePath).stem().string());
  return AudioComponentRegister(&description, name.Get(), 0, factory);
}

AudioComponentDescription BundleLocator::ReadBundleDescription(const std::string& bundlePath,
                                                               CFRef<CFStringRef>& factoryName)
{
  std::error_code error;
  if (!std::filesystem::is_directory(bundlePath, error))
    throw HostError("bundle not found: " + bundlePath);
  const CFRef<CFStringRef> path = MakeCFString(bundlePath);
  const CFRef<CFURLRef> url(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.Get(), kCFURLPOSIXPathStyle, true));
  const CFRef<CFBundleRef> bundle(url ? CFBundleCreate(kCFAllocatorDefault, url.Get()) : nullptr);
  const CFRef<CFStringRef> key = MakeCFString("AudioComponents");
  const auto components =
      bundle ? static_cast<CFArrayRef>(CFBundleGetValueForInfoDictionaryKey(bundle.Get(), key.Get()))
             : nullptr;
  if (!components || CFGetTypeID(components) != CFArrayGetTypeID() || CFArrayGetCount(components) < 1)
    throw HostError("not an audio unit bundle (no AudioComponents in its Info.plist): " + bundlePath);
  const auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
  const std::optional<UInt32> type =
      CFGetTypeID(entry) == CFDictionaryGetTypeID() ? ReadCode(entry, "type") : std::nullopt;
  const std::optional<UInt32> subtype = type ? ReadCode(entry, "subtype") : std::nullopt;
  const std::optional<UInt32> manufacturer = subtype ? ReadCode(entry, "manufacturer") : std::nullopt;
  const auto factory =
      manufacturer ? static_cast<CFStringRef>(GetTypedValue(entry, "factoryFunction", CFStringGetTypeID()))
                   : nullptr;
  if (!factory)
    throw HostError("the AudioComponents entry of " + bundlePath +
                    " lacks a valid type, subtype, manufacturer or factory function");
  factoryName = CFRef<CFStringRef>(static_cast<CFStringRef>(CFRetain(factory)));
  return {*type, *subtype, *manufacturer, 0, 0};
}

} // namespace host
