#pragma once

#include <cmath>
#include <numbers>

#include "MonoProcessor.h"
#include "VoiceTargets.h"

namespace dsp
{

/** [main thread] The harmonic display's private saturation voice, never touched by the audio
 *  thread. Its coefficients are the audio voice's evaluated for a rate of 60 Hz, so its envelopes
 *  react within a few samples of the probe signal. It is never reset: envelopes carry over between
 *  runs, and only the drive targets change before each run. */
class HarmonicProbe
{
public:
  static constexpr float PROBE_RATE = 60.f;
  static constexpr double TEST_AMPLITUDE = 0.2;

  HarmonicProbe() noexcept
  {
    mVoice.mOutputGain = 0.f; // the probe step does not use it
    mVoice.SetDrive(2.f, VoiceTargets::CrossingAmount(2.f));
    mVoice.SetOversampledRate(PROBE_RATE);
  }

  /** Applies the "Drive" setting in dB through the mapping the audio voices use. */
  void SetDrive(double decibels) noexcept
  {
    const float gain = VoiceTargets::DriveGain(decibels);
    mVoice.SetDrive(gain, VoiceTargets::CrossingAmount(gain));
  }

  /** Sample `i` of a run of `count`: one cycle of a sine of amplitude 0.2, starting at phase 0. */
  static float TestSignal(int i, int count) noexcept
  {
    const float t = 2.f * (static_cast<float>(i) / static_cast<float>(count));
    return static_cast<float>(TEST_AMPLITUDE * std::sin(std::numbers::pi * t));
  }

  /** One probe step. No allocation. */
  float Tick(float x) noexcept { return mVoice.TickForGraphics(x); }

  const MonoProcessor& Voice() const noexcept { return mVoice; }

private:
  MonoProcessor mVoice;
};

} // namespace dsp
