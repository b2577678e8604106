/*
 * Hosts the bundle's plug-ins through lilv: one process-wide world loaded once from the built
 * bundle, and a process-wide URI map shared by every instance. The constructor finds the plug-in,
 * instantiates it with map and unmap, connects each control input to a slot of mControls set to
 * its default and every control output to mLatency, connects audio and activates. Render
 * reconnects audio for in-place mode, runs block by block, then restores separate buffers. State
 * is saved and restored as Turtle through the same map. Any failed step leaves mInstance null, and
 * the destructor then does nothing.
 */
#include "LV2Instance.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "HarrowbinderConfig.h"

namespace hbtest
{
namespace
{
// Guards gURIs, since a plug-in may map URIs from any thread.
std::mutex gURIDsMutex;
// IDs start at 1 because URID 0 is reserved in LV2.
std::vector<std::string> gURIs; // URID i + 1 is gURIs[i]

LV2_URID MapURI(LV2_URID_Map_Handle, const char* uri)
{
  return LV2Instance::Map(uri);
}

const char* UnmapURID(LV2_URID_Unmap_Handle, LV2_URID urid)
{
  const std::lock_guard<std::mutex> lock(gURIDsMutex);
  // 0 or an ID never handed out gives nullptr.
  return urid > 0 && urid <= gURIs.size() ? gURIs[urid - 1].c_str() : nullptr;
}

// Null handles: the map functions use the globals, not a handle.
LV2_URID_Map gMap{nullptr, MapURI};
LV2_URID_Unmap gUnmap{nullptr, UnmapURID};
const LV2_Feature MAP_FEATURE{LV2_URID__map, &gMap};
const LV2_Feature UNMAP_FEATURE{LV2_URID__unmap, &gUnmap};
// Null-terminated, as lilv expects feature arrays.
const LV2_Feature* const FEATURES[] = {&MAP_FEATURE, &UNMAP_FEATURE, nullptr};

// One lilv world for the process, holding the built bundle and nothing else.
LilvWorld* World()
{
  // A static local is initialised once even with concurrent callers; the world is never freed, so
  // plug-in pointers from it stay valid for the whole process.
  static LilvWorld* world = []
  {
    LilvWorld* w = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(w, nullptr, HB_LV2_BUNDLE "/");
    lilv_world_load_bundle(w, bundle);
    lilv_node_free(bundle);
    return w;
  }();
  return world;
}

const LilvPlugin* FindPlugin(int channels)
{
  // Any channel count other than 1 selects the stereo plug-in.
  const std::string uri = std::string(LV2_URI) + (channels == 1 ? "/mono" : "/stereo");
  LilvNode* node = lilv_new_uri(World(), uri.c_str());
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(World()), node);
  lilv_node_free(node);
  return plugin;
}
} // namespace

// Linear search; a new URI gets the next ID. For example the first URI gets 1, a second distinct
// one 2, and the first again 1.
LV2_URID LV2Instance::Map(const char* uri)
{
  const std::lock_guard<std::mutex> lock(gURIDsMutex);
  for (size_t i = 0; i < gURIs.size(); ++i)
    if (gURIs[i] == uri)
      return static_cast<LV2_URID>(i + 1);
  gURIs.emplace_back(uri);
  return static_cast<LV2_URID>(gURIs.size());
}

LV2Instance::LV2Instance(int channels, double sampleRate)
    : mChannels(channels), mPlugin(FindPlugin(channels)),
      mIn(static_cast<size_t>(channels), std::vector<float>(MAX_BLOCK)),
      mOut(static_cast<size_t>(channels), std::vector<float>(MAX_BLOCK))
{
  if (!mPlugin)
    return;
  mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, FEATURES);
  if (!mInstance)
    return;
  const uint32_t nPorts = lilv_plugin_get_num_ports(mPlugin);
  // Sized once: the plug-in holds addresses of these elements.
  mControls.resize(nPorts);
  std::vector<float> defaults(nPorts);
  lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
  for (uint32_t i = 0; i < nPorts; ++i)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
    LilvNode* controlClass = lilv_new_uri(World(), LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(World(), LV2_CORE__InputPort);
    if (lilv_port_is_a(mPlugin, port, controlClass))
    {
      const bool input = lilv_port_is_a(mPlugin, port, inputClass);
      mControls[i] = defaults[i];
      // Every control output shares mLatency; audio ports are connected separately below.
      lilv_instance_connect_port(mInstance, i, input ? &mControls[i] : &mLatency);
    }
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
  }
  // Separate input and output buffers before activation, the state Run and Output assume.
  ConnectAudio(false);
  lilv_instance_activate(mInstance);
}

