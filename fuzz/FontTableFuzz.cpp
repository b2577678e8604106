// The font-table reader: bytes of any kind, in a buffer of exactly their length that ends at a guard
// page, read as a font file (or collection) at a chosen face index, directly and through the owning
// copy the toolkit keeps. What must hold: both readings agree; a usable face has names that are
// text and a finite, non-negative height ratio; reading is deterministic.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "GuardedBuffer.h"
#include "IFontData.h"

namespace
{
using iplug::igraphics::IFontData;
using iplug::igraphics::IFontInfo;

void CheckSame(const IFontInfo& a, const IFontInfo& b)
{
  FUZZ_CHECK(a.IsValid() == b.IsValid(), "both readings agree on validity");
  if (!a.IsValid())
    return;
  FUZZ_CHECK(std::strcmp(a.GetFamily(), b.GetFamily()) == 0 && std::strcmp(a.GetStyle(), b.GetStyle()) == 0,
             "both readings find the same names");
  FUZZ_CHECK(a.GetUnitsPerEM() == b.GetUnitsPerEM() && a.GetAscender() == b.GetAscender() &&
                 a.GetDescender() == b.GetDescender() && a.GetLineGap() == b.GetLineGap() &&
                 a.GetMacStyle() == b.GetMacStyle(),
             "both readings find the same metrics");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  const int faceIdx = input.ConsumeIntegralInRange(-1, 3);
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
  hbfuzz::GuardedBuffer buffer(file.size());
  if (!file.empty())
    std::memcpy(buffer.Data(), file.data(), file.size());
  const auto* data = static_cast<const uint8_t*>(buffer.Data());
  const int dataSize = static_cast<int>(file.size());

  const IFontInfo info(data, dataSize, faceIdx);
  const IFontInfo again(data, dataSize, faceIdx);
  CheckSame(info, again);
  if (info.IsValid())
  {
    FUZZ_CHECK(std::strlen(info.GetFamily()) < 4096 && std::strlen(info.GetStyle()) < 4096, "names are text");
    const double ratio = info.GetHeightEMRatio();
    FUZZ_CHECK(std::isfinite(ratio) && ratio >= 0., "the height ratio is a finite size");
  }
  const IFontData copy(data, dataSize, faceIdx);
  if (faceIdx >= 0 && dataSize > 0)
    CheckSame(info, copy);
  else
    FUZZ_CHECK(!copy.IsValid(), "no face without data or with a negative index");
  return 0;
}
