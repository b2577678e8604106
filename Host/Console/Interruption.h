#pragma once

namespace host
{

/** Ctrl-C and termination requests, turned into a flag the long loops poll, so that the command
 *  stops cleanly: the unit disposed, temporary files removed, the previous output untouched. */
class Interruption
{
public:
  // As shells report a command ended by the signal: 128 + its number.
  static constexpr int INTERRUPT_STATUS = 130; // SIGINT, Ctrl-C
  static constexpr int TERMINATE_STATUS = 143; // SIGTERM

  /** [main thread] once at start-up */
  static void Install();

  /** A HostError with the status of the signal that requested an interruption, if one did. */
  static void ThrowIfRequested();
};

} // namespace host
