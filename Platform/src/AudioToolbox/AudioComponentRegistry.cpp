/*
 * Keeps the process's audio components in two lists: those registered in code with a factory
 * function, and those read from the AudioComponents array in the Info.plist of .component bundles
 * found in the search folders. The folder scan runs once, on the first FindNext or Count call,
 * under the registry mutex; Register does not trigger it. FindNext and Count walk registered
 * components first and discovered ones after, filtering by a description whose zero fields act as
 * wildcards. A discovered component gets its factory from Factory, which loads the bundle binary
 * outside the lock and caches the symbol it finds.
 */
#include "AudioComponentRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string_view>

namespace
{

// The folders scanned for Name.component bundles, in order (not recursively).
constexpr const char* SEARCH_PATH_VARIABLE = "AUDIO_UNIT_PATH";
// Searched after every AUDIO_UNIT_PATH folder; when HOME is unset or empty this folder is skipped.
constexpr const char* DEFAULT_FOLDER = "/.local/lib/audio-units"; // below $HOME

// Splits AUDIO_UNIT_PATH on colons and skips empty entries, so "a::b:" yields "a" then "b",
// followed by the HOME folder.
std::vector<std::string> SearchFolders()
{
  std::vector<std::string> folders;
  if (const char* path = std::getenv(SEARCH_PATH_VARIABLE))
  {
    std::string_view rest = path;
    while (!rest.empty())
    {
      const size_t colon = rest.find(':');
      // A colon at position 0 marks an empty entry. When no colon is found, substr(0, npos) takes
      // the whole remainder.
      if (colon != 0)
        folders.emplace_back(rest.substr(0, colon));
      // When no colon remains, rest becomes empty, which ends the loop.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + DEFAULT_FOLDER);
  return folders;
}

// A null description matches every component. A zero type, subtype or manufacturer matches any
// value. Flags are compared only under the wanted mask, so a mask of 0 ignores flags entirely.
bool Matches(const AudioComponentDescription& component, const AudioComponentDescription* wanted)
{
  if (!wanted)
    return true;
  auto fieldMatches = [](OSType have, OSType want) { return want == 0 || have == want; };
  return fieldMatches(component.componentType, wanted->componentType) &&
         fieldMatches(component.componentSubType, wanted->componentSubType) &&
         fieldMatches(component.componentManufacturer, wanted->componentManufacturer) &&
         (component.componentFlags & wanted->componentFlagsMask) ==
             (wanted->componentFlags & wanted->componentFlagsMask);
}

// A four-character code written as four ASCII characters, or as a number.
bool ReadCode(CFDictionaryRef entry, const char* key, OSType& code)
{
  CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef value = CFDictionaryGetValue(entry, keyString);
  CFRelease(keyString);
  // A number is stored in code even when it is out of range, but only 0 through 0xFFFFFFFF returns
  // true, so -1 is rejected.
  if (value && CFGetTypeID(value) == CFNumberGetTypeID())
  {
    SInt64 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    code = static_cast<OSType>(number);
    return number >= 0 && number <= 0xFFFFFFFFLL;
  }
  // CFStringGetCString fails when the string does not fit in 7 bytes plus the terminator. The size
  // check then requires exactly four characters, so "abcd" becomes 0x61626364.
  char text[8];
  if (!value || CFGetTypeID(value) != CFStringGetTypeID() ||
      !CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof(text), kCFStringEncodingASCII) ||
      std::string_view(text).size() != 4)
    return false;
  code = OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 | OSType(UInt8(text[2])) << 8 |
         UInt8(text[3]);
  return true;
}

// The result is not retained; it belongs to the dictionary. A value of the wrong type is treated
// as absent.
CFTypeRef Value(CFDictionaryRef entry, const char* key, CFTypeID type)
{
  CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef value = CFDictionaryGetValue(entry, keyString);
  CFRelease(keyString);
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

// Converts to UTF-8 in up to 1023 bytes. A null string, or one that does not fit, gives "".
std::string Text(CFStringRef string)
{
  char text[1024];
  return string && CFStringGetCString(string, text, sizeof(text), kCFStringEncodingUTF8) ? text : "";
}

// One AudioComponents entry; null when a required field is missing or malformed.
std::unique_ptr<OpaqueAudioComponent> ReadEntry(CFTypeRef value, const std::string& bundlePath)
{
  if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
    return nullptr;
  auto entry = static_cast<CFDictionaryRef>(value);
  auto component = std::make_unique<OpaqueAudioComponent>();
  // Zeroing the description leaves componentFlags and componentFlagsMask at 0 for every discovered
  // component.
  component->mDescription = {};
  if (!ReadCode(entry, "type", component->mDescription.componentType) ||
      !ReadCode(entry, "subtype", component->mDescription.componentSubType) ||
      !ReadCode(entry, "manufacturer", component->mDescription.componentManufacturer))
    return nullptr;
  // A missing, non-string or over-long factoryFunction leaves this empty, and the entry is
  // dropped.
  component->mFactoryFunction =
      Text(static_cast<CFStringRef>(Value(entry, "factoryFunction", CFStringGetTypeID())));
  if (component->mFactoryFunction.empty())
    return nullptr;
  auto name = static_cast<CFStringRef>(Value(entry, "name", CFStringGetTypeID()));
  // The name is retained for the life of the process, since components are never freed. A missing
  // name becomes the empty constant.
  component->mName = name ? CFStringCreateCopy(nullptr, name) : CFSTR("");
  // A missing or non-number version gives 0. Larger values are truncated to 32 bits.
  SInt64 version = 0;
  if (auto number = static_cast<CFNumberRef>(Value(entry, "version", CFNumberGetTypeID())))
    CFNumberGetValue(number, kCFNumberSInt64Type, &version);
  component->mVersion = static_cast<UInt32>(version);
  // Stays null until Factory resolves mFactoryFunction from the bundle at mBundlePath.
  component->mFactory = nullptr;
  component->mBundlePath = bundlePath;
  return component;
}

std::vector<std::string> ComponentBundlesIn(const std::string& folder)
{
  std::vector<std::string> bundles;
  DIR* directory = opendir(folder.c_str());
  if (!directory)
    return bundles;
  while (const dirent* item = readdir(directory))
  {
    const std::string_view name = item->d_name;
    // ".component" is 10 characters, so at least one character must precede it; a bare
    // ".component" entry is skipped.
    if (name.size() > 10 && name.ends_with(".component"))
      bundles.push_back(folder + "/" + std::string(name));
  }
  closedir(directory);
  std::sort(bundles.begin(), bundles.end()); // a stable order whatever the file system's
  return bundles;
}

} // namespace

AudioComponentRegistry& AudioComponentRegistry::Instance()
{
  static auto* registry = new AudioComponentRegistry; // components outlive every static destructor
  return *registry;
}

// No check against existing entries, so the same description can be registered more than once. The
// pointer stays valid as the vector grows, because only the unique_ptrs move, not the components.
AudioComponent AudioComponentRegistry::Register(const AudioComponentDescription& description,
                                                CFStringRef name, UInt32 version,
                                                AudioComponentFactoryFunction factory)
{
  auto component = std::make_unique<OpaqueAudioComponent>();
  component->mDescription = description;
  component->mName = name ? CFStringCreateCopy(nullptr, name) : CFSTR("");
  component->mVersion = version;
  component->mFactory = factory;
  std::lock_guard lock(mMutex);
  mRegistered.push_back(std::move(component));
  return mRegistered.back().get();
}

// The caller must hold mMutex. mScanned is set before scanning, so the scan happens once even if
// it finds nothing, and bundles added later are not seen.
void AudioComponentRegistry::ScanOnceLocked()
{
  if (mScanned)
    return;
  mScanned = true;
  for (const std::string& folder : SearchFolders())
    for (const std::string& bundle : ComponentBundlesIn(folder))
      AddBundleLocked(bundle);
}

void AudioComponentRegistry::AddBundleLocked(const std::string& path)
{
  CFStringRef pathString = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url =
      pathString ? CFURLCreateWithFileSystemPath(nullptr, pathString, kCFURLPOSIXPathStyle, true) : nullptr;
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (pathString)
    CFRelease(pathString);
  if (url)
    CFRelease(url);
  // CFBundleCreate returns null for a path that is not a directory or whose Info.plist cannot be
  // parsed.
  if (!bundle)
    return; // not a folder, or its Info.plist is malformed: not a component
  auto entries =
      static_cast<CFArrayRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("AudioComponents")));
  // Malformed entries are skipped one by one; the rest of the array is still read, in array order.
  if (entries && CFGetTypeID(entries) == CFArrayGetTypeID())
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i)
      if (auto component = ReadEntry(CFArrayGetValueAtIndex(entries, i), path))
        mDiscovered.push_back(std::move(component));
  CFRelease(bundle); // bundles stay known to the process; the registry keeps only the path
}

