// The component-manager records and error codes that audio components still use.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

CF_EXTERN_C_BEGIN

typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;
typedef SInt32 ComponentResult;

enum
{
  badComponentInstance = (int)0x80008001,
  badComponentSelector = (int)0x80008002
};

enum
{
  coreFoundationUnknownErr = -4960
};

enum
{
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
  kComponentRegisterSelect = -5,
  kComponentTargetSelect = -6,
  kComponentUnregisterSelect = -7,
  kComponentGetMPWorkFunctionSelect = -8,
  kComponentExecuteWiredActionSelect = -9,
  kComponentGetPublicResourceSelect = -10
};

// The argument block of the older component entry. Argument i (0-based) of a selector is in
// params[i + 1], each in a long-sized slot; params[0] is the component instance.
#pragma pack(push, 2)
typedef struct ComponentParameters
{
  UInt8 flags;
  UInt8 paramSize;
  SInt16 what;
  UInt32 padding;
  long params[1];
} ComponentParameters;
#pragma pack(pop)

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* cp, Handle componentStorage);

// The per-instance storage pointer. For an instance made by AudioComponentInstanceNew it starts as
// the component's plug-in interface pointer (the first argument its Lookup methods expect).
// NULL for a NULL instance.
CF_EXPORT Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance);
CF_EXPORT void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage);

static_assert(sizeof(ComponentResult) == 4, "ComponentResult is an SInt32");
static_assert(offsetof(ComponentParameters, params) == 8 && sizeof(ComponentParameters) == 16,
              "ComponentParameters layout");

CF_EXTERN_C_END
