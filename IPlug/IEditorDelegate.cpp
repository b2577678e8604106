/*
 * Base behaviour of the editor delegate. It creates the parameters on the heap when constructed
 * and deletes them when destroyed. Most delegate-to-editor sends loop straight back into the
 * matching On… hook, so the calls reach the effect's handlers unless a subclass overrides them.
 * Opening the editor and restoring state both push every parameter's current normalised value.
 */
#include "IEditorDelegate.h"

namespace iplug
{
IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i)
    mParams.Add(new IParam());
}

IEditorDelegate::~IEditorDelegate()
{
  // Passing true deletes each parameter as well as emptying the list.
  mParams.Empty(true);
}

void* IEditorDelegate::OpenWindow(void*)
{
  // Values are pushed even though the base opens no view.
  OnUIOpen();
  return nullptr;
}

void IEditorDelegate::CloseWindow()
{
  OnUIClose();
}

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < ParamCount(); ++i)
    SendParameterValueFromDelegate(i, ParamAt(i)->CurrentNormalised(), true);
}

void IEditorDelegate::OnRestoreState()
{
  OnUIOpen();
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource, int)
{
  OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamReset(EParamSource source)
{
  for (int i = 0; i < ParamCount(); ++i)
  {
    // -1 is the default offset, the one used when no sample position is given.
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IEditorDelegate::SendArbitraryMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  OnMessage(msgTag, -1, dataSize, data);
}

void IEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  OnMidiMsgUI(msg);
}

void IEditorDelegate::SendSysexMsgFromDelegate(const ISysEx& msg)
{
  OnSysexMsgUI(msg);
}

// The value and the normalised flag are dropped; only the index reaches OnParamChangeUI, with
// source kDelegate.
void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double, bool)
{
  OnParamChangeUI(paramIdx, EParamSource::kDelegate);
}

void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  // An index outside the list is ignored, because ParamAt returns null for it.
  if (IParam* param = ParamAt(paramIdx))
  {
    // The value is stored first, so the UI hook reads the new value.
    param->StoreNormalised(normalizedValue);
    OnParamChangeUI(paramIdx, EParamSource::kEditor);
  }
}
} // namespace iplug
