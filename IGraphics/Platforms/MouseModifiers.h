#pragma once

#include "IMouseMod.h"

namespace iplug::igraphics
{

/** [any thread] The modifiers of a pointer event from `EKeyFlag` flags. A right-button event has
 *  L = false and R = true; every other event has L = true and R = Command. S = Shift, C = Control,
 *  A = Option in both. Pure. */
IMouseMod MakeMouseMod(int keyFlags, bool rightButton);

} // namespace iplug::igraphics
