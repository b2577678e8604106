#pragma once

#include "Console/ProgressBar.h"
#include "Files/SoundFile.h"
#include "Unit/UnitSession.h"

#include <cstdint>
#include <vector>

namespace host
{

/** What a render did, for the summary line. */
struct RenderSummary
{
  int64_t mFrames = 0;
  int mSampleRate = 0;
  int mChannels = 0;
  float mPeakIn = 0.f;
  float mPeakOut = 0.f;
  double mWallSeconds = 0.0; // reading, rendering and writing

  double GetSeconds() const { return mSampleRate > 0 ? static_cast<double>(mFrames) / mSampleRate : 0.0; }
  double GetRealtimeFactor() const { return mWallSeconds > 0 ? GetSeconds() / mWallSeconds : 0.0; }
};

/** Streams a file through a prepared unit block by block: read, split into channels, render, join,
 *  write. Memory stays at a few blocks whatever the file's length. */
class FileRenderer
{
public:
  FileRenderer(UnitSession& session, int channels, UInt32 blockSize);

  RenderSummary Run(SoundFile& input, SoundFile& output, ProgressBar& progress);

private:
  float Deinterleave(UInt32 frames);
  float Interleave(UInt32 frames);

  UnitSession& mSession;
  int mChannels;
  UInt32 mBlockSize;
  std::vector<float> mInterleaved;
  std::vector<std::vector<float>> mInput;
  std::vector<std::vector<float>> mOutput;
  std::vector<float*> mInputPointers;
  std::vector<float*> mOutputPointers;
};

} // namespace host
