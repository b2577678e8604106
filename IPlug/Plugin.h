#pragma once

// The API base an effect stands on is chosen when the effect is compiled, as the chain's editor side
// is: the LV2 wrapper libraries define IPLUG_LV2 (the plug-in) or IPLUG_LV2_UI (its editor, a binary
// of its own) for everything that links them (IPlug/LV2/CMakeLists.txt); otherwise the effect is an
// Audio Unit. The effect derives from `Plugin` and constructs it from an `InstanceInfo` and its
// `Config`, whichever wrapper that is.
#if defined(IPLUG_LV2_UI)
#include "IPlugLV2UI.h"
namespace iplug
{
using Plugin = IPlugLV2UI;
}
#elif defined(IPLUG_LV2)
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
