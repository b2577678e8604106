// Built with the compiler flags of its instruction set (see CMakeLists.txt).
#include "StereoKernel.h"
#include "StereoKernels.h"

namespace dsp
{

namespace
{
struct Avx512Tag
{
  static constexpr int FLOATS = 16;
};
} // namespace

void StereoKernels::RunAvx512(StereoKernelState& state, double* const* inputs, double* const* outputs,
                              int frameCount) noexcept
{
  StereoKernel<Avx512Tag>::Run(state, inputs, outputs, frameCount);
}

} // namespace dsp
