/*
 * Constructs the effect for the Audio Unit factory, with its view factory class name.
 */
#include "HarrowbinderAU.h"

#include <new>

#include "HarrowbinderConfig.h"

Harrowbinder* MakePlug(void* memory)
{
  iplug::InstanceInfo info;
  info.mCocoaViewFactoryClassName.Set(VIEW_CLASS_NAME);
  return memory ? new (memory) Harrowbinder(info) : new Harrowbinder(info);
}
