// Entry and dispatch: construction, the selector tables of both entries, lifecycle selectors and the
// listener and render-notification lists.

#include "IPlugAU.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "CFStringConversion.h"

namespace iplug
{
namespace
{
// The block size the constructor gives both the processor and the scratch buffers before any host
// call has arrived.
constexpr int DEFAULT_BLOCK_SIZE = 512;

// Runs a host call, turning anything thrown into a status so that nothing crosses the C ABI.
template <class F> OSStatus Guarded(F&& call) noexcept
{
  // A status returned by the call passes through unchanged; only a throw is replaced, bad_alloc by
  // kAudio_MemFullError and anything else by kAudio_ParamError, so no exception from the call
  // reaches the noexcept boundary.
  try
  {
    return call();
  }
  catch (const std::bad_alloc&)
  {
    return kAudio_MemFullError;
  }
  catch (...)
  {
    return kAudio_ParamError;
  }
}

// The result hides the real signature, so a caller must cast it back to that exact function type
// before calling it; calling through a mismatched function type is undefined.
template <class F> AudioComponentMethod AsMethod(F* function) noexcept
{
  // Through the generic function pointer type, which every function pointer converts to and back.
  return reinterpret_cast<AudioComponentMethod>(reinterpret_cast<void (*)()>(function));
}

// Argument i (0-based) of a call through the older entry: slot i + 1 of the argument block, each
// slot a long; slot 0 holds the component instance.
template <class T> T Arg(const ComponentParameters* params, int i) noexcept
{
  // Every slot is sizeof(long) bytes, so a wider type could not be read from a single slot.
  static_assert(sizeof(T) <= sizeof(long), "every argument fits a slot");
  const char* slots = reinterpret_cast<const char*>(params) + offsetof(ComponentParameters, params);
  T value{};
  // memcpy reads the first sizeof(T) bytes of the slot without assuming alignment or aliasing; for
  // example, Arg<UInt32>(p, 2) reads 4 bytes from slot 3, which is 24 bytes into the argument area
  // when long is 8 bytes.
  std::memcpy(&value, slots + static_cast<size_t>(i + 1) * sizeof(long), sizeof(T));
  return value;
}

ComponentInstance InstanceArg(const ComponentParameters* params) noexcept
{
  // Index −1 maps to slot 0, where the component instance is stored.
  return Arg<ComponentInstance>(params, -1);
}

// Whether the older entry serves selector 1 … 17 (8, 12 and 13 are not).
bool CanDoSelector(SInt16 selector) noexcept
{
  // Entry selector − 1 answers for that selector, so selector 8 reads CAN_DO[7], which is false;
  // selector 0, negative selectors and anything above 17 are rejected before indexing.
  static constexpr bool CAN_DO[17] = {true, true, true,  true,  true, true, true, false, true,
                                      true, true, false, false, true, true, true, true};
  return selector >= 1 && selector <= 17 && CAN_DO[selector - 1];
}

void Zero(IPlugAU::InputBusConnection& connection)
{
  // Assigning a default-constructed value restores every member initializer: null pointers, bus 0
  // and kNotConnected.
  connection = IPlugAU::InputBusConnection{};
}
} // namespace

IPlugAU::IPlugAU(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIAU), IPlugProcessor(config, kAPIAU),
      mCocoaViewFactoryClassName(info.mCocoaViewFactoryClassName.Get())
{
  // CreateBuses must come first, since it fills the bus and connection lists, which stay empty
  // until then.
  CreateBuses();
  AssessInputConnections();
  SetBlockSize(DEFAULT_BLOCK_SIZE);
  ResizeScratchBuffers(DEFAULT_BLOCK_SIZE);
  CreateTimer();
}

IPlugAU::~IPlugAU()
{
  // Empty(true) deletes each element as well as emptying the list; all five lists own their
  // entries, each of which was allocated with new.
  mRenderNotify.Empty(true);
  mInBuses.Empty(true);
  mOutBuses.Empty(true);
  mInBusConnections.Empty(true);
  mPropertyListeners.Empty(true);
}

void IPlugAU::CreateBuses()
{
  int nInBuses = MaxNBuses(kInput);
  // A single input bus declaring zero channels is treated as no input buses, so no input
  // BusChannels and no connection record are created.
  if (nInBuses == 1 && MaxNChannelsForBus(kInput, 0) == 0)
    nInBuses = 0; // an instrument-style configuration without inputs
  const int nBuses[2] = {nInBuses, MaxNBuses(kOutput)};
  WDL_PtrList<BusChannels>* lists[2] = {&mInBuses, &mOutBuses};
  // The direction doubles as the index into nBuses and lists, so the loop relies on kInput being 0
  // and kOutput being 1.
  for (ERoute direction : {kInput, kOutput})
  {
    int startIdx = 0;
    for (int i = 0; i < nBuses[direction]; ++i)
    {
      auto* bus = lists[direction]->Add(new BusChannels);
      // std::abs makes a negative declared count count by its magnitude, so the start indices
      // never decrease.
      bus->mNPlugChannels = std::abs(MaxNChannelsForBus(direction, i));
      // Each bus's channels follow those of the previous bus: with widths 2, 2 and 1, the start
      // indices are 0, 2 and 4.
      bus->mPlugChannelStartIdx = startIdx;
      startIdx += bus->mNPlugChannels;
    }
  }
  // One connection record is made per input bus, index-aligned with mInBuses; ClearConnections
  // reads both lists with the same index.
  for (int i = 0; i < nInBuses; ++i)
    mInBusConnections.Add(new InputBusConnection);
}

IPlugAU* IPlugAU::FromInstance(void* instance) noexcept
{
  // The object sits a fixed INSTANCE_HEADER_SIZE bytes after the record, so a record at address A
  // holds its object at A + 64.
  return reinterpret_cast<IPlugAU*>(static_cast<char*>(instance) + INSTANCE_HEADER_SIZE);
}

AudioComponentMethod IPlugAU::MethodForSelector(SInt16 selector, bool doesMidiIn) noexcept
{
  // A null return tells the caller the selector is not served; the two MIDI selectors are refused
  // when doesMidiIn is false.
  switch (selector)
  {
  case kAudioUnitInitializeSelect:
    return AsMethod(&AUMethodInitialize);
  case kAudioUnitUninitializeSelect:
    return AsMethod(&AUMethodUninitialize);
  case kAudioUnitGetPropertyInfoSelect:
    return AsMethod(&AUMethodGetPropertyInfo);
  case kAudioUnitGetPropertySelect:
    return AsMethod(&AUMethodGetProperty);
  case kAudioUnitSetPropertySelect:
    return AsMethod(&AUMethodSetProperty);
  case kAudioUnitGetParameterSelect:
    return AsMethod(&AUMethodGetParameter);
  case kAudioUnitSetParameterSelect:
    return AsMethod(&AUMethodSetParameter);
  case kAudioUnitResetSelect:
    return AsMethod(&AUMethodReset);
  case kAudioUnitAddPropertyListenerSelect:
    return AsMethod(&AUMethodAddPropertyListener);
  case kAudioUnitRemovePropertyListenerSelect:
    return AsMethod(&AUMethodRemovePropertyListener);
  case kAudioUnitRenderSelect:
    return AsMethod(&AUMethodRender);
  case kAudioUnitAddRenderNotifySelect:
    return AsMethod(&AUMethodAddRenderNotify);
  case kAudioUnitRemoveRenderNotifySelect:
    return AsMethod(&AUMethodRemoveRenderNotify);
  case kAudioUnitScheduleParametersSelect:
    return AsMethod(&AUMethodScheduleParameters);
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return AsMethod(&AUMethodRemovePropertyListenerWithUserData);
  case kMusicDeviceMIDIEventSelect:
    return doesMidiIn ? AsMethod(&AUMethodMIDIEvent) : nullptr;
  case kMusicDeviceSysExSelect:
    return doesMidiIn ? AsMethod(&AUMethodSysEx) : nullptr;
  default:
    return nullptr;
  }
}

// The Lookup methods: the instance record comes first; the object sits behind its header.

OSStatus IPlugAU::AUMethodInitialize(void* self) noexcept
{
  // Each Lookup method recovers the object from the record and runs its member inside Guarded, so
  // a throw becomes a status while the member's own status is returned as is.
  return Guarded([&] { return FromInstance(self)->DoInitialize(); });
}

OSStatus IPlugAU::AUMethodUninitialize(void* self) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoUninitialize(); });
}

