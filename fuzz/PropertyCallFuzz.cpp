// Every Audio Unit property call a host can make, on a real instance of the effect: a sequence of
// property-info, get and set calls (selector, scope, element, size and bytes decoded from the input),
// parameter calls and life-cycle calls. Every data buffer is exactly the size the call is told and
// ends at a guard page. Pointers inside a property's value are what a host would pass (null, or a live
// object of the right kind), never raw input; objects the unit hands out are released.
// What must hold: a refused set changes nothing the host can read back.

#include <AudioToolbox/AudioToolbox.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzedUnit.h"
#include "GuardedBuffer.h"

namespace
{
// Drives one instance of the effect through up to 64 input-chosen steps, each a property-info
// query, a get, a set, a parameter set or a life-cycle call. PropertyCaller owns the unit, reads
// every choice from the shared input and keeps each CoreFoundation object it creates for a
// property value until it is destroyed. Get and Set size a guarded buffer from the unit's declared
// size and let FillValue fill it from the input, putting host-like pointers or null into the
// pointer slots listed in FIELDS. A refused set is checked by comparing Observe snapshots taken
// before and after; a successful get is followed by ReleaseOut for the objects the unit wrote out.
constexpr AudioUnitPropertyID PLUG_OBJECT = 0xFFFFFF9B; // the wrapper's private property
// Upper bound for a requested slice: LimitSliceSize reduces a frame count modulo MAX_SLICE + 1, so
// it always lands in 0..131072.
constexpr UInt32 MAX_SLICE = 1 << 17;

// PickAddress draws a selector from this list unless the input's 0..15 choice is 0, in which case
// any 32-bit ID is used.
const AudioUnitPropertyID PROPERTIES[] = {
    kAudioUnitProperty_ClassInfo,
    kAudioUnitProperty_MakeConnection,
    kAudioUnitProperty_SampleRate,
    kAudioUnitProperty_ParameterList,
    kAudioUnitProperty_ParameterInfo,
    kAudioUnitProperty_FastDispatch,
    kAudioUnitProperty_StreamFormat,
    kAudioUnitProperty_ElementCount,
    kAudioUnitProperty_Latency,
    kAudioUnitProperty_SupportedNumChannels,
    kAudioUnitProperty_MaximumFramesPerSlice,
    kAudioUnitProperty_ParameterValueStrings,
    kAudioUnitProperty_AudioChannelLayout,
    kAudioUnitProperty_TailTime,
    kAudioUnitProperty_BypassEffect,
    kAudioUnitProperty_LastRenderError,
    kAudioUnitProperty_SetRenderCallback,
    kAudioUnitProperty_FactoryPresets,
    kAudioUnitProperty_ContextName,
    kAudioUnitProperty_HostCallbacks,
    kAudioUnitProperty_CurrentPreset,
    kAudioUnitProperty_ElementName,
    kAudioUnitProperty_CocoaUI,
    kAudioUnitProperty_SupportedChannelLayoutTags,
    kAudioUnitProperty_ParameterStringFromValue,
    kAudioUnitProperty_ParameterIDName,
    kAudioUnitProperty_ParameterClumpName,
    kAudioUnitProperty_PresentPreset,
    kAudioUnitProperty_OfflineRender,
    kAudioUnitProperty_ParameterValueFromString,
    kAudioUnitProperty_AUHostIdentifier,
    kAudioUnitProperty_MIDIOutputCallbackInfo,
    kAudioUnitProperty_MIDIOutputCallback,
    kAudioUnitProperty_SupportsMPE,
    kMusicDeviceProperty_InstrumentCount,
    PLUG_OBJECT,
};

// What a pointer-sized field of a property's value holds.
enum class EField
{
  kNull,         // a pointer the unit stores but this target never lets it call
  kString,       // in: null or a live string
  kClassInfo,    // in: null, a live ClassInfo or an object of another type
  kSourceUnit,   // in: null, another instance, or the unit itself
  kRenderProc,   // in: null or a callback that renders silence
  kMIDIProc,     // in: null or a callback that takes the packets
  kValue,        // in: null or the address of a value
  kOut,          // out: an object the caller releases after a successful get
  kOutIfFlagged, // out: the parameter name, released when the info's flags say so
};

// One pointer-sized slot in a property's value; a property with several such slots has one entry
// per slot.
struct Field
{
  AudioUnitPropertyID mProperty;
  // Byte offset of the pointer inside the value; FillValue and ReleaseOut skip any entry whose
  // offset plus a pointer's size passes the buffer's end, so short buffers are never written or
  // read there.
  size_t mOffset;
  EField mKind;
};

// The table FillValue and ReleaseOut both scan by property ID; an offset of 0 means the value
// itself begins with the pointer, as for ContextName's string.
const Field FIELDS[] = {
    {kAudioUnitProperty_ClassInfo, 0, EField::kClassInfo},
    {kAudioUnitProperty_ClassInfo, 0, EField::kOut},
    {kAudioUnitProperty_MakeConnection, offsetof(AudioUnitConnection, sourceAudioUnit), EField::kSourceUnit},
    {kAudioUnitProperty_SetRenderCallback, offsetof(AURenderCallbackStruct, inputProc), EField::kRenderProc},
    {kAudioUnitProperty_SetRenderCallback, offsetof(AURenderCallbackStruct, inputProcRefCon), EField::kNull},
    {kAudioUnitProperty_ContextName, 0, EField::kString},
    {kAudioUnitProperty_HostCallbacks, offsetof(HostCallbackInfo, beatAndTempoProc), EField::kNull},
    {kAudioUnitProperty_HostCallbacks, offsetof(HostCallbackInfo, musicalTimeLocationProc), EField::kNull},
    {kAudioUnitProperty_HostCallbacks, offsetof(HostCallbackInfo, transportStateProc), EField::kNull},
    {kAudioUnitProperty_HostCallbacks, offsetof(HostCallbackInfo, transportStateProc2), EField::kNull},
    {kAudioUnitProperty_CurrentPreset, offsetof(AUPreset, presetName), EField::kString},
    {kAudioUnitProperty_CurrentPreset, offsetof(AUPreset, presetName), EField::kOut},
    {kAudioUnitProperty_PresentPreset, offsetof(AUPreset, presetName), EField::kString},
    {kAudioUnitProperty_PresentPreset, offsetof(AUPreset, presetName), EField::kOut},
    {kAudioUnitProperty_AUHostIdentifier, offsetof(AUHostIdentifier, hostName), EField::kString},
    {kAudioUnitProperty_MIDIOutputCallback, offsetof(AUMIDIOutputCallbackStruct, midiOutputCallback),
     EField::kMIDIProc},
    {kAudioUnitProperty_MIDIOutputCallback, offsetof(AUMIDIOutputCallbackStruct, userData), EField::kNull},
    {kAudioUnitProperty_ParameterStringFromValue, offsetof(AudioUnitParameterStringFromValue, inValue),
     EField::kValue},
    {kAudioUnitProperty_ParameterStringFromValue, offsetof(AudioUnitParameterStringFromValue, outString),
     EField::kOut},
    {kAudioUnitProperty_ParameterValueFromString, offsetof(AudioUnitParameterValueFromString, inString),
     EField::kString},
    {kAudioUnitProperty_ParameterIDName, offsetof(AudioUnitParameterNameInfo, outName), EField::kOut},
    {kAudioUnitProperty_ParameterClumpName, offsetof(AudioUnitParameterNameInfo, outName), EField::kOut},
    {kAudioUnitProperty_ParameterInfo, offsetof(AudioUnitParameterInfo, cfNameString), EField::kOutIfFlagged},
    {kAudioUnitProperty_ParameterInfo, offsetof(AudioUnitParameterInfo, unitName), EField::kOut},
    {kAudioUnitProperty_ParameterValueStrings, 0, EField::kOut},
    {kAudioUnitProperty_FactoryPresets, 0, EField::kOut},
    {kAudioUnitProperty_ElementName, 0, EField::kOut},
    {kAudioUnitProperty_CocoaUI, offsetof(AudioUnitCocoaViewInfo, mCocoaAUViewBundleLocation), EField::kOut},
    {kAudioUnitProperty_CocoaUI, offsetof(AudioUnitCocoaViewInfo, mCocoaAUViewClass), EField::kOut},
    {kAudioUnitProperty_MIDIOutputCallbackInfo, 0, EField::kOut},
};

// The kinds the unit writes on a get: FillValue sets them to null and ReleaseOut releases what
// ends up there.
bool IsOut(EField kind)
{
  return kind == EField::kOut || kind == EField::kOutIfFlagged;
}

// Render callback handed to the unit through SetRenderCallback: it zeroes each buffer that has
// data for its full byte size, marks the output silent, and copes with a null buffer list or null
// flags.
OSStatus RenderSilence(void*, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32, UInt32,
                       AudioBufferList* data)
{
  for (UInt32 i = 0; data && i < data->mNumberBuffers; ++i)
    if (data->mBuffers[i].mData)
      std::memset(data->mBuffers[i].mData, 0, data->mBuffers[i].mDataByteSize);
  if (flags)
    *flags |= kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

// MIDI output callback that accepts every packet list and does nothing with it.
OSStatus TakeMIDI(void*, const AudioTimeStamp*, UInt32, const MIDIPacketList*)
{
  return noErr;
}

/** What a host can read back of the unit's state: compared around a refused set. */
std::vector<uint8_t> Observe(AudioUnit unit)
{
  std::vector<uint8_t> seen;
  // Records the status of every read, and the value bytes only on success, cut to the size the
  // unit reports, so a change in either the status or the value makes the snapshots differ.
  auto append = [&](AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, size_t size)
  {
    std::vector<uint8_t> value(size);
    UInt32 ioSize = static_cast<UInt32>(size);
    const OSStatus status = AudioUnitGetProperty(unit, id, scope, element, value.data(), &ioSize);
    seen.insert(seen.end(), reinterpret_cast<const uint8_t*>(&status),
                reinterpret_cast<const uint8_t*>(&status) + sizeof(status));
    if (status == noErr)
      seen.insert(seen.end(), value.begin(), value.begin() + ioSize);
  };
  // The state compared: sample rate, element counts and the stream formats of elements 0 and 1 in
  // the input and output scopes, slice size, bypass, latency and tail time.
  append(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, sizeof(Float64));
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
  {
    append(kAudioUnitProperty_ElementCount, scope, 0, sizeof(UInt32));
    for (AudioUnitElement element : {0u, 1u})
      append(kAudioUnitProperty_StreamFormat, scope, element, sizeof(AudioStreamBasicDescription));
  }
  append(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, sizeof(UInt32));
  append(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, sizeof(UInt32));
  append(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, sizeof(Float64));
  append(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, sizeof(Float64));
  // Parameters 0..3 in global scope; the value starts at 0 and is recorded even when the read
  // fails, so a failed read always adds the same bytes.
  for (AudioUnitParameterID id = 0; id < 4; ++id)
  {
    AudioUnitParameterValue value = 0;
    const OSStatus status = AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value);
    seen.insert(seen.end(), reinterpret_cast<const uint8_t*>(&status),
                reinterpret_cast<const uint8_t*>(&status) + sizeof(status));
    seen.insert(seen.end(), reinterpret_cast<const uint8_t*>(&value),
                reinterpret_cast<const uint8_t*>(&value) + sizeof(value));
  }
  return seen;
}

// Holds the unit under test and turns input bytes into host calls on it, one call per Step.
class PropertyCaller
{
public:
  explicit PropertyCaller(FuzzedDataProvider& input) : mInput(input) {}
  // Objects handed to the unit in earlier sets stay alive until here, so a pointer the unit kept
  // from them still refers to a live object in later steps.
  ~PropertyCaller()
  {
    for (CFTypeRef object : mObjects)
      CFRelease(object);
  }
  PropertyCaller(const PropertyCaller&) = delete;
  PropertyCaller& operator=(const PropertyCaller&) = delete;

