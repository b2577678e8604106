// The wrapper's cost: 44.1 kHz stereo rendered through the whole host path (a host render callback
// supplies the input, AudioUnitRender pulls 512-frame slices from the bundle) next to the processor
// alone on the same blocks. Both report "x realtime": seconds of audio per second of CPU.
#include <benchmark/benchmark.h>

#include <AudioToolbox/AudioToolbox.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "DSP/Processor.h"

namespace
{
constexpr UInt32 FRAMES = 512;
constexpr double RATE = 44100.;
constexpr UInt32 SIGNAL_FRAMES = 64 * FRAMES;

void ReportRealtime(benchmark::State& state)
{
  state.counters["x realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / RATE,
                                                    benchmark::Counter::kIsRate);
}

// A stereo test signal in the host's float format, looped over.
std::vector<float> Signal(UInt32 channel)
{
  std::vector<float> samples(SIGNAL_FRAMES);
  for (UInt32 i = 0; i < SIGNAL_FRAMES; ++i)
    samples[i] = static_cast<float>(0.5 * std::sin(i * 0.031 * (channel + 1)) + 0.3 * std::sin(i * 0.27));
  return samples;
}

// The processor on double blocks converted once from the same signal; it runs at its defaults, as
// the unit does.
void BM_ProcessorAlone(benchmark::State& state)
{
  Processor processor;
  std::vector<double> in[2];
  for (UInt32 c = 0; c < 2; ++c)
  {
    const std::vector<float> samples = Signal(c);
    in[c].assign(samples.begin(), samples.end());
  }
  std::vector<double> out[2] = {std::vector<double>(FRAMES), std::vector<double>(FRAMES)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  UInt32 offset = 0;
  for (auto _ : state)
  {
    double* inputs[2] = {in[0].data() + offset, in[1].data() + offset};
    processor.ProcessBlock(inputs, outputs, FRAMES, static_cast<float>(RATE));
    benchmark::DoNotOptimize(out[0].data());
    benchmark::DoNotOptimize(out[1].data());
    offset = (offset + FRAMES) % SIGNAL_FRAMES;
  }
  ReportRealtime(state);
}
BENCHMARK(BM_ProcessorAlone);

struct CallbackInput
{
  std::vector<float> mChannels[2] = {Signal(0), Signal(1)};

  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp, UInt32,
                         UInt32 nFrames, AudioBufferList* ioData)
  {
    const auto* input = static_cast<const CallbackInput*>(refCon);
    const auto offset = static_cast<UInt32>(timeStamp->mSampleTime) % SIGNAL_FRAMES;
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c)
    {
      const float* samples = input->mChannels[c].data() + offset;
      std::copy(samples, samples + nFrames, static_cast<float*>(ioData->mBuffers[c].mData));
    }
    return noErr;
  }
};

AudioUnit OpenEffect()
{
  setenv("AUDIO_UNIT_PATH", HB_BUNDLE_SEARCH_PATH, 1);
  const AudioComponentDescription description{0x61756678, 0x49653569, 0x56756461, 0, 0}; // aufx Ie5i Vuda
  AudioComponent component = AudioComponentFindNext(nullptr, &description);
  AudioUnit unit = nullptr;
  if (!component || AudioComponentInstanceNew(component, &unit) != noErr)
    return nullptr;
  const AudioStreamBasicDescription format{RATE, kAudioFormatLinearPCM, 0x29, 4, 1, 4, 2, 32, 0};
  const UInt32 maxFrames = FRAMES;
  AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format,
                       sizeof(format));
  AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                       sizeof(format));
  AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &maxFrames,
                       sizeof(maxFrames));
  return unit;
}

void BM_HostPath(benchmark::State& state)
{
  AudioUnit unit = OpenEffect();
  if (!unit)
  {
    state.SkipWithError("the bundle could not be opened");
    return;
  }
  CallbackInput input;
  const AURenderCallbackStruct callback{CallbackInput::Render, &input};
  AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                       sizeof(callback));
  if (AudioUnitInitialize(unit) != noErr)
  {
    state.SkipWithError("the unit could not be initialised");
    return;
  }
  std::vector<float> out(2 * FRAMES);
  struct
  {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[2];
  } list{2, {{1, FRAMES * 4, out.data()}, {1, FRAMES * 4, out.data() + FRAMES}}};
  AudioTimeStamp timeStamp{};
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  for (auto _ : state)
  {
    AudioUnitRenderActionFlags flags = 0;
    if (AudioUnitRender(unit, &flags, &timeStamp, 0, FRAMES, reinterpret_cast<AudioBufferList*>(&list)) !=
        noErr)
    {
      state.SkipWithError("render failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    timeStamp.mSampleTime += FRAMES;
  }
  ReportRealtime(state);
  AudioComponentInstanceDispose(unit);
}
BENCHMARK(BM_HostPath);
} // namespace