OSStatus IPlugAU::AUMethodGetPropertyInfo(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                          AudioUnitElement element, UInt32* size, Boolean* writable) noexcept
{
  return Guarded([&]
                 { return FromInstance(self)->DoGetPropertyInfo(propID, scope, element, size, writable); });
}

OSStatus IPlugAU::AUMethodGetProperty(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                      AudioUnitElement element, void* data, UInt32* size) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoGetProperty(propID, scope, element, data, size); });
}

OSStatus IPlugAU::AUMethodSetProperty(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                      AudioUnitElement element, const void* data, UInt32 size) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoSetProperty(propID, scope, element, data, size); });
}

OSStatus IPlugAU::AUMethodGetParameter(void* self, AudioUnitParameterID paramID, AudioUnitScope scope,
                                       AudioUnitElement, AudioUnitParameterValue* value) noexcept
{
  // The element is not passed on; parameters are addressed by ID and scope only.
  return Guarded([&] { return FromInstance(self)->GetParameter(paramID, scope, value); });
}

OSStatus IPlugAU::AUMethodSetParameter(void* self, AudioUnitParameterID paramID, AudioUnitScope scope,
                                       AudioUnitElement, AudioUnitParameterValue value, UInt32) noexcept
{
  // Neither the element nor the buffer offset is passed on; only the ID, scope and value reach
  // SetParameter.
  return Guarded([&] { return FromInstance(self)->SetParameter(paramID, scope, value); });
}

