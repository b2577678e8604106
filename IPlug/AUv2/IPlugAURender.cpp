// Render and buses: host channel counts per bus, stream formats, input connections, the render call
// with its host callbacks, and MIDI output.

#include "IPlugAU.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace iplug
{
namespace
{
// The most buffers one input bus can be pulled into.
constexpr int MAX_PULL_BUFFERS = 128;
// The largest packet list SendMidiMsgs and SendSysEx will build; a list that would need more is
// refused rather than allocated.
constexpr size_t MAX_MIDI_PACKET_LIST_SIZE = 65536;
// The longest slice a host may ask for: about 20 s at 48 kHz, far beyond any host's, while the
// scratch buffers it sizes stay small enough to be written through without exhausting memory.
constexpr UInt32 MAX_FRAMES_PER_SLICE = 1u << 20;

// An AudioBufferList with room for MAX_PULL_BUFFERS buffers, on the stack of the render call.
struct PullList
{
  // Mirrors AudioBufferList's leading buffer count, so the host and upstream units read this many
  // entries of mBuffers.
  UInt32 mNumberBuffers;
  // A fixed array on the stack, so pulling an input bus needs no allocation on the audio thread.
  AudioBuffer mBuffers[MAX_PULL_BUFFERS];

  // The cast is sound only because the count and the buffer array sit at the same offsets as in
  // AudioBufferList, as the static_assert below checks.
  AudioBufferList* AsList() { return reinterpret_cast<AudioBufferList*>(this); }
};
// If mBuffers started anywhere else, a callee would read its buffers from the wrong bytes of the
// struct.
static_assert(offsetof(PullList, mBuffers) == offsetof(AudioBufferList, mBuffers), "PullList layout");

// The layout tags for a bus of n channels, in the order hosts are offered them.
int TagsForChannelCount(int n, AudioChannelLayoutTag* tags)
{
  // Copies the list into the caller's array and returns its length; callers must give room for
  // three tags, the longest list below (cases 4 and 7).
  const auto put = [tags](std::initializer_list<AudioChannelLayoutTag> list)
  {
    std::copy(list.begin(), list.end(), tags);
    return static_cast<int>(list.size());
  };
  // The tags that carry a count take it in their low bits, so for 10 channels the default case
  // yields DiscreteInOrder | 10.
  const auto count = static_cast<AudioChannelLayoutTag>(n);
  switch (n)
  {
  case 0:
    return put({kAudioChannelLayoutTag_UseChannelDescriptions});
  case 1:
    return put({kAudioChannelLayoutTag_Mono});
  case 2:
    return put({kAudioChannelLayoutTag_Stereo});
  case 3:
    return put({kAudioChannelLayoutTag_MPEG_3_0_A});
  case 4:
    // Four channels are offered as quad first, then as first-order B-format, then as the ambisonic
    // layout tagged with the count.
    return put({kAudioChannelLayoutTag_Quadraphonic, kAudioChannelLayoutTag_Ambisonic_B_Format,
                kAudioChannelLayoutTag_HOA_ACN_SN3D | count});
  case 5:
    return put({kAudioChannelLayoutTag_AudioUnit_5_0});
  case 6:
    return put({kAudioChannelLayoutTag_AudioUnit_5_1, kAudioChannelLayoutTag_AudioUnit_6_0});
  case 7:
    return put({kAudioChannelLayoutTag_AudioUnit_6_1, kAudioChannelLayoutTag_AudioUnit_7_0,
                kAudioChannelLayoutTag_AudioUnit_7_0_Front});
  case 8:
    return put({kAudioChannelLayoutTag_AudioUnit_7_1, kAudioChannelLayoutTag_AudioUnit_7_1_Front});
  // 9 and 16 channels are offered only as the ambisonic layout, tagged with the count as for 4.
  case 9:
  case 16:
    return put({kAudioChannelLayoutTag_HOA_ACN_SN3D | count});
  default:
    // A negative count puts no tags and returns 0; any count above 8 other than 9 and 16 gets a
    // discrete layout.
    return n > 0 ? put({kAudioChannelLayoutTag_DiscreteInOrder | count}) : 0; // a wildcard has no layout
  }
}

// Writes one packet at `packet` and returns where the next one starts. Packets follow each other
// without padding on Intel, so they are written byte-wise rather than through a misaligned MIDIPacket.
Byte* WritePacket(Byte* packet, MIDITimeStamp time, const Byte* data, UInt16 length)
{
  // Each field is copied to its offset inside MIDIPacket, so the packet can start at any byte.
  std::memcpy(packet + offsetof(MIDIPacket, timeStamp), &time, sizeof(time));
  std::memcpy(packet + offsetof(MIDIPacket, length), &length, sizeof(length));
  std::memcpy(packet + offsetof(MIDIPacket, data), data, length);
  // The next packet starts right after this one's data, e.g. 10 bytes past the data offset for a
  // 10-byte packet.
  Byte* next = packet + offsetof(MIDIPacket, data) + length;
#if defined(__arm__) || defined(__aarch64__)
  // On ARM the start is rounded up to a multiple of 4: an address ending in 10 becomes 12, while
  // one ending in 12 stays put.
  next = reinterpret_cast<Byte*>((reinterpret_cast<uintptr_t>(next) + 3) & ~uintptr_t{3});
#endif
  return next;
}

// The formats the unit renders: 32-bit floats, one buffer per channel.
bool IsRenderableFormat(const AudioStreamBasicDescription& format)
{
  // A mono stream counts as one buffer per channel whether or not it sets the non-interleaved
  // flag.
  const bool oneBufferPerChannel =
      (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) || format.mChannelsPerFrame == 1;
  // Only little-endian 32-bit float linear PCM passes; integer or 64-bit formats are refused.
  return format.mFormatID == kAudioFormatLinearPCM && (format.mFormatFlags & kAudioFormatFlagIsFloat) &&
         !(format.mFormatFlags & kAudioFormatFlagIsBigEndian) && format.mBitsPerChannel == 32 &&
         oneBufferPerChannel;
}
} // namespace

// Channel counts and legal configurations.

int IPlugAU::NHostChannelsConnected(const WDL_PtrList<BusChannels>& buses, int excludeIdx)
{
  // Tells "no bus has a count yet" (returns -1) apart from counts that add up to zero (returns 0).
  bool anyKnown = false;
  int nChannels = 0;
  for (int i = 0; i < buses.GetSize(); ++i)
  {
    const BusChannels* bus = buses.Get(i);
    // Unset buses (negative count) and the excluded bus are skipped: counts {2, -1, 4} with
    // excludeIdx 2 give 2.
    if (i != excludeIdx && bus->mNHostChannels >= 0)
    {
      nChannels += bus->mNHostChannels;
      anyKnown = true;
    }
  }
  return anyKnown ? nChannels : -1;
}

// Both sides known and empty is accepted without asking LegalIO; an unknown side (-1) still goes
// to LegalIO.
bool IPlugAU::CheckLegalIO() const
{
  const int nIn = NHostChannelsConnected(mInBuses);
  const int nOut = NHostChannelsConnected(mOutBuses);
  return (nIn == 0 && nOut == 0) || LegalIO(nIn, nOut);
}

// Before Initialize the opposite direction stays open; afterwards it must fit what was agreed.
bool IPlugAU::CheckLegalIO(AudioUnitScope scope, int busIdx, int nChannels) const
{
  if (scope == kAudioUnitScope_Input)
  {
    // Other buses with no count add nothing, so with bus 0 at 2 channels, setting bus 1 to 2 asks
    // LegalIO about 4 inputs.
    const int nIn = nChannels + std::max(NHostChannelsConnected(mInBuses, busIdx), 0);
    // While inactive the outputs are passed as -1, so any output count is acceptable for this
    // input change.
    return LegalIO(nIn, mActive ? NHostChannelsConnected(mOutBuses) : -1);
  }
  const int nOut = nChannels + std::max(NHostChannelsConnected(mOutBuses, busIdx), 0);
  return LegalIO(mActive ? NHostChannelsConnected(mInBuses) : -1, nOut);
}

void IPlugAU::AssessInputConnections()
{
  // Every input channel is first marked unconnected, so a bus that lost its source leaves no
  // channel connected.
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  for (int i = 0; i < mInBuses.GetSize(); ++i)
  {
    BusChannels& bus = *mInBuses.Get(i);
    InputBusConnection& connection = *mInBusConnections.Get(i);
    // Fast dispatch is chosen only when both the proc and the instance storage are known; a unit
    // without them falls back to AudioUnitRender.
    if (connection.mUpstreamRenderProc && connection.mUpstreamStorage)
      connection.mInputType = kDirectFastProc;
    else if (connection.mUpstreamUnit)
      connection.mInputType = kDirectNoFastProc;
    else if (connection.mUpstreamRenderCallback.inputProc)
      connection.mInputType = kRenderCallback;
    else
      connection.mInputType = kNotConnected;

    bus.mConnected = connection.mInputType != kNotConnected;
    if (!bus.mConnected)
      continue;
    // A connected bus whose format was never set takes the plug's count for that bus.
    if (bus.mNHostChannels < 0)
      bus.mNHostChannels = bus.mNPlugChannels;
    // Plug channels beyond the host's count stay unconnected: with 4 plug channels and 2 host
    // channels, the first two connect and the last two do not.
    const int nConnected = std::min(bus.mNHostChannels, bus.mNPlugChannels);
    SetChannelConnections(kInput, bus.mPlugChannelStartIdx, nConnected, true);
    SetChannelConnections(kInput, bus.mPlugChannelStartIdx + nConnected, bus.mNPlugChannels - nConnected,
                          false);
  }
}

// The global scope resolves to the output buses; any other scope than input or output yields null.
IPlugAU::BusChannels* IPlugAU::GetBus(AudioUnitScope scope, AudioUnitElement busIdx) const
{
  // An index above INT_MAX would turn negative as an int, so it is refused here instead.
  if (busIdx > static_cast<AudioUnitElement>(INT_MAX))
    return nullptr;
  switch (scope)
  {
  case kAudioUnitScope_Global:
  case kAudioUnitScope_Output:
    return mOutBuses.Get(static_cast<int>(busIdx));
  case kAudioUnitScope_Input:
    return mInBuses.Get(static_cast<int>(busIdx));
  default:
    return nullptr;
  }
}

// Gathers every layout tag any IO config offers for this bus, once each, in first-seen order; tags
// may be null to learn the count before copying.
int IPlugAU::GetChannelLayoutTags(AudioUnitScope scope, AudioUnitElement busIdx,
                                  AudioChannelLayoutTag* tags) const
{
  if ((scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) ||
      busIdx > static_cast<UInt32>(INT_MAX))
    return 0;
  const ERoute direction = scope == kAudioUnitScope_Input ? kInput : kOutput;
  std::vector<AudioChannelLayoutTag> found;
  for (int c = 0; c < NIOConfigs(); ++c)
  {
    const IOConfig& config = *GetIOConfig(c);
    if (static_cast<int>(busIdx) >= config.NBuses(direction))
      continue;
    // Three is the longest list TagsForChannelCount writes.
    AudioChannelLayoutTag busTags[3];
    const int n = TagsForChannelCount(config.NChansOnBus(direction, static_cast<int>(busIdx)), busTags);
    for (int t = 0; t < n; ++t)
      if (std::find(found.begin(), found.end(), busTags[t]) == found.end())
        found.push_back(busTags[t]);
  }
  if (tags)
    std::copy(found.begin(), found.end(), tags);
  return static_cast<int>(found.size());
}

// Stream formats and connections (main thread, while not rendering).

AudioStreamBasicDescription IPlugAU::StreamFormat(const BusChannels& bus) const
{
  AudioStreamBasicDescription format{};
  format.mSampleRate = SampleRate();
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
  // Bytes per packet and per frame are one float because each non-interleaved buffer holds a
  // single channel.
  format.mBytesPerPacket = sizeof(float);
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = sizeof(float);
  // A bus whose host count is unset reports the plug's count.
  format.mChannelsPerFrame =
      static_cast<UInt32>(bus.mNHostChannels < 0 ? bus.mNPlugChannels : bus.mNHostChannels);
  format.mBitsPerChannel = 32;
  return format;
}

OSStatus IPlugAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement busIdx,
                                  const AudioStreamBasicDescription& format)
{
  BusChannels* bus = GetBus(scope, busIdx);
  if (!bus)
    return kAudioUnitErr_InvalidProperty;
  // The bus is judged as unset, so that its own old count does not rule the new one out; a refused
  // format leaves the old count in place.
  const int previous = bus->mNHostChannels;
  bus->mNHostChannels = 0;
  const bool accepted =
      format.mChannelsPerFrame > 0 && format.mChannelsPerFrame <= MAX_PULL_BUFFERS &&
      IsRenderableFormat(format) &&
      CheckLegalIO(scope, static_cast<int>(busIdx), static_cast<int>(format.mChannelsPerFrame));
  bus->mNHostChannels = accepted ? static_cast<int>(format.mChannelsPerFrame) : previous;
  // The sample rate follows only an accepted format, and a zero rate leaves it as it was.
  if (accepted && format.mSampleRate > 0.)
    ChangeSampleRate(format.mSampleRate);
  // Connections are reassessed even after a refusal, since the bus's count was restored.
  AssessInputConnections();
  return accepted ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidProperty};
}

