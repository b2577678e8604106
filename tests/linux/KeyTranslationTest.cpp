/*
 * Checks that macOS key codes and X11 key symbols translate to the same key numbers, so a control
 * sees one number for one physical key on either platform. Keys in each platform's table are
 * always virtual keys, whatever text they type. Other keys follow the first character typed:
 * letters become their upper case, and some control characters stay virtual. Other printable
 * characters are not virtual and lose the shift flag. A key with no character becomes 1024 plus
 * its platform key code. ToKeyPress then turns a translation into the IKeyPress a control
 * receives.
 */
#include <gtest/gtest.h>

#include <set>

#include "KeyTranslation.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
// One row of the macOS table: a key code and the key number it should give.
struct KeyRow
{
  int code;
  int key;
};

// Every row of the macOS table of keypad, function and navigation keys.
constexpr KeyRow kMacRows[] = {
    {51, 8},    {65, 110},  {67, 106},  {69, 107},  {71, 144},  {75, 111},  {76, 32781}, {78, 109},
    {81, 108},  {82, 96},   {83, 97},   {84, 98},   {85, 99},   {86, 100},  {87, 101},   {88, 102},
    {89, 103},  {91, 104},  {92, 105},  {96, 116},  {97, 117},  {98, 118},  {99, 114},   {100, 119},
    {101, 120}, {103, 122}, {105, 124}, {106, 127}, {107, 125}, {109, 121}, {111, 123},  {113, 126},
    {118, 115}, {120, 113}, {122, 112}, {114, 45},  {115, 36},  {116, 33},  {117, 46},   {119, 35},
    {121, 34},  {123, 37},  {124, 39},  {125, 40},  {126, 38},
};
} // namespace

TEST(KeyTranslationTest, EveryMacTableKeyIsAVirtualKeyWhateverItTypes)
{
  for (const KeyRow& row : kMacRows)
  {
    // Table keys ignore their text, so "x" and empty text give the same key. The modifiers pass
    // through with the virtual flag added.
    EXPECT_EQ(TranslateMacKey(row.code, U"x", 0), (KeyTranslation{row.key, kKeyFlagVirtual})) << row.code;
    EXPECT_EQ(TranslateMacKey(row.code, U"", kKeyFlagShift | kKeyFlagControl),
              (KeyTranslation{row.key, kKeyFlagVirtual | kKeyFlagShift | kKeyFlagControl}))
        << row.code;
  }
}

