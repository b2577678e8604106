/*
 * Tests use these helpers to act as a host of the effect. FindHarrowbinder points the platform's
 * component search at the build tree, HostedUnit opens one instance and disposes it, and Configure
 * sets the bus formats and slice size before Initialize. RenderAll pulls output slice by slice
 * through AudioUnitRender, and CallbackSource answers the unit's pulls for input. ReferenceOutput
 * and MaxDifference compare that output with the processor run directly on the same samples.
 */
#include "AUHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "DSP/Processor.h"

namespace hbtest
{
AudioComponentDescription HarrowbinderDescription()
{
  return AudioComponentDescription{CODE_AUFX, CODE_IE5I, CODE_VUDA, 0, 0};
}

AudioComponent FindHarrowbinder()
{
  static std::once_flag searchPathSet;
  // The variable is set once per process, before the first search, so the component search
  // includes HB_BUNDLE_SEARCH_PATH; call_once keeps concurrent first calls from racing on setenv.
  std::call_once(searchPathSet, [] { setenv("AUDIO_UNIT_PATH", HB_BUNDLE_SEARCH_PATH, 1); });
  const AudioComponentDescription description = HarrowbinderDescription();
  return AudioComponentFindNext(nullptr, &description);
}

const char* BundleBinaryPath()
{
  return HB_BUNDLE_SEARCH_PATH "/Harrowbinder.component/Contents/MacOS/Harrowbinder";
}

AudioStreamBasicDescription FloatFormat(double sampleRate, UInt32 nChannels)
{
  AudioStreamBasicDescription format{};
  format.mSampleRate = sampleRate;
  format.mFormatID = kAudioFormatLinearPCM;
  // Non-interleaved, so each channel is its own buffer and the byte sizes below describe one
  // 4-byte float of one channel.
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBytesPerPacket = 4;
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = 4;
  format.mChannelsPerFrame = nChannels;
  format.mBitsPerChannel = 32;
  return format;
}

HostedUnit::HostedUnit(AudioComponent component)
{
  // A null component yields kAudioUnitErr_InvalidFile and leaves mUnit null, which the destructor
  // checks before disposing.
  mOpenStatus = component ? AudioComponentInstanceNew(component, &mUnit) : kAudioUnitErr_InvalidFile;
}

HostedUnit::~HostedUnit()
{
  if (mUnit)
    AudioComponentInstanceDispose(mUnit);
}

OSStatus HostedUnit::Configure(double sampleRate, UInt32 nChannels, UInt32 maxFrames)
{
  // Everything is set while the unit is uninitialized and Initialize comes last; each step runs
  // only after noErr, so the first failure is what is returned.
  const AudioStreamBasicDescription format = FloatFormat(sampleRate, nChannels);
  OSStatus status = Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format);
  if (status == noErr)
    status = Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format);
  if (status == noErr)
    status = Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames);
  if (status == noErr)
    status = AudioUnitInitialize(mUnit);
  return status;
}

iplug::IPlugAU* HostedUnit::Plug() const
{
  // Stays null if the property read fails.
  iplug::IPlugAU* plug = nullptr;
  Get(iplug::IPlugAU::PROPERTY_PLUG_OBJECT, kAudioUnitScope_Global, 0, plug);
  return plug;
}

OSStatus CallbackSource::Attach(AudioUnit unit)
{
  // The source passes itself as refCon, so it must outlive every render of the unit it is attached
  // to.
  const AURenderCallbackStruct callback{Render, this};
  return AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                              sizeof(callback));
}

OSStatus CallbackSource::Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp,
                                UInt32, UInt32 nFrames, AudioBufferList* ioData)
{
  auto* self = static_cast<CallbackSource*>(refCon);
  ++self->mCalls;
  // The host's sample time indexes the stored signal: frames past its end read as silence, and
  // buffers beyond its channel count reuse its last channel, so a mono source feeds both buffers
  // of a stereo unit.
  const auto start = static_cast<size_t>(timeStamp->mSampleTime);
  for (UInt32 k = 0; k < ioData->mNumberBuffers; ++k)
  {
    auto* samples = static_cast<float*>(ioData->mBuffers[k].mData);
    const std::vector<float>& channel = self->mInput[std::min<size_t>(k, self->mInput.size() - 1)];
    for (UInt32 i = 0; i < nFrames; ++i)
      samples[i] = start + i < channel.size() ? channel[start + i] : 0.f;
  }
  return noErr;
}

