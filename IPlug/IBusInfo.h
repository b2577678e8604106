#pragma once

#include "IPlugConstants.h"

namespace iplug
{
/** One bus of a channel configuration: its direction and channel count. */
struct IBusInfo
{
  /** The channel count that stands for "any" ("*" in a channel I/O string). */
  static constexpr int WILDCARD = -64;

  ERoute mDirection = kInput;
  int mNChans = 0;
};
} // namespace iplug
