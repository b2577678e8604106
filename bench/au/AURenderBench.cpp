// The wrappers' cost: 44.1 kHz stereo rendered through the whole Audio Unit host path (a host render
// callback supplies the input, AudioUnitRender pulls 512-frame slices from the bundle) and through the
// LV2 plug-in as lilv instantiates it from its bundle (the input copied into its ports, 512-frame
// runs), next to the processor alone on the same blocks. All report "x realtime": seconds of audio per
// second of CPU. The unit is driven by the tests' host (tests/support), the plug-in by the LV2 tests'.
#include <benchmark/benchmark.h>

#include <AudioToolbox/AudioToolbox.h>

#include <algorithm>
#include <vector>

#include "AUHost.h"
#include "DSP/Processor.h"
#include "LV2Instance.h"

namespace
{
constexpr UInt32 FRAMES = 512;
constexpr double RATE = 44100.;
constexpr UInt32 SIGNAL_FRAMES = 64 * FRAMES; // looped over

void ReportRealtime(benchmark::State& state)
{
  state.counters["x realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / RATE,
                                                    benchmark::Counter::kIsRate);
}

// The processor on double blocks converted once from the same signal; it runs at its defaults, as
// the unit does.
void BM_ProcessorAlone(benchmark::State& state)
{
  dsp::Processor processor;
  const hbtest::Signal signal = hbtest::TestSignal(2, SIGNAL_FRAMES, RATE);
  std::vector<double> in[2] = {{signal[0].begin(), signal[0].end()}, {signal[1].begin(), signal[1].end()}};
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

// The render callback copies the signal at the slice's sample time, which loops with the signal.
void BM_HostPath(benchmark::State& state)
{
  hbtest::HostedUnit unit;
  hbtest::CallbackSource input(hbtest::TestSignal(2, SIGNAL_FRAMES, RATE));
  if (unit.OpenStatus() != noErr || input.Attach(unit.Unit()) != noErr ||
      unit.Configure(RATE, 2, FRAMES) != noErr)
  {
    state.SkipWithError("the unit could not be opened and initialised");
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
    if (AudioUnitRender(unit.Unit(), &flags, &timeStamp, 0, FRAMES,
                        reinterpret_cast<AudioBufferList*>(&list)) != noErr)
    {
      state.SkipWithError("render failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    timeStamp.mSampleTime = static_cast<UInt32>(timeStamp.mSampleTime + FRAMES) % SIGNAL_FRAMES;
  }
  ReportRealtime(state);
}
BENCHMARK(BM_HostPath);

void BM_LV2Path(benchmark::State& state)
{
  hbtest::LV2Instance plug(2, RATE);
  if (!plug.IsValid())
  {
    state.SkipWithError("the plug-in could not be instantiated");
    return;
  }
  const hbtest::Signal signal = hbtest::TestSignal(2, SIGNAL_FRAMES, RATE);
  UInt32 offset = 0;
  for (auto _ : state)
  {
    for (int c = 0; c < 2; ++c)
      std::copy_n(signal[static_cast<size_t>(c)].begin() + offset, FRAMES, plug.Input(c));
    plug.Run(FRAMES);
    benchmark::DoNotOptimize(plug.Output(0));
    benchmark::DoNotOptimize(plug.Output(1));
    offset = (offset + FRAMES) % SIGNAL_FRAMES;
  }
  ReportRealtime(state);
}
BENCHMARK(BM_LV2Path);
} // namespace
