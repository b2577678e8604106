#pragma once

#include "IControl.h"
#include "IPattern.h"

namespace iplug::igraphics
{

/** A rectangle filled with a pattern, optionally framed: the plain editor background. */
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false)
      : IControl(bounds, -1), mPattern(pattern), mDrawFrame(drawFrame)
  {
  }

  void Draw(IGraphics& g) override;

  const IPattern& GetPattern() const { return mPattern; }
  void SetPattern(const IPattern& pattern)
  {
    mPattern = pattern;
    SetDirty(false);
  }

private:
  IPattern mPattern;
  bool mDrawFrame;
};

} // namespace iplug::igraphics
