// The editor's costs on the main thread, headless at 600 x 300 with the effect's own layout: an idle
// frame (only the animating harmonic display is dirty), a full redraw, and one analysis of the
// display (the probe run, its FFT and the shaped curve), which it does once every 30 frames. CPU
// time is the whole process's (the software rasteriser draws on threads of its own). "allocs" counts
// the allocator calls per frame on the main thread, the GL driver's included: the toolkit's and the
// controls' own are none, as the controls' allocation test shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "HarmonicViewer.h"
#include "Harrowbinder.h"
#include "HarrowbinderAU.h"
#include "IGraphicsHeadless.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
/** The effect's editor, laid out and drawn once, so that later frames draw only what is dirty. */
struct Editor
{
  Editor()
  {
    graphics.SetBundleID(plug->GetBundleID());
    graphics.LoadFont("Roboto-Regular", HB_ROBOTO_BOLD);
    graphics.OpenWindow(nullptr);
    for (int i = 0; i < HarmonicViewer::PERIOD; ++i)
      graphics.DrawDirty();
  }

  std::unique_ptr<Harrowbinder> plug{MakePlug(nullptr)};
  IGraphicsHeadless graphics{*plug, 600, 300};
};

void CountAllocations(benchmark::State& state, const hbtest::AllocationCounter& counter)
{
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(counter.Count()), benchmark::Counter::kAvgIterations);
}

void BM_IdleFrame(benchmark::State& state)
{
  Editor editor;
  const hbtest::AllocationCounter counter;
  for (auto _ : state)
    benchmark::DoNotOptimize(editor.graphics.DrawDirty());
  CountAllocations(state, counter);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_FullRedraw(benchmark::State& state)
{
  Editor editor;
  const hbtest::AllocationCounter counter;
  for (auto _ : state)
  {
    editor.graphics.SetAllControlsDirty();
    benchmark::DoNotOptimize(editor.graphics.DrawDirty());
  }
  CountAllocations(state, counter);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_HarmonicAnalysis(benchmark::State& state)
{
  Editor editor;
  auto* viewer = dynamic_cast<HarmonicViewer*>(editor.graphics.GetControl(1));
  editor.plug->ParamAt(Harrowbinder::kDrive)->StoreValue(24.);
  const hbtest::AllocationCounter counter;
  for (auto _ : state)
  {
    viewer->DoIncrement();
    benchmark::DoNotOptimize(viewer->GetCurrentCurve()[1]);
  }
  CountAllocations(state, counter);
}
BENCHMARK(BM_HarmonicAnalysis)->Unit(benchmark::kMicrosecond);

/** The frame's fixed cost: only the 19 x 19 information button redrawn, the display hidden. */
void BM_IconFrame(benchmark::State& state)
{
  Editor editor;
  editor.graphics.GetControl(1)->Hide(true);
  editor.graphics.DrawDirty();
  for (auto _ : state)
  {
    editor.graphics.GetControl(5)->SetDirty(false);
    benchmark::DoNotOptimize(editor.graphics.DrawDirty());
  }
}
BENCHMARK(BM_IconFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
