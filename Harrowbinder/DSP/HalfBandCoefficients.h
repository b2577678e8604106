#pragma once

namespace dsp
{

/** The allpass coefficients of the oversampler's half-band filters. Stage K doubles the rate from
 *  2^(K-1) to 2^K times the input rate; its interpolators and decimators share its coefficients.
 *  Later stages see only images far above the audio band, so they need fewer coefficients. */
struct HalfBandCoefficients
{
  static constexpr int STAGE_COUNT = 4;
  static constexpr int COUNTS[STAGE_COUNT] = {12, 4, 3, 2};

  static constexpr double STAGE1[COUNTS[0]] = {0.036681502163648017, 0.13654762463195794, 0.27463175937945444,
                                               0.4231386174365671,   0.5610986978791953,  0.6775400499741618,
                                               0.769741833863227,    0.8398896248496389,  0.892260818003879,
                                               0.9315419599631839,   0.9620945483780842,  0.9878163707328959};
  static constexpr double STAGE2[COUNTS[1]] = {0.04189399199765617, 0.168903482439952, 0.39056077292116603,
                                               0.7438957482684793};
  static constexpr double STAGE3[COUNTS[2]] = {0.05574868081130205, 0.24305119574153072, 0.646699131192682};
  static constexpr double STAGE4[COUNTS[3]] = {0.10717745346023573, 0.5309143535450456};

  /** Stage K's coefficients, K from 1 to STAGE_COUNT. */
  template <int K> static constexpr const double (&Stage())[COUNTS[K - 1]]
  {
    static_assert(K >= 1 && K <= STAGE_COUNT);
    if constexpr (K == 1)
      return STAGE1;
    else if constexpr (K == 2)
      return STAGE2;
    else if constexpr (K == 3)
      return STAGE3;
    else
      return STAGE4;
  }
};

} // namespace dsp
