/*
 * Holds the processor's channel layout and moves audio between the host's buffers and processing.
 * The constructor parses the channel I/O string into IOConfigs and gives each channel slot an
 * IChannelData whose mData points at that slot. Writing *mData therefore changes what ProcessBlock
 * receives through the slot arrays. Per block, SetChannelConnections points disconnected channels
 * at their scratch buffers. AttachBuffers then points connected ones at host doubles, or copies
 * host floats through scratch. ProcessBuffers runs ProcessBlock, and OutputScratchToHost converts
 * results back to float. SetBlockSize sizes the scratch buffers and must be called outside a
 * block.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "IPlugUtilities.h"

namespace iplug
{
namespace
{
// Calls `f` with each non-empty piece of `text` between separators.
template <class F> void ForEachPiece(std::string_view text, char separator, F&& f)
{
  // Example: "a..b." with '.' calls f with "a" and "b"; empty pieces from repeated or trailing
  // separators are skipped.
  while (!text.empty())
  {
    const size_t end = text.find(separator);
    const std::string_view piece = text.substr(0, end);
    if (!piece.empty())
      f(piece);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
}

// Output i gets input i where there is one, silence otherwise.
void CopyOrSilence(double** inputs, int nIn, double** outputs, int nOut, int nFrames) noexcept
{
  // Null output slots are skipped, and when input and output are the same buffer nothing is
  // copied, so in-place processing keeps its samples.
  for (int i = 0; i < nOut; ++i)
  {
    double* out = outputs[i];
    if (!out)
      continue;
    const double* in = i < nIn ? inputs[i] : nullptr;
    if (!in)
      std::fill_n(out, nFrames, 0.);
    else if (in != out)
      std::copy_n(in, nFrames, out);
  }
}

void ParseBuses(std::string_view part, ERoute direction, IOConfig& config)
{
  ForEachPiece(part, '.',
               [&](std::string_view token)
               {
                 int nChans = 0;
                 // "*" adds a wildcard bus; a count that parses to 0 adds no bus at all.
                 if (token == "*")
                   nChans = IBusInfo::WILDCARD;
                 else
                 {
                   // As "%d" reads it: an optional sign, digits, anything after them ignored.
                   const bool plus = token.size() > 1 && token[0] == '+' && token[1] != '-';
                   // from_chars rejects a leading '+', hence the skip. It stops at the first
                   // non-digit, so "2x" gives 2. On failure or overflow it leaves nChans at 0,
                   // which drops the token.
                   std::from_chars(token.data() + plus, token.data() + token.size(), nChans); // unparsable: 0
                 }
                 if (nChans != 0)
                   config.AddBusInfo(direction, nChans);
               });
}
} // namespace

IPlugProcessor::IPlugProcessor(const Config& config, EAPI)
    : mPlugType(config.plugType), mDoesMIDIIn(config.plugDoesMidiIn), mDoesMIDIOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE), mLatency(config.latency)
{
  // Sized from the largest total channel count of any config, so every config fits in the same
  // slot arrays.
  int maxNChans[2] = {};
  int maxNBuses[2] = {};
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, maxNChans[kInput], maxNChans[kOutput], maxNBuses[kInput],
                    maxNBuses[kOutput]);
  for (ERoute direction : {kInput, kOutput})
  {
    double** slots = mScratchData[direction].Resize(maxNChans[direction]);
    for (int i = 0; i < maxNChans[direction]; ++i)
    {
      slots[i] = nullptr;
      auto* channel = new IChannelData();
      // The channel aliases its slot, so redirecting *mData later changes the pointer ProcessBlock
      // sees for that channel.
      channel->mData = &slots[i];
      mChannelData[direction].Add(channel);
    }
  }
}

IPlugProcessor::~IPlugProcessor()
{
  // Empty(true) deletes the owned IChannelData and IOConfig objects.
  mChannelData[kInput].Empty(true);
  mChannelData[kOutput].Empty(true);
  mIOConfigs.Empty(true);
}

// Default behaviours

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept
{
  // The default passes audio through: input i to output i, and silence on outputs without an
  // input.
  CopyOrSilence(inputs, MaxNChannels(kInput), outputs, MaxNChannels(kOutput), nFrames);
}

bool IPlugProcessor::SendMidiMsgs(WDL_TypedBuf<IMidiMsg>& msgs)
{
  bool allSent = true;
  // The call comes before &&, so every message is still attempted after one fails.
  for (int i = 0; i < msgs.GetSize(); ++i)
    allSent = SendMidiMsg(msgs.Get()[i]) && allSent;
  return allSent;
}

void IPlugProcessor::GetBusName(ERoute direction, int busIdx, int nBuses, WDL_String& name) const
{
  if (direction == kInput)
  {
    // Inputs: exactly two buses are "Main" and "Aux", one is "Input", and any other count gives
    // "Input 0", "Input 1", and so on.
    if (nBuses == 2)
      name.Set(busIdx == 0 ? "Main" : "Aux");
    else if (nBuses == 1)
      name.Set("Input");
    else
      name.SetFormatted(MAX_PARAM_NAME_LEN, "Input %i", busIdx);
  }
  else if (nBuses == 1)
    name.Set("Output");
  else
    name.SetFormatted(MAX_PARAM_NAME_LEN, "Output %i", busIdx);
}

double IPlugProcessor::GetSamplesPerBeat() const
{
  // Example: 48000 Hz at 120 BPM gives 24000 samples per beat. A tempo of zero or below gives 0
  // rather than dividing.
  return mTransport.mTempo > 0. ? mSampleRate * 60. / mTransport.mTempo : 0.;
}

uint32_t IPlugProcessor::GetAUPluginType() const
{
  // plugType 0 is an effect, which with MIDI input becomes a music effect ("aumf"). Values 1 and 2
  // map to instrument and MIDI processor, and any other value falls back to "aufx".
  switch (mPlugType)
  {
  case 0:
    return mDoesMIDIIn ? FourCC("aumf") : FourCC("aufx");
  case 1:
    return FourCC("aumu");
  case 2:
    return FourCC("aumi");
  default:
    return FourCC("aufx");
  }
}

// Channel configurations

int IPlugProcessor::ParseChannelIOStr(const char* text, WDL_PtrList<IOConfig>& configs, int& maxNInputs,
                                      int& maxNOutputs, int& maxNInBuses, int& maxNOutBuses)
{
  // configs is appended to, not cleared; only the maxima are reset.
  maxNInputs = maxNOutputs = maxNInBuses = maxNOutBuses = 0;
  int nConfigs = 0;
  ForEachPiece(text ? text : "", ' ',
               [&](std::string_view token)
               {
                 // Space-separated tokens such as "1-1 2.2-2". A token without '-' is ignored. In
                 // "2-2-x", only the text up to the second dash is read as outputs.
                 const size_t dash = token.find('-');
                 if (dash == std::string_view::npos)
                   return;
                 std::string_view outputs = token.substr(dash + 1);
                 outputs = outputs.substr(0, outputs.find('-'));
                 auto* config = new IOConfig();
                 ParseBuses(token.substr(0, dash), kInput, *config);
                 ParseBuses(outputs, kOutput, *config);
                 // Each maximum is taken separately, so it may come from different configs.
                 maxNInputs = std::max(maxNInputs, config->GetTotalNChannels(kInput));
                 maxNOutputs = std::max(maxNOutputs, config->GetTotalNChannels(kOutput));
                 maxNInBuses = std::max(maxNInBuses, config->NBuses(kInput));
                 maxNOutBuses = std::max(maxNOutBuses, config->NBuses(kOutput));
                 configs.Add(config);
                 ++nConfigs;
               });
  return nConfigs;
}

bool IPlugProcessor::LegalIO(int nIn, int nOut) const
{
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const IOConfig* config = GetIOConfig(i);
    // A negative count matches any config in that direction.
    const bool outMatches = nOut < 0 || config->GetTotalNChannels(kOutput) == nOut;
    const bool inMatches = nIn < 0 || config->GetTotalNChannels(kInput) == nIn;
    if (inMatches && outMatches)
      return true;
  }
  return false;
}

int IPlugProcessor::MaxNBuses(ERoute direction, int* configIdx) const
{
  int maxNBuses = 0;
  int lastIdx = -1;
  for (int i = 0; i < NIOConfigs(); ++i)
  {
    const int n = GetIOConfig(i)->NBuses(direction);
    // >= makes a tie go to the later config. With no configs, the result is 0 and *configIdx is
    // -1.
    if (n >= maxNBuses)
    {
      maxNBuses = n;
      lastIdx = i;
    }
  }
  if (configIdx)
    *configIdx = lastIdx;
  return maxNBuses;
}

int IPlugProcessor::MaxNChannelsForBus(ERoute direction, int busIdx) const
{
  // -1 signals a wildcard, which is judged from the first config alone.
  if (HasWildcardBus(direction))
    return -1;
  int maxNChans = 0;
  for (int i = 0; i < NIOConfigs(); ++i)
    maxNChans = std::max(maxNChans, GetIOConfig(i)->NChansOnBus(direction, busIdx));
  return maxNChans;
}

bool IPlugProcessor::HasWildcardBus(ERoute direction) const
{
  return NIOConfigs() > 0 && GetIOConfig(0)->ContainsWildcard(direction);
}

int IPlugProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBuses,
                                              const std::vector<int>& outputBuses) const
{
  auto busesMatch = [](const IOConfig& config, ERoute direction, const std::vector<int>& counts)
  {
    // Exact match: same number of buses and the same channel count on each, in order. The first
    // config that matches wins.
    if (config.NBuses(direction) != static_cast<int>(counts.size()))
      return false;
    for (int b = 0; b < config.NBuses(direction); ++b)
      if (config.NChansOnBus(direction, b) != counts[static_cast<size_t>(b)])
        return false;
    return true;
  };
  for (int i = 0; i < NIOConfigs(); ++i)
    if (busesMatch(*GetIOConfig(i), kInput, inputBuses) && busesMatch(*GetIOConfig(i), kOutput, outputBuses))
      return i;
  return -1;
}

// Channels

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  const IChannelData* channel = Channel(direction, chIdx);
  return channel && channel->mConnected;
}

int IPlugProcessor::NChannelsConnected(ERoute direction) const
{
  int n = 0;
  // Channel is dereferenced without a null check; indices stay below MaxNChannels.
  for (int i = 0; i < MaxNChannels(direction); ++i)
    n += Channel(direction, i)->mConnected ? 1 : 0;
  return n;
}

void IPlugProcessor::SetChannelLabel(ERoute direction, int chIdx, const char* format, bool zeroBased)
{
  // Example: format "In %i" on channel 0 gives "In 1", or "In 0" when zeroBased.
  if (IChannelData* channel = Channel(direction, chIdx); channel && format)
    channel->mLabel.SetFormatted(MAX_PARAM_NAME_LEN, format, zeroBased ? chIdx : chIdx + 1);
}

const char* IPlugProcessor::GetChannelLabel(ERoute direction, int chIdx) const
{
  const IChannelData* channel = Channel(direction, chIdx);
  return channel ? channel->mLabel.Get() : "";
}

// Per block

std::pair<int, int> IPlugProcessor::ChannelRange(ERoute direction, int idx, int n) const noexcept
{
  // Computed in long long so that idx + n cannot overflow int. Example: idx -2, n 5 and 4 channels
  // give the range 0 to 3. A negative n gives an empty range.
  const long long end =
      std::min(static_cast<long long>(idx) + n, static_cast<long long>(MaxNChannels(direction)));
  const int begin = std::max(idx, 0);
  return {begin, static_cast<int>(std::max<long long>(end, begin))};
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int idx, int n, bool connected) noexcept
{
  const auto [begin, end] = ChannelRange(direction, idx, n);
  for (int i = begin; i < end; ++i)
  {
    IChannelData* channel = Channel(direction, i);
    const bool wasConnected = channel->mConnected;
    channel->mConnected = connected;
    if (connected)
      continue;
    // A disconnected channel reads and writes its own scratch buffer. Connected channels are left
    // for AttachBuffers to point at host data.
    double* scratch = channel->mScratchBuf.Get();
    *channel->mData = scratch;
    // A freshly disconnected input must read silence, not the last samples converted into it.
    if (wasConnected && direction == kInput && scratch)
      std::fill_n(scratch, channel->mScratchBuf.GetSize(), 0.);
  }
}

void IPlugProcessor::AttachBuffers(ERoute direction, int idx, int n, double** data, int) noexcept
{
  // nFrames is unused here; the host's double buffers are used in place. data is consumed only for
  // connected channels, one pointer each.
  if (!data)
    return;
  const auto [begin, end] = ChannelRange(direction, idx, n);
  for (int i = begin; i < end; ++i)
    if (IChannelData* channel = Channel(direction, i); channel->mConnected)
      *channel->mData = *data++;
}

bool IPlugProcessor::AttachBuffers(ERoute direction, int idx, int n, float** data, int nFrames) noexcept
{
  // Refused when FramesFit rejects nFrames, since the float path goes through scratch buffers of
  // the block size.
  if (!data || !FramesFit(nFrames))
    return false;
  const auto [begin, end] = ChannelRange(direction, idx, n);
  for (int i = begin; i < end; ++i)
  {
    IChannelData* channel = Channel(direction, i);
    if (!channel->mConnected)
      continue;
    // Outputs keep the host pointer for OutputScratchToHost. Inputs are converted into scratch
    // now, and a null host input leaves scratch as it was.
    float* host = *data++;
    double* scratch = channel->mScratchBuf.Get();
    *channel->mData = scratch;
    if (direction == kOutput)
      channel->mIncomingData = host;
    else if (host)
      std::copy_n(host, nFrames, scratch);
  }
  return true;
}

bool IPlugProcessor::ProcessBuffers(double, int nFrames) noexcept
{
  // The double argument only selects the overload; its value is unused.
  if (!FramesFit(nFrames))
    return false;
  ProcessBlock(mScratchData[kInput].Get(), mScratchData[kOutput].Get(), nFrames);
  return true;
}

bool IPlugProcessor::ProcessBuffers(float, int nFrames) noexcept
{
  // Processing runs on the slot arrays, then the output scratch is written over the host's float
  // buffers.
  if (!ProcessBuffers(0., nFrames))
    return false;
  OutputScratchToHost(nFrames, false);
  return true;
}

bool IPlugProcessor::ProcessBuffersAccumulating(int nFrames) noexcept
{
  if (!ProcessBuffers(0., nFrames))
    return false;
  // As the float overload, but adds into the host's buffers instead of overwriting them.
  OutputScratchToHost(nFrames, true);
  return true;
}

bool IPlugProcessor::PassThroughBuffers(double, int nFrames) noexcept
{
  if (!FramesFit(nFrames))
    return false;
  CopyOrSilence(mScratchData[kInput].Get(), MaxNChannels(kInput), mScratchData[kOutput].Get(),
                MaxNChannels(kOutput), nFrames);
  return true;
}

bool IPlugProcessor::PassThroughBuffers(float, int nFrames) noexcept
{
  if (!PassThroughBuffers(0., nFrames))
    return false;
  OutputScratchToHost(nFrames, false);
  return true;
}

void IPlugProcessor::OutputScratchToHost(int nFrames, bool accumulate) noexcept
{
  for (int i = 0; i < MaxNChannels(kOutput); ++i)
  {
    IChannelData* channel = Channel(kOutput, i);
    float* host = channel->mIncomingData;
    const double* scratch = channel->mScratchBuf.Get();
    // Skips channels that are disconnected, have no host buffer or have no scratch buffer. The
    // last case arises when the block size is 0.
    if (!channel->mConnected || !host || !scratch)
      continue;
    if (accumulate)
      for (int s = 0; s < nFrames; ++s)
        host[s] += static_cast<float>(scratch[s]);
    else
      for (int s = 0; s < nFrames; ++s)
        host[s] = static_cast<float>(scratch[s]);
  }
}

void IPlugProcessor::ZeroScratchBuffers() noexcept
{
  // Clears mBlockSize frames of every scratch buffer in both directions.
  for (ERoute direction : {kInput, kOutput})
    for (int i = 0; i < MaxNChannels(direction); ++i)
      if (double* scratch = Channel(direction, i)->mScratchBuf.Get())
        std::fill_n(scratch, mBlockSize, 0.);
}

// Outside blocks

bool IPlugProcessor::SetBlockSize(int blockSize)
{
  // An unchanged size returns true without touching the buffers, so their contents survive.
  if (blockSize == mBlockSize)
    return true;
  if (blockSize < 0)
    return false;
  // On failure the old size is restored and mBlockSize stays as it was.
  if (!ResizeScratch(blockSize))
  {
    ResizeScratch(mBlockSize); // shrinking back never fails
    return false;
  }
  mBlockSize = blockSize;
  return true;
}

bool IPlugProcessor::ResizeScratch(int blockSize)
{
  for (ERoute direction : {kInput, kOutput})
    for (int i = 0; i < MaxNChannels(direction); ++i)
    {
      IChannelData* channel = Channel(direction, i);
      double* scratch = channel->mScratchBuf.Resize(blockSize);
      // A null buffer is a failure only for a non-zero size; zero frames are then filled, which
      // writes nothing.
      if (!scratch && blockSize > 0)
        return false;
      std::fill_n(scratch, blockSize, 0.);
      // The buffer may have moved: keep unconnected slots on it.
      if (!channel->mConnected)
        *channel->mData = channel->mScratchBuf.Get();
    }
  return true;
}
} // namespace iplug
