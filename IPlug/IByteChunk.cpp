/*
 * Appends and reads raw bytes and length-prefixed strings over a heap buffer. Appends reject
 * overflowing sizes and report allocation failure. Readers check bounds against Size() before any
 * copy. AppendString rolls back a half-written string.
 */
#include "IByteChunk.h"

#include <climits>
#include <string>

namespace iplug
{
int IByteChunk::AppendBytes(const void* data, int size)
{
  const int oldSize = Size();
  // Writing the bound as INT_MAX - oldSize keeps the check itself from overflowing.
  if (size < 0 || (size > 0 && !data) || size > INT_MAX - oldSize)
    return -1;
  // A zero-length append changes nothing and reports the current size, even with null data.
  if (size == 0)
    return oldSize;
  auto* bytes = static_cast<uint8_t*>(mBytes.Resize(oldSize + size));
  if (!bytes)
    return -1;
  std::memcpy(bytes + oldSize, data, static_cast<size_t>(size));
  return oldSize + size;
}

int IByteChunk::ReadBytes(void* data, int size, int startPos) const
{
  // A negative start is passed through unchanged, so a chain of reads reports its first failure.
  if (startPos < 0)
    return startPos;
  // For example, reading 8 bytes at position 10 of a 16-byte chunk fails: 8 > 16 - 10.
  if (size < 0 || startPos > Size() || size > Size() - startPos)
    return -1;
  if (size > 0)
    std::memcpy(data, GetData() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

int IByteChunk::AppendString(const char* text)
{
  // Null text is stored as an empty string: only a zero length is written.
  const size_t length = text ? std::strlen(text) : 0;
  if (length > static_cast<size_t>(INT_MAX))
    return -1;
  const int oldSize = Size();
  const auto n = static_cast<int32_t>(length);
  if (AppendValue(n) < 0 || AppendBytes(text, n) < 0)
  {
    Resize(oldSize); // never half a string
    return -1;
  }
  return Size();
}

int IByteChunk::ReadString(WDL_String& text, int startPos) const
{
  int32_t length = 0;
  const int pos = ReadValue(length, startPos);
  if (pos < 0)
    return pos;
  // A negative or oversized length from corrupt data fails here rather than reading past the end.
  if (length < 0 || length > Size() - pos)
    return -1;
  // The std::string supplies the terminator that the stored bytes lack.
  text.Set(std::string(reinterpret_cast<const char*>(GetData()) + pos, static_cast<size_t>(length)).c_str());
  return pos + length;
}

int IByteChunk::Resize(int newSize)
{
  if (newSize < 0)
    return -1;
  const int oldSize = Size();
  auto* bytes = static_cast<uint8_t*>(mBytes.Resize(newSize));
  // Shrinking to zero may give a null buffer without this being a failure.
  if (newSize > 0 && !bytes)
    return -1;
  if (newSize > oldSize)
    std::memset(bytes + oldSize, 0, static_cast<size_t>(newSize - oldSize));
  return newSize;
}
} // namespace iplug
