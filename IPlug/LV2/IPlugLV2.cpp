/*
 * Implements the LV2 instance: the constructor sizes the port pointer tables from the port layout,
 * maps the state URIDs, fixes the sample rate and slice size and connects the configuration's
 * channels. The host then connects ports, activates and calls Run, which turns moved control
 * values into host parameter sets, writes the latency and, only when every audio port is
 * connected, processes the frames in slices. mLastControlValues, filled by SyncControlValues and
 * updated by ApplyControlChanges, is what decides whether a control moved. State passes to and
 * from the host as one atom:Chunk property through Save and Restore, which catch every exception.
 */
#include "IPlugLV2.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "LV2Features.h"

namespace iplug
{
namespace
{
IPlugLV2* FromHandle(LV2_Handle handle) noexcept
{
  return static_cast<IPlugLV2*>(handle);
}
} // namespace

IPlugLV2::IPlugLV2(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPILV2), IPlugProcessor(config, kAPILV2), mIOConfigIdx(info.mIOConfigIdx),
      mPorts(GetIOConfig(info.mIOConfigIdx), config.nParams), mAudioIn(static_cast<size_t>(mPorts.NInputs())),
      mAudioOut(static_cast<size_t>(mPorts.NOutputs())), mControls(static_cast<size_t>(mPorts.NParams())),
      mLastControlValues(static_cast<size_t>(mPorts.NParams())), mInSlice(mAudioIn.size()),
      mOutSlice(mAudioOut.size())
{
  // The size given leaves room for the URI, the seven characters of "#state" and one more byte; a
  // 20-character URI gives 28.
  mStateKey.SetFormatted(static_cast<int>(std::strlen(info.mPluginURI)) + 8, "%s#state", info.mPluginURI);
  MapURIDs(info.mFeatures);
  ChangeSampleRate(info.mSampleRate);
  // ProcessAudio reads this back through BlockSize() to cut each run into slices.
  SetBlockSize(MAX_SLICE);
  ConnectChannels();
}

void IPlugLV2::MapURIDs(const LV2_Feature* const* features)
{
  // Without the host's URID map both URIDs stay 0, which SaveToHost and RestoreFromHost report as
  // ERR_NO_FEATURE.
  if (const auto* map = static_cast<const LV2_URID_Map*>(LV2Features::Find(features, LV2_URID__map)))
  {
    mStateKeyURID = map->map(map->handle, mStateKey.Get());
    mChunkURID = map->map(map->handle, LV2_ATOM__Chunk);
  }
}

// The configuration's channels are connected for good; the effect's other channels read silence
// and write into scratch, as in an Audio Unit host that connects fewer channels.
void IPlugLV2::ConnectChannels()
{
  // Every channel is first marked unconnected and only then are the configuration's channels
  // marked connected; the later calls override the earlier ones for those channels.
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), false);
  SetChannelConnections(kInput, 0, mPorts.NInputs(), true);
  SetChannelConnections(kOutput, 0, mPorts.NOutputs(), true);
}

void IPlugLV2::SyncControlValues()
{
  // Without this, every entry stays 0, so a control port already at a non-zero parameter value
  // would look moved on the first Run and send a host set.
  for (int i = 0; i < mPorts.NParams(); ++i)
    if (const IParam* param = ParamAt(i))
      mLastControlValues[static_cast<size_t>(i)] = static_cast<float>(param->CurrentValue());
}

// [audio thread] no allocation, no lock
void IPlugLV2::ConnectPort(LV2_Handle handle, uint32_t port, void* data) noexcept
{
  IPlugLV2* plug = FromHandle(handle);
  int idx = 0;
  // Kind writes into idx the port's position within its own table, which selects the slot below;
  // an unknown port is ignored.
  switch (plug->mPorts.Kind(port, idx))
  {
  case LV2PortLayout::kAudioIn:
    plug->mAudioIn[static_cast<size_t>(idx)] = static_cast<float*>(data);
    break;
  case LV2PortLayout::kAudioOut:
    plug->mAudioOut[static_cast<size_t>(idx)] = static_cast<float*>(data);
    break;
  case LV2PortLayout::kControlIn:
    plug->mControls[static_cast<size_t>(idx)] = static_cast<const float*>(data);
    break;
  case LV2PortLayout::kLatencyOut:
    plug->mLatencyOut = static_cast<float*>(data);
    break;
  case LV2PortLayout::kNoPort:
    break;
  }
}

// As an Audio Unit's initialisation: every parameter notified, then the effect activated.
void IPlugLV2::Activate(LV2_Handle handle) noexcept
{
  IPlugLV2* plug = FromHandle(handle);
  // Parameters are notified before activation, so the effect activates with its current values.
  plug->OnParamReset(EParamSource::kReset);
  plug->OnActivate(true);
}

// [audio thread] no allocation, no lock
void IPlugLV2::Run(LV2_Handle handle, uint32_t nFrames) noexcept
{
  IPlugLV2* plug = FromHandle(handle);
  // Controls are applied before processing, so this run's audio already uses the new values.
  plug->ApplyControlChanges();
  if (plug->mLatencyOut)
    *plug->mLatencyOut = static_cast<float>(plug->Latency());
  // With any audio port still null the audio is skipped, while controls and latency are still
  // handled.
  if (plug->AudioPortsConnected())
    plug->ProcessAudio(nFrames);
}

