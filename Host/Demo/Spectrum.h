#pragma once

#include <cstddef>
#include <vector>

namespace host
{

/** The average magnitude spectrum of one channel over a stretch of audio (Hann windows, half
 *  overlapping), scaled so that a full-scale sine reads 1. */
class Spectrum
{
public:
  static constexpr int SIZE = 8192;

  /** Frames [startFrame, endFrame) of `channel` of interleaved samples; the range must hold at
   *  least one window. */
  Spectrum(const std::vector<float>& interleaved, int channels, int channel, size_t startFrame,
           size_t endFrame, double sampleRate);

  const std::vector<double>& GetMagnitudes() const noexcept { return mMagnitudes; }
  double GetBinHz() const noexcept { return mSampleRate / SIZE; }
  double GetSampleRate() const noexcept { return mSampleRate; }

  /** Total harmonic distortion of a tone at `fundamentalHz`: the power of its harmonics below
   *  Nyquist relative to the fundamental's, as a ratio of amplitudes. */
  double HarmonicDistortion(double fundamentalHz) const;

private:
  /** Power around the bin of `hz`, over the width of the window's main lobe. */
  double PowerNear(double hz) const;

  double mSampleRate;
  std::vector<double> mMagnitudes; // SIZE / 2 + 1 bins
};

} // namespace host
