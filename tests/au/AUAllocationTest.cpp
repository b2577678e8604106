// Rendering through the host path allocates and frees nothing once the unit has rendered once at a
// slice size. The counter sees every call to the allocator on the rendering thread, so the wrapper,
// the effect and the platform's dispatch are all covered.

#include <gtest/gtest.h>

#include "AUHost.h"
#include "AllocationCounter.h"
#include "TestGenerator.h"

using namespace hbtest;

namespace
{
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
  AllocationCounter counting;
  for (int i = 0; i < 200; ++i)
  {
    // Parameter changes between and "during" renders go through atomics and a fixed queue.
    AudioUnitSetParameter(unit.Unit(), 0, kAudioUnitScope_Global, 0, static_cast<float>(i % 9), 0);
    event.eventValues.immediate.value = static_cast<float>(i % 49);
    AudioUnitScheduleParameters(unit.Unit(), &event, 1);
    ASSERT_EQ(render(), noErr);
  }
  EXPECT_EQ(counting.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, AUAllocation,
                         testing::Combine(testing::Bool(), testing::Values(1u, 64u, 512u)));
} // namespace
