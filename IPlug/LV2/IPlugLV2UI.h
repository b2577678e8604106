#pragma once

#include <CoreFoundation/CFBundle.h>
#include <lv2/ui/ui.h>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "InstanceInfo.h"
#include "LV2PortLayout.h"

namespace iplug
{
/** The editor of an LV2 plug-in, as the X11 UI a host embeds in its window. The effect's own class,
 *  compiled on this wrapper into a binary of its own, holds the parameters and lays out the editor;
 *  it processes no audio and never reaches into the plug-in instance, which may live in another
 *  process. The host sets values through port events; the user's changes go back through the host's
 *  write function, between touch gestures where the host offers them. Frames are drawn on the main
 *  run loop, which the host's idle calls pump.
 *
 *  Resources are found through the bundle the host names, registered as a bundle of the effect's
 *  identifier for the editor's life. [main thread]: LV2 calls every UI function on the host's UI
 *  thread, and nothing throws across the C ABI. */
class IPlugLV2UI : public IPlugAPIBase, public IPlugProcessor
{
public:
  IPlugLV2UI(const InstanceInfo& info, const Config& config);
  ~IPlugLV2UI() override;

  const LV2PortLayout& Ports() const { return mPorts; }

  // The descriptor's functions. Each is `noexcept`; `handle` is an IPlugLV2UI.

  static void Cleanup(LV2UI_Handle handle) noexcept;
  /** A control input's value in the parameter's own units (format 0, one float); anything else,
   *  and a value that is not finite, is ignored. */
  static void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
                        const void* buffer) noexcept;
  /** The idle interface for LV2_UI__idleInterface, else null. */
  static const void* ExtensionData(const char* uri) noexcept;
  /** Handles what is due on the main run loop (input, frames, host changes); non-zero once the
   *  editor has closed. */
  static int Idle(LV2UI_Handle handle) noexcept;

  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  /** Tells the host the editor's size, when it opens and whenever it changes; the editor resizes
   *  its own window either way. */
  bool EditorResize(int viewWidth, int viewHeight) override;

  /** The editor sends no MIDI. */
  bool SendMidiMsg(const IMidiMsg& /*msg*/) override { return false; }

private:
  void Touch(int paramIdx, bool grabbed);

  LV2PortLayout mPorts;
  LV2UI_Write_Function mWrite;
  LV2UI_Controller mController;
  const LV2UI_Touch* mTouch;
  const LV2UI_Resize* mResize;
  CFBundleRef mBundle = nullptr;
};
} // namespace iplug