LV2Instance::~LV2Instance()
{
  if (!mInstance)
    return;
  lilv_instance_deactivate(mInstance);
  lilv_instance_free(mInstance);
}

uint32_t LV2Instance::PortIndex(const char* symbol) const
{
  LilvNode* node = lilv_new_string(World(), symbol);
  const LilvPort* port = lilv_plugin_get_port_by_symbol(mPlugin, node);
  lilv_node_free(node);
  // UINT32_MAX marks an unknown symbol, which Control detects as out of range.
  return port ? lilv_port_get_index(mPlugin, port) : UINT32_MAX;
}

void LV2Instance::ConnectAudio(bool inPlace)
{
  const char* const mono[] = {"in", "out"};
  const char* const stereo[][2] = {{"in_l", "out_l"}, {"in_r", "out_r"}};
  for (int c = 0; c < mChannels; ++c)
  {
    const auto ch = static_cast<size_t>(c);
    // Mono uses one pair of symbols; stereo picks the pair of channel c.
    const char* const* symbols = mChannels == 1 ? mono : stereo[c];
    lilv_instance_connect_port(mInstance, PortIndex(symbols[0]), mIn[ch].data());
    lilv_instance_connect_port(mInstance, PortIndex(symbols[1]), inPlace ? mIn[ch].data() : mOut[ch].data());
  }
}

float* LV2Instance::Control(const char* symbol)
{
  // One static for all instances, so writes to unknown symbols from any instance land in it.
  static float unknown = 0.f; // an unknown symbol's writes go nowhere
  const uint32_t index = PortIndex(symbol);
  return index < mControls.size() ? &mControls[index] : &unknown;
}

Channels LV2Instance::Render(const Channels& input, uint32_t blockSize, bool inPlace)
{
  ConnectAudio(inPlace);
  // The frame count comes from channel 0; every input channel is copied into mIn of the same
  // index.
  const size_t frames = input.empty() ? 0 : input[0].size();
  Channels output(input.size(), std::vector<float>(frames));
  // For example 6000 frames in blocks of 512 gives 11 full blocks and a last one of 368.
  for (size_t start = 0; start < frames; start += blockSize)
  {
    const auto n = static_cast<uint32_t>(std::min<size_t>(blockSize, frames - start));
    for (size_t c = 0; c < input.size(); ++c)
      std::copy_n(input[c].begin() + static_cast<long>(start), n, mIn[c].begin());
    Run(n);
    for (size_t c = 0; c < input.size(); ++c)
      std::copy_n((inPlace ? mIn : mOut)[c].begin(), n, output[c].begin() + static_cast<long>(start));
  }
  // Restores separate buffers so later Run and Output calls see the usual connection.
  ConnectAudio(false);
  return output;
}

std::string LV2Instance::SaveState() const
{
  // State taken from the instance alone, with no directories and flags 0.
  LilvState* state = lilv_state_new_from_instance(mPlugin, mInstance, &gMap, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, 0, FEATURES);
  if (!state)
    return "";
  // Serialised with "urn:hbtest:state" as the state's URI.
  char* text = lilv_state_to_string(World(), &gMap, &gUnmap, state, "urn:hbtest:state", nullptr);
  std::string turtle = text ? text : "";
  lilv_free(text);
  lilv_state_free(state);
  return turtle;
}

bool LV2Instance::RestoreState(const std::string& turtle)
{
  LilvState* state = lilv_state_new_from_string(World(), &gMap, turtle.c_str());
  if (!state)
    return false;
  // No port-value setter is passed, so control ports keep their values.
  lilv_state_restore(state, mInstance, nullptr, nullptr, 0, FEATURES);
  lilv_state_free(state);
  return true;
}

const LV2_State_Interface* LV2Instance::StateInterface() const
{
  return static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
}

Channels LV2Instance::Signal(int channels, double sampleRate, size_t frames)
{
  Channels signal(static_cast<size_t>(channels), std::vector<float>(frames));
  // A fixed seed makes every call return the same samples, which tests comparing separate renders
  // rely on.
  uint32_t noise = 2024;
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < signal.size(); ++c)
    {
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits scaled to [0, 1), centred and scaled give hiss within ±0.01.
      const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.02;
      const double t = static_cast<double>(i) / sampleRate;
      // Channel c has a tone at 150·(c + 1) Hz: 150 Hz on the first channel, 300 Hz on the second.
      signal[c][i] =
          static_cast<float>(0.6 * std::sin(2 * M_PI * 150.0 * static_cast<double>(c + 1) * t) + hiss);
    }
  return signal;
}
} // namespace hbtest
