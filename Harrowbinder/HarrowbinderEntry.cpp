// The bundle's exported entry points and the registration of its view factory.

#include "HarrowbinderAU.h"
#include "HarrowbinderConfig.h"
#include "IPlugAUFactory.h"
#include "IPlugAUViewFactory.h"

#include <new>

#define HB_EXPORT extern "C" __attribute__((visibility("default")))

using Factory = iplug::IPlugAUFactory<Harrowbinder, false>;

HB_EXPORT AudioComponentPlugInInterface* Harrowbinder_Factory(const AudioComponentDescription* desc) noexcept
{
  return Factory::Factory(desc);
}

HB_EXPORT ComponentResult Harrowbinder_Entry(ComponentParameters* params, void* plug) noexcept
{
  return iplug::IPlugAU::IPlugAUEntry(params, plug,
                                      [](void* memory) -> iplug::IPlugAU* { return MakePlug(memory); });
}

namespace
{
AUCocoaUIBase* MakeViewFactory()
{
  return new (std::nothrow) iplug::IPlugAUViewFactory(VIEW_DESCRIPTION);
}

// Hosts look the class up by the name the CocoaUI property gives, once the binary is loaded.
[[maybe_unused]] const bool VIEW_FACTORY_REGISTERED =
    AUCocoaUIRegisterClass(VIEW_CLASS_NAME, MakeViewFactory);
} // namespace
