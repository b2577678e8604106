// Bundles: the layout of a built component bundle, the main bundle, and a plug-in binary finding its
// own bundle whether the component loader or a plain dlopen loaded it.
#include "TestComponents.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

std::string PathOf(CFURLRef url)
{
  char path[4096];
  const bool ok =
      url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof(path));
  if (url)
    CFRelease(url);
  return ok ? path : "<none>";
}

std::string Text(CFTypeRef string)
{
  char text[256];
  return string && CFStringGetCString(static_cast<CFStringRef>(string), text, sizeof(text),
                                      kCFStringEncodingUTF8)
             ? text
             : "<none>";
}

// Returns a bundle the caller must release, or null. The string and URL built on the way are
// released here, and the final true marks the URL as a directory.
CFBundleRef CreateBundle(const std::string& path)
{
  CFStringRef string = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(string);
  return bundle;
}

const std::string EFFECT = std::string(TEST_COMPONENTS_DIR) + "/TestEffect.component";

TEST(Bundle, ReadsTheLayoutOfAComponentBundle)
{
  CFBundleRef bundle = CreateBundle(EFFECT);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), "org.harrowbinder.platform-test.effect");
  EXPECT_EQ(Text(CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey)), "1.2.3");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("NoSuchKey")), nullptr);
  // PathOf releases each copied URL, so these checks leave no references behind.
  EXPECT_EQ(PathOf(CFBundleCopyBundleURL(bundle)), EFFECT);
  EXPECT_EQ(PathOf(CFBundleCopyResourcesDirectoryURL(bundle)), EFFECT + "/Contents/Resources");
  EXPECT_EQ(PathOf(CFBundleCopyExecutableURL(bundle)), EFFECT + "/Contents/MacOS/TestEffect");
  EXPECT_EQ(PathOf(CFBundleCopyResourceURL(bundle, CFSTR("probe"), CFSTR("txt"), nullptr)),
            EFFECT + "/Contents/Resources/probe.txt");
  // A resource is matched by name and extension together, and a subdirectory argument limits the
  // search, so neither lookup finds probe.txt.
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("probe"), CFSTR("png"), nullptr), nullptr);
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("probe.txt"), nullptr, CFSTR("sub")), nullptr);

  // The trailing slash still names the same folder, so the same object comes back with one more
  // reference, released separately below.
  CFBundleRef again = CreateBundle(EFFECT + "/"); // one object per folder
  EXPECT_EQ(again, bundle);
  CFRelease(again);
  CFRelease(bundle);

  EXPECT_EQ(CreateBundle(std::string(TEST_COMPONENTS_DIR) + "/Broken.component"), nullptr);
  EXPECT_EQ(CreateBundle(std::string(TEST_COMPONENTS_DIR) + "/Nothing.component"), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.harrowbinder.platform-test.unknown")), nullptr);
}

TEST(Bundle, MainBundleOfAPlainExecutableIsItsFolder)
{
  char executable[4096];
  // readlink writes no terminator, so one byte is held back and the string is built from the
  // returned length. For a link to /x/tests/run, cutting at the last slash leaves /x/tests.
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  ASSERT_GT(length, 0);
  std::string folder(executable, size_t(length));
  folder.resize(folder.rfind('/'));
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  // Repeated calls return the same object, which is not released because Get transfers no
  // ownership.
  EXPECT_EQ(main, CFBundleGetMainBundle());
  EXPECT_EQ(PathOf(CFBundleCopyBundleURL(main)), folder);
  EXPECT_EQ(PathOf(CFBundleCopyResourcesDirectoryURL(main)), folder);
  EXPECT_EQ(CFBundleGetIdentifier(main), nullptr);
}

TEST(Bundle, ComponentCodeFindsItsOwnBundleThroughTheLoader)
{
  AudioUnit unit = nullptr;
  // Created through the component loader, the effect reports its own resource path through a
  // custom property, and that path must lie inside the built bundle.
  ASSERT_EQ(AudioComponentInstanceNew(FindTestEffect(), &unit), noErr);
  char path[1024] = {};
  UInt32 size = sizeof(path);
  EXPECT_EQ(AudioUnitGetProperty(unit, kTestEffectProperty_ResourcePath, 0, 0, path, &size), noErr);
  EXPECT_EQ(std::string(path), EFFECT + "/Contents/Resources/probe.txt");
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("org.harrowbinder.platform-test.effect"));
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  AudioComponentInstanceDispose(unit);
}

TEST(Bundle, BinaryLoadedByPathFindsItsOwnBundle)
{
  const std::string bundlePath = std::string(TEST_LOOSE_DIR) + "/LooseEffect.component";
  // dlopen loads the executable directly, bypassing the component loader. The plug-in must still
  // report a resource inside its enclosing bundle, and that bundle becomes findable by its
  // identifier.
  void* library = dlopen((bundlePath + "/Contents/MacOS/LooseEffect").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto factory = reinterpret_cast<AudioComponentFactoryFunction>(dlsym(library, "TestEffectFactory"));
  ASSERT_NE(factory, nullptr);
  // The factory is called with no component description. Open must succeed before Lookup and the
  // property call, and Close ends the instance.
  AudioComponentPlugInInterface* plugIn = factory(nullptr);
  ASSERT_EQ(plugIn->Open(plugIn, nullptr), noErr);
  auto getProperty = reinterpret_cast<AudioUnitGetPropertyProc>(plugIn->Lookup(kAudioUnitGetPropertySelect));
  char path[1024] = {};
  UInt32 size = sizeof(path);
  EXPECT_EQ(getProperty(plugIn, kTestEffectProperty_ResourcePath, 0, 0, path, &size), noErr);
  EXPECT_EQ(std::string(path), bundlePath + "/Contents/Resources/probe.txt");
  plugIn->Close(plugIn);
  EXPECT_EQ(PathOf(CFBundleCopyBundleURL(
                CFBundleGetBundleWithIdentifier(CFSTR("org.harrowbinder.platform-test.loose")))),
            bundlePath);
}

} // namespace

namespace
{

// A bundle folder whose Info.plist is a valid dictionary padded with whitespace to `bytes`.
std::string MakePaddedBundle(const std::string& name, size_t bytes)
{
  // The process id in the folder name keeps concurrent runs from sharing a folder.
  const std::string folder =
      std::filesystem::temp_directory_path() / ("hb-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder + "/Contents");
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                           "<string>org.example." +
                           name + "</string></dict>";
  const std::string tail = "</plist>";
  // Head, padding and tail add up to exactly bytes, so bytes must be at least the head and tail
  // sizes together. For 1 << 20 the file is 1048576 bytes.
  std::ofstream(folder + "/Contents/Info.plist")
      << head << std::string(bytes - head.size() - tail.size(), ' ') << tail;
  return folder;
}

// An Info.plist larger than any real one is refused before it is parsed; one just below the limit
// is read.
TEST(Bundle, RefusesAnInfoPlistAboveOneMebibyte)
{
  // The two files differ by one byte, pinning the limit: 1048576 bytes is read and 1048577 is
  // refused.
  const std::string within = MakePaddedBundle("within", 1 << 20);
  const std::string above = MakePaddedBundle("above", (1 << 20) + 1);
  CFBundleRef bundle = CreateBundle(within);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), "org.example.within");
  CFRelease(bundle);
  EXPECT_EQ(CreateBundle(above), nullptr);
  std::filesystem::remove_all(within);
  std::filesystem::remove_all(above);
}

} // namespace
