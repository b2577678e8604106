/*
 * Builds a pointer event's modifier set from platform key flags, so that the right button is told
 * apart from the left.
 */
#include "MouseModifiers.h"

#include "KeyTranslation.h"

namespace iplug::igraphics
{

IMouseMod MakeMouseMod(int keyFlags, bool rightButton)
{
  const bool shift = keyFlags & kKeyFlagShift;
  const bool control = keyFlags & kKeyFlagControl;
  const bool option = keyFlags & kKeyFlagOption;
  // Command is not reported as the right button here, because this event already is one.
  if (rightButton)
    return IMouseMod(false, true, shift, control, option);
  return IMouseMod(true, keyFlags & kKeyFlagCommand, shift, control, option);
}

} // namespace iplug::igraphics
