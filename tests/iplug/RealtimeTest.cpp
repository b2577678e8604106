// Proves that the audio-thread paths allocate nothing: this binary replaces the global allocation
// functions with counting ones and checks the count across those calls.
//
// GCC cannot see that the replaced operator new below pairs with the replaced delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "IPlugProcessor.h"
#include "TestPlugin.h"

using namespace iplug;

namespace
{
std::atomic<long> gAllocations{0};
thread_local bool tCounting = false;

void Count()
{
  if (tCounting)
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts the allocations made on this thread while it lives.
class AllocationCounter
{
public:
  AllocationCounter() : mStart(gAllocations.load()) { tCounting = true; }
  ~AllocationCounter() { tCounting = false; }
  long Count() const { return gAllocations.load() - mStart; }

private:
  long mStart;
};
} // namespace

void* operator new(size_t size)
{
  Count();
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size)
{
  return operator new(size);
}
void* operator new(size_t size, std::align_val_t align)
{
  Count();
  const size_t a = static_cast<size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
    return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t align)
{
  return operator new(size, align);
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
  std::free(p);
}

// The C allocator too (the containers grow with realloc), except under a sanitizer, which owns it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C"
{
  void* __libc_malloc(size_t);
  void* __libc_calloc(size_t, size_t);
  void* __libc_realloc(void*, size_t);

  void* malloc(size_t size)
  {
    Count();
    return __libc_malloc(size);
  }
  void* calloc(size_t n, size_t size)
  {
    Count();
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, size_t size)
  {
    Count();
    return __libc_realloc(p, size);
  }
}
#endif

namespace
{
struct Frame : IPlugProcessor
{
  Frame() : IPlugProcessor(TestPlugin::MakeConfig(), kAPIAU) {}
  bool SendMidiMsg(const IMidiMsg&) override { return true; }
};
} // namespace

TEST(Realtime, TheCounterSeesAllocations)
{
  static int* volatile sink = nullptr; // keeps the compiler from eliding the allocation
  AllocationCounter counter;
  sink = new int(1);
  delete sink;
  EXPECT_GE(counter.Count(), 1); // the malloc underneath counts too, outside sanitizers
}

TEST(Realtime, ParameterValuesAndConversionsDoNotAllocate)
{
  IParam lin, pow, exp;
  lin.InitGain("Gain", 0., -24., 24., 0.01);
  pow.InitDouble("Drive", 0., 0., 48., 0.01, "", IParam::kFlagStepped, "", IParam::ShapePowCurve(2.5));
  exp.InitFrequency("Freq", 1000., 20., 20000., 1.);
  double sum = 0.;
  AllocationCounter counter;
  for (int i = 0; i < 1000; ++i)
    for (IParam* p : {&lin, &pow, &exp})
    {
      const double n = (i % 101) / 100.;
      p->StoreNormalised(n);
      p->StoreValue(p->RealFromNormalised(n));
      sum += p->CurrentValue() + p->CurrentNormalised() + p->NormalisedFromReal(sum) + p->SnapAndClamp(n);
    }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

TEST(Realtime, QueuesDoNotAllocate)
{
  TestPlugin plugin;
  const uint8_t bytes[4] = {0xF0, 1, 2, 0xF7};
  AllocationCounter counter;
  for (int i = 0; i < 2000; ++i)
  {
    plugin.SendParameterValueFromAPI(i % 2, 0.5, true);
    plugin.DeferMidiMsg(IMidiMsg(i, 0x90, 60, 100));
    plugin.DeferSysexMsg(ISysEx(i, bytes, 4));
    ParamTuple change;
    IMidiMsg msg;
    SysExData data;
    plugin.mParamChangeFromProcessor.TryPop(change);
    plugin.mMidiMsgsFromEditor.TryPop(msg);
    plugin.mSysExDataFromEditor.TryPop(data);
    plugin.mMidiMsgsFromProcessor.TryPush(msg);
    plugin.mMidiMsgsFromProcessor.TryPop(msg);
  }
  EXPECT_EQ(counter.Count(), 0);
}

TEST(Realtime, ProcessingAndPassThroughDoNotAllocate)
{
  Frame frame;
  frame.SetBlockSize(64);
  float in[2][64] = {}, out[2][64] = {};
  float* ins[] = {in[0], in[1]};
  float* outs[] = {out[0], out[1]};
  double din[2][64] = {}, dout[2][64] = {};
  double* dins[] = {din[0], din[1]};
  double* douts[] = {dout[0], dout[1]};
  AllocationCounter counter;
  for (int block = 0; block < 1000; ++block)
  {
    const bool stereo = block % 2;
    frame.SetChannelConnections(kInput, 0, 2, true);
    frame.SetChannelConnections(kInput, 1, 1, stereo);
    frame.SetChannelConnections(kOutput, 0, 2, true);
    frame.AttachBuffers(kInput, 0, 2, ins, 64);
    frame.AttachBuffers(kOutput, 0, 2, outs, 64);
    frame.ProcessBuffers(0.f, 64);
    frame.ProcessBuffersAccumulating(64);
    frame.PassThroughBuffers(0.f, 64);
    frame.AttachBuffers(kInput, 0, 2, dins, 64);
    frame.AttachBuffers(kOutput, 0, 2, douts, 64);
    frame.ProcessBuffers(0., 64);
    frame.PassThroughBuffers(0., 64);
    frame.ZeroScratchBuffers();
  }
  EXPECT_EQ(counter.Count(), 0);
}
