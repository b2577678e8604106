// Audio components: finding them, their descriptions, and making instances through their factories.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

CF_EXTERN_C_BEGIN

enum
{
  kAudioComponentFlag_Unsearchable = 1,
  kAudioComponentFlag_SandboxSafe = 2,
  kAudioComponentFlag_IsV3AudioUnit = 4,
  kAudioComponentFlag_RequiresAsyncInstantiation = 8,
  kAudioComponentFlag_CanLoadInProcess = 0x10
};
typedef UInt32 AudioComponentFlags;

#pragma pack(push, 4)
// A zero type, subtype or manufacturer matches anything when searching; componentFlagsMask must be 0.
typedef struct AudioComponentDescription
{
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
} AudioComponentDescription;
#pragma pack(pop)

typedef struct OpaqueAudioComponent* AudioComponent;
typedef struct ComponentInstanceRecord* AudioComponentInstance;

// A method returned by Lookup. Its real parameter list is that of the matching call, with the
// plug-in interface pointer in place of the instance.
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

typedef struct AudioComponentPlugInInterface
{
  OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
  OSStatus (*Close)(void* self);
  AudioComponentMethod (*Lookup)(SInt16 selector); // NULL for a selector the component does not serve
  void* reserved;                                  // NULL
} AudioComponentPlugInInterface;

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(
    const AudioComponentDescription* inDesc);

// Components come from AudioComponentRegister and from the bundles on the search path: the folders
// listed in the environment variable AUDIO_UNIT_PATH (colon-separated), then ~/.local/lib/audio-units.
// Each Name.component bundle there announces its components in the AudioComponents array of its
// Info.plist (type, subtype, manufacturer, name, version, factoryFunction). The folders are scanned
// on the first search; the binary is loaded on the first instantiation.

// The next component after inComponent (NULL: from the first) matching inDesc (NULL: any), or NULL.
CF_EXPORT AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                                const AudioComponentDescription* inDesc);
CF_EXPORT UInt32 AudioComponentCount(const AudioComponentDescription* inDesc);
CF_EXPORT OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName);
CF_EXPORT OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                                AudioComponentDescription* outDesc);
CF_EXPORT OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion);

// Loads the component's binary if needed, calls its factory, then the interface's Open. Errors:
// kAudioUnitErr_InvalidFile when the binary or its factory function cannot be loaded,
// kAudioUnitErr_FailedInitialization when the factory returns NULL, and Open's own status when it
// fails (Close is then called, so the component frees its interface).
CF_EXPORT OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
// Calls the interface's Close and frees the instance.
CF_EXPORT OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
CF_EXPORT AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);
// True when the component's Lookup serves the selector.
CF_EXPORT Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID);

// Registers an in-process factory. The name is retained. NULL for a NULL description or factory.
CF_EXPORT AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                                UInt32 inVersion, AudioComponentFactoryFunction inFactory);

static_assert(sizeof(AudioComponentDescription) == 20 && alignof(AudioComponentDescription) == 4,
              "AudioComponentDescription layout");
static_assert(offsetof(AudioComponentDescription, componentFlagsMask) == 16,
              "AudioComponentDescription layout");
static_assert(sizeof(AudioComponentPlugInInterface) == 32, "AudioComponentPlugInInterface layout");
static_assert(offsetof(AudioComponentPlugInInterface, Lookup) == 16, "AudioComponentPlugInInterface layout");

CF_EXTERN_C_END
