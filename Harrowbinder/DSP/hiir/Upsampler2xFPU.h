#pragma once

#include "AllpassChains.h"

namespace hiir
{

/** Half-band interpolator: doubles the rate of one stream with NC allpass coefficients. */
template <int NC, typename T> class Upsampler2xFPU
{
public:
  void SetCoefficients(const double (&coefs)[NC]) noexcept { mChains.SetCoefficients(coefs); }
  void ClearBuffers() noexcept { mChains.ClearBuffers(); }

  /** One sample in, two samples out in time order: chain A's output, then chain B's.
   *  audio thread: no allocation, no lock */
  void ProcessSample(T& out0, T& out1, T input) noexcept
  {
    const auto y = mChains.Process(Pair{input, input});
    out0 = y[0];
    out1 = y[1];
  }

private:
  using Pair = typename AllpassChains<NC, T>::Pair;

  AllpassChains<NC, T> mChains;
};

} // namespace hiir
