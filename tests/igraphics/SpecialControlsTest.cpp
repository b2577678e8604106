/*
 * Tests the editor's built-in text entry, popup menu, bubble, FPS display and corner resizer
 * controls on GraphicsFixture's recording graphics. The helpers turn coordinates and key codes
 * into the mouse and key events the graphics receives; the menu helpers aim at the centres of the
 * menu's own item rectangles, so they follow any change in layout. Each test then checks edited
 * text, caret and selection, panel and bubble geometry, recorded drawing calls, delegate events
 * and the owning control's mLog.
 */
#include <gtest/gtest.h>

#include <string>

#include "GraphicsFixture.h"
#include "IBubbleControl.h"
#include "ICornerResizerControl.h"
#include "IFPSDisplayControl.h"
#include "IPopupMenuControl.h"
#include "ITextEntryControl.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using Strings = std::vector<std::string>;

class SpecialControlsTest : public GraphicsFixture
{
protected:
  // A press and release at the same point with zero deltas; the default modifier is
  // IMouseMod(true), while the right-click test passes IMouseMod(false, true).
  void Click(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    mGraphics.OnMouseDown({Point(x, y, 0.f, 0.f, mod)});
    mGraphics.OnMouseUp({Point(x, y, 0.f, 0.f, mod)});
  }
  void ClickItem(int panel, int item)
  {
    const IRECT r = mGraphics.GetPopupMenuControl()->GetItemRECT(panel, item);
    Click(r.CentreX(), r.CentreY());
  }
  void HoverItem(int panel, int item)
  {
    const IRECT r = mGraphics.GetPopupMenuControl()->GetItemRECT(panel, item);
    mGraphics.OnMouseOver(r.CentreX(), r.CentreY(), {});
  }
  // Returns whether the graphics handled the key; character text is empty for navigation keys, and
  // shift extends the selection.
  bool Press(int vk, const char* text = "", bool shift = false)
  {
    return mGraphics.OnKeyDown(0, 0, IKeyPress(text, vk, shift));
  }
  // Each character is sent with virtual key 0, so only its text drives the edit.
  void Type(const std::string& text)
  {
    for (char c : text)
      mGraphics.OnKeyDown(0, 0, IKeyPress(std::string(1, c).c_str(), 0));
  }
};
} // namespace

TEST_F(SpecialControlsTest, IterationVisitsTheSpecialControlsAfterTheList)
{
  RecordingControl* gain = Add({0, 0, 10, 10}, 0);
  RecordingControl* plain = Add({0, 0, 10, 10});
  RecordingControl* gainToo = Add({0, 0, 10, 10}, 0);
  mGraphics.ShowFPSDisplay(true);
  mGraphics.AttachCornerResizer();
  mGraphics.AttachTextEntryControl();
  mGraphics.AttachPopupMenuControl();
  mGraphics.AttachBubbleControl();
  mGraphics.AttachBubbleControl();
  mGraphics.AttachTextEntryControl();
  mGraphics.AttachPopupMenuControl();

  std::vector<IControl*> visited;
  mGraphics.ForAllControlsFunc([&](IControl* control) { visited.push_back(control); });
  // Listed controls come first, then the FPS display, corner resizer, text entry, popup menu and
  // the bubbles in attach order.
  EXPECT_EQ(visited, (std::vector<IControl*>{gain, plain, gainToo, mGraphics.GetFPSDisplay(),
                                             mGraphics.GetCornerResizer(), mGraphics.GetTextEntryControl(),
                                             mGraphics.GetPopupMenuControl(), mGraphics.GetBubbleControl(0),
                                             mGraphics.GetBubbleControl(1)}))
      << "a second text entry or popup menu is not attached";

  // Only controls bound to parameter 0 match, so the plain control stays enabled.
  mGraphics.ForMatchingControls(&IControl::SetDisabled, 0, true);
  EXPECT_TRUE(gain->IsDisabled());
  EXPECT_FALSE(plain->IsDisabled());
  EXPECT_TRUE(gainToo->IsDisabled());
}

