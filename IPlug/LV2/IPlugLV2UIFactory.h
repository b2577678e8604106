#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "IPlugLV2UI.h"
#include "LV2Descriptors.h"
#include "LV2Features.h"

namespace iplug
{
/** The editor of the LV2 plug-ins of an effect `Plug` (an `IPlugLV2UI` constructed from an
 *  `InstanceInfo`) with the configuration `CONFIG`: one X11 UI, at LV2Descriptors::EditorURI, for
 *  every plug-in under `BASE_URI`. The editor's binary exports `lv2ui_descriptor` as `Descriptor`. */
template <class Plug, const Config& CONFIG, const char* BASE_URI> class IPlugLV2UIFactory
{
  static_assert(std::is_base_of_v<IPlugLV2UI, Plug>, "the factory makes LV2 editors");

public:
  /** [any thread] The one editor at index 0, null past it. */
  static const LV2UI_Descriptor* Descriptor(uint32_t index) noexcept
  {
    try
    {
      return index == 0 ? &Editor() : nullptr;
    }
    catch (...)
    {
      return nullptr;
    }
  }

  /** [main thread] The descriptor's `instantiate`: null for a plug-in of another effect, without the
   *  host's parent window (the editor lives inside the host's window) or write function, or when the
   *  editor cannot open. */
  static LV2UI_Handle Instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginURI,
                                  const char* bundlePath, LV2UI_Write_Function write,
                                  LV2UI_Controller controller, LV2UI_Widget* widget,
                                  const LV2_Feature* const* features) noexcept
  {
    try
    {
      const int configIdx = PluginURIs().IOConfigIdx(pluginURI);
      const auto parent = reinterpret_cast<unsigned long>(LV2Features::Find(features, LV2_UI__parent));
      if (configIdx < 0 || !parent || !write || !widget)
        return nullptr;
      auto plug = std::make_unique<Plug>(InstanceInfo{configIdx, 44100., pluginURI, features, write,
                                                      controller, bundlePath ? bundlePath : ""});
      // Opened inside the host's window, the editor's view is an X window whose id is the widget.
      void* window = plug->OpenWindow(reinterpret_cast<void*>(parent));
      if (!window)
        return nullptr;
      *widget = window;
      return static_cast<IPlugLV2UI*>(plug.release());
    }
    catch (...)
    {
      return nullptr;
    }
  }

private:
  static const LV2Descriptors& PluginURIs()
  {
    static const LV2Descriptors descriptors(CONFIG, BASE_URI, LV2_Descriptor{});
    return descriptors;
  }

  static const LV2UI_Descriptor& Editor()
  {
    static const std::string uri = LV2Descriptors::EditorURI(BASE_URI);
    static const LV2UI_Descriptor descriptor{uri.c_str(), Instantiate, IPlugLV2UI::Cleanup,
                                             IPlugLV2UI::PortEvent, IPlugLV2UI::ExtensionData};
    return descriptor;
  }
};
} // namespace iplug
