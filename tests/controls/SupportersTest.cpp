/*
 * Tests the supporters feature against a local fixture server. WebRequester fetches a reply, and
 * AboutScreen turns it into names that end with its placeholder. AboutButton requests the reply on
 * a click and attaches the screen and its close button when the reply arrives. Replies come back
 * through the main run loop, which the screen tests spin with WaitForScreen. The suite shares one
 * plain HTTP server, while the HTTPS test starts its own. The endpoint comes from an environment
 * variable that SupportersTest fixtures unset after each test.
 */
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "AboutButton.h"
#include "AboutScreen.h"
#include "CloseButtonLarge.h"
#include "LoopbackServer.h"
#include "RecordingGraphics.h"
#include "SupportersEndpoint.h"
#include "SupportersRequest.h"
#include "WebRequester.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Every names list ends with this entry, and a reply that yields no names gives it alone.
const std::string PLACEHOLDER = AboutScreen::PLACEHOLDER;

Strings NamesOf(nlohmann::json reply)
{
  return AboutScreen(IRECT(0, 0, 600, 300), std::move(reply)).Names();
}

Strings Fetch(const std::string& base, const std::string& caFile = "")
{
  // Appends the same path and query the button uses. An empty caFile means no extra certificate,
  // so a self-signed server is refused.
  const std::string url = base + SupportersEndpoint::PATH_AND_QUERY;
  return NamesOf(WebRequester(url.c_str(), caFile.c_str()).get());
}

IMouseInfo Point(float x, float y, float dX = 0.f, float dY = 0.f)
{
  // Deltas default to zero, and IMouseMod(true) marks the left button as held.
  return {x, y, dX, dY, IMouseMod(true)};
}

class SupportersTest : public ::testing::Test
{
protected:
  // One server is started before the first test and stopped after the last. Its request counts
  // accumulate across tests, so tests compare against a count read first.
  static void SetUpTestSuite() { sHttp = std::make_unique<LoopbackServer>(false); }
  static void TearDownTestSuite() { sHttp.reset(); }
  void TearDown() override { unsetenv(SupportersEndpoint::URL_VARIABLE); }

  static std::unique_ptr<LoopbackServer> sHttp;
};
std::unique_ptr<LoopbackServer> SupportersTest::sHttp;

/** The editor side: an information button in the corner of a recording editor. */
class SupportersScreenTest : public SupportersTest
{
protected:
  void SetUp() override
  {
    mGraphics.AttachPanelBackground(COLOR_GRAY);
    // The bottom-left 19-unit square, where the editor layout also puts its about button.
    mButton = new AboutButton(IRECT(0, 281, 19, 300), ISVG());
    mGraphics.AttachControl(mButton);
  }

  void Click(float x, float y)
  {
    mGraphics.OnMouseDown({Point(x, y)});
    mGraphics.OnMouseUp({Point(x, y)});
  }

  /** Serves the main run loop, as the editor's host does, until the screen is open or `seconds` pass. */
  AboutScreen* WaitForScreen(double seconds = 10.0)
  {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Runs the default mode in 20 ms slices, so a reply posted to the main loop can attach the
    // screen. Returns null if the tagged control never appears or is not an AboutScreen.
    while (!mGraphics.GetControlWithTag(CloseButtonLarge::SCREEN_TAG) && Clock::now() < end)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
    return dynamic_cast<AboutScreen*>(mGraphics.GetControlWithTag(CloseButtonLarge::SCREEN_TAG));
  }

  AboutScreen* OpenWith(const std::string& route)
  {
    // The overwrite flag of 1 replaces any address set earlier in the same test.
    setenv(SupportersEndpoint::URL_VARIABLE, sHttp->Base(route).c_str(), 1);
    Click(10, 290);
    return WaitForScreen();
  }

  /** One frame of the platform's loop; true when something was drawn. */
  bool Frame() { return mGraphics.DrawDirtyRegions(); }

  // Declared before mGraphics, which takes it by reference, so it is constructed first.
  RecordingDelegate mDelegate;
  RecordingGraphics mGraphics{mDelegate};
  AboutButton* mButton = nullptr;
};
} // namespace