OSStatus IPlugAU::AUMethodReset(void* self, AudioUnitScope, AudioUnitElement) noexcept
{
  // Scope and element are dropped, so DoReset acts on the whole unit.
  return Guarded([&] { return FromInstance(self)->DoReset(); });
}

OSStatus IPlugAU::AUMethodAddPropertyListener(void* self, AudioUnitPropertyID propID,
                                              AudioUnitPropertyListenerProc proc, void* userData) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoAddPropertyListener(propID, proc, userData); });
}

OSStatus IPlugAU::AUMethodRemovePropertyListener(void* self, AudioUnitPropertyID propID,
                                                 AudioUnitPropertyListenerProc proc) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoRemovePropertyListener(propID, proc); });
}

OSStatus IPlugAU::AUMethodRemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID propID,
                                                             AudioUnitPropertyListenerProc proc,
                                                             void* userData) noexcept
{
  return Guarded(
      [&] { return FromInstance(self)->DoRemovePropertyListenerWithUserData(propID, proc, userData); });
}

// audio thread: no allocation, no lock
OSStatus IPlugAU::AUMethodRender(void* self, AudioUnitRenderActionFlags* flags,
                                 const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                                 AudioBufferList* bufferList) noexcept
{
  // RenderProc is itself declared noexcept and is called directly, without Guarded.
  return RenderProc(FromInstance(self), flags, timeStamp, outputBusIdx, nFrames, bufferList);
}

OSStatus IPlugAU::AUMethodAddRenderNotify(void* self, AURenderCallback proc, void* refCon) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoAddRenderNotify(proc, refCon); });
}

OSStatus IPlugAU::AUMethodRemoveRenderNotify(void* self, AURenderCallback proc, void*) noexcept
{
  // The refCon is not compared, so the first notification with this proc is removed whatever its
  // refCon.
  return Guarded([&] { return FromInstance(self)->DoRemoveRenderNotify(proc); });
}

OSStatus IPlugAU::AUMethodScheduleParameters(void* self, const AudioUnitParameterEvent* events,
                                             UInt32 nEvents) noexcept
{
  return Guarded([&] { return FromInstance(self)->ScheduleParameters(events, nEvents); });
}

OSStatus IPlugAU::AUMethodMIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2,
                                    UInt32 offsetSampleFrame) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoMIDIEvent(status, data1, data2, offsetSampleFrame); });
}

OSStatus IPlugAU::AUMethodSysEx(void* self, const UInt8* data, UInt32 length) noexcept
{
  return Guarded([&] { return FromInstance(self)->DoSysEx(data, length); });
}

// The older entry.

ComponentResult IPlugAU::IPlugAUEntry(ComponentParameters* params, void* plug, MakePlugFunc makePlug) noexcept
{
  // A null block is answered before anything reads it.
  if (!params)
    return badComponentSelector;
  return Guarded(
      [&]() -> OSStatus
      {
        if (params->what == kComponentOpenSelect)
        {
          // The factory builds the object in new storage; without a factory, or when it returns
          // null, opening reports kAudio_MemFullError.
          IPlugAU* made = makePlug ? makePlug(nullptr) : nullptr;
          if (!made)
            return kAudio_MemFullError;
          made->PruneUninitializedPresets();
          // The object is given its instance and stored as that instance's storage, which later
          // calls pass back as plug.
          made->SetComponentInstance(InstanceArg(params));
          SetComponentInstanceStorage(InstanceArg(params), reinterpret_cast<Handle>(made));
          return noErr;
        }
        auto* self = static_cast<IPlugAU*>(plug);
        if (!self)
          return badComponentInstance;
        // Selectors at or above kMusicDeviceRange go to the music-device dispatcher, and all lower
        // ones go to the component dispatcher.
        return params->what >= kMusicDeviceRange ? DispatchMusicDeviceSelector(self, params)
                                                 : DispatchComponentSelector(self, params);
      });
}

