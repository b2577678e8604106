/*
 * Pushes a sound file through a prepared unit session one block at a time. The constructor
 * allocates an interleaved block, per-channel input and output blocks, and the channel pointer
 * arrays the session renders with. Run loops through read, Deinterleave, render, Interleave and
 * write until the input is exhausted. Along the way it gathers peaks, non-finite counts, frames
 * and time into the summary it returns.
 */
#include "Files/FileRenderer.h"

#include "Console/HostError.h"
#include "Console/Interruption.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace host
{

FileRenderer::FileRenderer(UnitSession& session, int channels, UInt32 blockSize)
    : mSession(session), mChannels(channels), mBlockSize(blockSize),
      mInterleaved(static_cast<size_t>(channels) * blockSize),
      mInput(channels, std::vector<float>(blockSize)), mOutput(channels, std::vector<float>(blockSize))
{
  for (int c = 0; c < channels; ++c)
  {
    // The inner vectors are never resized, so these pointers stay valid for the renderer's life.
    mInputPointers.push_back(mInput[c].data());
    mOutputPointers.push_back(mOutput[c].data());
  }
}

RenderSummary FileRenderer::Run(SoundFile& input, SoundFile& output, ProgressBar& progress)
{
  RenderSummary summary;
  summary.mSampleRate = input.GetSampleRate();
  summary.mChannels = mChannels;
  const auto start = std::chrono::steady_clock::now();
  // Read returns the number of frames read: a short last block renders only those frames, and 0
  // ends the loop.
  while (const auto frames = static_cast<UInt32>(input.Read(mInterleaved.data(), mBlockSize)))
  {
    Deinterleave(frames, summary);
    const OSStatus status = mSession.Render(mInputPointers.data(), mOutputPointers.data(), frames);
    if (status != noErr)
      throw HostError("the unit failed to render (status " + std::to_string(status) + ")");
    Interleave(frames, !SoundFile::IsFloatEncoding(output.GetFormat()), summary);
    output.Write(mInterleaved.data(), frames);
    summary.mFrames += frames;
    progress.Update(summary.mFrames);
    // The check comes after each whole block is written, so an interrupt leaves only whole blocks
    // in the output.
    Interruption::ThrowIfRequested();
  }
  // The wall time covers only the loop, not progress.Finish.
  summary.mWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Finish();
  return summary;
}

namespace
{

// Takes a sample into the peak of the finite ones or the count of the others; true when finite.
bool Measure(float sample, float& peak, int64_t& nonFinite)
{
  if (!std::isfinite(sample))
  {
    ++nonFinite;
    return false;
  }
  peak = std::max(peak, std::fabs(sample));
  return true;
}

} // namespace

void FileRenderer::Deinterleave(UInt32 frames, RenderSummary& summary)
{
  for (UInt32 i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
    {
      const float sample = mInterleaved[i * mChannels + c];
      mInput[c][i] = sample;
      // Non-finite input is counted but passed to the unit unchanged; only output samples are ever
      // replaced.
      Measure(sample, summary.mPeakIn, summary.mNonFiniteIn);
    }
}

void FileRenderer::Interleave(UInt32 frames, bool integerOutput, RenderSummary& summary)
{
  for (UInt32 i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
    {
      const float sample = mOutput[c][i];
      const bool finite = Measure(sample, summary.mPeakOut, summary.mNonFiniteOut);
      // Non-finite samples are kept for float encodings and written as 0 for integer ones.
      mInterleaved[i * mChannels + c] = finite || !integerOutput ? sample : 0.f;
    }
}

} // namespace host