TEST_F(SpecialControlsTest, TheTextEntryEditsAParameterWithinItsRules)
{
  mGraphics.AttachTextEntryControl();
  RecordingControl* gain = Add({0, 50, 100, 70}, 0);
  gain->DisablePrompt(false);
  gain->PromptUserInput(0);
  ITextEntryControl* entry = mGraphics.GetTextEntryControl();
  EXPECT_TRUE(mGraphics.Calls("TextEntry").empty()) << "not the platform's field";
  ASSERT_TRUE(entry->GetEditing());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), gain);
  // The field is 40 x 16, centred in the 100 x 20 control.
  EXPECT_EQ(entry->GetRECT(), IRECT(30, 52, 70, 68));
  EXPECT_STREQ(entry->GetEditText(), "6.00");

  // The whole text starts selected, so typing replaces it; x and the space are refused.
  Type("-1x2 .500");
  EXPECT_STREQ(entry->GetEditText(), "-12.500") << "the text was selected; letters and spaces are refused";
  Type("7");
  EXPECT_STREQ(entry->GetEditText(), "-12.500") << "seven characters at most";
  // Trace: Backspace gives "-12.50", Home puts the caret at 0, Delete gives "12.50", and two
  // Shift+Right select "12", which the typed 3 replaces.
  Press(kVK_BACK);
  Press(kVK_HOME);
  Press(kVK_DELETE);
  Press(kVK_RIGHT, "", true);
  Press(kVK_RIGHT, "", true);
  Type("3");
  EXPECT_STREQ(entry->GetEditText(), "3.50") << "Shift+Right selected \"12\"";
  EXPECT_EQ(entry->GetCaret(), 1);

  mDelegate.mEvents.clear();
  EXPECT_TRUE(mGraphics.OnKeyUp(0, 0, IKeyPress("3", 0))) << "an open field takes key-ups too";
  // Return commits 3.5 on the -24..24 range: (3.5 + 24) / 48 is about 0.573.
  EXPECT_TRUE(Press(kVK_RETURN));
  EXPECT_FALSE(entry->GetEditing());
  EXPECT_TRUE(entry->IsHidden());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  EXPECT_DOUBLE_EQ(gain->GetValue(), (3.5 + 24.0) / 48.0);
  ASSERT_FALSE(mDelegate.mEvents.empty());
  EXPECT_EQ(mDelegate.mEvents[0].rfind("send 0 ", 0), 0u);
}

TEST_F(SpecialControlsTest, EscapeOrAPressElsewhereCancelsTheTextEntry)
{
  mGraphics.AttachTextEntryControl();
  RecordingControl* gain = Add({0, 50, 100, 70}, 0);
  RecordingControl* other = Add({150, 150, 250, 250});
  gain->DisablePrompt(false);
  ITextEntryControl* entry = mGraphics.GetTextEntryControl();

  gain->PromptUserInput(0);
  Type("3");
  EXPECT_TRUE(Press(kVK_ESCAPE));
  EXPECT_FALSE(entry->GetEditing());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);

  gain->PromptUserInput(0);
  Type("3");
  Click(200, 200);
  EXPECT_FALSE(entry->GetEditing());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  EXPECT_TRUE(other->mLog.empty()) << "the press that cancels goes nowhere else";
  EXPECT_EQ(gain->GetValue(), 0.0);
  EXPECT_TRUE(mDelegate.mEvents.empty());

  Click(200, 200);
  EXPECT_EQ(other->mLog, (Strings{"Down", "Up"}));
}

TEST_F(SpecialControlsTest, OnlyTheTextEntryReceivesDragsAndAPressInsidePlacesTheCaret)
{
  mGraphics.AttachTextEntryControl();
  RecordingControl* gain = Add({0, 50, 100, 70}, 0);
  gain->DisablePrompt(false);
  ITextEntryControl* entry = mGraphics.GetTextEntryControl();
  // The press on gain is still held when the field opens.
  mGraphics.OnMouseDown({Point(10, 60)});
  gain->PromptUserInput(0);
  // "6.00" is 28 units wide, centred in (30, 70): it starts at 36, one character every 7.
  mGraphics.OnMouseDrag({Point(50, 60, 5, 0)});
  EXPECT_EQ(gain->mLog, Strings{"Down"}) << "the held control gets no drags";
  mGraphics.OnMouseUp({Point(50, 60)});

  // 44 is 8 units past 36, so the caret lands after "6"; dragging to 58, 22 past, puts it at 3,
  // selecting ".0", which the 7 replaces to give "670".
  mGraphics.OnMouseDown({Point(44, 60)});
  EXPECT_EQ(entry->GetCaret(), 1);
  EXPECT_EQ(entry->GetSelectionAnchor(), 1);
  mGraphics.OnMouseDrag({Point(58, 60, 14, 0)});
  mGraphics.OnMouseUp({Point(58, 60)});
  EXPECT_EQ(entry->GetCaret(), 3);
  EXPECT_EQ(entry->GetSelectionAnchor(), 1);
  Type("7");
  EXPECT_STREQ(entry->GetEditText(), "670");
  EXPECT_TRUE(entry->GetEditing());
}

