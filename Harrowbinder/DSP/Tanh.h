#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp
{

using TanhFloat4 [[gnu::vector_size(16)]] = float;
using TanhDouble2 [[gnu::vector_size(16)]] = double;

// The compiler does not see the generic conversions below as single instructions.
/** Lanes 0 and 1 in double precision. */
inline TanhDouble2 WidenLanes(TanhFloat4 lanes) noexcept
{
#if defined(__SSE2__)
  return _mm_cvtps_pd(lanes);
#else
  return __builtin_convertvector(__builtin_shufflevector(lanes, lanes, 0, 1), TanhDouble2);
#endif
}

/** Both lanes rounded to single precision into lanes 0 and 1, repeated in lanes 2 and 3. */
inline TanhFloat4 NarrowLanes(TanhDouble2 pair) noexcept
{
#if defined(__SSE2__)
  const TanhFloat4 narrow = _mm_cvtpd_ps(pair);
  return _mm_movelh_ps(narrow, narrow);
#else
  using Float2 [[gnu::vector_size(8)]] = float;
  const Float2 narrow = __builtin_convertvector(pair, Float2);
  return __builtin_shufflevector(narrow, narrow, 0, 1, 0, 1);
#endif
}

namespace tanh_detail
{
using Double2 = TanhDouble2;
using Bits2 [[gnu::vector_size(16)]] = std::uint64_t;

/** The constants of TanhLanes, each as a full vector. Defined out of line, so that the compiler
 *  takes them as operands in memory instead of rebuilding each from a scalar at every use. */
struct Constants
{
  Bits2 sign;
  Bits2 exponentBias;
  Bits2 tableMask;
  Double2 one, two;
  Double2 limit; // tanh rounds to 1 from 2|x| = 18.1 on; exp stays finite
  Double2 invLn2Over32;
  Double2 ln2Over32Hi; // low bits clear: n x ln2Over32Hi is exact
  Double2 ln2Over32Lo;
  Double2 rounder;           // adding it rounds to an integer held in the low bits
  Double2 c[7];              // 1 / n!
  double powersMinusOne[32]; // 2^(j / 32) - 1, each to full relative precision
};

extern const Constants CONSTANTS;
} // namespace tanh_detail

/** [any thread] no allocation, no lock, no branch. The hyperbolic tangent of lanes 0 and 1 (one per voice
 * when two run side by side), repeated in lanes 2 and 3. Each is computed in double precision as expm1(2|x|)
 * / (expm1(2|x|) + 2), which keeps full relative accuracy near zero, and rounded once: the result is the
 * correctly rounded single-precision tanh. NaN stays NaN, +-infinity gives +-1, -0 gives -0. */
inline TanhFloat4 TanhLanes(TanhFloat4 lanes) noexcept
{
  using namespace tanh_detail;
  const Constants& k = CONSTANTS;

  const Double2 x = WidenLanes(lanes);
  const Bits2 sign = std::bit_cast<Bits2>(x) & k.sign;
  const Double2 t2 = std::bit_cast<Double2>(std::bit_cast<Bits2>(x) ^ sign) * k.two;
  const Double2 t = t2 > k.limit ? k.limit : t2; // NaN fails the test and stays

  // 2|x| = (32 m + j) ln 2 / 32 + r with |r| <= ln 2 / 64. With d = 2^(j/32) - 1 and
  // p = expm1(r), exp(2|x|) - 1 = 2^m (d (1 + p) + p) + (2^m - 1): no cancellation that would
  // cost precision when 2|x| is small.
  const Double2 shifted = t * k.invLn2Over32 + k.rounder;
  const Double2 n = shifted - k.rounder;
  const Double2 r = (t - n * k.ln2Over32Hi) - n * k.ln2Over32Lo;
  const Bits2 nBits = std::bit_cast<Bits2>(shifted);
  const Bits2 j = nBits & k.tableMask;
  const Double2 d = {k.powersMinusOne[j[0]], k.powersMinusOne[j[1]]};
  const Double2 scale = std::bit_cast<Double2>(((nBits >> 5) + k.exponentBias) << 52); // 2^m

  // expm1(r) = r + r^2 (1/2! + r/3! + r^2/4! + r^3/5! + r^4/6!); the first omitted term is below
  // 1e-15 of the result.
  const Double2* c = k.c;
  const Double2 r2 = r * r;
  const Double2 q = (c[2] + c[3] * r) + r2 * (c[4] + c[5] * r) + (r2 * r2) * c[6];
  const Double2 p = r + r2 * q;
  const Double2 expm1t = scale * (d * p + p + d) + (scale - k.one);
  const Double2 magnitude = expm1t / (expm1t + k.two);
  return NarrowLanes(std::bit_cast<Double2>(std::bit_cast<Bits2>(magnitude) | sign));
}

/** [any thread] no allocation, no lock. The correctly rounded single-precision tanh of one argument. */
inline float Tanh(float x) noexcept
{
  return TanhLanes(TanhFloat4{x, x, x, x})[0];
}

} // namespace dsp
