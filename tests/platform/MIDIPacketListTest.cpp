// MIDI packet lists: the platform's packing, merging and space rules.
#include <CoreMIDI/CoreMIDI.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A packet's fields, read bytewise (packets after the first may be unaligned).
struct Packet
{
  MIDITimeStamp time;
  std::vector<Byte> data;
};

// Walks numPackets packets from the first, copying each 8-byte timestamp and 2-byte length with
// memcpy at their offsets, because a packet after the first can start at any byte; MIDIPacketNext
// finds where the next one begins, so the walk needs no knowledge of padding.
std::vector<Packet> Packets(const MIDIPacketList* list)
{
  std::vector<Packet> packets;
  const MIDIPacket* packet = &list->packet[0];
  for (UInt32 i = 0; i < list->numPackets; ++i)
  {
    Packet read;
    UInt16 length;
    std::memcpy(&read.time, reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, timeStamp), 8);
    std::memcpy(&length, reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, length), 2);
    const Byte* data = reinterpret_cast<const Byte*>(packet) + offsetof(MIDIPacket, data);
    read.data.assign(data, data + length);
    packets.push_back(read);
    packet = MIDIPacketNext(packet);
  }
  return packets;
}

TEST(MIDIPacketList, MergesWholeMessagesOfTheSameTimeAndPacksBackToBack)
{
  // Aligned to 4 so the cast gives an aligned list; the buffer is big enough that no add below
  // runs out of room.
  alignas(4) Byte buffer[1024];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* packet = MIDIPacketListInit(list);
  EXPECT_EQ(list->numPackets, 0u);
  const Byte noteOn[] = {0x90, 60, 100};
  const Byte noteOff[] = {0x80, 60, 0};
  const Byte sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
  // Each add returns the packet it wrote into, which must be passed back as the current packet for
  // the next add; a null return means the add was refused.
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 10, 3, noteOn);
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 10, 3, noteOff); // joins the first packet
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet, &list->packet[0]);
  // Time 20 differs from the current packet's 10, so this note-on opens the second packet.
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 20, 3, noteOn);
  MIDIPacket* second = packet;
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 20, 4, sysex); // system exclusive: its own packet
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 20, 3, noteOff); // never joins system exclusive
  const Byte running[] = {61, 0};
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 20, 2, running); // data bytes never join a packet
  ASSERT_NE(packet, nullptr);

  const std::vector<Packet> packets = Packets(list);
  // Expected layout: the packet at 10 holds note-on then note-off, then at 20 come the note-on,
  // the system-exclusive message, the note-off and the two data bytes, one packet each.
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[0].time, 10u);
  EXPECT_EQ(packets[0].data, (std::vector<Byte>{0x90, 60, 100, 0x80, 60, 0}));
  EXPECT_EQ(packets[1].time, 20u);
  EXPECT_EQ(packets[2].data, (std::vector<Byte>(sysex, sysex + 4)));
  EXPECT_EQ(packets[3].data, (std::vector<Byte>(noteOff, noteOff + 3)));
  EXPECT_EQ(packets[4].data, (std::vector<Byte>{61, 0}));
  // The second packet starts right after the first one's six bytes (on Intel; rounded up to 4 on ARM).
  const size_t secondOffset = reinterpret_cast<Byte*>(second) - buffer;
#if defined(__aarch64__)
  EXPECT_EQ(secondOffset, 4u + 16u);
#else
  // Four bytes of packet count, a ten-byte header of timestamp and length, and six data bytes give
  // 20; on ARM those sixteen packet bytes are already a multiple of 4, so both branches expect
  // offset 20.
  EXPECT_EQ(secondOffset, 4u + 10u + 6u);
#endif
}

TEST(MIDIPacketList, SplitSystemExclusivePiecesStayApart)
{
  alignas(4) Byte buffer[2048];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* packet = MIDIPacketListInit(list);
  std::vector<Byte> message(600, 0x11);
  message.front() = 0xF0;
  message.back() = 0xF7;
  for (size_t offset = 0; offset < message.size(); offset += 256)
  {
    // Pieces start at offsets 0, 256 and 512 and come out 256, 256 and 88 bytes long; the last one
    // carries the closing byte.
    const size_t size = std::min<size_t>(256, message.size() - offset);
    packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 5, size, message.data() + offset);
    ASSERT_NE(packet, nullptr);
  }
  const std::vector<Packet> packets = Packets(list);
  // Each piece stays its own packet even at one timestamp, so there are three packets and the last
  // holds 88 bytes.
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[2].data.size(), 600u - 512u);
}

TEST(MIDIPacketList, RefusesWhatDoesNotFitAndLeavesTheListUnchanged)
{
  // Exactly 30 bytes: the 4-byte count plus two packets of a 10-byte header and 3 data bytes each,
  // with no spare byte.
  alignas(4) Byte buffer[4 + 10 + 3 + 10 + 3];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* packet = MIDIPacketListInit(list);
  const Byte noteOn[] = {0x90, 60, 100};
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 1, 3, noteOn);
  packet = MIDIPacketListAdd(list, sizeof(buffer), packet, 2, 3, noteOn);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer), packet, 2, 3, noteOn), nullptr); // no room to merge
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer), packet, 3, 1, noteOn), nullptr); // no room for a packet
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer) + 64, packet, 1, 3, noteOn), nullptr); // earlier time
  // A zero-length message is refused even though its time matches.
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer), packet, 2, 0, noteOn), nullptr);
  alignas(4) Byte elsewhere[sizeof(MIDIPacket)] = {};
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof(buffer), reinterpret_cast<MIDIPacket*>(elsewhere), 2, 3, noteOn),
            nullptr); // not a packet of this list
  EXPECT_EQ(list->numPackets, 2u);

  // Sixteen bytes leave only 2 after the count and one header, too few for 3 data bytes, so even
  // the first add fails.
  alignas(4) Byte tiny[4 + 10 + 2];
  auto* small = reinterpret_cast<MIDIPacketList*>(tiny);
  EXPECT_EQ(MIDIPacketListAdd(small, sizeof(tiny), MIDIPacketListInit(small), 0, 3, noteOn), nullptr);
  EXPECT_EQ(small->numPackets, 0u);
}

} // namespace
