/*
 * Builds the demo's stereo test signal in one interleaved float buffer. Make sizes the buffer for
 * the tone plus every note and leaves it zeroed. AddTone then fills the first TONE_SECONDS, and
 * AddNote writes each note into its own following slot of NOTE_SECONDS. Both writers assign
 * samples rather than add them, which works only because the slots never overlap.
 */
#include "Demo/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host
{

namespace
{

constexpr double FADE_SECONDS = 0.01; // no clicks at the tone's ends
constexpr int PLUCK_HARMONICS = 10;
constexpr double PLUCK_PEAK = 0.7;

double TwoPi()
{
  return 2.0 * std::numbers::pi;
}

} // namespace

std::vector<float> DemoSignal::Make()
{
  // 4 s of tone plus four 1 s notes makes 8 s: 384000 frames, so 768000 floats at 48 kHz stereo.
  const double seconds = TONE_SECONDS + NOTE_SECONDS * std::size(NOTES_HZ);
  std::vector<float> samples(static_cast<size_t>(seconds * SAMPLE_RATE) * CHANNELS, 0.f);
  AddTone(samples);
  for (size_t n = 0; n < std::size(NOTES_HZ); ++n)
    AddNote(samples, static_cast<size_t>((TONE_SECONDS + n * NOTE_SECONDS) * SAMPLE_RATE), NOTES_HZ[n]);
  return samples;
}

const char* DemoSignal::Describe()
{
  return "a 110 Hz tone at -6 dBFS for 4 s, then four plucked bass notes (stereo, 48 kHz)";
}

void DemoSignal::AddTone(std::vector<float>& samples)
{
  const auto frames = static_cast<size_t>(TONE_SECONDS * SAMPLE_RATE);
  const double fadeFrames = FADE_SECONDS * SAMPLE_RATE;
  for (size_t i = 0; i < frames; ++i)
  {
    // Linear ramps over the first and last 480 frames (10 ms): at frame 240 the gain is 0.5, and
    // between the ramps it is 1.
    const double fade = std::min({1.0, i / fadeFrames, (frames - i) / fadeFrames});
    const auto value =
        static_cast<float>(fade * TONE_AMPLITUDE * std::sin(TwoPi() * TONE_HZ * i / SAMPLE_RATE));
    for (int c = 0; c < CHANNELS; ++c)
      samples[i * CHANNELS + c] = value;
  }
}

// Harmonics that decay the faster the higher they are, as on a plucked string. The right channel
// lags a little for some width.
void DemoSignal::AddNote(std::vector<float>& samples, size_t startFrame, double frequency)
{
  const auto frames = static_cast<size_t>(NOTE_SECONDS * SAMPLE_RATE);
  std::vector<double> note(frames);
  double peak = 0;
  for (size_t i = 0; i < frames; ++i)
  {
    const double t = static_cast<double>(i) / SAMPLE_RATE;
    for (int k = 1; k <= PLUCK_HARMONICS; ++k)
      note[i] += std::sin(TwoPi() * k * frequency * t) * std::exp(-t * (1.5 + 0.8 * k)) / k;
    peak = std::max(peak, std::fabs(note[i]));
  }
  // 48 frames, or 1 ms; the right channel's first 48 frames of each note keep the buffer's zeros.
  const size_t lag = SAMPLE_RATE / 1000;
  const double fadeFrames = FADE_SECONDS * SAMPLE_RATE;
  for (size_t i = 0; i < frames; ++i)
    note[i] *= std::min(1.0, (frames - i) / fadeFrames) / peak;
  for (size_t i = 0; i < frames; ++i)
  {
    samples[(startFrame + i) * CHANNELS] = static_cast<float>(PLUCK_PEAK * note[i]);
    if (i >= lag)
      samples[(startFrame + i) * CHANNELS + 1] = static_cast<float>(PLUCK_PEAK * note[i - lag]);
  }
}

} // namespace host
