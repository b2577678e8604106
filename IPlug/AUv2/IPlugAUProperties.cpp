// Properties and parameters: the tables of readable and writable properties, parameter information,
// parameter calls and the notifications towards the host.

#include "IPlugAU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "CFStringConversion.h"
#include "IPlugUtilities.h"

namespace iplug
{
namespace
{
/** One property read: the size and writability to report and, when the host asked for the data, its
 *  buffer and the number of bytes that buffer holds. Nothing is ever written past that number. */
class PropertyReply
{
public:
  // Keeps pointers to the host's size, writability and data arguments. The capacity is read from
  // *size only when data is given, because an info call passes no buffer and its size slot is only
  // written. A read with a 4-byte buffer, for example, gets capacity 4, so any value larger than
  // that is refused instead of copied.
  PropertyReply(UInt32* size, Boolean* writable, void* data)
      : mSize(size), mWritable(writable), mData(data), mCapacity(data ? *size : 0)
  {
  }

  void SetWritable(bool writable) { *mWritable = writable; }
  bool WantsData() const { return mData != nullptr; }

  /** The size of a property whose data is never written. */
  OSStatus SizeOnly(UInt32 size)
  {
    *mSize = size;
    return noErr;
  }

  /** A property the host sets but cannot read: the info call gets its size; a read is refused and
   *  changes nothing, so that a success always means the value was written. */
  OSStatus WriteOnly(UInt32 size) { return mData ? kAudioUnitErr_InvalidProperty : SizeOnly(size); }

  /** A property asked for in a scope where it cannot be read: the info call gets its size; a read is
   *  refused and changes nothing. */
  OSStatus OutOfScope(UInt32 size) { return mData ? kAudioUnitErr_InvalidScope : SizeOnly(size); }

  // Copies a ready value through Produce. On an info call the lambda never runs and only the size
  // is reported. A Float64 into an 8-byte buffer copies all eight bytes.
  template <class T> OSStatus Put(const T& value)
  {
    return Produce<T>(
        [&](T& out)
        {
          out = value;
          return noErr;
        });
  }

  /** `make(T&)` runs only when the data is wanted and fits, so no object is created for nothing. */
  template <class T, class F> OSStatus Produce(F&& make)
  {
    // Fits sets *mSize in both cases. It returns false with noErr for a size request, so the
    // caller returns success without building anything. It returns false with an error when the
    // host's buffer is too short.
    OSStatus status = noErr;
    if (!Fits(sizeof(T), status))
      return status;
    // Value-initialised so fields the maker leaves alone are zero rather than stack contents when
    // copied out.
    T value{};
    status = make(value);
    // Only a successful maker reaches the host's buffer; on failure the buffer keeps whatever the
    // host put there.
    if (status == noErr)
      std::memcpy(mData, &value, sizeof(T));
    return status;
  }

  /** Request records the host fills in and the unit completes. */
  template <class T, class F> OSStatus Exchange(F&& complete)
  {
    // Unlike Produce, the record starts as the host's own bytes, because fields such as inParamID
    // or mFrames are inputs the completer needs.
    OSStatus status = noErr;
    if (!Fits(sizeof(T), status))
      return status;
    T record;
    // The buffer is known to hold at least sizeof(T) bytes here, since Fits checked the capacity
    // against it.
    std::memcpy(&record, mData, sizeof(T));
    status = complete(record);
    // Writing back only on success leaves the host's record as it sent it when the completer
    // fails.
    if (status == noErr)
      std::memcpy(mData, &record, sizeof(T));
    return status;
  }

  // Reports count * sizeof(T) as the size. The fill callback runs only when a buffer is present
  // and big enough. With count 3 and 4-byte IDs, the size is 12 and twelve bytes are copied.
  template <class T, class F> OSStatus PutArray(int count, F&& fill)
  {
    OSStatus status = noErr;
    if (!Fits(static_cast<UInt32>(count * sizeof(T)), status))
      return status;
    // Filled in a local vector first, so fill can write every element before anything reaches the
    // host's buffer.
    std::vector<T> values(static_cast<size_t>(count));
    fill(values.data());
    // A zero count reports size 0 and copies nothing.
    if (count > 0)
      std::memcpy(mData, values.data(), values.size() * sizeof(T));
    return noErr;
  }

private:
  // Sets the size. True when data is to be written now; false for a size request, or with
  // status set when the host's buffer is too small.
  bool Fits(UInt32 size, OSStatus& status)
  {
    status = noErr;
    // A size request (mData null) always passes. Only a read whose buffer is shorter than the
    // value is refused, and *mSize is then left as the host set it.
    if (mData && mCapacity < size)
    {
      status = kAudioUnitErr_InvalidPropertyValue;
      return false;
    }
    *mSize = size;
    // True only for a real read, which tells Produce, Exchange and PutArray to build and copy the
    // value.
    return mData != nullptr;
  }