OSStatus IPlugAU::MakeConnection(AudioUnitScope scope, const AudioUnitConnection& connection)
{
  // Only input buses can be connected, and destInputNumber must name one that exists.
  if ((scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) ||
      connection.destInputNumber >= static_cast<UInt32>(mInBusConnections.GetSize()))
    return kAudioUnitErr_InvalidProperty;
  if (connection.sourceAudioUnit && connection.sourceAudioUnit == mCI)
    return kAudioUnitErr_InvalidPropertyValue; // rendering would pull from itself for ever

  InputBusConnection& input = *mInBusConnections.Get(static_cast<int>(connection.destInputNumber));
  // Any earlier connection is cleared first, so a refused connection leaves the bus unconnected.
  input = InputBusConnection{};
  OSStatus result = noErr;
  // A null source unit only disconnects the bus.
  if (AudioUnit source = connection.sourceAudioUnit)
  {
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof(format);
    // The source's output format is applied to this input bus; if either reading or applying it
    // fails, the connection is refused.
    if (AudioUnitGetProperty(source, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                             connection.sourceOutputNumber, &format, &size) != noErr ||
        SetStreamFormat(kAudioUnitScope_Input, connection.destInputNumber, format) != noErr)
    {
      result = kAudioUnitErr_InvalidProperty;
    }
    else
    {
      input.mUpstreamUnit = source;
      input.mUpstreamBusIdx = static_cast<int>(connection.sourceOutputNumber);
      AURenderCallback renderProc = nullptr;
      size = sizeof(renderProc);
      // With the source's fast-dispatch render proc and storage cached, pulls skip
      // AudioUnitRender; without them the connection stays kDirectNoFastProc.
      if (AudioUnitGetProperty(source, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                               kAudioUnitRenderSelect, &renderProc, &size) == noErr &&
          renderProc)
      {
        input.mUpstreamRenderProc = renderProc;
        input.mUpstreamStorage = GetComponentInstanceStorage(source);
      }
    }
  }
  AssessInputConnections();
  return result;
}

