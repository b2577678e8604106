// The editor view factory of an audio unit.
//
// A unit names its view factory class in kAudioUnitProperty_CocoaUI. The class is a C++ class deriving
// from AUCocoaUIBase, registered under that name when the unit's binary is loaded (for example from a
// static initialiser). A host reads the property, makes an instance with AUCocoaUICreateInstance, asks it
// for a view and deletes the instance when done with it.
#pragma once

#include <AudioToolbox/AUComponent.h>

#ifdef __cplusplus

typedef struct NSSize
{
  double width;
  double height;
} NSSize;

enum
{
  kAUCocoaUIBaseInterfaceVersion = 0
};

class AUCocoaUIBase
{
public:
  virtual ~AUCocoaUIBase() = default;
  // kAUCocoaUIBaseInterfaceVersion.
  virtual unsigned interfaceVersion() = 0;
  // A new editor view for the unit (the editor's native view, opaque to the host), or NULL.
  // main thread
  virtual void* uiViewForAudioUnit(AudioUnit inAudioUnit, NSSize inPreferredSize) = 0;
  // A short readable name of the factory.
  virtual const char* description() = 0;
};

// Makes a new instance; the caller deletes it.
typedef AUCocoaUIBase* (*AUCocoaUIClassFactory)(void);

CF_EXTERN_C_BEGIN

// False (and nothing changes) for a NULL argument or a name already registered with another factory;
// registering the same pair again is harmless.
CF_EXPORT Boolean AUCocoaUIRegisterClass(const char* inClassName, AUCocoaUIClassFactory inFactory);
// A new instance of the class registered under that name, or NULL.
CF_EXPORT AUCocoaUIBase* AUCocoaUICreateInstance(const char* inClassName);

CF_EXTERN_C_END

#endif