TEST_F(SpecialControlsTest, ATextEntryWithoutParameterTakesAnyTextAndReportsIt)
{
  mGraphics.AttachTextEntryControl();
  RecordingControl* name = Add({0, 0, 200, 20});
  // Without a parameter there is no character filter or seven-character limit, and completion
  // reports the text to the control.
  mGraphics.CreateTextEntry(*name, DEFAULT_TEXT, name->GetRECT(), "old");
  Type("A much longer name");
  Frame();
  EXPECT_FALSE(mGraphics.Calls("Text A much longer name").empty());
  Press(kVK_KEYPAD_ENTER);
  EXPECT_EQ(name->mLog.back(), "Completion A much longer name");
}

TEST_F(SpecialControlsTest, AParameterMenuOpensInTheEditorAndChoosesOnClick)
{
  mGraphics.AttachPopupMenuControl();
  RecordingControl* mode = Add({0, 0, 100, 20}, 1);
  mode->DisablePrompt(false);
  mode->PromptUserInput(0);
  mode->SetClean();
  EXPECT_TRUE(mGraphics.Calls("Menu").empty()) << "not the platform's menu";
  IPopupMenuControl* menu = mGraphics.GetPopupMenuControl();
  ASSERT_TRUE(menu->GetExpanded());
  ASSERT_EQ(menu->NPanels(), 1);
  // Below the control: widest text 7, check and arrow columns 1.75 rows of 22, padding 4 + 4.
  EXPECT_EQ(menu->GetPanelRECT(0), IRECT(0, 20, 53.5f, 94));
  // Rows start at 20 + 4 padding, so item 2 spans 68 to 90.
  EXPECT_EQ(menu->GetItemRECT(0, 2), IRECT(0, 68, 53.5f, 90));

  mGraphics.ClearCalls();
  Frame();
  const Strings texts = mGraphics.Calls("Text");
  EXPECT_EQ(texts, (Strings{"Text A 22 24 37 46", "Text B 22 46 37 68", "Text C 22 68 37 90"}));
  // The current item is checked, drawn as two strokes of width 1.5.
  EXPECT_EQ(mGraphics.Calls("Stroke 1.5").size(), 2u) << "the check mark of the current item";

  HoverItem(0, 2);
  EXPECT_EQ(menu->GetHighlightedItem(0), 2);
  mDelegate.mEvents.clear();
  mode->mLog.clear();
  ClickItem(0, 2);
  EXPECT_FALSE(menu->GetExpanded());
  EXPECT_TRUE(menu->IsHidden());
  // The last of three items sets the normalised value to 1.0; the delegate sees the send, the UI
  // update and the end of the gesture.
  EXPECT_EQ(mode->GetValue(), 1.0);
  EXPECT_EQ(mDelegate.mEvents, (Strings{"send 1 1", "ui 1 3", "end 1"}));
  EXPECT_EQ(mode->mLog, Strings{"Selection Mode 2"});
}

