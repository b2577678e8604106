#pragma once

#include <cstdint>

namespace host
{

/** A one-line progress bar on stderr, shown only when stderr is a terminal and the job is long
 *  enough to wait for. */
class ProgressBar
{
public:
  static constexpr double MIN_SECONDS = 5.0; // shorter audio renders before a bar would be read

  ProgressBar(int64_t totalFrames, double sampleRate);
  ~ProgressBar();

  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  /** Redraws when the shown percentage changes. */
  void Update(int64_t doneFrames);
  /** Clears the line. */
  void Finish();

private:
  static constexpr int WIDTH = 40;

  int64_t mTotalFrames;
  bool mShown;
  int mPercent = -1;
};

} // namespace host
