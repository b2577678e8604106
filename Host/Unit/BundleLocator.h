#pragma once

#include "Unit/CFRef.h"

#include <AudioToolbox/AudioToolbox.h>

#include <optional>
#include <string>

namespace host
{

/** Finds the effect's component through the platform's bundle discovery.
 *
 *  The discovery scans the folders of AUDIO_UNIT_PATH, then its default folder. Without an explicit
 *  bundle the host's own folder (the build tree, where the bundle is built beside it) and the
 *  lib/audio-units folder beside its bin/ folder (where scripts/install puts the bundle) are appended
 *  to AUDIO_UNIT_PATH, so a fresh build or installation works without setup while the variable
 *  still takes precedence. An explicit bundle is loaded itself and its factory registered, so that
 *  exactly that bundle is used.
 *  [main thread] must run before anything else in the process searches for components. */
class BundleLocator
{
public:
  /** The component, or a HostError naming where it looked. */
  static AudioComponent Find(const std::optional<std::string>& bundlePath);

private:
  static AudioComponent FindDefault();
  /** The folder of the host's binary and ../lib/audio-units from there, as a search path. */
  static std::string OwnBundleFolders();
  static AudioComponent FindInBundle(const std::string& bundlePath);
  static AudioComponentDescription ReadBundleDescription(const std::string& bundlePath,
                                                         CFRef<CFStringRef>& factoryName);
};

} // namespace host
