// Audio data types shared by every audio interface: time stamps, buffers, stream formats, channel layouts.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

enum
{
  // Negative status codes, such as the kAudio_UnimplementedError returned for unsupported event
  // types.
  kAudio_UnimplementedError = -4,
  kAudio_ParamError = -50,
  kAudio_MemFullError = -108
};

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;
typedef UInt32 AudioChannelLayoutTag;
typedef UInt32 AudioChannelLabel;
typedef UInt32 AudioChannelFlags;
typedef UInt32 AudioChannelBitmap;
typedef UInt32 SMPTETimeType;
typedef UInt32 SMPTETimeFlags;
typedef UInt32 AudioTimeStampFlags;

typedef struct AudioBuffer
{
  UInt32 mNumberChannels;
  // mDataByteSize counts the bytes at mData, not the frames or samples.
  UInt32 mDataByteSize;
  void* mData;
} AudioBuffer;

// Variable length: mNumberBuffers entries follow, the size for n buffers is 8 + 16 n bytes.
typedef struct AudioBufferList
{
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];
} AudioBufferList;

// An mSampleRate of 0.0 leaves the rate open instead of naming one.
static const double kAudioStreamAnyRate = 0.0;

typedef struct AudioStreamBasicDescription
{
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  // The sizes depend on each other; for example, packed interleaved stereo 32-bit float has 4-byte
  // channels, so mBytesPerFrame is 8, and with one frame per packet mBytesPerPacket is 8 as well.
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
} AudioStreamBasicDescription;

enum
{
  kAudioFormatLinearPCM = 0x6C70636D // 'lpcm'
};

enum
{
  kAudioFormatFlagIsFloat = 1U << 0,
  kAudioFormatFlagIsBigEndian = 1U << 1,
  kAudioFormatFlagIsSignedInteger = 1U << 2,
  kAudioFormatFlagIsPacked = 1U << 3,
  kAudioFormatFlagIsAlignedHigh = 1U << 4,
  kAudioFormatFlagIsNonInterleaved = 1U << 5,
  kAudioFormatFlagIsNonMixable = 1U << 6,
  kAudioFormatFlagsAreAllClear = 0x80000000U,
  // Native endian is 0, so kAudioFormatFlagsNativeFloatPacked is 1 | 0 | 8 = 9, the float and
  // packed bits only.
  kAudioFormatFlagsNativeEndian = 0,
  kAudioFormatFlagsNativeFloatPacked =
      kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked,

  kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat,
  kLinearPCMFormatFlagIsBigEndian = kAudioFormatFlagIsBigEndian,
  kLinearPCMFormatFlagIsSignedInteger = kAudioFormatFlagIsSignedInteger,
  kLinearPCMFormatFlagIsPacked = kAudioFormatFlagIsPacked,
  kLinearPCMFormatFlagIsAlignedHigh = kAudioFormatFlagIsAlignedHigh,
  kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved,
  kLinearPCMFormatFlagIsNonMixable = kAudioFormatFlagIsNonMixable,
  // The sample fraction uses six bits starting at bit 7; the mask is 0x3F << 7 = 0x1F80, and
  // (flags & mask) >> 7 gives a value from 0 to 63.
  kLinearPCMFormatFlagsSampleFractionShift = 7,
  kLinearPCMFormatFlagsSampleFractionMask = 0x3F << kLinearPCMFormatFlagsSampleFractionShift,
  kLinearPCMFormatFlagsAreAllClear = kAudioFormatFlagsAreAllClear
};

typedef struct SMPTETime
{
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  SMPTETimeType mType;
  SMPTETimeFlags mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
} SMPTETime;

enum
{
  // These are type indices, not frame rates; for example, 30 drop-frame is 2 and 23.98 is 11.
  kSMPTETimeType24 = 0,
  kSMPTETimeType25 = 1,
  kSMPTETimeType30Drop = 2,
  kSMPTETimeType30 = 3,
  kSMPTETimeType2997 = 4,
  kSMPTETimeType2997Drop = 5,
  kSMPTETimeType60 = 6,
  kSMPTETimeType5994 = 7,
  kSMPTETimeType60Drop = 8,
  kSMPTETimeType5994Drop = 9,
  kSMPTETimeType50 = 10,
  kSMPTETimeType2398 = 11
};

enum
{
  kSMPTETimeUnknown = 0,
  // Bit flags for mFlags; the value 3 means valid and running.
  kSMPTETimeValid = 1U << 0,
  kSMPTETimeRunning = 1U << 1
};

