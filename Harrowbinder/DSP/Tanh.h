#pragma once

#include <bit>
#include <cstdint>

using TanhFloat4 [[gnu::vector_size(16)]] = float;

/** The hyperbolic tangent of lanes 0 and 1 (one per voice when two run side by side), repeated in
 *  lanes 2 and 3. Each is computed in double precision as expm1(2|x|) / (expm1(2|x|) + 2), which
 *  keeps full relative accuracy near zero, and rounded once: the result is the correctly rounded
 *  single-precision tanh. NaN stays NaN, +-infinity gives +-1, -0 gives -0.
 *  Any thread: no allocation, no lock, no branch. */
inline TanhFloat4 TanhLanes(TanhFloat4 lanes) noexcept
{
  using Double2 [[gnu::vector_size(16)]] = double;
  using Bits2 [[gnu::vector_size(16)]] = std::uint64_t;
  using Float2 [[gnu::vector_size(8)]] = float;

  constexpr std::uint64_t SIGN = 1ull << 63;
  constexpr double INV_LN2 = 0x1.71547652b82fep0;
  constexpr double LN2_HI = 0x1.62e42fefa3800p-1; // low bits clear: k x LN2_HI is exact
  constexpr double LN2_LO = 0x1.ef35793c76730p-45;
  constexpr double ROUNDER = 0x1.8p52; // adding it rounds to an integer held in the low bits
  constexpr double LIMIT = 40.0;       // tanh rounds to 1 from 2|x| = 18.1 on; exp stays finite

  const Double2 x = __builtin_convertvector(__builtin_shufflevector(lanes, lanes, 0, 1), Double2);
  const Bits2 sign = std::bit_cast<Bits2>(x) & SIGN;
  const Double2 t2 = std::bit_cast<Double2>(std::bit_cast<Bits2>(x) ^ sign) * 2.0;
  const Double2 t = t2 > LIMIT ? Double2{} + LIMIT : t2; // NaN fails the test and stays

  // 2|x| = k ln 2 + r with |r| <= ln 2 / 2, so exp(2|x|) - 1 = 2^k (expm1(r) + 1) - 1.
  const Double2 shifted = t * INV_LN2 + ROUNDER;
  const Double2 k = shifted - ROUNDER;
  const Double2 r = (t - k * LN2_HI) - k * LN2_LO;

  // expm1(r) = r + r^2 (1/2! + r/3! + ... + r^9/11!), in Estrin's scheme to keep the chain short;
  // the first omitted term is below 1e-14 of the result.
  constexpr double C2 = 1.0 / 2, C3 = 1.0 / 6, C4 = 1.0 / 24, C5 = 1.0 / 120, C6 = 1.0 / 720, C7 = 1.0 / 5040,
                   C8 = 1.0 / 40320, C9 = 1.0 / 362880, C10 = 1.0 / 3628800, C11 = 1.0 / 39916800;
  const Double2 r2 = r * r;
  const Double2 r4 = r2 * r2;
  const Double2 r8 = r4 * r4;
  const Double2 q =
      ((C2 + C3 * r) + r2 * (C4 + C5 * r)) + r4 * ((C6 + C7 * r) + r2 * (C8 + C9 * r)) + r8 * (C10 + C11 * r);
  const Double2 expm1r = r + r2 * q;

  const Double2 scale = std::bit_cast<Double2>((std::bit_cast<Bits2>(shifted) + 1023) << 52); // 2^k
  const Double2 expm1t = scale * expm1r + (scale - 1.0);
  const Double2 magnitude = expm1t / (expm1t + 2.0);
  const Float2 rounded =
      __builtin_convertvector(std::bit_cast<Double2>(std::bit_cast<Bits2>(magnitude) | sign), Float2);
  return __builtin_shufflevector(rounded, rounded, 0, 1, 0, 1);
}

/** The correctly rounded single-precision tanh of one argument. */
inline float Tanh(float x) noexcept
{
  return TanhLanes(TanhFloat4{x, x, x, x})[0];
}
