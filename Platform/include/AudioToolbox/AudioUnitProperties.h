// Audio unit property identifiers, scopes, parameter units and flags, and the records properties carry.
#pragma once

#include <AudioToolbox/AUComponent.h>

CF_EXTERN_C_BEGIN

enum
{
  // A scope and an element number pick which copy of a property or parameter a call reaches:
  // StreamFormat in kAudioUnitScope_Input, element 1, is the format of input bus 1, while Global
  // settings use element 0.
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
  kAudioUnitScope_Group = 3,
  kAudioUnitScope_Part = 4,
  kAudioUnitScope_Note = 5,
  kAudioUnitScope_Layer = 6,
  kAudioUnitScope_LayerItem = 7
};

// The IDs are not contiguous: 7, 9, 10, 15, 17, 18, 41 to 44, 55 and 59 have no name, so a table
// indexed by ID has empty slots.
enum
{
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_FastDispatch = 5,
  kAudioUnitProperty_CPULoad = 6,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_LastRenderError = 22,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_ContextName = 25,
  kAudioUnitProperty_RenderQuality = 26,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_CurrentPreset = 28,
  kAudioUnitProperty_InPlaceProcessing = 29,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_ParameterIDName = 34,
  kAudioUnitProperty_ParameterClumpName = 35,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_IconLocation = 39,
  kAudioUnitProperty_PresentationLatency = 40,
  kAudioUnitProperty_DependentParameters = 45,
  kAudioUnitProperty_AUHostIdentifier = 46,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
  kAudioUnitProperty_InputSamplesInOutput = 49,
  kAudioUnitProperty_ClassInfoFromDocument = 50,
  kAudioUnitProperty_ShouldAllocateBuffer = 51,
  kAudioUnitProperty_FrequencyResponse = 52,
  kAudioUnitProperty_ParameterHistoryInfo = 53,
  kAudioUnitProperty_NickName = 54,
  kAudioUnitProperty_RequestViewController = 56,
  kAudioUnitProperty_ParametersForOverview = 57,
  kAudioUnitProperty_SupportsMPE = 58,
  kAudioUnitProperty_RenderContextObserver = 60,
  kAudioUnitProperty_LastRenderSampleTime = 61,
  kAudioUnitProperty_LoadedOutOfProcess = 62,

  // These are aliases, not new IDs: BusCount equals ElementCount (11) and ParameterValueName
  // equals ParameterStringFromValue (33), so a switch over property IDs can hold a case for only
  // one name of each pair.
  kAudioUnitProperty_BusCount = kAudioUnitProperty_ElementCount,
  kAudioUnitProperty_ParameterValueName = kAudioUnitProperty_ParameterStringFromValue
};

enum
{
  // Music-device properties start at 1000, clear of the audio unit property IDs above.
  kMusicDeviceProperty_InstrumentCount = 1000
};

enum
{
  // Quality runs from 0 to 127 in named steps 32 apart; Max is 127 rather than 128, so any value
  // fits in 7 bits.
  kRenderQuality_Max = 127,
  kRenderQuality_High = 96,
  kRenderQuality_Medium = 64,
  kRenderQuality_Low = 32,
  kRenderQuality_Min = 0
};

// Set through kAudioUnitProperty_MakeConnection on the receiving unit: output bus
// sourceOutputNumber of sourceAudioUnit feeds input bus destInputNumber.
typedef struct AudioUnitConnection
{
  AudioUnit sourceAudioUnit;
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
} AudioUnitConnection;

// Set through kAudioUnitProperty_SetRenderCallback; inputProcRefCon comes back as the callback's
// inRefCon.
typedef struct AURenderCallbackStruct
{
  AURenderCallback inputProc;
  void* inputProcRefCon;
} AURenderCallbackStruct;

// -1 and -2: any number; below -2: a total across buses; 0: no such element.
typedef struct AUChannelInfo
{
  // For example {2, 2} is stereo in and out and {1, 2} is mono in, stereo out; SInt16 limits a
  // count to 32767.
  SInt16 inChannels;
  SInt16 outChannels;
} AUChannelInfo;

