#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace dsp
{

/** [audio thread] no allocation, no lock. Makes the floating-point unit treat denormal numbers as zero, in
 * and out, for its lifetime, and then restores the caller's mode. Decaying filter and envelope states would
 * otherwise spend a long silence in denormal range, where arithmetic is many times slower. */
class ScopedFlushDenormals
{
public:
#if defined(__x86_64__) || defined(_M_X64)
  ScopedFlushDenormals() noexcept : mSaved(_mm_getcsr())
  {
    _mm_setcsr(mSaved | FLUSH_TO_ZERO | DENORMALS_ARE_ZERO);
  }
  ~ScopedFlushDenormals()
  {
    _mm_setcsr(mSaved);
  }

private:
  static constexpr unsigned FLUSH_TO_ZERO = 0x8000;
  static constexpr unsigned DENORMALS_ARE_ZERO = 0x0040;
  unsigned mSaved;
#elif defined(__aarch64__)
  ScopedFlushDenormals() noexcept : mSaved(ReadControl())
  {
    WriteControl(mSaved | FLUSH_TO_ZERO);
  }
  ~ScopedFlushDenormals()
  {
    WriteControl(mSaved);
  }

private:
  static constexpr unsigned long long FLUSH_TO_ZERO = 1ull << 24;
  static unsigned long long ReadControl() noexcept
  {
    unsigned long long fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
  }
  static void WriteControl(unsigned long long fpcr) noexcept
  {
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
  }
  unsigned long long mSaved;
#endif

public:
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

} // namespace dsp
