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
  float mPeakIn = 0.f;       // of the finite samples
  float mPeakOut = 0.f;      // of the finite samples
  int64_t mNonFiniteIn = 0;  // NaN and infinite samples read
  int64_t mNonFiniteOut = 0; // NaN and infinite samples the unit rendered
  double mWallSeconds = 0.0; // reading, rendering and writing

  double GetSeconds() const { return mSampleRate > 0 ? static_cast<double>(mFrames) / mSampleRate : 0.0; }
  double GetRealtimeFactor() const { return mWallSeconds > 0 ? GetSeconds() / mWallSeconds : 0.0; }
};

/** Streams a file through a prepared unit block by block: read, split into channels, render, join,
 *  write. Memory stays at a few blocks whatever the file's length. Non-finite samples are counted on
 *  the way in and out; an integer encoding cannot hold them, so there they are written as zero
 *  instead of whatever the conversion would make of them. */
class FileRenderer
{
public:
  FileRenderer(UnitSession& session, int channels, UInt32 blockSize);

  RenderSummary Run(SoundFile& input, SoundFile& output, ProgressBar& progress);

private:
  void Deinterleave(UInt32 frames, RenderSummary& summary);
  void Interleave(UInt32 frames, bool integerOutput, RenderSummary& summary);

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