  void Step()
  {
    // Of the ten choices, two query info, three get, three set, one sets a parameter and one is a
    // life-cycle call.
    switch (mInput.ConsumeIntegralInRange(0, 9))
    {
    case 0:
    case 1:
      return GetInfo();
    case 2:
    case 3:
    case 4:
      return Get();
    case 5:
    case 6:
    case 7:
      return Set();
    case 8:
      return SetParameter();
    default:
      return LifeCycle();
    }
  }

private:
  struct Address
  {
    AudioUnitPropertyID mID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
  };

  // Each of ID, scope and element is an arbitrary 32-bit value when the input's 0..15 choice is 0;
  // otherwise the ID comes from PROPERTIES, the scope from 0..4 and the element from 0..3.
  Address PickAddress()
  {
    Address address{};
    address.mID = mInput.ConsumeIntegralInRange(0, 15) == 0 ? mInput.ConsumeIntegral<AudioUnitPropertyID>()
                                                            : mInput.PickValueInArray(PROPERTIES);
    address.mScope = mInput.ConsumeIntegralInRange(0, 15) == 0
                         ? mInput.ConsumeIntegral<AudioUnitScope>()
                         : mInput.ConsumeIntegralInRange<AudioUnitScope>(0, 4);
    address.mElement = mInput.ConsumeIntegralInRange(0, 15) == 0
                           ? mInput.ConsumeIntegral<AudioUnitElement>()
                           : mInput.ConsumeIntegralInRange<AudioUnitElement>(0, 3);
    return address;
  }

