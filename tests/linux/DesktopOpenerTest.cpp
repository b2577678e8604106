/*
 * Checks DesktopOpener::Open against a fake xdg-open placed first on PATH, which writes each
 * argument it receives on a line of its own to a log file. SetUp builds that script and puts its
 * directory in front of PATH. TearDown puts PATH back and deletes the directory. Arguments waits
 * for the log, returns its text and removes it, so the next Open starts with no log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "DesktopOpener.h"

using namespace iplug::igraphics;
namespace fs = std::filesystem;

namespace
{
/** A stand-in `xdg-open` first on PATH that writes its arguments, one a line, to a file. */
class FakeOpener : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mDir = fs::temp_directory_path() / ("opener-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
    mLog = mDir / "args";
    std::ofstream script(mDir / "xdg-open");
    // The script writes to a .tmp file and then renames it, so the log appears only when it is
    // complete and Arguments never reads half of it.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << mLog.string() << ".tmp\nmv "
           << mLog.string() << ".tmp " << mLog.string() << "\n";
    script.close();
    // owner_all includes execute permission, which the shell needs in order to run the script as a
    // command.
    fs::permissions(mDir / "xdg-open", fs::perms::owner_all);
    mPath = std::getenv("PATH");
    setenv("PATH", (mDir.string() + ":" + mPath).c_str(), 1);
  }
  void TearDown() override
  {
    setenv("PATH", mPath.c_str(), 1);
    fs::remove_all(mDir);
  }
  std::string Arguments()
  {
    // Polls up to 500 times at 10 ms, about 5 s. If the log never appears, the read that follows
    // yields an empty string.
    for (int i = 0; i < 500 && !fs::exists(mLog); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(mLog);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(mLog);
    return text.str();
  }

  fs::path mDir;
  fs::path mLog;
  std::string mPath;
};
} // namespace

TEST_F(FakeOpener, TheTextIsOneArgumentNeverInterpreted)
{
  const char* url = "https://example.com/a b?x=1&y=$(touch pwned);`id` 'q' \"d\"";
  ASSERT_TRUE(DesktopOpener::Open(url));
  EXPECT_EQ(Arguments(), std::string(url) + "\n");
  // A shell reading this text would run the $(...) part and create this file in the working
  // directory.
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

  ASSERT_TRUE(DesktopOpener::Open("/tmp/some file.txt"));
  EXPECT_EQ(Arguments(), "/tmp/some file.txt\n");
}

TEST_F(FakeOpener, EmptyTextTextLikeAnOptionAndAMissingHandlerAreRefused)
{
  EXPECT_FALSE(DesktopOpener::Open(nullptr));
  EXPECT_FALSE(DesktopOpener::Open(""));
  EXPECT_FALSE(DesktopOpener::Open("--help"));
  // With only a directory that does not exist on PATH, no opener can be found.
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(DesktopOpener::Open("https://example.com"));
}
