#pragma once

#include <functional>
#include <memory>

#include "IEditorDelegate.h"

namespace iplug::igraphics
{

class IGraphics;

/** [main thread] The editor delegate of a plug-in whose editor is a graphics context. It makes the
 *  context on demand through the make-graphics function, lets the layout function fill it with
 *  controls, forwards values, messages and MIDI from the plug-in to the controls, and remembers the
 *  editor's size and scale while the editor is closed, so that it reopens as the user left it. */
class IGEditorDelegate : public IEditorDelegate
{
public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutGraphicsFunc = std::function<void(IGraphics*)>;
  using MakeOffscreenGraphicsFunc = std::function<IGraphics*(float drawScale)>;

  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  /** Makes the context if needed (at the remembered size), then opens its platform view. */
  void* OpenWindow(void* parent) override;
  /** Remembers the size, closes the view and deletes the context. */
  void CloseWindow() override;
  bool OnKeyDown(const IKeyPress& key) override;
  bool OnKeyUp(const IKeyPress& key) override;
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0,
                                  const void* data = nullptr) override;
  void SendMidiMsgFromDelegate(const IMidiMsg& msg) override;
  /** Every control slot bound to the parameter gets the value; a real value is normalised first. */
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  /** Width, height (int) and draw scale (float), 12 bytes. */
  bool SerializeEditorState(IByteChunk& chunk) const override;
  /** Returns the position after the 12 bytes, or -1 when fewer remain. */
  int UnserializeEditorState(const IByteChunk& chunk, int startPos) override;
  void SetScreenScale(float scale) override;
  /** Makes a context through the offscreen function, lays it out as an opening editor would, and
   *  has it draw `frames` frames at draw scale `scale`. An open editor is left alone (false), and
   *  the size and scale the editor reopens at are not touched. */
  bool RenderEditorSnapshot(int frames, float scale, int& width, int& height,
                            std::vector<uint8_t>& rgba) override;

  virtual IGraphics* CreateGraphics();
  virtual void LayoutUI(IGraphics* graphics);

  bool SerializeEditorSize(IByteChunk& chunk) const { return SerializeEditorState(chunk); }
  int UnserializeEditorSize(const IByteChunk& chunk, int startPos)
  {
    return UnserializeEditorState(chunk, startPos);
  }

  /** The open editor's context, or null. */
  IGraphics* GetUI() const { return mGraphics.get(); }

  void SetMakeGraphicsFunc(MakeGraphicsFunc func) { mMakeGraphicsFunc = std::move(func); }
  void SetLayoutFunc(LayoutGraphicsFunc func) { mLayoutFunc = std::move(func); }
  /** Makes a context at a draw scale that draws without a window, for snapshots. */
  void SetMakeOffscreenGraphicsFunc(MakeOffscreenGraphicsFunc func)
  {
    mMakeOffscreenGraphicsFunc = std::move(func);
  }

private:
  // Declared before the context so that the context goes first.
  MakeGraphicsFunc mMakeGraphicsFunc;
  MakeOffscreenGraphicsFunc mMakeOffscreenGraphicsFunc;
  LayoutGraphicsFunc mLayoutFunc;
  std::unique_ptr<IGraphics> mGraphics;
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.f;
  bool mClosing = false;
};

} // namespace iplug::igraphics
