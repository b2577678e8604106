// Streaming audio through the unit as a host does: from a render callback and from an upstream unit,
// mono and stereo, at several rates and slice sizes, against the audio path run directly.

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "AUHost.h"
#include "DSP/Processor.h"
#include "TestGenerator.h"

using namespace hbtest;

namespace
{
constexpr AudioUnitScope GLOBAL = kAudioUnitScope_Global;
// MAX_FRAMES is the slice maximum given to the units. 6000 frames is not a multiple of 64, 512 or
// 4096.
constexpr UInt32 MAX_FRAMES = 4096;
constexpr UInt32 N_FRAMES = 6000;

// Where the unit's input comes from: a host render callback, or an upstream generator unit joined
// by MakeConnection. The two unit cases differ only in the flag passed to TestGeneratorComponent,
// true for kUnitFast.
enum ESource
{
  kCallback,
  kUnitFast,
  kUnitThroughRender
};

// The samples the generator unit produces: channel c, frame i is GeneratorSample(c, i). The
// reference path is fed the same samples the upstream unit renders.
Signal GeneratorSignal(UInt32 nChannels, UInt32 nFrames)
{
  Signal signal(nChannels, std::vector<float>(nFrames));
  for (UInt32 c = 0; c < nChannels; ++c)
    for (UInt32 i = 0; i < nFrames; ++i)
      signal[c][i] = GeneratorSample(c, i);
  return signal;
}

// Only the sample time is marked valid by default. The refusal test passes the host-time flag
// instead to get a stamp with no valid sample time.
AudioTimeStamp SampleTime(double sampleTime, AudioTimeStampFlags flags = kAudioTimeStampSampleTimeValid)
{
  AudioTimeStamp timeStamp{};
  timeStamp.mSampleTime = sampleTime;
  timeStamp.mFlags = flags;
  return timeStamp;
}

// An output buffer list for up to four channels over caller-owned samples.
struct OutputList
{
  // The first two members follow AudioBufferList's layout, a count then AudioBuffer entries, which
  // lets List() reinterpret the object as one. The sample vector after them is not part of the
  // list and holds four regions of MAX_FRAMES floats.
  UInt32 mNumberBuffers = 0;
  AudioBuffer mBuffers[4] = {};
  std::vector<float> mSamples = std::vector<float>(4 * MAX_FRAMES);

  // Each buffer is mono, with nFrames times 4 bytes, and starts at its own region. For example,
  // buffer 1 starts at float 4096. nFrames must stay within MAX_FRAMES for the regions not to
  // overlap.
  OutputList(UInt32 nBuffers, UInt32 nFrames)
  {
    mNumberBuffers = nBuffers;
    for (UInt32 k = 0; k < nBuffers; ++k)
      mBuffers[k] = AudioBuffer{1, nFrames * 4, mSamples.data() + k * MAX_FRAMES};
  }
  AudioBufferList* List() { return reinterpret_cast<AudioBufferList*>(this); }
};

// Renders one slice into out, with the action flags cleared for each call.
OSStatus RenderOnce(const HostedUnit& unit, const AudioTimeStamp& timeStamp, UInt32 nFrames, OutputList& out,
                    UInt32 bus = 0)
{
  AudioUnitRenderActionFlags flags = 0;
  return AudioUnitRender(unit.Unit(), &flags, &timeStamp, bus, nFrames, out.List());
}

// Reads the generator's render count through a test property. If the read fails, 0 is returned.
UInt32 GeneratorRenders(const HostedUnit& generator)
{
  UInt32 renders = 0;
  generator.Get(PROPERTY_RENDER_COUNT, GLOBAL, 0, renders);
  return renders;
}

using RenderCase = std::tuple<ESource, UInt32 /*channels*/, double /*rate*/, UInt32 /*slice*/>;

class AURender : public testing::TestWithParam<RenderCase>
{
};

// Whatever the source, layout, rate or slicing, the unit's output is the audio path's output for the
// same input, sample for sample.
TEST_P(AURender, OutputEqualsTheProcessorRunDirectly)
{
  const auto [source, nChannels, rate, slice] = GetParam();
  HostedUnit unit;
  // The generator and the callback source are built for every case, but only the one matching the
  // source is attached.
  HostedUnit generator(TestGeneratorComponent(source == kUnitFast));
  CallbackSource callback(TestSignal(nChannels, N_FRAMES, rate));
  // Starts as the signal the callback plays. For the unit sources it is replaced by the
  // generator's own output.
  Signal input = TestSignal(nChannels, N_FRAMES, rate);
  if (source == kCallback)
  {
    ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  }
  else
  {
    // The generator's output format and slice maximum are set to the case's rate, channel count
    // and MAX_FRAMES before the unit is connected to it.
    ASSERT_EQ(generator.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                            FloatFormat(rate, nChannels)),
              noErr);
    ASSERT_EQ(generator.Set(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, MAX_FRAMES), noErr);
    const AudioUnitConnection connection{generator.Unit(), 0, 0};
    ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection), noErr);
    input = GeneratorSignal(nChannels, N_FRAMES);
  }
  ASSERT_EQ(unit.Configure(rate, nChannels, MAX_FRAMES), noErr);

  OSStatus status = noErr;
  const Signal output = RenderAll(unit.Unit(), nChannels, N_FRAMES, slice, &status);
  ASSERT_EQ(status, noErr);
  // Equality is exact, with a maximum difference of 0, not a tolerance.
  EXPECT_EQ(MaxDifference(output, ReferenceOutput(input, rate)), 0.);
}