  // Mostly the size the unit declares, give or take a little; sometimes any size.
  size_t PickSize(const Address& address)
  {
    // Starts at 0, so an address the unit gives no size for yields sizes 0..9 or a size from the
    // 0..512 branch.
    UInt32 declared = 0;
    AudioUnitGetPropertyInfo(mUnit.Unit(), address.mID, address.mScope, address.mElement, &declared, nullptr);
    if (mInput.ConsumeIntegralInRange(0, 7) == 0)
      return mInput.ConsumeIntegralInRange<size_t>(0, 512);
    const int delta = mInput.ConsumeIntegralInRange(-9, 9);
    // A negative delta larger than the declared size clamps to 0: declared 4 with delta -6 gives
    // 0, while declared 4 with delta 3 gives 7.
    return delta < 0 && static_cast<UInt32>(-delta) > declared ? 0 : declared + static_cast<size_t>(delta);
  }

  void GetInfo()
  {
    const Address address = PickAddress();
    UInt32 size = 0;
    Boolean writable = false;
    // Either out pointer may be null, as a host may ask for only the size or only the writable
    // flag; the result is not checked.
    AudioUnitGetPropertyInfo(mUnit.Unit(), address.mID, address.mScope, address.mElement,
                             mInput.ConsumeBool() ? &size : nullptr,
                             mInput.ConsumeBool() ? &writable : nullptr);
  }

