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

/** The constants of TanhOfDoubles, each as a vector of two. Defined out of line, so that the compiler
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

/** The 64-bit integer vector of D's size. */
template <class D> struct BitsOf
{
  typedef std::uint64_t Type __attribute__((vector_size(sizeof(D))));
};

/** A constant of two equal lanes as V: as it is for two lanes, its lane 0 in every lane otherwise. */
template <class V, class C> [[gnu::always_inline]] inline V Splat(const C& constant) noexcept
{
  if constexpr (sizeof(V) == sizeof(C))
    return __builtin_bit_cast(V, constant);
  else
    return V{} + constant[0];
}
} // namespace tanh_detail

/** [any thread] no allocation, no lock, no branch. The hyperbolic tangent of each lane of D, a vector of
 *  doubles that each hold a float, as a double that rounds to the correctly rounded single-precision tanh.
 *  It is computed as expm1(2|x|) / (expm1(2|x|) + 2), which keeps full relative accuracy near zero. NaN
 *  stays NaN, +-infinity gives +-1, -0 gives -0. Always inlined, so that code built for wider
 *  instruction sets gets its own copy. */
template <class D> [[gnu::always_inline]] inline D TanhOfDoubles(D x) noexcept
{
  using namespace tanh_detail;
  using Bits = typename BitsOf<D>::Type;
  const Constants& k = CONSTANTS;

  const Bits sign = __builtin_bit_cast(Bits, x) & Splat<Bits>(k.sign);
  const D t2 = __builtin_bit_cast(D, __builtin_bit_cast(Bits, x) ^ sign) * Splat<D>(k.two);
  const D t = t2 > Splat<D>(k.limit) ? Splat<D>(k.limit) : t2; // NaN fails the test and stays

  // 2|x| = (32 m + j) ln 2 / 32 + r with |r| <= ln 2 / 64. With e = 2^(j/32) - 1 and
  // p = expm1(r), exp(2|x|) - 1 = 2^m (e (1 + p) + p) + (2^m - 1): no cancellation that would
  // cost precision when 2|x| is small.
  const D shifted = t * Splat<D>(k.invLn2Over32) + Splat<D>(k.rounder);
  const D n = shifted - Splat<D>(k.rounder);
  const D r = (t - n * Splat<D>(k.ln2Over32Hi)) - n * Splat<D>(k.ln2Over32Lo);
  const Bits nBits = __builtin_bit_cast(Bits, shifted);
  const Bits j = nBits & Splat<Bits>(k.tableMask);
  D e;
  for (unsigned i = 0; i < sizeof(D) / sizeof(double); ++i)
    e[i] = k.powersMinusOne[j[i]];
  const D scale = __builtin_bit_cast(D, ((nBits >> 5) + Splat<Bits>(k.exponentBias)) << 52); // 2^m

  // expm1(r) = r + r^2 (1/2! + r/3! + r^2/4! + r^3/5! + r^4/6!); the first omitted term is below
  // 1e-15 of the result.
  const Double2* c = k.c;
  const D r2 = r * r;
  const D q = (Splat<D>(c[2]) + Splat<D>(c[3]) * r) + r2 * (Splat<D>(c[4]) + Splat<D>(c[5]) * r) +
              (r2 * r2) * Splat<D>(c[6]);
  const D p = r + r2 * q;
  const D expm1t = scale * (e * p + p + e) + (scale - Splat<D>(k.one));
  const D magnitude = expm1t / (expm1t + Splat<D>(k.two));
  return __builtin_bit_cast(D, __builtin_bit_cast(Bits, magnitude) | sign);
}

/** [any thread] no allocation, no lock, no branch. The hyperbolic tangent of lanes 0 and 1, repeated
 *  in lanes 2 and 3: the correctly rounded single-precision tanh of each. */
inline TanhFloat4 TanhLanes(TanhFloat4 lanes) noexcept
{
  return NarrowLanes(TanhOfDoubles(WidenLanes(lanes)));
}

/** [any thread] no allocation, no lock. The correctly rounded single-precision tanh of one argument. */
inline float Tanh(float x) noexcept
{
  return TanhLanes(TanhFloat4{x, x, x, x})[0];
}

} // namespace dsp