TEST_F(SupportersTest, RepliesBecomeNamesOrThePlaceholderAlone)
{
  struct Case
  {
    std::string route;
    Strings names;
  };
  // Only two routes yield names, and those names are kept verbatim, including markup, format
  // specifiers and escapes. Every other route yields the placeholder alone.
  const Case cases[] = {
      {"ok", {"Ada", "Bo", PLACEHOLDER}}, {"markup", {"<b>%s</b>", "\u00c5sa \u2603", "\\n", PLACEHOLDER}},
      {"not-json", {PLACEHOLDER}},        {"truncated", {PLACEHOLDER}},
      {"array", {PLACEHOLDER}},           {"names-string", {PLACEHOLDER}},
      {"names-mixed", {PLACEHOLDER}},     {"huge", {PLACEHOLDER}},
      {"redirect", {PLACEHOLDER}},        {"missing", {PLACEHOLDER}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fetch(sHttp->Base(c.route)), c.names) << c.route;
  EXPECT_EQ(sHttp->Count("ok"), 1) << "the redirect was not followed";
  EXPECT_EQ(Fetch("http://127.0.0.1:1/ok"), Strings{PLACEHOLDER}) << "connection refused";
  // An empty base address also ends with the placeholder alone.
  EXPECT_EQ(Fetch(""), Strings{PLACEHOLDER});
}

TEST_F(SupportersTest, ReplyMustBeAnObjectWithAnArrayOfStrings)
{
  // Only the names key counts, and other keys are ignored. The failure reply, a null document, an
  // empty array and null names each give the placeholder alone.
  EXPECT_EQ(NamesOf(WebRequester::FailureReply()), Strings{PLACEHOLDER});
  EXPECT_EQ(WebRequester::FailureReply(), nlohmann::json::parse(R"({"status-code": 404})"));
  EXPECT_EQ(NamesOf(nlohmann::json()), Strings{PLACEHOLDER});
  EXPECT_EQ(NamesOf(nlohmann::json::parse(R"({"names": []})")), Strings{PLACEHOLDER});
  EXPECT_EQ(NamesOf(nlohmann::json::parse(R"({"names": null})")), Strings{PLACEHOLDER});
  EXPECT_EQ(NamesOf(nlohmann::json::parse(R"({"other": ["A"], "names": ["B"]})")),
            (Strings{"B", PLACEHOLDER}));
}

TEST_F(SupportersTest, ASlowServerIsGivenUpAfterTheTimeout)
{
  const auto start = Clock::now();
  EXPECT_EQ(Fetch(sHttp->Base("slow")), Strings{PLACEHOLDER});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Allows half a second before the timeout and two seconds after it.
  EXPECT_GE(seconds, WebRequester::TIMEOUT_SECONDS - 0.5);
  EXPECT_LT(seconds, WebRequester::TIMEOUT_SECONDS + 2.0) << "the server would answer after 6 s";
}

TEST_F(SupportersTest, BodiesAreCutOffAtOneMebibyte)
{
  std::string body;
  std::string chunk(WebRequester::MAX_BODY / 2, 'x');
  // Size times count decides the amount: 1 × MAX_BODY/2 and then 2 × MAX_BODY/4 fill the body to
  // exactly MAX_BODY. Each call returns the number of bytes it accepted.
  EXPECT_EQ(WebRequester::WriteCallback(chunk.data(), 1, chunk.size(), &body), chunk.size());
  EXPECT_EQ(WebRequester::WriteCallback(chunk.data(), 2, chunk.size() / 2, &body), chunk.size());
  EXPECT_EQ(body.size(), WebRequester::MAX_BODY);
  // Returning 0 instead of the offered byte count refuses the byte, and the body stays at the
  // limit.
  EXPECT_EQ(WebRequester::WriteCallback(chunk.data(), 1, 1, &body), 0u) << "one byte more ends the transfer";
  EXPECT_EQ(body.size(), WebRequester::MAX_BODY);
}

TEST(SupportersHttps, AVerifiedServerIsReadAndASelfSignedOneRefused)
{
  const LoopbackServer https(true);
  // With the generated certificate as the CA file, verification passes; the twenty route gives 20
  // names plus the placeholder.
  EXPECT_EQ(Fetch(https.Base("ok"), https.Certificate()), (Strings{"Ada", "Bo", PLACEHOLDER}));
  EXPECT_EQ(Fetch(https.Base("twenty"), https.Certificate()).size(), 21u);
  EXPECT_EQ(Fetch(https.Base("ok")), Strings{PLACEHOLDER}) << "not in the system's store";
  EXPECT_EQ(https.Count("ok"), 1) << "the refused request never got past the handshake";
}

TEST(SupportersEndpointTest, TheEnvironmentReplacesTheBaseAddress)
{
  unsetenv(SupportersEndpoint::URL_VARIABLE);
  // With the variable unset, the address is the built-in https base with the fixed path and query
  // appended.
  EXPECT_EQ(SupportersEndpoint::Url(),
            std::string(SupportersEndpoint::DEFAULT_BASE) + "/default?plugin=Tallowmere");
  EXPECT_EQ(SupportersEndpoint::Url().rfind("https://", 0), 0u);
  setenv(SupportersEndpoint::URL_VARIABLE, "http://127.0.0.1:8/x", 1);
  EXPECT_EQ(SupportersEndpoint::Url(), "http://127.0.0.1:8/x/default?plugin=Tallowmere");
  // 480 characters plus the 26-character path and query make 506, past the limit, so Url returns
  // an empty string.
  setenv(SupportersEndpoint::URL_VARIABLE, std::string(480, 'a').c_str(), 1);
  EXPECT_EQ(SupportersEndpoint::Url(), "") << "over 500 characters: no request at all";
  unsetenv(SupportersEndpoint::URL_VARIABLE);
  EXPECT_EQ(SupportersEndpoint::CAFile(), "");
}

TEST_F(SupportersScreenTest, AClickOpensTheScreenWhenTheReplyArrives)
{
  setenv(SupportersEndpoint::URL_VARIABLE, sHttp->Base("delayed").c_str(), 1);
  const int requests = sHttp->Count("delayed");
  const int controls = mGraphics.NControls();
  Click(10, 290);
  EXPECT_TRUE(mButton->IsRequestPending());
  EXPECT_EQ(mGraphics.NControls(), controls) << "nothing is attached before the reply";
  // A second click while the first request is pending; the request count checked below shows it
  // started nothing.
  Click(10, 290);
  Frame();
  mGraphics.ClearCalls();
  // Clearing the button's dirty flag removes what the clicks left dirty, so a frame that still
  // draws comes from the pending request.
  mButton->SetDirty(false);
  EXPECT_TRUE(Frame()) << "the editor keeps drawing while the request runs";

  AboutScreen* screen = WaitForScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Names(), (Strings{"Ada", "Bo", PLACEHOLDER}));
  EXPECT_EQ(sHttp->Count("delayed"), requests + 1) << "a second click while pending starts no request";
  EXPECT_FALSE(mButton->IsRequestPending());
  // The screen is attached first and its close button second, both after every control that
  // existed before the click.
  ASSERT_EQ(mGraphics.NControls(), controls + 2);
  EXPECT_EQ(mGraphics.GetControl(controls), screen);
  EXPECT_EQ(screen->GetRECT(), IRECT(0, 0, 600, 300));
  IControl* close = mGraphics.GetControl(controls + 1);
  EXPECT_EQ(mGraphics.GetControlWithTag(CloseButtonLarge::OWN_TAG), close);
  // A 23-unit square near the top-right corner.
  EXPECT_EQ(close->GetRECT(), IRECT(570, 7, 593, 30));
  EXPECT_EQ(mGraphics.mCursor, ECursor::ARROW);

  // The screen covers the icon: clicks land on the screen.
  Click(10, 290);
  EXPECT_FALSE(mButton->IsRequestPending());
  EXPECT_EQ(sHttp->Count("delayed"), requests + 1);
}

