/*
 * Translates macOS and X11 key events into one KeyTranslation, so a key has the same number on
 * both platforms. Each translator tries fixed rules in order: computed function-key ranges, then a
 * lookup table, then the first typed character through TranslateCharacter, and finally the raw key
 * code moved past kNoCharacterBase. ToKeyPress turns the result into the IKeyPress the graphics
 * context handles. The X11 helpers below provide the inputs the translator needs: modifier flags
 * from an event state, the character a key symbol types, and which symbols are modifiers.
 */
#include "KeyTranslation.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "IPlugUtilities.h"

namespace iplug::igraphics
{
namespace
{
using KeyPair = std::pair<unsigned long, int>;

// macOS key code -> key number for keypad, function and navigation keys.
constexpr KeyPair kMacKeys[] = {
    {51, 8},    {65, 110},  {67, 106},  {69, 107},  {71, 144},  {75, 111},  {76, 32781}, {78, 109},
    {81, 108},  {82, 96},   {83, 97},   {84, 98},   {85, 99},   {86, 100},  {87, 101},   {88, 102},
    {89, 103},  {91, 104},  {92, 105},  {96, 116},  {97, 117},  {98, 118},  {99, 114},   {100, 119},
    {101, 120}, {103, 122}, {105, 124}, {106, 127}, {107, 125}, {109, 121}, {111, 123},  {113, 126},
    {118, 115}, {120, 113}, {122, 112}, {114, 45},  {115, 36},  {116, 33},  {117, 46},   {119, 35},
    {121, 34},  {123, 37},  {124, 39},  {125, 40},  {126, 38},
};

// X11 key symbol -> the key number the same key has on macOS. The keypad's navigation symbols
// (NumLock off) take the numbers of the navigation keys they stand for; Help is the Mac's Insert.
constexpr KeyPair kX11Keys[] = {
    {0xFF08, 8},     {0xFFAE, 110}, {0xFFAC, 110}, {0xFFAA, 106}, {0xFFAB, 107}, {0xFF7F, 144}, {0xFFAF, 111},
    {0xFF8D, 32781}, {0xFFAD, 109}, {0xFFBD, 108}, {0xFFB0, 96},  {0xFFB1, 97},  {0xFFB2, 98},  {0xFFB3, 99},
    {0xFFB4, 100},   {0xFFB5, 101}, {0xFFB6, 102}, {0xFFB7, 103}, {0xFFB8, 104}, {0xFFB9, 105}, {0xFF63, 45},
    {0xFF6A, 45},    {0xFF50, 36},  {0xFF55, 33},  {0xFFFF, 46},  {0xFF57, 35},  {0xFF56, 34},  {0xFF51, 37},
    {0xFF53, 39},    {0xFF54, 40},  {0xFF52, 38},  {0xFF9E, 45},  {0xFF95, 36},  {0xFF9A, 33},  {0xFF9F, 46},
    {0xFF9C, 35},    {0xFF9B, 34},  {0xFF96, 37},  {0xFF98, 39},  {0xFF99, 40},  {0xFF97, 38},
};

// X11 key symbols of the control keys and the keypad -> the characters they type.
constexpr KeyPair kX11Characters[] = {
    {0xFF08, 8},   {0xFF09, 9},   {0xFF0A, 10},  {0xFF0D, 13},  {0xFF1B, 27},  {0xFFFF, 127},
    {0xFF8D, 13},  {0xFF80, ' '}, {0xFF89, 9},   {0xFFBD, '='}, {0xFFAA, '*'}, {0xFFAB, '+'},
    {0xFFAC, ','}, {0xFFAD, '-'}, {0xFFAE, '.'}, {0xFFAF, '/'},
};

constexpr unsigned long kX11F1 = 0xFFBE;
constexpr unsigned long kX11F24 = 0xFFD5;
constexpr unsigned long kX11LeftTab = 0xFE20;
constexpr char32_t kMacF1Char = 0xF704;
constexpr char32_t kMacF24Char = 0xF71B;
constexpr int kFunctionKeyBase = 112;
constexpr int kNoCharacterBase = 1024;
constexpr char32_t kBackTab = 25;
constexpr char32_t kTab = 9;

// A linear search that returns the first entry whose code matches, or null when there is none.
template <std::size_t N> const KeyPair* Find(const KeyPair (&table)[N], unsigned long code)
{
  const auto* it =
      std::find_if(std::begin(table), std::end(table), [code](const KeyPair& p) { return p.first == code; });
  return it == std::end(table) ? nullptr : it;
}

bool IsLetterOrDigit(char32_t c)
{
  // Only upper case is tested, because TranslateCharacter folds lower-case letters first.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The rules for a key without a table entry, given its first character.
KeyTranslation TranslateCharacter(char32_t c, int flags)
{
  // Character codes in the macOS function-key range map onto consecutive key numbers from 112, for
  // example kMacF1Char + 3 gives 115, always marked virtual.
  if (c >= kMacF1Char && c <= kMacF24Char)
    return {kFunctionKeyBase + static_cast<int>(c - kMacF1Char), flags | kKeyFlagVirtual};
  if (c >= 'a' && c <= 'z')
    c -= 'a' - 'A';
  // Back-tab becomes a plain Tab only when Shift, Command or the virtual flag is held; otherwise
  // it stays 25, and because 25 <= ' ' it is marked virtual as key 25.
  if (c == kBackTab && (flags & (kKeyFlagShift | kKeyFlagCommand | kKeyFlagVirtual)))
    c = kTab;
  // Letters, digits, space, control characters and Delete become virtual keys with their modifiers
  // kept: 'a' with Shift gives {65, Shift | Virtual}. Any other character loses Shift, so '!'
  // typed with Shift gives {33, 0}.
  if (IsLetterOrDigit(c) || c <= ' ' || c == 0x7F)
    flags |= kKeyFlagVirtual;
  else
    flags &= ~kKeyFlagShift;
  return {static_cast<int>(c), flags};
}

KeyTranslation TranslateNoCharacter(int keyCode, int flags)
{
  // A key with neither a table entry nor a character gets a number past every character code; for
  // example, key code 50 gives 1074, marked virtual.
  return {keyCode + kNoCharacterBase, flags | kKeyFlagVirtual};
}
} // namespace

IKeyPress KeyTranslation::ToKeyPress(std::u32string_view text) const
{
  std::string utf8;
  // UTF-8 text is produced only for exactly one code point within the Unicode range; longer text,
  // empty text or an out-of-range value gives empty text.
  if (text.size() == 1 && text[0] <= 0x10FFFF)
    AppendUTF8(utf8, text[0]);
  // A non-virtual translation passes key 0, so the handler sees only its text.
  return IKeyPress(utf8.c_str(), (flags & kKeyFlagVirtual) ? key : 0, flags & kKeyFlagShift,
                   flags & kKeyFlagCommand, flags & kKeyFlagOption);
}

KeyTranslation TranslateMacKey(int keyCode, std::u32string_view text, int modifiers)
{
  const unsigned long code = static_cast<unsigned long>(keyCode);
  // A table entry wins over any typed text; for example, key code 51 gives 8 with the virtual
  // flag.
  if (const KeyPair* entry = Find(kMacKeys, code))
    return {entry->second, modifiers | kKeyFlagVirtual};
  return text.empty() ? TranslateNoCharacter(keyCode, modifiers) : TranslateCharacter(text[0], modifiers);
}

KeyTranslation TranslateX11Key(unsigned long keySym, std::u32string_view text, int keyCode, int modifiers)
{
  // The function-key symbols are handled before the tables and give 112 onwards: kX11F1 + 4 gives
  // 116.
  if (keySym >= kX11F1 && keySym <= kX11F24)
    return {kFunctionKeyBase + static_cast<int>(keySym - kX11F1), modifiers | kKeyFlagVirtual};
  if (keySym == kX11LeftTab)
    return TranslateCharacter(kBackTab, modifiers);
  if (const KeyPair* entry = Find(kX11Keys, keySym))
    return {entry->second, modifiers | kKeyFlagVirtual};
  return text.empty() ? TranslateNoCharacter(keyCode, modifiers) : TranslateCharacter(text[0], modifiers);
}

bool IsX11ModifierKey(unsigned long keySym)
{
  constexpr unsigned long kShiftL = 0xFFE1, kHyperR = 0xFFEE, kIsoLock = 0xFE01, kIsoLastLevelKey = 0xFE13,
                          kModeSwitch = 0xFF7E;
  // All three ranges include their ends.
  return (keySym >= kShiftL && keySym <= kHyperR) || (keySym >= kIsoLock && keySym <= kIsoLastLevelKey) ||
         keySym == kModeSwitch;
}

int KeyFlagsFromX11State(unsigned state)
{
  constexpr unsigned kShiftMask = 0x01, kControlMask = 0x04, kMod1Mask = 0x08, kMod4Mask = 0x40;
  // Only these four bits are read; every other state bit is ignored. For example, state 0x09 gives
  // Shift | Option, which is 20.
  return ((state & kShiftMask) ? kKeyFlagShift : 0) | ((state & kControlMask) ? kKeyFlagControl : 0) |
         ((state & kMod1Mask) ? kKeyFlagOption : 0) | ((state & kMod4Mask) ? kKeyFlagCommand : 0);
}

char32_t X11KeySymToCharacter(unsigned long keySym)
{
  constexpr unsigned long kUnicodeBase = 0x01000000;
  // Symbols 0x7F to 0x9F are excluded from the direct mapping.
  if ((keySym >= 0x20 && keySym <= 0x7E) || (keySym >= 0xA0 && keySym <= 0xFF))
    return static_cast<char32_t>(keySym);
  // Unicode symbols carry the code point offset by kUnicodeBase; for example, 0x01000100 gives
  // 0x100.
  if (keySym >= kUnicodeBase + 0x100 && keySym <= kUnicodeBase + 0x10FFFF)
    return static_cast<char32_t>(keySym - kUnicodeBase);
  // The keypad digit symbols give '0' to '9', so 0xFFB3 gives '3'.
  if (keySym >= 0xFFB0 && keySym <= 0xFFB9)
    return static_cast<char32_t>('0' + (keySym - 0xFFB0));
  if (const KeyPair* entry = Find(kX11Characters, keySym))
    return static_cast<char32_t>(entry->second);
  return 0;
}

} // namespace iplug::igraphics
