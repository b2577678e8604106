/*
 * Draws drop shadows and captions for the knobs in its items. The shadow discs are painted once
 * into mShadowLayer and kept until the context reports the layer invalid, when DrawShadowLayer
 * rebuilds it. Captions are drawn on every pass from the delegate's parameters.
 */
#include "Skin.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
const IShadow SHADOW{COLOR_BLACK, 22.f, 0.f, 9.f, 0.65f, true};
const IText CAPTION_TEXT{15.f, IColor(255, 80, 80, 80), "Roboto-Regular", EAlign::Center, EVAlign::Middle};
} // namespace

Skin::Skin(const IRECT& bounds, std::vector<ControlItem> items) : IControl(bounds), mItems(std::move(items))
{
}

void Skin::Draw(IGraphics& g)
{
  // CheckLayer fails for an empty or invalidated layer, so the shadows are rebuilt only then, not
  // every frame.
  if (!g.CheckLayer(mShadowLayer))
    DrawShadowLayer(g);
  DrawCaptions(g);
  g.DrawLayer(mShadowLayer);
}

void Skin::DrawShadowLayer(IGraphics& g)
{
  g.StartLayer(this, GetRECT());
  for (const ControlItem& item : mItems)
  {
    const IRECT& r = item.mControl->GetRECT();
    // The radius is 0.4 of the control's width, so a 60-unit-wide knob gets a 24-unit disc at its
    // centre.
    g.FillCircle(DISC_COLOR, (r.L + r.R) / 2.f, (r.T + r.B) / 2.f, DISC_RADIUS * (r.R - r.L));
  }
  mShadowLayer = g.EndLayer();
  g.ApplyLayerDropShadow(mShadowLayer, SHADOW);
}

// The caption of item i is the name of parameter i, whatever the item's control is bound to.
void Skin::DrawCaptions(IGraphics& g)
{
  for (size_t i = 0; i < mItems.size(); ++i)
  {
    const IParam* param = GetDelegate() ? GetDelegate()->ParamAt(static_cast<int>(i)) : nullptr;
    // Without a delegate, or when no parameter has this item's index, the item gets no caption.
    if (!param)
      continue;
    const IRECT& r = mItems[i].mControl->GetRECT();
    // The caption is centred under the control, 14 units below its bottom edge.
    g.DrawText(CAPTION_TEXT, param->GetName(), (r.L + r.R) / 2.f, r.B + CAPTION_OFFSET);
  }
}
