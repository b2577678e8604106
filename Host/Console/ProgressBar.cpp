/*
 * Keeps a progress bar on one stderr line, redrawn only when the whole percentage changes and
 * blanked by Finish or the destructor.
 */
#include "Console/ProgressBar.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace host
{

ProgressBar::ProgressBar(int64_t totalFrames, double sampleRate)
    : mTotalFrames(totalFrames),
      mShown(isatty(STDERR_FILENO) && sampleRate > 0 && totalFrames / sampleRate > MIN_SECONDS)
{
}

ProgressBar::~ProgressBar()
{
  Finish();
}

void ProgressBar::Update(int64_t doneFrames)
{
  if (!mShown || mTotalFrames <= 0)
    return;
  // Integer division: 3 of 8 frames gives 37, which fills 40 * 37 / 100 = 14 of the 40 cells.
  const int percent = static_cast<int>(100 * doneFrames / mTotalFrames);
  if (percent == mPercent)
    return;
  mPercent = percent;
  const int filled = WIDTH * percent / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(WIDTH - filled, '.').c_str(), percent);
  std::fflush(stderr);
}

void ProgressBar::Finish()
{
  if (!mShown || mPercent < 0)
    return;
  // The bar line is 47 characters long ("[", 40 cells, "]", a space and four for the percentage),
  // so 48 spaces cover it. Resetting mPercent makes a later Finish do nothing.
  std::fprintf(stderr, "\r%*s\r", WIDTH + 8, "");
  std::fflush(stderr);
  mPercent = -1;
}

} // namespace host
