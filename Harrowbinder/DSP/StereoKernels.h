#pragma once

#include "StereoKernelState.h"

namespace dsp
{

/** The builds of the stereo kernel, one per instruction set, and the choice among them. Each gives
 *  the same output to the bit; wider instruction sets give it sooner. */
class StereoKernels
{
public:
  enum EKernel : int
  {
    kBaseline = 0, ///< any x86-64 (SSE2)
    kAvx2,         ///< AVX2
    kAvx512,       ///< AVX-512 F, VL, DQ and BW
    kNumKernels
  };

  /** [any thread] Whether this CPU (and its operating system) runs `kernel`. */
  static bool IsSupported(EKernel kernel) noexcept;

  /** [any thread] The fastest kernel this CPU runs, chosen when the library is loaded. */
  static EKernel Best() noexcept;

  /** [any thread] The function of `kernel`, or null when this CPU does not run it. */
  static StereoKernelFunction Function(EKernel kernel) noexcept;

  static const char* Name(EKernel kernel) noexcept;

  static void RunBaseline(StereoKernelState& state, double* const* inputs, double* const* outputs,
                          int frameCount) noexcept;
  static void RunAvx2(StereoKernelState& state, double* const* inputs, double* const* outputs,
                      int frameCount) noexcept;
  static void RunAvx512(StereoKernelState& state, double* const* inputs, double* const* outputs,
                        int frameCount) noexcept;
};

} // namespace dsp
