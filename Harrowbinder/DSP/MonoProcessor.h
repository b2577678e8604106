#pragma once

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Tanh.h"

namespace dsp
{

/** One channel's saturation voice: a level-dependent soft clipper with a slow peak envelope (louder
 *  input is scaled down and driven harder), a half-cycle envelope (compresses each half-wave as it
 *  grows) and a crossing envelope (lifts each half-wave right after a zero crossing). It runs at the
 *  oversampled rate, so every constant that is not scaled by the rate ratio acts per oversampled
 *  sample. Plain data in single precision, no constructor logic, owns nothing.
 *
 *  The three targets (`mOutputGain`, `mDriveGain`, `mCrossingAmount`) may be written from any thread
 *  while the voice runs; write them through `SetOutputGain` and `SetDrive`. Everything else belongs
 *  to the audio thread. */
struct MonoProcessor
{
  float mOutputGain = 1.f;          ///< target output gain, linear
  float mDriveGain = 1.f;           ///< target drive (input) gain, linear
  float mCrossingAmount = 0.f;      ///< depth c of the crossing emphasis, 0 .. 0.5
  float mLevelGain = 0.5f;          ///< level gain g of the last sample, 0.3 .. 1
  float mPeakEnv = 0.f;             ///< slow peak envelope of the driven signal
  float mPeakRelease = 1000.f;      ///< release of mPeakEnv, in oversampled samples
  float mPeakSmooth = 0.f;          ///< mPeakEnv through a one-pole smoother
  float mCycleEnv = 0.f;            ///< peak of the current half-cycle of the driven signal
  float mCycleRelease = 50.f;       ///< release of mCycleEnv, in oversampled samples
  float mOutputGainSmooth = 0.f;    ///< smoothed mOutputGain
  float mDriveGainSmooth = 0.f;     ///< smoothed mDriveGain
  float mCrossingEnv = 0.f;         ///< crossing envelope d, 0 .. 1
  float mCrossingRelease = 20.f;    ///< decay of mCrossingEnv, in oversampled samples
  float mPrevShaped = 0.f;          ///< previous shaped sample, for the output sign test
  float mPrevDriven = 0.f;          ///< previous driven sample, for the input sign test
  float mLastOutput = 0.f;          ///< last output sample
  float mOversampledRate = 44100.f; ///< Hz, for reference only
  float mRateRatio = 1.f;           ///< mOversampledRate / 44100, for reference only

  /** [any thread] one relaxed 32-bit store, taken up gradually by the output smoother */
  void SetOutputGain(float gain) noexcept { Store(mOutputGain, gain); }

  /** [any thread] two relaxed 32-bit stores; a sample in between sees a mix of old and new, which
   *  the drive smoother hides */
  void SetDrive(float gain, float crossingAmount) noexcept
  {
    Store(mDriveGain, gain);
    Store(mCrossingAmount, crossingAmount);
  }

  /** [audio thread] no allocation, no lock. One oversampled sample in, one out. Non-finite input
   *  passes through to the output of the same sample only. */
  float Tick(float x) noexcept { return FinishTick(*this, Shape(StartTick(*this, x))); }

  /** [main thread] no allocation. The step of the harmonic display's probe: `Tick` with the drive
   *  target applied directly and without the output gain, so it shows the shape of the saturation at
   *  the drive alone. Neither smoothed gain is read or written. */
  float TickForGraphics(float x) noexcept
  {
    return Emphasise(*this, Shape(StartDriven(*this, Target(mDriveGain) * x)));
  }

  /** Sets the rate fields for a voice run at `oversampledRate` (Hz): the release coefficients
   *  scale with it, so the time constants stay fixed in seconds. */
  void SetOversampledRate(float oversampledRate) noexcept
  {
    mOversampledRate = oversampledRate;
    mRateRatio = oversampledRate / 44100.f;
    mPeakRelease = 80000.f * mRateRatio;
    mCycleRelease = 500.f * mRateRatio;
    mCrossingRelease = 20.f * mRateRatio;
  }

private:
  /** What the first half of a step hands to the second: the waveshaper's argument and the gains
   *  that scale its output, taken from the envelopes of the same sample. */
  template <class V> struct Shaping
  {
    V argument;
    V levelGain;
    V compression;
  };

private:
  static float Load(float& target) noexcept
  {
    return std::atomic_ref<float>(target).load(std::memory_order_relaxed);
  }
  static float Target(float& target) noexcept { return Load(target); }
  static void Store(float& target, float value) noexcept
  {
    std::atomic_ref<float>(target).store(value, std::memory_order_relaxed);
  }

  static float Abs(float x) noexcept { return std::fabs(x); }
  template <class V> static V Splat(float value) noexcept { return V{} + value; }