void IPlugLV2::Deactivate(LV2_Handle handle) noexcept
{
  FromHandle(handle)->OnActivate(false);
}

void IPlugLV2::Cleanup(LV2_Handle handle) noexcept
{
  delete FromHandle(handle);
}

const void* IPlugLV2::ExtensionData(const char* uri) noexcept
{
  // One static interface serves every instance; Save and Restore find their instance through the
  // handle.
  static const LV2_State_Interface STATE{Save, Restore};
  return uri && std::strcmp(uri, LV2_STATE__interface) == 0 ? &STATE : nullptr;
}

// A control that moved is a host set: stored, queued for the editor and passed to the effect. A
// value that is not finite is ignored, as the Audio Unit refuses it.
void IPlugLV2::ApplyControlChanges() noexcept
{
  for (int i = 0; i < mPorts.NParams(); ++i)
  {
    const float* port = mControls[static_cast<size_t>(i)];
    float& last = mLastControlValues[static_cast<size_t>(i)];
    // A NaN fails both tests: it is not equal to last, and isfinite then drops it; since last is
    // only updated for accepted values, the old value returning counts as no change.
    if (!port || *port == last || !std::isfinite(*port))
      continue;
    last = *port;
    // The value is stored before the editor and the effect are told, so both read the new value.
    ParamAt(i)->StoreValue(last);
    SendParameterValueFromAPI(i, last, false);
    OnParamChange(i, EParamSource::kHost, -1);
  }
}

// The host's buffers go straight into the processor frame, MAX_SLICE frames at a time; they may be
// the same buffers (in place), which the frame's float conversion allows.
void IPlugLV2::ProcessAudio(uint32_t nFrames) noexcept
{
  for (uint32_t done = 0; done < nFrames;)
  {
    // With nFrames 2500 and a block size of 1024 the slices are 1024, 1024 and 452 frames.
    const int n = static_cast<int>(std::min<uint32_t>(nFrames - done, static_cast<uint32_t>(BlockSize())));
    // Each host pointer is advanced by the frames already done, so the slice starts at the right
    // frame.
    for (size_t c = 0; c < mAudioIn.size(); ++c)
      mInSlice[c] = mAudioIn[c] + done;
    for (size_t c = 0; c < mAudioOut.size(); ++c)
      mOutSlice[c] = mAudioOut[c] + done;
    AttachBuffers(kInput, 0, mPorts.NInputs(), mInSlice.data(), n);
    AttachBuffers(kOutput, 0, mPorts.NOutputs(), mOutSlice.data(), n);
    ProcessBuffers(0.f, n);
    done += static_cast<uint32_t>(n);
  }
}

bool IPlugLV2::AudioPortsConnected() const noexcept
{
  const auto connected = [](const std::vector<float*>& ports)
  { return std::all_of(ports.begin(), ports.end(), [](const float* p) { return p != nullptr; }); };
  return connected(mAudioIn) && connected(mAudioOut);
}

LV2_State_Status IPlugLV2::SaveToHost(LV2_State_Store_Function store, LV2_State_Handle stateHandle) const
{
  if (!mStateKeyURID || !mChunkURID)
    return LV2_STATE_ERR_NO_FEATURE;
  IByteChunk chunk;
  // An empty chunk counts as failure, so nothing is ever stored empty.
  if (!SerializeState(chunk) || chunk.Size() == 0)
    return LV2_STATE_ERR_UNKNOWN;
  // POD and PORTABLE tell the host the bytes may be copied as they are and carried to another
  // machine.
  return store(stateHandle, mStateKeyURID, chunk.GetData(), static_cast<size_t>(chunk.Size()), mChunkURID,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status IPlugLV2::RestoreFromHost(LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle)
{
  if (!mStateKeyURID || !mChunkURID)
    return LV2_STATE_ERR_NO_FEATURE;
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* data = retrieve(stateHandle, mStateKeyURID, &size, &type, &flags);
  if (!data)
    return LV2_STATE_ERR_NO_PROPERTY;
  // A property under this key of another type is refused before any bytes are read.
  if (type != mChunkURID)
    return LV2_STATE_ERR_BAD_TYPE;
  IByteChunk chunk;
  // IByteChunk sizes are int, so a larger property is refused rather than truncated.
  if (size > static_cast<size_t>(INT_MAX) || chunk.AppendBytes(data, static_cast<int>(size)) < 0)
    return LV2_STATE_ERR_NO_SPACE;
  // RestoreState checks the whole chunk before changing anything, so a refusal leaves every
  // parameter as it was.
  if (!IPluginBase::RestoreState(chunk))
    return LV2_STATE_ERR_UNKNOWN;
  // Called only after a successful restore.
  OnRestoreState();
  return LV2_STATE_SUCCESS;
}

LV2_State_Status IPlugLV2::Save(LV2_Handle handle, LV2_State_Store_Function store,
                                LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const*) noexcept
{
  try
  {
    // A host that passes no store function gets ERR_UNKNOWN.
    return store ? FromHandle(handle)->SaveToHost(store, stateHandle) : LV2_STATE_ERR_UNKNOWN;
  }
  catch (...)
  {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status IPlugLV2::Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                                   LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const*) noexcept
{
  try
  {
    return retrieve ? FromHandle(handle)->RestoreFromHost(retrieve, stateHandle) : LV2_STATE_ERR_UNKNOWN;
  }
  catch (...)
  {
    return LV2_STATE_ERR_UNKNOWN;
  }
}
} // namespace iplug