  void Get()
  {
    const Address address = PickAddress();
    const size_t size = PickSize(address);
    hbfuzz::GuardedBuffer buffer(size);
    FillValue(address.mID, buffer);
    const auto* data = static_cast<const uint8_t*>(buffer.Data());
    const std::vector<uint8_t> before(data, data + size);
    UInt32 ioSize = static_cast<UInt32>(size);
    // When the input's 0..7 choice is 0, the data pointer is null and only the size path of the
    // get runs.
    const bool sizeOnly = mInput.ConsumeIntegralInRange(0, 7) == 0;
    const OSStatus status = AudioUnitGetProperty(mUnit.Unit(), address.mID, address.mScope, address.mElement,
                                                 sizeOnly ? nullptr : buffer.Data(), &ioSize);
    // Nothing is compared or released without a full successful read.
    if (sizeOnly || status != noErr)
      return;
    // Write-only properties answer a read with their size and write nothing.
    FUZZ_CHECK(ioSize <= size || size == 0 || std::memcmp(before.data(), data, size) == 0,
               "a get that reports more bytes than the buffer holds writes none");
    // Only after a successful full get can the out slots hold objects the unit handed over.
    ReleaseOut(address.mID, buffer);
  }

  void Set()
  {
    const Address address = PickAddress();
    const size_t size = PickSize(address);
    hbfuzz::GuardedBuffer buffer(size);
    FillValue(address.mID, buffer);
    const std::vector<uint8_t> before = Observe(mUnit.Unit());
    // When the input's 0..15 choice is 0, a null value is passed with a possibly nonzero size.
    const OSStatus status = AudioUnitSetProperty(
        mUnit.Unit(), address.mID, address.mScope, address.mElement,
        mInput.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : buffer.Data(), static_cast<UInt32>(size));
    // Only refused sets are checked; an accepted one may change any observed value.
    if (status != noErr)
      FUZZ_CHECK(Observe(mUnit.Unit()) == before, "a refused set changes nothing");
  }

