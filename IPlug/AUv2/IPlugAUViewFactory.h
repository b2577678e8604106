#pragma once

#include <AudioToolbox/AUCocoaUIView.h>

#include "WDL_String.h"

namespace iplug
{
class IPlugAU;

/** [main thread] The view factory a host finds through the CocoaUI property: asked for a view of a
 *  unit, it opens that unit's editor. An effect registers it under its view class name
 *  (`AUCocoaUIRegisterClass`) with a function that makes one. */
class IPlugAUViewFactory : public AUCocoaUIBase
{
public:
  /** `description` names the factory to the host, e.g. "Harrowbinder View". */
  explicit IPlugAUViewFactory(const char* description) : mDescription(description) {}

  unsigned interfaceVersion() override { return kAUCocoaUIBaseInterfaceVersion; }
  /** The editor's view, or null when the unit is not one of ours, has no editor or cannot open it.
   *  The preferred size is not used: the editor knows its own. */
  void* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) override;
  const char* description() override { return mDescription.Get(); }

private:
  IPlugAU* mPlug = nullptr;
  WDL_String mDescription;
};
} // namespace iplug
