// Speed of the audio path, as seconds of 44.1 kHz stereo audio rendered per second of CPU
// ("x realtime"). Every case processes 512-frame stereo blocks or the equivalent work.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "DSP/Processor.h"

using namespace dsp;

namespace
{
constexpr int FRAMES = 512;
constexpr float RATE = 44100.f;

void ReportRealtime(benchmark::State& state)
{
  state.counters["x realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / RATE,
                                                    benchmark::Counter::kIsRate);
}

/** Two channels of `frames` samples, filled by `sample(channel, frame)`. */
template <class F> std::array<std::vector<double>, 2> MakeSignal(int frames, F&& sample)
{
  std::array<std::vector<double>, 2> channels;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
      channels[c].push_back(sample(c, i));
  return channels;
}

std::array<std::vector<double>, 2> Noise(int frames, double amplitude)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  return MakeSignal(frames, [&](int, int) { return uniform(random); });
}

/** Renders `signal` block by block, looping over it, for as long as the benchmark runs. */
void RenderBlocks(benchmark::State& state, Processor& processor, std::array<std::vector<double>, 2>& signal)
{
  std::array<std::vector<double>, 2> out{std::vector<double>(FRAMES), std::vector<double>(FRAMES)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  const int blocks = static_cast<int>(signal[0].size()) / FRAMES;
  int block = 0;
  for (auto _ : state)
  {
    double* inputs[2] = {signal[0].data() + block * FRAMES, signal[1].data() + block * FRAMES};
    processor.ProcessBlock(inputs, outputs, FRAMES, RATE);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::DoNotOptimize(out[1].data());
    block = (block + 1) % blocks;
  }
  ReportRealtime(state);
}

/** A processor at +12 dB drive, the way the effect is typically set. */
void Drive(Processor& processor)
{
  const float gain = std::pow(10.f, 12.f / 20.f);
  processor.SetDrive(gain,
                     static_cast<float>(std::log(static_cast<double>(gain)) * 8.685889638065037 / 48 * 0.5));
}

void ProcessBlockNoise(benchmark::State& state)
{
  Processor processor;
  Drive(processor);
  auto signal = Noise(FRAMES * 64, 0.5);
  RenderBlocks(state, processor, signal);
}

void ProcessBlockSine(benchmark::State& state)
{
  Processor processor;
  Drive(processor);
  // 441 Hz divides 44.1 kHz evenly, so the looped signal stays continuous.
  auto signal = MakeSignal(FRAMES * 100, [](int, int i)
                           { return 0.8 * std::sin(2 * std::numbers::pi * 441.0 * i / RATE); });
  RenderBlocks(state, processor, signal);
}

/** Silence long after a loud burst: every filter and envelope state has decayed towards zero. */
void ProcessBlockSilenceAfterBurst(benchmark::State& state)
{
  Processor processor;
  Drive(processor);
  auto burst = Noise(FRAMES * 16, 1.0);
  auto silence = MakeSignal(FRAMES * 16, [](int, int) { return 0.0; });
  std::array<std::vector<double>, 2> scratch{std::vector<double>(FRAMES), std::vector<double>(FRAMES)};
  double* outputs[2] = {scratch[0].data(), scratch[1].data()};
  for (int block = 0; block < 16; ++block)
  {
    double* inputs[2] = {burst[0].data() + block * FRAMES, burst[1].data() + block * FRAMES};
    processor.ProcessBlock(inputs, outputs, FRAMES, RATE);
  }
  for (int block = 0; block < 10 * 44100 / FRAMES; ++block)
  {
    double* inputs[2] = {silence[0].data(), silence[1].data()};
    processor.ProcessBlock(inputs, outputs, FRAMES, RATE);
  }
  RenderBlocks(state, processor, silence);
}

/** The two voices alone, side by side as the processor runs them: eight steps per frame each, on
 *  noise band-limited as the interpolators leave it. */
void VoiceTick(benchmark::State& state)
{
  MonoProcessor voices[2];
  for (MonoProcessor& voice : voices)
  {
    voice.mPeakRelease = 640000.f;
    voice.mCycleRelease = 4000.f;
    voice.mCrossingRelease = 160.f;
    voice.SetDrive(std::pow(10.f, 12.f / 20.f), 0.125f);
  }
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.f, 0.3f);
  std::vector<float> input(FRAMES * Processor::OVERSAMPLING);
  float low = 0.f;
  for (float& x : input)
    x = low = 0.8f * low + normal(random);
  for (auto _ : state)
    for (int frame = 0; frame < FRAMES; ++frame)
    {
      float left[Processor::OVERSAMPLING], right[Processor::OVERSAMPLING];
      for (int i = 0; i < Processor::OVERSAMPLING; ++i)
        right[i] = -(left[i] = input[frame * Processor::OVERSAMPLING + i]);
      MonoProcessor::TickPairs(voices[0], voices[1], left, right);
      benchmark::DoNotOptimize(left);
      benchmark::DoNotOptimize(right);
    }
  ReportRealtime(state);
}

/** The two oversamplers alone, around an identity step. */
void OverSamplerIdentity(benchmark::State& state)
{
  OverSampler<double> left(kFactor8x, true, 1, 1);
  OverSampler<double> right(kFactor8x, true, 1, 1);
  auto signal = Noise(FRAMES, 0.5);
  auto identity = [](double x) noexcept { return x; };
  for (auto _ : state)
  {
    double sum = 0;
    for (int i = 0; i < FRAMES; ++i)
      sum += left.Process(signal[0][i], identity) + right.Process(signal[1][i], identity);
    benchmark::DoNotOptimize(sum);
  }
  ReportRealtime(state);
}
} // namespace

BENCHMARK(ProcessBlockNoise);
BENCHMARK(ProcessBlockSine);
BENCHMARK(ProcessBlockSilenceAfterBurst);
BENCHMARK(VoiceTick);
BENCHMARK(OverSamplerIdentity);
