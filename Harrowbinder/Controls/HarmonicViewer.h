#pragma once

#include <kissfft/kiss_fft.h>

#include <memory>

#include "DSP/HarmonicProbe.h"
#include "IControl.h"

/** [main thread] The live harmonic display: every 30 frames it runs one cycle of a quiet sine
 *  through a private saturation voice at the current "Drive" setting, takes a 1024-point FFT of the
 *  result and shapes the magnitudes into a curve; in between it glides from the previous curve to
 *  the new one. It keeps itself dirty, so it animates for as long as the editor is open. Every
 *  buffer is made in the constructor: drawing allocates nothing. */
class HarmonicViewer : public iplug::igraphics::IControl
{
public:
  static constexpr int SIZE = 1024;
  static constexpr int BINS = SIZE / 2;
  static constexpr int PERIOD = 30;
  static constexpr int DRIVE_PARAM = 1;
  static constexpr iplug::igraphics::IColor CURVE_COLOR{200, 255, 77, 0};

  explicit HarmonicViewer(const iplug::igraphics::IRECT& bounds);
  ~HarmonicViewer() override;

  void Draw(iplug::igraphics::IGraphics& g) override;

  /** One analysis: the probe run at the current drive, its spectrum, the shaped curve. */
  void DoIncrement() noexcept;

  /** Turns `count` spectrum magnitudes into display values, in place: each relative to the largest
   *  on a compressed scale (the largest near 0.9, below 0.001 of it nothing), each peak held for two
   *  bins, then falling by 5/6 a bin until a higher bin rises above it. */
  static void ShapeCurve(float* curve, int count) noexcept;

  const iplug::igraphics::IRECT& GetPlotRECT() const { return mPlotRECT; }
  const float* GetCurrentCurve() const { return mCurrent.get(); }
  const float* GetPreviousCurve() const { return mPrevious.get(); }
  int GetFrame() const { return mFrame; }

private:
  struct FftDeleter
  {
    void operator()(kiss_fft_cfg plan) const noexcept { kiss_fft_free(plan); }
  };

  void PrepareProbe() noexcept;
  void RunProbe() noexcept;
  void TakeMagnitudes() noexcept;
  void DrawCurve(iplug::igraphics::IGraphics& g) const;

  float mN = static_cast<float>(SIZE);
  int mFrame = 0;
  int mPeriod = PERIOD;
  std::unique_ptr<kiss_fft_state, FftDeleter> mPlan;
  std::unique_ptr<kiss_fft_cpx[]> mBuffer;
  // kissfft would allocate a scratch copy for an in-place transform, so the result goes here.
  std::unique_ptr<kiss_fft_cpx[]> mSpectrum;
  std::unique_ptr<float[]> mCurrent;
  std::unique_ptr<float[]> mPrevious;
  // Where each drawn bin lands across the width (a fraction), fixed by the warp.
  std::unique_ptr<float[]> mWarp;
  dsp::HarmonicProbe mProbe;
  iplug::igraphics::IRECT mPlotRECT;
};
