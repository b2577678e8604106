/*
 * Launches xdg-open as a child process and keeps the child process ids, so finished children are
 * reaped on a later call instead of lingering.
 */
#include "DesktopOpener.h"

#include <algorithm>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace iplug::igraphics
{
namespace
{
// Handlers started and not yet reaped. Main thread only.
std::vector<pid_t>& Running()
{
  static std::vector<pid_t> running;
  return running;
}

void ReapFinished()
{
  auto& running = Running();
  // waitpid with WNOHANG returns 0 while a child still runs; any other result (reaped or error)
  // drops the id.
  running.erase(std::remove_if(running.begin(), running.end(),
                               [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                running.end());
}
} // namespace

bool DesktopOpener::Open(const char* urlOrPath)
{
  ReapFinished();
  if (!urlOrPath || !*urlOrPath || *urlOrPath == '-')
    return false;
  // A writable array, since argv takes non-const char pointers.
  char program[] = "xdg-open";
  char* const argv[] = {program, const_cast<char*>(urlOrPath), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    return false;
  Running().push_back(pid);
  return true;
}

} // namespace iplug::igraphics