TEST(KeyTranslationTest, MacKeysOutsideTheTableFollowTheirCharacter)
{
  struct Case
  {
    int code;
    std::u32string text;
    int modifiers;
    KeyTranslation expected;
  };
  // Examples of the rules below. The character 0x19 counts as tab only while shift or command is
  // held, and without them it gives 25. The private-use character 0xF704 maps to the key number
  // 112, while 0xF71C passes through as a plain character. Key code 10 with no text gives 1024 +
  // 10 = 1034. With "ab" only the first character counts.
  const Case cases[] = {
      {0, U"a", 0, {'A', kKeyFlagVirtual}},
      {0, U"a", kKeyFlagCommand, {'A', kKeyFlagVirtual | kKeyFlagCommand}},
      {0, U"A", kKeyFlagShift, {'A', kKeyFlagVirtual | kKeyFlagShift}},
      {18, U"1", 0, {'1', kKeyFlagVirtual}},
      {18, U"!", kKeyFlagShift, {'!', 0}},
      {43, U",", kKeyFlagOption, {',', kKeyFlagOption}},
      {14, U"\u00e9", kKeyFlagShift, {0xE9, 0}},
      {36, U"\r", 0, {13, kKeyFlagVirtual}},
      {53, U"\x1b", 0, {27, kKeyFlagVirtual}},
      {49, U" ", kKeyFlagShift, {' ', kKeyFlagVirtual | kKeyFlagShift}},
      {48, U"\t", 0, {9, kKeyFlagVirtual}},
      {48, U"\x19", kKeyFlagShift, {9, kKeyFlagVirtual | kKeyFlagShift}},
      {48, U"\x19", kKeyFlagCommand, {9, kKeyFlagVirtual | kKeyFlagCommand}},
      {48, U"\x19", 0, {25, kKeyFlagVirtual}},
      {0, U"\uf704", 0, {112, kKeyFlagVirtual}},
      {0, U"\uf71b", kKeyFlagShift, {135, kKeyFlagVirtual | kKeyFlagShift}},
      {0, U"\uf71c", 0, {0xF71C, 0}},
      {10, U"", 0, {1034, kKeyFlagVirtual}},
      {0, U"ab", 0, {'A', kKeyFlagVirtual}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateMacKey(c.code, c.text, c.modifiers), c.expected) << c.code << " " << c.text.size();
}

TEST(KeyTranslationTest, X11KeySymbolsGiveTheKeyNumbersOfTheSameKeysOnMacOS)
{
  struct Case
  {
    unsigned long keySym;
    int key;
  };
  // Several symbols give one key number: 35, 36, 37, 38, 45 and 46 each appear twice.
  const Case cases[] = {
      {0xFF08, 8},   {0xFFBE, 112},   {0xFFCD, 127}, {0xFFD5, 135}, {0xFFB0, 96},  {0xFFB1, 97},
      {0xFFB2, 98},  {0xFFB3, 99},    {0xFFB4, 100}, {0xFFB5, 101}, {0xFFB6, 102}, {0xFFB7, 103},
      {0xFFB8, 104}, {0xFFB9, 105},   {0xFFAE, 110}, {0xFFAA, 106}, {0xFFAB, 107}, {0xFF7F, 144},
      {0xFFAF, 111}, {0xFF8D, 32781}, {0xFFAD, 109}, {0xFFBD, 108}, {0xFF63, 45},  {0xFF50, 36},
      {0xFF55, 33},  {0xFFFF, 46},    {0xFF57, 35},  {0xFF56, 34},  {0xFF51, 37},  {0xFF53, 39},
      {0xFF54, 40},  {0xFF52, 38},    {0xFF95, 36},  {0xFF9C, 35},  {0xFF96, 37},  {0xFF97, 38},
      {0xFF9E, 45},  {0xFF9F, 46},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(TranslateX11Key(c.keySym, U"", 40, kKeyFlagShift),
              (KeyTranslation{c.key, kKeyFlagVirtual | kKeyFlagShift}))
        << std::hex << c.keySym;
    // The same key on both platforms.
    EXPECT_EQ(TranslateX11Key(c.keySym, U"", 40, 0).key, c.key);
  }
  // Gathers every key number some X11 symbol reaches, including a run of 24 consecutive symbols,
  // and then requires each key of the macOS table to be among them.
  std::set<int> x11Keys;
  for (const Case& c : cases)
    x11Keys.insert(c.key);
  for (unsigned long n = 0; n < 24; ++n)
  {
    // Symbol 0xFFBE + n gives key 112 + n. For example, n = 23 gives 0xFFD5 and 135, which matches
    // the table entry above.
    EXPECT_EQ(TranslateX11Key(0xFFBE + n, U"", 40, 0),
              (KeyTranslation{112 + static_cast<int>(n), kKeyFlagVirtual}));
    x11Keys.insert(112 + static_cast<int>(n));
  }
  for (const KeyRow& row : kMacRows)
    EXPECT_TRUE(x11Keys.count(row.key)) << "no X11 key gives " << row.key;
}

TEST(KeyTranslationTest, X11KeysWithoutATableEntryFollowTheirCharacterAsOnMacOS)
{
  struct Case
  {
    unsigned long keySym;
    int keyCode;
    int modifiers;
    int key;
    int flags;
  };
  // Text comes from X11KeySymToCharacter, as a view would compute it. 0xFE20 with shift gives 9,
  // like the shifted tab on macOS. Symbols with no character fall back to 1024 plus the key code:
  // 50 gives 1074 and 200 gives 1224.
  const Case cases[] = {
      {'a', 38, kKeyFlagControl, 'A', kKeyFlagVirtual | kKeyFlagControl},
      {'A', 38, kKeyFlagShift, 'A', kKeyFlagVirtual | kKeyFlagShift},
      {'!', 10, kKeyFlagShift, '!', 0},
      {0xFF0D, 36, 0, 13, kKeyFlagVirtual},
      {0xFF09, 23, 0, 9, kKeyFlagVirtual},
      {0xFE20, 23, kKeyFlagShift, 9, kKeyFlagVirtual | kKeyFlagShift},
      {0xFF1B, 9, 0, 27, kKeyFlagVirtual},
      {0xFF80, 65, 0, ' ', kKeyFlagVirtual},
      {0x010020AC, 26, kKeyFlagOption, 0x20AC, kKeyFlagOption},
      {0xFFE1, 50, kKeyFlagShift, 1074, kKeyFlagVirtual | kKeyFlagShift},
      {0, 200, 0, 1224, kKeyFlagVirtual},
  };
  for (const Case& c : cases)
  {
    const char32_t character = X11KeySymToCharacter(c.keySym);
    // A symbol with no character gives empty text, not a NUL character.
    const std::u32string text = character ? std::u32string(1, character) : std::u32string();
    EXPECT_EQ(TranslateX11Key(c.keySym, text, c.keyCode, c.modifiers), (KeyTranslation{c.key, c.flags}))
        << std::hex << c.keySym;
  }
}

TEST(KeyTranslationTest, X11KeySymbolsTypeTheirCharacters)
{
  // Zero means no character. 0x01110000 would stand for 0x110000, one past the last Unicode code
  // point, so it gives 0 like the other rejected symbols.
  const std::pair<unsigned long, char32_t> cases[] = {
      {'a', 'a'},      {'~', '~'},      {0xE9, 0xE9},  {0x010020AC, 0x20AC}, {0x0101F600, 0x1F600},
      {0xFF08, 8},     {0xFF09, 9},     {0xFF0D, 13},  {0xFF1B, 27},         {0xFFFF, 127},
      {0xFF8D, 13},    {0xFFB7, '7'},   {0xFFAE, '.'}, {0xFFAB, '+'},        {0xFF80, ' '},
      {0x1F, 0},       {0x7F, 0},       {0x9F, 0},     {0xFFBE, 0},          {0x06C1, 0},
      {0x01000041, 0}, {0x01110000, 0},
  };
  for (const auto& [keySym, character] : cases)
    EXPECT_EQ(X11KeySymToCharacter(keySym), character) << std::hex << keySym;
}

TEST(KeyTranslationTest, TheKeyPressCarriesTheVirtualKeyTheSingleCharacterAndTheModifiers)
{
  // Shift sets S, command sets C and option sets A. Control alone leaves C unset, as the euro case
  // shows. VK is filled only when the virtual flag is set.
  const IKeyPress letter =
      KeyTranslation{'A', kKeyFlagVirtual | kKeyFlagShift | kKeyFlagCommand}.ToKeyPress(U"A");
  EXPECT_EQ(letter.VK, 'A');
  EXPECT_STREQ(letter.utf8, "A");
  EXPECT_TRUE(letter.S);
  EXPECT_TRUE(letter.C);
  EXPECT_FALSE(letter.A);

  const IKeyPress euro = KeyTranslation{0x20AC, kKeyFlagOption | kKeyFlagControl}.ToKeyPress(U"\u20ac");
  EXPECT_EQ(euro.VK, 0);
  EXPECT_STREQ(euro.utf8, "\xe2\x82\xac");
  EXPECT_FALSE(euro.S);
  EXPECT_FALSE(euro.C);
  EXPECT_TRUE(euro.A);

  const auto press = [](int key, int flags, std::u32string_view text) {
    return KeyTranslation{key, flags}.ToKeyPress(text);
  };
  EXPECT_STREQ(press(0xE9, 0, U"\u00e9").utf8, "\xc3\xa9");
  EXPECT_STREQ(press(0x1F600, 0, U"\U0001F600").utf8, "\xf0\x9f\x98\x80");
  EXPECT_STREQ(press('A', kKeyFlagVirtual, U"ab").utf8, "") << "only a single character";
  EXPECT_STREQ(press(1034, kKeyFlagVirtual, U"").utf8, "");
  EXPECT_EQ(press(1034, kKeyFlagVirtual, U"").VK, 1034);
}

// Only four bits count: 0x01 for shift, 0x04 for control, 0x08 for option and 0x40 for command.
// Together they make 0x01 + 0x04 + 0x08 + 0x40 = 0x4D.
TEST(KeyTranslationTest, X11StatesGiveTheModifierFlagsWithSuperAsCommand)
{
  EXPECT_EQ(KeyFlagsFromX11State(0), 0);
  EXPECT_EQ(KeyFlagsFromX11State(0x01), kKeyFlagShift);
  EXPECT_EQ(KeyFlagsFromX11State(0x04), kKeyFlagControl);
  EXPECT_EQ(KeyFlagsFromX11State(0x08), kKeyFlagOption);
  EXPECT_EQ(KeyFlagsFromX11State(0x40), kKeyFlagCommand);
  EXPECT_EQ(KeyFlagsFromX11State(0x02 | 0x10 | 0x80 | 0x100), 0) << "Caps Lock, NumLock, AltGr and buttons";
  EXPECT_EQ(KeyFlagsFromX11State(0x4D), kKeyFlagShift | kKeyFlagControl | kKeyFlagOption | kKeyFlagCommand);
}

TEST(KeyTranslationTest, ModifierKeysAreNoKeysOfTheirOwn)
{
  // 0xFF7E counts as a modifier, while its neighbour 0xFF7F does not.
  for (unsigned long keySym : {0xFFE1ul, 0xFFE2ul, 0xFFE3ul, 0xFFE5ul, 0xFFE9ul, 0xFFEBul, 0xFFEEul, 0xFE03ul,
                               0xFE01ul, 0xFE13ul, 0xFF7Eul})
    EXPECT_TRUE(IsX11ModifierKey(keySym)) << std::hex << keySym;
  for (unsigned long keySym : {0xFF7Ful, 0xFFE0ul, 0xFFEFul, 0xFE14ul, 0xFE20ul, 0x61ul, 0xFF0Dul})
    EXPECT_FALSE(IsX11ModifierKey(keySym)) << std::hex << keySym;
}
