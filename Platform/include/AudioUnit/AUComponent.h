// The audio unit include path of the AudioToolbox declarations.
#pragma once

#include <AudioToolbox/AUComponent.h>