OSStatus IPlugAU::SetRenderCallback(AudioUnitScope scope, AudioUnitElement busIdx,
                                    const AURenderCallbackStruct& callback)
{
  if (scope != kAudioUnitScope_Input || busIdx >= static_cast<UInt32>(mInBusConnections.GetSize()))
    return kAudioUnitErr_InvalidProperty;
  InputBusConnection& input = *mInBusConnections.Get(static_cast<int>(busIdx));
  // A render callback replaces any unit connection on the bus; a null inputProc just disconnects
  // it.
  input = InputBusConnection{};
  if (callback.inputProc)
    input.mUpstreamRenderCallback = callback;
  AssessInputConnections();
  return noErr;
}

OSStatus IPlugAU::SetMaxFramesPerSlice(UInt32 nFrames)
{
  // Zero frames and anything beyond MAX_FRAMES_PER_SLICE are refused before any buffer is resized.
  if (nFrames == 0 || nFrames > MAX_FRAMES_PER_SLICE)
    return kAudioUnitErr_InvalidPropertyValue;
  // Scratch first: a failure leaves the block size, and so every render bound, as it was.
  if (!ResizeScratchBuffers(static_cast<int>(nFrames)) || !SetBlockSize(static_cast<int>(nFrames)))
    return kAudio_MemFullError;
  // State is reset only after both the scratch and the block size have taken the new size.
  OnReset();
  return noErr;
}

