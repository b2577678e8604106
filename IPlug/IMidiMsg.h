#pragma once

#include <cstdint>

namespace iplug
{
/** One short MIDI message at a sample offset within the block (8 bytes). */
struct IMidiMsg
{
  int32_t mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, uint8_t status, uint8_t data1, uint8_t data2)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }
};

static_assert(sizeof(IMidiMsg) == 8);
} // namespace iplug
