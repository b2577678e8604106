// The plug-ins instantiated in this process by lilv, the host library of Debian's LV2 tools:
// rendering at any block size and in place, control ports as parameter sets, the latency port, and
// the state a host saves and restores, with malformed state refused and nothing changed.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "LV2Instance.h"

using namespace hbtest;

namespace
{
constexpr double RATE = 48000.;
// 6000 frames at 48000 Hz is 0.125 s.
constexpr size_t FRAMES = 6000;

// A fresh instance per call, so no internal state carries over from an earlier render.
Channels RenderAt(int channels, float drive, float outputGain, uint32_t block)
{
  LV2Instance plug(channels, RATE);
  EXPECT_TRUE(plug.IsValid());
  plug.Set("drive", drive);
  plug.Set("output_gain", outputGain);
  return plug.Render(LV2Instance::Signal(channels, RATE, FRAMES), block);
}

class LV2Blocks : public testing::TestWithParam<std::tuple<int /*channels*/, uint32_t /*block*/>>
{
};

// The plug-in slices long runs itself; the samples must not depend on how the host cuts the stream.
TEST_P(LV2Blocks, AnyBlockSizeAndInPlaceRenderTheSameSamples)
{
  const auto [channels, block] = GetParam();
  // Block 512 is the reference; renders are compared sample for sample with exact equality.
  const Channels reference = RenderAt(channels, 27.f, 2.f, 512);
  EXPECT_EQ(RenderAt(channels, 27.f, 2.f, block), reference);

  LV2Instance plug(channels, RATE);
  plug.Set("drive", 27.f);
  plug.Set("output_gain", 2.f);
  // A third instance rendering in place must also match exactly.
  EXPECT_EQ(plug.Render(LV2Instance::Signal(channels, RATE, FRAMES), block, true), reference);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LV2Blocks,
                         testing::Combine(testing::Values(1, 2), testing::Values(1u, 333u, 6000u)));

TEST(LV2Controls, AControlChangeTakesEffectAtTheNextRun)
{
  LV2Instance plug(2, RATE);
  const Channels signal = LV2Instance::Signal(2, RATE, 2048);
  // Rendered at the default controls first, for comparison with the louder render.
  const Channels atDefaults = plug.Render(signal, 2048);
  plug.Set("output_gain", 8.f);
  const Channels louder = plug.Render(signal, 2048);
  // Output Gain scales the output of the voices after the saturation: +8 dB is a factor of 2.5119.
  for (size_t i = 1024; i < 2048; i += 97)
    EXPECT_NEAR(louder[0][i], atDefaults[0][i] * 2.5118864f, 1e-5f) << i;
}

TEST(LV2Controls, ValuesOutsideTheRangeAreClampedAndNonFiniteOnesIgnored)
{
  const Channels atMaximum = RenderAt(1, 48.f, 0.f, 512);
  // 480 dB above the range must give exactly the samples of the 48 dB maximum.
  EXPECT_EQ(RenderAt(1, 480.f, 0.f, 512), atMaximum);

  LV2Instance plug(1, RATE);
  plug.Set("drive", 48.f);
  // A short run so the plug-in has taken 48 dB before NaN is written.
  plug.Render(LV2Instance::Signal(1, RATE, 16), 16);
  plug.Set("drive", std::nanf(""));
  LV2Instance twin(1, RATE);
  twin.Set("drive", 48.f);
  twin.Render(LV2Instance::Signal(1, RATE, 16), 16);
  const Channels signal = LV2Instance::Signal(1, RATE, 1024);
  // Equal to the twin only when NaN was ignored and 48 dB kept.
  EXPECT_EQ(plug.Render(signal, 256), twin.Render(signal, 256));
}

TEST(LV2Controls, TheLatencyPortReportsNoLatencyFromTheFirstRun)
{
  LV2Instance plug(2, RATE);
  // A run of zero frames is enough for the latency port to be written.
  plug.Run(0);
  EXPECT_EQ(plug.LatencyPort(), 0.f);
}

class LV2State : public testing::TestWithParam<int /*channels*/>
{
};

// The state alone carries the settings: the second instance's control ports stay at their defaults.
TEST_P(LV2State, ARestoredInstanceRendersAsTheSavedOne)
{
  const int channels = GetParam();
  LV2Instance saved(channels, RATE);
  saved.Set("drive", 33.25f);
  saved.Set("output_gain", 5.5f);
  // A run lets the plug-in read the controls before its state is saved.
  saved.Run(0);
  const std::string turtle = saved.SaveState();
  ASSERT_NE(turtle.find("#state"), std::string::npos) << turtle;

  LV2Instance restored(channels, RATE);
  ASSERT_TRUE(restored.RestoreState(turtle));
  const Channels signal = LV2Instance::Signal(channels, RATE, FRAMES);
  const Channels expected = RenderAt(channels, 33.25f, 5.5f, 512);
  EXPECT_EQ(restored.Render(signal, 512), expected);
  // Shows the settings change the output, so the equality above is not trivial.
  EXPECT_NE(expected, RenderAt(channels, 0.f, 0.f, 512));
}

INSTANTIATE_TEST_SUITE_P(Layouts, LV2State, testing::Values(1, 2));

// The saved Turtle with the chunk's base64 text replaced.
std::string WithChunk(const std::string& turtle, const std::string& base64)
{
  // Finds the first "^^" datatype marker and the quoted literal just before it; for `"abc"^^x` the
  // text between the two quotes is replaced.
  const size_t type = turtle.find("^^");
  const size_t close = turtle.rfind('"', type - 1);
  const size_t open = turtle.rfind('"', close - 1);
  if (type == std::string::npos || open == std::string::npos)
    return "";
  return turtle.substr(0, open + 1) + base64 + turtle.substr(close);
}

TEST(LV2State, MalformedStateThroughTheHostChangesNothing)
{
  LV2Instance source(2, RATE);
  const std::string turtle = source.SaveState();
  // Two doubles are 16 bytes: a chunk of 8 bytes is short; 0xFF… is a NaN.
  for (const std::string& chunk :
       {std::string("AAAAAAAAAAA="), std::string("////////////////////////////////AAAAAAAAAAA=")})
  {
    const std::string malformed = WithChunk(turtle, chunk);
    ASSERT_NE(malformed, "") << turtle;
    LV2Instance plug(2, RATE);
    plug.Set("drive", 12.f);
    plug.Run(0);
    // Lilv reads the text, so RestoreState succeeds; the plug-in must refuse the chunk on its own,
    // shown by rendering like the twin.
    EXPECT_TRUE(plug.RestoreState(malformed));
    LV2Instance twin(2, RATE);
    twin.Set("drive", 12.f);
    const Channels signal = LV2Instance::Signal(2, RATE, 2048);
    EXPECT_EQ(plug.Render(signal, 512), twin.Render(signal, 512)) << chunk;
  }
}

// What Retrieve hands back for a key: bytes, their type, and whether the key exists.
struct Stored
{
  std::vector<uint8_t> mBytes;
  LV2_URID mType;
  bool mPresent = true;
};

// Ignores the key and reports size, type and flags in every case. Returns null when absent; an
// empty value gets a pointer to one static byte, so it is present with size 0.
const void* Retrieve(LV2_State_Handle handle, uint32_t, size_t* size, uint32_t* type, uint32_t* flags)
{
  const auto* stored = static_cast<const Stored*>(handle);
  *size = stored->mBytes.size();
  *type = stored->mType;
  *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  static const uint8_t NOTHING = 0;
  if (!stored->mPresent)
    return nullptr;
  return stored->mBytes.empty() ? &NOTHING : stored->mBytes.data();
}

// Raw bytes in host order; {1., 2.} gives 16 bytes.
std::vector<uint8_t> Doubles(std::initializer_list<double> values)
{
  std::vector<uint8_t> bytes(values.size() * sizeof(double));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

struct RefusedState
{
  const char* mWhat;
  Stored mStored;
  LV2_State_Status mStatus;
};

// Lets gtest print a case as its short description.
void PrintTo(const RefusedState& state, std::ostream* out)
{
  *out << state.mWhat;
}

class LV2RefusedState : public testing::TestWithParam<RefusedState>
{
};

TEST_P(LV2RefusedState, IsRefusedWithItsStatusAndChangesNothing)
{
  LV2Instance plug(2, RATE);
  plug.Set("drive", 20.f);
  plug.Run(0);
  const LV2_State_Interface* state = plug.StateInterface();
  ASSERT_NE(state, nullptr);
  // A copy gives a non-const address to pass as the handle.
  Stored stored = GetParam().mStored;
  // Calls the plug-in's restore directly, with flags 0 and no features.
  EXPECT_EQ(state->restore(plug.Handle(), Retrieve, &stored, 0, nullptr), GetParam().mStatus);

  LV2Instance twin(2, RATE);
  twin.Set("drive", 20.f);
  const Channels signal = LV2Instance::Signal(2, RATE, 2048);
  EXPECT_EQ(plug.Render(signal, 512), twin.Render(signal, 512));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LV2RefusedState,
    testing::Values(
        RefusedState{"missing",
                     {Doubles({1., 2.}), LV2Instance::Map(LV2_ATOM__Chunk), false},
                     LV2_STATE_ERR_NO_PROPERTY},
        RefusedState{
            "not a chunk", {Doubles({1., 2.}), LV2Instance::Map(LV2_ATOM__String)}, LV2_STATE_ERR_BAD_TYPE},
        RefusedState{"short", {Doubles({4.}), LV2Instance::Map(LV2_ATOM__Chunk)}, LV2_STATE_ERR_UNKNOWN},
        RefusedState{"empty", {{}, LV2Instance::Map(LV2_ATOM__Chunk)}, LV2_STATE_ERR_UNKNOWN},
        RefusedState{
            "infinite", {Doubles({1., HUGE_VAL}), LV2Instance::Map(LV2_ATOM__Chunk)}, LV2_STATE_ERR_UNKNOWN}),
    [](const testing::TestParamInfo<RefusedState>& param)
    {
      // Spaces become underscores, since gtest test names allow only letters, digits and
      // underscores.
      std::string name = param.param.mWhat;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });
} // namespace
