// A typical editor frame of 600 x 300 drawn headless: a background, two knobs of shapes and
// gradients with captions, a display of 510 line segments over a grid kept in a layer. CPU time
// is the whole process's (the software rasteriser draws on threads of its own), per frame.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "HeadlessGraphics.h"
#include "RecordingGraphics.h"

namespace iplug::igraphics::test
{
namespace
{

// Covers the whole graphics bounds with a vertical gradient that runs from y = 0 down to the
// bottom edge of its rect.
class Background : public IControl
{
public:
  using IControl::IControl;
  void Draw(IGraphics& g) override
  {
    // Clearing first keeps any path left by an earlier control out of this fill.
    g.PathClear();
    g.PathRect(GetRECT());
    g.PathFill(IPattern::CreateLinearGradient(
        0, 0, 0, GetRECT().B, {{IColor(255, 40, 44, 52), 0.f}, {IColor(255, 20, 22, 26), 1.f}}));
  }
};

class Knob : public IControl
{
public:
  Knob(const IRECT& bounds, const char* caption) : IControl(bounds), mCaption(caption) {}
  void Draw(IGraphics& g) override
  {
    const IRECT r = GetRECT();
    // For the Drive knob at (20, 20, 180, 140): cx = 100, cy = 65, so the body spans y 30 to 100
    // and the caption box starts at y = 108.
    const float cx = r.CentreX(), cy = r.T + 45.f, radius = 35.f;
    g.DrawFastDropShadow(IRECT(cx - radius, cy - radius, cx + radius, cy + radius), r, 4.f, radius, 8.f);
    g.PathClear();
    g.PathCircle(cx, cy, radius);
    g.PathFill(
        IPattern::CreateRadialGradient(cx - 10, cy - 10, radius * 1.4f,
                                       {{IColor(255, 120, 124, 130), 0.f}, {IColor(255, 50, 52, 56), 1.f}}));
    // The grey arc is the full track from -135 to 135 degrees, and the orange one is drawn after
    // it so it shows on top, up to 30 degrees.
    g.DrawArc(IColor(255, 80, 80, 80), cx, cy, radius + 6, -135.f, 135.f, nullptr, 3.f);
    g.DrawArc(IColor(255, 240, 160, 40), cx, cy, radius + 6, -135.f, 30.f, nullptr, 3.f);
    // The pointer sits at 30 degrees, where the orange arc ends, running from 0.3 to 0.9 of the
    // radius.
    g.DrawRadialLine(COLOR_WHITE, cx, cy, 30.f, radius * 0.3f, radius * 0.9f, nullptr, 3.f);
    g.DrawText(IText(14.f, COLOR_LIGHT_GRAY, "Roboto-Regular"), mCaption,
               IRECT(r.L, cy + radius + 8, r.R, r.B));
  }

private:
  // Not owned: it points at the string literals passed in by Scene.
  const char* mCaption;
};

class Display : public IControl
{
public:
  using IControl::IControl;
  void Draw(IGraphics& g) override
  {
    // The background and grid go into a layer only when CheckLayer rejects it; later frames just
    // composite the cached layer.
    if (!g.CheckLayer(mGrid))
    {
      g.StartLayer(this, GetRECT());
      g.FillRoundRect(IColor(255, 12, 14, 18), GetRECT(), 6.f);
      g.DrawGrid(IColor(255, 50, 54, 60), GetRECT(), 38.f, 26.f);
      mGrid = g.EndLayer();
    }
    g.DrawLayer(mGrid);
    const IRECT r = GetRECT().Padded(-4.f);
    g.PathClear();
    // 511 points give 510 segments; after padding by -4 the rect is 372 wide, so x steps by about
    // 0.73 px.
    for (int i = 0; i <= 510; ++i)
    {
      const float x = r.L + r.Width() * static_cast<float>(i) / 510.f;
      // A sine whose swing of 0.4 of the height decays by exp(-i/400), falling to about 0.28 of
      // that swing at i = 510.
      const float y = r.CentreY() - 0.4f * r.Height() * std::sin(static_cast<float>(i) * 0.07f) *
                                        std::exp(-static_cast<float>(i) / 400.f);
      i == 0 ? g.PathMoveTo(x, y) : g.PathLineTo(x, y);
    }
    g.PathStroke(IColor(255, 240, 160, 40), 1.5f);
  }

private:
  std::unique_ptr<ILayer> mGrid;
};

struct Scene
{
  // Declared before graphics because graphics is built from it, and members initialise in
  // declaration order.
  RecordingDelegate delegate;
  HeadlessGraphics graphics{delegate, 600, 300};
  Display* display = nullptr;

  Scene()
  {
    // Loaded before any control is attached, since Knob draws its captions in this font.
    graphics.LoadFont("Roboto-Regular", HB_ROBOTO_BOLD);
    graphics.AttachControl(new Background(graphics.GetBounds()));
    graphics.AttachControl(new Knob(IRECT(20, 20, 180, 140), "Drive"));
    graphics.AttachControl(new Knob(IRECT(20, 160, 180, 280), "Output Gain"));
    display = static_cast<Display*>(graphics.AttachControl(new Display(IRECT(200, 20, 580, 280))));
    // The first draw builds the Display's grid layer before any timing starts.
    graphics.DrawDirty();
  }

  void Frame()
  {
    graphics.DrawDirty();
    graphics.GetContext().Finish();
  }
};

void BM_FullFrame(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state)
  {
    // Marks every control dirty, so each iteration redraws the whole frame.
    scene.graphics.SetAllControlsDirty();
    scene.Frame();
  }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DirtyRegion380x260(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state)
  {
    // Only the 380 x 260 Display is dirtied, so just its region is redrawn, with the grid taken
    // from the layer.
    scene.display->SetDirty(false);
    scene.Frame();
  }
}
BENCHMARK(BM_DirtyRegion380x260)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace iplug::igraphics::test