typedef struct AUPreset
{
  SInt32 presetNumber; // below 0: a user preset
  CFStringRef presetName;
} AUPreset;

// With kAudioUnitParameterUnit_CustomUnit the unit's text comes from the unitName field of
// AudioUnitParameterInfo.
typedef UInt32 AudioUnitParameterUnit;
enum
{
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  kAudioUnitParameterUnit_Percent = 3,
  kAudioUnitParameterUnit_Seconds = 4,
  kAudioUnitParameterUnit_SampleFrames = 5,
  kAudioUnitParameterUnit_Phase = 6,
  kAudioUnitParameterUnit_Rate = 7,
  kAudioUnitParameterUnit_Hertz = 8,
  kAudioUnitParameterUnit_Cents = 9,
  kAudioUnitParameterUnit_RelativeSemiTones = 10,
  kAudioUnitParameterUnit_MIDINoteNumber = 11,
  kAudioUnitParameterUnit_MIDIController = 12,
  kAudioUnitParameterUnit_Decibels = 13,
  kAudioUnitParameterUnit_LinearGain = 14,
  kAudioUnitParameterUnit_Degrees = 15,
  kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
  kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
  kAudioUnitParameterUnit_Pan = 18,
  kAudioUnitParameterUnit_Meters = 19,
  kAudioUnitParameterUnit_AbsoluteCents = 20,
  kAudioUnitParameterUnit_Octaves = 21,
  kAudioUnitParameterUnit_BPM = 22,
  kAudioUnitParameterUnit_Beats = 23,
  kAudioUnitParameterUnit_Milliseconds = 24,
  kAudioUnitParameterUnit_Ratio = 25,
  kAudioUnitParameterUnit_CustomUnit = 26
};

typedef UInt32 AudioUnitParameterOptions;
// Most flags are single bits, but the display curve is a number in bits 16 to 18 plus the
// logarithmic bit 22, all under DisplayMask (0x470000). Test a curve with (flags & DisplayMask) ==
// DisplayCubed: Cubed is 0x30000, so a plain AND with SquareRoot (0x10000) or Squared (0x20000) is
// also non-zero.
enum
{
  kAudioUnitParameterFlag_CFNameRelease = 1U << 4,
  kAudioUnitParameterFlag_OmitFromPresets = 1U << 13,
  kAudioUnitParameterFlag_PlotHistory = 1U << 14,
  kAudioUnitParameterFlag_MeterReadOnly = 1U << 15,
  kAudioUnitParameterFlag_DisplayMask = (7U << 16) | (1U << 22),
  kAudioUnitParameterFlag_DisplaySquareRoot = 1U << 16,
  kAudioUnitParameterFlag_DisplaySquared = 2U << 16,
  kAudioUnitParameterFlag_DisplayCubed = 3U << 16,
  kAudioUnitParameterFlag_DisplayCubeRoot = 4U << 16,
  kAudioUnitParameterFlag_DisplayExponential = 5U << 16,
  kAudioUnitParameterFlag_HasClump = 1U << 20,
  kAudioUnitParameterFlag_ValuesHaveStrings = 1U << 21,
  kAudioUnitParameterFlag_DisplayLogarithmic = 1U << 22,
  kAudioUnitParameterFlag_IsHighResolution = 1U << 23,
  kAudioUnitParameterFlag_NonRealTime = 1U << 24,
  kAudioUnitParameterFlag_CanRamp = 1U << 25,
  kAudioUnitParameterFlag_ExpertMode = 1U << 26,
  kAudioUnitParameterFlag_HasCFNameString = 1U << 27,
  kAudioUnitParameterFlag_IsGlobalMeta = 1U << 28,
  kAudioUnitParameterFlag_IsElementMeta = 1U << 29,
  kAudioUnitParameterFlag_IsReadable = 1U << 30,
  kAudioUnitParameterFlag_IsWritable = 1U << 31,
  // HasName is another name for bit 21, ValuesHaveStrings, not a separate flag.
  kAudioUnitParameterFlag_HasName = kAudioUnitParameterFlag_ValuesHaveStrings
};

enum
{
  // clumpID is meaningful only when kAudioUnitParameterFlag_HasClump is set in flags.
  kAudioUnitClumpID_System = 0
};

