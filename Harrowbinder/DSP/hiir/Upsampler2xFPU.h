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
  AllpassChains<NC, T>& Chains() noexcept { return mChains; }

  /** [audio thread] no allocation, no lock. One sample in, two samples out in time order: chain A's
   *  output, then chain B's. */
  void ProcessSample(T& out0, T& out1, T input) noexcept
  {
    T output[2];
    ProcessBlock<1>(output, &input);
    out0 = output[0];
    out1 = output[1];
  }

  /** [audio thread] no allocation, no lock. 2 x COUNT samples out of the COUNT of `input`. */
  template <int COUNT> void ProcessBlock(T* output, const T* input) noexcept
  {
    mChains.template ProcessBlock<COUNT>(
        [input](int i) {
          return Pair{input[i], input[i]};
        },
        [output](int i, Pair y)
        {
          output[2 * i] = y[0];
          output[2 * i + 1] = y[1];
        });
  }

private:
  using Pair = typename AllpassChains<NC, T>::Pair;

  AllpassChains<NC, T> mChains;
};

} // namespace hiir
