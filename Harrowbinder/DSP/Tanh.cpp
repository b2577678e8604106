/*
 * Defines the constant table that the tanh code declared in Tanh.h reads, with each scalar
 * repeated in both lanes of a two-double vector.
 */
#include "Tanh.h"

namespace dsp
{

namespace tanh_detail
{
namespace
{
constexpr Double2 Splat(double value)
{
  return Double2{value, value};
}

// Evaluated at compile time for the table: Factorial(4) = 4 × 3 × 2 × 1 = 24, so its entry is
// 1/24; n of 0 or 1 gives 1.
constexpr double Factorial(int n)
{
  return n <= 1 ? 1.0 : n * Factorial(n - 1);
}
} // namespace

// Aggregate initialization fills Constants' members by position, so this list must follow their
// declaration order; the seven-entry row is 1/k! for k = 0 to 6.
const Constants CONSTANTS = {
    {1ull << 63, 1ull << 63},
    {1023, 1023},
    {31, 31},
    Splat(1.0),
    Splat(2.0),
    Splat(40.0),
    Splat(0x1.71547652b82fep0 * 32),
    Splat(0x1.62e42fefa3800p-1 / 32),
    Splat(0x1.ef35793c76730p-45 / 32),
    Splat(0x1.8p52),
    {Splat(1.0), Splat(1.0), Splat(1 / Factorial(2)), Splat(1 / Factorial(3)), Splat(1 / Factorial(4)),
     Splat(1 / Factorial(5)), Splat(1 / Factorial(6))},
    {0x0.0p+0,
     0x1.66c34c5615d0fp-6,
     0x1.6ab0d9f3121ecp-5,
     0x1.1301d0125b50ap-4,
     0x1.72b83c7d517aep-4,
     0x1.d4873168b9aa8p-4,
     0x1.1c3d373ab11c3p-3,
     0x1.4f4efa8fef709p-3,
     0x1.837f0518db8a9p-3,
     0x1.b8d39b9d54e55p-3,
     0x1.ef5326091a112p-3,
     0x1.13821818624b4p-2,
     0x1.2ff6b54d8a89cp-2,
     0x1.4d0ad5a753e07p-2,
     0x1.6ac1f752150a5p-2,
     0x1.891fac0e95613p-2,
     0x1.a827999fcef32p-2,
     0x1.c7dd7a3b17dcfp-2,
     0x1.e8451cfac061bp-2,
     0x1.04b1332999c25p-1,
     0x1.159ca845541b7p-1,
     0x1.26e6f619b8bcap-1,
     0x1.389230547e120p-1,
     0x1.4aa07647c4ab9p-1,
     0x1.5d13f32b5a75bp-1,
     0x1.6feede5f6bc8ep-1,
     0x1.83337bb0aa538p-1,
     0x1.96e41b9df20d2p-1,
     0x1.ab031b9f7490ep-1,
     0x1.bf92e66f736bdp-1,
     0x1.d495f454921b3p-1,
     0x1.ea0ecb6dc8a81p-1},
};
} // namespace tanh_detail

} // namespace dsp