typedef struct AudioUnitParameterInfo
{
  // A fixed 52-byte C string; with kAudioUnitParameterFlag_HasCFNameString the name is also in
  // cfNameString, and kAudioUnitParameterFlag_CFNameRelease tells the receiver to release that
  // string.
  char name[52];
  CFStringRef unitName;
  UInt32 clumpID;
  CFStringRef cfNameString;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  AudioUnitParameterOptions flags;
} AudioUnitParameterInfo;

// One class name follows per view factory; the property size is 8 + 8 n bytes.
typedef struct AudioUnitCocoaViewInfo
{
  CFURLRef mCocoaAUViewBundleLocation;
  // Declared with one slot, so sizeof leaves room for one class; a host reads n as (size - 8) / 8,
  // so a 24-byte value holds 2 class names.
  CFStringRef mCocoaAUViewClass[1];
} AudioUnitCocoaViewInfo;

// Host callbacks: every out-pointer may be NULL; call only from within render.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
// The time signature's numerator is a Float32, while its denominator is a UInt32.
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
// Same as GetTransportState with outIsRecording added after outIsPlaying; the other arguments keep
// their order.
typedef OSStatus (*HostCallback_GetTransportState2)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outIsRecording,
                                                    Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine,
                                                    Boolean* outIsCycling, Float64* outCycleStartBeat,
                                                    Float64* outCycleEndBeat);

// hostUserData is passed back as inHostUserData to each procedure; a host hands this record over
// through kAudioUnitProperty_HostCallbacks.
typedef struct HostCallbackInfo
{
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
  HostCallback_GetTransportState2 transportStateProc2;
} HostCallbackInfo;

enum
{
  // Any other inDesiredLength, such as 4, asks for a name cut to at most that many characters.
  kAudioUnitParameterName_Full = -1
};

typedef struct AudioUnitParameterNameInfo
{
  AudioUnitParameterID inID;
  SInt32 inDesiredLength; // kAudioUnitParameterName_Full for the whole name
  CFStringRef outName;
} AudioUnitParameterNameInfo;
// The same record serves kAudioUnitProperty_ParameterIDName under this second name.
typedef AudioUnitParameterNameInfo AudioUnitParameterIDName;

typedef struct AudioUnitParameterStringFromValue
{
  AudioUnitParameterID inParamID;
  const AudioUnitParameterValue* inValue; // NULL: the current value
  CFStringRef outString;                  // NULL: no special text for the value
} AudioUnitParameterStringFromValue;

typedef struct AudioUnitParameterValueFromString
{
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
} AudioUnitParameterValueFromString;

typedef struct AUHostVersionIdentifier
{
  CFStringRef hostName;
  UInt32 hostVersion;
} AUHostVersionIdentifier;

// Four bytes in memory order nonRelRev, stage, minorAndBugRev, majorRev, so majorRev is the last
// byte.
typedef struct AUNumVersion
{
  UInt8 nonRelRev;
  UInt8 stage;
  UInt8 minorAndBugRev;
  UInt8 majorRev;
} AUNumVersion;

// Same size as AUHostVersionIdentifier: the version is four separate bytes here instead of a
// UInt32, at offset 8, and padding fills out to 16.
typedef struct AUHostIdentifier
{
  CFStringRef hostName;
  AUNumVersion hostVersion;
} AUHostIdentifier;

// Only declared: the callback takes it by pointer, so its layout is not needed here.
struct MIDIPacketList;
// Packet time stamps are sample offsets from the render time stamp.
typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp, UInt32 midiOutNum,
                                         const struct MIDIPacketList* pktlist);

// Set through kAudioUnitProperty_MIDIOutputCallback; userData comes back as the callback's first
// argument.
typedef struct AUMIDIOutputCallbackStruct
{
  AUMIDIOutputCallback midiOutputCallback;
  void* userData;
} AUMIDIOutputCallbackStruct;

