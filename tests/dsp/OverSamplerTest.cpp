/*
 * Tests OverSampler<double>, whose Process takes one input sample and a step function, runs the
 * step at the oversampled rate and returns one decimated sample. Feed calls Process once per input
 * with Identity, so only the resampling filters shape the output. The tests cover call counts per
 * factor, unity DC gain, a decaying impulse response, the Reset and SetFactor rules, rejected
 * block lengths, an empty step, and full recovery after a non-finite sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "DSP/OverSampler.h"

using namespace dsp;

namespace
{
// A fixed default seed, so two calls with the same arguments give the same noise.
std::vector<double> Noise(int count, unsigned seed = 5)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> x(count);
  for (double& v : x)
    v = uniform(random);
  return x;
}

double Identity(double x)
{
  return x;
}

std::vector<double> Feed(OverSampler<double>& o, const std::vector<double>& input)
{
  std::vector<double> out;
  for (double x : input)
    out.push_back(o.Process(x, Identity));
  return out;
}
} // namespace

// Factors 0 to 4 call the step 2^factor times per input sample. The out-of-range factors 5 and -1
// behave like factor 0, with a single call.
TEST(OverSampler, CallsTheStepOncePerOversampledSample)
{
  struct Case
  {
    int factor;
    int calls;
  };
  // Passed as EFactor by static_cast, so the out-of-range values reach the constructor unchecked.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 16}, Case{5, 1}, Case{-1, 1}})
  {
    OverSampler<double> o(static_cast<EFactor>(c.factor), true, 1, 1);
    int calls = 0;
    std::function<double(double)> step = [&calls](double x)
    {
      ++calls;
      return 3 * x + 1;
    };
    const double out = o.Process(0.25, step);
    EXPECT_EQ(calls, c.calls) << "factor " << c.factor;
    if (c.calls == 1)
    {
      // With one call there is no filtering: 3·0.25 + 1 = 1.75 comes back exactly.
      EXPECT_EQ(out, 1.75) << "factor " << c.factor;
    }
  }
}

// 4000 samples of 1.0 must settle within 1e-12 of 1 for each factor from 2x to 16x.
TEST(OverSampler, HasUnityGainAtDcThroughTheWholeCascade)
{
  for (EFactor factor : {kFactor2x, kFactor4x, kFactor8x, kFactor16x})
  {
    OverSampler<double> o(factor, true, 1, 1);
    double out = 0;
    for (int i = 0; i < 4000; ++i)
      out = o.Process(1.0, Identity);
    EXPECT_NEAR(out, 1.0, 1e-12) << "factor " << factor;
  }
}

// A single unit impulse at 2x must sum to 1, matching the DC gain, and fall below 1e-9 after 4096
// samples.
TEST(OverSampler, ImpulseResponseDecaysAndSumsToOne)
{
  OverSampler<double> o(kFactor2x, true, 1, 1);
  double sum = 0, tail = 0;
  for (int i = 0; i < 8192; ++i)
  {
    const double y = o.Process(i == 0 ? 1.0 : 0.0, Identity);
    ASSERT_TRUE(std::isfinite(y));
    sum += y;
    if (i >= 4096)
      tail = std::max(tail, std::fabs(y));
  }
  EXPECT_NEAR(sum, 1.0, 1e-9);
  EXPECT_LT(tail, 1e-9);
}

// Reset(64) returns true and must leave the sampler indistinguishable from a new one.
TEST(OverSampler, ResetReturnsToTheStateOfConstruction)
{
  OverSampler<double> used(kFactor8x, true, 1, 1);
  Feed(used, Noise(300));
  EXPECT_TRUE(used.Reset(64));
  OverSampler<double> fresh(kFactor8x, true, 1, 1);
  const std::vector<double> input = Noise(500, 9);
  EXPECT_EQ(Feed(used, input), Feed(fresh, input));
}

// Setting the current factor again keeps the filter state, while switching away and back clears
// it. After that round trip the rate is 8 and the output no longer matches the untouched twin.
TEST(OverSampler, KeepsItsStateUnlessTheFactorChanges)
{
  OverSampler<double> same(kFactor8x, true, 1, 1), twin(kFactor8x, true, 1, 1),
      changed(kFactor8x, true, 1, 1);
  for (auto* o : {&same, &twin, &changed})
    Feed(*o, Noise(300));
  same.SetFactor(kFactor8x);
  changed.SetFactor(kFactor4x);
  changed.SetFactor(kFactor8x);
  EXPECT_EQ(changed.GetRate(), 8);
  const std::vector<double> input = Noise(50, 9);
  const std::vector<double> expected = Feed(twin, input);
  EXPECT_EQ(Feed(same, input), expected);
  EXPECT_NE(Feed(changed, input), expected);
}

// Block lengths of zero, below zero or 0x7fffffff make Reset return false and leave the filter
// state exactly as it was.
TEST(OverSampler, RejectsABadBlockLengthWithoutChangingAnything)
{
  OverSampler<double> o(kFactor8x, true, 1, 1), twin(kFactor8x, true, 1, 1);
  Feed(o, Noise(300));
  Feed(twin, Noise(300));
  EXPECT_FALSE(o.Reset(0));
  EXPECT_FALSE(o.Reset(-5));
  EXPECT_FALSE(o.Reset(0x7fffffff));
  const std::vector<double> input = Noise(50, 9);
  EXPECT_EQ(Feed(o, input), Feed(twin, input));
}

// Process invokes the step even when it is empty, so the std::function call throws.
TEST(OverSampler, EmptyFunctionThrows)
{
  OverSampler<double> o(kFactor8x, true, 1, 1);
  EXPECT_THROW(o.Process(0.5, std::function<double(double)>()), std::bad_function_call);
}

// One non-finite sample would otherwise stay in the recursive filters and silence the channel.
TEST(OverSampler, RecoversFromANonFiniteSample)
{
  constexpr double INF = std::numeric_limits<double>::infinity();
  // Different seeds before and after, so a match can only come from the filters starting again.
  const std::vector<double> before = Noise(200), after = Noise(300, 8);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), INF, -INF})
  {
    OverSampler<double> o(kFactor8x, true, 1, 1);
    Feed(o, before);
    o.Process(bad, Identity);
    OverSampler<double> fresh(kFactor8x, true, 1, 1);
    // Exact equality with a fresh sampler means nothing from before the bad sample survives.
    EXPECT_EQ(Feed(o, after), Feed(fresh, after)) << bad;
  }
  // The same when the step itself produces the bad value: the decimators start again.
  OverSampler<double> o(kFactor8x, true, 1, 1);
  Feed(o, before);
  // The step's NaN still comes out for that one sample, and every sample after it is finite.
  EXPECT_TRUE(std::isnan(o.Process(0.5, [](double) { return std::numeric_limits<double>::quiet_NaN(); })));
  for (double y : Feed(o, after))
    ASSERT_TRUE(std::isfinite(y));
}
