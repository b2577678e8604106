/*
 * Tests resource lookup, the platform folder helpers and file-based bitmap, SVG and background
 * loading against a plug-in bundle built on disk for each test. SetUp writes an Info.plist holding
 * a per-test identifier, a set of resource files and a shared Music/Shared/Resources folder. It
 * then opens a CFBundle on that folder so lookups by identifier can find it, and points HOME and
 * XDG_CONFIG_HOME into the scratch folder. The tests check the paths that come back, and
 * RecordingGraphics' recorded calls, against files whose presence and names were chosen to
 * separate each lookup rule.
 */
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "IPlugPaths.h"
#include "RecordingGraphics.h"
#include "ScratchFolder.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
namespace fs = std::filesystem;

namespace
{
using Strings = std::vector<std::string>;

// Parent folders are created first because the stream does not create them; the temporary stream
// closes at the end of the statement, so the file is complete once Touch returns.
void Touch(const fs::path& file, const std::string& text = "x")
{
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

/** A plug-in bundle with resources, registered with the bundle registry, and a home folder with
 *  a music folder, for the duration of a test. */
class ResourcesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The registry keeps a bundle for the life of the process: each test has an identifier of its own.
    mBundleID = "com.harrowbinder.test." + mRoot.filename().string();
    mResources = mRoot / "Test.component/Contents/Resources";
    // The plist carries only CFBundleIdentifier, which is all the lookups by identifier need here.
    Touch(mRoot / "Test.component/Contents/Info.plist",
          std::string(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)") +
              "<key>CFBundleIdentifier</key><string>" + mBundleID + "</string></dict></plist>");
    for (const char* name : {"knob1.png", "KNOB2.png", "both.png", "knob.png", "knob@3x.png"})
      Touch(mResources / name);
    Touch(mResources / "icon.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="19" height="19"/>)");
    Touch(mRoot / "home/Music/Shared/Resources/shared.png");
    Touch(mRoot / "home/Music/Shared/Resources/both.png");
    // A file outside the bundle, without a png extension, for the literal-path rule.
    Touch(mRoot / "literal.txt");

    const std::string bundle = (mRoot / "Test.component").string();
    // The final true marks the URL as a directory; the URL follows the Create rule and is released
    // once the bundle holds its own reference.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                           reinterpret_cast<const UInt8*>(bundle.c_str()),
                                                           static_cast<CFIndex>(bundle.size()), true);
    // A fatal assertion here ends SetUp, and gtest then skips the test body.
    ASSERT_NE(url, nullptr);
    mBundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    ASSERT_NE(mBundle, nullptr);

    // Overwriting HOME puts the Music, Desktop and preset folders under the scratch root; the
    // config folder stays missing until a test writes user-dirs.dirs.
    setenv("HOME", (mRoot / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
  }

  void TearDown() override
  {
    // mBundle stays null when SetUp stopped before CFBundleCreate.
    if (mBundle)
      CFRelease(mBundle);
  }

  // Maps a failed lookup to "(none)" so a mismatch prints as text instead of an empty string; the
  // default "Shared" matches the home/Music/Shared folder.
  std::string Locate(const char* name, const char* type, const char* shared = "Shared")
  {
    WDL_String result;
    return LocateResource(name, type, result, mBundleID.c_str(), nullptr, shared) ? result.Get() : "(none)";
  }

  ScratchFolder mFolder;
  // Binds to the ScratchFolder's path, so mFolder must stay declared above this member to be
  // constructed first.
  const fs::path& mRoot = mFolder.Path();
  std::string mBundleID;
  fs::path mResources;
  CFBundleRef mBundle = nullptr;
};
} // namespace

TEST_F(ResourcesTest, LocateResourceOrderAndExtensionRule)
{
  const std::string resources = mResources.string() + "/";
  const std::string shared = (mRoot / "home/Music/Shared/Resources/").string();
  EXPECT_EQ(Locate("knob1.png", "png"), resources + "knob1.png");
  // The extension test ignores case; the candidate is built from the base name and the type.
  EXPECT_EQ(Locate("knob1.PNG", "png"), resources + "knob1.png");
  // The typed name's base keeps its case, so KNOB2.PNG becomes KNOB2.png.
  EXPECT_EQ(Locate("KNOB2.PNG", "png"), resources + "KNOB2.png");
  // Only KNOB2.png exists, so a lowercase base name is expected to find nothing.
  EXPECT_EQ(Locate("knob2.png", "png"), "(none)");
  // The bundle first, then the shared folder (by the last path component), then a literal path.
  EXPECT_EQ(Locate("both.png", "png"), resources + "both.png");
  // Only the last component, shared.png, is looked up in home/Music/Shared/Resources.
  EXPECT_EQ(Locate("some/where/shared.png", "png"), shared + "shared.png");
  EXPECT_EQ(Locate("shared.png", "png", ""), "(none)") << "no shared sub-folder, no shared lookup";
  const std::string literal = (mRoot / "literal.txt").string();
  EXPECT_EQ(Locate(literal.c_str(), "png"), literal) << "an existing path whatever its extension";
  EXPECT_EQ(Locate("png", "png"), "(none)");
  EXPECT_EQ(Locate("", "png"), "(none)");

  // Starting from "unchanged" shows that a failed lookup empties the output string.
  WDL_String path("unchanged");
  EXPECT_FALSE(GetResourcePathFromBundle("knob1.jpg", "png", path, mBundleID.c_str()));
  EXPECT_STREQ(path.Get(), "");
  EXPECT_FALSE(GetResourcePathFromBundle("knob1.png", "png", path, "com.harrowbinder.no.such.bundle"));
}

