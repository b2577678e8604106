#pragma once

#include <cstdint>
#include <vector>

#include "IByteChunk.h"
#include "IKeyPress.h"
#include "IMidiMsg.h"
#include "IParam.h"
#include "IPlugConstants.h"
#include "ISysEx.h"
#include "WDL_PtrList.h"

namespace iplug
{
/** The editor-facing side of a plug-in: it owns the parameter list, knows the editor's size and its
 *  limits, and is the one object through which the editor reports user actions and through which
 *  the plug-in pushes values and messages towards the editor. The base routes notifications and
 *  loops over the parameter list; the graphics delegate overrides what reaches controls, the API
 *  base what reaches the host and the queues, the effect `OnParamChange(int)`.
 *
 *  Threads: main thread, except `OnParamChange`, which runs on the thread that made the change. */
class IEditorDelegate
{
public:
  /** Creates `nParams` parameters, uninitialised until the effect's constructor sets them up. */
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  /** [any thread] The parameter at idx, or null outside the list. */
  IParam* ParamAt(int idx) const { return mParams.Get(idx); }
  int ParamCount() const { return mParams.GetSize(); }

  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  void SetEditorSize(int width, int height)
  {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  void SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight)
  {
    mMinWidth = minWidth;
    mMaxWidth = maxWidth;
    mMinHeight = minHeight;
    mMaxHeight = maxHeight;
  }

  /** [main thread] Opens the editor in `parent`; returns the platform view, or null. The base has no
   *  view. */
  virtual void* OpenWindow(void* parent);
  /** [main thread] */
  virtual void CloseWindow();
  /** [main thread] Draws the editor offscreen for `frames` frames at draw scale `scale` and hands back
   *  the last frame: `width` x `height` RGBA pixels, straight alpha, rows top-down. False when the
   *  editor cannot be drawn without a window (the base cannot). */
  virtual bool RenderEditorSnapshot(int /*frames*/, float /*scale*/, int& /*width*/, int& /*height*/,
                                    std::vector<uint8_t>& /*rgba*/)
  {
    return false;
  }
  virtual void OnParentWindowResize(int /*width*/, int /*height*/) {}
  /** [main thread] Sends every parameter's current value towards the editor. */
  virtual void OnUIOpen();
  virtual void OnUIClose() {}

  /** [any thread] on the thread that made the change. A parameter changed; forwards to
   *  `OnParamChange(int)`. */
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  /** [any thread] on the thread that made the change. The effect's hook: recompute processing from
   *  the parameter's new value. */
  virtual void OnParamChange(int /*paramIdx*/) {}
  /** [main thread] Editor-side reaction to a parameter change. */
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}
  /** [main thread] Every parameter, in index order: `OnParamChange` then `OnParamChangeUI`. */
  virtual void OnParamReset(EParamSource source);
  virtual void OnMidiMsgUI(const IMidiMsg& /*msg*/) {}
  virtual void OnSysexMsgUI(const ISysEx& /*msg*/) {}
  /** An arbitrary message to the effect; true when handled. `ctrlTag` is −1 when none. */
  virtual bool OnMessage(int /*msgTag*/, int /*ctrlTag*/, int /*dataSize*/, const void* /*data*/)
  {
    return false;
  }
  /** [main thread] After state has been restored: sends every parameter's current value towards the
   *  editor. */
  virtual void OnRestoreState();
  virtual bool OnKeyDown(const IKeyPress& /*key*/) { return false; }
  virtual bool OnKeyUp(const IKeyPress& /*key*/) { return false; }

  // [main thread] Delegate → editor.

  virtual void SendControlValueFromDelegate(int /*ctrlTag*/, double /*normalizedValue*/) {}
  virtual void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0,
                                          const void* data = nullptr);
  virtual void SendArbitraryMsgFromDelegate(int msgTag, int dataSize = 0, const void* data = nullptr);
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg);
  virtual void SendSysexMsgFromDelegate(const ISysEx& msg);
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // [main thread] Editor → delegate.

  virtual void DirtyParametersFromUI() {}
  /** Gesture start and end around a user's edit of a parameter. */
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  /** Stores the value and notifies the editor side (the API base also informs the host). */
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  /** The editor asks for a new size; true when the platform view may take it. */
  virtual bool EditorResizeFromUI(int /*viewWidth*/, int /*viewHeight*/, bool /*needsPlatformResize*/)
  {
    return false;
  }
  virtual void SendMidiMsgFromUI(const IMidiMsg& /*msg*/) {}
  virtual void SendSysexMsgFromUI(const ISysEx& /*msg*/) {}
  virtual void SendArbitraryMsgFromUI(int /*msgTag*/, int /*ctrlTag*/ = -1, int /*dataSize*/ = 0,
                                      const void* /*data*/ = nullptr)
  {
  }
  virtual void DeferMidiMsg(const IMidiMsg& /*msg*/) {}
  virtual void DeferSysexMsg(const ISysEx& /*msg*/) {}

  /** The editor's own state (its size, for a graphics editor); true on success. */
  virtual bool SerializeEditorState(IByteChunk& /*chunk*/) const { return true; }
  /** Returns the position after the editor state, or −1. */
  virtual int UnserializeEditorState(const IByteChunk& /*chunk*/, int startPos) { return startPos; }
  virtual void SetScreenScale(float /*scale*/) {}

private:
  WDL_PtrList<IParam> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 10;
  int mMaxWidth = 100000;
  int mMinHeight = 10;
  int mMaxHeight = 100000;
};
} // namespace iplug
