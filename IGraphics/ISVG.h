#pragma once

#include "SVGImage.h"

namespace iplug::igraphics
{

/** A control's handle to a parsed SVG image held by the process-wide SVG cache; an empty one
 *  draws nothing. */
class ISVG
{
public:
  explicit ISVG(const SVGImage* image = nullptr) : mImage(image) {}

  bool IsValid() const { return mImage != nullptr; }
  const SVGImage* GetImage() const { return mImage; }
  float W() const { return mImage ? mImage->mWidth : 0.f; }
  float H() const { return mImage ? mImage->mHeight : 0.f; }

private:
  const SVGImage* mImage;
};

} // namespace iplug::igraphics