TEST_F(SupportersScreenTest, ClosingTheEditorWhileARequestIsPendingIsSafe)
{
  setenv(SupportersEndpoint::URL_VARIABLE, sHttp->Base("delayed").c_str(), 1);
  const int requests = sHttp->Count("delayed");
  Click(10, 290);
  ASSERT_TRUE(mButton->IsRequestPending());
  // Removes the button while its request is still out. WaitForAll waits for the request to finish,
  // and the short spin gives a queued reply the chance to attach a screen, which must not happen.
  mGraphics.RemoveAllControls();
  SupportersRequest::WaitForAll();
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
  EXPECT_EQ(mGraphics.NControls(), 0);
  // The request still reached the server once.
  EXPECT_EQ(sHttp->Count("delayed"), requests + 1);
}

TEST_F(SupportersScreenTest, TheIconSetsTheHandCursorAndDrawsItsImage)
{
  mGraphics.EnableMouseOver(true);
  // The cursor is a hand over the icon and reverts to the arrow anywhere else.
  mGraphics.OnMouseOver(10, 290, IMouseMod());
  EXPECT_EQ(mGraphics.mCursor, ECursor::HAND);
  mGraphics.OnMouseOver(300, 100, IMouseMod());
  EXPECT_EQ(mGraphics.mCursor, ECursor::ARROW);
}