bool IPlugAU::ResizeScratchBuffers(int blockSize)
{
  // Sizes are computed in long long so an overflow is caught: 1<<20 frames times 4096 channels
  // exceeds INT_MAX and is refused.
  const long long nIn = static_cast<long long>(blockSize) * MaxNChannels(kInput);
  const long long nOut = static_cast<long long>(blockSize) * MaxNChannels(kOutput);
  if (nIn > INT_MAX || nOut > INT_MAX)
    return false;
  float* in = mInScratchBuf.Resize(static_cast<int>(nIn));
  float* out = mOutScratchBuf.Resize(static_cast<int>(nOut));
  // A zero-size buffer may come back null and still counts as success.
  if ((nIn && !in) || (nOut && !out))
    return false;
  // Both buffers are zeroed so scratch lent to empty channels starts silent.
  std::fill_n(mInScratchBuf.Get(), nIn, 0.f);
  std::fill_n(mOutScratchBuf.Get(), nOut, 0.f);
  return true;
}

// Rendering. audio thread: no allocation, no lock

OSStatus IPlugAU::RenderProc(IPlugAU* plug, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp,
                             UInt32 outputBusIdx, UInt32 nFrames, AudioBufferList* bufferList) noexcept
{
  if (!timeStamp)
    return kAudioUnitErr_InvalidPropertyValue;
  // Stored before the checks; SendPacketList passes this time stamp to the host's MIDI callback.
  plug->mLastRenderTimeStamp = *timeStamp;
  if (const OSStatus status = plug->CheckRenderArguments(timeStamp, outputBusIdx, nFrames, bufferList))
    return status;

  plug->NotifyRender(kAudioUnitRenderAction_PreRender, timeStamp, outputBusIdx, nFrames, bufferList);
  // Several output buses rendered for one time stamp share one pull of the inputs.
  if (!plug->IsMidiEffect() && timeStamp->mSampleTime != plug->mLastRenderSampleTime)
  {
    // A failed pull returns before the sample time is recorded, so the next render for this time
    // pulls again; no PostRender notification is sent.
    if (const OSStatus status = plug->PullInputs(timeStamp, nFrames))
      return status;
    plug->mLastRenderSampleTime = timeStamp->mSampleTime;
  }
  const int busIdx = static_cast<int>(outputBusIdx);
  plug->ConnectOutputBus(busIdx, bufferList, nFrames);
  // Processing runs once per time stamp, on the last connected output bus, after every earlier bus
  // has attached its buffers; a MIDI effect processes on each call.
  if (busIdx == plug->LastConnectedOutputBus() || plug->IsMidiEffect())
    plug->RenderBlock(busIdx, nFrames);
  plug->NotifyRender(kAudioUnitRenderAction_PostRender, timeStamp, outputBusIdx, nFrames, bufferList);
  plug->OutputSysexFromEditor();
  return noErr;
}

