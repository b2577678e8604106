#pragma once

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreMIDI/CoreMIDI.h>

#include "IPlugAPIBase.h"
#include "IPlugAUEditorSnapshot.h"
#include "IPlugProcessor.h"
#include "InstanceInfo.h"
#include "WDL_HeapBuf.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{
/** The Audio Unit (version 2) wrapper: everything the host sees of a plug-in. Host calls arrive as
 *  selectors, either through the component's `Lookup` table (the factory's instance record) or
 *  through the older component entry, and are routed to the members below. The definitions are
 *  split by concern: entry and dispatch (IPlugAU.cpp), properties and parameters
 *  (IPlugAUProperties.cpp), render and buses (IPlugAURender.cpp), state and presets
 *  (IPlugAUState.cpp).
 *
 *  Threads: rendering and scheduled parameters on the host's audio thread; parameter sets on the
 *  host's control thread; everything else on the main thread. The wrapper's lists are changed only
 *  by main-thread calls that hosts make while not rendering. Nothing throws across the C ABI: every
 *  static entry is `noexcept` and turns failures into status codes. */
class IPlugAU : public IPlugAPIBase, public IPlugProcessor
{
public:
  /** The record the factory allocates in front of each instance; the object follows at
   *  INSTANCE_HEADER_SIZE bytes, so every method that receives the record's address finds it there. */
  struct InstanceHeader
  {
    AudioComponentPlugInInterface mInterface;
    void* (*mConstruct)(void* memory, AudioComponentInstance instance);
    void (*mDestruct)(void* memory);
    void* mConstructed; // the object once Open has built it: a host closes instances that failed to open
    void* mReserved;
  };
  static constexpr size_t INSTANCE_HEADER_SIZE = 64;

  /** One bus of one direction as the host sees it. */
  struct BusChannels
  {
    bool mConnected = false;
    int mNHostChannels = -1; // −1 until the host says
    int mNPlugChannels = 0;
    int mPlugChannelStartIdx = 0;
  };

  /** How the input of a bus is obtained. */
  enum EInputType
  {
    kNotConnected = 0,
    kDirectFastProc = 1,   // an upstream unit with its direct render function
    kDirectNoFastProc = 2, // an upstream unit through AudioUnitRender
    kRenderCallback = 3    // a host render callback
  };

  /** Where the input of a bus comes from; all zero when nothing is connected. */
  struct InputBusConnection
  {
    void* mUpstreamStorage = nullptr;
    AudioUnit mUpstreamUnit = nullptr;
    int mUpstreamBusIdx = 0;
    AURenderCallback mUpstreamRenderProc = nullptr;
    AURenderCallbackStruct mUpstreamRenderCallback = {};
    EInputType mInputType = kNotConnected;
  };

  struct PropertyListener
  {
    AudioUnitPropertyID mPropID;
    AudioUnitPropertyListenerProc mListenerProc;
    void* mProcArgs;
  };

  /** Constructs an effect in `memory`, or in new storage when null (the effect's MakePlug). */
  using MakePlugFunc = IPlugAU* (*)(void* memory);

  /** The wrapper's own property: the address of this object (the view factory reads it). */
  static constexpr AudioUnitPropertyID PROPERTY_PLUG_OBJECT = 0xFFFFFF9B;

  /** The size of the buffer a ClassInfo string is read into. */
  static constexpr int DICT_STRING_SIZE = 64;

  IPlugAU(const InstanceInfo& info, const Config& config);
  ~IPlugAU() override;

  /** [any thread] The method serving a Lookup selector, or null. The music-device MIDI selectors are served
   * only for an effect that takes MIDI input. */
  static AudioComponentMethod MethodForSelector(SInt16 selector, bool doesMidiIn) noexcept;

  /** [any thread] as the selector's own. The older component entry: `params->what` is the selector; `plug` is
   * this object (null at open, when `makePlug` creates it). Returns the selector's status. */
  static ComponentResult IPlugAUEntry(ComponentParameters* params, void* plug,
                                      MakePlugFunc makePlug) noexcept;

  /** [main thread] Called by the factory's Open once the object is constructed. */
  void SetComponentInstance(AudioComponentInstance instance) { mCI = instance; }

  // [any thread] the one that changes a parameter; the platform queues the events. Host notifications.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // [main thread] the property listeners are called at once, and only the main thread changes them.
  void InformHostOfPresetChange() override;
  void InformHostOfParameterDetailsChange() override;
  void GetTrackName(WDL_String& name) override;
  void SetLatency(int samples) override;

  // [audio thread] MIDI towards the host, while it has set a MIDI output callback.
  bool SendMidiMsg(const IMidiMsg& msg) override;
  bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>& msgs) override;
  bool SendSysEx(const ISysEx& sysex) override;

  /** [main thread] The ClassInfo dictionary; the caller owns `*plist`. */
  virtual OSStatus GetState(CFPropertyListRef* plist);
  /** [main thread] Restores a ClassInfo dictionary; nothing changes when it is refused. */
  virtual OSStatus SetState(CFPropertyListRef plist);