// 3 sources × 2 layouts × 3 rates × 4 slice sizes makes 72 cases. A slice of 1 renders a single
// frame per call, and MAX_FRAMES is the largest slice allowed.
INSTANTIATE_TEST_SUITE_P(Sources, AURender,
                         testing::Combine(testing::Values(kCallback, kUnitFast, kUnitThroughRender),
                                          testing::Values(1u, 2u), testing::Values(44100., 48000., 96000.),
                                          testing::Values(1u, 64u, 512u, MAX_FRAMES)));

// The drive and output gain the host sets reach both voices: 48 dB of drive is a drive gain of
// 251.18864 with the full crossing emphasis, and 8 dB of output gain a gain of 2.5118864.
TEST(AURenderParameters, TheHostsSettingsReachTheVoices)
{
  HostedUnit unit;
  CallbackSource callback(TestSignal(2, N_FRAMES, 48000.));
  ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  ASSERT_EQ(unit.Configure(48000., 2, 512), noErr);
  // Parameter 0 takes 8 and parameter 1 takes 48. For example, 10^(8/20) ≈ 2.5118864, the gain the
  // reference sets. The comparison allows a difference up to 1e-5.
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 0, GLOBAL, 0, 8.f, 0), noErr);
  ASSERT_EQ(AudioUnitSetParameter(unit.Unit(), 1, GLOBAL, 0, 48.f, 0), noErr);
  const Signal output = RenderAll(unit.Unit(), 2, N_FRAMES, 512);
  const Signal expected = ReferenceOutput(TestSignal(2, N_FRAMES, 48000.), 48000.,
                                          [](dsp::Processor& processor)
                                          {
                                            processor.SetOutputGain(2.5118864f);
                                            processor.SetDrive(251.18864f, 0.5f);
                                          });
  EXPECT_LT(MaxDifference(output, expected), 1e-5);
}

TEST(AURenderBypass, PassesTheInputThrough)
{
  HostedUnit unit;
  const Signal input = TestSignal(2, N_FRAMES, 44100.);
  CallbackSource callback(input);
  ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  // With bypass on, the output must equal the callback's input exactly.
  ASSERT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, GLOBAL, 0, UInt32{1}), noErr);
  EXPECT_EQ(MaxDifference(RenderAll(unit.Unit(), 2, N_FRAMES, 512), input), 0.);
}

TEST(AURenderBuffers, EmptyHostBuffersAreLentTheUnitsOwn)
{
  // Indexed by the bool: [1] is the render with host buffers, [0] the render without them. The two
  // runs must produce identical output. Slices are 500 frames, under the 512 maximum.
  Signal outputs[2];
  for (bool hostBuffers : {true, false})
  {
    HostedUnit unit;
    CallbackSource callback(TestSignal(2, N_FRAMES, 44100.));
    ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
    ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
    OSStatus status = noErr;
    outputs[hostBuffers] = RenderAll(unit.Unit(), 2, N_FRAMES, 500, &status, hostBuffers);
    ASSERT_EQ(status, noErr);
  }
  EXPECT_EQ(MaxDifference(outputs[0], outputs[1]), 0.);
}