// Everything a render call could get wrong is refused before any notification or buffer is touched.
OSStatus IPlugAU::CheckRenderArguments(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                                       const AudioBufferList* bufferList) const noexcept
{
  // nFrames may not exceed the block size, which bounds both scratch buffers.
  if (!(timeStamp->mFlags & kAudioTimeStampSampleTimeValid) || nFrames > static_cast<UInt32>(BlockSize()))
    return kAudioUnitErr_InvalidPropertyValue;
  const BusChannels* outBus = GetBus(kAudioUnitScope_Output, outputBusIdx);
  if (!outBus)
    return kAudioUnitErr_InvalidElement;
  // Fewer buffers than the bus has plug channels are allowed; more are refused.
  if (!bufferList || bufferList->mNumberBuffers > static_cast<UInt32>(outBus->mNPlugChannels))
    return kAudio_ParamError;
  for (UInt32 k = 0; k < bufferList->mNumberBuffers; ++k)
  {
    const AudioBuffer& buffer = bufferList->mBuffers[k];
    // A null buffer is allowed, since ConnectOutputBus lends it scratch; any other must hold
    // nFrames floats.
    if (buffer.mData && buffer.mDataByteSize < nFrames * sizeof(float))
      return kAudio_ParamError;
  }
  for (int i = 0; i < mInBuses.GetSize(); ++i)
  {
    const BusChannels* bus = mInBuses.Get(i);
    // A connected input whose host count exceeds its plug channels or the PullList capacity cannot
    // be pulled.
    if (bus->mConnected && bus->mNHostChannels > std::min(bus->mNPlugChannels, MAX_PULL_BUFFERS))
      return kAudioUnitErr_FormatNotSupported;
  }
  return noErr;
}

void IPlugAU::NotifyRender(AudioUnitRenderActionFlags action, const AudioTimeStamp* timeStamp,
                           UInt32 outputBusIdx, UInt32 nFrames, AudioBufferList* bufferList) noexcept
{
  for (int i = 0; i < mRenderNotify.GetSize(); ++i)
  {
    const AURenderCallbackStruct* notify = mRenderNotify.Get(i);
    // Each listener gets its own copy of the flags, so one listener's changes never reach the
    // next.
    AudioUnitRenderActionFlags flags = action;
    notify->inputProc(notify->inputProcRefCon, &flags, timeStamp, outputBusIdx, nFrames, bufferList);
  }
}

