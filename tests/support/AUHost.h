#pragma once

// What the wrapper tests do as a host would: find the effect's component through the platform's
// search path, open instances, configure buses and render, all through the AudioToolbox calls.

#include <AudioToolbox/AudioToolbox.h>

#include <functional>
#include <vector>

#include "IPlugAU.h"

namespace dsp
{
class Processor;
}

namespace hbtest
{
using Signal = std::vector<std::vector<float>>; // [channel][frame]

constexpr UInt32 CODE_AUFX = 0x61756678; // 'aufx'
constexpr UInt32 CODE_IE5I = 0x49653569; // 'Ie5i'
constexpr UInt32 CODE_VUDA = 0x56756461; // 'Vuda'

/** The effect's description, as hosts search for it. */
AudioComponentDescription HarrowbinderDescription();

/** The effect's component, found in the built bundle (the search path is set on first use). */
AudioComponent FindHarrowbinder();

/** The bundle's binary in the build tree. */
const char* BundleBinaryPath();

/** 32-bit float, one buffer per channel: the format hosts use. */
AudioStreamBasicDescription FloatFormat(double sampleRate, UInt32 nChannels);

/** One open instance, disposed with the object. */
class HostedUnit
{
public:
  explicit HostedUnit(AudioComponent component = FindHarrowbinder());
  ~HostedUnit();
  HostedUnit(const HostedUnit&) = delete;
  HostedUnit& operator=(const HostedUnit&) = delete;

  AudioUnit Unit() const { return mUnit; }
  OSStatus OpenStatus() const { return mOpenStatus; }

  template <class T>
  OSStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value) const
  {
    UInt32 size = sizeof(T);
    return AudioUnitGetProperty(mUnit, id, scope, element, &value, &size);
  }

  template <class T>
  OSStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value)
  {
    return AudioUnitSetProperty(mUnit, id, scope, element, &value, sizeof(T));
  }

  /** Sample rate, input and output formats of bus 0 and the largest slice, then Initialize. */
  OSStatus Configure(double sampleRate, UInt32 nChannels, UInt32 maxFrames);

  /** The object behind the unit, for what only it can show (the host it identified, for instance). */
  iplug::IPlugAU* Plug() const;

private:
  AudioUnit mUnit = nullptr;
  OSStatus mOpenStatus = noErr;
};

/** A host render callback that feeds a unit's input bus 0 from a signal in memory: each call copies
 *  the frames at the requested sample time. */
class CallbackSource
{
public:
  explicit CallbackSource(Signal input) : mInput(std::move(input)) {}
  OSStatus Attach(AudioUnit unit);
  int Calls() const { return mCalls; }

private:
  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp,
                         UInt32 bus, UInt32 nFrames, AudioBufferList* ioData);

  Signal mInput;
  int mCalls = 0;
};

/** Renders `nFrames` frames in slices of `sliceSize` (the last slice may be shorter) from sample time
 *  0 and returns the output, one buffer per channel. With `hostBuffers` false the unit is handed
 *  buffers without data and lends its own. Stops at the first failure, which `status` receives. */
Signal RenderAll(AudioUnit unit, UInt32 nChannels, UInt32 nFrames, UInt32 sliceSize,
                 OSStatus* status = nullptr, bool hostBuffers = true);

/** A test signal of a few sines per channel, inside ±0.9. */
Signal TestSignal(UInt32 nChannels, UInt32 nFrames, double sampleRate);

/** What the effect's audio path makes of `input` when run directly: the processor fed the same
 *  samples (a missing second channel reads silence), its voices set up by `setup`. */
Signal ReferenceOutput(const Signal& input, double sampleRate,
                       const std::function<void(dsp::Processor&)>& setup = {});

/** The largest absolute difference between two signals of the same shape (infinity otherwise). */
double MaxDifference(const Signal& a, const Signal& b);
} // namespace hbtest
