#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "HalfBandCoefficients.h"
#include "WDL_PtrList.h"
#include "WDL_TypedBuf.h"
#include "hiir/Downsampler2xFPU.h"
#include "hiir/Upsampler2xFPU.h"

namespace dsp
{

/** Oversampling factor F; the rate is 2^F. */
enum EFactor : int
{
  kFactorNone = 0,
  kFactor2x = 1,
  kFactor4x = 2,
  kFactor8x = 3,
  kFactor16x = 4,
};

/** Runs a per-sample function at 2, 4, 8 or 16 times the rate of its input: a cascade of half-band
 *  interpolators (one per doubling) before the function and the matching decimators after it. The
 *  filters are IIR, not linear-phase: the cascade adds a small frequency-dependent delay.
 *  Used by one thread at a time: the audio thread while it renders. */
template <typename T> class OverSampler
{
public:
  static constexpr int MAX_STAGES = HalfBandCoefficients::STAGE_COUNT;
  static constexpr int DEFAULT_BLOCK_LENGTH = 512;

  /** [main thread] allocates. Input and output counts below 1 are taken as 1: `Process` always
   *  works on channel 0. */
  OverSampler(EFactor factor, bool sizeForBlocks, int inputCount, int outputCount)
      : mBlockProcessing(sizeForBlocks), mNInChannels(inputCount > 1 ? inputCount : 1),
        mNOutChannels(outputCount > 1 ? outputCount : 1)
  {
    ForEachStage([this](auto stage) { CreateFilters<stage>(); });
    SetFactor(factor);
    if (!Reset(DEFAULT_BLOCK_LENGTH))
      throw std::bad_alloc();
  }

  ~OverSampler()
  {
    ForEachStage(
        [this](auto stage)
        {
          std::get<stage - 1>(mUpsamplers).Empty(true);
          std::get<stage - 1>(mDownsamplers).Empty(true);
        });
  }

  OverSampler(const OverSampler&) = delete;
  OverSampler& operator=(const OverSampler&) = delete;

  EFactor GetFactor() const noexcept { return static_cast<EFactor>(mFactor); }
  int GetRate() const noexcept { return mRate; }

  /** [main thread] may allocate. A new factor clears the filters; the same factor again keeps them. */
  void SetFactor(EFactor factor)
  {
    if (factor == mFactor)
      return;
    mFactor = factor;
    mRate = (factor >= kFactorNone && factor < 31) ? 1 << factor : 1;
    Reset(DEFAULT_BLOCK_LENGTH);
  }

  /** [main thread] allocates. Sizes the stage buffers for blocks of `blockLength` samples (one
   *  sample without block processing) and clears every filter. Returns false and changes nothing
   *  when the length is below 1 or the memory cannot be had. */
  bool Reset(int blockLength)
  {
    if (blockLength < 1 || !SizeBuffers(mBlockProcessing ? blockLength : 1))
      return false;
    for (int channel = 0; channel < mNInChannels || channel < mNOutChannels; ++channel)
      ClearFilters(channel);
    return true;
  }

  /** [audio thread] no allocation (a small function object lives inside std::function), no lock.
   *  Takes one sample of channel 0 through the cascade; `step` runs once per oversampled sample, in
   *  time order. An empty `step` throws std::bad_function_call. */
  T Process(T sample, std::function<T(T)> step) { return ProcessOne(sample, step); }

  /** [audio thread] no allocation, no lock. The same with the function object called directly, so
   *  that it can be inlined. */
  template <std::invocable<T> Step>
  T Process(T sample, Step&& step) noexcept(std::is_nothrow_invocable_v<Step&, T>)
  {
    return ProcessOne(sample, step);
  }

  /** [audio thread] no allocation, no lock. The two halves of a lockstep pass over oversamplers whose rate is
   * 2^STAGES (1 to 4 stages), for callers that overlap one sample's decimation with the next sample's
   * interpolation. `InterpolateLanes` takes `samples[c]` through lane c's interpolators, points `up[c]` at
   * the 2^STAGES oversampled samples and `down[c]` at the slots for the results of the step; `DecimateLanes`
   * turns those results back into `samples[c]`. A lane may be interpolated again before its previous results
   * are decimated. */
  template <int STAGES, int N>
  static void InterpolateLanes(OverSampler* const (&lanes)[N], const T (&samples)[N], const T* (&up)[N],
                               T* (&down)[N]) noexcept
  {
    for (int c = 0; c < N; ++c)
      up[c] = &samples[c];
    ForEachStage<STAGES>(
        [&](auto stage)
        {
#pragma GCC unroll 4
          for (int c = 0; c < N; ++c)
            up[c] = lanes[c]->template Interpolate<stage>(up[c]);
        });
    for (int c = 0; c < N; ++c)
    {
      down[c] = lanes[c]->template DownSlice<STAGES>();
      lanes[c]->template RecoverInterpolators<STAGES>(up[c]);
    }
  }

  template <int STAGES, int N>
  static void DecimateLanes(OverSampler* const (&lanes)[N], T (&samples)[N]) noexcept
  {
    ForEachStage<STAGES>(
        [&](auto step)
        {
          constexpr int K = STAGES + 1 - step;
#pragma GCC unroll 4
          for (int c = 0; c < N; ++c)
            lanes[c]->template Decimate<K>(K == 1 ? &samples[c] : lanes[c]->template DownSlice<K - 1>());
        });
    for (int c = 0; c < N; ++c)
      lanes[c]->RecoverDecimators(samples[c]);
  }

  /** [audio thread] no allocation, no lock. Channel 0's interpolator and decimator of stage K, for code
   *  that runs the cascade itself. */
  template <int K> auto& Interpolator() noexcept
  {
    return *std::get<K - 1>(mUpsamplers).GetList()[0];
  }
  template <int K> auto& Decimator() noexcept
  {
    return *std::get<K - 1>(mDownsamplers).GetList()[0];
  }

private:
  template <int K> using Upsampler = hiir::Upsampler2xFPU<HalfBandCoefficients::COUNTS[K - 1], T>;
  template <int K> using Downsampler = hiir::Downsampler2xFPU<HalfBandCoefficients::COUNTS[K - 1], T>;

  /** Calls f with std::integral_constant 1, 2, .. COUNT. */
  template <int COUNT = MAX_STAGES, class F> static void ForEachStage(F&& f)
  {
    [&]<int... I>(std::integer_sequence<int, I...>)
    {
      (f(std::integral_constant<int, I + 1>{}), ...);
    }
    (std::make_integer_sequence<int, COUNT>{});
  }

  template <int K> void CreateFilters()
  {
    for (int channel = 0; channel < mNInChannels; ++channel)
      std::get<K - 1>(mUpsamplers).Add(new Upsampler<K>)->SetCoefficients(HalfBandCoefficients::Stage<K>());
    for (int channel = 0; channel < mNOutChannels; ++channel)
      std::get<K - 1>(mDownsamplers)
          .Add(new Downsampler<K>)
          ->SetCoefficients(HalfBandCoefficients::Stage<K>());
  }

  void ClearFilters(int channel) noexcept
  {
    ClearInterpolators(channel);
    ClearDecimators(channel);
  }

  void ClearInterpolators(int channel) noexcept
  {
    ForEachStage(
        [this, channel](auto stage)
        {
          if (auto* up = std::get<stage - 1>(mUpsamplers).Get(channel))
            up->ClearBuffers();
        });
  }

  void ClearDecimators(int channel) noexcept
  {
    ForEachStage(
        [this, channel](auto stage)
        {
          if (auto* down = std::get<stage - 1>(mDownsamplers).Get(channel))
            down->ClearBuffers();
        });
  }

  /** Stage k's buffers hold frames x 2^k samples per input channel; the pointer lists index each
   *  channel's slice. On failure every buffer keeps its previous size. */
  bool SizeBuffers(int frames)
  {
    const long long slots = static_cast<long long>(frames) * mNInChannels << MAX_STAGES;
    if (slots > 0x7fffffff / static_cast<long long>(sizeof(T)))
      return false;
    for (int k = 1; k <= MAX_STAGES; ++k)
      if (!mUpBuffers[k - 1].Resize(mNInChannels * (frames << k)) ||
          !mDownBuffers[k - 1].Resize(mNInChannels * (frames << k)))
      {
        SizeBuffers(mBufferFrames);
        return false;
      }
    mBufferFrames = frames;
    for (int k = 1; k <= MAX_STAGES; ++k)
    {
      mUpChannels[k - 1].Empty();
      mDownChannels[k - 1].Empty();
      for (int channel = 0; channel < mNInChannels; ++channel)
      {
        mUpChannels[k - 1].Add(mUpBuffers[k - 1].Get() + channel * (frames << k));
        mDownChannels[k - 1].Add(mDownBuffers[k - 1].Get() + channel * (frames << k));
      }
    }
    return true;
  }

  template <class Step> T ProcessOne(T sample, Step& step)
  {
    OverSampler* const lanes[1] = {this};
    T samples[1] = {sample};
    Run(lanes, samples,
        [&step](const T* const(&in)[1], T* const(&out)[1], auto count)
        {
          for (int i = 0; i < count; ++i)
            out[0][i] = step(in[0][i]);
        });
    return samples[0];
  }

  /** Runs the cascade of the lanes' common rate over one sample per lane, in place. A rate other
   *  than 2, 4, 8 or 16 runs the step once on the sample itself. */
  template <int N, class Step> static void Run(OverSampler* const (&lanes)[N], T (&samples)[N], Step&& step)
  {
    switch (lanes[0]->mRate)
    {
    case 2:
      RunStages<1>(lanes, samples, step);
      break;
    case 4:
      RunStages<2>(lanes, samples, step);
      break;
    case 8:
      RunStages<3>(lanes, samples, step);
      break;
    case 16:
      RunStages<4>(lanes, samples, step);
      break;
    default:
    {
      T inputs[N];
      const T* in[N];
      T* out[N];
      for (int c = 0; c < N; ++c)
      {
        inputs[c] = samples[c];
        in[c] = &inputs[c];
        out[c] = &samples[c];
      }
      step(in, out, std::integral_constant<int, 1>{});
    }
    }
  }

  template <int STAGES, int N, class Step>
  static void RunStages(OverSampler* const (&lanes)[N], T (&samples)[N], Step& step)
  {
    const T* up[N];
    T* down[N];
    InterpolateLanes<STAGES>(lanes, samples, up, down);
    step(up, down, std::integral_constant<int, 1 << STAGES>{});
    DecimateLanes<STAGES>(lanes, samples);
  }

  // Channel 0, which the cascade runs on, always exists: its filters and buffers are taken from
  // the lists without a range check.
  template <int K> T* DownSlice() const noexcept
  {
    return mDownChannels[K - 1].GetList()[0];
  }

  /** Stage K's interpolator of channel 0 turns the 2^(K-1) samples of `in` into the 2^K of its
   *  buffer, earlier first. */
  template <int K> const T* Interpolate(const T* in) noexcept
  {
    T* up = mUpChannels[K - 1].GetList()[0];
    auto& upsampler = *std::get<K - 1>(mUpsamplers).GetList()[0];
    upsampler.template ProcessBlock<1 << (K - 1)>(up, in);
    return up;
  }

  /** Stage K's decimator of channel 0 turns the 2^K samples of its buffer into 2^(K-1) in `out`. */
  template <int K> void Decimate(T* out) noexcept
  {
    const T* down = DownSlice<K>();
    auto& downsampler = *std::get<K - 1>(mDownsamplers).GetList()[0];
    downsampler.template ProcessBlock<1 << (K - 1)>(out, down);
  }

  // A non-finite value would stay in the recursive filter states for good, so that one bad sample
  // would silence the channel: whichever side shows one starts again from silence.
  template <int STAGES> void RecoverInterpolators(const T* oversampled) noexcept
  {
    T probe = 0; // 0 while every sample is finite, NaN otherwise
    for (int i = 0; i < 1 << STAGES; ++i)
      probe += oversampled[i] * 0;
    if (std::isnan(probe)) [[unlikely]]
      ClearInterpolators(0);
  }

  void RecoverDecimators(T output) noexcept
  {
    if (!std::isfinite(output)) [[unlikely]]
      ClearDecimators(0);
  }

  int mFactor = kFactorNone;
  int mRate = 1;
  bool mBlockProcessing;
  int mNInChannels;
  int mNOutChannels;
  int mBufferFrames = 0;
  WDL_TypedBuf<T> mUpBuffers[MAX_STAGES];
  WDL_TypedBuf<T> mDownBuffers[MAX_STAGES];
  WDL_PtrList<T> mUpChannels[MAX_STAGES];
  WDL_PtrList<T> mDownChannels[MAX_STAGES];
  std::tuple<WDL_PtrList<Upsampler<1>>, WDL_PtrList<Upsampler<2>>, WDL_PtrList<Upsampler<3>>,
             WDL_PtrList<Upsampler<4>>>
      mUpsamplers;
  std::tuple<WDL_PtrList<Downsampler<1>>, WDL_PtrList<Downsampler<2>>, WDL_PtrList<Downsampler<3>>,
             WDL_PtrList<Downsampler<4>>>
      mDownsamplers;
};

} // namespace dsp
