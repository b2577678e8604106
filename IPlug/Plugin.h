#pragma once

// The API base an effect stands on is chosen when the effect is compiled, as the chain's editor side
// is: the LV2 wrapper library defines IPLUG_LV2 for everything that links it (`iplug_add_lv2` in
// IPlug/LV2/CMakeLists.txt); otherwise the effect is an Audio Unit. The effect derives from `Plugin`
// and constructs it from an `InstanceInfo` and its `Config`, whichever wrapper that is.
#ifdef IPLUG_LV2
#include "IPlugLV2.h"
namespace iplug
{
using Plugin = IPlugLV2;
}
#else
#include "IPlugAU.h"
namespace iplug
{
using Plugin = IPlugAU;
}
#endif
