#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "InstanceInfo.h"
#include "LV2PortLayout.h"
#include "WDL_String.h"

namespace iplug
{
/** The LV2 wrapper: one instance of the LV2 plug-in made from one of the effect's channel
 *  configurations. The host's calls arrive through the static functions of the descriptor
 *  (`IPlugLV2Factory` instantiates); ports are numbered by `LV2PortLayout`.
 *
 *  Control inputs are the host's parameter sets: `run` compares each with the value it last read and
 *  passes a change through the parameter model and `OnParamChange`, as a host set does in the Audio
 *  Unit. State is the same parameter chunk the Audio Unit keeps in its ClassInfo, stored as one
 *  atom:Chunk property.
 *
 *  Threads, as LV2 classes them: instantiate, activate, deactivate, cleanup and state restore never
 *  overlap another call on the instance; run and connect_port are the audio thread's; state save may
 *  run beside run (parameter values are atomic). Nothing throws across the C ABI. */
class IPlugLV2 : public IPlugAPIBase, public IPlugProcessor
{
public:
  /** The frames processed per slice of a run; longer runs are processed in slices. */
  static constexpr int MAX_SLICE = 1024;

  IPlugLV2(const InstanceInfo& info, const Config& config);

  const LV2PortLayout& Ports() const { return mPorts; }
  /** The channel configuration this plug-in was made from. */
  int IOConfigIdx() const { return mIOConfigIdx; }

  /** Records the values the control ports stand for before the host has written any: the
   *  parameters' current values. The factory calls it once the effect is constructed. */
  void SyncControlValues();

  // The descriptor's functions. Each is `noexcept`; `handle` is an IPlugLV2.

  /** [audio thread] no allocation, no lock */
  static void ConnectPort(LV2_Handle handle, uint32_t port, void* data) noexcept;
  static void Activate(LV2_Handle handle) noexcept;
  /** [audio thread] no allocation, no lock */
  static void Run(LV2_Handle handle, uint32_t nFrames) noexcept;
  static void Deactivate(LV2_Handle handle) noexcept;
  static void Cleanup(LV2_Handle handle) noexcept;
  /** [any thread] The state interface for LV2_STATE__interface, else null. */
  static const void* ExtensionData(const char* uri) noexcept;

  /** [any thread] may run beside `Run`. Stores the parameter chunk. ERR_NO_FEATURE without the host's
   *  URID map. */
  LV2_State_Status SaveToHost(LV2_State_Store_Function store, LV2_State_Handle stateHandle) const;
  /** Restores the parameter chunk; anything missing, of another type or malformed is refused with
   *  nothing changed. */
  LV2_State_Status RestoreFromHost(LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle);

  /** The plug-in has no MIDI ports. */
  bool SendMidiMsg(const IMidiMsg& /*msg*/) override { return false; }

private:
  void MapURIDs(const LV2_Feature* const* features);
  void ConnectChannels();
  /** [audio thread] no allocation, no lock */
  void ApplyControlChanges() noexcept;
  /** [audio thread] no allocation, no lock */
  void ProcessAudio(uint32_t nFrames) noexcept;
  bool AudioPortsConnected() const noexcept;

  static LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store,
                               LV2_State_Handle stateHandle, uint32_t flags,
                               const LV2_Feature* const* features) noexcept;
  static LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                                  LV2_State_Handle stateHandle, uint32_t flags,
                                  const LV2_Feature* const* features) noexcept;

  int mIOConfigIdx;
  LV2PortLayout mPorts;
  WDL_String mStateKey;
  LV2_URID mStateKeyURID = 0;
  LV2_URID mChunkURID = 0;
  std::vector<float*> mAudioIn;
  std::vector<float*> mAudioOut;
  std::vector<const float*> mControls;
  float* mLatencyOut = nullptr;
  std::vector<float> mLastControlValues;
  std::vector<float*> mInSlice;  // this slice's input pointers
  std::vector<float*> mOutSlice; // this slice's output pointers
};
} // namespace iplug
