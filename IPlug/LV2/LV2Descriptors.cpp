/*
 * Turns an effect's channel-I/O string into its table of LV2 plug-ins. It keeps four parallel
 * vectors (URI, layout name, configuration index and descriptor), so position i means the same
 * plug-in in each. Lookups by descriptor pointer or by URI map a plug-in back to its configuration
 * index.
 */
#include "LV2Descriptors.h"

#include "IOConfig.h"
#include "IPlugProcessor.h"
#include "WDL_PtrList.h"

namespace iplug
{
LV2Descriptors::LV2Descriptors(const Config& config, const char* baseURI, const LV2_Descriptor& functions)
    : mEditorURI(EditorURI(baseURI))
{
  WDL_PtrList<IOConfig> configs;
  int maxIn = 0, maxOut = 0, maxInBuses = 0, maxOutBuses = 0;
  IPlugProcessor::ParseChannelIOStr(config.channelIOStr, configs, maxIn, maxOut, maxInBuses, maxOutBuses);
  for (int i = 0; i < configs.GetSize(); ++i)
  {
    const IOConfig& io = *configs.Get(i);
    if (io.ContainsWildcard(kInput) || io.ContainsWildcard(kOutput))
      continue;
    mLayoutNames.push_back(LayoutName(io.GetTotalNChannels(kInput), io.GetTotalNChannels(kOutput)));
    mURIs.push_back(std::string(baseURI) + "/" + mLayoutNames.back());
    // This is the index in the parsed list, not a count of kept entries: when configuration 0 is a
    // wildcard, plug-in 0 maps to configuration 1.
    mIOConfigIdx.push_back(i);
  }
  // Empty(true) deletes each parsed configuration; only the counts and names taken above outlive
  // this loop.
  configs.Empty(true);
  // The URIs are complete before a descriptor points into them.
  for (const std::string& uri : mURIs)
  {
    mDescriptors.push_back(functions);
    mDescriptors.back().URI = uri.c_str();
  }
}

int LV2Descriptors::IOConfigIdx(const LV2_Descriptor* descriptor) const
{
  // Matches by address, so only pointers handed out by Get are found; a copy of a descriptor gives
  // −1.
  for (size_t i = 0; i < mDescriptors.size(); ++i)
    if (descriptor == &mDescriptors[i])
      return mIOConfigIdx[i];
  return -1;
}

int LV2Descriptors::IOConfigIdx(const char* uri) const
{
  // A null URI gives −1 without any comparison.
  for (size_t i = 0; uri && i < mURIs.size(); ++i)
    if (mURIs[i] == uri)
      return mIOConfigIdx[i];
  return -1;
}

std::string LV2Descriptors::LayoutName(int nInputs, int nOutputs)
{
  if (nInputs == 1 && nOutputs == 1)
    return "mono";
  if (nInputs == 2 && nOutputs == 2)
    return "stereo";
  // For example, 2 inputs and 1 output give "2in-1out", and 1 input and 2 outputs give "1in-2out".
  return std::to_string(nInputs) + "in-" + std::to_string(nOutputs) + "out";
}
} // namespace iplug
