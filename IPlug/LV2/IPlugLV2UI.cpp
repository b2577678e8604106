/*
 * Implements the LV2 editor instance: the constructor keeps the host's write function and
 * controller, picks the optional touch and resize features out of the feature list, opens the
 * bundle at the host's path and creates the editor's timer. Values come in through PortEvent as
 * host sets and go out through InformHostOfParamChange as one float written to the parameter's
 * control port, between touch gestures when the host offers them. Idle pumps the main run loop
 * once without waiting and reports whether the editor is still open; Cleanup closes the window
 * before deleting the instance.
 */
#include "IPlugLV2UI.h"

#include <CoreFoundation/CFRunLoop.h>
#include <CoreFoundation/CFURL.h>

#include <cmath>
#include <cstring>

#include "LV2Features.h"

namespace iplug
{
namespace
{
IPlugLV2UI* FromHandle(LV2UI_Handle handle) noexcept
{
  return static_cast<IPlugLV2UI*>(handle);
}

CFBundleRef OpenBundle(const char* path)
{
  // A null or empty path gives no bundle, and the destructor then releases nothing.
  if (!path || !*path)
    return nullptr;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(std::strlen(path)), true);
  if (!url)
    return nullptr;
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  // The URL is released once the bundle exists; the bundle stays with the instance until the
  // destructor.
  CFRelease(url);
  return bundle;
}
} // namespace

IPlugLV2UI::IPlugLV2UI(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPILV2), IPlugProcessor(config, kAPILV2),
      mPorts(GetIOConfig(info.mIOConfigIdx), config.nParams), mWrite(info.mWrite),
      mController(info.mController),
      mTouch(static_cast<const LV2UI_Touch*>(LV2Features::Find(info.mFeatures, LV2_UI__touch))),
      mResize(static_cast<const LV2UI_Resize*>(LV2Features::Find(info.mFeatures, LV2_UI__resize))),
      mBundle(OpenBundle(info.mBundlePath))
{
  CreateTimer();
}

IPlugLV2UI::~IPlugLV2UI()
{
  if (mBundle)
    CFRelease(mBundle);
}

void IPlugLV2UI::Cleanup(LV2UI_Handle handle) noexcept
{
  IPlugLV2UI* plug = FromHandle(handle);
  try
  {
    // An exception while closing is swallowed so the instance is still deleted.
    plug->CloseWindow();
  }
  catch (...)
  {
  }
  delete plug;
}

// A host set, as the plug-in takes one from its control port: stored, passed to the effect and queued
// for the editor, which shows it at the next tick.
void IPlugLV2UI::PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
                           const void* buffer) noexcept
{
  IPlugLV2UI* plug = FromHandle(handle);
  int paramIdx = 0;
  // Only format 0 with exactly one float is accepted; a buffer of 8 bytes, or a port that is not a
  // control input, is ignored.
  if (!plug || format != 0 || bufferSize != sizeof(float) || !buffer ||
      plug->mPorts.Kind(port, paramIdx) != LV2PortLayout::kControlIn || !plug->ParamAt(paramIdx))
    return;
  float value = 0.f;
  // Copying the bytes avoids assuming the host's buffer is aligned for a float.
  std::memcpy(&value, buffer, sizeof(value));
  if (!std::isfinite(value))
    return;
  plug->ParamAt(paramIdx)->StoreValue(value);
  plug->SendParameterValueFromAPI(paramIdx, value, false);
  plug->OnParamChange(paramIdx, EParamSource::kHost, -1);
}

const void* IPlugLV2UI::ExtensionData(const char* uri) noexcept
{
  static const LV2UI_Idle_Interface IDLE{Idle};
  return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &IDLE : nullptr;
}

int IPlugLV2UI::Idle(LV2UI_Handle handle) noexcept
{
  try
  {
    // A zero timeout handles what is already pending and returns without blocking the host's UI
    // thread.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0., false);
  }
  catch (...)
  {
  }
  // 0 while the editor exists, 1 once it has closed.
  return FromHandle(handle)->GetUI() ? 0 : 1;
}

void IPlugLV2UI::BeginInformHostOfParamChange(int paramIdx)
{
  Touch(paramIdx, true);
}

void IPlugLV2UI::EndInformHostOfParamChange(int paramIdx)
{
  Touch(paramIdx, false);
}

void IPlugLV2UI::InformHostOfParamChange(int paramIdx, double /*normalizedValue*/)
{
  const IParam* param = ParamAt(paramIdx);
  if (!param || !mWrite)
    return;
  // The parameter's current value in its own units is sent, the same form PortEvent reads, rather
  // than the normalised value.
  const float value = static_cast<float>(param->CurrentValue());
  mWrite(mController, mPorts.ControlPort(paramIdx), sizeof(value), 0, &value);
}

bool IPlugLV2UI::EditorResize(int viewWidth, int viewHeight)
{
  if (mResize)
    mResize->ui_resize(mResize->handle, viewWidth, viewHeight);
  // True even without the resize feature, since the editor resizes its own window.
  return true;
}

void IPlugLV2UI::Touch(int paramIdx, bool grabbed)
{
  if (mTouch && ParamAt(paramIdx))
    mTouch->touch(mTouch->handle, mPorts.ControlPort(paramIdx), grabbed);
}
} // namespace iplug