TEST(AURenderRefusals, BadCallsAreRefusedBeforeAnythingHappens)
{
  HostedUnit unit;
  CallbackSource callback(TestSignal(2, 1024, 44100.));
  ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  int notifications = 0;
  const AURenderCallback countNotify = [](void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                          UInt32, UInt32, AudioBufferList*) -> OSStatus
  {
    ++*static_cast<int*>(refCon);
    return noErr;
  };
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.Unit(), countNotify, &notifications), noErr);

  // stereo is valid for 512 frames. tooMany has three buffers for a two-channel bus. shortBuffer's
  // second buffer holds only 63 frames, 252 bytes, for a 64-frame render.
  OutputList stereo(2, 512);
  OutputList tooMany(3, 64);
  OutputList shortBuffer(2, 64);
  shortBuffer.mBuffers[1].mDataByteSize = 63 * 4;
  const struct
  {
    const char* what;
    AudioTimeStamp timeStamp;
    UInt32 nFrames;
    OutputList* out;
    UInt32 bus;
    OSStatus expected;
  } rows[] = {
      {"no valid sample time", SampleTime(0., kAudioTimeStampHostTimeValid), 64, &stereo, 0,
       kAudioUnitErr_InvalidPropertyValue},
      {"more frames than the slice maximum", SampleTime(0.), 513, &stereo, 0,
       kAudioUnitErr_InvalidPropertyValue},
      {"an output bus the unit lacks", SampleTime(0.), 64, &stereo, 1, kAudioUnitErr_InvalidElement},
      {"more buffers than the bus has channels", SampleTime(0.), 64, &tooMany, 0, kAudio_ParamError},
      {"a buffer too small for the frames", SampleTime(0.), 64, &shortBuffer, 0, kAudio_ParamError},
  };
  for (const auto& row : rows)
  {
    // All 4 × MAX_FRAMES samples are set to 7 so that any write shows. Every one, including
    // regions no buffer points at, must still be 7.
    std::fill(row.out->mSamples.begin(), row.out->mSamples.end(), 7.f);
    EXPECT_EQ(RenderOnce(unit, row.timeStamp, row.nFrames, *row.out, row.bus), row.expected) << row.what;
    EXPECT_EQ(std::count(row.out->mSamples.begin(), row.out->mSamples.end(), 7.f),
              static_cast<long>(row.out->mSamples.size()))
        << row.what;
  }
  // Neither the render notification nor the input callback ran, so each refusal came before both.
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(callback.Calls(), 0);
}

TEST(AURenderRefusals, AStereoInputDoesNotFitAMonoOutputOnceInitialized)
{
  HostedUnit unit;
  ASSERT_EQ(unit.Configure(44100., 1, 512), noErr);
  // Once configured mono, the unit refuses a stereo input format.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, FloatFormat(44100., 2)),
            kAudioUnitErr_InvalidProperty);
  // Refused formats: channel counts outside the configurations, and samples the unit cannot read.
  AudioStreamBasicDescription interleaved = FloatFormat(44100., 2);
  // Float and packed without the non-interleaved flag describe interleaved samples.
  interleaved.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  AudioStreamBasicDescription integers = FloatFormat(44100., 1);
  integers.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  integers.mBitsPerChannel = 16;
  // A fresh, unconfigured unit, so refusals come from the format alone and not from a mono
  // configuration.
  HostedUnit fresh;
  AudioStreamBasicDescription before{};
  ASSERT_EQ(fresh.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, before), noErr);
  for (const AudioStreamBasicDescription& format :
       {FloatFormat(44100., 3), FloatFormat(44100., 0), interleaved, integers})
    EXPECT_EQ(fresh.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format),
              kAudioUnitErr_InvalidProperty);
  AudioStreamBasicDescription read{};
  ASSERT_EQ(fresh.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, read), noErr);
  EXPECT_EQ(read.mChannelsPerFrame, before.mChannelsPerFrame); // a refused format changes nothing
  // A two-channel float format is still accepted after the refusals.
  EXPECT_EQ(fresh.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, FloatFormat(44100., 2)),
            noErr);
}

