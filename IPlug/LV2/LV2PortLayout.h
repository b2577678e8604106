#pragma once

#include <algorithm>
#include <cstdint>

#include "IOConfig.h"

namespace iplug
{
/** The ports of the LV2 plug-in made from one channel configuration, indexed without gaps in this
 *  order: the audio inputs, the audio outputs, one control input per parameter (in parameter order),
 *  then the latency output. The wrapper and the Turtle description both number ports from here. */
class LV2PortLayout
{
public:
  enum EKind
  {
    kAudioIn,
    kAudioOut,
    kControlIn,
    kLatencyOut,
    kNoPort
  };

  LV2PortLayout(int nInputs, int nOutputs, int nParams)
      : mNInputs(nInputs), mNOutputs(nOutputs), mNParams(nParams)
  {
  }
  /** The ports of a channel configuration (none for a missing one) with `nParams` parameters. */
  LV2PortLayout(const IOConfig* config, int nParams)
      : LV2PortLayout(ChannelCount(config, kInput), ChannelCount(config, kOutput), nParams)
  {
  }

  int NInputs() const { return mNInputs; }
  int NOutputs() const { return mNOutputs; }
  int NParams() const { return mNParams; }
  uint32_t NPorts() const { return static_cast<uint32_t>(mNInputs + mNOutputs + mNParams + 1); }

  uint32_t AudioInPort(int channel) const { return static_cast<uint32_t>(channel); }
  uint32_t AudioOutPort(int channel) const { return static_cast<uint32_t>(mNInputs + channel); }
  uint32_t ControlPort(int paramIdx) const { return static_cast<uint32_t>(mNInputs + mNOutputs + paramIdx); }
  uint32_t LatencyPort() const { return NPorts() - 1; }

  /** What the port is; `idx` receives its channel or parameter index (0 for the others). */
  EKind Kind(uint32_t port, int& idx) const
  {
    const int firstOutput = mNInputs;
    const int firstControl = firstOutput + mNOutputs;
    const int latency = firstControl + mNParams;
    const int i = static_cast<int>(port);
    if (port >= NPorts())
    {
      idx = 0;
      return kNoPort;
    }
    const EKind kind = i < firstOutput    ? kAudioIn
                       : i < firstControl ? kAudioOut
                       : i < latency      ? kControlIn
                                          : kLatencyOut;
    const int first[] = {0, firstOutput, firstControl, latency};
    idx = i - first[kind];
    return kind;
  }

private:
  static int ChannelCount(const IOConfig* config, ERoute direction)
  {
    return config ? std::max(config->GetTotalNChannels(direction), 0) : 0;
  }

  int mNInputs;
  int mNOutputs;
  int mNParams;
};
} // namespace iplug
