// The audio path's DSP allocates and frees nothing once constructed: every call to the allocator on
// the test's thread is counted, the C allocator's included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "DSP/OverSampler.h"
#include "DSP/Processor.h"

using hbtest::AllocationCounter;

using namespace dsp;

namespace
{
constexpr int BLOCK = 512;

std::vector<double> Noise(int count, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-0.9, 0.9);
  std::vector<double> x(count);
  for (double& v : x)
    v = uniform(random);
  return x;
}

TEST(DSPAllocation, OverSamplerProcessAllocatesNothing)
{
  OverSampler<double> o(kFactor8x, true, 1, 1);
  const std::vector<double> input = Noise(4096, 9);
  double gain = 0.5, sum = 0;
  AllocationCounter counter;
  for (double x : input)
    sum += o.Process(x, std::function<double(double)>([&gain](double v) { return gain * v; }));
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

// Drive changes and a change of sample rate (which recomputes the rate coefficients) included.
TEST(DSPAllocation, ProcessorProcessBlockAllocatesNothing)
{
  Processor p;
  std::vector<double> in[2] = {Noise(200 * BLOCK, 11), Noise(200 * BLOCK, 12)};
  std::vector<double> out[2] = {std::vector<double>(200 * BLOCK), std::vector<double>(200 * BLOCK)};
  AllocationCounter counter;
  for (int offset = 0; offset < 200 * BLOCK; offset += BLOCK)
  {
    p.SetDrive(1.f + static_cast<float>(offset % 24), 0.2f);
    double* inputs[2] = {in[0].data() + offset, in[1].data() + offset};
    double* outputs[2] = {out[0].data() + offset, out[1].data() + offset};
    p.ProcessBlock(inputs, outputs, BLOCK, offset < 100 * BLOCK ? 44100.f : 48000.f);
  }
  EXPECT_EQ(counter.Count(), 0);
}
} // namespace
