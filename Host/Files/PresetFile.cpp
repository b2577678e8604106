/*
 * Reads and writes .aupreset files as CoreFoundation property lists. Reading loads the raw bytes
 * under a size cap, parses them and requires a dictionary at the top. Writing copies the state
 * with its name entry set from the file name and serialises it to XML. It then streams the bytes
 * through a PendingFile, which is committed only after the last byte is written.
 */
#include "Files/PresetFile.h"

#include "Console/HostError.h"
#include "Files/PendingFile.h"
#include "Unit/CFConversion.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace host
{

namespace
{

std::vector<UInt8> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw HostError("cannot read " + path + ": " + std::strerror(errno));
  std::vector<UInt8> bytes;
  char buffer[4096];
  // read() turns false on the last, partial chunk but still sets gcount, so the second test keeps
  // that tail. The next pass reads nothing and ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
  {
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    // Checked after each 4096-byte chunk, so at most MAX_BYTES (16 MiB) plus one chunk is buffered
    // before the file is refused.
    if (static_cast<long>(bytes.size()) > PresetFile::MAX_BYTES)
      throw HostError("corrupt preset file " + path + ": larger than any preset");
  }
  // End of file also sets failbit, so only badbit marks a real read error.
  if (file.bad())
    throw HostError("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

void WriteAll(int descriptor, const UInt8* bytes, size_t size, const std::string& path)
{
  while (size > 0)
  {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR)
      continue;
    // Interrupted writes are retried above. A write of zero bytes counts as failure, which keeps
    // the loop from spinning without progress.
    if (written <= 0)
      throw HostError("cannot write " + path + ": " + std::strerror(errno));
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

CFRef<CFDictionaryRef> WithName(CFDictionaryRef state, const std::string& name)
{
  const auto count = static_cast<size_t>(CFDictionaryGetCount(state));
  std::vector<const void*> keys(count);
  std::vector<const void*> values(count);
  CFDictionaryGetKeysAndValues(state, keys.data(), values.data());
  // The copy takes every key and value of state, which stays unchanged. Setting the name
  // afterwards replaces any name it held.
  CFMutableDictionaryRef copy = CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (size_t i = 0; i < count; ++i)
    CFDictionarySetValue(copy, keys[i], values[i]);
  const CFRef<CFStringRef> key = MakeCFString(kAUPresetNameKey);
  const CFRef<CFStringRef> value = MakeCFString(name);
  CFDictionarySetValue(copy, key.Get(), value.Get());
  return CFRef<CFDictionaryRef>(copy);
}

} // namespace

CFRef<CFDictionaryRef> PresetFile::Read(const std::string& path)
{
  const std::vector<UInt8> bytes = ReadBytes(path);
  const CFRef<CFDataRef> data(
      CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
  CFRef<CFErrorRef> error;
  CFRef<CFPropertyListRef> list(CFPropertyListCreateWithData(
      kCFAllocatorDefault, data.Get(), kCFPropertyListImmutable, nullptr, error.Receive()));
  if (!list)
    throw HostError("corrupt preset file " + path + ": not an XML property list");
  if (CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
    throw HostError("corrupt preset file " + path + ": it holds no preset dictionary");
  return CFRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(list.Release()));
}

void PresetFile::Write(const std::string& path, CFDictionaryRef state)
{
  // A path such as "presets/Warm.aupreset" names the preset "Warm". Serialising comes before the
  // PendingFile exists, so a state that cannot be written creates no temporary file.
  const CFRef<CFDictionaryRef> named = WithName(state, std::filesystem::path(path).stem().string());
  CFRef<CFErrorRef> error;
  const CFRef<CFDataRef> data(CFPropertyListCreateData(kCFAllocatorDefault, named.Get(),
                                                       kCFPropertyListXMLFormat_v1_0, 0, error.Receive()));
  if (!data)
    throw HostError("the unit's state cannot be written as a property list");
  PendingFile file(path);
  WriteAll(file.GetDescriptor(), CFDataGetBytePtr(data.Get()),
           static_cast<size_t>(CFDataGetLength(data.Get())), path);
  // Reached only when every byte is written; a throw from WriteAll leaves the file uncommitted.
  file.Commit();
}

} // namespace host
