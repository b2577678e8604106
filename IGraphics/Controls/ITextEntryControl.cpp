/*
 * Implements the single-line field. Opening the field takes the typing rules from the parameter,
 * if there is one. Each key goes first to the editing keys, then to the Command shortcuts, and
 * only then is inserted as a typed character. Every edit ends in MoveCaret, which clamps the caret
 * and marks the control dirty. The text is UTF-8 bytes, and the caret and anchor are byte offsets;
 * arrow keys and deletion step over continuation bytes. Drawing and hit-testing both start from
 * TextOriginX and measure prefixes through the graphics context, so a click lands where the caret
 * is drawn.
 */
#include "ITextEntryControl.h"

#include <algorithm>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"

namespace iplug::igraphics
{

namespace
{
constexpr float kPadding = 3.f;
constexpr IColor kSelectionColor(255, 180, 210, 255);

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 gives 0x80, so it is a continuation
// byte, while 'A' (0x41) gives 0x00 and is not.
bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Refuses control characters below 0x20 and DEL. An empty utf8 starts with 0 and is refused too,
// so a key that carries no text inserts nothing.
bool IsTypedCharacter(const IKeyPress& key)
{
  const auto first = static_cast<unsigned char>(key.utf8[0]);
  return first >= 0x20 && first != 0x7F;
}
} // namespace

// The field starts with an empty rectangle and stays hidden until CreateTextEntry gives it bounds.
ITextEntryControl::ITextEntryControl() : IControl(IRECT())
{
  Hide(true);
}

void ITextEntryControl::CreateTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                        const char* str)
{
  // The parameter is looked up only when a delegate exists and the index is not negative. Without
  // one, mAllowedChars stays empty and mMaxLength stays 0, which Insert reads as any character and
  // no limit.
  const IParam* param = (GetDelegate() && paramIdx >= 0) ? GetDelegate()->ParamAt(paramIdx) : nullptr;
  mAllowedChars.clear();
  mMaxLength = 0;
  if (param)
  {
    mAllowedChars = param->GetKind() == IParam::kTypeDouble ? "0123456789.-+" : "0123456789-+";
    mMaxLength = length;
  }
  mEditText = str ? str : "";
  // Anchor 0 with the caret at the end selects the whole of str, so the first typed character
  // replaces it. For "12.5" the anchor is 0 and the caret is 4.
  mAnchor = 0;
  mCaret = static_cast<int>(mEditText.size());
  mEditing = true;
  SetText(text);
  SetTargetAndDrawRECTs(bounds);
  Hide(false);
}

void ITextEntryControl::Close()
{
  if (!mEditing)
    return;
  mEditing = false;
  Hide(true);
}

// The text is copied and the field closed before the context is called. The field is then no
// longer editing, so a second commit made from inside that call returns early.
void ITextEntryControl::CommitEdit()
{
  if (!mEditing)
    return;
  const std::string text = mEditText;
  Close();
  if (GetUI())
    GetUI()->SetControlValueAfterTextEdit(text.c_str());
}

// The guard means the context hears about a cancel at most once for each opening.
void ITextEntryControl::DismissEdit()
{
  if (!mEditing)
    return;
  Close();
  if (GetUI())
    GetUI()->ClearInTextEntryControl();
}

// A press inside the field places the caret, and Shift extends the selection from the existing
// anchor.
void ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!GetRECT().ContainsPoint(x, y))
  {
    DismissEdit();
    return;
  }
  MoveCaret(PositionForX(x), mod.S);
}

// A drag always extends, so the anchor stays where the press put it.
void ITextEntryControl::OnMouseDrag(float x, float, float, float, const IMouseMod&)
{
  if (mEditing)
    MoveCaret(PositionForX(x), true);
}

void ITextEntryControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  if (!GetRECT().ContainsPoint(x, y))
  {
    DismissEdit();
    return;
  }
  mAnchor = 0;
  MoveCaret(static_cast<int>(mEditText.size()), true);
}

// Closed fields return false, so keys pass on to other handlers. Open fields try the editing keys,
// then the Command shortcuts, then insertion.
bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!mEditing)
    return false;
  if (HandleEditKey(key) || HandleCommandKey(key))
    return true;
  if (IsTypedCharacter(key))
    Insert(key.utf8);
  // An open field takes every key, so none reaches a host shortcut half-typed.
  return true;
}

