#pragma once

#include "WDL_String.h"
#include "WDL_TypedBuf.h"

namespace iplug
{
/** One processor channel of one direction: whether the host connected it, its slot in the
 *  direction's pointer array, the host's float buffer (float outputs), and a double scratch buffer
 *  of block-size samples that stands in for host buffers which are absent or of another format. */
struct IChannelData
{
  bool mConnected = false;
  double** mData = nullptr;
  float* mIncomingData = nullptr;
  WDL_TypedBuf<double> mScratchBuf{4096};
  WDL_String mLabel;
};
} // namespace iplug
