#pragma once

#include <memory>

#include "Config.h"
#include "IMidiMsg.h"
#include "IPlugConstants.h"
#include "IPlugQueue.h"
#include "IPluginBase.h"
#include "ISysEx.h"
#include "ParamTuple.h"
#include "SysExData.h"
#include "Timer.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{
/** The layer between a plug-in API wrapper and the editor side: five single-producer
 *  single-consumer queues carry parameter changes, MIDI and sysex between the host's threads and
 *  the main thread, and a 20 ms timer on the main run loop drains them towards the editor. It also
 *  holds both parameter paths (host → plug-in → editor, editor → plug-in → host) and the host-query
 *  hooks a wrapper may override.
 *
 *  Threads: the host's audio thread renders; the host sets parameters on its control thread (often
 *  the main thread); the editor and the timer run on the main thread. Each queue has exactly one
 *  producer and one consumer thread, named at the queue. */
class IPlugAPIBase : public IPluginBase
{
public:
  IPlugAPIBase(const Config& config, EAPI plugAPI);
  ~IPlugAPIBase() override;

  // [main thread] Host queries and hooks.

  /** True when every parameter's value, in single precision, is within 1e-5 of the double at element
   *  startIdx + i of `incomingState`. */
  virtual bool CompareState(const unsigned char* incomingState, int startIdx) const;
  virtual bool OnHostRequestingAboutBox() { return false; }
  virtual bool OnHostRequestingProductHelp() { return false; }
  /** After `SetHost` has identified the host. */
  virtual void OnHostIdentified() {}
  /** Appends the indices 0 … count − 1 when count is below the number of parameters. */
  virtual void OnHostRequestingImportantParameters(int count, WDL_TypedBuf<int>& results);
  virtual bool OnHostRequestingSupportedViewConfiguration(int /*width*/, int /*height*/) { return true; }
  virtual void OnHostSelectedViewConfiguration(int /*width*/, int /*height*/) {}
  /** Writes the name of a MIDI note for the host; the base writes "" and returns false. */
  virtual bool GetMidiNoteText(int /*noteNumber*/, char* text) const
  {
    if (text)
      *text = '\0';
    return false;
  }
  virtual void* GetAAXViewInterface() { return nullptr; }
  /** Every timer tick, after the queues have been drained. */
  virtual void OnIdle() {}
  virtual void GetTrackColor(int& r, int& g, int& b)
  {
    r = 0;
    g = 0;
    b = 0;
  }
  virtual void GetTrackName(WDL_String& /*name*/) {}
  virtual int GetTrackIndex() { return 0; }
  virtual void GetTrackNamespace(WDL_String& /*name*/) {}
  virtual int GetTrackNamespaceIndex() { return 0; }

  /** [any thread] no allocation, no lock. The host has set a parameter (the wrapper has already
   *  stored it): queues the value, in real units, for the editor. A full queue drops it; an unknown
   *  index is ignored. */
  virtual void SendParameterValueFromAPI(int paramIdx, double value, bool normalized);
  /** [main thread] After `SetHost` has identified the host, before `OnHostIdentified`. */
  virtual void HostSpecificInit() {}
  /** [main thread] Asks the host to resize the editor's view; true when it did. */
  virtual bool EditorResize(int /*viewWidth*/, int /*viewHeight*/) { return false; }
  /** [any thread] Notify the host: gesture start, new value (normalised), gesture end. */
  virtual void BeginInformHostOfParamChange(int /*paramIdx*/) {}
  virtual void EndInformHostOfParamChange(int /*paramIdx*/) {}
  virtual void InformHostOfParamChange(int /*paramIdx*/, double /*normalizedValue*/) {}
  virtual void TransmitMidiMsgFromProcessor(const IMidiMsg& /*msg*/) {}
  virtual void TransmitSysExDataFromProcessor(const SysExData& /*data*/) {}

  /** [main thread] Identifies the host from its name (case-insensitive, at most 255 characters) and
   *  stores its packed version, then calls `HostSpecificInit` and `OnHostIdentified`. */
  void SetHost(const char* hostName, int version);

  /** [main thread] Stores the value, informs the host and notifies the effect (editor source). */
  void SetParameterValue(int paramIdx, double normalizedValue);

  /** [main thread] (Re)starts the 20 ms timer that calls `OnTimer` on the main run loop. */
  void CreateTimer();
  /** [main thread] With an editor, delivers the queued host parameter changes, MIDI and sysex to the
   *  delegate (each queue up to what was pending when the tick began); then `OnIdle`. */
  void OnTimer(Timer& timer);

  // [main thread] Editor → plug-in → host.

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void DirtyParametersFromUI() override;
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override;
  void SendMidiMsgFromUI(const IMidiMsg& msg) override { DeferMidiMsg(msg); }
  void SendSysexMsgFromUI(const ISysEx& msg) override { DeferSysexMsg(msg); }
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data) override
  {
    OnMessage(msgTag, ctrlTag, dataSize, data);
  }
  /** Queues MIDI from the editor for the audio thread; dropped when the queue is full. */
  void DeferMidiMsg(const IMidiMsg& msg) override { mMidiMsgsFromEditor.TryPush(msg); }
  /** Queues a copy of sysex from the editor for the audio thread; dropped when the queue is full or
   *  the message is longer than MAX_SYSEX_SIZE bytes. */
  void DeferSysexMsg(const ISysEx& msg) override;

protected:
  WDL_String mParamDisplayStr; // the wrapper's text for a host's value-to-text request
  std::unique_ptr<Timer> mTimer;
  IPlugQueue<ParamTuple> mParamChangeFromProcessor{PARAM_TRANSFER_SIZE}; // host thread → timer
  IPlugQueue<IMidiMsg> mMidiMsgsFromEditor{MIDI_TRANSFER_SIZE};          // editor → render
  IPlugQueue<IMidiMsg> mMidiMsgsFromProcessor{MIDI_TRANSFER_SIZE};       // render → timer
  IPlugQueue<SysExData> mSysExDataFromEditor{SYSEX_TRANSFER_SIZE};       // editor → render
  IPlugQueue<SysExData> mSysExDataFromProcessor{SYSEX_TRANSFER_SIZE};    // render → timer
  SysExData mSysexBuf;                                                   // timer's pop target
};
} // namespace iplug
