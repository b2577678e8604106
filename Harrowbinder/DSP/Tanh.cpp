#include "Tanh.h"

namespace tanh_detail
{
namespace
{
constexpr Double2 Splat(double value)
{
  return Double2{value, value};
}

constexpr double Factorial(int n)
{
  return n <= 1 ? 1.0 : n * Factorial(n - 1);
}
} // namespace

const Constants CONSTANTS = {
    {1ull << 63, 1ull << 63},
    {1023, 1023},
    Splat(1.0),
    Splat(2.0),
    Splat(40.0),
    Splat(0x1.71547652b82fep0),
    Splat(0x1.62e42fefa3800p-1),
    Splat(0x1.ef35793c76730p-45),
    Splat(0x1.8p52),
    {Splat(1.0), Splat(1.0), Splat(1 / Factorial(2)), Splat(1 / Factorial(3)), Splat(1 / Factorial(4)),
     Splat(1 / Factorial(5)), Splat(1 / Factorial(6)), Splat(1 / Factorial(7)), Splat(1 / Factorial(8)),
     Splat(1 / Factorial(9)), Splat(1 / Factorial(10)), Splat(1 / Factorial(11))},
};
} // namespace tanh_detail
