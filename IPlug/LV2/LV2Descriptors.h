#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Config.h"

namespace iplug
{
/** The LV2 plug-ins one effect becomes: one per channel configuration of its `Config` (a wildcard
 *  configuration has no LV2 form and is left out), in configuration order. Plug-in i's URI is the
 *  effect's base URI followed by "/" and its layout name ("mono", "stereo", …). The descriptors share
 *  the functions they are made with (the wrapper's and the factory's `instantiate`; none where only
 *  the URIs are wanted, as in the editor). Built once, at discovery; read-only after. */
class LV2Descriptors
{
public:
  /** Every descriptor gets the functions of `functions`, and a URI of its own. */
  LV2Descriptors(const Config& config, const char* baseURI, const LV2_Descriptor& functions);
  LV2Descriptors(const LV2Descriptors&) = delete;
  LV2Descriptors& operator=(const LV2Descriptors&) = delete;

  uint32_t Count() const { return static_cast<uint32_t>(mDescriptors.size()); }
  /** Plug-in `index`, or null past the last. */
  const LV2_Descriptor* Get(uint32_t index) const { return index < Count() ? &mDescriptors[index] : nullptr; }
  /** The channel configuration of one of these descriptors, or −1 for any other pointer. */
  int IOConfigIdx(const LV2_Descriptor* descriptor) const;
  /** The channel configuration of the plug-in with that URI, or −1. */
  int IOConfigIdx(const char* uri) const;
  /** The URI of the plug-ins' editor (one for all of them): the base URI followed by "/ui". */
  static std::string EditorURI(const char* baseURI) { return std::string(baseURI) + "/ui"; }
  const std::string& EditorURI() const { return mEditorURI; }
  /** The layout name of plug-in `index` ("mono", "stereo", or e.g. "3in-3out"). */
  const std::string& LayoutName(uint32_t index) const { return mLayoutNames[index]; }

  /** "mono" for 1 in, 1 out; "stereo" for 2 in, 2 out; otherwise "<in>in-<out>out". */
  static std::string LayoutName(int nInputs, int nOutputs);

private:
  std::string mEditorURI;
  std::vector<std::string> mURIs;
  std::vector<std::string> mLayoutNames;
  std::vector<int> mIOConfigIdx;
  std::vector<LV2_Descriptor> mDescriptors;
};
} // namespace iplug