TEST(AURenderBuses, AMonoCallbackInputConnectsOneProcessorChannel)
{
  HostedUnit unit;
  CallbackSource callback(TestSignal(1, 64, 44100.));
  ASSERT_EQ(callback.Attach(unit.Unit()), noErr);
  ASSERT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, FloatFormat(44100., 1)),
            noErr);
  const iplug::IPlugAU* plug = unit.Plug();
  // A mono input format connects only processor input channel 0.
  EXPECT_TRUE(plug->IsChannelConnected(iplug::kInput, 0));
  EXPECT_FALSE(plug->IsChannelConnected(iplug::kInput, 1));
  // A render callback struct with no function disconnects the input, so channel 0 reads as
  // unconnected as well.
  ASSERT_EQ(
      unit.Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, AURenderCallbackStruct{}),
      noErr);
  EXPECT_FALSE(plug->IsChannelConnected(iplug::kInput, 0));
}

TEST(AURenderPull, InputIsPulledOncePerTimeStamp)
{
  HostedUnit unit;
  HostedUnit generator(TestGeneratorComponent(true));
  ASSERT_EQ(generator.Set(kAudioUnitProperty_MaximumFramesPerSlice, GLOBAL, 0, UInt32{512}), noErr);
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                     AudioUnitConnection{generator.Unit(), 0, 0}),
            noErr);
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  OutputList out(2, 256);
  // Two renders at sample time 0 pull the generator once. A new time stamp pulls again, and after
  // a reset the already-seen time 256 counts as new.
  EXPECT_EQ(RenderOnce(unit, SampleTime(0.), 256, out), noErr);
  EXPECT_EQ(RenderOnce(unit, SampleTime(0.), 256, out), noErr);
  EXPECT_EQ(GeneratorRenders(generator), 1u);
  EXPECT_EQ(RenderOnce(unit, SampleTime(256.), 256, out), noErr);
  EXPECT_EQ(GeneratorRenders(generator), 2u);
  ASSERT_EQ(AudioUnitReset(unit.Unit(), kAudioUnitScope_Global, 0), noErr);
  EXPECT_EQ(RenderOnce(unit, SampleTime(256.), 256, out), noErr); // a restarted timeline
  EXPECT_EQ(GeneratorRenders(generator), 3u);

  // Disconnected, the unit hears silence and renders the processor's answer to it.
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                     AudioUnitConnection{nullptr, 0, 0}),
            noErr);
  EXPECT_EQ(RenderOnce(unit, SampleTime(512.), 256, out), noErr);
  EXPECT_EQ(GeneratorRenders(generator), 3u);
  // Input element 1 is refused as an invalid property, and connecting the unit to itself is
  // refused as an invalid value.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 1,
                     AudioUnitConnection{generator.Unit(), 0, 1}),
            kAudioUnitErr_InvalidProperty);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                     AudioUnitConnection{unit.Unit(), 0, 0}),
            kAudioUnitErr_InvalidPropertyValue);
}

TEST(AURenderPull, AnotherEffectCanBeTheSource)
{
  HostedUnit first;
  HostedUnit second;
  const Signal input = TestSignal(2, N_FRAMES, 44100.);
  CallbackSource callback(input);
  ASSERT_EQ(callback.Attach(first.Unit()), noErr);
  ASSERT_EQ(first.Configure(44100., 2, 512), noErr);
  ASSERT_EQ(second.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                       AudioUnitConnection{first.Unit(), 0, 0}),
            noErr);
  ASSERT_EQ(second.Configure(44100., 2, 512), noErr);
  OSStatus status = noErr;
  const Signal output = RenderAll(second.Unit(), 2, N_FRAMES, 512, &status);
  ASSERT_EQ(status, noErr);
  // The second unit processes the first's output, so the expected result is the reference run
  // twice over the input.
  EXPECT_EQ(MaxDifference(output, ReferenceOutput(ReferenceOutput(input, 44100.), 44100.)), 0.);
}

struct NotifyLog
{
  // Each entry records which function ran, 1 or 2, and the action flags it saw.
  std::vector<std::pair<int, AudioUnitRenderActionFlags>> calls;
  static OSStatus First(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                        UInt32, AudioBufferList*)
  {
    static_cast<NotifyLog*>(refCon)->calls.emplace_back(1, *flags);
    return noErr;
  }
  static OSStatus Second(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                         UInt32, AudioBufferList*)
  {
    static_cast<NotifyLog*>(refCon)->calls.emplace_back(2, *flags);
    return noErr;
  }
};