TEST_F(SpecialControlsTest, MenusHaveSubmenusSeparatorsDisabledItemsAndKeys)
{
  mGraphics.AttachPopupMenuControl();
  RecordingControl* owner = Add({100, 100, 200, 120});
  IPopupMenu root("Root");
  root.AddItem("One");
  root.AddSeparator();
  root.AddItem("Off", -1, IPopupMenu::Item::kDisabled);
  auto* sub = new IPopupMenu("Sub");
  sub->AddItem("X");
  sub->AddItem("Y", -1, IPopupMenu::Item::kChecked);
  root.AddItem("More", sub);
  IPopupMenu* completed = nullptr;
  root.SetFunction([&completed](IPopupMenu* chosen) { completed = chosen; });
  IPopupMenuControl* menu = mGraphics.GetPopupMenuControl();

  mGraphics.CreatePopupMenu(*owner, root, owner->GetRECT());
  // Item 1 is the separator and item 2 is disabled, so neither click closes the menu or highlights
  // anything.
  ClickItem(0, 1);
  ClickItem(0, 2);
  EXPECT_TRUE(menu->GetExpanded()) << "separators and disabled items choose nothing";
  EXPECT_EQ(menu->GetHighlightedItem(0), -1);

  HoverItem(0, 3);
  ASSERT_EQ(menu->NPanels(), 2);
  const IRECT more = menu->GetItemRECT(0, 3);
  EXPECT_EQ(menu->GetPanelRECT(1).L, menu->GetPanelRECT(0).R) << "beside its item";
  // The sub-panel top sits 4 above its item so that the first row lines up with it.
  EXPECT_EQ(menu->GetPanelRECT(1).T, more.T - 4.f);
  HoverItem(0, 0);
  EXPECT_EQ(menu->NPanels(), 1) << "another item closes the sub-menu";
  HoverItem(0, 3);
  ClickItem(1, 1);
  EXPECT_FALSE(menu->GetExpanded());
  EXPECT_EQ(completed, sub);
  // Only the menu that was chosen from records an index; the root keeps -1.
  EXPECT_EQ(sub->GetChosenItemIdx(), 1);
  EXPECT_EQ(root.GetChosenItemIdx(), -1);
  EXPECT_EQ(owner->mLog, Strings{"Selection Sub 1"});

  owner->mLog.clear();
  completed = nullptr;
  mGraphics.CreatePopupMenu(*owner, root, owner->GetRECT());
  // Opening again clears the earlier choice in the sub-menu too.
  EXPECT_EQ(sub->GetChosenItemIdx(), -1) << "an earlier choice is forgotten";
  Press(kVK_DOWN);
  EXPECT_EQ(menu->GetHighlightedItem(0), 0);
  Press(kVK_DOWN);
  EXPECT_EQ(menu->GetHighlightedItem(0), 3) << "past the separator and the disabled item";
  EXPECT_EQ(menu->NPanels(), 1);
  // Right opens the sub-menu of the highlighted More item; Left closes it, and Down then Return
  // choose root item 0.
  Press(kVK_RIGHT);
  ASSERT_EQ(menu->NPanels(), 2);
  Press(kVK_UP);
  EXPECT_EQ(menu->GetHighlightedItem(1), 1) << "from no highlight, Up starts at the end";
  Press(kVK_LEFT);
  EXPECT_EQ(menu->NPanels(), 1);
  Press(kVK_DOWN);
  Press(kVK_RETURN);
  EXPECT_EQ(owner->mLog, Strings{"Selection Root 0"});
  EXPECT_EQ(completed, &root);

  owner->mLog.clear();
  mGraphics.CreatePopupMenu(*owner, root, owner->GetRECT());
  // Escape and a press outside both end with "Selection none" rather than a choice.
  EXPECT_TRUE(Press(kVK_ESCAPE));
  EXPECT_EQ(owner->mLog, Strings{"Selection none"});
  owner->mLog.clear();
  mGraphics.CreatePopupMenu(*owner, root, owner->GetRECT());
  Click(500, 10);
  EXPECT_FALSE(menu->GetExpanded());
  EXPECT_EQ(owner->mLog, Strings{"Selection none"}) << "a press outside closes without a choice";
}

TEST_F(SpecialControlsTest, MenusStayInsideTheirArea)
{
  mGraphics.AttachPopupMenuControl(DEFAULT_TEXT, IRECT(0, 0, 300, 150));
  RecordingControl* owner = Add({250, 130, 300, 150});
  IPopupMenu root;
  auto* sub = new IPopupMenu("Sub");
  sub->AddItem("X");
  root.AddItem("More", sub);
  mGraphics.CreatePopupMenu(*owner, root, owner->GetRECT());
  IPopupMenuControl* menu = mGraphics.GetPopupMenuControl();
  const IRECT panel = menu->GetPanelRECT(0);
  // The control's bottom is at the area's bottom, so the panel ends at the control's top edge.
  EXPECT_EQ(panel.B, 130.f) << "above the control: no room below";
  EXPECT_EQ(panel.R, 300.f) << "moved left to fit";
  HoverItem(0, 0);
  ASSERT_EQ(menu->NPanels(), 2);
  EXPECT_EQ(menu->GetPanelRECT(1).R, panel.L) << "a sub-menu without room on the right opens on the left";
  // The control's own rectangle covers both panels.
  EXPECT_EQ(menu->GetRECT(), panel.UnionWith(menu->GetPanelRECT(1)));
}

TEST_F(SpecialControlsTest, ARightClickMenuOpensAtThePointer)
{
  mGraphics.AttachPopupMenuControl();
  RecordingControl* control = Add({10, 20, 50, 40}, 1);
  control->mContextItems = {"Learn", "Forget"};
  // A right-button press opens the control's context items with the panel's corner at the pointer.
  Click(12, 22, IMouseMod(false, true));
  IPopupMenuControl* menu = mGraphics.GetPopupMenuControl();
  ASSERT_TRUE(menu->GetExpanded());
  EXPECT_EQ(menu->GetPanelRECT(0).L, 12.f);
  EXPECT_EQ(menu->GetPanelRECT(0).T, 22.f);
  ClickItem(0, 1);
  EXPECT_EQ(control->mLog, Strings{"Context 1"});
}