TEST_F(ResourcesTest, FoldersOfTheBundleAndTheUser)
{
  WDL_String path;
  BundleResourcePath(path, mBundleID.c_str());
  EXPECT_EQ(fs::path(path.Get()), mResources);
  // The plug-in path is the folder holding Test.component, with a trailing slash.
  PluginPath(path, mBundleID.c_str());
  EXPECT_EQ(std::string(path.Get()), mRoot.string() + "/");
  path.Set("kept");
  // With an unknown identifier the output is expected to be left as it was.
  HostPath(path, "com.harrowbinder.no.such.bundle");
  EXPECT_STREQ(path.Get(), "kept");

  // Without user-dirs.dirs the music folder falls back to $HOME/Music.
  SharedMusicPath(path);
  EXPECT_EQ(std::string(path.Get()), (mRoot / "home/Music").string());
  // Once this file exists, XDG_MUSIC_DIR is read with $HOME expanded, giving home/Tunes; it sets
  // no desktop entry, so Desktop still falls back to $HOME/Desktop.
  Touch(mRoot / "config/user-dirs.dirs",
        "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
  SharedMusicPath(path);
  EXPECT_EQ(std::string(path.Get()), (mRoot / "home/Tunes").string());
  DesktopPath(path);
  EXPECT_EQ(std::string(path.Get()), (mRoot / "home/Desktop").string());

  VST3PresetsPath(path, "Maker", "Product");
  EXPECT_EQ(std::string(path.Get()), (mRoot / "home/.local/share/Audio/Presets/Maker/Product/").string());
  EXPECT_FALSE(AppIsSandboxed());
  EXPECT_FALSE(IsOOPAuv3AppExtension());
}

TEST_F(ResourcesTest, BitmapsAreSearchedByScaleAndCached)
{
  RecordingDelegate delegate;
  RecordingGraphics graphics(delegate);
  graphics.SetBundleID(mBundleID.c_str());

  // Wanted at 2: knob@2x.png is missing, knob@3x.png is next and is scaled down to 2.
  graphics.PathTransformTranslate(3, 4);
  // Saving a transform before the load proves that the scaling pass restores the saved stack.
  graphics.PathTransformSave();
  const IBitmap bitmap = graphics.LoadBitmap("knob.png", 1, false, 2);
  graphics.PathTransformRestore();
  EXPECT_EQ(graphics.GetTransform(), IMatrix().Translate(3, 4))
      << "scaling through a layer keeps saved transforms";
  ASSERT_TRUE(bitmap.IsValid());
  EXPECT_EQ(bitmap.GetScale(), 2);
  EXPECT_EQ(bitmap.W(), 10);
  // The @3x file is loaded at its own scale 3, then drawn once into a new 20 x 20 bitmap at scale
  // 2, which is 10 units wide.
  EXPECT_EQ(graphics.Calls("LoadAPIBitmap"),
            Strings{"LoadAPIBitmap " + (mResources / "knob@3x.png").string() + " 3"});
  EXPECT_EQ(graphics.Calls("CreateAPIBitmap"), Strings{"CreateAPIBitmap 20 20 2 1"});
  EXPECT_EQ(graphics.Calls("DrawBitmap").size(), 1u);

  graphics.ClearCalls();
  // A second request at scale 2 returns the same API bitmap, and one at scale 3 reuses the cached
  // @3x source, so nothing is read from disk.
  EXPECT_EQ(graphics.LoadBitmap("knob.png", 1, false, 2).GetAPIBitmap(), bitmap.GetAPIBitmap());
  EXPECT_EQ(graphics.LoadBitmap("knob.png", 1, false, 3).GetScale(), 3) << "the source stays cached";
  EXPECT_TRUE(graphics.Calls("LoadAPIBitmap").empty());

  // Scale 1 is met exactly by knob.png, which is then read.
  EXPECT_EQ(graphics.LoadBitmap("knob.png", 1, false, 1).GetScale(), 1);
  EXPECT_EQ(graphics.Calls("LoadAPIBitmap"),
            Strings{"LoadAPIBitmap " + (mResources / "knob.png").string() + " 1"});
  EXPECT_FALSE(graphics.LoadBitmap("knob.gif").IsValid());
  EXPECT_FALSE(graphics.LoadBitmap("missing.png").IsValid());

  EXPECT_TRUE(graphics.LoadSVG("icon.svg").IsValid());
  EXPECT_FLOAT_EQ(graphics.LoadSVG("icon.svg").W(), 19.f);
  EXPECT_FALSE(graphics.LoadSVG("missing.svg").IsValid());
}

TEST_F(ResourcesTest, BackgroundsFromFilesGoUnderEveryControl)
{
  RecordingDelegate delegate;
  RecordingGraphics graphics(delegate);
  graphics.SetBundleID(mBundleID.c_str());
  graphics.AttachControl(new RecordingControl(IRECT(0, 0, 10, 10)));
  graphics.AttachBackground("knob.png");
  graphics.AttachSVGBackground("icon.svg");
  graphics.AttachBackground("missing.png");
  // Three backgrounds plus the earlier control make four; indices 0 to 2 being mouse-ignoring
  // shows that backgrounds go before existing controls, and that a missing file is still attached.
  ASSERT_EQ(graphics.NControls(), 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(graphics.GetControl(i)->GetIgnoreMouse());

  graphics.ClearCalls();
  IRECTList rects;
  rects.Append(graphics.GetBounds());
  graphics.Draw(rects);
  // Only knob.png draws, across the full bounds.
  EXPECT_EQ(graphics.Calls("DrawBitmap"), Strings{"DrawBitmap 1 0 0 600 300 0 0 1"})
      << "the missing one draws nothing";
  EXPECT_FALSE(graphics.Calls("Fill").empty()) << "the SVG image";
}
