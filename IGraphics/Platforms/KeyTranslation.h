#pragma once

#include <string_view>

#include "IKeyPress.h"

namespace iplug::igraphics
{

/** Modifier flags of a translated key. Command is the Super key on X11. */
enum EKeyFlag : int
{
  kKeyFlagVirtual = 1,
  kKeyFlagShift = 4,
  kKeyFlagCommand = 8,
  kKeyFlagOption = 16,
  kKeyFlagControl = 32
};

/** A key event as the editor's key handling sees it: a key number (Windows-style virtual key numbers
 *  for keypad, function and navigation keys, upper-case letters and digits; the character itself
 *  for other printable characters) and `EKeyFlag` flags. Both platform tables below produce it, so a
 *  key means the same on either. */
struct KeyTranslation
{
  int key = 0;
  int flags = 0;

  bool operator==(const KeyTranslation&) const = default;

  /** The key press handed to the graphics context: the key number when it is a virtual key, the
   *  UTF-8 text of `text` when that is exactly one character, and the Shift, Command and Option
   *  states. */
  IKeyPress ToKeyPress(std::u32string_view text) const;
};

/** [any thread] A macOS key code, the characters typed without modifiers (empty when none) and the
 *  modifier flags held (`EKeyFlag`, without the virtual-key flag). Pure. */
KeyTranslation TranslateMacKey(int keyCode, std::u32string_view text, int modifiers);

/** [any thread] An X11 key: its key symbol, the characters it types without Control, Alt and Super
 *  (Shift applied), its key code (for keys with neither a table entry nor a character) and the
 *  modifier flags. Pure. */
KeyTranslation TranslateX11Key(unsigned long keySym, std::u32string_view text, int keyCode, int modifiers);

/** [any thread] Whether an X11 key symbol is a modifier key (Shift, Control, Caps Lock, Alt, Super,
 *  AltGr and the other level and group keys): those change the flags of other keys and are no key
 *  events of their own. Num Lock is a key (the keypad's Clear on macOS). Pure. */
bool IsX11ModifierKey(unsigned long keySym);

/** [any thread] `EKeyFlag` modifier flags of an X11 event state: Shift, Super as Command, Alt (Mod1)
 *  as Option, Control. */
int KeyFlagsFromX11State(unsigned state);

/** [any thread] The character an X11 key symbol types: Latin-1 and Unicode symbols, the control
 *  keys (BackSpace 8, Tab 9, Return 13, Escape 27, Delete 127, ...) and the keypad's characters;
 *  0 for none. Pure. */
char32_t X11KeySymToCharacter(unsigned long keySym);

} // namespace iplug::igraphics
