// A run allocates and frees nothing (neither operator new nor the C allocator), whatever the block
// size, with control changes between runs.

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "LV2Instance.h"

using namespace hbtest;

namespace
{
class LV2Allocation : public testing::TestWithParam<uint32_t /*block*/>
{
};

TEST_P(LV2Allocation, RunsAllocateNothing)
{
  const uint32_t block = GetParam();
  LV2Instance plug(2, 44100.);
  ASSERT_TRUE(plug.IsValid());
  float* outputGain = plug.Control("output_gain");
  float* drive = plug.Control("drive");
  plug.Run(block);
  const AllocationCounter counter;
  for (int i = 0; i < 200; ++i)
  {
    *outputGain = static_cast<float>(i % 9);
    *drive = static_cast<float>(i % 49);
    plug.Run(block);
  }
  EXPECT_EQ(counter.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LV2Allocation, testing::Values(1u, 64u, 4096u));
} // namespace