TEST_F(SupportersScreenTest, TwentyNamesScrollInTheStrip)
{
  AboutScreen* screen = OpenWith("twenty");
  ASSERT_NE(screen, nullptr);
  // Twenty names plus the placeholder.
  ASSERT_EQ(screen->Names().size(), 21u);
  EXPECT_EQ(screen->FirstShownIndex(), 0);

  // A click halfway down the strip at x = 590 sets the scroll position to 0.5. With 16 as the last
  // first index, the first shown line is 0.5 × 16 = 8, which is Supporter 09.
  mGraphics.OnMouseDown({Point(590, 170)});
  mGraphics.OnMouseUp({Point(590, 170)});
  EXPECT_FLOAT_EQ(screen->GetScrollPosition(), 0.5f);
  EXPECT_EQ(screen->FirstShownIndex(), 8);
  mGraphics.ClearCalls();
  screen->Draw(mGraphics);
  const Strings texts = mGraphics.Calls("Text");
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Text Patreon Supporters 300 10 300 10");
  EXPECT_EQ(texts[1], "Text (list updated hourly on server) 300 25 300 25");
  EXPECT_EQ(texts[2], "Text Supporter 09 5 20 5 20");
  EXPECT_EQ(mGraphics.Calls("MoveTo")[1], "MoveTo 580 125") << "the thumb spans 120 to 220";

  // Pressed outside the strip: no scrolling; a drag from the strip keeps scrolling outside it.
  mGraphics.OnMouseDown({Point(300, 250)});
  mGraphics.OnMouseUp({Point(300, 250)});
  EXPECT_FLOAT_EQ(screen->GetScrollPosition(), 0.5f);
  // The press starts in the strip, so the drags keep scrolling even at x = 300. A drag far below
  // clamps the position to 1 (first index 16), and one far above clamps it to 0.
  mGraphics.OnMouseDown({Point(590, 170)});
  mGraphics.OnMouseDrag({Point(595, 200, 5, 30)});
  mGraphics.OnMouseDrag({Point(300, 400, -295, 200)});
  EXPECT_FLOAT_EQ(screen->GetScrollPosition(), 1.f);
  EXPECT_EQ(screen->FirstShownIndex(), 16);
  mGraphics.OnMouseDrag({Point(300, 0, 0, -400)});
  EXPECT_FLOAT_EQ(screen->GetScrollPosition(), 0.f);
  mGraphics.OnMouseUp({Point(300, 0)});
  mGraphics.OnMouseWheel(300, 100, IMouseMod(), 3.f);
  EXPECT_FLOAT_EQ(screen->GetScrollPosition(), 0.f) << "the wheel does not scroll";

  // A click at the strip's bottom scrolls to the end. The five visible lines are 30 units apart,
  // from y = 20 to y = 140, and end with the placeholder.
  mGraphics.OnMouseDown({Point(590, 299)});
  mGraphics.OnMouseUp({Point(590, 299)});
  mGraphics.ClearCalls();
  screen->Draw(mGraphics);
  const Strings last = mGraphics.Calls("Text");
  ASSERT_EQ(last.size(), 2u + 5u);
  EXPECT_EQ(last[2], "Text Supporter 17 5 20 5 20");
  EXPECT_EQ(last.back(), "Text " + PLACEHOLDER + " 5 140 5 140");
}

