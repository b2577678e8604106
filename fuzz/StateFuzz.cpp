// The state chunk and preset bank readers of the plug-in base, on a plug-in with parameters of every
// kind (stepped, curved, boolean, enumerated) and several presets. What must hold: a reader returns −1
// or a position inside the chunk, every parameter ends finite, inside its range and on its step, and
// what is then written reads back to the same values (state) or the same bank (presets).

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "IPlugAPIBase.h"

namespace
{
using iplug::IByteChunk;

iplug::Config MakeConfig()
{
  iplug::Config config;
  config.nParams = 5;
  config.nPresets = 3;
  config.channelIOStr = "1-1 2-2";
  config.pluginName = "Harrowbinder";
  config.mfrName = "QRVL_SOUND";
  config.vendorVersion = 0x00010000;
  config.uniqueID = 0x49653569;
  config.mfrID = 0x56756461;
  config.bundleID = "com.QRVL_SOUND.audiounit.Harrowbinder";
  return config;
}

class FuzzedPlugin : public iplug::IPlugAPIBase
{
public:
  FuzzedPlugin() : IPlugAPIBase(MakeConfig(), iplug::kAPIAU)
  {
    ParamAt(0)->InitGain("Output Gain", 0., 0., 8., 0.01);
    ParamAt(1)->InitDouble("Drive", 0., 0., 48., 0.01, "dB", 0, "", iplug::IParam::ShapePowCurve(2.5));
    ParamAt(2)->InitBool("Bypass", false);
    ParamAt(3)->InitEnum("Mode", 1, {"soft", "hard", "fold"});
    ParamAt(4)->InitInt("Oversampling", 8, 1, 16);
    MakeDefaultPreset("Init");
  }
};

// Every value finite, inside its range, and on its step when stepped (as StoreValue leaves it).
void CheckParameters(const FuzzedPlugin& plugin)
{
  for (int i = 0; i < plugin.ParamCount(); ++i)
  {
    const iplug::IParam& param = *plugin.ParamAt(i);
    const double value = param.CurrentValue();
    FUZZ_CHECK(std::isfinite(value) && value >= param.GetMin() && value <= param.GetMax(),
               "a restored value is finite and inside its range");
    FUZZ_CHECK(param.SnapAndClamp(value) == value, "a restored value is on its step");
  }
}

std::vector<double> Values(const FuzzedPlugin& plugin)
{
  std::vector<double> values;
  for (int i = 0; i < plugin.ParamCount(); ++i)
    values.push_back(plugin.ParamAt(i)->CurrentValue());
  return values;
}

bool SameBytes(const IByteChunk& a, const IByteChunk& b)
{
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.GetData(), b.GetData(), a.Size()) == 0);
}

void CheckPosition(int pos, int startPos, const IByteChunk& chunk)
{
  FUZZ_CHECK(pos == -1 || (pos >= startPos && pos <= chunk.Size()),
             "a reader ends inside the chunk or fails");
}

void CheckStateReader(FuzzedPlugin& plugin, const IByteChunk& chunk, int startPos)
{
  const int pos = plugin.UnserializeState(chunk, startPos);
  CheckPosition(pos, startPos, chunk);
  CheckParameters(plugin);

  const std::vector<double> values = Values(plugin);
  IByteChunk saved;
  FUZZ_CHECK(plugin.SerializeState(saved), "the state writes");
  plugin.DefaultParamValues();
  FUZZ_CHECK(plugin.UnserializeState(saved, 0) == saved.Size(), "a saved state reads whole");
  FUZZ_CHECK(Values(plugin) == values, "a saved state reads back to the same values");
}

void CheckPresetReader(FuzzedPlugin& plugin, const IByteChunk& chunk, int startPos)
{
  const int pos = plugin.UnserializePresets(chunk, startPos);
  CheckPosition(pos, startPos, chunk);
  CheckParameters(plugin);
  for (int i = 0; i < plugin.PresetCount(); ++i)
    FUZZ_CHECK(std::strlen(plugin.GetPresetName(i)) < iplug::MAX_PRESET_NAME_LEN, "a preset name fits");

  IByteChunk bank;
  FUZZ_CHECK(plugin.SerializePresets(bank), "the bank writes");
  FUZZ_CHECK(plugin.UnserializePresets(bank, 0) == bank.Size(), "a saved bank reads whole");
  IByteChunk again;
  FUZZ_CHECK(plugin.SerializePresets(again), "the bank writes again");
  FUZZ_CHECK(SameBytes(bank, again), "a saved bank reads back to the same bank");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  const bool presets = input.ConsumeBool();
  const int startPos = input.ConsumeIntegralInRange(-1, 8);
  const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
  IByteChunk chunk;
  chunk.AppendBytes(rest.data(), static_cast<int>(rest.size()));

  FuzzedPlugin plugin;
  if (presets)
    CheckPresetReader(plugin, chunk, startPos);
  else
    CheckStateReader(plugin, chunk, startPos);
  return 0;
}
