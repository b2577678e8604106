#pragma once

#include "IBusInfo.h"
#include "WDL_PtrList.h"

namespace iplug
{
/** One accepted channel configuration: the buses of each direction, owned. */
class IOConfig
{
public:
  IOConfig() = default;
  ~IOConfig()
  {
    mBuses[kInput].Empty(true);
    mBuses[kOutput].Empty(true);
  }
  IOConfig(const IOConfig&) = delete;
  IOConfig& operator=(const IOConfig&) = delete;

  void AddBusInfo(ERoute direction, int nChans) { mBuses[direction].Add(new IBusInfo{direction, nChans}); }

  /** The bus, or null for an index out of range. */
  const IBusInfo* GetBusInfo(ERoute direction, int busIdx) const { return mBuses[direction].Get(busIdx); }
  int NBuses(ERoute direction) const { return mBuses[direction].GetSize(); }
  /** The bus's channel count, 0 for an index out of range. */
  int NChansOnBus(ERoute direction, int busIdx) const
  {
    const IBusInfo* bus = GetBusInfo(direction, busIdx);
    return bus ? bus->mNChans : 0;
  }

  /** The sum of the direction's bus channel counts (a wildcard bus counts −64). */
  int GetTotalNChannels(ERoute direction) const
  {
    int total = 0;
    for (int i = 0; i < NBuses(direction); ++i)
      total += NChansOnBus(direction, i);
    return total;
  }

  bool ContainsWildcard(ERoute direction) const
  {
    for (int i = 0; i < NBuses(direction); ++i)
      if (NChansOnBus(direction, i) < 0)
        return true;
    return false;
  }

private:
  WDL_PtrList<IBusInfo> mBuses[2];
};
} // namespace iplug
