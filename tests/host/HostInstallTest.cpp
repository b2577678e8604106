// scripts/install puts the host and a self-contained bundle into a home folder; both work from there,
// from any folder, with nothing of the build tree, and the bundle still loads once moved elsewhere.
#include "HostCommandFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;

class HostInstallTest : public HostCommandFixture
{
protected:
  // Runs a shell command in `folder` with `home` as HOME and without AUDIO_UNIT_PATH; its status,
  // and its output and errors together.
  Result Shell(const std::string& command, const std::string& folder, const std::string& home) const
  {
    const std::string log = PathOf("shell.txt");
    const std::string line = "cd " + Quote(folder) + " && env -u AUDIO_UNIT_PATH HOME=" + Quote(home) + " " +
                             command + " >" + Quote(log) + " 2>&1";
    const int status = std::system(line.c_str());
    Result result;
    result.mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(log);
    result.mOut.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return result;
  }
};

TEST_F(HostInstallTest, TheInstalledHostAndBundleWorkFromAnyFolder)
{
  const std::string home = PathOf("home");
  fs::create_directories(PathOf("elsewhere"));
  fs::create_directories(home);
  const Result installed = Shell(
      "BUILD_DIR=" + Quote(HB_BUILD_DIR) + " " + Quote(HB_SOURCE_DIR "/scripts/install"), PathOf(""), home);
  ASSERT_EQ(installed.mStatus, 0) << installed.mOut;
  const std::string bundle = home + "/.local/lib/audio-units/Harrowbinder.component";
  ASSERT_TRUE(fs::exists(bundle + "/Contents/Frameworks/libCoreMIDI.so"));

  // The loader names every file it opens: the unit and the platform libraries come from the home.
  const std::string host = Quote(home + "/.local/bin/harrowbinder-host");
  const Result info = Shell("LD_DEBUG=files " + host + " info", PathOf("elsewhere"), home);
  ASSERT_EQ(info.mStatus, 0) << info.mOut;
  EXPECT_NE(info.mOut.find("Harrowbinder"), std::string::npos);
  EXPECT_NE(info.mOut.find("file=" + bundle + "/Contents/MacOS/Harrowbinder"), std::string::npos)
      << info.mOut;
  EXPECT_EQ(info.mOut.find(std::string("file=") + HB_BUILD_DIR), std::string::npos) << info.mOut;

  // The bundle alone, moved to another folder, still loads: it carries what it needs.
  fs::rename(bundle, PathOf("elsewhere/Harrowbinder.component"));
  const Result moved = Shell(host + " info", PathOf("elsewhere"), PathOf("elsewhere"));
  EXPECT_NE(moved.mStatus, 0) << "found without its folder: " << moved.mOut;
  const Result named =
      Shell("AUDIO_UNIT_PATH=" + Quote(PathOf("elsewhere")) + " " + host + " info", PathOf(""), PathOf(""));
  EXPECT_EQ(named.mStatus, 0) << named.mOut;

  // When no bundle found loads, the command fails and says why each did not.
  const std::string broken = PathOf("broken/Harrowbinder.component");
  fs::create_directories(PathOf("broken"));
  fs::copy(PathOf("elsewhere/Harrowbinder.component"), broken, fs::copy_options::recursive);
  std::ofstream(broken + "/Contents/MacOS/Harrowbinder", std::ios::trunc) << "not a binary\n";
  const Result none =
      Shell("AUDIO_UNIT_PATH=" + Quote(PathOf("broken")) + " " + host + " info", PathOf(""), PathOf(""));
  EXPECT_EQ(none.mStatus, 1) << none.mOut;
  EXPECT_NE(none.mOut.find("warning: cannot load the bundle " + broken + ": " + broken), std::string::npos)
      << none.mOut;
  EXPECT_NE(none.mOut.find("harrowbinder-host: no Harrowbinder.component found in " + PathOf("broken")),
            std::string::npos)
      << none.mOut;
}

} // namespace

namespace
{

using HostBundleTest = HostCommandFixture;

// --bundle loads the bundle named and no other, even when a broken bundle with the same codes sits
// earlier in its folder; a bundle that cannot be loaded is named with the loader's own reason.
TEST_F(HostBundleTest, TheNamedBundleIsTheOneLoaded)
{
  const fs::path built = fs::path(HB_BUILD_DIR) / "Harrowbinder.component";
  fs::create_directories(PathOf("units"));
  fs::copy(built, PathOf("units/Zed.component"), fs::copy_options::recursive);
  fs::copy(built, PathOf("units/Aaa.component"), fs::copy_options::recursive);
  std::ofstream(PathOf("units/Aaa.component/Contents/MacOS/Harrowbinder"), std::ios::trunc)
      << "not a binary\n";

  const Result good = Run("info --bundle " + Quote(PathOf("units/Zed.component")));
  EXPECT_EQ(good.mStatus, 0) << good.mErr;
  EXPECT_NE(good.mOut.find("Harrowbinder"), std::string::npos) << good.mOut;

  const Result broken = Run("info --bundle " + Quote(PathOf("units/Aaa.component")));
  EXPECT_EQ(broken.mStatus, 1);
  EXPECT_NE(broken.mErr.find("cannot load the bundle " + PathOf("units/Aaa.component") + ": "),
            std::string::npos)
      << broken.mErr;
  EXPECT_NE(broken.mErr.find("Contents/MacOS/Harrowbinder"), std::string::npos) << broken.mErr;
}

} // namespace

namespace
{

using HostSearchTest = HostCommandFixture;

// Without --bundle, the first bundle of the unit on the search path that loads is used: a broken one
// before it is named with the loader's reason, and the copies after it are named as ignored.
TEST_F(HostSearchTest, TheFirstBundleThatLoadsWinsAndTheOthersAreNamed)
{
  const fs::path built = fs::path(HB_BUILD_DIR) / "Harrowbinder.component";
  const std::string units = PathOf("units");
  fs::create_directories(units + "/Empty.component");
  for (const char* name : {"Aaa", "Bbb", "Ccc"})
    fs::copy(built, units + "/" + name + ".component", fs::copy_options::recursive);
  std::ofstream(units + "/Aaa.component/Contents/MacOS/Harrowbinder", std::ios::trunc) << "not a binary\n";

  // The loader names every binary it opens on stderr, beside the host's warnings.
  const Result result = RunShell("env AUDIO_UNIT_PATH=" + Quote(units) + " HOME=" + Quote(PathOf("")) +
                                 " LD_DEBUG=files " + Quote(HB_HOST_COMMAND) + " info");
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  const std::string& err = result.mErr;
  const std::string warning = "harrowbinder-host: warning: ";
  EXPECT_NE(err.find(warning + "cannot load the bundle " + units + "/Aaa.component: " + units +
                     "/Aaa.component/Contents/MacOS/Harrowbinder: "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(warning + "skipping a bundle: not an audio unit bundle"), std::string::npos) << err;
  for (const std::string& ignored : {units + "/Ccc.component", built.string()})
    EXPECT_NE(err.find(warning + "ignoring " + ignored + ", which holds the same unit; using " + units +
                       "/Bbb.component\n"),
              std::string::npos)
        << err;
  EXPECT_NE(err.find("file=" + units + "/Bbb.component/Contents/MacOS/Harrowbinder"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("file=" + units + "/Ccc.component/Contents/MacOS/Harrowbinder"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("file=" + built.string() + "/Contents/MacOS/Harrowbinder"), std::string::npos) << err;
  EXPECT_NE(result.mOut.find("Harrowbinder"), std::string::npos) << result.mOut;
}

} // namespace