typedef struct AudioTimeStamp
{
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  // A bit set of the kAudioTimeStamp flags below that tells which fields hold values; only those
  // fields may be read.
  AudioTimeStampFlags mFlags;
  UInt32 mReserved;
} AudioTimeStamp;

enum
{
  kAudioTimeStampNothingValid = 0,
  kAudioTimeStampSampleTimeValid = 1U << 0,
  kAudioTimeStampHostTimeValid = 1U << 1,
  kAudioTimeStampRateScalarValid = 1U << 2,
  kAudioTimeStampWordClockTimeValid = 1U << 3,
  kAudioTimeStampSMPTETimeValid = 1U << 4,
  // Sample time and host time together: 1 | 2 = 3.
  kAudioTimeStampSampleHostTimeValid = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid
};

typedef struct AudioChannelDescription
{
  AudioChannelLabel mChannelLabel;
  AudioChannelFlags mChannelFlags;
  Float32 mCoordinates[3];
} AudioChannelDescription;

// Variable length: the size for n descriptions is 12 + 20 n bytes.
typedef struct AudioChannelLayout
{
  // UseChannelDescriptions means the description array is read, and UseChannelBitmap means
  // mChannelBitmap is read; every other tag names a fixed layout.
  AudioChannelLayoutTag mChannelLayoutTag;
  AudioChannelBitmap mChannelBitmap;
  UInt32 mNumberChannelDescriptions;
  AudioChannelDescription mChannelDescriptions[1];
} AudioChannelLayout;

// A tag is (index << 16) | channel count.
enum
{
  // The low 16 bits carry the channel count; tags with a count of 0 (the two Use tags,
  // DiscreteInOrder and both HOA tags) do not state how many channels there are, so the count must
  // come from elsewhere.
  kAudioChannelLayoutTag_UseChannelDescriptions = (0U << 16) | 0,
  kAudioChannelLayoutTag_UseChannelBitmap = (1U << 16) | 0,
  kAudioChannelLayoutTag_Mono = (100U << 16) | 1,
  kAudioChannelLayoutTag_Stereo = (101U << 16) | 2,
  kAudioChannelLayoutTag_StereoHeadphones = (102U << 16) | 2,
  kAudioChannelLayoutTag_MatrixStereo = (103U << 16) | 2,
  kAudioChannelLayoutTag_MidSide = (104U << 16) | 2,
  kAudioChannelLayoutTag_XY = (105U << 16) | 2,
  kAudioChannelLayoutTag_Binaural = (106U << 16) | 2,
  kAudioChannelLayoutTag_Ambisonic_B_Format = (107U << 16) | 4,
  kAudioChannelLayoutTag_Quadraphonic = (108U << 16) | 4,
  kAudioChannelLayoutTag_Pentagonal = (109U << 16) | 5,
  kAudioChannelLayoutTag_Hexagonal = (110U << 16) | 6,
  kAudioChannelLayoutTag_Octagonal = (111U << 16) | 8,
  kAudioChannelLayoutTag_Cube = (112U << 16) | 8,
  kAudioChannelLayoutTag_MPEG_3_0_A = (113U << 16) | 3,
  kAudioChannelLayoutTag_MPEG_3_0_B = (114U << 16) | 3,
  kAudioChannelLayoutTag_MPEG_4_0_A = (115U << 16) | 4,
  kAudioChannelLayoutTag_MPEG_4_0_B = (116U << 16) | 4,
  kAudioChannelLayoutTag_MPEG_5_0_A = (117U << 16) | 5,
  kAudioChannelLayoutTag_MPEG_5_0_B = (118U << 16) | 5,
  kAudioChannelLayoutTag_MPEG_5_0_C = (119U << 16) | 5,
  kAudioChannelLayoutTag_MPEG_5_0_D = (120U << 16) | 5,
  kAudioChannelLayoutTag_MPEG_5_1_A = (121U << 16) | 6,
  kAudioChannelLayoutTag_MPEG_5_1_B = (122U << 16) | 6,
  kAudioChannelLayoutTag_MPEG_5_1_C = (123U << 16) | 6,
  kAudioChannelLayoutTag_MPEG_5_1_D = (124U << 16) | 6,
  kAudioChannelLayoutTag_MPEG_6_1_A = (125U << 16) | 7,
  kAudioChannelLayoutTag_MPEG_7_1_A = (126U << 16) | 8,
  kAudioChannelLayoutTag_MPEG_7_1_B = (127U << 16) | 8,
  kAudioChannelLayoutTag_MPEG_7_1_C = (128U << 16) | 8,
  // These AudioUnit tags are aliases and share their value with the geometric or MPEG tag, so a
  // comparison cannot tell them apart; only 6_0, 7_0 and 7_0_Front have their own indices (139,
  // 140, 148).
  kAudioChannelLayoutTag_AudioUnit_4 = kAudioChannelLayoutTag_Quadraphonic,
  kAudioChannelLayoutTag_AudioUnit_5 = kAudioChannelLayoutTag_Pentagonal,
  kAudioChannelLayoutTag_AudioUnit_6 = kAudioChannelLayoutTag_Hexagonal,
  kAudioChannelLayoutTag_AudioUnit_8 = kAudioChannelLayoutTag_Octagonal,
  kAudioChannelLayoutTag_AudioUnit_5_0 = kAudioChannelLayoutTag_MPEG_5_0_B,
  kAudioChannelLayoutTag_AudioUnit_6_0 = (139U << 16) | 6,
  kAudioChannelLayoutTag_AudioUnit_7_0 = (140U << 16) | 7,
  kAudioChannelLayoutTag_AudioUnit_7_0_Front = (148U << 16) | 7,
  kAudioChannelLayoutTag_AudioUnit_5_1 = kAudioChannelLayoutTag_MPEG_5_1_A,
  kAudioChannelLayoutTag_AudioUnit_6_1 = kAudioChannelLayoutTag_MPEG_6_1_A,
  kAudioChannelLayoutTag_AudioUnit_7_1 = kAudioChannelLayoutTag_MPEG_7_1_C,
  kAudioChannelLayoutTag_AudioUnit_7_1_Front = kAudioChannelLayoutTag_MPEG_7_1_A,
  kAudioChannelLayoutTag_DiscreteInOrder = (147U << 16) | 0,
  kAudioChannelLayoutTag_HOA_ACN_SN3D = (190U << 16) | 0,
  kAudioChannelLayoutTag_HOA_ACN_N3D = (191U << 16) | 0,
  // Index 0xFFFF with a channel count of 0.
  kAudioChannelLayoutTag_Unknown = 0xFFFF0000U
};

