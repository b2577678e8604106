// MIDI packet lists: time-stamped MIDI bytes, packed back to back.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

typedef UInt64 MIDITimeStamp;

#pragma pack(push, 4)
// length bytes of data are valid; in a list a packet takes 10 + length bytes (rounded up to a multiple
// of 4 on ARM), so data may run past the declared 256 bytes.
typedef struct MIDIPacket
{
  MIDITimeStamp timeStamp;
  UInt16 length;
  Byte data[256];
} MIDIPacket;

typedef struct MIDIPacketList
{
  UInt32 numPackets;
  MIDIPacket packet[1];
} MIDIPacketList;
#pragma pack(pop)

// The packet after `pkt` in a list. On Intel a packet follows its predecessor's data directly, so a
// packet may be unaligned: read its fields bytewise (memcpy), as this function does.
static inline MIDIPacket* MIDIPacketNext(const MIDIPacket* pkt)
{
  UInt16 length;
  __builtin_memcpy(&length, (const Byte*)pkt + offsetof(MIDIPacket, length), sizeof(length));
  uintptr_t next = (uintptr_t)pkt + offsetof(MIDIPacket, data) + length;
#if defined(__arm__) || defined(__aarch64__)
  next = (next + 3) & ~(uintptr_t)3;
#endif
  return (MIDIPacket*)next;
}

// Empties the list; returns where the first packet goes.
CF_EXPORT MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist);
// Adds nData bytes at time to a list of listSize bytes. curPacket is the last result of
// MIDIPacketListInit or MIDIPacketListAdd on this list. The bytes join curPacket when it has the same
// time stamp and holds no system-exclusive data (neither it nor the new bytes start with 0xF0);
// otherwise they start a new packet after it. Returns the packet that holds them, or NULL with the list
// unchanged when the list has no room for them, nData is 0 or above 65535, time is earlier than
// curPacket's, or curPacket does not lie in the list.
CF_EXPORT MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, ByteCount listSize, MIDIPacket* curPacket,
                                        MIDITimeStamp time, ByteCount nData, const Byte* data);

static_assert(sizeof(MIDIPacket) == 268 && alignof(MIDIPacket) == 4, "MIDIPacket layout");
static_assert(offsetof(MIDIPacket, length) == 8 && offsetof(MIDIPacket, data) == 10, "MIDIPacket layout");
static_assert(sizeof(MIDIPacketList) == 272 && offsetof(MIDIPacketList, packet) == 4,
              "MIDIPacketList layout");

CF_EXTERN_C_END
