// MIDI packet lists: packets of chosen times and bytes added to a list of a chosen size that ends at a
// guard page, from the packet the last call returned or from any place in the list. What must hold: a
// refused packet leaves the list's bytes as they were; after each accepted one the list walks, packet
// by packet, inside its size, in time order, and ends with the returned packet holding the new bytes.

#include <CoreMIDI/CoreMIDI.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "GuardedBuffer.h"

namespace
{
struct Header
{
  MIDITimeStamp mTime = 0;
  UInt16 mLength = 0;
};

Header ReadHeader(const Byte* packet)
{
  Header header;
  std::memcpy(&header.mTime, packet + offsetof(MIDIPacket, timeStamp), sizeof(header.mTime));
  std::memcpy(&header.mLength, packet + offsetof(MIDIPacket, length), sizeof(header.mLength));
  return header;
}

void CheckWalk(const MIDIPacketList* list, size_t listSize, const MIDIPacket* added,
               const std::vector<Byte>& data)
{
  const auto* const begin = reinterpret_cast<const Byte*>(list);
  const auto* packet = reinterpret_cast<const Byte*>(&list->packet[0]);
  const Byte* last = nullptr;
  MIDITimeStamp time = 0;
  for (UInt32 i = 0; i < list->numPackets; ++i)
  {
    FUZZ_CHECK(packet + offsetof(MIDIPacket, data) <= begin + listSize, "a packet's header inside the list");
    const Header header = ReadHeader(packet);
    FUZZ_CHECK(packet + offsetof(MIDIPacket, data) + header.mLength <= begin + listSize,
               "its data inside the list");
    FUZZ_CHECK(header.mTime >= time, "packets in time order");
    time = header.mTime;
    last = packet;
    packet = reinterpret_cast<const Byte*>(MIDIPacketNext(reinterpret_cast<const MIDIPacket*>(packet)));
  }
  FUZZ_CHECK(last == reinterpret_cast<const Byte*>(added), "the packet returned is the last one");
  const Header header = ReadHeader(last);
  FUZZ_CHECK(header.mLength >= data.size() &&
                 std::memcmp(last + offsetof(MIDIPacket, data) + header.mLength - data.size(), data.data(),
                             data.size()) == 0,
             "the last packet ends with the bytes added");
}

std::vector<Byte> PacketData(FuzzedDataProvider& input)
{
  size_t length = input.ConsumeIntegralInRange<size_t>(0, 300);
  if (input.ConsumeIntegralInRange(0, 15) == 0)
    length = input.ConsumeIntegralInRange<size_t>(65530, 65540);
  std::vector<Byte> data = input.ConsumeBytes<Byte>(length);
  data.resize(length, 0xF7);
  return data;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  const size_t listSize = input.ConsumeIntegralInRange<size_t>(sizeof(UInt32), 1024);
  hbfuzz::GuardedBuffer buffer(listSize, alignof(MIDIPacketList));
  auto* list = static_cast<MIDIPacketList*>(buffer.Data());
  MIDIPacket* current = MIDIPacketListInit(list);
  bool consistent = true; // false once a packet was added after one the list does not end with
  MIDITimeStamp time = 0;

  while (input.remaining_bytes() > 0)
  {
    MIDIPacket* from = current;
    if (input.ConsumeIntegralInRange(0, 7) == 0)
      from = reinterpret_cast<MIDIPacket*>(static_cast<Byte*>(buffer.Data()) +
                                           input.ConsumeIntegralInRange<size_t>(0, listSize));
    time += input.ConsumeIntegralInRange<MIDITimeStamp>(0, 3);
    const MIDITimeStamp packetTime =
        input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<MIDITimeStamp>() : time;
    const std::vector<Byte> data = PacketData(input);
    hbfuzz::GuardedBuffer dataBuffer(data.size());
    if (!data.empty())
      std::memcpy(dataBuffer.Data(), data.data(), data.size());

    const std::vector<Byte> before(static_cast<Byte*>(buffer.Data()),
                                   static_cast<Byte*>(buffer.Data()) + listSize);
    MIDIPacket* added = MIDIPacketListAdd(list, listSize, from, packetTime, data.size(),
                                          static_cast<const Byte*>(dataBuffer.Data()));
    if (!added)
    {
      FUZZ_CHECK(std::memcmp(before.data(), buffer.Data(), listSize) == 0,
                 "a refused packet changes nothing");
      continue;
    }
    consistent = consistent && from == current;
    current = added;
    if (consistent)
      CheckWalk(list, listSize, added, data);
  }
  return 0;
}