private:
  // Entry and dispatch (IPlugAU.cpp).
  static IPlugAU* FromInstance(void* instance) noexcept;
  // [main thread] The host's lifecycle, property, listener and render-notification calls.
  static OSStatus AUMethodInitialize(void* self) noexcept;
  static OSStatus AUMethodUninitialize(void* self) noexcept;
  static OSStatus AUMethodGetPropertyInfo(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                          AudioUnitElement element, UInt32* size, Boolean* writable) noexcept;
  static OSStatus AUMethodGetProperty(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                      AudioUnitElement element, void* data, UInt32* size) noexcept;
  static OSStatus AUMethodSetProperty(void* self, AudioUnitPropertyID propID, AudioUnitScope scope,
                                      AudioUnitElement element, const void* data, UInt32 size) noexcept;
  static OSStatus AUMethodReset(void* self, AudioUnitScope scope, AudioUnitElement element) noexcept;
  static OSStatus AUMethodAddPropertyListener(void* self, AudioUnitPropertyID propID,
                                              AudioUnitPropertyListenerProc proc, void* userData) noexcept;
  static OSStatus AUMethodRemovePropertyListener(void* self, AudioUnitPropertyID propID,
                                                 AudioUnitPropertyListenerProc proc) noexcept;
  static OSStatus AUMethodRemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID propID,
                                                             AudioUnitPropertyListenerProc proc,
                                                             void* userData) noexcept;
  static OSStatus AUMethodAddRenderNotify(void* self, AURenderCallback proc, void* refCon) noexcept;
  static OSStatus AUMethodRemoveRenderNotify(void* self, AURenderCallback proc, void* refCon) noexcept;
  // [any thread] Parameter reads and sets.
  static OSStatus AUMethodGetParameter(void* self, AudioUnitParameterID paramID, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue* value) noexcept;
  static OSStatus AUMethodSetParameter(void* self, AudioUnitParameterID paramID, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue value,
                                       UInt32 bufferOffset) noexcept;
  // [audio thread] Rendering, scheduled parameters and MIDI input.
  static OSStatus AUMethodRender(void* self, AudioUnitRenderActionFlags* flags,
                                 const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                                 AudioBufferList* bufferList) noexcept;
  static OSStatus AUMethodScheduleParameters(void* self, const AudioUnitParameterEvent* events,
                                             UInt32 nEvents) noexcept;
  static OSStatus AUMethodMIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2,
                                    UInt32 offsetSampleFrame) noexcept;
  static OSStatus AUMethodSysEx(void* self, const UInt8* data, UInt32 length) noexcept;

  static ComponentResult DispatchComponentSelector(IPlugAU* plug, ComponentParameters* params) noexcept;
  static ComponentResult DispatchMusicDeviceSelector(IPlugAU* plug, ComponentParameters* params) noexcept;

  OSStatus DoGetPropertyInfo(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                             UInt32* size, Boolean* writable);
  OSStatus DoGetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                         void* data, UInt32* size);
  OSStatus DoSetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size);
  OSStatus DoMIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
  OSStatus DoSysEx(const UInt8* data, UInt32 length);
  OSStatus DoInitialize();
  OSStatus DoUninitialize();
  OSStatus DoReset();
  OSStatus DoAddPropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc,
                                 void* userData);
  OSStatus DoRemovePropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc);
  OSStatus DoRemovePropertyListenerWithUserData(AudioUnitPropertyID propID,
                                                AudioUnitPropertyListenerProc proc, void* userData);
  OSStatus DoAddRenderNotify(AURenderCallback proc, void* refCon);
  OSStatus DoRemoveRenderNotify(AURenderCallback proc);
  void IdentifyHost();
  void ClearConnections();
  void CreateBuses();

  // Properties and parameters (IPlugAUProperties.cpp).
  OSStatus GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                       UInt32* size, Boolean* writable, void* data);
  OSStatus SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope, AudioUnitElement element,
                       UInt32* size, const void* data);
  OSStatus SetSimpleProperty(AudioUnitPropertyID propID, AudioUnitScope scope, UInt32 size, const void* data);
  void FillParameterInfo(int paramIdx, AudioUnitParameterInfo& info);
  void FillChannelInfo(AUChannelInfo* info) const;
  OSStatus ParameterStringFromValue(AudioUnitParameterStringFromValue& request) const;
  OSStatus ParameterIDName(AudioUnitParameterIDName& request) const;
  OSStatus ParameterClumpName(AudioUnitParameterNameInfo& request) const;
  OSStatus ParameterValueFromString(AudioUnitParameterValueFromString& request) const;
  OSStatus EditorSnapshot(IPlugAUEditorSnapshot& request);
  OSStatus ElementName(AudioUnitScope scope, AudioUnitElement element, CFStringRef* name) const;
  OSStatus CocoaViewInfo(AudioUnitCocoaViewInfo& info) const;
  OSStatus GetParameter(AudioUnitParameterID paramID, AudioUnitScope scope,
                        AudioUnitParameterValue* value) const;
  OSStatus SetParameter(AudioUnitParameterID paramID, AudioUnitScope scope, AudioUnitParameterValue value);
  OSStatus ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 nEvents);
  void InformListeners(AudioUnitPropertyID propID, AudioUnitScope scope);
  void SendAUEvent(AudioUnitEventType type, int paramIdx);

  // Render and buses (IPlugAURender.cpp).
  static int NHostChannelsConnected(const WDL_PtrList<BusChannels>& buses, int excludeIdx = -1);
  bool CheckLegalIO() const;
  bool CheckLegalIO(AudioUnitScope scope, int busIdx, int nChannels) const;
  void AssessInputConnections();
  BusChannels* GetBus(AudioUnitScope scope, AudioUnitElement busIdx) const;
  int GetChannelLayoutTags(AudioUnitScope scope, AudioUnitElement busIdx, AudioChannelLayoutTag* tags) const;
  AudioStreamBasicDescription StreamFormat(const BusChannels& bus) const;
  OSStatus SetStreamFormat(AudioUnitScope scope, AudioUnitElement busIdx,
                           const AudioStreamBasicDescription& format);
  OSStatus MakeConnection(AudioUnitScope scope, const AudioUnitConnection& connection);
  OSStatus SetRenderCallback(AudioUnitScope scope, AudioUnitElement busIdx,
                             const AURenderCallbackStruct& callback);
  OSStatus SetMaxFramesPerSlice(UInt32 nFrames);
  bool ResizeScratchBuffers(int blockSize);
  static OSStatus RenderProc(IPlugAU* plug, AudioUnitRenderActionFlags* flags,
                             const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                             AudioBufferList* bufferList) noexcept;
  OSStatus CheckRenderArguments(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                                const AudioBufferList* bufferList) const noexcept;
  void NotifyRender(AudioUnitRenderActionFlags action, const AudioTimeStamp* timeStamp, UInt32 outputBusIdx,
                    UInt32 nFrames, AudioBufferList* bufferList) noexcept;
  OSStatus PullInputs(const AudioTimeStamp* timeStamp, UInt32 nFrames) noexcept;
  OSStatus PullInputBus(int busIdx, const AudioTimeStamp* timeStamp, UInt32 nFrames) noexcept;
  void ConnectOutputBus(int busIdx, AudioBufferList* bufferList, UInt32 nFrames) noexcept;
  int LastConnectedOutputBus() const noexcept;
  void RenderBlock(int outputBusIdx, UInt32 nFrames) noexcept;
  void PreProcess() noexcept;
  // The steps of PreProcess: each reads one host callback, when the host has set it, into `transport`.
  void ReadBeatAndTempo(TransportInfo& transport) const noexcept;
  void ReadTransportState(TransportInfo& transport) const noexcept;
  void ReadMusicalTimeLocation(TransportInfo& transport) const noexcept;
  void OutputSysexFromEditor() noexcept;
  bool SendPacketList(const MIDIPacketList* list);

  // State and presets (IPlugAUState.cpp).
  static void PutNumberInDict(CFMutableDictionaryRef dict, const char* key, SInt32 value);
  static void PutStrInDict(CFMutableDictionaryRef dict, const char* key, const char* value);
  static bool GetNumberFromDict(CFDictionaryRef dict, const char* key, SInt32& value);
  /** `value` holds DICT_STRING_SIZE bytes; a longer text is cut at a character boundary. */
  static bool GetStrFromDict(CFDictionaryRef dict, const char* key, char* value);
  static bool GetDataFromDict(CFDictionaryRef dict, const char* key, IByteChunk* chunk);
  OSStatus CheckClassInfo(CFDictionaryRef dict, char* presetName) const;
  OSStatus CopyFactoryPresets(CFArrayRef* presets) const;
  AUPreset CurrentPreset() const;

  bool mActive = false;
  double mLastRenderSampleTime = -1.;
  WDL_String mCocoaViewFactoryClassName;
  AudioComponentInstance mCI = nullptr;
  WDL_PtrList<BusChannels> mInBuses;
  WDL_PtrList<BusChannels> mOutBuses;
  WDL_PtrList<InputBusConnection> mInBusConnections;
  WDL_PtrList<PropertyListener> mPropertyListeners;
  WDL_PtrList<AURenderCallbackStruct> mRenderNotify;
  WDL_TypedBuf<float> mInScratchBuf;
  WDL_TypedBuf<float> mOutScratchBuf;
  HostCallbackInfo mHostCallbacks = {};
  AUMIDIOutputCallbackStruct mMidiCallback = {};
  AudioTimeStamp mLastRenderTimeStamp = {};
  WDL_String mTrackName;
  WDL_HeapBuf mMidiPacketListBuf{4096}; // grows to the largest list sent, never on this effect's path
};
} // namespace iplug