TEST(AURenderNotify, NotificationsComeBeforeAndAfterInListOrder)
{
  HostedUnit unit;
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  NotifyLog log;
  NotifyLog other;
  // Registration order: First with log, Second with log, First with other. All three are called
  // for pre-render, then all three for post-render, in list order.
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.Unit(), NotifyLog::First, &log), noErr);
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.Unit(), NotifyLog::Second, &log), noErr);
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.Unit(), NotifyLog::First, &other), noErr);
  OutputList out(2, 64);
  ASSERT_EQ(RenderOnce(unit, SampleTime(0.), 64, out), noErr);
  const AudioUnitRenderActionFlags PRE = kAudioUnitRenderAction_PreRender;
  const AudioUnitRenderActionFlags POST = kAudioUnitRenderAction_PostRender;
  const std::vector<std::pair<int, AudioUnitRenderActionFlags>> expected{
      {1, PRE}, {2, PRE}, {1, POST}, {2, POST}};
  EXPECT_EQ(log.calls, expected);
  EXPECT_EQ(other.calls.size(), 2u);

  // Removal takes the first entry with that function, whatever its reference value.
  log.calls.clear();
  other.calls.clear();
  ASSERT_EQ(AudioUnitRemoveRenderNotify(unit.Unit(), NotifyLog::First, &other), noErr);
  ASSERT_EQ(RenderOnce(unit, SampleTime(64.), 64, out), noErr);
  // log now hears only Second, while other still gets both phases, showing that the removed entry
  // was log's First.
  EXPECT_EQ(log.calls, (std::vector<std::pair<int, AudioUnitRenderActionFlags>>{{2, PRE}, {2, POST}}));
  EXPECT_EQ(other.calls.size(), 2u);
}

struct Transport
{
  // Fixed host answers: beat 16.5 at 98 BPM, 7/8 with the downbeat at beat 14, playing at sample
  // 44100 with a cycle from 0 to 32.
  static OSStatus BeatAndTempo(void*, Float64* beat, Float64* tempo)
  {
    *beat = 16.5;
    *tempo = 98.;
    return noErr;
  }
  static OSStatus MusicalTime(void*, UInt32*, Float32* numerator, UInt32* denominator, Float64* downBeat)
  {
    *numerator = 7.f;
    *denominator = 8;
    *downBeat = 14.;
    return noErr;
  }
  static OSStatus State(void*, Boolean* playing, Boolean*, Float64* sample, Boolean* cycling,
                        Float64* cycleStart, Float64* cycleEnd)
  {
    *playing = true;
    *sample = 44100.;
    *cycling = true;
    *cycleStart = 0.; // not above 0: unknown
    *cycleEnd = 32.;
    return noErr;
  }
};

TEST(AURenderTransport, HostCallbacksFillTheTransportBeforeEachBlock)
{
  HostedUnit unit;
  ASSERT_EQ(unit.Configure(44100., 2, 512), noErr);
  OutputList out(2, 64);
  ASSERT_EQ(RenderOnce(unit, SampleTime(0.), 64, out), noErr);
  const iplug::TransportInfo& none = unit.Plug()->Transport();
  // Before host callbacks are set, the transport holds defaults: 120 BPM, position -1, 4 beats per
  // bar, stopped.
  EXPECT_EQ(none.mTempo, 120.);
  EXPECT_EQ(none.mPPQPos, -1.);
  EXPECT_EQ(none.mNumerator, 4);
  EXPECT_FALSE(none.mTransportIsRunning);

  // Only the beat-and-tempo, musical-time and transport-state callbacks are given. The user data
  // and the last slot are null.
  const HostCallbackInfo callbacks{nullptr, Transport::BeatAndTempo, Transport::MusicalTime, Transport::State,
                                   nullptr};
  ASSERT_EQ(unit.Set(kAudioUnitProperty_HostCallbacks, GLOBAL, 0, callbacks), noErr);
  // After the next render the transport reflects the callbacks. The downbeat of 14 lands in
  // mLastBar, and the cycle start of 0 is stored as -1.
  ASSERT_EQ(RenderOnce(unit, SampleTime(64.), 64, out), noErr);
  const iplug::TransportInfo& t = unit.Plug()->Transport();
  EXPECT_EQ(t.mTempo, 98.);
  EXPECT_EQ(t.mPPQPos, 16.5);
  EXPECT_EQ(t.mNumerator, 7);
  EXPECT_EQ(t.mDenominator, 8);
  EXPECT_EQ(t.mLastBar, 14.);
  EXPECT_TRUE(t.mTransportIsRunning);
  EXPECT_TRUE(t.mTransportLoopEnabled);
  EXPECT_EQ(t.mSamplePos, 44100.);
  EXPECT_EQ(t.mCycleStart, -1.);
  EXPECT_EQ(t.mCycleEnd, 32.);
}