ComponentResult IPlugAU::DispatchComponentSelector(IPlugAU* plug, ComponentParameters* params) noexcept
{
  const ComponentParameters* p = params;
  return Guarded(
      [&]() -> OSStatus
      {
        switch (params->what)
        {
        // Connections are cleared before the object is destroyed; plug dangles afterwards, so
        // nothing may use it after this case.
        case kComponentCloseSelect:
          plug->ClearConnections();
          delete plug;
          return noErr;
        case kComponentCanDoSelect:
          // CanDo answers with 1 or 0 as the result itself, not as a status.
          return CanDoSelector(Arg<SInt16>(p, 0)) ? 1 : 0;
        case kComponentVersionSelect:
          // The version number itself is the result.
          return plug->GetPluginVersion(false);
        case kAudioUnitInitializeSelect:
          return plug->DoInitialize();
        case kAudioUnitUninitializeSelect:
          return plug->DoUninitialize();
        case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect:
        {
          // The size pointer comes after the data pointer for GetProperty but before the writable
          // pointer for GetPropertyInfo, so its index is chosen by selector: 4 for GetProperty, 3
          // for GetPropertyInfo.
          UInt32* size = Arg<UInt32*>(p, params->what == kAudioUnitGetPropertySelect ? 4 : 3);
          if (params->what == kAudioUnitGetPropertySelect)
            return plug->DoGetProperty(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1), Arg<UInt32>(p, 2),
                                       Arg<void*>(p, 3), size);
          return plug->DoGetPropertyInfo(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1), Arg<UInt32>(p, 2), size,
                                         Arg<Boolean*>(p, 4));
        }
        case kAudioUnitSetPropertySelect:
          return plug->DoSetProperty(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1), Arg<UInt32>(p, 2),
                                     Arg<const void*>(p, 3), Arg<UInt32>(p, 4));
        case kAudioUnitGetParameterSelect:
          // Argument 2 is the element, which is skipped as in the Lookup path; the value pointer
          // is argument 3.
          return plug->GetParameter(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1),
                                    Arg<AudioUnitParameterValue*>(p, 3));
        case kAudioUnitSetParameterSelect:
          // The float value is read from the first 4 bytes of its slot.
          return plug->SetParameter(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1), Arg<AudioUnitParameterValue>(p, 3));
        case kAudioUnitResetSelect:
          return plug->DoReset();
        case kAudioUnitAddPropertyListenerSelect:
          return plug->DoAddPropertyListener(Arg<UInt32>(p, 0), Arg<AudioUnitPropertyListenerProc>(p, 1),
                                             Arg<void*>(p, 2));
        case kAudioUnitRemovePropertyListenerSelect:
          return plug->DoRemovePropertyListener(Arg<UInt32>(p, 0), Arg<AudioUnitPropertyListenerProc>(p, 1));
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
          return plug->DoRemovePropertyListenerWithUserData(
              Arg<UInt32>(p, 0), Arg<AudioUnitPropertyListenerProc>(p, 1), Arg<void*>(p, 2));
        case kAudioUnitRenderSelect:
          // Rendering goes through the same RenderProc as the Lookup path, taking the five
          // arguments in order.
          return RenderProc(plug, Arg<AudioUnitRenderActionFlags*>(p, 0), Arg<const AudioTimeStamp*>(p, 1),
                            Arg<UInt32>(p, 2), Arg<UInt32>(p, 3), Arg<AudioBufferList*>(p, 4));
        case kAudioUnitAddRenderNotifySelect:
          return plug->DoAddRenderNotify(Arg<AURenderCallback>(p, 0), Arg<void*>(p, 1));
        case kAudioUnitRemoveRenderNotifySelect:
          return plug->DoRemoveRenderNotify(Arg<AURenderCallback>(p, 0));
        case kAudioUnitScheduleParametersSelect:
          return plug->ScheduleParameters(Arg<const AudioUnitParameterEvent*>(p, 0), Arg<UInt32>(p, 1));
        default:
          return badComponentSelector;
        }
      });
}

