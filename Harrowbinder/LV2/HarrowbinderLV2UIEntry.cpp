// The LV2 editor binary's one exported entry point.

#include "HarrowbinderLV2UI.h"

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
  return HarrowbinderLV2UI::Descriptor(index);
}
