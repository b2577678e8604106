// Where the command writes: only a regular file or a new path, a link followed to the regular file
// it names, the mode of a replaced file kept, and the file private while it is being written.
#include "HostCommandFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class HostOutputTest : public HostCommandFixture
{
protected:
  void SetUp() override
  {
    HostCommandFixture::SetUp();
    Write(PathOf("in.wav"), MakeSignal(2, 44100, 0.1));
  }

  std::string Render(const std::string& output) const
  {
    return "render " + Quote(PathOf("in.wav")) + " " + Quote(output);
  }

  static mode_t ModeOf(const std::string& path)
  {
    struct stat entry = {};
    EXPECT_EQ(lstat(path.c_str(), &entry), 0) << path;
    return entry.st_mode;
  }

  // A socket file, as a server leaves one.
  void MakeSocket(const std::string& path) const
  {
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(server);
  }
};

// Every kind of file that is not regular is refused for render and preset save alike, with one line
// that says what it is, and stays what it was.
TEST_F(HostOutputTest, RefusesWhatIsNotARegularFile)
{
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0644), 0);
  MakeSocket(PathOf("socket"));
  fs::create_directory(PathOf("folder"));
  fs::create_symlink(PathOf("fifo"), PathOf("to-fifo.wav"));
  fs::create_symlink(PathOf("nowhere.wav"), PathOf("dangling.wav"));
  struct Case
  {
    const char* mName;
    const char* mMessage;
  };
  std::vector<Case> cases = {{"fifo", "it is a FIFO"},
                             {"socket", "it is a socket"},
                             {"folder", "it is a folder"},
                             {"to-fifo.wav", "through the link"},
                             {"dangling.wav", "it leads to no file"}};
  // Replacing a device needs the right to make one, which only root has.
  if (geteuid() == 0 && mknod(PathOf("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({"device", "it is a character device"});

  for (const Case& test : cases)
    for (const std::string& command :
         {Render(PathOf(test.mName)), "preset save " + Quote(PathOf(test.mName))})
    {
      const mode_t before = ModeOf(PathOf(test.mName));
      const Result result = Run(command);
      EXPECT_EQ(result.mStatus, 1) << command;
      EXPECT_NE(result.mErr.find(test.mMessage), std::string::npos) << result.mErr;
      EXPECT_EQ(std::count(result.mErr.begin(), result.mErr.end(), '\n'), 1) << result.mErr;
      EXPECT_EQ(ModeOf(PathOf(test.mName)), before) << test.mName << " was replaced";
    }
  EXPECT_FALSE(fs::exists(PathOf("nowhere.wav")));
  for (const auto& entry : fs::directory_iterator(PathOf("")))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
}

// A link to a regular file is followed: the file it names gets the output, the link stays a link.
TEST_F(HostOutputTest, FollowsALinkToARegularFile)
{
  fs::create_directory(PathOf("takes"));
  std::ofstream(PathOf("takes/old.wav")) << "old";
  fs::create_symlink("takes/old.wav", PathOf("current.wav"));
  const Result result = Run(Render(PathOf("current.wav")));
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_TRUE(fs::is_symlink(PathOf("current.wav")));
  EXPECT_EQ(Read(PathOf("takes/old.wav")).Frames(), 4410u);

  const Result preset = Run("preset save " + Quote(PathOf("current.wav")));
  ASSERT_EQ(preset.mStatus, 0) << preset.mErr;
  EXPECT_TRUE(fs::is_symlink(PathOf("current.wav")));
}

// A replaced file keeps its permissions; a new one gets those of any new file.
TEST_F(HostOutputTest, KeepsTheModeOfAReplacedFile)
{
  for (const mode_t mode : {0600, 0640, 0664})
    for (const char* command : {"render", "preset save"})
    {
      const std::string path = PathOf("out.wav");
      std::ofstream(path) << "old";
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      const Result result =
          Run(std::string(command) == "render" ? Render(path) : "preset save " + Quote(path));
      ASSERT_EQ(result.mStatus, 0) << result.mErr;
      EXPECT_EQ(ModeOf(path) & 07777, mode) << command;
      fs::remove(path);
    }
  const mode_t mask = umask(022);
  const Result fresh = Run(Render(PathOf("new.wav")));
  umask(mask);
  ASSERT_EQ(fresh.mStatus, 0) << fresh.mErr;
  EXPECT_EQ(ModeOf(PathOf("new.wav")) & 07777, 0644u);
}

// A replaced file keeps its owner and group as far as the writer may set them: root keeps both; a user
// who may not give the file away still keeps a group of theirs, and the write never fails for the rest.
TEST_F(HostOutputTest, KeepsTheOwnerAndGroupOfAReplacedFile)
{
  struct Case
  {
    std::string mRunAs; // a command prefix that runs the host as another user, or nothing
    uid_t mOwner;
    gid_t mGroup;
    uid_t mExpectedOwner;
  };
  std::vector<Case> cases;
  constexpr uid_t USER = 65534; // nobody, in a supplementary group it may hand the file
  constexpr gid_t GROUP = 23456;
  if (geteuid() == 0)
  {
    cases.push_back({"", 12345, GROUP, 12345});
    cases.push_back({"setpriv --reuid=" + std::to_string(USER) + " --regid=" + std::to_string(USER) +
                         " --groups=" + std::to_string(GROUP) + " ",
                     0, GROUP, USER});
    // The other user needs to reach the input and to write in the output's folder.
    fs::permissions(PathOf(""), fs::perms::all);
  }
  else
  {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(
        static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    // A user in a second group hands the file that group; one in none keeps it in their own group,
    // which still shows the write through without a refused change of owner failing it.
    const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != getegid(); });
    cases.push_back({"", geteuid(), other == groups.end() ? getegid() : *other, geteuid()});
  }

  const std::string path = PathOf("out.wav");
  for (const Case& test : cases)
    for (const std::string& command : {Render(path), "preset save " + Quote(path)})
    {
      std::ofstream(path) << "old";
      ASSERT_EQ(chown(path.c_str(), test.mOwner, test.mGroup), 0);
      const Result result = RunShell(test.mRunAs + Quote(HB_HOST_COMMAND) + " " + command);
      ASSERT_EQ(result.mStatus, 0) << test.mRunAs << command << ": " << result.mErr;
      struct stat entry = {};
      ASSERT_EQ(stat(path.c_str(), &entry), 0);
      EXPECT_EQ(entry.st_uid, test.mExpectedOwner) << test.mRunAs << command;
      EXPECT_EQ(entry.st_gid, test.mGroup) << test.mRunAs << command;
      fs::remove(path);
    }
}

// While the output is written, its temporary file is readable by its owner only, whatever the umask.
TEST_F(HostOutputTest, TheTemporaryFileIsPrivate)
{
  Write(PathOf("long.wav"), MakeSignal(2, 44100, 5.0));
  const std::string command =
      "render " + Quote(PathOf("long.wav")) + " " + Quote(PathOf("out.wav")) + " --block 1";
  const mode_t mask = umask(0);
  std::thread rendering([this, &command] { Run(command); });
  std::optional<mode_t> seen;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !seen && !fs::exists(PathOf("out.wav")) && std::chrono::steady_clock::now() < end;)
  {
    for (const auto& entry : fs::directory_iterator(PathOf("")))
      if (struct stat info = {}; entry.path().filename().string().starts_with(".out.wav.") &&
                                 lstat(entry.path().c_str(), &info) == 0)
        seen = info.st_mode & 07777;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  rendering.join();
  umask(mask);
  ASSERT_TRUE(seen.has_value()) << "the temporary file was never seen";
  EXPECT_EQ(*seen, 0600u);
}

} // namespace