struct MidiLog
{
  // One entry per callback call, each a list of packets given as time stamp and bytes.
  std::vector<std::vector<std::pair<MIDITimeStamp, std::vector<Byte>>>> lists;

  // Packets follow each other unaligned on Intel: their fields are read byte-wise.
  static OSStatus Proc(void* userData, const AudioTimeStamp*, UInt32 output, const MIDIPacketList* list)
  {
    EXPECT_EQ(output, 0u);
    auto& packets = static_cast<MidiLog*>(userData)->lists.emplace_back();
    // Walks packets through a byte pointer. Each packet starts right after the previous one's
    // data, length bytes on.
    const Byte* packet = reinterpret_cast<const Byte*>(list) + offsetof(MIDIPacketList, packet);
    for (UInt32 i = 0; i < list->numPackets; ++i)
    {
      MIDITimeStamp time = 0;
      UInt16 length = 0;
      std::memcpy(&time, packet + offsetof(MIDIPacket, timeStamp), sizeof(time));
      std::memcpy(&length, packet + offsetof(MIDIPacket, length), sizeof(length));
      const Byte* data = packet + offsetof(MIDIPacket, data);
      packets.emplace_back(time, std::vector<Byte>(data, data + length));
      packet = data + length;
    }
    return noErr;
  }
};

TEST(AURenderMidiOut, MessagesReachTheHostsCallbackAsPacketLists)
{
  HostedUnit unit;
  iplug::IPlugAU* plug = unit.Plug();
  // With no MIDI output callback set, sending fails.
  EXPECT_FALSE(plug->SendMidiMsg(iplug::IMidiMsg(0, 0x90, 60, 100))); // no callback yet
  MidiLog log;
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MIDIOutputCallback, GLOBAL, 0,
                     AUMIDIOutputCallbackStruct{MidiLog::Proc, &log}),
            noErr);

  // A single message arrives as a one-packet list stamped with its offset, 12. The two-message
  // batch arrives as one list of two packets.
  EXPECT_TRUE(plug->SendMidiMsg(iplug::IMidiMsg(12, 0x90, 60, 100)));
  WDL_TypedBuf<iplug::IMidiMsg> msgs;
  msgs.Add(iplug::IMidiMsg(3, 0xB0, 7, 90));
  msgs.Add(iplug::IMidiMsg(40, 0x80, 60, 0));
  EXPECT_TRUE(plug->SendMidiMsgs(msgs));
  std::vector<uint8_t> sysex(600);
  for (size_t i = 0; i < sysex.size(); ++i)
    sysex[i] = static_cast<uint8_t>(i == 0 ? 0xF0 : (i == sysex.size() - 1 ? 0xF7 : i % 128));
  EXPECT_TRUE(plug->SendSysEx(iplug::ISysEx(5, sysex.data(), static_cast<int>(sysex.size()))));

  ASSERT_EQ(log.lists.size(), 3u);
  using Packet = std::pair<MIDITimeStamp, std::vector<Byte>>;
  EXPECT_EQ(log.lists[0], (std::vector<Packet>{{12, {0x90, 60, 100}}}));
  EXPECT_EQ(log.lists[1], (std::vector<Packet>{{3, {0xB0, 7, 90}}, {40, {0x80, 60, 0}}}));
  ASSERT_EQ(log.lists[2].size(), 3u);
  std::vector<Byte> joined;
  for (size_t p = 0; p < 3; ++p)
  {
    EXPECT_EQ(log.lists[2][p].first, 5u);
    joined.insert(joined.end(), log.lists[2][p].second.begin(), log.lists[2][p].second.end());
  }
  EXPECT_EQ(log.lists[2][0].second.size(), 256u);
  EXPECT_EQ(log.lists[2][2].second.size(), 88u);
  EXPECT_EQ(joined, sysex);
}
} // namespace
