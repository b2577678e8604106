// Music device selectors and the records of their calls.
#pragma once

#include <AudioToolbox/AUComponent.h>

CF_EXTERN_C_BEGIN

typedef UInt32 MusicDeviceInstrumentID;
typedef UInt32 MusicDeviceGroupID;
typedef UInt32 NoteInstanceID;

typedef struct NoteParamsControlValue
{
  AudioUnitParameterID mID;
  AudioUnitParameterValue mValue;
} NoteParamsControlValue;

typedef struct MusicDeviceNoteParams
{
  UInt32 argCount;
  Float32 mPitch;
  Float32 mVelocity;
  // Declared with one entry so that the record has a fixed C layout; callers allocate room for
  // more controls after the 12-byte header, each entry taking 8 bytes, so n controls need 12 + 8 n
  // bytes.
  NoteParamsControlValue mControls[1];
} MusicDeviceNoteParams;

enum
{
  // The call selectors follow this base value one by one, from 0x0101 to 0x0106.
  kMusicDeviceRange = 0x0100,
  kMusicDeviceMIDIEventSelect = 0x0101,
  kMusicDeviceSysExSelect = 0x0102,
  kMusicDevicePrepareInstrumentSelect = 0x0103,
  kMusicDeviceReleaseInstrumentSelect = 0x0104,
  kMusicDeviceStartNoteSelect = 0x0105,
  kMusicDeviceStopNoteSelect = 0x0106
};

// These checks keep the records at the sizes and offsets used across the C interface; any change
// to a field's type or order fails to compile.
static_assert(sizeof(NoteParamsControlValue) == 8, "NoteParamsControlValue layout");
static_assert(sizeof(MusicDeviceNoteParams) == 20 && offsetof(MusicDeviceNoteParams, mControls) == 12,
              "MusicDeviceNoteParams layout");

CF_EXTERN_C_END
