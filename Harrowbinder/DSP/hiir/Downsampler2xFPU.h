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
  AllpassChains<NC, T>& Chains() noexcept { return mChains; }

  /** [audio thread] no allocation, no lock. Two consecutive samples in (`input[0]` the earlier), one
   *  sample out. The later sample feeds chain A, the earlier chain B. */
  T ProcessSample(const T* input) noexcept
  {
    T output;
    ProcessBlock<1>(&output, input);
    return output;
  }

  /** [audio thread] no allocation, no lock. COUNT samples out of the 2 x COUNT of `input`. */
  template <int COUNT> void ProcessBlock(T* output, const T* input) noexcept
  {
    mChains.template ProcessBlock<COUNT>(
        [input](int i) {
          return Pair{input[2 * i + 1], input[2 * i]};
        },
        [output](int i, Pair y) { output[i] = T(0.5) * (y[1] + y[0]); });
  }

private:
  using Pair = typename AllpassChains<NC, T>::Pair;

  AllpassChains<NC, T> mChains;
};

} // namespace hiir