  /** The smaller of the two; NaN in `v` gives `limit` (as std::min(limit, v)). */
  static float Min(float limit, float v) noexcept { return v < limit ? v : limit; }
  /** The larger of the two; NaN in `v` gives `floor` (as std::max(floor, v)). */
  static float Max(float floor, float v) noexcept { return floor < v ? v : floor; }

  template <class V> static V Smooth(V smoothed, V target) noexcept
  {
    return 0.99f * smoothed + 0.01f * target;
  }

  /** One sample of release with time constant k: env x k / (k + 1), multiplied first. */
  template <class V> static V Decay(V env, V k) noexcept { return env * k / (k + 1.f); }

  /** True when both are finite, non-zero and of one sign: zero, infinite and NaN samples count as
   *  a sign change (as |u|/u == |v|/v would have it). */
  template <class V> static auto SameSign(V u, V v) noexcept
  {
    const auto finite = (Abs(u) <= FLT_MAX) & (Abs(v) <= FLT_MAX);
    return finite & (((u > 0.f) & (v > 0.f)) | ((u < 0.f) & (v < 0.f)));
  }

  /** Up to the waveshaper: drive smoothing, envelopes, level gain and half-cycle compression. The
   *  cubic term of the argument steepens the curve near full scale. */
  template <class S, class V> static Shaping<V> StartTick(S& s, V x) noexcept
  {
    s.mDriveGainSmooth = Smooth(s.mDriveGainSmooth, Target(s.mDriveGain));
    return StartDriven(s, s.mDriveGainSmooth * x);
  }

  /** StartTick from the driven sample `b` on. */
  template <class S, class V> static Shaping<V> StartDriven(S& s, V b) noexcept
  {
    FollowEnvelopes(s, b);
    s.mPeakSmooth = Smooth(s.mPeakSmooth, s.mPeakEnv);
    s.mLevelGain = 1.f - Min(0.7f, Max(0.f, 0.9f * s.mPeakSmooth));
    const V y = (4.f - 3.f * s.mLevelGain) * b;
    const V h = 1.f - Min(0.7f, Max(0.f, s.mCycleEnv * s.mPeakEnv * 0.8f));
    return {(Abs(y * y * y) + 1.f) * y, s.mLevelGain, h};
  }

  template <class S, class V> static void FollowEnvelopes(S& s, V b) noexcept
  {
    const V a = Abs(b);
    // An infinite sample takes the release branch as NaN does: held, it would pin the slow envelope
    // (and with it the level gain) at full compression for good.
    s.mPeakEnv = ((a > s.mPeakEnv) & (a <= FLT_MAX)) ? a : Decay(s.mPeakEnv, s.mPeakRelease);
    const V cycle = a > s.mCycleEnv ? a : Decay(s.mCycleEnv, s.mCycleRelease);
    s.mCycleEnv = SameSign(b, s.mPrevDriven) ? cycle : Splat<V>(0.f);
    s.mPrevDriven = b;
  }

  static float Saturate(float x) noexcept { return Tanh(x); }

  /** The waveshaper, its output (within +-1) scaled by the gains of its sample. It depends on
   *  nothing but its argument, so it needs no state. */
  template <class V> static V Shape(const Shaping<V>& shaping) noexcept
  {
    return shaping.compression * (Saturate(shaping.argument) * shaping.levelGain);
  }

  /** From the shaped sample to the output sample: output gain, then the crossing emphasis
   *  restarted at each sign change of the output. */
  template <class S, class V> static V FinishTick(S& s, V scaled) noexcept
  {
    s.mOutputGainSmooth = Smooth(s.mOutputGainSmooth, Target(s.mOutputGain));
    return Emphasise(s, s.mOutputGainSmooth * scaled);
  }

  /** The crossing emphasis, restarted at each sign change of `shaped`. */
  template <class S, class V> static V Emphasise(S& s, V shaped) noexcept
  {
    s.mCrossingEnv =
        Decay(SameSign(shaped, s.mPrevShaped) ? s.mCrossingEnv : Splat<V>(1.f), s.mCrossingRelease);
    s.mPrevShaped = shaped;
    const V c = Target(s.mCrossingAmount);
    s.mLastOutput = ((1.f - c) + s.mCrossingEnv * c) * shaped;
    return s.mLastOutput;
  }
};

static_assert(std::is_standard_layout_v<MonoProcessor> && sizeof(MonoProcessor) == 18 * sizeof(float),
              "the voice is a plain record of 18 floats");
static_assert(std::atomic_ref<float>::is_always_lock_free &&
                  alignof(float) >= std::atomic_ref<float>::required_alignment,
              "targets are written as single 32-bit stores");

} // namespace dsp