bool ITextEntryControl::HandleEditKey(const IKeyPress& key)
{
  // Steps back one byte, then keeps stepping while on a continuation byte. For "aé" (61 C3 A9)
  // with the caret at 3, it visits 2, which is a continuation byte, then stops at 1. At 0 the
  // result is clamped to 0.
  auto previous = [this](int pos)
  {
    do
      --pos;
    while (pos > 0 && IsContinuationByte(mEditText[static_cast<size_t>(pos)]));
    return std::max(pos, 0);
  };
  // From 1 in "aé" it visits 2, a continuation byte, then 3, which is the size, so the result is
  // 3. At the end it stays at the size.
  auto next = [this](int pos)
  {
    const int size = static_cast<int>(mEditText.size());
    do
      ++pos;
    while (pos < size && IsContinuationByte(mEditText[static_cast<size_t>(pos)]));
    return std::min(pos, size);
  };
  switch (key.VK)
  {
  case kVK_RETURN:
  case kVK_KEYPAD_ENTER:
    CommitEdit();
    return true;
  case kVK_ESCAPE:
    DismissEdit();
    return true;
  case kVK_BACK:
  case kVK_DELETE:
    // With no selection, the anchor is set one character before the caret (Backspace) or after it
    // (Delete), so DeleteSelection removes exactly that character. At either end of the text the
    // anchor equals the caret and nothing is removed.
    if (!HasSelection())
      mAnchor = key.VK == kVK_BACK ? previous(mCaret) : next(mCaret);
    DeleteSelection();
    return true;
  case kVK_LEFT:
    // With a selection and no Shift, Left collapses to the selection's left end instead of moving
    // one character. Otherwise it steps one character, and Shift keeps the anchor.
    MoveCaret(HasSelection() && !key.S ? std::min(mCaret, mAnchor) : previous(mCaret), key.S);
    return true;
  case kVK_RIGHT:
    MoveCaret(HasSelection() && !key.S ? std::max(mCaret, mAnchor) : next(mCaret), key.S);
    return true;
  case kVK_HOME:
    MoveCaret(0, key.S);
    return true;
  case kVK_END:
    MoveCaret(static_cast<int>(mEditText.size()), key.S);
    return true;
  default:
    return false;
  }
}

bool ITextEntryControl::HandleCommandKey(const IKeyPress& key)
{
  // A shortcut needs Command and exactly one byte of text. A second non-zero byte rejects
  // multi-byte characters.
  if (!key.C || !key.utf8[0] || key.utf8[1])
    return false;
  IGraphics* ui = GetUI();
  // OR-ing with 0x20 folds an ASCII capital to lower case: 'A' (0x41) becomes 'a' (0x61), so
  // Shift+Command+A acts like Command+A.
  switch (key.utf8[0] | 0x20)
  {
  case 'a':
    mAnchor = 0;
    MoveCaret(static_cast<int>(mEditText.size()), true);
    return true;
  case 'c':
  case 'x':
    // Without a selection nothing is copied, and the cut's DeleteSelection has an empty range to
    // remove.
    if (ui && HasSelection())
      ui->SetTextInClipboard(SelectedText().c_str());
    if ((key.utf8[0] | 0x20) == 'x')
      DeleteSelection();
    return true;
  case 'v':
  {
    WDL_String pasted;
    // Pasted text goes through Insert, so it replaces the selection and obeys the same character
    // and length rules as typing.
    if (ui && ui->GetTextFromClipboard(pasted))
      Insert(pasted.Get());
    return true;
  }
  default:
    return false;
  }
}

void ITextEntryControl::MoveCaret(int position, bool extend)
{
  // The position is clamped to 0 through the text size. Without extend the anchor follows the
  // caret, which collapses the selection.
  mCaret = std::clamp(position, 0, static_cast<int>(mEditText.size()));
  if (!extend)
    mAnchor = mCaret;
  SetDirty(false);
}

void ITextEntryControl::Insert(const std::string& str)
{
  // Removing the selection first leaves the caret at the insertion point.
  DeleteSelection();
  std::string accepted;
  for (char c : str)
  {
    const bool allowed = mAllowedChars.empty() || mAllowedChars.find(c) != std::string::npos;
    // The length check counts the bytes already accepted from this string. With a limit of 4, text
    // "12" and a paste of "345", it accepts '3' (2 < 4) and '4' (3 < 4) but refuses '5' (4 is not
    // < 4), giving "1234".
    const bool fits = mMaxLength <= 0 || static_cast<int>(mEditText.size() + accepted.size()) < mMaxLength;
    // A pasted line break would end up inside a single-line field.
    if (allowed && fits && static_cast<unsigned char>(c) >= 0x20)
      accepted += c;
  }
  mEditText.insert(static_cast<size_t>(mCaret), accepted);
  MoveCaret(mCaret + static_cast<int>(accepted.size()), false);
}

