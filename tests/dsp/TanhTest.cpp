#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "DSP/Tanh.h"

using namespace dsp;

namespace
{
/** Distance in representable floats between two finite floats of the same sign. */
std::int64_t UlpDistance(float a, float b)
{
  return std::abs(static_cast<std::int64_t>(std::bit_cast<std::int32_t>(a)) - std::bit_cast<std::int32_t>(b));
}

float CorrectlyRounded(float x)
{
  return static_cast<float>(std::tanh(static_cast<double>(x)));
}

// Every 257th float of either sign, from the smallest denormal to infinity.
template <class F> void ForSampledFloats(F&& check)
{
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 257)
  {
    const float x = std::bit_cast<float>(bits);
    check(x);
    check(-x);
  }
}
} // namespace

TEST(Tanh, IsCorrectlyRoundedAcrossTheFloatRange)
{
  std::int64_t mismatches = 0;
  ForSampledFloats([&](float x) { mismatches += Tanh(x) != CorrectlyRounded(x); });
  EXPECT_EQ(mismatches, 0);
}

// The C library's tanhf is itself up to two units in the last place away from the correctly
// rounded value, so that is the most two correct implementations can differ by.
TEST(Tanh, StaysWithinTwoUlpOfTheLibraryTanhf)
{
  std::int64_t worst = 0;
  ForSampledFloats([&](float x) { worst = std::max(worst, UlpDistance(Tanh(x), std::tanh(x))); });
  EXPECT_LE(worst, 2);
}

TEST(Tanh, HandlesSpecialValues)
{
  constexpr float INF = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(Tanh(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(Tanh(INF), 1.f);
  EXPECT_EQ(Tanh(-INF), -1.f);
  EXPECT_EQ(Tanh(1e30f), 1.f);
  EXPECT_EQ(Tanh(-9.5f), -1.f);
  EXPECT_EQ(Tanh(0.f), 0.f);
  EXPECT_TRUE(std::signbit(Tanh(-0.f)));
  EXPECT_EQ(Tanh(1e-30f), 1e-30f);
}

TEST(Tanh, LanesAreIndependent)
{
  const TanhFloat4 result =
      TanhLanes(TanhFloat4{0.25f, -3.f, 1e30f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(result[0], Tanh(0.25f));
  EXPECT_EQ(result[1], Tanh(-3.f));
}
