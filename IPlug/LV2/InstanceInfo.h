#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

namespace iplug
{
/** What an LV2 host tells a new instance of a plug-in or of its editor through `instantiate`, and
 *  which of the effect's channel configurations the plug-in is (one LV2 plug-in per configuration). */
struct InstanceInfo
{
  int mIOConfigIdx = 0;
  double mSampleRate = 44100.;
  /** The plug-in's URI, as the descriptor gives it; the state's key is made from it. */
  const char* mPluginURI = "";
  /** The host's features, null-terminated; may be null, as hosts that pass none do. */
  const LV2_Feature* const* mFeatures = nullptr;

  // The editor's alone: where the host takes the user's changes, and the bundle folder (ending in '/').
  LV2UI_Write_Function mWrite = nullptr;
  LV2UI_Controller mController = nullptr;
  const char* mBundlePath = "";
};
} // namespace iplug
