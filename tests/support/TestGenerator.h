#pragma once

// A tiny generator component for the wrapper tests, registered in-process: a source unit that an
// effect can be connected to. Output channel c at sample time t is Sample(c, t), so any slicing of a
// render gives the same signal. One flavour answers the direct render function (FastDispatch), the
// other is rendered only through AudioUnitRender.

#include <AudioToolbox/AudioToolbox.h>

namespace hbtest
{
/** The generator's property giving how many times it has rendered (UInt32). */
constexpr AudioUnitPropertyID PROPERTY_RENDER_COUNT = 64000;

/** Registers both flavours (once) and returns the component of the one asked for. */
AudioComponent TestGeneratorComponent(bool withFastDispatch);

float GeneratorSample(UInt32 channel, double sampleTime);
} // namespace hbtest
