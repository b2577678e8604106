#pragma once

#include <string>

#include "IControl.h"

namespace iplug::igraphics
{

/** [main thread] A single-line text field drawn inside the editor. The graphics context opens it
 *  for a prompt while it is attached; a platform layer may also use one as its own text field. It
 *  is hidden until `CreateTextEntry` opens it.
 *
 *  While it is open the context sends it every press and key. Return (or keypad Enter) hands the
 *  text to the context's `SetControlValueAfterTextEdit`; Escape or a press outside the field
 *  cancels through `ClearInTextEntryControl`. When the entry edits a parameter, typing is limited
 *  to the characters of a number ("0123456789-+", and "." for double parameters) and to the given
 *  length. Also handled: Backspace, Delete, Left, Right, Home, End (Shift extends the selection),
 *  Command+A, C, X and V, clicking and dragging to place the caret or select, double-click to
 *  select all. */
class ITextEntryControl : public IControl
{
public:
  ITextEntryControl();

  /** Opens the field at `bounds` with `str` selected. `paramIdx` -1 means the entry edits no
   *  parameter: any character, no length limit. */
  void CreateTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length, const char* str);
  /** Hands the text to the context and closes. */
  void CommitEdit();
  /** Closes without a result and tells the context. */
  void DismissEdit();
  bool GetEditing() const { return mEditing; }

  const char* GetEditText() const { return mEditText.c_str(); }
  /** Byte offsets into the text: the caret and the other end of the selection. */
  int GetCaret() const { return mCaret; }
  int GetSelectionAnchor() const { return mAnchor; }

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  bool OnKeyUp(float /*x*/, float /*y*/, const IKeyPress& /*key*/) override { return mEditing; }

private:
  void Close();
  bool HandleEditKey(const IKeyPress& key);
  bool HandleCommandKey(const IKeyPress& key);
  void MoveCaret(int position, bool extend);
  /** Replaces the selection with `str`, dropping the characters the rules refuse. */
  void Insert(const std::string& str);
  void DeleteSelection();
  bool HasSelection() const { return mCaret != mAnchor; }
  std::string SelectedText() const;
  /** The caret position nearest to `x`. */
  int PositionForX(float x) const;
  /** Where the text starts: aligned as the style asks, shifted to keep the caret in view. */
  float TextOriginX() const;
  float WidthOf(int bytes) const;

  std::string mEditText;
  std::string mAllowedChars;
  int mMaxLength = 0;
  int mCaret = 0;
  int mAnchor = 0;
  bool mEditing = false;
};

} // namespace iplug::igraphics
