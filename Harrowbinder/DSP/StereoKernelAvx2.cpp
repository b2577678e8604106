// Built with the compiler flags of its instruction set (see CMakeLists.txt).
#include "StereoKernel.h"
#include "StereoKernels.h"

namespace dsp
{

namespace
{
struct Avx2Tag
{
  static constexpr int FLOATS = 8;
};
} // namespace

void StereoKernels::RunAvx2(StereoKernelState& state, double* const* inputs, double* const* outputs,
                            int frameCount) noexcept
{
  StereoKernel<Avx2Tag>::Run(state, inputs, outputs, frameCount);
}

} // namespace dsp
