/*
 * MIDI packet lists are filled in place: MIDIPacketListInit resets the count and returns the first
 * packet, and each MIDIPacketListAdd either appends the bytes to the current packet or writes a
 * new packet after it, returning the packet to pass to the next call. Every write is checked
 * against listSize, the byte size of the whole list, and a NULL return means the data did not fit
 * or was refused. Timestamps may not go backwards between calls.
 */
#include <CoreMIDI/MIDIServices.h>

#include <cstring>

namespace
{

// The bytes before a packet's data: its timestamp and length.
constexpr ByteCount PACKET_HEADER_SIZE = offsetof(MIDIPacket, data);
constexpr ByteCount MAX_PACKET_DATA = 65535; // the largest length a packet can record

// A packet that starts with a status byte other than the start of system-exclusive data holds whole
// messages, which may share a packet; system-exclusive data and its continuations never do.
bool StartsWithMessage(const Byte* data)
{
  return data[0] >= 0x80 && data[0] != 0xF0;
}

bool CanMerge(MIDITimeStamp currentTime, UInt16 currentLength, const Byte* currentData, MIDITimeStamp time,
              const Byte* data, ByteCount nData)
{
  // E.g. two three-byte note messages with the same timestamp merge into one packet of length 6; a
  // different time or system-exclusive data on either side starts a new packet.
  return currentTime == time && currentLength > 0 && StartsWithMessage(currentData) &&
         StartsWithMessage(data) && currentLength + nData <= MAX_PACKET_DATA;
}

MIDIPacket* WritePacket(MIDIPacketList* pktlist, Byte* where, MIDITimeStamp time, ByteCount nData,
                        const Byte* data)
{
  // Packets after the first need not be aligned: the header is written bytewise.
  const auto length = static_cast<UInt16>(nData);
  std::memcpy(where + offsetof(MIDIPacket, timeStamp), &time, sizeof(time));
  std::memcpy(where + offsetof(MIDIPacket, length), &length, sizeof(length));
  std::memcpy(where + PACKET_HEADER_SIZE, data, nData);
  ++pktlist->numPackets;
  return reinterpret_cast<MIDIPacket*>(where);
}

} // namespace

MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist)
{
  if (!pktlist)
    return nullptr;
  pktlist->numPackets = 0;
  return &pktlist->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, ByteCount listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, ByteCount nData, const Byte* data)
{
  if (!pktlist || !curPacket || !data || nData == 0 || nData > MAX_PACKET_DATA)
    return nullptr;
  auto* const listEnd = reinterpret_cast<Byte*>(pktlist) + listSize;
  auto* const first = reinterpret_cast<Byte*>(&pktlist->packet[0]);
  auto* const current = reinterpret_cast<Byte*>(curPacket);
  // curPacket must lie inside the list with room for at least its header.
  if (current < first || current + PACKET_HEADER_SIZE > listEnd)
    return nullptr;
  if (pktlist->numPackets == 0)
  {
    // On an empty list only the first packet position may be written.
    if (current != first || first + PACKET_HEADER_SIZE + nData > listEnd)
      return nullptr;
    return WritePacket(pktlist, first, time, nData, data);
  }
  MIDITimeStamp currentTime;
  UInt16 currentLength;
  std::memcpy(&currentTime, current + offsetof(MIDIPacket, timeStamp), sizeof(currentTime));
  std::memcpy(&currentLength, current + offsetof(MIDIPacket, length), sizeof(currentLength));
  Byte* const currentEnd = current + PACKET_HEADER_SIZE + currentLength;
  // A timestamp earlier than the current packet's is refused.
  if (time < currentTime || currentEnd > listEnd)
    return nullptr;
  if (CanMerge(currentTime, currentLength, current + PACKET_HEADER_SIZE, time, data, nData))
  {
    if (currentEnd + nData > listEnd)
      return nullptr;
    std::memcpy(currentEnd, data, nData);
    const auto length = static_cast<UInt16>(currentLength + nData);
    std::memcpy(current + offsetof(MIDIPacket, length), &length, sizeof(length));
    return curPacket;
  }
  // MIDIPacketNext gives the address where the packet after curPacket starts.
  auto* const next = reinterpret_cast<Byte*>(MIDIPacketNext(curPacket));
  if (next + PACKET_HEADER_SIZE + nData > listEnd)
    return nullptr;
  return WritePacket(pktlist, next, time, nData, data);
}
