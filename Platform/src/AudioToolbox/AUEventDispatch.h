// What the instance calls tell the event listeners.
#pragma once

#include <AudioToolbox/AUComponent.h>

namespace au
{

// Drops every registration and pending event that names the unit (it is being disposed).
void ForgetUnit(AudioUnit unit);

} // namespace au
