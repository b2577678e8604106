// CoreMIDI: MIDI packet lists.
#pragma once

#include <CoreMIDI/MIDIServices.h>
