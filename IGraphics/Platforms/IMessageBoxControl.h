#pragma once

#include <string>
#include <vector>

#include "IControl.h"

namespace iplug::igraphics
{

/** [main thread] A message with buttons drawn over the whole editor, which it keeps from other
 *  input until a button is chosen: by a press on it, Return (the first button) or Escape (Cancel,
 *  else No, else the only button). */
class IMessageBoxControl : public IControl
{
public:
  struct Button
  {
    const char* mLabel;
    EMsgBoxResult mResult;
  };

  /** Covers `editorBounds`; `text` is shown as it is. */
  IMessageBoxControl(const IRECT& editorBounds, const char* text, EMsgBoxType type);

  /** The buttons of a box type, in order: OK; OK, Cancel; Yes, Cancel, No; Yes, No; Retry, Cancel.
   *  None for any other type. */
  static std::vector<Button> Buttons(EMsgBoxType type);

  bool HasResult() const { return mHasResult; }
  EMsgBoxResult GetResult() const { return mResult; }
  /** Where a button is drawn. */
  IRECT GetButtonRECT(int idx) const;

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;

private:
  IRECT PanelRECT() const;
  void Choose(EMsgBoxResult result);

  std::string mText;
  std::vector<Button> mButtons;
  EMsgBoxResult mResult = EMsgBoxResult::Cancel;
  bool mHasResult = false;
};

} // namespace iplug::igraphics
