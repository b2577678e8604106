#pragma once

#include <memory>
#include <vector>

#include "ControlItem.h"
#include "IControl.h"
#include "ILayer.h"
#include "IShadow.h"

/** [main thread] Dresses the knobs: a soft drop shadow under each, drawn once into a layer and
 *  reused, and the name of parameter i written under the control of item i. It covers the editor
 *  and is attached before the knobs, so they are drawn over their shadows. */
class Skin : public iplug::igraphics::IControl
{
public:
  static constexpr iplug::igraphics::IColor DISC_COLOR{255, 0, 0, 0};
  static constexpr float DISC_RADIUS = 0.4f; // of the control's width
  static constexpr float CAPTION_OFFSET = 14.f;

  Skin(const iplug::igraphics::IRECT& bounds, std::vector<ControlItem> items);
  ~Skin() override = default;

  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  void DrawShadowLayer(iplug::igraphics::IGraphics& g);
  void DrawCaptions(iplug::igraphics::IGraphics& g);

  std::vector<ControlItem> mItems;
  std::unique_ptr<iplug::igraphics::ILayer> mShadowLayer;
};
