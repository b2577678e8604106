#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Config.h"
#include "IChannelData.h"
#include "IMidiMsg.h"
#include "IOConfig.h"
#include "IPlugConstants.h"
#include "ISysEx.h"
#include "TransportInfo.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{
/** The audio side of a plug-in: accepted channel configurations, connected channels, this block's
 *  buffers, sample rate, block size, latency, tail, bypass and offline state and the host's musical
 *  time. It hands the effect's `ProcessBlock` double-precision channel pointers whatever sample
 *  format the host uses; the wrapper connects channels, attaches host buffers and asks for
 *  processing or pass-through.
 *
 *  Every channel of the largest configuration exists from construction on, connected or not. An
 *  unconnected channel's slot points at its scratch buffer, so the effect reads silence from a
 *  missing input and writes a missing output into scratch. */
class IPlugProcessor
{
public:
  IPlugProcessor(const Config& config, EAPI api);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  /** [audio thread] no allocation, no lock. The effect's processing. The default copies input i to
   *  output i where both exist and silences the other outputs. */
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept;
  /** [audio thread] MIDI arriving with the block; the default sends it on (MIDI thru). */
  virtual void ProcessMidiMsg(const IMidiMsg& msg) { SendMidiMsg(msg); }
  /** [audio thread] */
  virtual void ProcessSysEx(ISysEx& /*msg*/) {}
  /** [main thread] The sample rate, block size or bypass changed, or the host reset the unit. */
  virtual void OnReset() {}
  /** [main thread] The host initialised (true) or uninitialised the unit, or changed its bypass. */
  virtual void OnActivate(bool /*active*/) {}
  /** [audio thread] Sends MIDI to the host; true when it was taken. */
  virtual bool SendMidiMsg(const IMidiMsg& msg) = 0;
  /** [audio thread] Sends each message in order; true only when all were taken. */
  virtual bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>& msgs);
  /** [audio thread] */
  virtual bool SendSysEx(const ISysEx& /*msg*/) { return false; }
  /** "Main"/"Aux", "Input", "Input %i" for inputs; "Output", "Output %i" for outputs. */
  virtual void GetBusName(ERoute direction, int busIdx, int nBuses, WDL_String& name) const;
  virtual void SetLatency(int samples) { mLatency = samples; }

  double SampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }
  int Latency() const { return mLatency; }
  int TailSize() const { return mTailSize; }
  bool IsBypassed() const { return mBypassed; }
  bool IsRenderingOffline() const { return mRenderingOffline; }
  const TransportInfo& Transport() const { return mTransport; }
  /** Samples per quarter note at the current tempo; 0 without a tempo. */
  double GetSamplesPerBeat() const;

  int GetPluginType() const { return mPlugType; }
  bool IsInstrument() const { return mPlugType == 1; }
  bool IsMidiEffect() const { return mPlugType == 2; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool DoesMPE() const { return mDoesMPE; }
  /** The Audio Unit component type: 'aumf', 'aufx', 'aumu' or 'aumi'. */
  uint32_t GetAUPluginType() const;

  // Channel configurations.

  /** Parses a channel I/O string such as "1-1 2-2" (configurations separated by spaces, inputs and
   *  outputs by "-", buses by ".", "*" for any count) into `configs` and reports the largest channel
   *  and bus counts. A token without "-" is no configuration and is skipped. Returns the number of
   *  configurations added. */
  static int ParseChannelIOStr(const char* text, WDL_PtrList<IOConfig>& configs, int& maxNInputs,
                               int& maxNOutputs, int& maxNInBuses, int& maxNOutBuses);

  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  /** The configuration at idx, or null. */
  const IOConfig* GetIOConfig(int idx) const { return mIOConfigs.Get(idx); }
  /** Whether a configuration has these channel totals; a negative count means any. */
  bool LegalIO(int nIn, int nOut) const;
  /** The most buses any configuration has in that direction; `configIdx` receives the index of the
   *  last configuration with that many. */
  int MaxNBuses(ERoute direction, int* configIdx = nullptr) const;
  /** −1 when the first configuration has a wildcard bus in that direction; otherwise the largest
   *  channel count of that bus over all configurations. */
  int MaxNChannelsForBus(ERoute direction, int busIdx) const;
  bool HasWildcardBus(ERoute direction) const;
  /** The first configuration whose buses have exactly these channel counts, or −1. */
  int GetIOConfigWithChanCounts(const std::vector<int>& inputBuses,
                                const std::vector<int>& outputBuses) const;

  // Channels.

  /** The number of channels of a direction (those of the largest configuration). */
  int MaxNChannels(ERoute direction) const { return mChannelData[direction].GetSize(); }
  bool IsChannelConnected(ERoute direction, int chIdx) const;
  int NChannelsConnected(ERoute direction) const;
  /** Labels a valid channel with `format` applied to its index (or index + 1), cut to 32 characters. */
  void SetChannelLabel(ERoute direction, int chIdx, const char* format, bool zeroBased = false);
  const char* GetChannelLabel(ERoute direction, int chIdx) const;

  // [audio thread] no allocation, no lock. Wrapper-facing, per block in this order: connections,
  // buffers, then processing or pass-through. Frame counts above the block size are refused (false)
  // without touching a buffer.

  void SetChannelConnections(ERoute direction, int idx, int n, bool connected) noexcept;
  /** Points the slots of the connected channels idx … idx + n − 1 at the host's buffers, in order. */
  void AttachBuffers(ERoute direction, int idx, int n, double** data, int nFrames) noexcept;
  /** Inputs are converted into scratch; outputs are computed into scratch and converted afterwards. */
  bool AttachBuffers(ERoute direction, int idx, int n, float** data, int nFrames) noexcept;
  bool ProcessBuffers(double sampleType, int nFrames) noexcept;
  bool ProcessBuffers(float sampleType, int nFrames) noexcept;
  /** Like the float form, but adds to what the host buffers already hold. */
  bool ProcessBuffersAccumulating(int nFrames) noexcept;
  bool PassThroughBuffers(double sampleType, int nFrames) noexcept;
  bool PassThroughBuffers(float sampleType, int nFrames) noexcept;
  void ZeroScratchBuffers() noexcept;

  // [main thread] Wrapper-facing, outside blocks.

  /** Sizes and zeroes every scratch buffer; nothing when the size is unchanged. False (block size
   *  unchanged) when memory is short or the size is negative. */
  bool SetBlockSize(int blockSize);
  void ChangeSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void ChangeBypass(bool bypassed) { mBypassed = bypassed; }
  void ChangeRenderingOffline(bool offline) { mRenderingOffline = offline; }
  void ChangeTailSize(int samples) { mTailSize = samples; }
  void UpdateTransport(const TransportInfo& transport) { mTransport = transport; }

private:
  IChannelData* Channel(ERoute direction, int chIdx) const { return mChannelData[direction].Get(chIdx); }
  /** Channels idx … idx + n − 1 clipped to the direction's channels, as [begin, end). */
  std::pair<int, int> ChannelRange(ERoute direction, int idx, int n) const noexcept;
  bool ResizeScratch(int blockSize);
  void OutputScratchToHost(int nFrames, bool accumulate) noexcept;
  bool FramesFit(int nFrames) const noexcept { return nFrames >= 0 && nFrames <= mBlockSize; }

  int mPlugType;
  bool mDoesMIDIIn;
  bool mDoesMIDIOut;
  bool mDoesMPE;
  int mLatency;
  double mSampleRate = 44100.;
  int mBlockSize = 0;
  int mTailSize = 0;
  bool mBypassed = false;
  bool mRenderingOffline = false;
  WDL_PtrList<IOConfig> mIOConfigs;
  WDL_TypedBuf<double*> mScratchData[2];
  WDL_PtrList<IChannelData> mChannelData[2];
  TransportInfo mTransport;
};
} // namespace iplug