AudioComponent AudioComponentRegistry::FindNext(AudioComponent after,
                                                const AudioComponentDescription* description)
{
  std::lock_guard lock(mMutex);
  ScanOnceLocked();
  // With after null, matching starts at the first component. Otherwise components are skipped up
  // to and including after, even across the two lists. For lists [R1, R2] and [D1] with after R2,
  // the result is D1 if it matches. If after is never found, the result is null.
  bool passed = after == nullptr;
  for (auto* list : {&mRegistered, &mDiscovered})
    for (auto& component : *list)
    {
      if (!passed)
        passed = component.get() == after;
      else if (Matches(component->mDescription, description))
        return component.get();
    }
  return nullptr;
}

// Counts exactly the components that repeated FindNext calls would return.
UInt32 AudioComponentRegistry::Count(const AudioComponentDescription* description)
{
  std::lock_guard lock(mMutex);
  ScanOnceLocked();
  UInt32 count = 0;
  for (auto* list : {&mRegistered, &mDiscovered})
    for (auto& component : *list)
      count += Matches(component->mDescription, description) ? 1 : 0;
  return count;
}

AudioComponentFactoryFunction AudioComponentRegistry::Factory(AudioComponent component)
{
  std::string path;
  std::string symbol;
  {
    std::lock_guard lock(mMutex);
    // The fast path returns a registered factory or an already resolved one. A discovered
    // component whose earlier resolution failed still has a null mFactory, so each call retries
    // the load.
    if (component->mFactory || component->mBundlePath.empty())
      return component->mFactory;
    path = component->mBundlePath;
    symbol = component->mFactoryFunction;
  }
  // Loaded without the lock: the binary's initialisers may call back into this library.
  CFStringRef pathString = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, pathString, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFStringRef symbolString = CFStringCreateWithCString(nullptr, symbol.c_str(), kCFStringEncodingUTF8);
  void* factory = bundle && CFBundleLoadExecutable(bundle)
                      ? CFBundleGetFunctionPointerForName(bundle, symbolString)
                      : nullptr;
  CFRelease(symbolString);
  if (bundle)
    CFRelease(bundle);
  CFRelease(url);
  CFRelease(pathString);
  std::lock_guard lock(mMutex);
  // Whatever this resolution produced, null included, replaces the stored value.
  component->mFactory = reinterpret_cast<AudioComponentFactoryFunction>(factory);
  return component->mFactory;
}
