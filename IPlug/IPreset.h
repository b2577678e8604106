#pragma once

#include "IByteChunk.h"
#include "IPlugConstants.h"

namespace iplug
{
/** One preset: a name and, once initialised, a state chunk in the layout of `SerializeState`. */
struct IPreset
{
  bool mInitialized = false;
  char mName[MAX_PRESET_NAME_LEN] = "empty";
  IByteChunk mChunk;
};
} // namespace iplug
