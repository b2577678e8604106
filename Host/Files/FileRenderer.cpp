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
  while (const auto frames = static_cast<UInt32>(input.Read(mInterleaved.data(), mBlockSize)))
  {
    summary.mPeakIn = std::max(summary.mPeakIn, Deinterleave(frames));
    const OSStatus status = mSession.Render(mInputPointers.data(), mOutputPointers.data(), frames);
    if (status != noErr)
      throw HostError("the unit failed to render (status " + std::to_string(status) + ")");
    summary.mPeakOut = std::max(summary.mPeakOut, Interleave(frames));
    output.Write(mInterleaved.data(), frames);
    summary.mFrames += frames;
    progress.Update(summary.mFrames);
    Interruption::ThrowIfRequested();
  }
  summary.mWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Finish();
  return summary;
}

float FileRenderer::Deinterleave(UInt32 frames)
{
  float peak = 0.f;
  for (UInt32 i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
    {
      const float sample = mInterleaved[i * mChannels + c];
      mInput[c][i] = sample;
      peak = std::max(peak, std::fabs(sample));
    }
  return peak;
}

float FileRenderer::Interleave(UInt32 frames)
{
  float peak = 0.f;
  for (UInt32 i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
    {
      const float sample = mOutput[c][i];
      mInterleaved[i * mChannels + c] = sample;
      peak = std::max(peak, std::fabs(sample));
    }
  return peak;
}

} // namespace host
