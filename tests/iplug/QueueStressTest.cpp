#include <gtest/gtest.h>

#include <thread>

#include "IPlugConstants.h"
#include "IPlugQueue.h"
#include "ParamTuple.h"

using namespace iplug;

// One producer and one consumer on the parameter-change queue: every item arrives, once, in order.
// Built under the thread sanitizer in CI (label tsan) to check the memory ordering.
TEST(IPlugQueue, OneProducerOneConsumerLoseNothing)
{
  constexpr int N_ITEMS = 1000000;
  IPlugQueue<ParamTuple> queue(PARAM_TRANSFER_SIZE);

  std::thread producer(
      [&queue]
      {
        for (int i = 0; i < N_ITEMS; ++i)
          while (!queue.TryPush({i, i * 0.5}))
            std::this_thread::yield();
      });

  int received = 0;
  int outOfOrder = 0;
  ParamTuple item;
  while (received < N_ITEMS)
  {
    if (!queue.TryPop(item))
    {
      std::this_thread::yield();
      continue;
    }
    outOfOrder += (item.mIdx != received || item.mValue != received * 0.5) ? 1 : 0;
    ++received;
  }
  producer.join();

  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(queue.PendingCount(), 0u);
  EXPECT_FALSE(queue.TryPop(item));
}