ComponentResult IPlugAU::DispatchMusicDeviceSelector(IPlugAU* plug, ComponentParameters* params) noexcept
{
  const ComponentParameters* p = params;
  return Guarded(
      [&]() -> OSStatus
      {
        switch (params->what)
        {
        case kMusicDeviceMIDIEventSelect:
          // MIDI selectors are refused for an effect without MIDI input, matching
          // MethodForSelector.
          if (!plug->DoesMIDIIn())
            return badComponentSelector;
          return plug->DoMIDIEvent(Arg<UInt32>(p, 0), Arg<UInt32>(p, 1), Arg<UInt32>(p, 2),
                                   Arg<UInt32>(p, 3));
        case kMusicDeviceSysExSelect:
          if (!plug->DoesMIDIIn())
            return badComponentSelector;
          return plug->DoSysEx(Arg<const UInt8*>(p, 0), Arg<UInt32>(p, 1));
        case kMusicDevicePrepareInstrumentSelect:
        case kMusicDeviceReleaseInstrumentSelect:
        case kMusicDeviceStopNoteSelect:
          // These three selectors succeed without doing anything.
          return noErr;
        case kMusicDeviceStartNoteSelect:
        {
          // The note ID pointer and the note parameters are arguments 2 and 4.
          auto* noteID = Arg<NoteInstanceID*>(p, 2);
          const auto* noteParams = Arg<const MusicDeviceNoteParams*>(p, 4);
          // If either is missing, the result is kAudioUnitErr_InvalidPropertyValue; otherwise the
          // ID written is the pitch truncated to an integer, so a pitch of 60.7 gives ID 60.
          if (!noteID || !noteParams)
            return kAudioUnitErr_InvalidPropertyValue;
          *noteID = static_cast<NoteInstanceID>(noteParams->mPitch);
          return noErr;
        }
        default:
          return badComponentSelector;
        }
      });
}

// Property access with local substitutes for the pointers a host may leave out.

OSStatus IPlugAU::DoGetPropertyInfo(AudioUnitPropertyID propID, AudioUnitScope scope,
                                    AudioUnitElement element, UInt32* size, Boolean* writable)
{
  // Local substitutes give GetProperty non-null size and writable pointers in every case; the null
  // data pointer makes the call an info query.
  UInt32 localSize = 0;
  Boolean localWritable = false;
  // writable is preset to false, so it reads false unless GetProperty sets it.
  if (writable)
    *writable = false;
  return GetProperty(propID, scope, element, size ? size : &localSize, writable ? writable : &localWritable,
                     nullptr);
}

OSStatus IPlugAU::DoGetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                                void* data, UInt32* size)
{
  if (data && !size)
    return kAudioUnitErr_InvalidPropertyValue; // the buffer's size is unknown
  // With no data, a null size is replaced by this local one, and the size found is discarded.
  UInt32 localSize = 0;
  Boolean writable = false;
  return GetProperty(propID, scope, element, size ? size : &localSize, &writable, data);
}

OSStatus IPlugAU::DoSetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                                const void* data, UInt32 size)
{
  // SetProperty receives the address of this local copy, so any change it makes to the size does
  // not reach the host.
  return SetProperty(propID, scope, element, &size, data);
}

// MIDI input (only for effects that take it).

OSStatus IPlugAU::DoMIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
  // Each field is truncated to 8 bits; a data1 of 300, for example, becomes 44.
  const IMidiMsg msg(static_cast<int>(offsetSampleFrame), static_cast<uint8_t>(status),
                     static_cast<uint8_t>(data1), static_cast<uint8_t>(data2));
  // The message is processed first and the copy is offered to the queue afterwards; the result is
  // noErr whether or not TryPush succeeds.
  ProcessMidiMsg(msg);
  mMidiMsgsFromProcessor.TryPush(msg);
  return noErr;
}

OSStatus IPlugAU::DoSysEx(const UInt8* data, UInt32 length)
{
  // A null pointer is accepted only with length 0, which gives an empty message at offset 0.
  if (!data && length)
    return kAudioUnitErr_InvalidPropertyValue;
  ISysEx sysex(0, data, static_cast<int>(length));
  ProcessSysEx(sysex);
  return noErr;
}

// Lifecycle.

