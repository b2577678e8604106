/*
 * Chooses among the per-instruction-set builds of the stereo kernel from the features the CPU
 * reports. Detect runs once during static initialization and caches the widest supported kernel in
 * BEST, so Best is a plain read. Function hands out a kernel's entry point only after IsSupported
 * confirms it, and null otherwise.
 */
#include "StereoKernels.h"

namespace dsp
{

namespace
{
StereoKernels::EKernel Detect() noexcept
{
  __builtin_cpu_init();
  // Scans from the widest build down and stops above kBaseline, which needs no check and is the
  // fallback.
  for (int k = StereoKernels::kNumKernels - 1; k > StereoKernels::kBaseline; --k)
    if (StereoKernels::IsSupported(static_cast<StereoKernels::EKernel>(k)))
      return static_cast<StereoKernels::EKernel>(k);
  return StereoKernels::kBaseline;
}

const StereoKernels::EKernel BEST = Detect();
} // namespace

bool StereoKernels::IsSupported(EKernel kernel) noexcept
{
  __builtin_cpu_init();
  switch (kernel)
  {
  case kBaseline:
    return true;
  case kAvx2:
    return __builtin_cpu_supports("avx2");
  case kAvx512:
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
  default:
    return false;
  }
}

StereoKernels::EKernel StereoKernels::Best() noexcept
{
  return BEST;
}

StereoKernelFunction StereoKernels::Function(EKernel kernel) noexcept
{
  if (!IsSupported(kernel))
    return nullptr;
  switch (kernel)
  {
  case kAvx2:
    return &RunAvx2;
  case kAvx512:
    return &RunAvx512;
  default:
    return &RunBaseline;
  }
}

const char* StereoKernels::Name(EKernel kernel) noexcept
{
  switch (kernel)
  {
  case kBaseline:
    return "baseline";
  case kAvx2:
    return "AVX2";
  case kAvx512:
    return "AVX-512";
  default:
    return "none";
  }
}

} // namespace dsp
