#pragma once

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CoreFoundation.h>

namespace iplug
{
/** [main thread] A factory preset as hosts receive it in the FactoryPresets array: the platform's
 *  AUPreset in front, so a host reads the records as AUPreset, followed by the bookkeeping of a
 *  reference-counted record. The record holds one reference to its name per reference to itself. */
struct CFAUPreset
{
  AUPreset auPreset;
  UInt32 version;
  CFAllocatorRef allocator;
  CFIndex retainCount;
};

/** A new record (count 1) made with `allocator`, holding a copy of `name` (which may be null); null
 *  when memory is short. */
CFAUPreset* CFAUPresetCreate(CFAllocatorRef allocator, SInt32 presetNumber, CFStringRef name);
const void* CFAUPresetRetain(void* preset);
/** Frees the record with its allocator when the last reference goes; null is ignored. */
void CFAUPresetRelease(void* preset);

const void* CFAUPresetArrayRetainCallBack(CFAllocatorRef allocator, const void* preset);
void CFAUPresetArrayReleaseCallBack(CFAllocatorRef allocator, const void* preset);
/** Same number and equal names. */
Boolean CFAUPresetArrayEqualCallBack(const void* preset1, const void* preset2);
CFStringRef CFAUPresetArrayCopyDescriptionCallBack(const void* preset);

/** The callbacks of an array of presets. */
extern const CFArrayCallBacks kCFAUPresetArrayCallBacks;
void CFAUPresetArrayCallBacks_Init(CFArrayCallBacks* callBacks);
} // namespace iplug