OSStatus IPlugAU::PullInputs(const AudioTimeStamp* timeStamp, UInt32 nFrames) noexcept
{
  for (int i = 0; i < mInBuses.GetSize(); ++i)
  {
    // The first bus that fails stops the pull and its status is returned.
    if (const OSStatus status = PullInputBus(i, timeStamp, nFrames))
      return status;
  }
  return noErr;
}

OSStatus IPlugAU::PullInputBus(int busIdx, const AudioTimeStamp* timeStamp, UInt32 nFrames) noexcept
{
  const BusChannels& bus = *mInBuses.Get(busIdx);
  const InputBusConnection& input = *mInBusConnections.Get(busIdx);
  if (!bus.mConnected || input.mInputType == kNotConnected)
    return noErr;

  const int nChannels = bus.mNHostChannels;
  PullList pull;
  // One buffer per host channel with null data, so an upstream unit supplies its own memory.
  pull.mNumberBuffers = static_cast<UInt32>(nChannels);
  for (int k = 0; k < nChannels; ++k)
    pull.mBuffers[k] = AudioBuffer{1, static_cast<UInt32>(nFrames * sizeof(float)), nullptr};

  AudioUnitRenderActionFlags flags = 0;
  OSStatus status = noErr;
  switch (input.mInputType)
  {
  case kDirectFastProc:
    status = input.mUpstreamRenderProc(input.mUpstreamStorage, &flags, timeStamp,
                                       static_cast<UInt32>(input.mUpstreamBusIdx), nFrames, pull.AsList());
    break;
  case kDirectNoFastProc:
    status = AudioUnitRender(input.mUpstreamUnit, &flags, timeStamp,
                             static_cast<UInt32>(input.mUpstreamBusIdx), nFrames, pull.AsList());
    break;
  case kRenderCallback:
    // A render callback is handed slices of the input scratch instead: bus start 2, k = 1 and 512
    // frames give offset 1536.
    for (int k = 0; k < nChannels; ++k)
      pull.mBuffers[k].mData =
          mInScratchBuf.Get() + static_cast<size_t>(bus.mPlugChannelStartIdx + k) * nFrames;
    status = input.mUpstreamRenderCallback.inputProc(input.mUpstreamRenderCallback.inputProcRefCon, &flags,
                                                     timeStamp, static_cast<UInt32>(busIdx), nFrames,
                                                     pull.AsList());
    break;
  case kNotConnected:
    break;
  }
  if (status != noErr)
    return status;

  float* channels[MAX_PULL_BUFFERS];
  for (int k = 0; k < nChannels; ++k)
  {
    const AudioBuffer& buffer = pull.mBuffers[k];
    // A channel left without data or too short fails the pull, rather than feeding processing an
    // unset pointer.
    if (!buffer.mData || buffer.mDataByteSize < nFrames * sizeof(float))
      return kAudio_ParamError; // the source left a channel without samples
    channels[k] = static_cast<float*>(buffer.mData);
  }
  // The pulled buffers become the bus's input channels for this block.
  AttachBuffers(kInput, bus.mPlugChannelStartIdx, nChannels, channels, static_cast<int>(nFrames));
  return noErr;
}

// The host's output buffers become the bus's channels; empty ones are lent the output scratch.
void IPlugAU::ConnectOutputBus(int busIdx, AudioBufferList* bufferList, UInt32 nFrames) noexcept
{
  BusChannels& bus = *mOutBuses.Get(busIdx);
  const int nBuffers = static_cast<int>(bufferList->mNumberBuffers);
  // Connections change only when the bus was unconnected or the host's buffer count differs from
  // its own.
  if (!bus.mConnected || bus.mNHostChannels != nBuffers)
  {
    // Only channels that receive a buffer are connected: a connected channel must never keep a
    // pointer from an earlier call.
    SetChannelConnections(kOutput, bus.mPlugChannelStartIdx, nBuffers, true);
    SetChannelConnections(kOutput, bus.mPlugChannelStartIdx + nBuffers, bus.mNPlugChannels - nBuffers, false);
    bus.mConnected = true;
  }
  float* channels[MAX_PULL_BUFFERS];
  for (int k = 0; k < nBuffers; ++k)
  {
    AudioBuffer& buffer = bufferList->mBuffers[k];
    if (!buffer.mData)
    {
      // An empty buffer is lent its channel's slice of the output scratch, written back into the
      // host's list so the host reads the result there.
      buffer.mData = mOutScratchBuf.Get() + static_cast<size_t>(bus.mPlugChannelStartIdx + k) * nFrames;
      buffer.mDataByteSize = static_cast<UInt32>(nFrames * sizeof(float));
    }
    channels[k] = static_cast<float*>(buffer.mData);
  }
  AttachBuffers(kOutput, bus.mPlugChannelStartIdx, nBuffers, channels, static_cast<int>(nFrames));
}

