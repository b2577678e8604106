// Speed of the audio path, as seconds of 44.1 kHz stereo audio rendered per second of CPU
// ("x realtime"). Every case processes 512-frame stereo blocks or the equivalent work.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

#include "DSP/Processor.h"
#include "PlainProcessor.h"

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

void Drive(PlainProcessor& plain)
{
  Processor processor;
  Drive(processor);
  for (int v = 0; v < 2; ++v)
    plain.mVoices[v] = *processor.GetVoice(v);
}

double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/** Renders `blocks` blocks of `signal` from block `first` on, looping over it; returns the CPU time. */
template <class P>
double TimeBlocks(P& processor, std::array<std::vector<double>, 2>& signal, int first, int blocks,
                  double** outputs)
{
  const int count = static_cast<int>(signal[0].size()) / FRAMES;
  const double start = ThreadSeconds();
  for (int b = 0; b < blocks; ++b)
  {
    const int block = (first + b) % count;
    double* inputs[2] = {signal[0].data() + block * FRAMES, signal[1].data() + block * FRAMES};
    processor.ProcessBlock(inputs, outputs, FRAMES, RATE);
    benchmark::DoNotOptimize(outputs[0][0]);
  }
  return ThreadSeconds() - start;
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

/** The plain transcription of the audio path (each channel through its own oversampler and voice,
 *  one sample at a time) on the noise of ProcessBlockNoise, side by side with the processor: the two
 *  take turns every few blocks, so that both see the same load on a shared machine. Reports both in
 *  x realtime and the processor's speed-up over the plain transcription, for each kernel. */
void PlainTranscriptionNoise(benchmark::State& state)
{
  constexpr int TURN = 4;
  Processor processor;
  const auto kernel = static_cast<StereoKernels::EKernel>(state.range(0));
  if (!processor.SetKernel(kernel))
  {
    state.SkipWithError("this CPU does not run the kernel");
    return;
  }
  state.SetLabel(StereoKernels::Name(kernel));
  PlainProcessor plain;
  Drive(processor);
  Drive(plain);
  auto signal = Noise(FRAMES * 64, 0.5);
  std::array<std::vector<double>, 2> out{std::vector<double>(FRAMES), std::vector<double>(FRAMES)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  double processorSeconds = 0, plainSeconds = 0;
  int block = 0;
  for (auto _ : state)
  {
    processorSeconds += TimeBlocks(processor, signal, block, TURN, outputs);
    plainSeconds += TimeBlocks(plain, signal, block, TURN, outputs);
    block += TURN;
  }
  const double audio = static_cast<double>(state.iterations()) * TURN * FRAMES / RATE;
  state.counters["x realtime"] = audio / plainSeconds;
  state.counters["ProcessBlock x realtime"] = audio / processorSeconds;
  state.counters["speed-up"] = plainSeconds / processorSeconds;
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
BENCHMARK(PlainTranscriptionNoise)->DenseRange(0, StereoKernels::kNumKernels - 1)->ArgName("kernel");
BENCHMARK(ProcessBlockSine);
BENCHMARK(ProcessBlockSilenceAfterBurst);
BENCHMARK(OverSamplerIdentity);
