#pragma once

#include <cstdint>

namespace iplug::igraphics
{
class IControl;
}

/** A knob the skin dresses: the control (not owned; the graphics context owns it) and a spare field
 *  that nothing reads, 0 in every item the layout makes. */
struct ControlItem
{
  iplug::igraphics::IControl* mControl = nullptr;
  int32_t mSpare = 0;
};
