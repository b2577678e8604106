/*
 * Spawns a program with a pipe on its standard input and its standard output and error both sent
 * to one truncated file, then keeps the pipe's write end for WriteLine. Wait reaps the child by
 * polling waitpid every 20 ms. The destructor closes the input, sends SIGTERM, waits up to 5 s and
 * only then sends SIGKILL.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace hbtest
{
bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& outputPath)
{
  int pipeEnds[2];
  // O_CLOEXEC keeps the original pipe ends out of the child; the copy made by dup2 onto descriptor
  // 0 is not close-on-exec, so only standard input survives.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  // The given NAME=value entries come before this process's own environment in the child's list.
  std::vector<std::string> variables = environment;
  for (char** v = environ; *v; ++v)
    variables.emplace_back(*v);
  std::vector<char*> args, env;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : variables)
    env.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  env.push_back(nullptr);

  const int error = posix_spawnp(&mPid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  mInput = pipeEnds[1];
  if (error != 0)
    mPid = -1;
  return error == 0;
}

ChildProcess::~ChildProcess()
{
  CloseInput();
  if (mPid <= 0)
    return;
  kill(mPid, SIGTERM);
  // Wait sets mPid to -1 when it reaps the child, so SIGKILL only goes to a child still unreaped
  // after 5 s.
  if (Wait(5.) < 0 && mPid > 0)
  {
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
}

bool ChildProcess::WriteLine(const std::string& line)
{
  const std::string text = line + "\n";
  return mInput >= 0 && write(mInput, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::CloseInput()
{
  if (mInput >= 0)
    close(mInput);
  mInput = -1;
}

int ChildProcess::Wait(double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (mPid > 0)
  {
    int status = 0;
    const pid_t done = waitpid(mPid, &status, WNOHANG);
    if (done == mPid)
    {
      mPid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (done < 0 || std::chrono::steady_clock::now() > end)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}
} // namespace hbtest
