/*
 * Tests IPlugProcessor through TestProcessor, whose block writes 2 × input + 100 × channel index
 * to each output so results show which input fed which channel. Channel IO strings are parsed into
 * IOConfig lists, and their largest channel and bus counts drive the legality and bus queries. The
 * buffer tests keep a fixed order of calls: set the block size, set channel connections, attach
 * host buffers, then process, pass through or accumulate. A local P subclass supplies only
 * SendMidiMsg, so the AU type code can be read for each plugin type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "IPlugProcessor.h"
#include "IPlugUtilities.h"

using namespace iplug;

namespace
{
// Sets only channel IO, plugin type and MIDI input; other fields keep Config's defaults.
Config MakeConfig(const char* channelIO, int plugType = 0, bool midiIn = false)
{
  Config c;
  c.channelIOStr = channelIO;
  c.plugType = plugType;
  c.plugDoesMidiIn = midiIn;
  return c;
}

// Output c = 2 × input c + 100 × c, so every channel's source is visible in the result.
class TestProcessor : public IPlugProcessor
{
public:
  // useDefaultBlock routes ProcessBlock to the base class, whose result the pass-through test
  // compares against PassThroughBuffers.
  explicit TestProcessor(const char* channelIO, bool useDefaultBlock = false)
      : IPlugProcessor(MakeConfig(channelIO), kAPIAU), mUseDefaultBlock(useDefaultBlock)
  {
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override
  {
    if (mUseDefaultBlock)
      return IPlugProcessor::ProcessBlock(inputs, outputs, nFrames);
    // Loops over the maximum output count and reads inputs[c] for each, so channel 2 with input 2
    // gives 2 × 2 + 100 × 2 = 204.
    for (int c = 0; c < MaxNChannels(kOutput); ++c)
      for (int s = 0; s < nFrames; ++s)
        outputs[c][s] = 2. * inputs[c][s] + 100. * c;
  }

  // Records every status byte and fails only for 0xFF, so MidiDefaults can see that one failure
  // does not stop later sends.
  bool SendMidiMsg(const IMidiMsg& msg) override
  {
    mSent.push_back(msg.mStatus);
    return msg.mStatus != 0xFF;
  }

  bool mUseDefaultBlock;
  std::vector<int> mSent;
};
} // namespace

TEST(IPlugProcessor, ParsesChannelIOStrings)
{
  const struct
  {
    const char* text;
    int nConfigs, maxIn, maxOut, maxInBuses, maxOutBuses;
  } cases[] = {
      {"1-1 2-2", 2, 2, 2, 1, 1}, {"0-2", 1, 0, 2, 0, 1},          {"2.2-2", 1, 4, 2, 2, 1},
      {"*-*", 1, 0, 0, 1, 1},     {"  1-1   2-2 ", 2, 2, 2, 1, 1}, {"junk 1-x", 1, 1, 0, 1, 0},
      {"", 0, 0, 0, 0, 0},        {"1-2-3", 1, 1, 2, 1, 1},        {"+2-+1", 1, 2, 1, 1, 1},
  };
  // Each case gives the configs found and the largest channel and bus counts. "2.2-2" has two
  // input buses of 2, so 4 channels. "*-*" is one wildcard bus with no channels. "junk 1-x" keeps
  // its 1 input. "1-2-3" ignores the third field, and an empty string gives zero everywhere.
  for (const auto& c : cases)
  {
    WDL_PtrList<IOConfig> configs;
    int in = -1, out = -1, inBuses = -1, outBuses = -1;
    EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(c.text, configs, in, out, inBuses, outBuses), c.nConfigs)
        << c.text;
    EXPECT_EQ(configs.GetSize(), c.nConfigs);
    EXPECT_EQ(in, c.maxIn) << c.text;
    EXPECT_EQ(out, c.maxOut) << c.text;
    EXPECT_EQ(inBuses, c.maxInBuses) << c.text;
    EXPECT_EQ(outBuses, c.maxOutBuses) << c.text;
    // Empty(true) deletes the IOConfig objects the list holds.
    configs.Empty(true);
  }
}

TEST(IPlugProcessor, ConfigurationQueries)
{
  TestProcessor p("1-1 2-2");
  EXPECT_EQ(p.NIOConfigs(), 2);
  EXPECT_EQ(p.MaxNChannels(kInput), 2);
  EXPECT_TRUE(p.LegalIO(1, 1));
  EXPECT_TRUE(p.LegalIO(2, 2));
  EXPECT_FALSE(p.LegalIO(1, 2));
  // -1 is a wildcard argument that matches any count on its side.
  EXPECT_TRUE(p.LegalIO(-1, 2));
  EXPECT_TRUE(p.LegalIO(-1, -1));
  EXPECT_TRUE(p.LegalIO(2, -1));
  EXPECT_FALSE(p.LegalIO(3, -1));
  int configIdx = -1;
  EXPECT_EQ(p.MaxNBuses(kInput, &configIdx), 1);
  EXPECT_EQ(configIdx, 1); // the last of equal counts
  EXPECT_EQ(p.MaxNChannelsForBus(kOutput, 0), 2);
  // Returns the index of the config with exactly these per-bus counts: {2},{2} is config 1.
  EXPECT_EQ(p.GetIOConfigWithChanCounts({2}, {2}), 1);
  EXPECT_EQ(p.GetIOConfigWithChanCounts({1}, {2}), -1);
  // A request with no input buses matches neither config.
  EXPECT_EQ(p.GetIOConfigWithChanCounts({}, {1}), -1);

  TestProcessor wild("*-2 1-1");
  // A wildcard bus reports -1 channels.
  EXPECT_EQ(wild.MaxNChannelsForBus(kInput, 0), -1);
  EXPECT_EQ(wild.MaxNChannelsForBus(kOutput, 0), 2);
  EXPECT_FALSE(wild.LegalIO(2, 2)); // a wildcard bus never matches a count
  EXPECT_TRUE(wild.LegalIO(1, 1));

  TestProcessor none("");
  // With no configs nothing is legal, not even the all-wildcard query.
  EXPECT_FALSE(none.LegalIO(-1, -1));
  EXPECT_EQ(none.MaxNBuses(kOutput, &configIdx), 0);
  // When no config is found, the index stays -1.
  EXPECT_EQ(configIdx, -1);
}

TEST(IPlugProcessor, NamesTypesAndTempo)
{
  TestProcessor p("1-1 2-2");
  const struct
  {
    ERoute direction;
    int bus, nBuses;
    const char* name;
  } names[] = {{kInput, 0, 2, "Main"},    {kInput, 1, 2, "Aux"},     {kInput, 0, 1, "Input"},
               {kInput, 2, 3, "Input 2"}, {kOutput, 0, 1, "Output"}, {kOutput, 0, 3, "Output 0"}};
  // Two input buses are named Main and Aux, and a single bus Input or Output. Three or more buses
  // are numbered by bus index, so bus 2 of 3 is "Input 2" and bus 0 of 3 is "Output 0".
  for (const auto& n : names)
  {
    WDL_String name;
    p.GetBusName(n.direction, n.bus, n.nBuses, name);
    EXPECT_STREQ(name.Get(), n.name);
  }

  // Labels number channels from 1 by default, so channel 1 gives "In 2". The true flag numbers
  // from 0, and an out-of-range channel is ignored and reads empty.
  p.SetChannelLabel(kInput, 1, "In %d");
  p.SetChannelLabel(kOutput, 1, "Out %d", true);
  p.SetChannelLabel(kOutput, 7, "Nope %d");
  EXPECT_STREQ(p.GetChannelLabel(kInput, 1), "In 2");
  EXPECT_STREQ(p.GetChannelLabel(kOutput, 1), "Out 1");
  EXPECT_STREQ(p.GetChannelLabel(kOutput, 7), "");

  p.ChangeSampleRate(48000.);
  // 24000 samples per beat at 48 kHz matches a tempo of 48000 × 60 / 24000 = 120.
  EXPECT_EQ(p.GetSamplesPerBeat(), 24000.);
  TransportInfo stopped;
  stopped.mTempo = 0.;
  p.UpdateTransport(stopped);
  // A zero tempo gives zero samples per beat rather than a division by zero.
  EXPECT_EQ(p.GetSamplesPerBeat(), 0.);

  const struct
  {
    int type;
    bool midiIn;
    uint32_t code;
  } types[] = {{0, false, FourCC("aufx")},
               {0, true, FourCC("aumf")},
               {1, false, FourCC("aumu")},
               {2, false, FourCC("aumi")},
               {7, false, FourCC("aufx")}};
  // Type 0 gives aufx, or aumf with MIDI in; 1 gives aumu and 2 aumi; an unlisted type such as 7
  // falls back to aufx.
  for (const auto& t : types)
  {
    const Config config = MakeConfig("1-1", t.type, t.midiIn);
    struct P : IPlugProcessor
    {
      using IPlugProcessor::IPlugProcessor;
      bool SendMidiMsg(const IMidiMsg&) override { return true; }
    } typed(config, kAPIAU);
    EXPECT_EQ(typed.GetAUPluginType(), t.code) << t.type;
  }
}

TEST(IPlugProcessor, MonoHostOnAStereoPlugin)
{
  // Only the first channel on each side is connected, as a mono host would on this stereo-capable
  // config.
  TestProcessor p("1-1 2-2");
  ASSERT_TRUE(p.SetBlockSize(4));
  p.SetChannelConnections(kInput, 0, 1, true);
  p.SetChannelConnections(kInput, 1, 1, false);
  p.SetChannelConnections(kOutput, 0, 1, true);
  p.SetChannelConnections(kOutput, 1, 1, false);
  EXPECT_EQ(p.NChannelsConnected(kInput), 1);

  float in[4] = {1, 2, 3, 4};
  float out[4] = {};
  float* ins[] = {in};
  float* outs[] = {out};
  // Only connected channels take a host pointer, so one pointer serves a count of 2.
  ASSERT_TRUE(p.AttachBuffers(kInput, 0, 2, ins, 4));
  ASSERT_TRUE(p.AttachBuffers(kOutput, 0, 2, outs, 4));
  ASSERT_TRUE(p.ProcessBuffers(0.f, 4));
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{2, 4, 6, 8}));

  // Accumulating adds the block onto the host buffer: 2, 4, 6, 8 plus another 2 × input gives 4,
  // 8, 12, 16.
  ASSERT_TRUE(p.ProcessBuffersAccumulating(4));
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 8, 12, 16}));
}

TEST(IPlugProcessor, DoubleBuffersSkipUnconnectedChannels)
{
  TestProcessor p("3-3");
  p.SetBlockSize(2);
  // After channel 1 is disconnected, channels 0 and 2 stay connected, so the two host pointers map
  // to them in order.
  p.SetChannelConnections(kInput, 0, 3, true);
  p.SetChannelConnections(kInput, 1, 1, false);
  p.SetChannelConnections(kOutput, 0, 3, true);
  double a[2] = {1, 1}, b[2] = {2, 2}, oa[2] = {}, ob[2] = {}, oc[2] = {};
  double* ins[] = {a, b};
  double* outs[] = {oa, ob, oc};
  p.AttachBuffers(kInput, 0, 3, ins, 2);
  p.AttachBuffers(kOutput, 0, 10, outs, 2); // clipped to the channel count
  // Channel 2 gives 2 × 2 + 100 × 2 = 204, so it read b.
  ASSERT_TRUE(p.ProcessBuffers(0., 2));
  EXPECT_EQ(oa[0], 2.);   // channel 0 from host pointer 0
  EXPECT_EQ(ob[0], 100.); // channel 1 read its zeroed scratch
  EXPECT_EQ(oc[0], 204.); // channel 2 from host pointer 1
}

TEST(IPlugProcessor, BlockSizeScratchAndRefusals)
{
  TestProcessor p("2-2");
  p.SetBlockSize(4);
  p.SetChannelConnections(kInput, 0, 2, true);
  p.SetChannelConnections(kOutput, 0, 2, true);
  float in0[4] = {1, 1, 1, 1}, in1[4] = {5, 5, 5, 5}, out0[8] = {}, out1[8] = {};
  float* ins[] = {in0, in1};
  float* outs[] = {out0, out1};
  p.AttachBuffers(kInput, 0, 2, ins, 4);

  // The same size keeps the converted input; a new size zeroes it.
  p.SetBlockSize(4);
  p.AttachBuffers(kOutput, 0, 2, outs, 4);
  p.ProcessBuffers(0.f, 4);
  // 2 × 5 + 100 = 110, so the input converted before the same-size call is still there.
  EXPECT_EQ(out1[3], 110.f);
  p.SetBlockSize(2);
  p.AttachBuffers(kOutput, 0, 2, outs, 2);
  p.ProcessBuffers(0.f, 2);
  // The input scratch was zeroed and no input was reattached, so channel 1 gives 2 × 0 + 100.
  EXPECT_EQ(out1[0], 100.f);

  // Longer than the block size: refused, nothing written.
  out0[0] = -1.f;
  EXPECT_FALSE(p.AttachBuffers(kInput, 0, 2, ins, 8));
  EXPECT_FALSE(p.ProcessBuffers(0.f, 8));
  EXPECT_FALSE(p.PassThroughBuffers(0., 3));
  // A negative block size is refused, and the size stays 2.
  EXPECT_FALSE(p.SetBlockSize(-1));
  EXPECT_EQ(p.BlockSize(), 2);
  EXPECT_EQ(out0[0], -1.f);

  // A disconnected input reads silence, not what was last converted into it.
  p.AttachBuffers(kInput, 0, 2, ins, 2);
  p.SetChannelConnections(kInput, 1, 1, false);
  p.AttachBuffers(kOutput, 0, 2, outs, 2);
  p.ProcessBuffers(0.f, 2);
  // Gives 100 rather than 110, even though 5s were converted into channel 1 earlier.
  EXPECT_EQ(out1[0], 100.f);
}

TEST(IPlugProcessor, PassThroughAndDefaultBlock)
{
  // Both paths copy the one input to output 0 and zero output 1, overwriting the 9s.
  for (bool useDefault : {false, true})
  {
    TestProcessor p("1-2", useDefault);
    p.SetBlockSize(3);
    p.SetChannelConnections(kInput, 0, 1, true);
    p.SetChannelConnections(kOutput, 0, 2, true);
    float in[3] = {1, 2, 3}, out0[3] = {9, 9, 9}, out1[3] = {9, 9, 9};
    float* ins[] = {in};
    float* outs[] = {out0, out1};
    p.AttachBuffers(kInput, 0, 1, ins, 3);
    p.AttachBuffers(kOutput, 0, 2, outs, 3);
    if (useDefault)
      ASSERT_TRUE(p.ProcessBuffers(0.f, 3));
    else
      ASSERT_TRUE(p.PassThroughBuffers(0.f, 3));
    EXPECT_EQ(std::vector<float>(out0, out0 + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(out1, out1 + 3), (std::vector<float>{0, 0, 0}));
  }

  TestProcessor p("1-1");
  p.SetBlockSize(2);
  p.SetChannelConnections(kInput, 0, 1, true);
  p.SetChannelConnections(kOutput, 0, 1, true);
  // Input and output share one buffer, and pass-through must leave its values in place.
  double inPlace[2] = {3, 4};
  double* buffers[] = {inPlace};
  p.AttachBuffers(kInput, 0, 1, buffers, 2);
  p.AttachBuffers(kOutput, 0, 1, buffers, 2);
  ASSERT_TRUE(p.PassThroughBuffers(0., 2));
  EXPECT_EQ(inPlace[1], 4.);
}

TEST(IPlugProcessor, MidiDefaults)
{
  TestProcessor p("1-1");
  // The default ProcessMidiMsg sends the message on through SendMidiMsg, so 0x90 is the first
  // status recorded.
  p.ProcessMidiMsg(IMidiMsg(0, 0x90, 60, 1));
  WDL_TypedBuf<IMidiMsg> msgs;
  // An empty list succeeds.
  EXPECT_TRUE(p.SendMidiMsgs(msgs));
  msgs.Add(IMidiMsg(0, 0xFF, 0, 0));
  msgs.Add(IMidiMsg(0, 0x80, 60, 0));
  EXPECT_FALSE(p.SendMidiMsgs(msgs)); // every message is still sent
  EXPECT_EQ(p.mSent, (std::vector<int>{0x90, 0xFF, 0x80}));
  // Sending SysEx fails by default.
  EXPECT_FALSE(p.SendSysEx(ISysEx()));
  p.SetLatency(32);
  EXPECT_EQ(p.Latency(), 32);
}
