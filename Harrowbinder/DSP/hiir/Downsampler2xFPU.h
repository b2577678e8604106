#pragma once

#include "AllpassChains.h"

namespace hiir
{

/** Half-band decimator: halves the rate of one stream with NC allpass coefficients. */
template <int NC, typename T> class Downsampler2xFPU
{
public:
  void SetCoefficients(const double (&coefs)[NC]) noexcept { mChains.SetCoefficients(coefs); }
  void ClearBuffers() noexcept { mChains.ClearBuffers(); }

  /** Two consecutive samples in (`input[0]` the earlier), one sample out. The later sample feeds
   *  chain A, the earlier chain B. audio thread: no allocation, no lock */
  T ProcessSample(const T* input) noexcept
  {
    const auto y = mChains.Process(Pair{input[1], input[0]});
    return T(0.5) * (y[1] + y[0]);
  }

private:
  using Pair = typename AllpassChains<NC, T>::Pair;

  AllpassChains<NC, T> mChains;
};

} // namespace hiir