void ITextEntryControl::DeleteSelection()
{
  const int from = std::min(mCaret, mAnchor);
  // The smaller end is the start, and the distance between the ends is the length. An empty
  // selection erases nothing, and the caret and anchor meet at the start.
  mEditText.erase(static_cast<size_t>(from), static_cast<size_t>(std::abs(mCaret - mAnchor)));
  MoveCaret(from, false);
}

std::string ITextEntryControl::SelectedText() const
{
  const int from = std::min(mCaret, mAnchor);
  return mEditText.substr(static_cast<size_t>(from), static_cast<size_t>(std::abs(mCaret - mAnchor)));
}

float ITextEntryControl::WidthOf(int bytes) const
{
  // Returns 0 with no graphics context or no bytes, so the caret at offset 0 sits exactly at the
  // origin.
  if (!GetUI() || bytes <= 0)
    return 0.f;
  IRECT measured;
  // Measures the first `bytes` bytes in the field's own style.
  return GetUI()->MeasureText(GetText(), mEditText.substr(0, static_cast<size_t>(bytes)).c_str(), measured);
}

float ITextEntryControl::TextOriginX() const
{
  const IRECT& r = GetRECT();
  const float width = WidthOf(static_cast<int>(mEditText.size()));
  float origin = r.L + kPadding;
  // The start follows the style's alignment: padding from the left for Near, centred for Center,
  // padding from the right for Far.
  if (GetText().mAlign == EAlign::Center)
    origin = r.CentreX() - width / 2.f;
  else if (GetText().mAlign == EAlign::Far)
    origin = r.R - kPadding - width;
  const float caretX = origin + WidthOf(mCaret);
  // Scrolls the text so the caret stays inside the padding. For L 0, R 100, padding 3 and a
  // 150-wide left-aligned text with the caret at the end: origin 3, caret at 153, which is past
  // 97, so the origin becomes -53 and the caret sits at 97.
  if (caretX > r.R - kPadding)
    origin -= caretX - (r.R - kPadding);
  else if (caretX < r.L + kPadding)
    origin += (r.L + kPadding) - caretX;
  return origin;
}

int ITextEntryControl::PositionForX(float x) const
{
  const float origin = TextOriginX();
  int best = 0;
  float bestDistance = std::abs(x - origin);
  // Measures the prefix at every character start and at the end, and keeps the nearest one. On a
  // tie the earlier position is kept because the comparison is strict.
  for (int pos = 1; pos <= static_cast<int>(mEditText.size()); ++pos)
  {
    if (pos < static_cast<int>(mEditText.size()) && IsContinuationByte(mEditText[static_cast<size_t>(pos)]))
      continue;
    const float distance = std::abs(x - (origin + WidthOf(pos)));
    if (distance < bestDistance)
    {
      best = pos;
      bestDistance = distance;
    }
  }
  return best;
}

void ITextEntryControl::Draw(IGraphics& g)
{
  const IRECT& r = GetRECT();
  g.FillRect(GetText().mTEBGColor, r);
  const float origin = TextOriginX();
  if (HasSelection())
  {
    const float from = origin + WidthOf(std::min(mCaret, mAnchor));
    const float to = origin + WidthOf(std::max(mCaret, mAnchor));
    g.FillRect(kSelectionColor, IRECT(from, r.T + 2.f, to, r.B - 2.f));
  }
  // The origin already includes the alignment and scrolling, so the text is drawn left-aligned
  // from it. The rectangle reaches at least the end of the text.
  IText style = GetText();
  style.mFGColor = style.mTEFGColor;
  style.mAlign = EAlign::Near;
  style.mVAlign = EVAlign::Middle;
  g.DrawText(style, mEditText.c_str(),
             IRECT(origin, r.T, std::max(r.R, origin + WidthOf(static_cast<int>(mEditText.size()))), r.B));
  // The caret is a vertical line at the measured width of the text before it, inset 2 from the top
  // and bottom like the selection band.
  const float caretX = origin + WidthOf(mCaret);
  g.DrawLine(style.mTEFGColor, caretX, r.T + 2.f, caretX, r.B - 2.f);
}

} // namespace iplug::igraphics