// Masks the low 16 bits; for example, Stereo is (101 << 16) | 2 = 0x00650002, which gives 2, and
// Unknown gives 0.
#define AudioChannelLayoutTag_GetNumberOfChannels(layoutTag) ((UInt32)((layoutTag)&0x0000FFFF))

// These checks assume 8-byte pointers: mData follows two UInt32 fields at offset 8, and the 4-byte
// buffer count is padded to 8, so a one-buffer list is 8 + 16 = 24 bytes.
static_assert(sizeof(AudioBuffer) == 16 && offsetof(AudioBuffer, mData) == 8, "AudioBuffer layout");
static_assert(sizeof(AudioBufferList) == 24 && offsetof(AudioBufferList, mBuffers) == 8,
              "AudioBufferList layout");
// An 8-byte rate followed by eight UInt32 fields gives 40 bytes.
static_assert(sizeof(AudioStreamBasicDescription) == 40, "AudioStreamBasicDescription layout");
static_assert(offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28,
              "AudioStreamBasicDescription layout");
// 2 + 2 + 4 + 4 + 4 bytes put mHours at 16, and four SInt16 fields bring the total to 24.
static_assert(sizeof(SMPTETime) == 24 && offsetof(SMPTETime, mHours) == 16, "SMPTETime layout");
// Four 8-byte fields end at 32, the 24-byte SMPTETime ends at 56, and two UInt32 fields give 64.
static_assert(sizeof(AudioTimeStamp) == 64, "AudioTimeStamp layout");
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32 && offsetof(AudioTimeStamp, mFlags) == 56,
              "AudioTimeStamp layout");
// Two UInt32 fields plus three Float32 coordinates give 20 bytes; the layout header is three
// UInt32 fields (12 bytes), so one description gives 32.
static_assert(sizeof(AudioChannelDescription) == 20, "AudioChannelDescription layout");
static_assert(sizeof(AudioChannelLayout) == 32 && offsetof(AudioChannelLayout, mChannelDescriptions) == 12,
              "AudioChannelLayout layout");

CF_EXTERN_C_END
