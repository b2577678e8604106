#include "HarmonicViewer.h"

#include <algorithm>
#include <cmath>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
constexpr double LOG10_NYQUIST = 4.3434085938; // log10 of 22050
constexpr float FLOOR = 0.001f;                // below this fraction of the largest bin: nothing
constexpr float EXPONENT = 0.1151292546497f;   // a gentle power law: y^0.115
constexpr float OFFSET = 0.1f;
constexpr int HOLD_BINS = 2;
constexpr float FALL = 5.f / 6.f;
} // namespace

HarmonicViewer::HarmonicViewer(const IRECT& bounds)
    : IControl(bounds), mPlan(kiss_fft_alloc(SIZE, 0, nullptr, nullptr)),
      mBuffer(std::make_unique<kiss_fft_cpx[]>(SIZE)), mSpectrum(std::make_unique<kiss_fft_cpx[]>(SIZE)),
      mCurrent(std::make_unique<float[]>(BINS)), mPrevious(std::make_unique<float[]>(BINS)),
      mWarp(std::make_unique<float[]>(BINS)), mPlotRECT(bounds.Padded(-5.f))
{
  // Bin j + 1 lands at 1 - 22050^(-j / c): the fundamental at the left edge, low harmonics spread.
  const double c = BINS;
  for (int j = 0; j < BINS; ++j)
    mWarp[j] = static_cast<float>(1.0 - std::pow(10.0, LOG10_NYQUIST * (1.0 - j / c)) / 22050.0);
}

HarmonicViewer::~HarmonicViewer() = default;

void HarmonicViewer::DoIncrement() noexcept
{
  std::copy_n(mCurrent.get(), BINS, mPrevious.get());
  PrepareProbe();
  RunProbe();
  kiss_fft(mPlan.get(), mBuffer.get(), mSpectrum.get());
  TakeMagnitudes();
  ShapeCurve(mCurrent.get(), BINS);
}

// The drive is read from the plug-in's parameter, not from a control: it may be automated.
void HarmonicViewer::PrepareProbe() noexcept
{
  const IParam* drive = GetDelegate() ? GetDelegate()->ParamAt(DRIVE_PARAM) : nullptr;
  if (drive)
    mProbe.SetDrive(drive->CurrentValue());
}

void HarmonicViewer::RunProbe() noexcept
{
  for (int i = 0; i < SIZE; ++i)
    mBuffer[i] = {mProbe.Tick(dsp::HarmonicProbe::TestSignal(i, SIZE)), 0.f};
}

void HarmonicViewer::TakeMagnitudes() noexcept
{
  for (int k = 0; k < BINS; ++k)
  {
    const kiss_fft_cpx& bin = mSpectrum[k];
    mCurrent[k] = std::sqrt(bin.r * bin.r + bin.i * bin.i) / (mN / 2.f);
  }
}

// An all-zero spectrum (which the test tone never gives) shows a flat curve.
void HarmonicViewer::ShapeCurve(float* curve, int count) noexcept
{
  const float largest = *std::max_element(curve, curve + count);
  if (!(largest > 0.f))
  {
    std::fill_n(curve, count, 0.f);
    return;
  }
  float level = 0.f;
  int held = 0;
  for (int k = 0; k < count; ++k)
  {
    float y = std::max(0.f, curve[k] * (1.f / largest) - FLOOR);
    y = std::max(0.f, std::exp(std::log(y) * EXPONENT) - OFFSET);
    if (y > level)
    {
      curve[k] = level = y;
      held = 0;
      continue;
    }
    if (held >= HOLD_BINS)
      level *= FALL;
    curve[k] = level;
    ++held;
  }
}

void HarmonicViewer::Draw(IGraphics& g)
{
  if (mFrame == 0)
    DoIncrement();
  g.FillRect(COLOR_BLACK, mPlotRECT);
  DrawCurve(g);
  mFrame = (mFrame + 1) % mPeriod;
  g.DrawRoundRect(COLOR_BLACK, GetRECT().Padded(-3.f), 5.f, nullptr, 5.f);
  SetDirty(false);
}

// One path of 510 segments: the same line as 510 separate strokes, drawn in one pass.
void HarmonicViewer::DrawCurve(IGraphics& g) const
{
  const float t = static_cast<float>(mFrame) / static_cast<float>(mPeriod);
  const IRECT& r = mPlotRECT;
  const float width = r.R - r.L;
  const float height = r.B - r.T;
  auto x = [&](int j) { return r.L + width * mWarp[j]; };
  auto y = [&](int j) { return r.B - (mPrevious[j + 1] * (1.f - t) + mCurrent[j + 1] * t) * height * 0.5f; };
  g.PathClear();
  g.PathMoveTo(x(0), y(0));
  for (int j = 1; j <= BINS - 2; ++j)
    g.PathLineTo(x(j), y(j));
  IStrokeOptions options;
  options.mJoinOption = ELineJoin::Round;
  g.PathStroke(CURVE_COLOR, 2.f, options);
}
