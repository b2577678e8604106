// The editor's costs on the main thread: one analysis of the harmonic display (the probe run, its
// FFT and the shaped curve), which it does once every 30 frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "HarmonicViewer.h"
#include "Harrowbinder.h"
#include "RecordingGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
void BM_HarmonicAnalysis(benchmark::State& state)
{
  const std::unique_ptr<Harrowbinder> plug(MakePlug(nullptr));
  test::RecordingGraphics graphics(*plug);
  auto* viewer = new HarmonicViewer(IRECT(200, 20, 580, 280));
  graphics.AttachControl(viewer);
  plug->ParamAt(Harrowbinder::kDrive)->StoreValue(24.);
  for (auto _ : state)
  {
    viewer->DoIncrement();
    benchmark::DoNotOptimize(viewer->GetCurrentCurve()[1]);
  }
}
BENCHMARK(BM_HarmonicAnalysis)->Unit(benchmark::kMicrosecond);
} // namespace
