// Proves that the audio-thread paths allocate nothing: every call to the allocator on the test's
// thread is counted across those calls.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"
#include "IPlugProcessor.h"
#include "TestPlugin.h"

using hbtest::AllocationCounter;
using namespace iplug;

namespace
{
// A minimal processor on TestPlugin's default config that supplies only SendMidiMsg.
struct Frame : IPlugProcessor
{
  Frame() : IPlugProcessor(TestPlugin::MakeConfig(), kAPIAU) {}
  bool SendMidiMsg(const IMidiMsg&) override { return true; }
};
} // namespace

TEST(Realtime, ParameterValuesAndConversionsDoNotAllocate)
{
  // Gain, power-curve and frequency parameters cover three value-conversion shapes.
  IParam lin, pow, exp;
  lin.InitGain("Gain", 0., -24., 24., 0.01);
  pow.InitDouble("Drive", 0., 0., 48., 0.01, "", IParam::kFlagStepped, "", IParam::ShapePowCurve(2.5));
  exp.InitFrequency("Freq", 1000., 20., 20000., 1.);
  double sum = 0.;
  // The counter starts after initialisation, so only the loop's calls are counted.
  AllocationCounter counter;
  for (int i = 0; i < 1000; ++i)
    for (IParam* p : {&lin, &pow, &exp})
    {
      const double n = (i % 101) / 100.;
      p->StoreNormalised(n);
      p->StoreValue(p->RealFromNormalised(n));
      // Every result is folded into sum, which is checked as finite below, so no call's result
      // goes unused.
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
  // Each round pushes into the editor and processor queues and pops from them, exercising both
  // directions.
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
    // Odd blocks connect the second input and even blocks leave it off, so both connection layouts
    // run in alternation.
    const bool stereo = block % 2;
    frame.SetChannelConnections(kInput, 0, 2, true);
    frame.SetChannelConnections(kInput, 1, 1, stereo);
    frame.SetChannelConnections(kOutput, 0, 2, true);
    frame.AttachBuffers(kInput, 0, 2, ins, 64);
    frame.AttachBuffers(kOutput, 0, 2, outs, 64);
    frame.ProcessBuffers(0.f, 64);
    frame.ProcessBuffersAccumulating(64);
    frame.PassThroughBuffers(0.f, 64);
    // The same frame is then driven with double buffers, covering both sample types.
    frame.AttachBuffers(kInput, 0, 2, dins, 64);
    frame.AttachBuffers(kOutput, 0, 2, douts, 64);
    frame.ProcessBuffers(0., 64);
    frame.PassThroughBuffers(0., 64);
    frame.ZeroScratchBuffers();
  }
  EXPECT_EQ(counter.Count(), 0);
}