// The bus before the first unconnected one; the last bus when all are connected.
int IPlugAU::LastConnectedOutputBus() const noexcept
{
  // With bus 0 unconnected this returns -1, which no output bus index matches.
  for (int i = 0; i < mOutBuses.GetSize(); ++i)
  {
    if (!mOutBuses.Get(i)->mConnected)
      return i - 1;
  }
  return mOutBuses.GetSize() - 1;
}

void IPlugAU::RenderBlock(int outputBusIdx, UInt32 nFrames) noexcept
{
  // Buses after the one being rendered are marked unconnected before processing.
  const int nLaterBuses = mOutBuses.GetSize() - outputBusIdx - 1;
  if (nLaterBuses > 0)
    SetChannelConnections(kOutput, 2 * (outputBusIdx + 1), 2 * nLaterBuses, false);
  // A bypassed block passes the inputs through and skips both editor MIDI and the transport
  // update.
  if (IsBypassed())
  {
    PassThroughBuffers(0.f, static_cast<int>(nFrames));
    return;
  }
  IMidiMsg msg;
  // MIDI queued by the editor is drained before processing so it lands in this block.
  while (mMidiMsgsFromEditor.TryPop(msg))
    ProcessMidiMsg(msg);
  // The transport is refreshed before the buffers are processed, so processing sees this block's
  // musical time.
  PreProcess();
  ProcessBuffers(0.f, static_cast<int>(nFrames));
}

// The host's musical time for this block, all of it anew; a callback the host has not set leaves
// its fields at the defaults of TransportInfo.
void IPlugAU::PreProcess() noexcept
{
  TransportInfo transport;
  ReadBeatAndTempo(transport);
  ReadTransportState(transport);
  ReadMusicalTimeLocation(transport);
  UpdateTransport(transport);
}

void IPlugAU::ReadBeatAndTempo(TransportInfo& transport) const noexcept
{
  if (!mHostCallbacks.beatAndTempoProc)
    return;
  Float64 beat = -1.;
  Float64 tempo = 0.;
  mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, &beat, &tempo);
  // A tempo of zero or below falls back to 120, and a negative beat becomes -1.
  transport.mTempo = tempo > 0. ? tempo : 120.;
  transport.mPPQPos = beat >= 0. ? beat : -1.;
}

void IPlugAU::ReadTransportState(TransportInfo& transport) const noexcept
{
  if (!mHostCallbacks.transportStateProc)
    return;
  Boolean playing = false;
  Boolean changed = false;
  Boolean cycling = false;
  Float64 samplePos = -1.;
  Float64 cycleStart = -1.;
  Float64 cycleEnd = -1.;
  mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, &playing, &changed, &samplePos, &cycling,
                                    &cycleStart, &cycleEnd);
  transport.mTransportIsRunning = playing;
  transport.mTransportLoopEnabled = cycling;
  // Only positive positions pass: a position of exactly 0 is stored as -1, as are the cycle
  // bounds.
  transport.mSamplePos = samplePos > 0. ? samplePos : -1.;
  transport.mCycleStart = cycleStart > 0. ? cycleStart : -1.;
  transport.mCycleEnd = cycleEnd > 0. ? cycleEnd : -1.;
}

void IPlugAU::ReadMusicalTimeLocation(TransportInfo& transport) const noexcept
{
  if (!mHostCallbacks.musicalTimeLocationProc)
    return;
  UInt32 offsetToNextBeat = 0;
  Float32 numerator = 4.f;
  UInt32 denominator = 4;
  Float64 downBeat = -1.;
  mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, &offsetToNextBeat, &numerator,
                                         &denominator, &downBeat);
  // The numerator is truncated toward zero, so 6.0 gives 6.
  transport.mNumerator = static_cast<int>(numerator);
  transport.mDenominator = static_cast<int>(denominator);
  // As with the transport positions, a downbeat of 0 or below is stored as -1.
  transport.mLastBar = downBeat > 0. ? downBeat : -1.;
}

// MIDI output: packet lists handed to the host's MIDI output callback.

