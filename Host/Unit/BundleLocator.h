#pragma once

#include "Unit/CFRef.h"

#include <AudioToolbox/AudioToolbox.h>

#include <optional>
#include <string>
#include <vector>

namespace host
{

/** [main thread] Finds the effect's bundle, loads it and registers its factory in the process, so
 *  that the unit the host opens comes from exactly the bundle it chose.
 *
 *  An explicit bundle is the one loaded. Without one the search runs through the folders of
 *  AUDIO_UNIT_PATH, then the host's own folder (the build tree, where the bundle is built beside
 *  it) and the lib/audio-units folder beside its bin/ folder (where scripts/install puts the
 *  bundle), then ~/.local/lib/audio-units; bundles in one folder in name order. The first bundle
 *  with the effect's component codes that loads wins; each that fails to load and each other one
 *  with the same codes is reported as a warning, so that the user knows which copy runs. */
class BundleLocator
{
public:
  /** The component, or a HostError naming where it looked or why the bundle does not load. */
  static AudioComponent Find(const std::optional<std::string>& bundlePath);

private:
  /** The codes and factory function of a bundle's first AudioComponents entry. */
  struct BundleEntry
  {
    std::string mPath;
    AudioComponentDescription mDescription;
    CFRef<CFStringRef> mFactoryName;
  };

  static AudioComponent FindOnSearchPath();
  static std::vector<std::string> SearchFolders();
  /** The bundles announcing the effect's codes, in search order; unreadable bundles are warned about. */
  static std::vector<BundleEntry> EffectBundlesIn(const std::vector<std::string>& folders);
  /** Null, after a warning that says why, when the bundle does not load. */
  static AudioComponent LoadOrWarn(const BundleEntry& entry);
  static AudioComponent Load(const BundleEntry& entry);
  static BundleEntry ReadBundleEntry(const std::string& bundlePath);
};

} // namespace host
