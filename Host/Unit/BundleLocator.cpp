/*
 * Locates, loads and registers the effect's audio unit bundle. Find either reads one named bundle
 * or builds the search folders. It then lists each folder's .component bundles, reads the first
 * AudioComponents entry of each and keeps those with the effect's codes; the first of these to
 * load wins. Loading finds the factory function named in Info.plist through CFBundle, then
 * AudioComponentRegister binds it to the entry's codes in this process. During the search,
 * HostErrors become warnings, so one broken bundle does not stop it.
 */
#include "Unit/BundleLocator.h"

#include "Console/HostError.h"
#include "Console/Messages.h"
#include "Unit/CFConversion.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string_view>

namespace host
{

namespace
{

constexpr const char* SEARCH_PATH_VARIABLE = "AUDIO_UNIT_PATH";
constexpr const char* DEFAULT_FOLDER = "/.local/lib/audio-units"; // below $HOME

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

// The dereferences in EFFECT_DESCRIPTION rely on this check, so a code of the wrong length fails
// the build.
static_assert(CodeOf(HB_HOST_AU_TYPE) && CodeOf(HB_HOST_AU_SUBTYPE) && CodeOf(HB_HOST_AU_MANUFACTURER),
              "the effect's component codes have four characters each");

// The effect's codes, as its bundle announces them.
constexpr AudioComponentDescription EFFECT_DESCRIPTION = {
    *CodeOf(HB_HOST_AU_TYPE), *CodeOf(HB_HOST_AU_SUBTYPE), *CodeOf(HB_HOST_AU_MANUFACTURER), 0, 0};

// The folders of a colon-separated search path, empty entries left out.
std::vector<std::string> SplitSearchPath(std::string_view path)
{
  std::vector<std::string> folders;
  while (!path.empty())
  {
    // Tracing "a::b:": "a" is kept, and the empty entry between the colons is skipped because its
    // colon is in front. "b" is kept, and the trailing colon leaves nothing, giving {"a", "b"}. A
    // rest with no colon is taken whole.
    const size_t colon = path.find(':');
    if (colon != 0)
      folders.emplace_back(path.substr(0, colon));
    path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
  }
  return folders;
}

// The Name.component entries of a folder in name order; none when it cannot be read.
std::vector<std::string> ComponentBundlesIn(const std::string& folder)
{
  std::vector<std::string> bundles;
  std::error_code error;
  // With the error overload, an unreadable or missing folder yields an end iterator and so adds no
  // bundles.
  for (const auto& item : std::filesystem::directory_iterator(folder, error))
  {
    const std::string name = item.path().filename().string();
    // The length test skips an entry named only ".component".
    if (name.size() > std::string_view(".component").size() && name.ends_with(".component"))
      bundles.push_back(item.path().string());
  }
  std::sort(bundles.begin(), bundles.end());
  return bundles;
}

bool HasEffectCodes(const AudioComponentDescription& description)
{
  return description.componentType == EFFECT_DESCRIPTION.componentType &&
         description.componentSubType == EFFECT_DESCRIPTION.componentSubType &&
         description.componentManufacturer == EFFECT_DESCRIPTION.componentManufacturer;
}

std::string Join(const std::vector<std::string>& items)
{
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Component codes in Info.plist are four-character strings or plain numbers.
std::optional<UInt32> ReadCode(CFDictionaryRef entry, const char* key)
{
  // A string code needs exactly four characters. A number is taken as its bit pattern, so -1 in
  // the plist becomes 0xFFFFFFFF.
  if (const auto text = static_cast<CFStringRef>(GetTypedValue(entry, key, CFStringGetTypeID())))
    return CodeOf(ToString(text));
  if (const std::optional<SInt32> number = GetInt32(entry, key))
    return static_cast<UInt32>(*number);
  return std::nullopt;
}

} // namespace

AudioComponent BundleLocator::Find(const std::optional<std::string>& bundlePath)
{
  return bundlePath ? Load(ReadBundleEntry(*bundlePath)) : FindOnSearchPath();
}

AudioComponent BundleLocator::FindOnSearchPath()
{
  const std::vector<std::string> folders = SearchFolders();
  const std::vector<BundleEntry> bundles = EffectBundlesIn(folders);
  // bundles is in search order, so the earliest loadable one wins; the ones before it were already
  // warned about by LoadOrWarn.
  for (auto bundle = bundles.begin(); bundle != bundles.end(); ++bundle)
    if (AudioComponent component = LoadOrWarn(*bundle))
    {
      // Only the bundles after the winner are left to report, and each is named so the user sees
      // which copy runs.
      for (auto other = std::next(bundle); other != bundles.end(); ++other)
        Warn("ignoring " + other->mPath + ", which holds the same unit; using " + bundle->mPath);
      return component;
    }
  // A non-empty list means bundles with the effect's codes exist but none loaded, which gets its
  // own message.
  if (!bundles.empty())
    throw HostError("no Harrowbinder.component found in " + Join(folders) +
                    " loads (see the warnings above); give a working one with --bundle");
  throw HostError("Harrowbinder.component not found in " + Join(folders) +
                  "; build or install it, or give its path with --bundle");
}

// AUDIO_UNIT_PATH first, so that it takes precedence; the host's own folders make a fresh build or
// installation work without setup; a folder named twice is searched once.
std::vector<std::string> BundleLocator::SearchFolders()
{
  const char* userPath = std::getenv(SEARCH_PATH_VARIABLE);
  std::vector<std::string> folders = SplitSearchPath(userPath ? userPath : "");
  std::error_code error;
  // The host binary's path, so its folder and the sibling lib/audio-units are found wherever the
  // binary lives.
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  folders.push_back(own.string());
  folders.push_back((own.parent_path() / "lib" / "audio-units").string());
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + DEFAULT_FOLDER);
  std::vector<std::string> distinct;
  std::vector<std::filesystem::path> seen;
  for (const std::string& folder : folders)
  {
    // Folders are compared by their resolved paths, so "x" and "x/." count once. The first
    // spelling is kept, which holds AUDIO_UNIT_PATH's folders at the front.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
    if (std::find(seen.begin(), seen.end(), canonical) == seen.end())
    {
      seen.push_back(canonical);
      distinct.push_back(folder);
    }
  }
  return distinct;
}

std::vector<BundleLocator::BundleEntry>
BundleLocator::EffectBundlesIn(const std::vector<std::string>& folders)
{
  std::vector<BundleEntry> bundles;
  for (const std::string& folder : folders)
    for (const std::string& path : ComponentBundlesIn(folder))
      try
      {
        // A bundle whose Info.plist cannot be read throws here and is skipped with a warning
        // instead of ending the search. Readable bundles with other codes are dropped silently.
        BundleEntry entry = ReadBundleEntry(path);
        if (HasEffectCodes(entry.mDescription))
          bundles.push_back(std::move(entry));
      }
      catch (const HostError& error)
      {
        Warn(std::string("skipping a bundle: ") + error.what());
      }
  return bundles;
}

AudioComponent BundleLocator::LoadOrWarn(const BundleEntry& entry)
{
  try
  {
    return Load(entry);
  }
  catch (const HostError& error)
  {
    Warn(error.what());
    return nullptr;
  }
}

// The bundle itself is loaded and its factory registered in this process, so that no other bundle with
// the same codes can stand in for it.
AudioComponent BundleLocator::Load(const BundleEntry& entry)
{
  const CFRef<CFStringRef> path = MakeCFString(entry.mPath);
  const CFRef<CFURLRef> url(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.Get(), kCFURLPOSIXPathStyle, true));
  const CFRef<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, url.Get()));
  if (!CFBundleLoadExecutable(bundle.Get()))
  {
    // dlerror is null when loading failed before the loader was involved, hence the fallback text.
    const char* reason = dlerror(); // the loader's own message, when it got as far as the loader
    throw HostError("cannot load the bundle " + entry.mPath + ": " +
                    (reason ? reason : "its binary is missing"));
  }
  const auto factory = reinterpret_cast<AudioComponentFactoryFunction>(
      CFBundleGetFunctionPointerForName(bundle.Get(), entry.mFactoryName.Get()));
  if (!factory)
    throw HostError("the bundle " + entry.mPath + " lacks its factory function " +
                    ToString(entry.mFactoryName.Get()));
  // Registered under the bundle's file name without extension, e.g. "Harrowbinder" for
  // Harrowbinder.component.
  const CFRef<CFStringRef> name = MakeCFString(std::filesystem::path(entry.mPath).stem().string());
  return AudioComponentRegister(&entry.mDescription, name.Get(), 0, factory);
}

BundleLocator::BundleEntry BundleLocator::ReadBundleEntry(const std::string& bundlePath)
{
  std::error_code error;
  // Checked first, so a missing path gets a plain "not found" rather than the Info.plist message
  // below.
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
  // Only the first entry is used. An empty array, a non-array or a bundle that could not be
  // created all end here.
  if (!components || CFGetTypeID(components) != CFArrayGetTypeID() || CFArrayGetCount(components) < 1)
    throw HostError("not an audio unit bundle (no AudioComponents in its Info.plist): " + bundlePath);
  const auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
  // Each code is read only when the one before it succeeded. A null factory at the end therefore
  // stands for any missing or malformed field, and one message covers them all.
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
  // The factory name is borrowed from the bundle's info dictionary. CFRetain gives the CFRef its
  // own reference, which outlives the local bundle released on return.
  return {bundlePath,
          {*type, *subtype, *manufacturer, 0, 0},
          CFRef<CFStringRef>(static_cast<CFStringRef>(CFRetain(factory)))};
}

} // namespace host
