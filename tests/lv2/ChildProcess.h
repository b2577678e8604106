#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace hbtest
{
/** A program run by a test, with a pipe to its standard input and its output (both streams) into a
 *  file. Stopped by its process id (SIGTERM, then SIGKILL after 5 s) when still running at destruction. */
class ChildProcess
{
public:
  /** Starts `argv` with `environment` ("NAME=value") added to this process's; false on failure. */
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& outputPath);
  ~ChildProcess();

  /** Writes a line (a newline is added) to the program's standard input. */
  bool WriteLine(const std::string& line);
  /** Closes the program's standard input (end of file). */
  void CloseInput();
  /** The exit status once it has exited within `seconds`; −1 when it has not, or died of a signal. */
  int Wait(double seconds);

private:
  pid_t mPid = -1;
  int mInput = -1;
};
} // namespace hbtest