  void SetParameter()
  {
    // Parameters 0..3 in scopes 0..2 on element 0, with any float value the input encodes.
    AudioUnitSetParameter(mUnit.Unit(), mInput.ConsumeIntegralInRange<AudioUnitParameterID>(0, 3),
                          mInput.ConsumeIntegralInRange<AudioUnitScope>(0, 2), 0,
                          mInput.ConsumeFloatingPoint<AudioUnitParameterValue>(), 0);
  }

  void LifeCycle()
  {
    // The calls come in any order, so gets and sets run on both initialized and uninitialized
    // units and initialize may repeat.
    switch (mInput.ConsumeIntegralInRange(0, 2))
    {
    case 0:
      AudioUnitInitialize(mUnit.Unit());
      break;
    case 1:
      AudioUnitUninitialize(mUnit.Unit());
      break;
    default:
      AudioUnitReset(mUnit.Unit(), kAudioUnitScope_Global, 0);
      break;
    }
  }

  // The input's bytes, with each pointer field of the property replaced by what a host would pass.
  void FillValue(AudioUnitPropertyID id, const hbfuzz::GuardedBuffer& buffer)
  {
    // The input may run short, leaving fewer bytes than the buffer holds; the memset keeps the
    // rest zero.
    const std::vector<uint8_t> bytes = mInput.ConsumeBytes<uint8_t>(buffer.Size());
    std::memset(buffer.Data(), 0, buffer.Size());
    if (!bytes.empty())
      std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    LimitSliceSize(id, buffer);
    // Out fields start null, so that only what the unit writes there is released.
    for (const Field& field : FIELDS)
      if (field.mProperty == id && field.mOffset + sizeof(void*) <= buffer.Size())
      {
        // PointerFor reads input only for the in kinds; out kinds always start null.
        const void* pointer = IsOut(field.mKind) ? nullptr : PointerFor(field.mKind);
        std::memcpy(static_cast<uint8_t*>(buffer.Data()) + field.mOffset, &pointer, sizeof(pointer));
      }
  }

  // The unit sizes its buffers for the largest slice and zeroes them: slices of millions of frames
  // would only measure the machine's memory.
  static void LimitSliceSize(AudioUnitPropertyID id, const hbfuzz::GuardedBuffer& buffer)
  {
    UInt32 nFrames = 0;
    if (id != kAudioUnitProperty_MaximumFramesPerSlice || buffer.Size() < sizeof(nFrames))
      return;
    std::memcpy(&nFrames, buffer.Data(), sizeof(nFrames));
    // For example, a request of 200000 frames becomes 200000 % 131073 = 68927.
    nFrames %= MAX_SLICE + 1;
    std::memcpy(buffer.Data(), &nFrames, sizeof(nFrames));
  }

