// Rendering through the host path allocates and frees nothing once the unit has rendered once at a
// slice size. Every allocation of the process goes through the counters below (operator new as
// well), so the wrapper, the effect and the platform's dispatch are all covered.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "AUHost.h"
#include "TestGenerator.h"

extern "C"
{
  void* __libc_malloc(size_t size);
  void* __libc_calloc(size_t count, size_t size);
  void* __libc_realloc(void* pointer, size_t size);
  void* __libc_memalign(size_t alignment, size_t size);
  void __libc_free(void* pointer);
}

namespace
{
thread_local bool tCounting = false;
std::atomic<long> gCalls{0};

void Count()
{
  if (tCounting)
    gCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
  void* malloc(size_t size)
  {
    Count();
    return __libc_malloc(size);
  }

  void* calloc(size_t count, size_t size)
  {
    Count();
    return __libc_calloc(count, size);
  }

  void* realloc(void* pointer, size_t size)
  {
    Count();
    return __libc_realloc(pointer, size);
  }

  void free(void* pointer)
  {
    if (pointer)
      Count();
    __libc_free(pointer);
  }

  void* aligned_alloc(size_t alignment, size_t size)
  {
    Count();
    return __libc_memalign(alignment, size);
  }

  void* memalign(size_t alignment, size_t size)
  {
    Count();
    return __libc_memalign(alignment, size);
  }

  int posix_memalign(void** out, size_t alignment, size_t size)
  {
    Count();
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer)
      return ENOMEM;
    *out = pointer;
    return 0;
  }
}

using namespace hbtest;

namespace
{
// Counts the calls made on this thread while it exists.
class CountingScope
{
public:
  CountingScope()
  {
    gCalls = 0;
    tCounting = true;
  }
  ~CountingScope() { tCounting = false; }
  long Calls() const { return gCalls.load(); }
};

int* volatile gSink = nullptr;

TEST(AUAllocation, TheCounterSeesAllocations)
{
  CountingScope counting;
  gSink = new int[4];
  delete[] gSink;
  EXPECT_EQ(counting.Calls(), 2);
}

class AUAllocation : public testing::TestWithParam<std::tuple<bool /*unit source*/, UInt32 /*slice*/>>
{
};

TEST_P(AUAllocation, RenderingAllocatesNothingAfterTheFirstRender)
{
  const auto [unitSource, slice] = GetParam();
  HostedUnit unit;
  HostedUnit generator(TestGeneratorComponent(true));
  CallbackSource callback(TestSignal(2, 300 * slice, 44100.));
  if (unitSource)
    ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                       AudioUnitConnection{generator.Unit(), 0, 0}),
              noErr);
  else
    ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  const AURenderCallback notify = [](void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                                     UInt32, AudioBufferList*) -> OSStatus { return noErr; };
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.Unit(), notify, nullptr), noErr);

  std::vector<float> samples(2 * slice);
  struct
  {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[2];
  } list{2, {{1, slice * 4, samples.data()}, {1, slice * 4, samples.data() + slice}}};
  AudioTimeStamp timeStamp{};
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  auto render = [&]
  {
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status =
        AudioUnitRender(unit.Unit(), &flags, &timeStamp, 0, slice, reinterpret_cast<AudioBufferList*>(&list));
    timeStamp.mSampleTime += slice;
    return status;
  };
  ASSERT_EQ(render(), noErr);

  AudioUnitParameterEvent event{};
  event.eventType = kParameterEvent_Immediate;
  event.parameter = 1;
  CountingScope counting;
  for (int i = 0; i < 200; ++i)
  {
    // Parameter changes between and "during" renders go through atomics and a fixed queue.
    AudioUnitSetParameter(unit.Unit(), 0, kAudioUnitScope_Global, 0, static_cast<float>(i % 9), 0);
    event.eventValues.immediate.value = static_cast<float>(i % 49);
    AudioUnitScheduleParameters(unit.Unit(), &event, 1);
    ASSERT_EQ(render(), noErr);
  }
  EXPECT_EQ(counting.Calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, AUAllocation,
                         testing::Combine(testing::Bool(), testing::Values(1u, 64u, 512u)));
} // namespace