Signal RenderAll(AudioUnit unit, UInt32 nChannels, UInt32 nFrames, UInt32 sliceSize, OSStatus* status,
                 bool hostBuffers)
{
  Signal output(nChannels, std::vector<float>(nFrames));
  std::vector<float> slice(static_cast<size_t>(nChannels) * sliceSize);
  // AudioBufferList ends in a variable-length array, so the list lives in raw bytes sized for
  // nChannels buffers.
  std::vector<char> listBytes(offsetof(AudioBufferList, mBuffers) + nChannels * sizeof(AudioBuffer));
  auto* list = reinterpret_cast<AudioBufferList*>(listBytes.data());
  OSStatus result = noErr;
  for (UInt32 done = 0; done < nFrames && result == noErr; done += sliceSize)
  {
    // With nFrames 1000 and sliceSize 256 the slices are 256, 256, 256 and 232 frames, at sample
    // times 0, 256, 512 and 768.
    const UInt32 n = std::min(sliceSize, nFrames - done);
    // Refilled every slice because, with hostBuffers false, the unit replaces the null mData
    // pointers with its own.
    list->mNumberBuffers = nChannels;
    for (UInt32 c = 0; c < nChannels; ++c)
      list->mBuffers[c] = AudioBuffer{1, n * 4, hostBuffers ? slice.data() + c * sliceSize : nullptr};
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = done;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    result = AudioUnitRender(unit, &flags, &timeStamp, 0, n, list);
    for (UInt32 c = 0; c < nChannels && result == noErr; ++c)
      std::copy_n(static_cast<const float*>(list->mBuffers[c].mData), n, output[c].begin() + done);
  }
  if (status)
    *status = result;
  return output;
}

Signal TestSignal(UInt32 nChannels, UInt32 nFrames, double sampleRate)
{
  Signal signal(nChannels, std::vector<float>(nFrames));
  for (UInt32 c = 0; c < nChannels; ++c)
    for (UInt32 i = 0; i < nFrames; ++i)
    {
      const double t = i / sampleRate;
      // Channel c carries 0.6 of a 220 + 110c Hz tone plus 0.3 of a 3170 Hz tone shifted by c
      // radians, so channels differ.
      signal[c][i] = static_cast<float>(0.6 * std::sin(2. * M_PI * (220. + 110. * c) * t) +
                                        0.3 * std::sin(2. * M_PI * 3170. * t + c));
    }
  return signal;
}

Signal ReferenceOutput(const Signal& input, double sampleRate,
                       const std::function<void(dsp::Processor&)>& setup)
{
  const size_t nFrames = input.front().size();
  // The processor always takes two channels: missing inputs stay zero and only input.size()
  // outputs are returned.
  std::vector<double> in[2] = {std::vector<double>(nFrames, 0.), std::vector<double>(nFrames, 0.)};
  std::vector<double> out[2] = {std::vector<double>(nFrames), std::vector<double>(nFrames)};
  for (size_t c = 0; c < std::min<size_t>(2, input.size()); ++c)
    std::copy(input[c].begin(), input[c].end(), in[c].begin());
  dsp::Processor processor;
  if (setup)
    setup(processor);
  double* inputs[2] = {in[0].data(), in[1].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  processor.ProcessBlock(inputs, outputs, static_cast<int>(nFrames), static_cast<float>(sampleRate));
  Signal result(input.size(), std::vector<float>(nFrames));
  for (size_t c = 0; c < input.size(); ++c)
    std::transform(out[c].begin(), out[c].end(), result[c].begin(),
                   [](double x) { return static_cast<float>(x); });
  return result;
}

double MaxDifference(const Signal& a, const Signal& b)
{
  // Any shape mismatch returns infinity, so it can never pass a tolerance check.
  if (a.size() != b.size())
    return std::numeric_limits<double>::infinity();
  double worst = 0.;
  for (size_t c = 0; c < a.size(); ++c)
  {
    if (a[c].size() != b[c].size())
      return std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < a[c].size(); ++i)
      worst = std::max(worst, std::fabs(static_cast<double>(a[c][i]) - b[c][i]));
  }
  return worst;
}
} // namespace hbtest
