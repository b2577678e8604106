// An instance made by AudioComponentInstanceNew: its component, the plug-in interface its factory
// returned, and the component-manager storage pointer.
#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <atomic>

struct ComponentInstanceRecord
{
  AudioComponent mComponent;
  AudioComponentPlugInInterface* mInterface;
  std::atomic<Handle> mStorage;
};
