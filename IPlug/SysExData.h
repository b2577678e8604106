#pragma once

#include <cstdint>

#include "IPlugConstants.h"

namespace iplug
{
/** A system-exclusive message copied into a fixed record, so that it can cross threads through a
 *  queue without allocating. Messages longer than MAX_SYSEX_SIZE do not fit and are not carried. */
struct SysExData
{
  int32_t mOffset = 0;
  int32_t mSize = 0;
  uint8_t mData[MAX_SYSEX_SIZE] = {};
};

static_assert(sizeof(SysExData) == 520);
} // namespace iplug
