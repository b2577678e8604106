// The SVG loader: text of any kind, in a buffer of exactly its length (no terminating zero, a guard page
// right after), read in every unit at a chosen resolution. What must hold: a usable document gives an
// image whose size, points, widths and gradient stops are finite numbers drawing can use.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "GuardedBuffer.h"
#include "SVGParser.h"

namespace
{
using iplug::igraphics::SVGImage;

const char* const UNITS[] = {"px", "pt", "pc", "mm", "cm", "in", "", "furlong"};
const float RESOLUTIONS[] = {96.f, 72.f, 1.f, 0.f, -1.f, 1e30f};

bool Finite(float value)
{
  return std::isfinite(value);
}

void CheckPaint(const SVGImage::Paint& paint)
{
  for (const SVGImage::GradientStop& stop : paint.mGradient.mStops)
    FUZZ_CHECK(Finite(stop.mOffset) && stop.mOffset >= 0.f && stop.mOffset <= 1.f, "a stop offset in [0, 1]");
}

void CheckShape(const SVGImage::Shape& shape)
{
  FUZZ_CHECK(Finite(shape.mStrokeWidth) && Finite(shape.mOpacity) && Finite(shape.mMiterLimit),
             "a shape's numbers are finite");
  FUZZ_CHECK(shape.mStrokeDashArray.size() <= 8, "at most eight dash lengths");
  CheckPaint(shape.mFill);
  CheckPaint(shape.mStroke);
  for (const SVGImage::Path& path : shape.mPaths)
  {
    FUZZ_CHECK(!path.mPoints.empty() && path.mPoints.size() % 3 == 1, "a start point and whole segments");
    for (const SVGImage::Point& point : path.mPoints)
      FUZZ_CHECK(Finite(point.x) && Finite(point.y), "a point is finite");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  const char* units = input.PickValueInArray(UNITS);
  const float dotsPerInch = input.PickValueInArray(RESOLUTIONS);
  const std::vector<uint8_t> text = input.ConsumeRemainingBytes<uint8_t>();
  hbfuzz::GuardedBuffer buffer(text.size());
  if (!text.empty())
    std::memcpy(buffer.Data(), text.data(), text.size());

  const auto image =
      iplug::igraphics::ParseSVG(static_cast<const char*>(buffer.Data()), text.size(), units, dotsPerInch);
  if (!image)
    return 0;
  FUZZ_CHECK(Finite(image->mWidth) && Finite(image->mHeight) && image->mWidth >= 0.f && image->mHeight >= 0.f,
             "the image's size is finite and not negative");
  for (const SVGImage::Shape& shape : image->mShapes)
    CheckShape(shape);
  return 0;
}