  const void* PointerFor(EField kind)
  {
    // A kNull slot is always null; every other in kind is null when the input's 0..3 choice is 0.
    if (kind == EField::kNull || mInput.ConsumeIntegralInRange(0, 3) == 0)
      return nullptr;
    switch (kind)
    {
    case EField::kString:
      return Keep(CFStringCreateWithCString(nullptr, mInput.ConsumeRandomLengthString(40).c_str(),
                                            kCFStringEncodingUTF8));
    case EField::kClassInfo:
      // Either a copy of the unit's own class info or a string, so a ClassInfo set sees a
      // dictionary or an object of another type.
      return mInput.ConsumeBool()
                 ? Keep(mUnit.CopyClassInfo())
                 : Keep(CFStringCreateWithCString(nullptr, "not a dictionary", kCFStringEncodingUTF8));
    case EField::kSourceUnit:
      // Either the separate source instance or the unit itself, making a connection from its own
      // output.
      return mInput.ConsumeBool() ? SourceUnit() : mUnit.Unit();
    case EField::kRenderProc:
      return reinterpret_cast<const void*>(&RenderSilence);
    case EField::kMIDIProc:
      return reinterpret_cast<const void*>(&TakeMIDI);
    default:
      // Each kValue slot points at this one member, so a later fill overwrites the value an
      // earlier pointer sees.
      mValue = mInput.ConsumeFloatingPoint<AudioUnitParameterValue>();
      return &mValue;
    }
  }

  // Records the object for release in the destructor; a null result is returned but not recorded.
  const void* Keep(CFTypeRef object)
  {
    if (object)
      mObjects.push_back(object);
    return object;
  }

  // One source unit per process, made on first use and shared by every run, so connections always
  // name a live instance.
  static AudioUnit SourceUnit()
  {
    static hbfuzz::FuzzedUnit source;
    return source.Unit();
  }

  // Releases the objects the unit wrote into the property's out slots, skipping those left null.
  void ReleaseOut(AudioUnitPropertyID id, const hbfuzz::GuardedBuffer& buffer) const
  {
    for (const Field& field : FIELDS)
    {
      if (field.mProperty != id || !IsOut(field.mKind) || field.mOffset + sizeof(void*) > buffer.Size())
        continue;
      // The parameter's name is released only when the info's flags hand its ownership to the
      // caller.
      if (field.mKind == EField::kOutIfFlagged && !ParameterNameReleased(buffer))
        continue;
      CFTypeRef object = nullptr;
      std::memcpy(&object, static_cast<const uint8_t*>(buffer.Data()) + field.mOffset, sizeof(object));
      if (object)
        CFRelease(object);
    }
  }

  // Reads the flags field of the parameter info the unit just wrote.
  static bool ParameterNameReleased(const hbfuzz::GuardedBuffer& buffer)
  {
    AudioUnitParameterOptions flags = 0;
    std::memcpy(&flags, static_cast<const uint8_t*>(buffer.Data()) + offsetof(AudioUnitParameterInfo, flags),
                sizeof(flags));
    return flags & kAudioUnitParameterFlag_CFNameRelease;
  }

  FuzzedDataProvider& mInput;
  // The instance under test, created with the caller and used by every step.
  hbfuzz::FuzzedUnit mUnit;
  std::vector<CFTypeRef> mObjects;
  // Storage that kValue slots point at.
  AudioUnitParameterValue mValue = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  PropertyCaller caller(input);
  // At most 64 steps, and fewer when the input runs out; the caller's destructor then releases
  // every kept object.
  for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i)
    caller.Step();
  return 0;
}