TEST_F(SpecialControlsTest, RemovingASpecialControlOrTheOwnerClosesWhatIsOpen)
{
  mGraphics.AttachTextEntryControl();
  mGraphics.AttachPopupMenuControl();
  RecordingControl* gain = Add({0, 50, 100, 70}, 0);
  RecordingControl* mode = Add({0, 0, 100, 20}, 1);
  gain->DisablePrompt(false);
  mode->DisablePrompt(false);

  gain->PromptUserInput(0);
  mGraphics.RemoveTextEntryControl();
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  gain->PromptUserInput(0);
  // With no text entry control the platform field is asked for instead;
  // SetControlValueAfterTextEdit closes it before the menu part.
  EXPECT_EQ(mGraphics.Calls("TextEntry"), Strings{"TextEntry 0 7 6.00"}) << "the platform's field now";
  mGraphics.SetControlValueAfterTextEdit("0");

  mode->PromptUserInput(0);
  mGraphics.RemovePopupMenuControl();
  // Removing the menu control reports an empty choice to the owner.
  EXPECT_EQ(mode->mLog, Strings{"Selection none"});
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);

  mGraphics.AttachTextEntryControl();
  gain->PromptUserInput(0);
  // Removing the owner closes the field, so typing 1 leaves the text as the reopened field showed
  // it.
  mGraphics.RemoveControl(gain);
  EXPECT_FALSE(mGraphics.GetTextEntryControl()->GetEditing());
  Type("1");
  EXPECT_STREQ(mGraphics.GetTextEntryControl()->GetEditText(), "0.00")
      << "keys no longer go to a closed field";
}

TEST_F(SpecialControlsTest, BubblesShowTheValueWhileTheControlIsHeld)
{
  auto* control = new RecordingControl(IRECT(10, 20, 50, 40), 0, ShowBubbleHorizontalActionFunc);
  mGraphics.AttachControl(control);
  control->SetValue(0.75);
  mGraphics.AttachBubbleControl();
  IBubbleControl* bubble = mGraphics.GetBubbleControl(0);
  mGraphics.OnMouseDown({Point(20, 30)});
  control->SetDirty(true);
  EXPECT_EQ(bubble->GetCaller(), control);
  // 0.75 on the -24..24 range is 12 dB.
  EXPECT_STREQ(bubble->GetString(), "12.00 dB");
  // A 6-unit arrow gap right of the control at 50, vertically centred on 30 with height 30.
  EXPECT_EQ(bubble->GetBubbleRECT(), IRECT(56, 15, 120, 45)) << "right of the control, at least 50 x 30";
  EXPECT_EQ(bubble->GetRECT(), IRECT(50, 15, 120, 45)) << "with the arrow";
  Frame();
  EXPECT_FALSE(mGraphics.Calls("Text 12.00 dB 56 15 120 45").empty());

  control->SetActionFunction(ShowBubbleVerticalActionFunc);
  control->SetDirty(true);
  // The control's top at 20 leaves no room for a 30-high bubble above it, so the bubble goes 6
  // below its bottom at 40.
  EXPECT_EQ(bubble->GetBubbleRECT(), IRECT(0, 46, 64, 76)) << "no room above: below the control";
  IRECTList rects;
  ASSERT_TRUE(mGraphics.IsDirty(rects));
  bool oldPlaceRedrawn = false;
  for (int i = 0; i < rects.Count(); ++i)
    oldPlaceRedrawn |= rects.At(i) == IRECT(49.25f, 14.25f, 120.75f, 45.75f);
  EXPECT_TRUE(oldPlaceRedrawn) << "where the bubble was is redrawn";
  EXPECT_FALSE(bubble->IsHidden());

  mGraphics.OnMouseUp({Point(20, 30)});
  Frame();
  // The bubble hides on the frame after the release, and drops its caller.
  EXPECT_TRUE(bubble->IsHidden());
  EXPECT_EQ(bubble->GetCaller(), nullptr);
}

TEST_F(SpecialControlsTest, TheSpecialControlsTakeEventsWithMouseOverOff)
{
  mGraphics.AttachPopupMenuControl();
  RecordingControl* mode = Add({0, 0, 100, 20}, 1);
  mode->DisablePrompt(false);
  mode->PromptUserInput(0);
  // Mouse-over is off for the editor, yet the open menu still takes hover, and no mouse-over index
  // is set.
  ASSERT_FALSE(mGraphics.MouseOverEnabled());
  HoverItem(0, 1);
  EXPECT_EQ(mGraphics.GetPopupMenuControl()->GetHighlightedItem(0), 1);
  EXPECT_EQ(mGraphics.GetMouseOverIdx(), -1);
}
