#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "WDL_HeapBuf.h"
#include "WDL_String.h"

namespace iplug
{
/** The growable byte buffer of all serialisation. Values are stored as their raw bytes in host order
 *  (little-endian here), strings as a 32-bit length followed by the bytes without terminator.
 *
 *  Every reader takes a start position and returns the position after what it read, or −1 when the
 *  chunk holds too few bytes (the target is then unchanged); a negative start is returned as it is,
 *  so reads can be chained and fail once. Appends return the new size, or −1 when memory is short
 *  (nothing is appended). */
class IByteChunk
{
public:
  IByteChunk() = default;

  int AppendBytes(const void* data, int size);
  int ReadBytes(void* data, int size, int startPos) const;

  template <class T> int AppendValue(const T& value)
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values have a byte form");
    return AppendBytes(&value, static_cast<int>(sizeof(T)));
  }

  template <class T> int ReadValue(T& value, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values have a byte form");
    return ReadBytes(&value, static_cast<int>(sizeof(T)), startPos);
  }

  int AppendString(const char* text);
  int AppendString(const WDL_String& text) { return AppendString(text.Get()); }
  int ReadString(WDL_String& text, int startPos) const;

  int AppendChunk(const IByteChunk& other) { return AppendBytes(other.GetData(), other.Size()); }

  int Size() const { return mBytes.GetSize(); }
  /** Sets the size; new bytes are zero. Returns the new size, or −1 (unchanged) when memory is short. */
  int Resize(int newSize);
  void Clear() { mBytes.Resize(0); }
  uint8_t* GetData() { return static_cast<uint8_t*>(mBytes.Get()); }
  const uint8_t* GetData() const { return static_cast<const uint8_t*>(mBytes.Get()); }

  bool IsEqual(const IByteChunk& other) const
  {
    return Size() == other.Size() && (Size() == 0 || std::memcmp(GetData(), other.GetData(), Size()) == 0);
  }

private:
  WDL_HeapBuf mBytes{4096};
};
} // namespace iplug
