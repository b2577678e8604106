// The components known to the process: registered factories and those announced by bundles on the
// search path. Components are never removed, so AudioComponent pointers stay valid.
#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct OpaqueAudioComponent
{
  AudioComponentDescription mDescription;
  CFStringRef mName; // retained for the life of the process
  UInt32 mVersion;
  // Set at registration, or resolved from the bundle on first instantiation (guarded by the registry).
  AudioComponentFactoryFunction mFactory;
  std::string mBundlePath;      // empty for a registered factory
  std::string mFactoryFunction; // the exported symbol of the bundle's factory
};

class AudioComponentRegistry
{
public:
  static AudioComponentRegistry& Instance();

  AudioComponent Register(const AudioComponentDescription& description, CFStringRef name, UInt32 version,
                          AudioComponentFactoryFunction factory);
  AudioComponent FindNext(AudioComponent after, const AudioComponentDescription* description);
  UInt32 Count(const AudioComponentDescription* description);
  // The factory, loading the component's bundle when needed; null when it cannot be loaded.
  AudioComponentFactoryFunction Factory(AudioComponent component);

private:
  void ScanOnceLocked();
  void AddBundleLocked(const std::string& path);

  std::mutex mMutex;
  bool mScanned = false;
  std::vector<std::unique_ptr<OpaqueAudioComponent>> mRegistered; // searched first
  std::vector<std::unique_ptr<OpaqueAudioComponent>> mDiscovered; // in search-path order
};
