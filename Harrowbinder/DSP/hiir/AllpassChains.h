#pragma once

namespace hiir
{

/** The two allpass chains of a polyphase half-band filter with NC coefficients, in one of the two
 *  directions. Coefficient i belongs to chain A when i is even and to chain B when i is odd; section
 *  i keeps its previous input x1[i] and previous output y1[i]. Sections 2k and 2k + 1 are stored side
 *  by side as one pair (so the arrays read c[0], c[1], ... in memory) and computed together, chain A
 *  in lane 0 and chain B in lane 1. With NC odd, chain A has one section more: the last pair's B lane
 *  is never used. */
template <int NC, typename T> class AllpassChains
{
  static_assert(NC > 0, "a half-band filter needs at least one coefficient");

public:
  using Pair [[gnu::vector_size(2 * sizeof(T))]] = T;

  void SetCoefficients(const double (&coefs)[NC]) noexcept
  {
    for (int i = 0; i < NC; ++i)
      mCoefs[i / 2][i % 2] = static_cast<T>(coefs[i]);
  }

  void ClearBuffers() noexcept
  {
    for (int k = 0; k < PAIRS; ++k)
      mX1[k] = mY1[k] = Pair{};
  }

  /** Runs lane 0 of `input` through chain A and lane 1 through chain B; returns both outputs.
   *  audio thread: no allocation, no lock */
  Pair Process(Pair input) noexcept
  {
#pragma GCC unroll 16
    for (int k = 0; k < NC / 2; ++k)
      input = Section(k, input);
    if constexpr (NC % 2 != 0)
      input = Pair{Section(PAIRS - 1, input)[0], input[1]};
    return input;
  }

private:
  static constexpr int PAIRS = (NC + 1) / 2;

  /** The first-order allpass y[n] = c (u[n] - y[n-1]) + u[n-1]: subtract, multiply, then add. */
  Pair Section(int k, Pair u) noexcept
  {
    const Pair y = (u - mY1[k]) * mCoefs[k] + mX1[k];
    mX1[k] = u;
    mY1[k] = y;
    return y;
  }

  Pair mCoefs[PAIRS] = {};
  Pair mX1[PAIRS] = {};
  Pair mY1[PAIRS] = {};
};

} // namespace hiir