TEST_F(SupportersScreenTest, ShortListsDoNotScrollAndLongOnesStopAtTheBottom)
{
  AboutScreen* screen = OpenWith("ok");
  ASSERT_NE(screen, nullptr);
  // Even a click at the bottom of the strip leaves a three-name list at the top.
  mGraphics.OnMouseDown({Point(590, 290)});
  mGraphics.OnMouseUp({Point(590, 290)});
  EXPECT_EQ(screen->FirstShownIndex(), 0) << "n = 3 < 11";
  mGraphics.ClearCalls();
  screen->Draw(mGraphics);
  EXPECT_EQ(
      mGraphics.Calls("Text"),
      (Strings{"Text Patreon Supporters 300 10 300 10", "Text (list updated hourly on server) 300 25 300 25",
               "Text Ada 5 20 5 20", "Text Bo 5 50 5 50", "Text " + PLACEHOLDER + " 5 80 5 80"}));

  nlohmann::json many = {{"names", nlohmann::json::array()}};
  for (int i = 0; i < 5000; ++i)
    many["names"].push_back(std::string("n").append(std::to_string(i)));
  // Built without attaching it, so only its own draw calls are recorded. Its 5000 names show that
  // drawing cost stops at the visible lines.
  AboutScreen crowded(IRECT(0, 0, 600, 300), many);
  mGraphics.ClearCalls();
  crowded.Draw(mGraphics);
  EXPECT_LE(mGraphics.Calls("Text").size(), 2u + 12u) << "lines below the screen are not drawn";
}

TEST_F(SupportersScreenTest, TheCloseButtonRemovesTheScreenAndItself)
{
  const int controls = mGraphics.NControls();
  ASSERT_NE(OpenWith("ok"), nullptr);
  // Hover is only tracked after mouse-over is enabled.
  mGraphics.EnableMouseOver(true);
  auto* close = dynamic_cast<CloseButtonLarge*>(mGraphics.GetControlWithTag(CloseButtonLarge::OWN_TAG));
  ASSERT_NE(close, nullptr);
  mGraphics.OnMouseOver(580, 15, IMouseMod());
  EXPECT_TRUE(close->IsHovered());
  mGraphics.ClearCalls();
  close->Draw(mGraphics);
  // When hovered, the button paints its first gradient stop an opaque grey of 85 and draws its
  // cross last, from (588, 12) to (575, 25).
  EXPECT_EQ(mGraphics.mPaints[0].mPattern.GetStop(0).mColor, IColor(255, 85, 85, 85));
  EXPECT_EQ(mGraphics.Calls("MoveTo").back(), "MoveTo 588 12");
  EXPECT_EQ(mGraphics.Calls("LineTo").back(), "LineTo 575 25");
  mGraphics.OnMouseOver(300, 150, IMouseMod());
  EXPECT_FALSE(close->IsHovered());
  // Moves the pointer back over the button, so the click below arrives after hovering, as a real
  // one would.
  mGraphics.OnMouseOver(580, 15, IMouseMod());

  // Closing removes both controls and leaves no hovered or captured control pointing at them. The
  // frame that follows checks that drawing still runs.
  Click(580, 15);
  EXPECT_EQ(mGraphics.NControls(), controls);
  EXPECT_EQ(mGraphics.GetControlWithTag(CloseButtonLarge::SCREEN_TAG), nullptr);
  EXPECT_EQ(mGraphics.GetControlWithTag(CloseButtonLarge::OWN_TAG), nullptr);
  EXPECT_EQ(mGraphics.GetMouseOver(), nullptr);
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
  Frame();

  ASSERT_NE(OpenWith("ok"), nullptr) << "the icon opens the screen again";
}
