#pragma once

namespace host
{

/** Ctrl-C and termination requests, turned into a flag the long loops poll, so that the command
 *  stops cleanly: the unit disposed, temporary files removed, the previous output untouched. */
class Interruption
{
public:
  static constexpr int STATUS = 130; // as shells report an interrupted command

  /** main thread, once at start-up */
  static void Install();

  /** A HostError with STATUS when an interruption was requested. */
  static void ThrowIfRequested();
};

} // namespace host
