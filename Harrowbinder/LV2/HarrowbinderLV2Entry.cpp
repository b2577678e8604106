// The LV2 binary's one exported entry point.

#include "HarrowbinderLV2.h"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
  return HarrowbinderLV2::Descriptor(index);
}
