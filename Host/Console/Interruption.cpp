#include "Console/Interruption.h"

#include "Console/HostError.h"

#include <csignal>

namespace host
{

namespace
{

volatile std::sig_atomic_t gRequested = 0;

extern "C" void OnSignal(int)
{
  gRequested = 1;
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
  if (gRequested)
    throw HostError("interrupted", STATUS);
}

} // namespace host
