#pragma once

#include <cmath>

/** How the two parameters map onto a saturation voice's targets. The audio voices and the harmonic
 *  probe's voice use the same mapping, so the display shows what the audio path does. */
struct VoiceTargets
{
  static constexpr double DB_TO_AMP = 0.1151292546497;   // ln 10 / 20
  static constexpr double AMP_TO_DB = 8.685889638065037; // 20 / ln 10
  static constexpr double MAX_DRIVE_DB = 48.;

  /** "Output Gain" in dB as a linear gain, computed in double precision. */
  static float OutputGain(double decibels) noexcept
  {
    return static_cast<float>(std::exp(decibels * DB_TO_AMP));
  }

  /** "Drive" in dB as a linear drive gain, narrowed to single precision. */
  static float DriveGain(double decibels) noexcept
  {
    return static_cast<float>(std::exp(decibels * DB_TO_AMP));
  }

  /** The crossing emphasis for a drive gain: the drive in dB over 48, halved (0 at 0 dB, 0.5 at
   *  48 dB). It is computed from the single-precision gain. */
  static float CrossingAmount(float driveGain) noexcept
  {
    return static_cast<float>(std::log(static_cast<double>(driveGain)) * AMP_TO_DB / MAX_DRIVE_DB * 0.5);
  }
};
