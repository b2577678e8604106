#pragma once

namespace hiir
{

/** The two allpass chains of a polyphase half-band filter with NC coefficients, in one of the two
 *  directions. Coefficient i belongs to chain A when i is even and to chain B when i is odd.
 *  Sections 2k and 2k + 1 are stored side by side as one pair (so the coefficients read c[0], c[1],
 *  ... in memory) and computed together, chain A in lane 0 and chain B in lane 1. With NC odd,
 *  chain A has one section more: the last pair's B lane is computed but never used.
 *
 *  A section's previous input is the previous output of the section before it, so one array holds
 *  both: mState[0] is the chains' previous input and mState[k + 1] pair k's previous output. */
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
    for (Pair& state : mState)
      state = Pair{};
  }

  static constexpr int PAIRS = (NC + 1) / 2;

  /** [audio thread] no allocation, no lock. Runs lane 0 of `input` through chain A and lane 1 through chain
   * B; returns both outputs. Each section is the first-order allpass y[n] = c (u[n] - y[n-1]) + u[n-1]:
   * subtract, multiply, then add. */
  Pair Process(Pair input) noexcept { return Run(input, mState, mCoefs); }

  /** [audio thread] no allocation, no lock. Process for V holding one or more (chain A, chain B) lane pairs
   * side by side, with `state` and `coefs` laid out as mState and mCoefs, each pair of lanes a filter of its
   * own. */
  template <class V>
  [[gnu::always_inline]] static V Run(V input, V (&state)[PAIRS + 1], const V (&coefs)[PAIRS]) noexcept
  {
    V u = input;
    V previousInput = state[0];
    state[0] = input;
#pragma GCC unroll 16
    for (int k = 0; k < PAIRS; ++k)
    {
      const V previousOutput = state[k + 1];
      const V y = (u - previousOutput) * coefs[k] + previousInput;
      state[k + 1] = y;
      previousInput = previousOutput;
      if (NC % 2 == 0 || k + 1 < PAIRS)
        u = y;
      else
        u = ChainAFrom(y, u);
    }
    return u;
  }

  Pair (&State() noexcept)[PAIRS + 1]
  {
    return mState;
  }

  /** [audio thread] no allocation, no lock. Process on COUNT inputs in turn: `input(i)` gives the i-th,
   * `output(i, y)` takes its result. The state stays in a local copy meanwhile: as far as the compiler knows,
   * the callers' output stores might alias it, which would send it through memory from each sample to the
   * next. */
  template <int COUNT, class Input, class Output> void ProcessBlock(Input&& input, Output&& output) noexcept
  {
    AllpassChains chains = *this;
#pragma GCC unroll 16
    for (int i = 0; i < COUNT; ++i)
      output(i, chains.Process(input(i)));
    for (int k = 0; k <= PAIRS; ++k)
      mState[k] = chains.mState[k];
  }

private:
  /** Chain A's lanes of `a` and chain B's of `b`. */
  template <class V> [[gnu::always_inline]] static V ChainAFrom(V a, V b) noexcept
  {
    if constexpr (sizeof(V) == 2 * sizeof(T))
      return __builtin_shufflevector(a, b, 0, 3);
    else
      return __builtin_shufflevector(a, b, 0, 5, 2, 7);
  }

  Pair mCoefs[PAIRS] = {};
  Pair mState[PAIRS + 1] = {};
};

} // namespace hiir
