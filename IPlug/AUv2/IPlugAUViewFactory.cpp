#include "IPlugAUViewFactory.h"

#include "IPlugAU.h"

namespace iplug
{
void* IPlugAUViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize)
{
  IPlugAU* plug = nullptr;
  UInt32 size = sizeof(plug);
  if (AudioUnitGetProperty(unit, IPlugAU::PROPERTY_PLUG_OBJECT, kAudioUnitScope_Global, 0, &plug, &size) !=
          noErr ||
      !plug)
    return nullptr;
  mPlug = plug;
  try
  {
    return mPlug->HasUI() ? mPlug->OpenWindow(nullptr) : nullptr;
  }
  catch (...)
  {
    return nullptr; // the host gets no view rather than an exception from another library
  }
}
} // namespace iplug
