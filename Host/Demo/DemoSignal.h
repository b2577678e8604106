#pragma once

#include <cstddef>
#include <vector>

namespace host
{

/** The demo's built-in stereo signal: a steady tone, whose spectrum shows the harmonics the effect
 *  adds, then plucked bass notes to listen to. */
class DemoSignal
{
public:
  static constexpr int SAMPLE_RATE = 48000;
  static constexpr int CHANNELS = 2;
  static constexpr double TONE_HZ = 110.0;
  static constexpr double TONE_AMPLITUDE = 0.5; // -6 dBFS
  static constexpr double TONE_SECONDS = 4.0;
  static constexpr double NOTE_SECONDS = 1.0;
  static constexpr double NOTES_HZ[] = {41.2, 55.0, 73.4, 98.0}; // E1, A1, D2, G2
  /** The part of the tone analysed: after the effect's slow level envelope has settled. */
  static constexpr double ANALYSIS_START_SECONDS = 2.0;
  static constexpr double ANALYSIS_END_SECONDS = 3.9;

  /** Interleaved stereo samples. */
  static std::vector<float> Make();

  /** "a 110 Hz tone at -6 dBFS for 4 s, then ..." */
  static const char* Describe();

private:
  static void AddTone(std::vector<float>& samples);
  static void AddNote(std::vector<float>& samples, size_t startFrame, double frequency);
};

} // namespace host