  // All four point into or mirror the caller's arguments, so a reply must not outlive the
  // GetProperty call that made it.
  UInt32* mSize;
  Boolean* mWritable;
  void* mData;
  UInt32 mCapacity;
};

// Maps a boolean outcome onto the OSStatus convention, noErr for success.
OSStatus OkOr(bool ok, OSStatus failure)
{
  return ok ? OSStatus{noErr} : failure;
}

// Reads a property value the host writes; false when its data is missing or too short.
template <class T> bool ReadValue(const UInt32* size, const void* data, T& value, UInt32 minSize = sizeof(T))
{
  // A missing pointer or fewer than minSize bytes is refused. With minSize below sizeof(T), a
  // shorter input is accepted and the missing tail stays zero from the reset on the next line.
  if (!data || !size || *size < minSize)
    return false;
  value = T{};
  // Never copies more than sizeof(T) bytes, so a host passing a larger buffer has its extra bytes
  // ignored.
  std::memcpy(&value, data, std::min<UInt32>(*size, sizeof(T)));
  return true;
}

AudioUnitParameterUnit AUUnitFor(const IParam& param)
{
  // Indexed by the parameter's unit number: unit 0 maps to Percent and unit 4 to Decibels. The
  // order of this table must match the numbering GetUnit() returns.
  static constexpr AudioUnitParameterUnit UNITS[] = {kAudioUnitParameterUnit_Percent,
                                                     kAudioUnitParameterUnit_Seconds,
                                                     kAudioUnitParameterUnit_Milliseconds,
                                                     kAudioUnitParameterUnit_SampleFrames,
                                                     kAudioUnitParameterUnit_Decibels,
                                                     kAudioUnitParameterUnit_LinearGain,
                                                     kAudioUnitParameterUnit_Pan,
                                                     kAudioUnitParameterUnit_Phase,
                                                     kAudioUnitParameterUnit_Degrees,
                                                     kAudioUnitParameterUnit_Meters,
                                                     kAudioUnitParameterUnit_Rate,
                                                     kAudioUnitParameterUnit_Ratio,
                                                     kAudioUnitParameterUnit_Hertz,
                                                     kAudioUnitParameterUnit_Octaves,
                                                     kAudioUnitParameterUnit_Cents,
                                                     kAudioUnitParameterUnit_AbsoluteCents,
                                                     kAudioUnitParameterUnit_RelativeSemiTones,
                                                     kAudioUnitParameterUnit_MIDINoteNumber,
                                                     kAudioUnitParameterUnit_MIDIController,
                                                     kAudioUnitParameterUnit_BPM,
                                                     kAudioUnitParameterUnit_Beats};
  // The kind takes precedence over the unit. A boolean parameter reports Boolean and integer or
  // enum parameters report Indexed, whatever unit they carry.
  switch (param.GetKind())
  {
  case IParam::kTypeBool:
    return kAudioUnitParameterUnit_Boolean;
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    return kAudioUnitParameterUnit_Indexed;
  default:
    break;
  }
  const int unit = param.GetUnit();
  // A unit outside the table, such as −1, falls through to the label test below.
  if (unit >= 0 && unit < static_cast<int>(std::size(UNITS)))
    return UNITS[unit];
  // A non-empty label becomes a custom unit, whose text FillParameterInfo then sends as unitName.
  // An empty label gives Generic.
  return *param.GetLabel() ? kAudioUnitParameterUnit_CustomUnit : kAudioUnitParameterUnit_Generic;
}

AudioUnitParameterOptions DisplayFlagsFor(IParam::DisplayCurve curve)
{
  // Every curve not listed, such as a linear display, maps to no display flag.
  switch (curve)
  {
  case IParam::kDisplayLog:
    return kAudioUnitParameterFlag_DisplayLogarithmic;
  case IParam::kDisplayExp:
    return kAudioUnitParameterFlag_DisplayExponential;
  case IParam::kDisplaySquared:
    return kAudioUnitParameterFlag_DisplaySquared;
  case IParam::kDisplaySquareRoot:
    return kAudioUnitParameterFlag_DisplaySquareRoot;
  case IParam::kDisplayCubed:
    return kAudioUnitParameterFlag_DisplayCubed;
  case IParam::kDisplayCubeRoot:
    return kAudioUnitParameterFlag_DisplayCubeRoot;
  default:
    return 0;
  }
}

// The sum of a configuration's channel counts in one direction, −1 for a wildcard bus.
SInt16 ChannelInfoCount(const IOConfig& config, ERoute direction)
{
  // A wildcard bus makes the whole direction −1, whatever the other buses hold.
  if (config.ContainsWildcard(direction))
    return -1;
  return static_cast<SInt16>(config.GetTotalNChannels(direction));
}

CFArrayRef CreateDisplayTextArray(const IParam& param)
{
  // The parameter's text count is passed only as a capacity, so the array may end up shorter.
  CFMutableArrayRef texts =
      CFArrayCreateMutable(kCFAllocatorDefault, param.NDisplayTexts(), &kCFTypeArrayCallBacks);
  // The texts check stops the loop at once when the array could not be created; the function then
  // returns null.
  for (int i = 0; texts && i < param.NDisplayTexts(); ++i)
  {
    // A text that fails to convert is skipped, so later entries shift down and indexes no longer
    // match the parameter's text indexes.
    if (CFStringRef text = CreateCFString(param.GetDisplayTextAtIdx(i)))
    {
      CFArrayAppendValue(texts, text);
      // The array retains its values through kCFTypeArrayCallBacks, so the local reference is
      // released right after appending.
      CFRelease(text);
    }
  }
  return texts;
}
} // namespace

OSStatus IPlugAU::GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                              UInt32* size, Boolean* writable, void* data)
{
  // Every case below reports through this one reply. Each case either returns an error before
  // touching the host's buffers or lets the reply write the size and, for reads, the data.
  PropertyReply reply(size, writable, data);
  const bool global = scope == kAudioUnitScope_Global;
  const int nParams = ParamCount();
  switch (propID)
  {
  case kAudioUnitProperty_ClassInfo:
    reply.SetWritable(reply.WantsData());
    return reply.Produce<CFPropertyListRef>([&](CFPropertyListRef& plist) { return GetState(&plist); });
  case kAudioUnitProperty_MakeConnection:
    if (!global && scope != kAudioUnitScope_Input)
      return kAudioUnitErr_InvalidProperty;
    reply.SetWritable(true);
    return reply.WriteOnly(sizeof(AudioUnitConnection));
  case kAudioUnitProperty_SampleRate:
    reply.SetWritable(true);
    return reply.Put<Float64>(SampleRate());
  case kAudioUnitProperty_ParameterList:
    // Outside the global scope the count is 0, so the host sees an empty list of size 0. On the
    // global scope, IDs are simply the indexes 0 to nParams − 1.
    return reply.PutArray<AudioUnitParameterID>(global ? nParams : 0,
                                                [&](AudioUnitParameterID* ids)
                                                {
                                                  for (int i = 0; i < nParams && global; ++i)
                                                    ids[i] = static_cast<AudioUnitParameterID>(i);
                                                });
  case kAudioUnitProperty_ParameterInfo:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    // The element is the parameter ID; the bound check must come first because FillParameterInfo
    // does not check the index.
    if (element >= static_cast<UInt32>(nParams))
      return kAudioUnitErr_InvalidElement;
    return reply.Produce<AudioUnitParameterInfo>(
        [&](AudioUnitParameterInfo& info)
        {
          FillParameterInfo(static_cast<int>(element), info);
          return noErr;
        });
  case kAudioUnitProperty_FastDispatch:
    return kAudioUnitErr_InvalidElement;
  case kAudioUnitProperty_StreamFormat:
  {
    if (!global && scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
      return kAudioUnitErr_InvalidProperty;
    // A null bus means the scope and element name no existing bus, so no format is reported.
    const BusChannels* bus = GetBus(scope, element);
    if (!bus)
      return kAudioUnitErr_InvalidElement;
    reply.SetWritable(true);
    return reply.Put(StreamFormat(*bus));
  }
  case kAudioUnitProperty_ElementCount:
  {
    // The global scope reports a single element and input and output report their bus counts. Any
    // other scope reports 0.
    UInt32 count = global ? 1 : 0;
    if (scope == kAudioUnitScope_Input)
      count = static_cast<UInt32>(mInBuses.GetSize());
    else if (scope == kAudioUnitScope_Output)
      count = static_cast<UInt32>(mOutBuses.GetSize());
    return reply.Put(count);
  }
  case kAudioUnitProperty_Latency:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    // Reported in seconds: 512 samples of latency at 44100 Hz give about 0.0116.
    return reply.Put<Float64>(Latency() / SampleRate());
  case kAudioUnitProperty_SupportedNumChannels:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    // One AUChannelInfo per I/O configuration, filled in the same order as GetIOConfig.
    return reply.PutArray<AUChannelInfo>(NIOConfigs(), [&](AUChannelInfo* info) { FillChannelInfo(info); });
  case kAudioUnitProperty_MaximumFramesPerSlice:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    reply.SetWritable(true);
    return reply.Put<UInt32>(static_cast<UInt32>(BlockSize()));
  case kAudioUnitProperty_ParameterValueStrings:
  {
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    if (element >= static_cast<UInt32>(nParams))
      return kAudioUnitErr_InvalidElement;
    const IParam& param = *ParamAt(static_cast<int>(element));
    // A parameter with no display texts sets the size to 0 yet still returns an error, so both the
    // info call and the read fail.
    if (param.NDisplayTexts() == 0)
    {
      reply.SizeOnly(0);
      return kAudioUnitErr_InvalidProperty;
    }
    return reply.Produce<CFArrayRef>(
        [&](CFArrayRef& texts)
        {
          // The array is created here and handed to the host through the buffer, with nothing kept
          // by the unit.
          texts = CreateDisplayTextArray(param);
          return OkOr(texts != nullptr, coreFoundationUnknownErr);
        });
  }
  case kAudioUnitProperty_AudioChannelLayout:
    return kAudioUnitErr_InvalidPropertyValue;
  case kAudioUnitProperty_TailTime:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    // The tail time is reported as writable only when the effect has a tail; 4410 samples at 44100
    // Hz read as 0.1 s.
    reply.SetWritable(TailSize() > 0);
    return reply.Put<Float64>(TailSize() / SampleRate());
  case kAudioUnitProperty_BypassEffect:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    reply.SetWritable(true);
    return reply.Put<UInt32>(IsBypassed() ? 1 : 0);
  case kAudioUnitProperty_LastRenderError:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    return reply.Put<OSStatus>(noErr);
  case kAudioUnitProperty_SetRenderCallback:
    // The element must name an existing input connection slot, even though the callback itself is
    // only stored by SetProperty.
    if ((!global && scope != kAudioUnitScope_Input) ||
        element >= static_cast<UInt32>(mInBusConnections.GetSize()))
      return kAudioUnitErr_InvalidProperty;
    reply.SetWritable(true);
    return reply.WriteOnly(sizeof(AURenderCallbackStruct));
  case kAudioUnitProperty_FactoryPresets:
    // CopyFactoryPresets builds the array only when a buffer is present; its status becomes the
    // reply's status.
    return reply.Produce<CFArrayRef>([&](CFArrayRef& presets) { return CopyFactoryPresets(&presets); });
  case kAudioUnitProperty_HostCallbacks:
    if (!global)
      return kAudioUnitErr_InvalidProperty;
    reply.SetWritable(true);
    return reply.WriteOnly(sizeof(HostCallbackInfo));
  case kAudioUnitProperty_CurrentPreset:
  case kAudioUnitProperty_PresentPreset:
    reply.SetWritable(true);
    return reply.Produce<AUPreset>(
        [&](AUPreset& preset)
        {
          preset = CurrentPreset();
          return noErr;
        });
  case kAudioUnitProperty_ElementName:
    // The info call learns the size of a CFStringRef but still gets an error; only a read with a
    // buffer can succeed.
    if (!reply.WantsData())
    {
      reply.SizeOnly(sizeof(CFStringRef));
      return kAudioUnitErr_InvalidProperty;
    }
    return reply.Produce<CFStringRef>([&](CFStringRef& name) { return ElementName(scope, element, &name); });
  case kAudioUnitProperty_CocoaUI:
    // Without a UI the property does not exist, so both info and read calls fail before any size
    // is set.
    if (!HasUI())
      return kAudioUnitErr_InvalidProperty;
    return reply.Produce<AudioUnitCocoaViewInfo>([&](AudioUnitCocoaViewInfo& info)
                                                 { return CocoaViewInfo(info); });
  case kAudioUnitProperty_SupportedChannelLayoutTags:
  {
    // Called once with a null buffer to learn the count, then again inside PutArray to fill the
    // tags; both calls must agree on the count.
    const int count = GetChannelLayoutTags(scope, element, nullptr);
    reply.SetWritable(count > 0);
    return reply.PutArray<AudioChannelLayoutTag>(count, [&](AudioChannelLayoutTag* tags)
                                                 { GetChannelLayoutTags(scope, element, tags); });
  }
  case kAudioUnitProperty_ParameterStringFromValue:
    // The size is still reported outside the global scope, so only the read itself is refused.
    if (!global)
      return reply.OutOfScope(sizeof(AudioUnitParameterStringFromValue));
    return reply.Exchange<AudioUnitParameterStringFromValue>([&](AudioUnitParameterStringFromValue& request)
                                                             { return ParameterStringFromValue(request); });
  case kAudioUnitProperty_ParameterIDName:
    if (!global)
      return reply.OutOfScope(sizeof(AudioUnitParameterIDName));
    return reply.Exchange<AudioUnitParameterIDName>([&](AudioUnitParameterIDName& request)
                                                    { return ParameterIDName(request); });
  case kAudioUnitProperty_ParameterClumpName:
    if (!global)
      return reply.OutOfScope(sizeof(AudioUnitParameterNameInfo));
    return reply.Exchange<AudioUnitParameterNameInfo>([&](AudioUnitParameterNameInfo& request)
                                                      { return ParameterClumpName(request); });
  case kAudioUnitProperty_ParameterValueFromString:
    if (!global)
      return reply.OutOfScope(sizeof(AudioUnitParameterValueFromString));
    return reply.Exchange<AudioUnitParameterValueFromString>([&](AudioUnitParameterValueFromString& request)
                                                             { return ParameterValueFromString(request); });
  case kAudioUnitProperty_MIDIOutputCallbackInfo:
    return reply.Produce<CFArrayRef>(
        [&](CFArrayRef& names)
        {
          // A single MIDI output is named here, as a constant string that the array retains.
          const void* name = CFSTR("midiOut");
          names = CFArrayCreate(kCFAllocatorDefault, &name, 1, &kCFTypeArrayCallBacks);
          return OkOr(names != nullptr, coreFoundationUnknownErr);
        });
  case kAudioUnitProperty_MIDIOutputCallback:
    reply.SetWritable(true);
    return reply.WriteOnly(sizeof(AUMIDIOutputCallbackStruct));
  case kAudioUnitProperty_SupportsMPE:
    return reply.Put<UInt32>(DoesMPE() ? 1 : 0);
  case kMusicDeviceProperty_InstrumentCount:
    if (!global || !IsInstrument())
      return kAudioUnitErr_InvalidProperty;
    return reply.Put<UInt32>(1);
  // Returns this object's own address, which lets code in the same process reach the wrapper
  // through the property API.
  case PROPERTY_PLUG_OBJECT:
    return reply.Put<IPlugAU*>(this);
  case kIPlugAUProperty_EditorSnapshot:
    // Offered only on the global scope of a unit with a UI; the host's record supplies mFrames and
    // mScale.
    if (!global || !HasUI())
      return kAudioUnitErr_InvalidProperty;
    return reply.Exchange<IPlugAUEditorSnapshot>([&](IPlugAUEditorSnapshot& request)
                                                 { return EditorSnapshot(request); });
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// The pixels cross to the host as CFData, which it releases; nothing is allocated on failure.
OSStatus IPlugAU::EditorSnapshot(IPlugAUEditorSnapshot& request)
{
  // Cleared before any return, so the record holds a pointer only when CFDataCreate made one.
  request.mPixels = nullptr;
  // The negated range test also refuses NaN, since every comparison with NaN is false: a scale of
  // 2.5 or NaN fails, and 0.5 or 2 passes.
  if (request.mFrames < 1 || !(request.mScale >= 0.5f && request.mScale <= 2.f))
    return kAudioUnitErr_InvalidPropertyValue;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // A failed offscreen render leaves width, height and pixels untouched and is reported as not
  // possible in the current context.
  if (!RenderEditorSnapshot(static_cast<int>(request.mFrames), request.mScale, width, height, rgba))
    return kAudioUnitErr_CannotDoInCurrentContext;
  request.mWidth = static_cast<UInt32>(width);
  request.mHeight = static_cast<UInt32>(height);
  // The bytes are copied into the CFData, so the local vector can go when this method returns.
  request.mPixels = CFDataCreate(kCFAllocatorDefault, rgba.data(), static_cast<CFIndex>(rgba.size()));
  return OkOr(request.mPixels != nullptr, coreFoundationUnknownErr);
}

OSStatus IPlugAU::SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                              UInt32* size, const void* data)
{
  // Listeners for this property are called first, for every write, including writes refused below.
  InformListeners(propID, scope);
  switch (propID)
  {
  case kAudioUnitProperty_ClassInfo:
  {
    CFPropertyListRef plist = nullptr;
    if (!ReadValue(size, data, plist) || !plist)
      return kAudioUnitErr_InvalidPropertyValue;
    return SetState(plist);
  }
  case kAudioUnitProperty_MakeConnection:
  {
    AudioUnitConnection connection;
    if (!ReadValue(size, data, connection))
      return kAudioUnitErr_InvalidPropertyValue;
    return MakeConnection(scope, connection);
  }
  case kAudioUnitProperty_StreamFormat:
  {
    // The last field is optional: hosts may pass the 36 bytes before it.
    AudioStreamBasicDescription format;
    // offsetof(mReserved) is 36, so a 36-byte format is accepted and the zeroed reserved field
    // stays 0. A 40-byte one is copied whole.
    if (!ReadValue(size, data, format, offsetof(AudioStreamBasicDescription, mReserved)))
      return kAudioUnitErr_InvalidPropertyValue;
    return SetStreamFormat(scope, element, format);
  }
  case kAudioUnitProperty_SetRenderCallback:
  {
    AURenderCallbackStruct callback;
    if (!ReadValue(size, data, callback))
      return kAudioUnitErr_InvalidPropertyValue;
    return SetRenderCallback(scope, element, callback);
  }
  case kAudioUnitProperty_MaximumFramesPerSlice:
  {
    UInt32 nFrames = 0;
    if (!ReadValue(size, data, nFrames))
      return kAudioUnitErr_InvalidPropertyValue;
    return SetMaxFramesPerSlice(nFrames);
  }
  default:
    // Properties needing only a stored value go through SetSimpleProperty, which takes the size by
    // value.
    return SetSimpleProperty(propID, scope, *size, data);
  }
}

// The writes that only store a value.
OSStatus IPlugAU::SetSimpleProperty(AudioUnitPropertyID propID, AudioUnitScope scope, UInt32 size,
                                    const void* data)
{
  switch (propID)
  {
  case kAudioUnitProperty_SampleRate:
  {
    Float64 sampleRate = 0.;
    // Zero, negative, infinite and NaN rates are all refused before the effect is told anything.
    if (!ReadValue(&size, data, sampleRate) || !std::isfinite(sampleRate) || sampleRate <= 0.)
      return kAudioUnitErr_InvalidPropertyValue;
    ChangeSampleRate(sampleRate);
    // Runs after the rate is stored, so the effect resets with the new rate.
    OnReset();
    return noErr;
  }
  case kAudioUnitProperty_BypassEffect:
  {
    UInt32 bypass = 0;
    if (!ReadValue(&size, data, bypass))
      return kAudioUnitErr_InvalidPropertyValue;
    // Any non-zero value means bypass, so 2 acts like 1.
    ChangeBypass(bypass != 0);
    // Runs after the new bypass state is stored, so the effect is told it is active exactly when
    // it is no longer bypassed.
    OnActivate(!IsBypassed());
    OnReset();
    return noErr;
  }
  case kAudioUnitProperty_ContextName:
  {
    CFStringRef name = nullptr;
    if (!ReadValue(&size, data, name))
      return kAudioUnitErr_InvalidPropertyValue;
    CFStringToUTF8(name, mTrackName);
    return noErr;
  }
  case kAudioUnitProperty_HostCallbacks:
    if (scope != kAudioUnitScope_Global)
      return kAudioUnitErr_InvalidProperty;
    // Stored as given: later host callbacks use these function pointers directly.
    return OkOr(ReadValue(&size, data, mHostCallbacks), kAudioUnitErr_InvalidPropertyValue);
  case kAudioUnitProperty_CurrentPreset:
  case kAudioUnitProperty_PresentPreset:
  {
    AUPreset preset;
    if (!ReadValue(&size, data, preset))
      return kAudioUnitErr_InvalidPropertyValue;
    // Only the preset number is used; the name in the host's AUPreset is ignored.
    RestorePreset(preset.presetNumber);
    return noErr;
  }
  case kAudioUnitProperty_OfflineRender:
  {
    UInt32 offline = 0;
    if (!ReadValue(&size, data, offline))
      return kAudioUnitErr_InvalidPropertyValue;
    ChangeRenderingOffline(offline != 0);
    return noErr;
  }
  case kAudioUnitProperty_AUHostIdentifier:
  {
    AUHostIdentifier identifier;
    if (!ReadValue(&size, data, identifier))
      return kAudioUnitErr_InvalidPropertyValue;
    // Only the first identifier is kept; once the host is known, later ones are accepted and
    // dropped.
    if (GetHost() == kHostUninit)
    {
      WDL_String name;
      CFStringToUTF8(identifier.hostName, name);
      const AUNumVersion& v = identifier.hostVersion;
      // The version is packed as major << 16, minor << 8 and bugfix in the low byte. Major 2 with
      // minorAndBugRev 0x31 gives 0x20000 + 0x300 + 0x1 = 0x20301.
      SetHost(name.Get(), (v.majorRev << 16) + ((v.minorAndBugRev & 0xF0) << 4) + (v.minorAndBugRev & 0x0F));
    }
    return noErr;
  }
  case kAudioUnitProperty_MIDIOutputCallback:
    // The callback is stored for the effect's MIDI output to use later.
    return OkOr(ReadValue(&size, data, mMidiCallback), kAudioUnitErr_InvalidPropertyValue);
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// Parameter information.

void IPlugAU::FillParameterInfo(int paramIdx, AudioUnitParameterInfo& info)
{
  // The caller has already bound-checked paramIdx; this method dereferences without checking.
  const IParam& param = *ParamAt(paramIdx);
  // Zeroed first, so unitName and clumpID stay empty unless set below.
  info = AudioUnitParameterInfo{};
  info.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable |
               kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_IsHighResolution |
               kAudioUnitParameterFlag_CFNameRelease;
  if (param.GetMeta())
    info.flags |= kAudioUnitParameterFlag_IsElementMeta;
  // A parameter that cannot be automated is marked non-real-time, so hosts do not record its
  // changes.
  if (!param.GetCanAutomate())
    info.flags |= kAudioUnitParameterFlag_NonRealTime;
  if (param.NDisplayTexts() > 0)
    info.flags |= kAudioUnitParameterFlag_ValuesHaveStrings;
  info.flags |= DisplayFlagsFor(param.GetDisplayType());

  info.cfNameString = CreateCFString(param.GetName());
  // The fixed-size C name is filled too, cut to the field's length, for hosts that read it instead
  // of the CFString.
  CopyTruncated(info.name, sizeof(info.name), param.GetName());
  info.unit = AUUnitFor(param);
  if (info.unit == kAudioUnitParameterUnit_CustomUnit)
    info.unitName = CreateCFString(param.GetLabel());

  info.minValue = static_cast<AudioUnitParameterValue>(param.GetMin());
  info.maxValue = static_cast<AudioUnitParameterValue>(param.GetMax());
  info.defaultValue = static_cast<AudioUnitParameterValue>(param.GetDefault());

  // A parameter with an empty group name gets no clump. Otherwise AddParamGroup supplies the clump
  // ID, which ParameterClumpName later resolves back to the name.
  if (*param.GetGroup())
  {
    info.clumpID = static_cast<UInt32>(AddParamGroup(param.GetGroup()));
    info.flags |= kAudioUnitParameterFlag_HasClump;
  }
}

void IPlugAU::FillChannelInfo(AUChannelInfo* info) const
{
  // info must hold NIOConfigs() entries; PutArray sizes it from the same count.
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    info[i].inChannels = ChannelInfoCount(*GetIOConfig(i), kInput);
    info[i].outChannels = ChannelInfoCount(*GetIOConfig(i), kOutput);
  }
}

OSStatus IPlugAU::ParameterStringFromValue(AudioUnitParameterStringFromValue& request) const
{
  // ParamAt yields null for an ID out of range, which is refused as an invalid parameter.
  const IParam* param = ParamAt(static_cast<int>(request.inParamID));
  if (!param)
    return kAudioUnitErr_InvalidParameter;
  // A null value pointer asks for the current value.
  const double value = request.inValue ? *request.inValue : param->CurrentValue();
  WDL_String display;
  // The display text is built for the requested value, not the stored one, so hosts can label
  // values the parameter does not hold.
  param->GetDisplay(value, false, display);
  request.outString = CreateCFString(display.Get());
  return noErr;
}

OSStatus IPlugAU::ParameterIDName(AudioUnitParameterIDName& request) const
{
  const IParam* param = ParamAt(static_cast<int>(request.inID));
  if (!param)
    return kAudioUnitErr_InvalidParameter;
  // A full-length request returns the whole name without truncation.
  if (request.inDesiredLength == kAudioUnitParameterName_Full)
  {
    request.outName = CreateCFString(param->GetName());
    return noErr;
  }
  char name[MAX_PARAM_NAME_LEN];
  // Clamped to 0 … MAX_PARAM_NAME_LEN − 1: a desired length of 4 passes 5 bytes on, one more than
  // the length, and a negative length other than Full passes 1 byte.
  const int length = std::max(0, std::min<int>(request.inDesiredLength, MAX_PARAM_NAME_LEN - 1));
  CopyTruncated(name, static_cast<size_t>(length) + 1, param->GetName());
  request.outName = CreateCFString(name);
  return noErr;
}

OSStatus IPlugAU::ParameterClumpName(AudioUnitParameterNameInfo& request) const
{
  // ID 0 gets PropertyNotInUse; valid IDs run 1 through NParamGroups(), matching the IDs
  // FillParameterInfo hands out.
  if (request.inID < 1)
    return kAudioUnitErr_PropertyNotInUse;
  const char* group = request.inID <= static_cast<UInt32>(NParamGroups())
                          ? GetParamGroupName(static_cast<int>(request.inID))
                          : nullptr;
  if (!group)
    return kAudioUnitErr_InvalidParameter;
  request.outName = CreateCFString(group);
  return noErr;
}

OSStatus IPlugAU::ParameterValueFromString(AudioUnitParameterValueFromString& request) const
{
  const IParam* param = ParamAt(static_cast<int>(request.inParamID));
  if (!param)
    return kAudioUnitErr_InvalidParameter;
  WDL_String text;
  // Text that cannot be converted to UTF-8 is refused, with outValue left as the host sent it.
  if (!CFStringToUTF8(request.inString, text))
    return kAudioUnitErr_InvalidPropertyValue;
  // Parsing follows the parameter's own rules, so a text that parses to the parameter's value
  // range comes back in that range.
  request.outValue = static_cast<AudioUnitParameterValue>(param->StringToValue(text.Get()));
  return noErr;
}

OSStatus IPlugAU::ElementName(AudioUnitScope scope, AudioUnitElement element, CFStringRef* name) const
{
  // Only input and output buses have names; the global scope is refused.
  if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
    return kAudioUnitErr_InvalidScope;
  const ERoute direction = scope == kAudioUnitScope_Input ? kInput : kOutput;
  const int nBuses = (direction == kInput ? mInBuses : mOutBuses).GetSize();
  if (element >= static_cast<UInt32>(nBuses))
    return kAudioUnitErr_InvalidElement;
  WDL_String busName;
  // The bus count is passed along with the index, so the name can depend on how many buses the
  // direction has.
  GetBusName(direction, static_cast<int>(element), nBuses, busName);
  *name = CreateCFString(busName.Get());
  return OkOr(*name != nullptr, coreFoundationUnknownErr);
}

OSStatus IPlugAU::CocoaViewInfo(AudioUnitCocoaViewInfo& info) const
{
  // The view bundle is found from the plug-in's bundle identifier among bundles already loaded in
  // the process.
  CFStringRef bundleID = CreateCFString(GetBundleID());
  CFBundleRef bundle = bundleID ? CFBundleGetBundleWithIdentifier(bundleID) : nullptr;
  // The lookup result does not follow the Copy rule, so only the temporary identifier string is
  // released here.
  if (bundleID)
    CFRelease(bundleID);
  if (!bundle)
    return kAudioUnitErr_InvalidProperty; // without its bundle no host can load the view factory
  // The URL and class name are copied or created for the host, which receives them through the
  // reply.
  info.mCocoaAUViewBundleLocation = CFBundleCopyBundleURL(bundle);
  // Only the first class slot is filled, naming the view factory class.
  info.mCocoaAUViewClass[0] = CreateCFString(mCocoaViewFactoryClassName.Get());
  return noErr;
}

// Parameters.

OSStatus IPlugAU::GetParameter(AudioUnitParameterID paramID, AudioUnitScope scope,
                               AudioUnitParameterValue* value) const
{
  // Checked in order: scope, then ID, then output pointer, so a wrong scope is reported even when
  // the ID is also bad.
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidProperty;
  if (paramID >= static_cast<UInt32>(ParamCount()))
    return kAudioUnitErr_InvalidParameter;
  if (!value)
    return kAudioUnitErr_InvalidPropertyValue;
  *value = static_cast<AudioUnitParameterValue>(ParamAt(static_cast<int>(paramID))->CurrentValue());
  return noErr;
}

// host control or audio thread: no allocation, no lock
OSStatus IPlugAU::SetParameter(AudioUnitParameterID paramID, AudioUnitScope scope,
                               AudioUnitParameterValue value)
{
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidProperty;
  if (paramID >= static_cast<UInt32>(ParamCount()))
    return kAudioUnitErr_InvalidParameter;
  // NaN and infinities are refused; finite values go on without range checks.
  if (!std::isfinite(value))
    return kAudioUnitErr_InvalidParameterValue; // would poison the effect's smoothers for good
  const int paramIdx = static_cast<int>(paramID);
  // The value is stored first, then sent on to the API side, then the effect is told.
  // OnParamChange therefore reads the new value.
  ParamAt(paramIdx)->StoreValue(value);
  SendParameterValueFromAPI(paramIdx, value, false);
  OnParamChange(paramIdx, EParamSource::kHost, -1);
  return noErr;
}

// Immediate events are applied in order; the first refused one stops the list. Ramps are ignored.
OSStatus IPlugAU::ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 nEvents)
{
  // A null list with zero events is accepted and does nothing.
  if (!events && nEvents > 0)
    return kAudioUnitErr_InvalidPropertyValue;
  for (UInt32 i = 0; i < nEvents; ++i)
  {
    const AudioUnitParameterEvent& event = events[i];
    // Only immediate events are applied; ramped events are skipped without error.
    if (event.eventType != kParameterEvent_Immediate)
      continue;
    // Events before the failing one stay applied, since there is no rollback.
    if (const OSStatus status = SetParameter(event.parameter, event.scope, event.eventValues.immediate.value))
      return status;
  }
  return noErr;
}

// Notifications towards the host.

void IPlugAU::InformListeners(AudioUnitPropertyID propID, AudioUnitScope scope)
{
  // Every listener registered for this property is called in registration order, always with
  // element 0.
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i)
  {
    const PropertyListener* listener = mPropertyListeners.Get(i);
    if (listener->mPropID == propID)
      listener->mListenerProc(listener->mProcArgs, mCI, propID, scope, 0);
  }
}

void IPlugAU::SendAUEvent(AudioUnitEventType type, int paramIdx)
{
  // An index with no parameter sends nothing.
  if (!ParamAt(paramIdx))
    return;
  AudioUnitEvent event{};
  event.mEventType = type;
  // Parameter events always name the global scope and element 0, with the parameter index used as
  // the AU parameter ID.
  event.mArgument.mParameter = {mCI, static_cast<AudioUnitParameterID>(paramIdx), kAudioUnitScope_Global, 0};
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void IPlugAU::BeginInformHostOfParamChange(int paramIdx)
{
  // Together with the end event below, this brackets a user gesture so hosts can group the value
  // changes in between.
  SendAUEvent(kAudioUnitEvent_BeginParameterChangeGesture, paramIdx);
}

// The value is not carried: listeners read it back from the unit.
void IPlugAU::InformHostOfParamChange(int paramIdx, double)
{
  SendAUEvent(kAudioUnitEvent_ParameterValueChange, paramIdx);
}

void IPlugAU::EndInformHostOfParamChange(int paramIdx)
{
  SendAUEvent(kAudioUnitEvent_EndParameterChangeGesture, paramIdx);
}

void IPlugAU::InformHostOfPresetChange()
{
  // PresentPreset listeners are notified on the global scope, so hosts reread the current preset.
  InformListeners(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global);
}

void IPlugAU::InformHostOfParameterDetailsChange()
{
  // Both properties are signalled so that hosts reread the parameter list as well as each
  // parameter's info.
  InformListeners(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global);
  InformListeners(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global);
}

void IPlugAU::SetLatency(int samples)
{
  // Latency listeners hear of the change on the global scope; the base class then stores the new
  // sample count.
  InformListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global);
  IPlugProcessor::SetLatency(samples);
}

void IPlugAU::GetTrackName(WDL_String& name)
{
  // Copies the name last stored by a ContextName write; before any such write it is whatever
  // mTrackName started as.
  name.Set(mTrackName.Get());
}
} // namespace iplug