bool IPlugAU::SendMidiMsg(const IMidiMsg& msg)
{
  if (!mMidiCallback.midiOutputCallback)
    return false;
  // The list on the stack has room for one packet, enough for these three bytes.
  MIDIPacketList list;
  MIDIPacket* packet = MIDIPacketListInit(&list);
  const Byte bytes[3] = {msg.mStatus, msg.mData1, msg.mData2};
  // The message's sample offset becomes the packet's time stamp.
  MIDIPacketListAdd(&list, sizeof(list), packet, static_cast<MIDITimeStamp>(msg.mOffset), 3, bytes);
  return SendPacketList(&list);
}

bool IPlugAU::SendMidiMsgs(WDL_TypedBuf<IMidiMsg>& msgs)
{
  if (!mMidiCallback.midiOutputCallback)
    return false;
  // Each packet is budgeted its header, three data bytes and three bytes for ARM alignment
  // padding, e.g. ten messages need the list header plus ten times (header + 6).
  const size_t listSize = offsetof(MIDIPacketList, packet) +
                          static_cast<size_t>(msgs.GetSize()) * (offsetof(MIDIPacket, data) + 3 + 3);
  auto* list = static_cast<MIDIPacketList*>(
      mMidiPacketListBuf.Resize(static_cast<int>(std::max(listSize, sizeof(MIDIPacketList)))));
  if (!list || listSize > MAX_MIDI_PACKET_LIST_SIZE)
    return false;
  MIDIPacket* packet = MIDIPacketListInit(list);
  for (int i = 0; i < msgs.GetSize(); ++i)
  {
    const IMidiMsg& msg = msgs.Get()[i];
    const Byte bytes[3] = {msg.mStatus, msg.mData1, msg.mData2};
    packet = MIDIPacketListAdd(list, listSize, packet, static_cast<MIDITimeStamp>(msg.mOffset), 3, bytes);
    if (!packet)
      return false; // offsets out of order
  }
  return SendPacketList(list);
}

// The bytes go in packets of at most 256 bytes, all at the message's offset.
bool IPlugAU::SendSysEx(const ISysEx& sysex)
{
  if (!mMidiCallback.midiOutputCallback || sysex.mSize <= 0 || !sysex.mData)
    return false;
  constexpr int PACKET_BYTES = 256;
  // Rounds up: 600 bytes give 3 packets of 256, 256 and 88.
  const int nPackets = (sysex.mSize + PACKET_BYTES - 1) / PACKET_BYTES;
  // Each packet is budgeted its header plus 3 bytes of alignment padding, then the data itself
  // once.
  const size_t listSize = offsetof(MIDIPacketList, packet) +
                          static_cast<size_t>(nPackets) * (offsetof(MIDIPacket, data) + 3) +
                          static_cast<size_t>(sysex.mSize);
  if (listSize > MAX_MIDI_PACKET_LIST_SIZE)
    return false;
  auto* list = static_cast<MIDIPacketList*>(
      mMidiPacketListBuf.Resize(static_cast<int>(std::max(listSize, sizeof(MIDIPacketList)))));
  if (!list)
    return false;
  // Packets are written with WritePacket rather than MIDIPacketListAdd, so numPackets is counted
  // by hand below.
  Byte* packet = reinterpret_cast<Byte*>(MIDIPacketListInit(list));
  for (int offset = 0; offset < sysex.mSize; offset += PACKET_BYTES)
  {
    // Each packet takes 256 bytes; the last takes what remains.
    const auto n = static_cast<UInt16>(std::min(PACKET_BYTES, sysex.mSize - offset));
    packet = WritePacket(packet, static_cast<MIDITimeStamp>(sysex.mOffset), sysex.mData + offset, n);
    ++list->numPackets;
  }
  return SendPacketList(list);
}

bool IPlugAU::SendPacketList(const MIDIPacketList* list)
{
  // Output carries the latest render's time stamp and offset 0; success means the host returned
  // noErr.
  return mMidiCallback.midiOutputCallback(mMidiCallback.userData, &mLastRenderTimeStamp, 0, list) == noErr;
}

void IPlugAU::OutputSysexFromEditor() noexcept
{
  SysExData data;
  // Each queued sysex is sent as its own list after PostRender; a failed send is not retried.
  while (mSysExDataFromEditor.TryPop(data))
    SendSysEx(ISysEx(data.mOffset, data.mData, data.mSize));
}
} // namespace iplug
