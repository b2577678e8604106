#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace iplug
{
/** The features a host passed to `instantiate`: a null-terminated list, or null from hosts that pass
 *  none. */
class LV2Features
{
public:
  /** The data of the feature with that URI; null when it is missing or carries none. */
  static const void* Find(const LV2_Feature* const* features, const char* uri)
  {
    for (; features && *features; ++features)
      if ((*features)->URI && std::strcmp((*features)->URI, uri) == 0)
        return (*features)->data;
    return nullptr;
  }
};
} // namespace iplug
