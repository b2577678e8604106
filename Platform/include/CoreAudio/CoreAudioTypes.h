// The older include path of the audio data types.
#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>
