// A run allocates and frees nothing, whatever the block size, with control changes between runs.

#include <gtest/gtest.h>

#include "../dsp/AllocationCounter.h"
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
  plug.Run(block);
  const long before = AllocationCount();
  for (int i = 0; i < 200; ++i)
  {
    plug.Set("output_gain", static_cast<float>(i % 9));
    plug.Set("drive", static_cast<float>(i % 49));
    plug.Run(block);
  }
  EXPECT_EQ(AllocationCount() - before, 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LV2Allocation, testing::Values(1u, 64u, 4096u));
} // namespace