// ClassInfo dictionary keys.
#define kAUPresetVersionKey "version"
// Each key is a plain C string literal; wrap it in CFSTR to look it up in a ClassInfo
// CFDictionary.
#define kAUPresetTypeKey "type"
#define kAUPresetSubtypeKey "subtype"
#define kAUPresetManufacturerKey "manufacturer"
#define kAUPresetDataKey "data"
#define kAUPresetNameKey "name"
#define kAUPresetNumberKey "preset-number"
#define kAUPresetRenderQualityKey "render-quality"
#define kAUPresetCPULoadKey "cpu-load"
#define kAUPresetElementNameKey "element-name"
#define kAUPresetExternalFileRefs "file-references"
#define kAUPresetPartKey "part"
#define kAUPresetVSTDataKey "vstdata"
#define kAUPresetVSTPresetKey "vstpreset"
#define kAUPresetMASDataKey "masdata"

// An 8-byte pointer, then two UInt32 fields at 8 and 12, for exactly 16 bytes with no padding.
static_assert(sizeof(AudioUnitConnection) == 16 && offsetof(AudioUnitConnection, destInputNumber) == 12,
              "AudioUnitConnection layout");
static_assert(sizeof(AURenderCallbackStruct) == 16, "AURenderCallbackStruct layout");
// Two SInt16 counts, so a table of n entries is 4n bytes with no padding.
static_assert(sizeof(AUChannelInfo) == 4 && alignof(AUChannelInfo) == 2, "AUChannelInfo layout");
// The 4-byte presetNumber is padded to 8, so presetName lands on its pointer alignment.
static_assert(sizeof(AUPreset) == 16 && offsetof(AUPreset, presetName) == 8, "AUPreset layout");
// The 52-byte name is padded to 56 for unitName; clumpID at 64 is padded to 72 for cfNameString;
// unit and the three values fill 80 to 95; flags at 96 ends at 100, rounded up to 104 by 8-byte
// alignment.
static_assert(sizeof(AudioUnitParameterInfo) == 104, "AudioUnitParameterInfo layout");
static_assert(offsetof(AudioUnitParameterInfo, unitName) == 56 &&
                  offsetof(AudioUnitParameterInfo, clumpID) == 64 &&
                  offsetof(AudioUnitParameterInfo, cfNameString) == 72 &&
                  offsetof(AudioUnitParameterInfo, unit) == 80 &&
                  offsetof(AudioUnitParameterInfo, flags) == 96,
              "AudioUnitParameterInfo layout");
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16 &&
                  offsetof(AudioUnitCocoaViewInfo, mCocoaAUViewClass) == 8,
              "AudioUnitCocoaViewInfo layout");
static_assert(sizeof(HostCallbackInfo) == 40 && offsetof(HostCallbackInfo, transportStateProc2) == 32,
              "HostCallbackInfo layout");
// inID and inDesiredLength fill the first 8 bytes, so outName needs no padding.
static_assert(sizeof(AudioUnitParameterNameInfo) == 16 && offsetof(AudioUnitParameterNameInfo, outName) == 8,
              "AudioUnitParameterNameInfo layout");
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24 &&
                  offsetof(AudioUnitParameterStringFromValue, inValue) == 8 &&
                  offsetof(AudioUnitParameterStringFromValue, outString) == 16,
              "AudioUnitParameterStringFromValue layout");
// outValue at 16 ends at 20, and the size rounds up to 24 for the pointer's alignment.
static_assert(sizeof(AudioUnitParameterValueFromString) == 24 &&
                  offsetof(AudioUnitParameterValueFromString, inString) == 8 &&
                  offsetof(AudioUnitParameterValueFromString, outValue) == 16,
              "AudioUnitParameterValueFromString layout");
// hostVersion at 8 ends at 12, and the size rounds up to 16 for the pointer's alignment.
static_assert(sizeof(AUHostVersionIdentifier) == 16 && offsetof(AUHostVersionIdentifier, hostVersion) == 8,
              "AUHostVersionIdentifier layout");
static_assert(sizeof(AUHostIdentifier) == 16 && offsetof(AUHostIdentifier, hostVersion) == 8,
              "AUHostIdentifier layout");
static_assert(sizeof(AUMIDIOutputCallbackStruct) == 16, "AUMIDIOutputCallbackStruct layout");

CF_EXTERN_C_END
