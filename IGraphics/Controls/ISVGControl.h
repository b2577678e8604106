#pragma once

#include "IControl.h"
#include "ISVG.h"

namespace iplug::igraphics
{

/** An SVG image fitted into the rectangle, keeping its aspect ratio. An empty image draws nothing. */
class ISVGControl : public IControl
{
public:
  ISVGControl(const IRECT& bounds, const ISVG& svg) : IControl(bounds), mSVG(svg) {}

  void Draw(IGraphics& g) override;

  const ISVG& GetSVG() const { return mSVG; }

private:
  ISVG mSVG;
};

} // namespace iplug::igraphics
