#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "IPlugLV2.h"
#include "LV2Descriptors.h"
#include "LV2Turtle.h"

namespace iplug
{
/** The LV2 plug-ins of an effect `Plug` (an `IPlugLV2` constructed from an `InstanceInfo`) with the
 *  configuration `CONFIG`: one per channel configuration, at URIs under `BASE_URI`. The effect's
 *  binary exports `lv2_descriptor` as `Descriptor`; the bundle's Turtle is written by `WriteTurtle`
 *  from instances of the same plug-ins. */
template <class Plug, const Config& CONFIG, const char* BASE_URI> class IPlugLV2Factory
{
  static_assert(std::is_base_of_v<IPlugLV2, Plug>, "the factory makes LV2 effects");

public:
  /** [any thread] Plug-in `index`, or null past the last. */
  static const LV2_Descriptor* Descriptor(uint32_t index) noexcept
  {
    try
    {
      return Descriptors().Get(index);
    }
    catch (...)
    {
      return nullptr;
    }
  }

  /** The descriptor's `instantiate`: null for a descriptor of another effect, a rate that is not
   *  positive, or when construction fails. */
  static LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate,
                                const char* /*bundlePath*/, const LV2_Feature* const* features) noexcept
  {
    try
    {
      const int configIdx = Descriptors().IOConfigIdx(descriptor);
      if (configIdx < 0 || !(sampleRate > 0.))
        return nullptr;
      auto plug = std::make_unique<Plug>(InstanceInfo{configIdx, sampleRate, descriptor->URI, features});
      plug->SyncControlValues();
      return static_cast<IPlugLV2*>(plug.release());
    }
    catch (...)
    {
      return nullptr;
    }
  }

  /** Writes manifest.ttl and `descriptionName` into the bundle folder `dir`, for the binary
   *  `binaryName` and the editor's binary `editorBinaryName` (none when empty); false when an
   *  instance cannot be made or a file cannot be written. */
  static bool WriteTurtle(const std::string& dir, const std::string& binaryName,
                          const std::string& editorBinaryName, const std::string& descriptionName)
  {
    const LV2Descriptors& descriptors = Descriptors();
    std::vector<std::unique_ptr<IPlugLV2>> plugs;
    std::vector<const IPlugLV2*> views;
    for (uint32_t i = 0; i < descriptors.Count(); ++i)
    {
      plugs.emplace_back(static_cast<IPlugLV2*>(Instantiate(descriptors.Get(i), 44100., "", nullptr)));
      if (!plugs.back())
        return false;
      views.push_back(plugs.back().get());
    }
    return Write(dir + "/manifest.ttl",
                 LV2Turtle::Manifest(descriptors, binaryName, editorBinaryName, descriptionName)) &&
           Write(dir + "/" + descriptionName,
                 LV2Turtle::Description(descriptors, BASE_URI, views, !editorBinaryName.empty()));
  }

  static const LV2Descriptors& Descriptors()
  {
    static const LV2Descriptors descriptors(
        CONFIG, BASE_URI,
        LV2_Descriptor{nullptr, Instantiate, IPlugLV2::ConnectPort, IPlugLV2::Activate, IPlugLV2::Run,
                       IPlugLV2::Deactivate, IPlugLV2::Cleanup, IPlugLV2::ExtensionData});
    return descriptors;
  }

private:
  static bool Write(const std::string& path, const std::string& text)
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
  }
};
} // namespace iplug
