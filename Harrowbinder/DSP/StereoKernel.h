#pragma once

#include <cfloat>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <immintrin.h>

#include "HalfBandCoefficients.h"
#include "StereoKernelState.h"
#include "Tanh.h"
#include "hiir/AllpassChains.h"

namespace dsp
{

/** The audio path of both channels, frame by frame: each channel's three interpolating half-band
 *  stages, its voice on the eight oversampled samples and its three decimating stages, with the
 *  same arithmetic in the same order as one voice in one oversampler, one sample at a time. Only
 *  the grouping differs: the two channels' filter chains run side by side in vectors of four
 *  doubles; of the voice, only what feeds a recursion (the smoothers, the envelopes, the crossing
 *  envelope) runs sample by sample, and everything else (the waveshaper's tanh, the gains, the
 *  sign tests, the output stage) runs on all sixteen samples of a frame at once.
 *
 *  This header is compiled once per instruction set, each time with a Tag of that translation unit:
 *  every function here is either a member of StereoKernel<Tag> or always inlined, so that no copy
 *  built for a wider instruction set can stand in for the baseline's. */
template <class Tag> class StereoKernel
{
public:
  [[gnu::always_inline]] static void Run(StereoKernelState& state, double* const* inputs,
                                         double* const* outputs, int frameCount) noexcept
  {
    StereoKernel kernel(state);
    if (frameCount > 0)
    {
      // Prologue: the first frame enters.
      kernel.template Step<true, false>(inputs, outputs, 0);
      // Steady state: each step starts frame i and finishes frame i - 1, so that the two frames'
      // recursions run side by side.
      for (int frame = 1; frame < frameCount; ++frame)
        kernel.template Step<true, true>(inputs, outputs, frame);
      // Epilogue: the last frame leaves.
      kernel.template Step<false, true>(inputs, outputs, frameCount);
    }
    kernel.Save(state);
  }

private:
  using F4 [[gnu::vector_size(16)]] = float;
  using I4 [[gnu::vector_size(16)]] = std::int32_t;
  using D4 [[gnu::vector_size(32)]] = double;

  // The instruction set's own vectors: W floats, W 32-bit integers, W / 2 doubles, and the same
  // number of doubles as floats (D). A frame's sixteen oversampled samples fill C of them.
  static constexpr int W = Tag::FLOATS;
  static constexpr int C = 16 / W;
  template <class T, int BYTES> struct Vector
  {
    typedef T Type __attribute__((vector_size(BYTES)));
  };
  using VF = typename Vector<float, 4 * W>::Type;
  using VI = typename Vector<std::int32_t, 4 * W>::Type;
  using VD = typename Vector<double, 4 * W>::Type;
  using D = typename Vector<double, 8 * W>::Type;

  static constexpr int N = 8; // oversampled samples per frame and channel

  // Four doubles: the two chains of the left channel, then those of the right. Without wider
  // registers than SSE2's, they are two pairs, so that the compiler keeps them in registers.
  using D2 [[gnu::vector_size(16)]] = double;
  struct Pair2
  {
    D2 lo, hi;
  };
  using Quad = std::conditional_t<W == 4, Pair2, D4>;

  [[gnu::always_inline]] static Quad MakeQuad(double a, double b, double c, double d) noexcept
  {
    if constexpr (W == 4)
      return Pair2{D2{a, b}, D2{c, d}};
    else
      return D4{a, b, c, d};
  }

  [[gnu::always_inline]] static double Lane(const Quad& q, int i) noexcept
  {
    if constexpr (W == 4)
      return i < 2 ? q.lo[i] : q.hi[i - 2];
    else
      return q[i];
  }

  [[gnu::always_inline]] static Quad Add(const Quad& a, const Quad& b) noexcept
  {
    if constexpr (W == 4)
      return Pair2{a.lo + b.lo, a.hi + b.hi};
    else
      return a + b;
  }

  [[gnu::always_inline]] static Quad Scale(double k, const Quad& a) noexcept
  {
    if constexpr (W == 4)
      return Pair2{k * a.lo, k * a.hi};
    else
      return k * a;
  }

  /** Lanes A, B, C, D of x (0 to 3) and y (4 to 7), as __builtin_shufflevector picks them. */
  template <int A, int B, int C_, int D_>
  [[gnu::always_inline]] static Quad Shuffle(const Quad& x, const Quad& y) noexcept
  {
    if constexpr (W == 4)
      return Pair2{__builtin_shufflevector(Half<A>(x, y), Half<B>(x, y), A % 2, 2 + B % 2),
                   __builtin_shufflevector(Half<C_>(x, y), Half<D_>(x, y), C_ % 2, 2 + D_ % 2)};
    else
      return __builtin_shufflevector(x, y, A, B, C_, D_);
  }

  /** The pair that holds lane I of Shuffle's inputs. */
  template <int I> [[gnu::always_inline]] static D2 Half(const Pair2& x, const Pair2& y) noexcept
  {
    const Pair2& from = I < 4 ? x : y;
    return I % 4 < 2 ? from.lo : from.hi;
  }

  /** One half-band filter of each channel, side by side. */
  template <int K> struct Filter
  {
    using Chains = hiir::AllpassChains<HalfBandCoefficients::COUNTS[K - 1], double>;
    static constexpr int PAIRS = Chains::PAIRS;
    static constexpr int SIDES = W == 4 ? 2 : 1;
    using Lanes = std::conditional_t<W == 4, D2, D4>;

    Lanes coefs[PAIRS];
    Lanes state[SIDES][PAIRS + 1];

    [[gnu::always_inline]] void Load(const double (&from)[StereoKernelState::MAX_STATES][4]) noexcept
    {
      const auto& c = HalfBandCoefficients::Stage<K>();
      constexpr int COUNT = HalfBandCoefficients::COUNTS[K - 1];
      for (int p = 0; p < PAIRS; ++p)
      {
        const double a = c[2 * p], b = 2 * p + 1 < COUNT ? c[2 * p + 1] : 0.0;
        if constexpr (W == 4)
          coefs[p] = D2{a, b};
        else
          coefs[p] = D4{a, b, a, b};
      }
      for (int p = 0; p <= PAIRS; ++p)
        for (int i = 0; i < 4; ++i)
          state[i / (4 / SIDES)][p][i % (4 / SIDES)] = from[p][i];
    }

    [[gnu::always_inline]] void Save(double (&to)[StereoKernelState::MAX_STATES][4]) const noexcept
    {
      for (int p = 0; p <= PAIRS; ++p)
        for (int i = 0; i < 4; ++i)
          to[p][i] = state[i / (4 / SIDES)][p][i % (4 / SIDES)];
    }

    [[gnu::always_inline]] Quad Process(const Quad& input) noexcept
    {
      if constexpr (W == 4)
        return Pair2{Chains::Run(input.lo, state[0], coefs), Chains::Run(input.hi, state[1], coefs)};
      else
        return Chains::Run(input, state[0], coefs);
    }

    /** Clears the channels whose flag is set. */
    [[gnu::always_inline]] void Clear(bool left, bool right) noexcept
    {
      for (int p = 0; p <= PAIRS; ++p)
        for (int i = 0; i < 4; ++i)
          if (i < 2 ? left : right)
            state[i / (4 / SIDES)][p][i % (4 / SIDES)] = 0.0;
    }
  };

  explicit StereoKernel(const StereoKernelState& s) noexcept
  {
    mUp1.Load(s.mUp[0]);
    mUp2.Load(s.mUp[1]);
    mUp3.Load(s.mUp[2]);
    mDown1.Load(s.mDown[0]);
    mDown2.Load(s.mDown[1]);
    mDown3.Load(s.mDown[2]);
    mSmoothTargets = 0.01f * F4{s.mDriveGain[0], s.mDriveGain[1], s.mOutputGain[0], s.mOutputGain[1]};
    mCrossingAmount = Pairs(s.mCrossingAmount);
    mEnvRelease = F4{s.mPeakRelease[0], s.mPeakRelease[1], s.mCycleRelease[0], s.mCycleRelease[1]};
    mEnvRelease1 = mEnvRelease + 1.f;
    mCrossingRelease =
        F4{s.mCrossingRelease[0], s.mCrossingRelease[1], s.mCrossingRelease[0], s.mCrossingRelease[1]};
    mCrossingRelease1 = mCrossingRelease + 1.f;
    mSmooth =
        F4{s.mDriveGainSmooth[0], s.mDriveGainSmooth[1], s.mOutputGainSmooth[0], s.mOutputGainSmooth[1]};
    mEnv = F4{s.mPeakEnv[0], s.mPeakEnv[1], s.mCycleEnv[0], s.mCycleEnv[1]};
    mPeakSmooth = F4{s.mPeakSmooth[0], s.mPeakSmooth[1], s.mPeakSmooth[0], s.mPeakSmooth[1]};
    mCrossingEnv = F4{s.mCrossingEnv[0], s.mCrossingEnv[1], s.mCrossingEnv[0], s.mCrossingEnv[1]};
    mDriven = Pairs(s.mPrevDriven);
    mShaped = Pairs(s.mPrevShaped);
    mDrivenNonZero = NonZero(mDriven);
    mShapedNonZero = NonZero(mShaped);
    mLevelGain = Pairs(s.mLevelGain);
    mOutput = Pairs(s.mLastOutput);
  }

  [[gnu::always_inline]] void Save(StereoKernelState& s) const noexcept
  {
    mUp1.Save(s.mUp[0]);
    mUp2.Save(s.mUp[1]);
    mUp3.Save(s.mUp[2]);
    mDown1.Save(s.mDown[0]);
    mDown2.Save(s.mDown[1]);
    mDown3.Save(s.mDown[2]);
    for (int c = 0; c < 2; ++c)
    {
      s.mDriveGainSmooth[c] = mSmooth[c];
      s.mOutputGainSmooth[c] = mSmooth[2 + c];
      s.mPeakEnv[c] = mEnv[c];
      s.mCycleEnv[c] = mEnv[2 + c];
      s.mPeakSmooth[c] = mPeakSmooth[c];
      s.mCrossingEnv[c] = mCrossingEnv[c];
      s.mPrevDriven[c] = mDriven[W - 2 + c];
      s.mPrevShaped[c] = mShaped[W - 2 + c];
      s.mLevelGain[c] = mLevelGain[W - 2 + c];
      s.mLastOutput[c] = mOutput[W - 2 + c];
    }
  }

  /** The sixteen oversampled samples of a frame: lane 2i of the whole is the left channel's sample
   *  i, lane 2i + 1 the right's. */
  struct Samples
  {
    VF v[C];
  };
  struct Masks
  {
    VI v[C];
  };

  /** The left value in the even lanes, the right in the odd ones. */
  [[gnu::always_inline]] static VF Pairs(const float (&lr)[2]) noexcept
  {
    VF v;
    for (int i = 0; i < W; ++i)
      v[i] = lr[i % 2];
    return v;
  }

  /** Calls f.template operator()<I>() for I = 0, 1, .. COUNT - 1. */
  template <int COUNT, class F> [[gnu::always_inline]] static void Unroll(F&& f) noexcept
  {
    [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
    {
      (f.template operator()<I>(), ...);
    }
    (std::make_integer_sequence<int, COUNT>{});
  }

  /** With START, frame `frame` enters: it is interpolated and its voices run up to the shaped
   *  samples. With FINISH, frame `frame` - 1 leaves: its crossing envelopes and output stages run
   *  and it is decimated into the outputs. All inputs of a frame are read before its outputs are
   *  written. */
  template <bool START, bool FINISH>
  [[gnu::always_inline]] void Step(double* const* inputs, double* const* outputs, int frame) noexcept
  {
    Shaping next;
    if constexpr (START)
      next = Start(Interpolate(inputs[0][frame], inputs[1][frame]));
    Samples out;
    Unroll<N>([&]<int i>() __attribute__((always_inline)) {
      if constexpr (START)
        FollowEnvelopes<i>(next);
      if constexpr (FINISH)
        mCrossing[i] = Cross<i>(mInFlight.sameSign);
    });
    if constexpr (FINISH)
    {
      out = Finish(mInFlight);
      Decimate(out, outputs[0][frame - 1], outputs[1][frame - 1]);
    }
    if constexpr (START)
      mInFlight = Shape(next);
  }

  [[gnu::always_inline]] Samples Interpolate(double left, double right) noexcept
  {
    const Quad s1 = mUp1.Process(MakeQuad(left, left, right, right));
    const Quad s2[2] = {mUp2.Process(Spread<0>(s1)), mUp2.Process(Spread<1>(s1))};
    Quad s3[4];
    for (int i = 0; i < 4; ++i)
    {
      const Quad both = mUp3.Process(i % 2 ? Spread<1>(s2[i / 2]) : Spread<0>(s2[i / 2]));
      s3[i] = Shuffle<0, 2, 1, 3>(both, both); // sample by sample
    }
    RecoverInterpolators(s3);
    Samples x;
    Unroll<C>([&]<int c>() __attribute__((always_inline)) { x.v[c] = Narrow(Join<W / 4>(&s3[c * W / 4])); });
    return x;
  }

  /** K quads as one vector of 4 K doubles (for one, as it is). */
  template <int K> [[gnu::always_inline]] static auto Join(const Quad* v) noexcept
  {
    if constexpr (K == 1)
      return v[0];
    else
    {
      const auto low = Join<K / 2>(v), high = Join<K / 2>(v + K / 2);
      return [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
      {
        return __builtin_shufflevector(low, high, I...);
      }
      (std::make_integer_sequence<int, 4 * K>{});
    }
  }

  [[gnu::always_inline]] static VF Narrow(const Pair2& v) noexcept
  {
    return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi));
  }

  template <class V> [[gnu::always_inline]] static VF Narrow(V v) noexcept
  {
    return __builtin_convertvector(v, VF);
  }

  /** The W samples of `v` in double precision: a Quad for W = 4. */
  [[gnu::always_inline]] static auto Widen(VF v) noexcept
  {
    if constexpr (W == 4)
      return Pair2{_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
    else
      return __builtin_convertvector(v, D);
  }

  /** Both channels' sample I of a pair of outputs, each twice: the input of the next stage. */
  template <int I> [[gnu::always_inline]] static Quad Spread(const Quad& v) noexcept
  {
    return Shuffle<I, I, 2 + I, 2 + I>(v, v);
  }

  // A non-finite value would stay in the recursive filter states for good: whichever side of a
  // channel shows one starts again from silence.
  [[gnu::always_inline]] void RecoverInterpolators(const Quad (&s3)[4]) noexcept
  {
    // NaN where not finite
    const Quad probe =
        Add(Add(Add(Scale(0.0, s3[0]), Scale(0.0, s3[1])), Scale(0.0, s3[2])), Scale(0.0, s3[3]));
    const double left = Lane(probe, 0) + Lane(probe, 2), right = Lane(probe, 1) + Lane(probe, 3);
    if (!(left == 0.0 && right == 0.0)) [[unlikely]]
    {
      mUp1.Clear(left != 0.0, right != 0.0);
      mUp2.Clear(left != 0.0, right != 0.0);
      mUp3.Clear(left != 0.0, right != 0.0);
    }
  }

  [[gnu::always_inline]] void Decimate(const Samples& shaped, double& outLeft, double& outRight) noexcept
  {
    Quad s2[4];
    Unroll<C>([&]<int c>() __attribute__((always_inline)) {
      const auto y = Widen(shaped.v[c]);
      Unroll<W / 4>([&]<int j>() __attribute__((always_inline)) {
        constexpr int L = 4 * j;
        if constexpr (W == 4)
          s2[c] = Halve(mDown3.Process(Shuffle<2, 0, 3, 1>(y, y)));
        else
          s2[c * W / 4 + j] =
              Halve(mDown3.Process(__builtin_shufflevector(y, y, L + 2, L + 0, L + 3, L + 1)));
      });
    });
    const Quad s1[2] = {Halve(mDown2.Process(LaterFirst(s2[0], s2[1]))),
                        Halve(mDown2.Process(LaterFirst(s2[2], s2[3])))};
    const Quad out = Halve(mDown1.Process(LaterFirst(s1[0], s1[1])));
    outLeft = Lane(out, 0);
    outRight = Lane(out, 2);
    if (!(outLeft - outLeft == 0.0 && outRight - outRight == 0.0)) [[unlikely]]
    {
      const bool left = !(outLeft - outLeft == 0.0), right = !(outRight - outRight == 0.0);
      mDown1.Clear(left, right);
      mDown2.Clear(left, right);
      mDown3.Clear(left, right);
    }
  }

  /** A decimator's chains' outputs (A, B per channel) to 0.5 (B + A), in both lanes of the channel. */
  [[gnu::always_inline]] static Quad Halve(const Quad& chains) noexcept
  {
    return Scale(0.5, Add(Shuffle<1, 0, 3, 2>(chains, chains), chains));
  }

  /** The decimator's input for two consecutive samples: the later feeds chain A, the earlier B. */
  [[gnu::always_inline]] static Quad LaterFirst(const Quad& earlier, const Quad& later) noexcept
  {
    return Shuffle<0, 4, 2, 6>(later, earlier);
  }

  /** A frame between the stages of the voices. */
  struct Shaping
  {
    Samples x, b, attack, outputGain;
    Masks sameSign;
    F4 env[N], peakSmooth[N];
  };
  struct Shaped
  {
    Samples shaped;
    Masks sameSign;
  };

  /** The smoothers, which follow their targets only, and what the envelopes need. */
  [[gnu::always_inline]] Shaping Start(const Samples& x) noexcept
  {
    Shaping f;
    F4 smooth[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
      smooth[i] = mSmooth = 0.99f * mSmooth + mSmoothTargets;
    const Samples driveGain = Gather<0>(smooth);
    f.outputGain = Gather<2>(smooth);
    Masks driven;
    for (int c = 0; c < C; ++c)
    {
      f.b.v[c] = driveGain.v[c] * x.v[c];
      const VF magnitude = Abs(f.b.v[c]);
      const VI finite = magnitude <= FLT_MAX;
      driven.v[c] = finite & (magnitude > 0.f);
      // An infinite or NaN sample takes both envelopes' release branch (the half-cycle envelope
      // is cleared on it anyway, as on every sign change).
      f.attack.v[c] = finite ? magnitude : VF{} + __builtin_nanf("");
    }
    f.sameSign = SameSign(f.b, driven, mDriven, mDrivenNonZero);
    return f;
  }

  /** The waveshapers and the gains around them, on all samples at once. */
  [[gnu::always_inline]] Shaped Shape(const Shaping& f) noexcept
  {
    const Samples peak = Gather<0>(f.env), cycle = Gather<2>(f.env), smoothed = Gather<0>(f.peakSmooth);
    Shaped s;
    Masks nonZero;
    for (int c = 0; c < C; ++c)
    {
      const VF levelGain = 1.f - Clamp07(0.9f * smoothed.v[c]);
      const VF y = (4.f - 3.f * levelGain) * f.b.v[c];
      const VF argument = (Abs(y * y * y) + 1.f) * y;
      const VF compression = 1.f - Clamp07(cycle.v[c] * peak.v[c] * 0.8f);
      s.shaped.v[c] = f.outputGain.v[c] * (compression * (Tanh(argument) * levelGain));
      nonZero.v[c] = NonZero(s.shaped.v[c]);
      if (c == C - 1)
        mLevelGain = levelGain;
    }
    s.sameSign = SameSign(s.shaped, nonZero, mShaped, mShapedNonZero);
    return s;
  }

  /** The output stages, once the crossing envelopes of the frame are known. */
  [[gnu::always_inline]] Samples Finish(const Shaped& s) noexcept
  {
    const Samples crossingEnv = Gather<0>(mCrossing);
    Samples out;
    for (int c = 0; c < C; ++c)
      out.v[c] = ((1.f - mCrossingAmount) + crossingEnv.v[c] * mCrossingAmount) * s.shaped.v[c];
    mOutput = out.v[C - 1];
    return out;
  }

  /** Lanes L, L + 1, L, L + 1 of v. */
  template <int L, class V> [[gnu::always_inline]] static auto Pick(V v) noexcept
  {
    return __builtin_shufflevector(v, v, L, L + 1, L, L + 1);
  }

  /** Sample I of the slow peak envelope (lanes 0, 1) and the half-cycle envelope (lanes 2, 3). */
  template <int I> [[gnu::always_inline]] void FollowEnvelopes(Shaping& f) noexcept
  {
    constexpr int CHUNK = 2 * I / W, L = 2 * I % W;
    const F4 a = Pick<L>(f.attack.v[CHUNK]);
    const I4 keep = __builtin_shufflevector(VI{} - 1, f.sameSign.v[CHUNK], 0, 0, W + L, W + L + 1);
    const F4 released = mEnv * mEnvRelease / mEnvRelease1;
    const F4 next = a > mEnv ? a : released;
    f.env[I] = mEnv = __builtin_bit_cast(F4, __builtin_bit_cast(I4, next) & keep);
    f.peakSmooth[I] = mPeakSmooth = 0.99f * mPeakSmooth + 0.01f * mEnv;
  }

  /** Sample I of the crossing envelope, restarted at each sign change and then decayed. */
  template <int I> [[gnu::always_inline]] F4 Cross(const Masks& sameSign) noexcept
  {
    constexpr int CHUNK = 2 * I / W, L = 2 * I % W;
    const I4 keep = Pick<L>(sameSign.v[CHUNK]);
    const F4 restarted = keep != 0 ? mCrossingEnv : F4{} + 1.f;
    mCrossingEnv = restarted * mCrossingRelease / mCrossingRelease1;
    return mCrossingEnv;
  }

  /** Lanes LANE and LANE + 1 of each of the eight vectors, in sample order. */
  template <int LANE> [[gnu::always_inline]] static Samples Gather(const F4 (&v)[N]) noexcept
  {
    Samples s;
    Unroll<C>([&]<int c>() __attribute__((always_inline)) {
      F4 quads[W / 4];
      for (int q = 0; q < W / 4; ++q)
        quads[q] = __builtin_shufflevector(v[2 * (c * W / 4 + q)], v[2 * (c * W / 4 + q) + 1], LANE, LANE + 1,
                                           LANE + 4, LANE + 5);
      s.v[c] = JoinFloats<W / 4>(quads);
    });
    return s;
  }

  /** K vectors of four floats as one. */
  template <int K> [[gnu::always_inline]] static auto JoinFloats(const F4* v) noexcept
  {
    if constexpr (K == 1)
      return v[0];
    else
    {
      const auto low = JoinFloats<K / 2>(v), high = JoinFloats<K / 2>(v + K / 2);
      return [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
      {
        return __builtin_shufflevector(low, high, I...);
      }
      (std::make_integer_sequence<int, 4 * K>{});
    }
  }

  /** True where a sample and the one before it in its channel (the last of `last` for the first)
   *  are both finite and non-zero (`nonZero`) and of one sign. Keeps the last chunk in `last`. */
  [[gnu::always_inline]] static Masks SameSign(const Samples& v, const Masks& nonZero, VF& last,
                                               VI& lastNonZero) noexcept
  {
    Masks same;
    Unroll<C>([&]<int c>() __attribute__((always_inline)) {
      const VF before = Shift(c == 0 ? last : v.v[c == 0 ? 0 : c - 1], v.v[c]);
      const VI beforeNonZero = Shift(c == 0 ? lastNonZero : nonZero.v[c == 0 ? 0 : c - 1], nonZero.v[c]);
      const VI signs = __builtin_bit_cast(VI, v.v[c]) ^ __builtin_bit_cast(VI, before);
      same.v[c] = nonZero.v[c] & beforeNonZero & (signs >= 0);
    });
    last = v.v[C - 1];
    lastNonZero = nonZero.v[C - 1];
    return same;
  }

  /** The last two lanes of `previous`, then all but the last two of `v`. */
  template <class V> [[gnu::always_inline]] static V Shift(V previous, V v) noexcept
  {
    return [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
    {
      return __builtin_shufflevector(previous, v, (W - 2 + I)...);
    }
    (std::make_integer_sequence<int, W>{});
  }

  [[gnu::always_inline]] static VI NonZero(VF v) noexcept
  {
    return (Abs(v) <= FLT_MAX) & (Abs(v) > 0.f);
  }

  [[gnu::always_inline]] static VF Abs(VF v) noexcept
  {
    return __builtin_bit_cast(VF, __builtin_bit_cast(VI, v) & 0x7fffffff);
  }

  /** min(0.7, max(0, v)), NaN giving 0 as std::max(0.f, v) does. */
  [[gnu::always_inline]] static VF Clamp07(VF v) noexcept
  {
    const VF floor = 0.f < v ? v : VF{};
    return floor < 0.7f ? floor : VF{} + 0.7f;
  }

  [[gnu::always_inline]] static VF Tanh(VF v) noexcept
  {
    const auto wide = Widen(v);
    if constexpr (W == 4)
      return Narrow(Pair2{TanhOfDoubles(wide.lo), TanhOfDoubles(wide.hi)});
    else
      return Narrow(Join2(TanhOfDoubles(HalfOf<0>(wide)), TanhOfDoubles(HalfOf<1>(wide))));
  }

  template <int H> [[gnu::always_inline]] static VD HalfOf(D v) noexcept
  {
    return [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
    {
      return __builtin_shufflevector(v, v, (H * W / 2 + I)...);
    }
    (std::make_integer_sequence<int, W / 2>{});
  }

  [[gnu::always_inline]] static D Join2(VD low, VD high) noexcept
  {
    return [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline))
    {
      return __builtin_shufflevector(low, high, I...);
    }
    (std::make_integer_sequence<int, W>{});
  }

  Filter<1> mUp1, mDown1;
  Filter<2> mUp2, mDown2;
  Filter<3> mUp3, mDown3;

  F4 mSmoothTargets;    // 0.01 x (drive left, drive right, output left, output right)
  VF mCrossingAmount;   // per channel
  F4 mEnvRelease;       // (peak left, peak right, cycle left, cycle right)
  F4 mEnvRelease1;      // the same plus one
  F4 mCrossingRelease;  // (left, right, left, right)
  F4 mCrossingRelease1; // the same plus one
  F4 mSmooth;           // (drive left, drive right, output left, output right)
  F4 mEnv;              // (peak left, peak right, cycle left, cycle right)
  F4 mPeakSmooth;       // (left, right, left, right)
  F4 mCrossingEnv;      // (left, right, left, right)
  // The last chunk of the previous frame: its last two lanes are the samples before this frame's.
  VF mDriven, mShaped, mLevelGain, mOutput;
  VI mDrivenNonZero, mShapedNonZero; // finite and non-zero
  Shaped mInFlight;                  // the frame between the two halves of a step
  F4 mCrossing[N];                   // its crossing envelopes
};

} // namespace dsp
