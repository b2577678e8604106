/*
 * Averages the windowed magnitude spectrum of one channel and measures harmonic distortion from
 * it. The constructor does all the work. It slides a Hann window of SIZE frames through the range
 * in steps of SIZE / 2 and runs a real FFT on each window. It sums the scaled bin magnitudes and
 * divides by the number of windows. HarmonicDistortion then reads only that stored average,
 * through PowerNear.
 */
#include "Demo/Spectrum.h"

#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace host
{

namespace
{

struct FftDeleter
{
  void operator()(kiss_fftr_cfg configuration) const noexcept { kiss_fftr_free(configuration); }
};

std::vector<double> HannWindow()
{
  std::vector<double> window(Spectrum::SIZE);
  for (int i = 0; i < Spectrum::SIZE; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / Spectrum::SIZE);
  return window;
}

constexpr int LOBE_BINS = 2; // a Hann window spreads a tone over its bin and two either side

} // namespace

Spectrum::Spectrum(const std::vector<float>& interleaved, int channels, int channel, size_t startFrame,
                   size_t endFrame, double sampleRate)
    : mSampleRate(sampleRate), mMagnitudes(SIZE / 2 + 1, 0.0)
{
  // Also rejects a range that runs past the buffer, so every index in the window loop is in
  // bounds. At least one window is always summed, so the later division by windows is never by
  // zero.
  if (endFrame < startFrame + SIZE || endFrame * channels > interleaved.size())
    throw std::invalid_argument("spectrum: the range holds no whole window");
  const std::unique_ptr<kiss_fftr_state, FftDeleter> fft(kiss_fftr_alloc(SIZE, 0, nullptr, nullptr));
  if (!fft)
    throw std::bad_alloc();
  const std::vector<double> window = HannWindow();
  double windowSum = 0;
  for (const double w : window)
    windowSum += w;

  std::vector<kiss_fft_scalar> input(SIZE);
  std::vector<kiss_fft_cpx> output(SIZE / 2 + 1);
  int windows = 0;
  // For the demo's 2.0–3.9 s at 48 kHz (frames 96000 to 187200), windows start at most at frame
  // 179008, which gives 21 windows.
  for (size_t start = startFrame; start + SIZE <= endFrame; start += SIZE / 2, ++windows)
  {
    for (int i = 0; i < SIZE; ++i)
      input[i] = static_cast<kiss_fft_scalar>(interleaved[(start + i) * channels + channel] * window[i]);
    kiss_fftr(fft.get(), input.data(), output.data());
    for (size_t k = 0; k < output.size(); ++k)
      mMagnitudes[k] += std::hypot(output[k].r, output[k].i) * 2 / windowSum;
  }
  for (double& magnitude : mMagnitudes)
    magnitude /= windows;
}

double Spectrum::PowerNear(double hz) const
{
  // At 48 kHz a bin is about 5.86 Hz, so 110 Hz falls nearest bin 19 and bins 17 to 21 are summed;
  // bins past either end are skipped.
  const auto centre = static_cast<long>(std::lround(hz / GetBinHz()));
  double power = 0;
  for (long k = centre - LOBE_BINS; k <= centre + LOBE_BINS; ++k)
    if (k >= 0 && k < static_cast<long>(mMagnitudes.size()))
      power += mMagnitudes[k] * mMagnitudes[k];
  return power;
}

double Spectrum::HarmonicDistortion(double fundamentalHz) const
{
  double harmonics = 0;
  // Stops while each harmonic's whole lobe still lies below Nyquist; for 110 Hz at 48 kHz the last
  // harmonic is n = 218, at 23980 Hz.
  for (int n = 2; n * fundamentalHz < mSampleRate / 2 - LOBE_BINS * GetBinHz(); ++n)
    harmonics += PowerNear(n * fundamentalHz);
  const double fundamental = PowerNear(fundamentalHz);
  // A silent fundamental reads 0 instead of dividing by zero.
  return fundamental > 0 ? std::sqrt(harmonics / fundamental) : 0.0;
}

} // namespace host