OSStatus IPlugAU::DoInitialize()
{
  // The host is identified on the first Initialize only; later calls keep the result.
  if (GetHost() == kHostUninit)
    IdentifyHost();
  // An illegal channel setup refuses initialization and leaves mActive false.
  if (!CheckLegalIO())
    return badComponentSelector;
  mActive = true;
  // Parameters are reset before OnActivate(true) is called.
  OnParamReset(EParamSource::kReset);
  OnActivate(true);
  return noErr;
}

OSStatus IPlugAU::DoUninitialize()
{
  mActive = false;
  OnActivate(false);
  return noErr;
}

// A host that restarts its timeline after a reset may render the same sample time again: the
// input is then pulled afresh rather than taken for another output bus of the same time.
OSStatus IPlugAU::DoReset()
{
  mLastRenderSampleTime = -1.;
  OnReset();
  return noErr;
}

// The host is the application whose main bundle runs us: its identifier and CFBundleVersion.
void IPlugAU::IdentifyHost()
{
  // Both strings stay empty when there is no main bundle or when a value is missing.
  WDL_String identifier;
  WDL_String version;
  if (CFBundleRef mainBundle = CFBundleGetMainBundle())
  {
    CFStringToUTF8(CFBundleGetIdentifier(mainBundle), identifier);
    auto versionString =
        static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(mainBundle, kCFBundleVersionKey));
    // The dictionary value may be of any type; CFStringToUTF8 checks the type and leaves version
    // empty for a non-string.
    CFStringToUTF8(versionString, version);
  }
  SetHost(identifier.Get(), ParseVersionString(version.Get()));
}

void IPlugAU::ClearConnections()
{
  // The same index walks mInBusConnections, which CreateBuses made the same length as mInBuses.
  for (int i = 0; i < mInBuses.GetSize(); ++i)
  {
    mInBuses.Get(i)->mConnected = false;
    // −1 marks the host channel count as not yet given, as in BusChannels' initializer.
    mInBuses.Get(i)->mNHostChannels = -1;
    Zero(*mInBusConnections.Get(i));
  }
  for (int i = 0; i < mOutBuses.GetSize(); ++i)
  {
    mOutBuses.Get(i)->mConnected = false;
    mOutBuses.Get(i)->mNHostChannels = -1;
  }
}

// Listener and render-notification lists.

OSStatus IPlugAU::DoAddPropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc,
                                        void* userData)
{
  if (!proc)
    return kAudioUnitErr_InvalidPropertyValue;
  // A listener with the same property and proc is not added twice, even with different user data;
  // the first user data is kept.
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i)
  {
    const PropertyListener* listener = mPropertyListeners.Get(i);
    if (listener->mPropID == propID && listener->mListenerProc == proc)
      return noErr;
  }
  mPropertyListeners.Add(new PropertyListener{propID, proc, userData});
  return noErr;
}

OSStatus IPlugAU::DoRemovePropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc)
{
  // Add keeps at most one entry per property and proc, so the first match is the only one.
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i)
  {
    const PropertyListener* listener = mPropertyListeners.Get(i);
    if (listener->mPropID == propID && listener->mListenerProc == proc)
    {
      mPropertyListeners.Delete(i, true);
      break;
    }
  }
  return noErr;
}

OSStatus IPlugAU::DoRemovePropertyListenerWithUserData(AudioUnitPropertyID propID,
                                                       AudioUnitPropertyListenerProc proc, void* userData)
{
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i)
  {
    const PropertyListener* listener = mPropertyListeners.Get(i);
    // The user data must match as well as the property and proc.
    if (listener->mPropID == propID && listener->mListenerProc == proc && listener->mProcArgs == userData)
    {
      mPropertyListeners.Delete(i, true);
      break;
    }
  }
  return noErr;
}

OSStatus IPlugAU::DoAddRenderNotify(AURenderCallback proc, void* refCon)
{
  if (!proc)
    return kAudioUnitErr_InvalidPropertyValue;
  // There is no duplicate check, so the same proc and refCon can be registered twice, and each
  // removal deletes one of them.
  mRenderNotify.Add(new AURenderCallbackStruct{proc, refCon});
  return noErr;
}

OSStatus IPlugAU::DoRemoveRenderNotify(AURenderCallback proc)
{
  // Only the proc is compared; the first entry with that proc is deleted.
  for (int i = 0; i < mRenderNotify.GetSize(); ++i)
  {
    if (mRenderNotify.Get(i)->inputProc == proc)
    {
      mRenderNotify.Delete(i, true);
      break;
    }
  }
  return noErr;
}
} // namespace iplug
