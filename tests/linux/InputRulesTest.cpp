/*
 * Checks three pure input rules against tables of cases. The first is how key flags and the
 * pressed button become an IMouseMod. The second is how ClickCounter numbers repeated presses by
 * button, time and distance. The third is how FirstFileFromUriList picks and decodes one local
 * path from a uri-list.
 */
#include <gtest/gtest.h>

#include "ClickCounter.h"
#include "KeyTranslation.h"
#include "MouseModifiers.h"
#include "UriList.h"

using namespace iplug::igraphics;

TEST(InputRulesTest, LeftButtonEventsCarryCommandAsRightAndRightButtonEventsCarryRight)
{
  struct Case
  {
    int flags;
    bool right;
    IMouseMod expected;
  };
  // In a left-button event the command flag sets R as well as L. In a right-button event it adds
  // nothing, because R is already set.
  const Case cases[] = {
      {0, false, IMouseMod(true, false, false, false, false)},
      {kKeyFlagCommand, false, IMouseMod(true, true, false, false, false)},
      {kKeyFlagShift, false, IMouseMod(true, false, true, false, false)},
      {kKeyFlagControl, false, IMouseMod(true, false, false, true, false)},
      {kKeyFlagOption, false, IMouseMod(true, false, false, false, true)},
      {0, true, IMouseMod(false, true, false, false, false)},
      {kKeyFlagCommand, true, IMouseMod(false, true, false, false, false)},
      {kKeyFlagShift | kKeyFlagControl | kKeyFlagOption, true, IMouseMod(false, true, true, true, true)},
  };
  for (const Case& c : cases)
  {
    const IMouseMod mod = MakeMouseMod(c.flags, c.right);
    EXPECT_EQ(std::make_tuple(mod.L, mod.R, mod.S, mod.C, mod.A),
              std::make_tuple(c.expected.L, c.expected.R, c.expected.S, c.expected.C, c.expected.A))
        << c.flags << " " << c.right;
    EXPECT_EQ(mod.touchID, 0u);
    EXPECT_EQ(mod.touchRadius, 0.f);
  }
}

TEST(InputRulesTest, PressesCloseInTimeAndPlaceCountUp)
{
  ClickCounter clicks;
  EXPECT_EQ(clicks.Press(1, 1000, 10, 10), 1);
  EXPECT_EQ(clicks.Press(1, 1400, 15, 5), 2) << "at the limits of time and distance";
  EXPECT_EQ(clicks.Press(1, 1700, 15, 5), 3);
  // This press is 401 ms after the one at 1700, one more than the 400 ms accepted in the earlier
  // step, so the count starts again.
  EXPECT_EQ(clicks.Press(1, 2101, 15, 5), 1) << "too late";
  // x moved 6 from 15, one more than the 5 pixels accepted earlier.
  EXPECT_EQ(clicks.Press(1, 2200, 21, 5), 1) << "too far";
  EXPECT_EQ(clicks.Press(3, 2300, 21, 5), 1) << "another button";
  EXPECT_EQ(clicks.Press(1, 2400, 21, 5), 1);
  EXPECT_EQ(clicks.Press(1, 2500, 21, 11), 1) << "too far vertically";
}

TEST(InputRulesTest, ClickTimesWrapAroundTheServerClock)
{
  ClickCounter clicks;
  // On a 32-bit clock that wraps, 0x10 comes 0x110 (272 ms) after 0xFFFFFF00, so the count goes
  // on. 0x0 is earlier than 0x10, so the count restarts.
  EXPECT_EQ(clicks.Press(1, 0xFFFFFF00ul, 0, 0), 1);
  EXPECT_EQ(clicks.Press(1, 0x10ul, 0, 0), 2);
  EXPECT_EQ(clicks.Press(1, 0x0ul, 0, 0), 1) << "a time before the previous press starts over";
}

TEST(InputRulesTest, TheFirstLocalFileOfAUriListIsDecoded)
{
  struct Case
  {
    std::string_view list;
    const char* path; // null: none
  };
  // Comment lines, blank lines, other schemes, other hosts, incomplete or non-hex escapes and a
  // %00 escape are all skipped until a usable line is found. An empty host, localhost and the
  // given host name all count as this machine. The view of length 12 holds a NUL after the line
  // break, and the path before it still decodes.
  const Case cases[] = {
      {"file:///tmp/a%20b.wav\r\n", "/tmp/a b.wav"},
      {"file:///tmp/a.wav", "/tmp/a.wav"},
      {"file://localhost/tmp/%C3%a9.wav\n", "/tmp/\xc3\xa9.wav"},
      {"file://thishost/x+y\r\n", "/x+y"},
      {"file:/short\r\n", "/short"},
      {"# comment\r\n\r\nfile:///second\r\n", "/second"},
      {"http://example.com/x\r\nfile:///local\r\n", "/local"},
      {"file://otherhost/x\r\nfile:///mine\r\n", "/mine"},
      {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///good\r\n", "/good"},
      {std::string_view("file:///z\r\n\0", 12), "/z"},
      {"file://thishost", nullptr},
      {"file:relative", nullptr},
      {"", nullptr},
      {"# only a comment\r\n", nullptr},
  };
  for (const Case& c : cases)
  {
    const auto path = FirstFileFromUriList(c.list, "thishost");
    if (c.path)
      EXPECT_EQ(path.value_or("<none>"), c.path) << c.list;
    else
      EXPECT_FALSE(path.has_value()) << c.list;
  }
}
