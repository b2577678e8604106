/*
 * A SIGINT or SIGTERM handler stores the first signal received; ThrowIfRequested, polled by long
 * loops, turns it into a HostError with that signal's shell status.
 */
#include "Console/Interruption.h"

#include "Console/HostError.h"

#include <csignal>

namespace host
{

namespace
{

volatile std::sig_atomic_t gSignal = 0; // the first signal received

extern "C" void OnSignal(int signal)
{
  // Only the first signal is kept, so a later SIGTERM does not change an interruption already
  // requested by Ctrl-C.
  if (!gSignal)
    gSignal = signal;
}

} // namespace

void Interruption::Install()
{
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void Interruption::ThrowIfRequested()
{
  if (gSignal == SIGTERM)
    throw HostError("terminated", TERMINATE_STATUS);
  if (gSignal)
    throw HostError("interrupted", INTERRUPT_STATUS);
}

} // namespace host
