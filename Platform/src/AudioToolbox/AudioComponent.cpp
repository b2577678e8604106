// The component and instance calls of the host side.
#include "AUEventDispatch.h"
#include "AudioComponentRegistry.h"
#include "ComponentInstanceRecord.h"

#include <AudioToolbox/AUComponent.h>

// Searches the process-wide component registry.
AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc)
{
  return AudioComponentRegistry::Instance().FindNext(inComponent, inDesc);
}

UInt32 AudioComponentCount(const AudioComponentDescription* inDesc)
{
  return AudioComponentRegistry::Instance().Count(inDesc);
}

OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName)
{
  if (!inComponent || !outName)
    return kAudio_ParamError;
  *outName = static_cast<CFStringRef>(CFRetain(inComponent->mName));
  return noErr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc)
{
  if (!inComponent || !outDesc)
    return kAudio_ParamError;
  *outDesc = inComponent->mDescription;
  return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion)
{
  if (!inComponent || !outVersion)
    return kAudio_ParamError;
  *outVersion = inComponent->mVersion;
  return noErr;
}

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory)
{
  if (!inDesc || !inFactory)
    return nullptr;
  return AudioComponentRegistry::Instance().Register(*inDesc, inName, inVersion, inFactory);
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance)
{
  if (!inComponent || !outInstance)
    return kAudio_ParamError;
  *outInstance = nullptr;
  AudioComponentFactoryFunction factory = AudioComponentRegistry::Instance().Factory(inComponent);
  if (!factory)
    return kAudioUnitErr_InvalidFile; // the bundle's binary or its factory function cannot be loaded
  // The factory receives a pointer to the registered description and returns the plug-in
  // interface.
  AudioComponentPlugInInterface* plugIn = factory(&inComponent->mDescription);
  // Open, Close and Lookup are called unchecked later, so an interface lacking any of them is
  // refused here.
  if (!plugIn || !plugIn->Open || !plugIn->Close || !plugIn->Lookup)
    return kAudioUnitErr_FailedInitialization;
  auto* instance = new ComponentInstanceRecord{inComponent, plugIn, {reinterpret_cast<Handle>(plugIn)}};
  // Open receives the new record as its AudioComponentInstance. On failure, Close is called, the
  // record is deleted and Open's status is returned.
  if (const OSStatus status = plugIn->Open(plugIn, instance); status != noErr)
  {
    plugIn->Close(plugIn); // the interface is the component's to free, opened or not
    delete instance;
    return status;
  }
  *outInstance = instance;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance)
{
  if (!inInstance)
    return kAudio_ParamError;
  // Runs before Close and delete, so no listener registration or pending event keeps naming the
  // freed instance.
  au::ForgetUnit(inInstance);
  // Close's status is returned, but the record is deleted whatever it is.
  const OSStatus status = inInstance->mInterface->Close(inInstance->mInterface);
  delete inInstance;
  return status;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance)
{
  return inInstance ? inInstance->mComponent : nullptr;
}

Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID)
{
  // True when the interface's Lookup gives a method for the selector.
  return inInstance && inInstance->mInterface->Lookup(inSelectorID) != nullptr;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance)
{
  // Acquire pairs with the release store in SetComponentInstanceStorage, so a storage pointer set
  // on one thread is seen with its contents on another.
  return aComponentInstance ? aComponentInstance->mStorage.load(std::memory_order_acquire) : nullptr;
}

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage)
{
  if (aComponentInstance)
    aComponentInstance->mStorage.store(theStorage, std::memory_order_release);
}
