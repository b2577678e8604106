/*
 * Implements the reference-counted factory preset records and the CFArray callbacks that let an
 * array hold them. Create makes a record with count 1, holding its own copy of the name. Each
 * retain raises the record's count and the name's count together, and each release lowers both.
 * The last release frees the record through the allocator it was made with. The array callbacks
 * forward to Retain and Release, compare records by number and name, and build a text description
 * of a record.
 */
#include "CFAUPreset.h"

#include <cstring>

namespace iplug
{
// On a 64-bit target, AUPreset's number and name take 16 bytes, version is padded to 8, and the
// allocator and count take 8 each.
static_assert(sizeof(CFAUPreset) == 40, "the record takes 40 bytes");

CFAUPreset* CFAUPresetCreate(CFAllocatorRef allocator, SInt32 presetNumber, CFStringRef name)
{
  auto* preset = static_cast<CFAUPreset*>(CFAllocatorAllocate(allocator, sizeof(CFAUPreset), 0));
  if (!preset)
    return nullptr;
  preset->auPreset.presetNumber = presetNumber;
  // The copy is the name reference belonging to the initial count of 1; a null name stays null.
  preset->auPreset.presetName = name ? CFStringCreateCopy(allocator, name) : nullptr;
  preset->version = 0;
  preset->allocator = allocator;
  preset->retainCount = 1;
  return preset;
}

const void* CFAUPresetRetain(void* preset)
{
  if (auto* record = static_cast<CFAUPreset*>(preset))
  {
    if (record->auPreset.presetName)
      CFRetain(record->auPreset.presetName);
    ++record->retainCount;
  }
  return preset;
}

void CFAUPresetRelease(void* preset)
{
  auto* record = static_cast<CFAUPreset*>(preset);
  // Null, and a record whose count is already zero or below, return without any change.
  if (!record || record->retainCount <= 0)
    return;
  if (record->auPreset.presetName)
    CFRelease(record->auPreset.presetName);
  if (--record->retainCount == 0)
  {
    record->auPreset.presetName = nullptr;
    record->auPreset.presetNumber = 0;
    CFAllocatorDeallocate(record->allocator, record);
  }
}

const void* CFAUPresetArrayRetainCallBack(CFAllocatorRef, const void* preset)
{
  return CFAUPresetRetain(const_cast<void*>(preset));
}

void CFAUPresetArrayReleaseCallBack(CFAllocatorRef, const void* preset)
{
  CFAUPresetRelease(const_cast<void*>(preset));
}

Boolean CFAUPresetArrayEqualCallBack(const void* preset1, const void* preset2)
{
  const auto* a = static_cast<const CFAUPreset*>(preset1);
  const auto* b = static_cast<const CFAUPreset*>(preset2);
  if (a->auPreset.presetNumber != b->auPreset.presetNumber)
    return false;
  const CFStringRef nameA = a->auPreset.presetName;
  const CFStringRef nameB = b->auPreset.presetName;
  if (!nameA || !nameB)
    return nameA == nameB;
  return CFStringCompare(nameA, nameB, 0) == kCFCompareEqualTo;
}

CFStringRef CFAUPresetArrayCopyDescriptionCallBack(const void* preset)
{
  const auto* record = static_cast<const CFAUPreset*>(preset);
  return CFStringCreateWithFormat(
      kCFAllocatorDefault, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"),
      static_cast<int>(record->auPreset.presetNumber), record->auPreset.presetName);
}

// The fields run in CFArrayCallBacks order: version 0, retain, release, copy description, equal.
const CFArrayCallBacks kCFAUPresetArrayCallBacks = {
    0, CFAUPresetArrayRetainCallBack, CFAUPresetArrayReleaseCallBack, CFAUPresetArrayCopyDescriptionCallBack,
    CFAUPresetArrayEqualCallBack};

void CFAUPresetArrayCallBacks_Init(CFArrayCallBacks* callBacks)
{
  std::memset(callBacks, 0, sizeof(*callBacks));
  *callBacks = kCFAUPresetArrayCallBacks;
}
} // namespace iplug
