/*
 * Starts Xvfb with -displayfd so that it picks a free display and reports the display number on an
 * inherited pipe, then points DISPLAY at that display. The constructor saves the previous DISPLAY
 * before starting, and the destructor stops the server and puts DISPLAY back. A start failure
 * leaves the reason in mError and no running process.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace iplug::igraphics::test
{
namespace
{
constexpr int kStartTimeoutMs = 15000;

// The display number Xvfb writes to the pipe once it is ready, or "" on timeout or exit.
std::string ReadDisplayNumber(int fd)
{
  // Reads one byte at a time until a newline; each poll waits up to the timeout, so a silent
  // server ends the loop with an empty string, as does end of file. For example, "99\n" yields
  // "99".
  std::string number;
  pollfd readable{fd, POLLIN, 0};
  while (poll(&readable, 1, kStartTimeoutMs) > 0)
  {
    char c = 0;
    if (read(fd, &c, 1) != 1)
      return "";
    if (c == '\n')
      return number;
    number += c;
  }
  return "";
}
} // namespace

XvfbServer::XvfbServer()
{
  if (const char* display = std::getenv("DISPLAY"))
  {
    mHadDisplay = true;
    mPreviousDisplay = display;
  }
  Start();
}

XvfbServer::~XvfbServer()
{
  Stop();
  if (mHadDisplay)
    setenv("DISPLAY", mPreviousDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

void XvfbServer::Start()
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
  {
    mError = std::strerror(errno);
    return;
  }
  // Xvfb writes to the pipe through a descriptor it inherits as 3.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<const char*> args{"Xvfb",       "-displayfd", "3",         "-screen", "0",        "1280x800x24",
                                "+extension", "GLX",        "-nolisten", "tcp",     "-noreset", nullptr};
  const int error =
      posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char* const*>(args.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed so that a read sees end of file once Xvfb exits.
  close(fds[1]);
  if (error != 0)
  {
    mPid = -1;
    mError = std::string("cannot start Xvfb: ") + std::strerror(error);
    close(fds[0]);
    return;
  }
  const std::string number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty())
  {
    mError = "Xvfb did not report a display";
    // Stop reaps the spawned process that never reported a display.
    Stop();
    return;
  }
  mDisplay = ":" + number;
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

void XvfbServer::Stop()
{
  if (mPid <= 0)
    return;
  kill(mPid, SIGTERM);
  int status = 0;
  waitpid(mPid, &status, 0);
  mPid = -1;
}

} // namespace iplug::igraphics::test
