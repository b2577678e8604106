/*
 * Sits between host, audio processor and editor. Host or processor values go onto queues with
 * TryPush and are drained on the main thread by the timer, which forwards them to the editor only
 * while a UI exists and then calls OnIdle. Editor changes take the opposite path: store the value,
 * tell the host, then notify the plug-in.
 */
#include "IPlugAPIBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "IPlugUtilities.h"

namespace iplug
{
IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI) : IPluginBase(config, plugAPI)
{
  SetEditorSize(config.plugWidth, config.plugHeight);
  // Orders each pair, so a minimum width of 800 and a maximum of 400 give 400..800.
  SetSizeConstraints(std::min(config.plugMinWidth, config.plugMaxWidth),
                     std::max(config.plugMinWidth, config.plugMaxWidth),
                     std::min(config.plugMinHeight, config.plugMaxHeight),
                     std::max(config.plugMinHeight, config.plugMaxHeight));
}

IPlugAPIBase::~IPlugAPIBase()
{
  // No tick may reach the queues while they are being freed.
  mTimer.reset();
}

// Host queries

bool IPlugAPIBase::CompareState(const unsigned char* incomingState, int startIdx) const
{
  // startIdx counts doubles, not bytes.
  if (!incomingState || startIdx < 0)
    return false;
  for (int i = 0; i < ParamCount(); ++i)
  {
    double stored = 0.;
    // memcpy reads a double at any alignment.
    std::memcpy(&stored, incomingState + (static_cast<size_t>(startIdx) + i) * sizeof(double),
                sizeof(double));
    // Rounds to float before comparing with a 1e-5 tolerance; a stored NaN fails the test.
    const double current = static_cast<float>(ParamAt(i)->CurrentValue());
    if (!(std::fabs(current - stored) < 1e-5))
      return false;
  }
  return true;
}

void IPlugAPIBase::OnHostRequestingImportantParameters(int count, WDL_TypedBuf<int>& results)
{
  // Example: with 10 parameters, count 4 adds 0..3, while count 10 adds nothing.
  if (count >= ParamCount())
    return;
  for (int i = 0; i < count; ++i)
    results.Add(i);
}

void IPlugAPIBase::SetHost(const char* hostName, int version)
{
  char lowerCase[MAX_HOST_NAME_LEN];
  CopyTruncated(lowerCase, sizeof(lowerCase), hostName);
  for (char* c = lowerCase; *c; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  mHost = LookUpHost(lowerCase);
  mHostVersion = version;
  // Host-specific setup runs before the identification callback.
  HostSpecificInit();
  OnHostIdentified();
}

// Host → plug-in → editor

void IPlugAPIBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized)
{
  const IParam* param = ParamAt(paramIdx);
  if (!param)
    return;
  if (normalized)
    value = param->RealFromNormalised(value);
  // Queued, in real units, for the timer to forward to the editor.
  mParamChangeFromProcessor.TryPush(ParamTuple{paramIdx, value});
}

void IPlugAPIBase::CreateTimer()
{
  mTimer.reset(); // the old one stops before the new one starts
  mTimer = Timer::Create([this](Timer& timer) { OnTimer(timer); }, IDLE_TIMER_RATE);
}

void IPlugAPIBase::OnTimer(Timer&)
{
  // Without a UI, queued items stay pending, but OnIdle still runs.
  if (mHasUI)
  {
    // Bounded by what is pending now, so a producer that never pauses cannot hold the main thread.
    ParamTuple change;
    for (size_t n = mParamChangeFromProcessor.PendingCount(); n && mParamChangeFromProcessor.TryPop(change);
         --n)
      SendParameterValueFromDelegate(change.mIdx, change.mValue, false);

    IMidiMsg msg;
    for (size_t n = mMidiMsgsFromProcessor.PendingCount(); n && mMidiMsgsFromProcessor.TryPop(msg); --n)
      SendMidiMsgFromDelegate(msg);

    // Pops into the member record mSysexBuf rather than into a local.
    for (size_t n = mSysExDataFromProcessor.PendingCount(); n && mSysExDataFromProcessor.TryPop(mSysexBuf);
         --n)
      SendSysexMsgFromDelegate(ISysEx(mSysexBuf.mOffset, mSysexBuf.mData, mSysexBuf.mSize));
  }
  OnIdle();
}

// Editor → plug-in → host

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* param = ParamAt(paramIdx);
  if (!param)
    return;
  // Example: 0..10 stepped, 0.34 stores 3, while the host is told 0.34 as given.
  param->StoreNormalised(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  // −1 stands for no sample offset.
  OnParamChange(paramIdx, EParamSource::kEditor, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // Checked here too, so OnParamChangeUI never runs for a bad index.
  if (!ParamAt(paramIdx))
    return;
  SetParameterValue(paramIdx, normalizedValue);
  OnParamChangeUI(paramIdx, EParamSource::kEditor);
}

void IPlugAPIBase::DirtyParametersFromUI()
{
  for (int i = 0; i < ParamCount(); ++i)
    InformHostOfParamChange(i, ParamAt(i)->CurrentNormalised());
}

bool IPlugAPIBase::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize)
{
  // Without a platform resize, reports success without resizing.
  return needsPlatformResize ? EditorResize(viewWidth, viewHeight) : true;
}

void IPlugAPIBase::DeferSysexMsg(const ISysEx& msg)
{
  // A message that does not fit the fixed record is dropped rather than cut or overrun.
  if (msg.mSize < 0 || msg.mSize > MAX_SYSEX_SIZE)
    return;
  SysExData data;
  data.mOffset = msg.mOffset;
  data.mSize = msg.mSize;
  // An empty message records only its offset and size.
  if (msg.mData && msg.mSize > 0)
    std::memcpy(data.mData, msg.mData, static_cast<size_t>(msg.mSize));
  mSysExDataFromEditor.TryPush(data);
}
} // namespace iplug
