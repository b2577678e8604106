#pragma once

#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace hbtest
{
/** One channel's samples. */
using Channels = std::vector<std::vector<float>>;

/** An instance of one of the bundle's plug-ins, made by lilv, the host library of Debian's LV2
 *  tools, from the built bundle: its audio ports connected to buffers of its own, its control ports to
 *  values set by symbol, with the host features urid:map and urid:unmap. */
class LV2Instance
{
public:
  static constexpr uint32_t MAX_BLOCK = 8192;

  /** The mono (1) or stereo (2) plug-in at `sampleRate`, activated. */
  LV2Instance(int channels, double sampleRate);
  ~LV2Instance();
  LV2Instance(const LV2Instance&) = delete;
  LV2Instance& operator=(const LV2Instance&) = delete;

  bool IsValid() const { return mInstance != nullptr; }
  int NChannels() const { return mChannels; }
  /** Sets a control input port, read by the plug-in at its next run. */
  void Set(const char* symbol, float value) { *Control(symbol) = value; }
  /** The value a control input port is connected to (looking it up allocates; writing it does not). */
  float* Control(const char* symbol);
  float LatencyPort() const { return mLatency; }

  /** Runs the plug-in over `input` in blocks of `blockSize` frames (at most MAX_BLOCK), in place
   *  (output ports on the input buffers) when asked. */
  Channels Render(const Channels& input, uint32_t blockSize, bool inPlace = false);
  /** The instance's own audio buffers of a channel, MAX_BLOCK frames each. */
  float* Input(int channel) { return mIn[static_cast<size_t>(channel)].data(); }
  const float* Output(int channel) const { return mOut[static_cast<size_t>(channel)].data(); }
  /** [audio thread] One run of `nFrames` on the instance's own buffers, as they are. */
  void Run(uint32_t nFrames) { lilv_instance_run(mInstance, nFrames); }

  /** The plug-in's state as a host saves it, in Turtle (lilv's serialisation). */
  std::string SaveState() const;
  /** Restores state from Turtle as a host does; the control ports are left as they are. False when
   *  lilv cannot read the text. */
  bool RestoreState(const std::string& turtle);
  /** The plug-in's own state interface, for calls with retrieve functions of a test's making. */
  const LV2_State_Interface* StateInterface() const;
  LV2_Handle Handle() const { return lilv_instance_get_handle(mInstance); }

  /** The URID the host's map gives `uri`. */
  static LV2_URID Map(const char* uri);

  /** A test signal: per channel a tone and a little noise, peaks near -3 dBFS. */
  static Channels Signal(int channels, double sampleRate, size_t frames);

private:
  uint32_t PortIndex(const char* symbol) const;
  void ConnectAudio(bool inPlace);

  int mChannels;
  const LilvPlugin* mPlugin = nullptr;
  LilvInstance* mInstance = nullptr;
  Channels mIn;
  Channels mOut;
  std::vector<float> mControls;
  float mLatency = -1.f;
};
} // namespace hbtest
