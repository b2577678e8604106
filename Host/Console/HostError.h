#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <stdexcept>
#include <string>

namespace host
{

/** A failure the user can act on. The command prints it as one line and exits with its status. */
class HostError : public std::runtime_error
{
public:
  static constexpr int FAILURE = 1; // the command could not do its job
  static constexpr int USAGE = 2;   // the command line itself is wrong

  explicit HostError(const std::string& message, int status = FAILURE)
      : std::runtime_error(message), mStatus(status)
  {
  }

  int GetStatus() const noexcept { return mStatus; }

private:
  int mStatus;
};

/** Throws a HostError naming `what` and the platform status when `status` is not noErr. */
inline void ThrowIfFailed(OSStatus status, const std::string& what)
{
  if (status != noErr)
    throw HostError(what + " failed (status " + std::to_string(status) + ")");
}

} // namespace host