namespace
{

// NaN and infinite input samples are counted and reported, in and out; they never read as silence
// and never reach an integer file as a full-scale click.
TEST_F(HostOutputTest, NonFiniteSamplesAreCountedAndNeverReadAsSilence)
{
  Audio nan = MakeSignal(2, 44100, 0.05);
  std::fill(nan.mSamples.begin(), nan.mSamples.end(), std::numeric_limits<float>::quiet_NaN());
  Write(PathOf("nan.wav"), nan);
  Audio spike = MakeSignal(1, 44100, 0.05);
  spike.mSamples[100] = std::numeric_limits<float>::infinity();
  Write(PathOf("spike.wav"), spike);

  const Result all =
      Run("render " + Quote(PathOf("nan.wav")) + " " + Quote(PathOf("nan16.wav")) + " --format wav:16");
  ASSERT_EQ(all.mStatus, 0) << all.mErr;
  EXPECT_NE(all.mErr.find("the input holds " + std::to_string(nan.mSamples.size()) + " non-finite samples"),
            std::string::npos)
      << all.mErr;
  EXPECT_NE(all.mErr.find("written as 0"), std::string::npos) << all.mErr;
  EXPECT_NE(all.mOut.find("peak in not finite"), std::string::npos) << all.mOut;
  EXPECT_EQ(all.mOut.find("-inf"), std::string::npos) << all.mOut;
  for (const float sample : Read(PathOf("nan16.wav")).mSamples)
    ASSERT_EQ(sample, 0.f);

  const Result one = Run("render " + Quote(PathOf("spike.wav")) + " " + Quote(PathOf("spike-float.wav")));
  ASSERT_EQ(one.mStatus, 0) << one.mErr;
  EXPECT_NE(one.mErr.find("the input holds 1 non-finite samples"), std::string::npos) << one.mErr;
  const Audio rendered = Read(PathOf("spike-float.wav"));
  const auto nonFinite = std::count_if(rendered.mSamples.begin(), rendered.mSamples.end(),
                                       [](float x) { return !std::isfinite(x); });
  if (nonFinite > 0)
    EXPECT_NE(one.mErr.find("the unit rendered " + std::to_string(nonFinite) + " non-finite samples"),
              std::string::npos)
        << one.mErr;
  else
    EXPECT_EQ(one.mErr.find("the unit rendered"), std::string::npos) << one.mErr;
}

} // namespace
