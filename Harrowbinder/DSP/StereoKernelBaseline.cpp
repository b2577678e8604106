// Built with the compiler flags of its instruction set (see CMakeLists.txt).
#include "StereoKernel.h"
#include "StereoKernels.h"

namespace dsp
{

namespace
{
struct BaselineTag
{
  static constexpr int FLOATS = 4;
};
} // namespace

void StereoKernels::RunBaseline(StereoKernelState& state, double* const* inputs, double* const* outputs,
                                int frameCount) noexcept
{
  StereoKernel<BaselineTag>::Run(state, inputs, outputs, frameCount);
}

} // namespace dsp
