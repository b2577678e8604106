#pragma once

#include <cstdint>

namespace iplug
{
/** A non-owning view of one system-exclusive message, valid for the duration of the call it is
 *  passed to. */
struct ISysEx
{
  int32_t mOffset = 0;
  const uint8_t* mData = nullptr;
  int32_t mSize = 0;

  ISysEx() = default;
  ISysEx(int offset, const uint8_t* data, int size) : mOffset(offset), mData(data), mSize(size) {}
};
} // namespace iplug
