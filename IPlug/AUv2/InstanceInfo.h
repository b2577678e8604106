#pragma once

#include "WDL_String.h"

namespace iplug
{
/** What the Audio Unit factory tells a new instance about its surroundings. */
struct InstanceInfo
{
  /** The name under which the editor's view factory class is registered (the CocoaUI property). */
  WDL_String mCocoaViewFactoryClassName;
};
} // namespace iplug
