/*
 * Creates the graphics context on demand, forwards plug-in values, messages, MIDI and keys to its
 * controls, and keeps the editor's width, height and draw scale in mLastWidth, mLastHeight and
 * mLastScale while no context exists. CloseWindow saves those three before it deletes the context,
 * and OpenWindow applies them to the next context it creates. UnserializeEditorState writes them
 * too, so a restored state sets the size the editor reopens at. RenderEditorSnapshot uses the same
 * mGraphics slot for a short-lived offscreen context, so it runs only while the editor is closed.
 */
#include "IGEditorDelegate.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() = default;

void* IGEditorDelegate::OpenWindow(void* parent)
{
  if (!mGraphics)
  {
    mGraphics.reset(CreateGraphics());
    // The saved size is applied only when width, height and scale are all nonzero, which is true
    // after an earlier close or after a state restore that carried a size.
    if (mGraphics && mLastWidth && mLastHeight && mLastScale != 0.f)
      mGraphics->Resize(mLastWidth, mLastHeight, mLastScale);
  }
  return mGraphics ? mGraphics->OpenWindow(parent) : nullptr;
}

void IGEditorDelegate::CloseWindow()
{
  // Guards against a nested call while the editor is already closing.
  if (mClosing)
    return;
  mClosing = true;
  OnUIClose();
  if (mGraphics)
  {
    // Read before the context is deleted, so the next OpenWindow can restore this size.
    mLastWidth = mGraphics->Width();
    mLastHeight = mGraphics->Height();
    mLastScale = mGraphics->GetDrawScale();
    mGraphics->CloseWindow();
    mGraphics.reset();
  }
  mClosing = false;
}

// The context stands in the editor's place while it draws, so values reach its controls as they
// reach an open editor's.
bool IGEditorDelegate::RenderEditorSnapshot(int frames, float scale, int& width, int& height,
                                            std::vector<uint8_t>& rgba)
{
  // The snapshot borrows mGraphics, so an open editor would be replaced; it is refused instead.
  if (mGraphics || !mMakeOffscreenGraphicsFunc)
    return false;
  mGraphics.reset(mMakeOffscreenGraphicsFunc(scale));
  if (!mGraphics)
    return false;
  const bool drawn =
      mGraphics->OpenWindow(nullptr) && mGraphics->DrawOffscreenFrames(frames, width, height, rgba);
  // Closes the same way CloseWindow does, but skips the mLast* updates, so the remembered size
  // stays as it was.
  OnUIClose();
  mGraphics->CloseWindow();
  mGraphics.reset();
  return drawn;
}

bool IGEditorDelegate::OnKeyDown(const IKeyPress& key)
{
  if (!mGraphics)
    return false;
  // Keys are routed to whatever control lies under the pointer, so the current mouse location is
  // passed along.
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyDown(x, y, key);
}

bool IGEditorDelegate::OnKeyUp(const IKeyPress& key)
{
  if (!mGraphics)
    return false;
  float x = 0.f, y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyUp(x, y, key);
}

void IGEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (IControl* control = mGraphics ? mGraphics->GetControlWithTag(ctrlTag) : nullptr)
    control->SetValueFromDelegate(normalizedValue, 0);
}

void IGEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (IControl* control = mGraphics ? mGraphics->GetControlWithTag(ctrlTag) : nullptr)
    control->OnMsgFromDelegate(msgTag, dataSize, data);
}

void IGEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  if (mGraphics)
    mGraphics->ForStandardControlsFunc(
        [&msg](IControl* control)
        {
          if (control->GetWantsMidi())
            control->OnMidi(msg);
        });
  // Runs even when the editor is closed.
  OnMidiMsgUI(msg);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (mGraphics)
  {
    const IParam* param = ParamAt(paramIdx);
    // A real value is normalised only when the parameter exists; otherwise it is passed on
    // unchanged.
    if (!normalized && param)
      value = param->NormalisedFromReal(value);
    mGraphics->ForStandardControlsFunc(
        [&](IControl* control)
        {
          for (int v = 0; v < control->NVals(); ++v)
            if (control->GetParamIdx(v) == paramIdx)
              control->SetValueFromDelegate(value, v);
        });
  }
  // Runs whether or not an editor is open.
  OnParamChangeUI(paramIdx, EParamSource::kDelegate);
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  // A closed editor reports the size it will reopen at.
  const int width = mGraphics ? mGraphics->Width() : mLastWidth;
  const int height = mGraphics ? mGraphics->Height() : mLastHeight;
  const float scale = mGraphics ? mGraphics->GetDrawScale() : mLastScale;
  return chunk.AppendValue(width) > 0 && chunk.AppendValue(height) > 0 && chunk.AppendValue(scale) > 0;
}

int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int width = 0, height = 0;
  float scale = 0.f;
  int pos = chunk.ReadValue(width, startPos);
  pos = chunk.ReadValue(height, pos);
  pos = chunk.ReadValue(scale, pos);
  // While closed, the values are stored even when they are zero, and zeros make OpenWindow skip
  // the resize. While open, a resize happens only when all three are nonzero, and it asks for a
  // platform resize.
  if (!mGraphics)
  {
    mLastWidth = width;
    mLastHeight = height;
    mLastScale = scale;
  }
  else if (width && height && scale != 0.f)
  {
    mGraphics->Resize(width, height, scale, true);
  }
  return pos;
}

void IGEditorDelegate::SetScreenScale(float scale)
{
  if (mGraphics)
    mGraphics->SetScreenScale(scale);
}

IGraphics* IGEditorDelegate::CreateGraphics()
{
  // With no function set this returns null, and OpenWindow then returns null as well.
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* graphics)
{
  if (mLayoutFunc)
    mLayoutFunc(graphics);
}

} // namespace iplug::igraphics
