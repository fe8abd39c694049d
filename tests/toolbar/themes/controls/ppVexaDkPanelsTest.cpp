// Panel objects, text objects and themed buttons on a shown form, driven by
// injected input, with a recording theme as the current theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDockTypes.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBPopup.h"

namespace {

using namespace tbtest;
using wm::inject::maMove;
using wm::inject::maPress;
using wm::inject::maRelease;

// ---- a theme that records what the controls ask of it -------------------------------------

struct TThemeCall {
  // One of "Button", "Arrow", "Image" and "Caption", after the drawing method that was called.
  std::string Op;
  TRect R;
  TppVexaItemState S;
  // Filled for captions; the other calls record an empty string.
  std::string Text;
  // Two registered recorders share one log, so this name is what tells their calls apart.
  std::string Theme;
};

// In the order the theme was called, which tests rely on when they index into it. SetUp and
// PaintCalls empty it, so read it before the next paint.
std::vector<TThemeCall> gCalls;
// The theme reads these three globals at each query, so a test can change a width between two
// clicks without switching themes. SetUp puts the starting values back.
Integer gSplitWidth = 13;   // IM(10)
Integer gArrowWidth = 11;   // IM(20)
Integer gArrowMargin = 3;   // IM(21)

// Derives from the bare theme class and not from the Default theme: its drawing methods log the
// call and leave the canvas alone. Pixels found in a test's bitmap therefore come from the control
// itself.
class TRecordingTheme : public TppVexaTheme {
 public:
  explicit TRecordingTheme(std::string name) : TppVexaTheme(std::move(name)) {}
  Integer IntegerMetric(Integer index) override {
    switch (index) {
      case 10: return gSplitWidth;
      case 20: return gArrowWidth;
      case 21: return gArrowMargin;
      // Other integer metrics answer -1 and boolean ones false, so the three globals are the only
      // metrics a test can steer through this theme.
      default: return -1;
    }
  }
  bool BooleanMetric(Integer) override { return false; }
  TColor ItemTextColor(const TppVexaItemState&) override { return clBlack; }
  TColor ViewColor(Cardinal) override { return clBtnFace; }
  void DrawButton(TDC&, const TRect& r, const TppVexaItemState& s) override { gCalls.push_back({"Button", r, s, "", Name()}); }
  void DrawDropDownArrow(TDC&, const TRect& r, const TppVexaItemState& s) override {
    gCalls.push_back({"Arrow", r, s, "", Name()});
  }
  void DrawImage(TDC&, const TRect& r, const TppVexaItemState& s, TCustomImageList*, Integer) override {
    gCalls.push_back({"Image", r, s, "", Name()});
  }
  // Records the rectangle and the text; the drawing flags are dropped, so tests can't check them
  // here.
  void DrawCaption(TDC&, const TRect& r, const TppVexaItemState& s, const std::string& caption, Cardinal,
                   bool) override {
    gCalls.push_back({"Caption", r, s, caption, Name()});
  }
};

// Exposes the painting steps of a text object.
class TTestText : public TppVexaTextObject {
 public:
  explicit TTestText(TComponent* owner) : TppVexaTextObject(owner) {}
  using TppVexaTextObject::EraseBackground;
  using TppVexaTextObject::PaintContent;
};

// Exposes the key handling of a button.
class TTestButton : public TppVexaButton {
 public:
  explicit TTestButton(TComponent* owner) : TppVexaButton(owner) {}
  using TppVexaButton::KeyDown;
  using TppVexaButton::KeyUp;
  using TppVexaButton::Paint;
};

// Runs each test with the recorder as the current theme and offers helpers that make a control on
// the form, inject input at its client points and collect the theme calls of one paint.
class DkPanelsTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    ppVexaStartup();
    if (!ppIsThemeRegistered("PanelRecorder"))
      ppRegisterTheme("PanelRecorder", ppVexaThemeClassOf<TRecordingTheme>());
    // Has to be read before the switch below, or TearDown would restore the recorder itself.
    previousTheme_ = ppGetCurrentThemeName();
    ppSetCurrentTheme("PanelRecorder");
    gSplitWidth = 13;
    gArrowWidth = 11;
    gArrowMargin = 3;
    // Cleared last, so that calls logged while the theme was being switched don't count for the
    // test.
    gCalls.clear();
  }
  void TearDown() override {
    // A test that stopped halfway may still hold the mouse; the capture must not reach the next
    // test.
    wm::ReleaseCapture();
    TFormTest::TearDown();
    // An empty name means that no theme was current before, so there is none to go back to.
    if (!previousTheme_.empty()) ppSetCurrentTheme(previousTheme_);
  }

  // The control is owned by the form, so a test needs to free it only when the freeing matters.
  // Sizing comes before the caption: with auto-sizing on, the height passed in is replaced by the
  // one the text needs, which is why some tests turn it off and set the bounds again.
  template <class T = TppVexaButton>
  T* Make(const TRect& bounds, const std::string& caption = "") {
    auto* c = new T(form.get());
    c->SetParent(form.get());
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (!caption.empty()) c->SetCaption(caption);
    Pump();
    return c;
  }
  // Injected input takes screen points. The cast is unchecked, so pass windowed controls only.
  static TPoint At(TControl* c, Integer x, Integer y) {
    return static_cast<TWindowedControl*>(c)->ClientToScreen(Point(x, y));
  }
  // Delivers the input before it returns, so a test can check the effect on its next line. Input
  // that has to wait in the queue goes through wm::inject directly.
  static void Mouse(wm::inject::TMouseAction a, TPoint p) {
    wm::inject::Mouse(a, p);
    RunWaitingMessages();
  }
  // The theme calls of one paint of the control.
  static std::vector<TThemeCall> PaintCalls(TWindowedControl* c) {
    // The log is emptied first and returned as a copy, so the result holds this one paint and
    // later paints don't change it.
    gCalls.clear();
    c->Repaint();
    return gCalls;
  }
  static std::vector<std::string> Ops(const std::vector<TThemeCall>& calls) {
    std::vector<std::string> ops;
    for (const TThemeCall& c : calls) ops.push_back(c.Op);
    return ops;
  }

  std::string previousTheme_;
};

// ---- hover tracking --------------------------------------------------------------------------

TEST_F(DkPanelsTest, OneSharedHoverTimerFollowsTheMouseAcrossTwoPanels) {
  std::vector<std::string> log;
  auto* a = Make<TppVexaPanelObject>(Bounds(10, 10, 60, 30));
  auto* b = Make<TppVexaPanelObject>(Bounds(100, 10, 60, 30));
  for (auto [p, name] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
    // Captured by value, because the handlers outlive this round of the loop; the log they share
    // lives until the end of the test.
    const std::string n = name;
    p->SetOnMouseEnter([&log, n](TObject*) { log.push_back("enter " + n); });
    p->SetOnMouseLeave([&log, n](TObject*) { log.push_back("leave " + n); });
  }
  EXPECT_EQ(TppVexaPanelObject::LiveCount(), 2);
  // The timer comes with the panels but stands still until one of them is hot.
  EXPECT_TRUE(TppVexaPanelObject::HoverTimerExists());
  EXPECT_FALSE(TppVexaPanelObject::HoverTimerRunning());

  // Client point (20, 15) lies well inside a 60 by 30 panel.
  Mouse(maMove, At(a, 20, 15));
  EXPECT_EQ(log, (std::vector<std::string>{"enter a"}));
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), a);
  EXPECT_TRUE(TppVexaPanelObject::HoverTimerRunning());

  // Moving onto the other panel hands the hover over at once.
  Mouse(maMove, At(b, 20, 15));
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b"}));
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), b);
  EXPECT_FALSE(a->MouseOver());
  EXPECT_TRUE(b->MouseOver());

  // Leaving to the form gives no move to b: the timer finds the pointer gone.
  Mouse(maMove, TPoint{b->ClientToScreen(Point(0, 0)).X + 150, b->ClientToScreen(Point(0, 0)).Y + 150});
  // Still hot, since no message told the panel that the pointer left. The wait below pumps
  // messages until a timer tick finds out.
  EXPECT_TRUE(b->MouseOver());
  testkit::WaitUntil([&] { return !b->MouseOver(); });
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b"}));
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), nullptr);
  EXPECT_FALSE(TppVexaPanelObject::HoverTimerRunning());

  // The timer's life follows the number of panels: it survives the first one freed and goes with
  // the last.
  a->Free();
  EXPECT_TRUE(TppVexaPanelObject::HoverTimerExists());
  b->Free();
  EXPECT_EQ(TppVexaPanelObject::LiveCount(), 0);
  EXPECT_FALSE(TppVexaPanelObject::HoverTimerExists());
}

TEST_F(DkPanelsTest, FreeingTheHotPanelStopsTheSharedTimer) {
  auto* a = Make<TppVexaPanelObject>(Bounds(10, 10, 60, 30));
  auto* b = Make<TppVexaPanelObject>(Bounds(100, 10, 60, 30));
  Mouse(maMove, At(a, 20, 15));
  ASSERT_EQ(TppVexaPanelObject::HoverObject(), a);
  // The hover state is shared by the panels, so a panel freed while hot has to take itself out of
  // it, or the next tick would follow a dangling pointer.
  a->Free();
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), nullptr);
  EXPECT_FALSE(TppVexaPanelObject::HoverTimerRunning());
  TppVexaPanelObject::HoverTimerTick();  // a tick now must not reach the freed panel
  Pump();
  // The other panel can become hot afterwards, which shows that the shared state was reset and not
  // merely stopped.
  Mouse(maMove, At(b, 20, 15));
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), b);
}

TEST_F(DkPanelsTest, DisablingAHotRepeatingButtonEndsHoverAndItsRepeat) {
  auto* b = Make(Bounds(10, 10, 80, 30), "Up");
  b->SetRepeating(true);
  int leaves = 0;
  b->SetOnMouseLeave([&](TObject*) { ++leaves; });
  // The move makes the button hot and the press starts its repeat, so both are under way when it
  // is disabled.
  Mouse(maMove, At(b, 20, 15));
  Mouse(maPress, At(b, 20, 15));
  ASSERT_TRUE(b->MouseOver());
  ASSERT_TRUE(b->AutoRepeatActive());
  b->SetEnabled(false);
  // Checked without pumping messages: SetEnabled ends the hover itself and doesn't leave it to the
  // timer.
  EXPECT_FALSE(b->MouseOver());
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(TppVexaPanelObject::HoverObject(), nullptr);
  EXPECT_FALSE(b->AutoRepeatActive());
  // Lets go of the injected mouse button, so that the next test doesn't start with it held down.
  Mouse(maRelease, At(b, 20, 15));
}

TEST_F(DkPanelsTest, EnablingOrDisablingRepaintsTheFace) {
  // A button enabled or disabled by its owner while the pointer is far
  // away shows its new state at the next paint, with no other cause.
  auto* b = Make(Bounds(10, 10, 80, 30), "Go");
  // False comes first because a new button is enabled; that way both rounds are real changes.
  for (bool enabled : {false, true}) {
    gCalls.clear();
    b->SetEnabled(enabled);
    // Update paints only what has been invalidated. A logged call therefore proves that SetEnabled
    // asked for the repaint, and an empty log at the end proves that it didn't.
    b->Update();
    ASSERT_FALSE(gCalls.empty()) << enabled;
    EXPECT_EQ(gCalls[0].Op, "Button");
    EXPECT_EQ(gCalls[0].S.IsEnabled, enabled);
  }
  gCalls.clear();
  b->SetEnabled(true);
  b->Update();
  EXPECT_TRUE(gCalls.empty()) << "no change, no paint";
}

// ---- buttons: item state while pressing -------------------------------------------------------

TEST_F(DkPanelsTest, ButtonFaceStateFollowsPressAndPointer) {
  auto* b = Make(Bounds(10, 10, 80, 30), "Go");
  struct Step {
    wm::inject::TMouseAction action;
    TPoint where;  // client point
    bool pressed;
    Byte highlight;
  } steps[] = {
      {maMove, {20, 15}, false, hlHot},    // hot
      {maPress, {20, 15}, true, hlHot},    // pushed
      {maMove, {200, 15}, false, hlNone},  // held outside: up and cold
      {maMove, {30, 15}, true, hlHot},     // back inside: pushed again
      {maRelease, {30, 15}, false, hlNone},  // the click ends the hot state
  };
  for (const Step& s : steps) {
    // The steps build on each other: after the press the button holds the mouse, so it still gets
    // the move to x = 200, far beyond its width of 80.
    Mouse(s.action, At(b, s.where.X, s.where.Y));
    const auto calls = PaintCalls(b);
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls[0].Op, "Button");
    EXPECT_EQ(calls[0].S.IsPressed, s.pressed) << s.where.X;
    // After the release the pointer is still inside at x = 30, yet the face is no longer hot: a
    // click ends the highlight until the mouse moves again.
    EXPECT_EQ(calls[0].S.Highlight, s.highlight) << s.where.X;
    EXPECT_EQ(calls[0].S.ViewFlags, vkToolbar | vkOpaqueItems);
    EXPECT_EQ(calls[0].S.ItemFlags, ifToolbarStyle | ifAppActive);
  }
}

// ---- buttons: grouped checking -----------------------------------------------------------------

TEST_F(DkPanelsTest, GroupedButtonsCheckByClicking) {
  struct Case {
    Integer group;
    bool allowAllUnchecked;  // set on button 0 only: the group takes it
    std::vector<int> clicks;
    bool checked0, checked1;
  } cases[] = {
      {0, false, {0}, false, false},        // no group: never checked
      {1, false, {1}, false, true},
      {1, false, {0, 1}, false, true},      // checking one unchecks the other
      {1, false, {0, 0}, true, false},      // a checked one stays checked
      {1, true, {0, 0}, false, false},      // unless all may be unchecked
      {1, true, {1, 1}, false, false},      // which button 1 took from button 0
  };
  for (const Case& c : cases) {
    auto* b0 = Make(Bounds(10, 10, 60, 30), "A");
    auto* b1 = Make(Bounds(80, 10, 60, 30), "B");
    auto* other = Make(Bounds(150, 10, 60, 30), "C");  // another group keeps its state
    // A witness in group 2: clicks in group 1 must leave it checked.
    other->SetGroupIndex(2);
    other->SetChecked(true);
    b0->SetGroupIndex(c.group);
    b1->SetGroupIndex(c.group);
    // Comes after both group indexes are set, since the setting is handed to the members of the
    // group. In the last row button 1 is clicked twice and ends unchecked, which works only if it
    // took the setting from button 0.
    b0->SetAllowAllUnchecked(c.allowAllUnchecked);
    int clicks = 0;
    for (auto* b : {b0, b1}) b->SetOnClick([&](TObject*) { ++clicks; });
    for (int i : c.clicks) {
      TppVexaButton* b = i == 0 ? b0 : b1;
      wm::inject::Click(At(b, 20, 15));
      RunWaitingMessages();
    }
    EXPECT_EQ(b0->GetChecked(), c.checked0) << c.group << c.allowAllUnchecked << c.clicks.size();
    EXPECT_EQ(b1->GetChecked(), c.checked1) << c.group << c.allowAllUnchecked << c.clicks.size();
    // Each click is reported, even one that changes nothing: clicking a checked button again in
    // row four still makes two.
    EXPECT_EQ(clicks, static_cast<int>(c.clicks.size()));
    EXPECT_TRUE(other->GetChecked());
    // Freed so that the next row's group 1 doesn't contain buttons left over from this one.
    for (auto* b : {b0, b1, other}) b->Free();
  }
}

TEST_F(DkPanelsTest, DoubleClickIsASecondPress) {
  auto* b = Make(Bounds(10, 10, 60, 30), "A");
  b->SetGroupIndex(1);
  // Needed to tell two presses from one: without it the second press would leave the button
  // checked, the same as after a single click.
  b->SetAllowAllUnchecked(true);
  int clicks = 0, doubles = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  b->SetOnDblClick([&](TObject*) { ++doubles; });
  wm::inject::Click(At(b, 20, 15));
  wm::inject::Mouse(wm::inject::maDoubleClick, At(b, 20, 15));
  wm::inject::Mouse(maRelease, At(b, 20, 15));
  RunWaitingMessages();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(doubles, 0);
  EXPECT_FALSE(b->GetChecked());  // checked, then unchecked again
}

TEST_F(DkPanelsTest, CheckedIsForcedOffWithoutGroupAndCannotBeClearedDirectly) {
  auto* b = Make(Bounds(10, 10, 60, 30), "A");
  b->SetChecked(true);
  EXPECT_FALSE(b->GetChecked());
  b->SetGroupIndex(3);
  b->SetChecked(true);
  EXPECT_TRUE(b->GetChecked());
  // Clearing by code follows the rule for clicking: a grouped button stays checked unless its
  // group allows that none is.
  b->SetChecked(false);
  EXPECT_TRUE(b->GetChecked());
  b->SetAllowAllUnchecked(true);
  b->SetChecked(false);
  EXPECT_FALSE(b->GetChecked());
}

// ---- buttons: drop-down part -------------------------------------------------------------------

TEST_F(DkPanelsTest, DropDownPartIsHitByTheCurrentThemesSplitWidth) {
  auto* menu = new TppTBPopupMenu(form.get());
  struct Case {
    bool menu, combo;
    Integer splitWidth;  // the theme's IM(10) at the press
    Integer fromRight;   // press at (margined right edge - fromRight)
    // The order tells when the click ran: "click" before "up" means that it came out of the press,
    // "up" before "click" that it waited for the release.
    std::vector<std::string> log;
  } cases[] = {
      {true, true, 13, 13, {"down", "dropdown", "click", "up"}},  // on the part: opens on the press
      {true, true, 13, 14, {"down", "up", "click"}},              // left of it: clicks on release
      {true, true, 20, 20, {"down", "dropdown", "click", "up"}},  // a wider part in another theme
      {true, true, 20, 21, {"down", "up", "click"}},
      {true, false, 13, 60, {"down", "dropdown", "click", "up"}},  // whole button drops down
      {false, false, 13, 5, {"down", "up", "click"}},
  };
  for (const Case& c : cases) {
    // Set before the click, because the button asks the theme for the width when it is pressed and
    // doesn't remember an earlier one.
    gSplitWidth = c.splitWidth;
    auto* b = Make(Bounds(10, 10, 100, 30), "Go");
    b->GetMargins()->SetRight(6);
    b->SetDropDownCombo(c.combo);
    if (c.menu) b->SetDropDownMenu(menu);
    std::vector<std::string> log;
    b->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { log.push_back("down"); });
    b->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { log.push_back("up"); });
    b->SetOnClick([&](TObject*) { log.push_back("click"); });
    // Refusing the drop-down makes the press a click (no menu loop runs).
    b->SetOnDropDown([&](TppVexaCustomButton*, bool& allow) {
      log.push_back("dropdown");
      allow = false;
    });
    // The right margin of 6 ends the face at x = 94. With a split width of 13 the part starts at
    // 81, so 13 from the right presses x = 81, just on it, and 14 presses x = 80, just left of it.
    // With a width of 20 the border falls between 74 and 73.
    wm::inject::Click(At(b, 100 - 6 - c.fromRight, 15));
    RunWaitingMessages();
    EXPECT_EQ(log, c.log) << c.combo << " " << c.splitWidth << " " << c.fromRight;
    // The mark that the press was on the drop-down part must be gone once the click is over.
    EXPECT_FALSE(b->DropDownPart());
    b->Free();
  }
}

// Opens the menu with a real click and, while it is open, queues a click on the same button and
// one on another. The first must only close the menu, the second must still arrive as a normal
// click.
TEST_F(DkPanelsTest, ClickingTheButtonAgainClosesItsMenuWithoutReopeningIt) {
  auto* menu = new TppTBPopupMenu(form.get());
  auto* item = new TppTBCustomItem(form.get());
  item->SetCaption("Alpha");
  menu->Items()->Add(item);
  auto* b = Make(Bounds(10, 10, 100, 30), "Go");
  b->SetDropDownMenu(menu);
  auto* other = Make<TppVexaButton>(Bounds(200, 10, 80, 30), "Other");
  int dropDowns = 0, otherClicks = 0;
  b->SetOnDropDown([&](TppVexaCustomButton*, bool&) { ++dropDowns; });
  other->SetOnClick([&](TObject*) { ++otherClicks; });
  // A point just under the button, covered by the menu while it is open, so PopupAt tells here
  // whether it is showing.
  const TPoint below = At(b, 10, 40);
  TScript script({
      [&] {
        // A step that answers false is tried again, so this one waits until the popup is up.
        if (!PopupAt(below)) return false;
        // Both clicks wait in the queue when the menu ends.
        wm::inject::Click(At(b, 50, 15));
        wm::inject::Click(At(other, 20, 15));
        return true;
      },
  });
  Mouse(maMove, At(b, 50, 15));
  // Press and release are injected without pumping in between, so the release is already queued
  // when the press opens the menu.
  wm::inject::Mouse(maPress, At(b, 50, 15));
  wm::inject::Mouse(maRelease, At(b, 50, 15));
  testkit::WaitUntil([&] { return script.Finished() && dropDowns > 0 && !PopupAt(below); });
  testkit::WaitUntil([&] { return otherClicks > 0; });  // the queued clicks, in order
  EXPECT_FALSE(script.TimedOut());
  // One drop-down for two clicks on the button: the second one closed the menu and did not open it
  // again.
  EXPECT_EQ(dropDowns, 1);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(PopupAt(below), nullptr);
  // The menu knows the button it was opened for, until the button goes.
  EXPECT_EQ(menu->GetPopupComponent(), b);
  b->Free();
  EXPECT_EQ(menu->GetPopupComponent(), nullptr);
}

// Two links can join the same two components: the button's drop-down menu and the menu's popup
// component. Each case drops one link and then frees one end, to show that the remaining link is
// still told about it.
TEST_F(DkPanelsTest, AMenuForgettingItsPopupComponentStillTellsTheButtonItIsFreed) {
  // The menu has no owner: only the free-notification link tells the button.
  auto* menu = new TppTBPopupMenu(nullptr);
  auto* b = Make(Bounds(10, 10, 100, 30), "Go");
  b->SetDropDownMenu(menu);
  menu->SetPopupComponent(b);
  menu->SetPopupComponent(nullptr);
  // Two buttons share the menu; the one it was last opened for lets go of it.
  auto* b2 = Make(Bounds(10, 50, 100, 30), "Too");
  b2->SetDropDownMenu(menu);
  menu->SetPopupComponent(b2);
  b2->SetDropDownMenu(nullptr);
  // Deleted directly, as nothing owns it. The first button had its popup link set and cleared, yet
  // must still hear of this and forget its menu.
  delete menu;
  EXPECT_EQ(b->GetDropDownMenu(), nullptr);
  // And the other way round: the recorded component is freed first.
  auto* menu2 = new TppTBPopupMenu(nullptr);
  b->SetDropDownMenu(menu2);
  menu2->SetPopupComponent(b);
  b->SetDropDownMenu(nullptr);
  // The button no longer has the menu, but the menu still names the button; that reference must be
  // cleared too.
  b->Free();
  EXPECT_EQ(menu2->GetPopupComponent(), nullptr);
  delete menu2;
}

TEST_F(DkPanelsTest, ThemedMenuOpensBelowTheButtonFace) {
  ppSetCurrentTheme("Default");  // themed popups need a whole theme
  auto* menu = new TppVexaPopupMenu(form.get());
  auto* item = new TppTBCustomItem(form.get());
  item->SetCaption("Alpha");
  menu->Items()->Add(item);
  auto* b = Make(Bounds(10, 10, 100, 30), "Go");
  b->GetMargins()->SetLeft(7);
  b->GetMargins()->SetBottom(4);
  b->SetDropDownMenu(menu);
  // The face is the client area within the margins: 7 in from the left and 4 up from the bottom.
  // The height is read back because auto-sizing may have changed the 30 given above.
  const TPoint faceBottomLeft = At(b, 7, b->GetHeight() - 4);
  TRect popup;
  TScript script({
      [&] {
        // Probes 5 pixels in from the expected corner, so the popup is found even if it is
        // slightly off; the exact corner is compared below.
        TppTBPopupWindow* w = PopupAt(TPoint{faceBottomLeft.X + 5, faceBottomLeft.Y + 5});
        if (!w) return false;
        // Kept before Escape closes the popup, after which the window can't be asked any more.
        popup = w->BoundsRect();
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  // Runs the menu until it closes, so the script has to be set up beforehand and its results are
  // there on return.
  b->HandleClick();
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(popup.Left, faceBottomLeft.X);
  EXPECT_EQ(popup.Top, faceBottomLeft.Y);
}

TEST_F(DkPanelsTest, FailingMenuStillRestoresTheButton) {
  auto* menu = new TppTBPopupMenu(form.get());
  menu->SetOnPopup([](TObject*) { throw Exception("no menu"); });
  auto* b = Make<TTestButton>(Bounds(10, 10, 100, 30), "Go");
  b->SetDropDownMenu(menu);
  Word key = VK_SPACE;
  // Space goes down without coming up, which leaves the button pressed when the menu fails.
  b->KeyDown(key, {});
  ASSERT_TRUE(b->Pressed());
  // The exception has to reach the caller, but both the pressed look and the mark of a running
  // click must be undone on its way out. A click mark left behind would outlive the failed click.
  EXPECT_THROW(b->HandleClick(), Exception);
  EXPECT_FALSE(b->Pressed());
  EXPECT_FALSE(b->ClickRunning());
}

TEST_F(DkPanelsTest, SpaceAndReturnClick) {
  auto* b = Make<TTestButton>(Bounds(10, 10, 100, 30), "Go");
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  struct Case {
    Word key;
    TShiftState shift;
    bool down, up;  // which half is sent
    bool pressedAfter;
    int clicks;
  } cases[] = {
      {VK_SPACE, {}, true, false, true, 0},   // space presses
      {VK_SPACE, {}, false, true, false, 1},  // and its release clicks
      {VK_SPACE, {}, false, true, false, 0},  // a release without a press does not
      {VK_RETURN, {}, true, false, false, 1},
      {VK_RETURN, {ssShift}, true, false, false, 0},
      {VK_RETURN, {ssCtrl}, true, false, false, 0},
  };
  b->SetFocus();
  Pump();
  ASSERT_TRUE(b->Focused());
  // Return reaches a focused button as a dialog key as well; the answer 1 says that the button
  // took it.
  EXPECT_EQ(b->Perform(CM_DIALOGKEY, VK_RETURN), 1);  // the form's dialog key
  EXPECT_EQ(clicks, 1);
  // The rows share one button and depend on their order: the first leaves it pressed, the second
  // releases and clicks, and the third finds nothing pressed. The count starts again at each row.
  for (const Case& c : cases) {
    clicks = 0;
    Word key = c.key;
    if (c.down) b->KeyDown(key, c.shift);
    // Set again so that a change KeyDown made to the key can't reach KeyUp.
    key = c.key;
    if (c.up) b->KeyUp(key, c.shift);
    EXPECT_EQ(b->Pressed(), c.pressedAfter) << c.key << c.down << c.up;
    EXPECT_EQ(clicks, c.clicks) << c.key << c.down << c.up;
  }
}

TEST_F(DkPanelsTest, FocusedButtonShowsADottedFrameInsideItsFace) {
  auto* b = Make<TTestButton>(Bounds(10, 10, 60, 30));
  // Without this the height would follow the text and the pixel positions below would be wrong.
  b->SetAutoSize(false);
  b->SetBounds(10, 10, 60, 30);
  b->SetColor(0x336699);
  b->GetMargins()->SetLeft(5);
  auto pixels = [&] {
    std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(b->GetWidth(), b->GetHeight());
    b->Paint(*dc);
    // Shrunk by 2, the face is (7, 2, 58, 28). Pixel (7, 2) is on the outline but 7 + 2 is odd, so
    // it stays plain. Pixels (8, 2), (7, 3) and (57, 27), the last corner, have even sums and are
    // inverted. Pixel (6, 2) has an even sum but lies outside the outline.
    return std::vector<TColor>{dc->GetPixels(7, 2), dc->GetPixels(8, 2), dc->GetPixels(7, 3),
                               dc->GetPixels(57, 27), dc->GetPixels(6, 2)};
  };
  // Inverting flips every bit of the colour: 0x336699 xor 0xFFFFFF gives 0xCC9966.
  const TColor back = 0x336699, inverted = 0xCC9966;
  EXPECT_EQ(pixels(), (std::vector<TColor>{back, back, back, back, back}));
  b->SetFocus();
  Pump();
  ASSERT_TRUE(b->Focused());
  // The face (5, 0, 60, 30) shrunk by 2: the pixels of its outline where
  // x + y is even.
  EXPECT_EQ(pixels(), (std::vector<TColor>{back, inverted, inverted, inverted, back}));
}

// A button whose memory stays reserved and filled with a mark when it is
// freed, so that anything reading or writing it afterwards shows.
struct TFreedBlock {
  unsigned char* Start;
  std::size_t Size;
  // True while every byte still holds the mark, so a single late write is enough to make it false.
  bool Untouched() const {
    return std::all_of(Start, Start + Size, [](unsigned char c) { return c == 0xA5; });
  }
};
// The blocks listed here are still allocated; a test gives them back with ::operator delete once
// it has looked at them.
std::vector<TFreedBlock> gFreedBlocks;

template <class T>
class TMarked : public T {
 public:
  explicit TMarked(TComponent* owner) : T(owner) {}
  [[gnu::noinline]] static void* operator new(std::size_t n) { return ::operator new(n); }
  // Called after the destructors have run, with the size of the whole object. It fills the block
  // and lists it without giving it back, so the allocator can't hand the memory to something else
  // before the check.
  static void operator delete(void* p, std::size_t n) {
    std::memset(p, 0xA5, n);
    gFreedBlocks.push_back({static_cast<unsigned char*>(p), n});
  }
};
using TMarkedButton = TMarked<TppVexaButton>;

// A button whose click handler frees it, clicked by each way a click can
// come: nothing of the button is touched after the handler.
TEST_F(DkPanelsTest, AButtonFreedByItsOwnClickIsLeftAlone) {
  enum Way { Space, Press, RepeatingPress, Return };
  for (Way way : {Space, Press, RepeatingPress, Return}) {
    gFreedBlocks.clear();
    auto* b = Make<TMarkedButton>(Bounds(10, 10, 80, 30), "Go");
    // A repeating button clicks during the press, so its handler frees it while the press is still
    // being handled; a plain one clicks on the release.
    b->SetRepeating(way == RepeatingPress);
    bool freed = false;
    b->SetOnClick([&](TObject* Sender) {
      freed = true;
      static_cast<TComponent*>(Sender)->Free();
    });
    b->SetFocus();
    Pump();
    ASSERT_TRUE(b->Focused()) << way;
    switch (way) {
      case Space:
        wm::inject::Key(VK_SPACE, {}, U' ');
        break;
      case Press:
      case RepeatingPress:
        wm::inject::Click(At(b, 20, 10));
        break;
      case Return:
        wm::inject::Key(VK_RETURN, {}, U'\r');
        break;
    }
    testkit::WaitUntil([&] { return freed; });
    Pump();
    EXPECT_TRUE(freed) << way;
    EXPECT_EQ(form->ControlCount(), 0) << way;
    // One block for one button: it was freed exactly once.
    ASSERT_EQ(gFreedBlocks.size(), 1u) << way;
    EXPECT_TRUE(gFreedBlocks[0].Untouched()) << way;
    for (const TFreedBlock& f : gFreedBlocks) ::operator delete(f.Start);
  }
}

// A panel object or button whose leave handler frees it, left by the
// pointer (the shared timer notices) or disabled while hot: nothing of it is
// touched afterwards.
TEST_F(DkPanelsTest, AnObjectFreedByItsOwnLeaveHandlerIsLeftAlone) {
  // The four pairs are a panel and a button, each left by the pointer, then a panel and a button,
  // each disabled while hot.
  for (auto [button, disable] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true},
                                 std::pair{true, true}}) {
    gFreedBlocks.clear();
    TppVexaPanelObject* o = nullptr;
    if (button)
      o = Make<TMarked<TppVexaButton>>(Bounds(10, 10, 80, 30), "Go");
    else
      o = Make<TMarked<TppVexaPanelObject>>(Bounds(10, 10, 80, 30));
    bool freed = false;
    // The handler captures one flag by reference and not the object, since the object is gone once
    // Free returns.
    o->SetOnMouseLeave([&freed](TObject* Sender) {
      freed = true;
      static_cast<TComponent*>(Sender)->Free();
    });
    Mouse(maMove, At(o, 20, 15));
    ASSERT_TRUE(o->MouseOver()) << button;
    // Disabling runs the handler inside SetEnabled, so the object goes while its own method is
    // still on the stack. Moving away needs the timer tick, so there the object goes while the
    // shared timer is at work.
    if (disable)
      o->SetEnabled(false);
    else
      Mouse(maMove, At(o, 200, 150));
    testkit::WaitUntil([&] { return freed; });
    Pump();
    EXPECT_TRUE(freed) << button << disable;
    // The hover state must not keep pointing at the object that its own handler has just freed.
    EXPECT_EQ(TppVexaPanelObject::HoverObject(), nullptr) << button << disable;
    ASSERT_EQ(gFreedBlocks.size(), 1u) << button << disable;
    EXPECT_TRUE(gFreedBlocks[0].Untouched()) << button << disable;
    for (const TFreedBlock& f : gFreedBlocks) ::operator delete(f.Start);
  }
}

TEST_F(DkPanelsTest, ModalResultGoesToTheFormBeforeTheClick) {
  auto* b = Make(Bounds(10, 10, 80, 30), "OK");
  b->SetModalResult(mrOk);
  TModalResult seen = mrNone;
  // Reads the form's result from inside the handler, which is the only moment that shows the order
  // of the two steps.
  b->SetOnClick([&](TObject*) { seen = form->GetModalResult(); });
  wm::inject::Click(At(b, 20, 10));
  RunWaitingMessages();
  EXPECT_EQ(seen, mrOk);
}

TEST_F(DkPanelsTest, SmartFocusTakesTheFocusOnlyWhereItAlreadyIs) {
  struct Case {
    bool smartFocus;
    bool focusBeside;  // the focus is on a control beside the button, else outside its parent
    bool focusedAfter;
  } cases[] = {
      {true, true, true},
      {true, false, false},
      {false, false, true},
  };
  for (const Case& c : cases) {
    // The panel gives the tested button a parent of its own. One candidate for the focus sits
    // beside it in the panel, the other directly on the form.
    auto* outside = Make(Bounds(10, 10, 80, 30), "Outside");
    auto* box = Make<TppVexaPanelObject>(Bounds(0, 60, 300, 60));
    auto* beside = new TppVexaButton(form.get());
    beside->SetParent(box);
    beside->SetBounds(10, 10, 80, 30);
    auto* b = new TppVexaButton(form.get());
    b->SetParent(box);
    b->SetBounds(100, 10, 80, 30);
    b->SetCaption("B");
    Pump();
    b->SetSmartFocus(c.smartFocus);
    (c.focusBeside ? beside : outside)->SetFocus();
    Pump();
    // The button must start without the focus, or the press would prove nothing.
    ASSERT_FALSE(b->Focused());
    Mouse(maPress, At(b, 20, 10));
    Mouse(maRelease, At(b, 20, 10));
    Pump();
    // With smart focus the press takes the focus from the neighbour in row one but not from the
    // button outside in row two. Without it, row three takes the focus from outside too.
    EXPECT_EQ(b->Focused(), c.focusedAfter) << c.smartFocus << c.focusBeside;
    // The buttons go before the panel that holds them, so none of these pointers can already have
    // gone with its parent.
    for (TControl* x : std::vector<TControl*>{b, beside, box, outside}) x->Free();
  }
}

TEST_F(DkPanelsTest, AcceleratorClicksOnlyAnEnabledButtonShowingIt) {
  auto* b = Make(Bounds(10, 10, 100, 30), "&Go");
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  // The answer is 1 when the button took the character. The mark stands before G, so a small g
  // matches and o, though also in the caption, does not.
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'g'), 1);
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'o'), 0);
  b->SetShowAccelChar(false);
  EXPECT_FALSE(b->DialogChar(U'G'));
  b->SetShowAccelChar(true);
  b->SetEnabled(false);
  EXPECT_FALSE(b->DialogChar(U'G'));
  // Still the one click from the first character: the refused ones must not click either.
  EXPECT_EQ(clicks, 1);
}

TEST_F(DkPanelsTest, AcceleratorMatchesWithoutCaseInEveryScript) {
  struct Case {
    const char* caption;
    char32_t typed;
    bool clicks;
  } cases[] = {
      {"&Go", U'G', true},          {"&Go", U'g', true},
      {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB&\xD0\xB0", U'\u0410', true},  // "Файл&а", А typed
      {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", U'\u0444', true},             // "&Файл", ф typed
      {"&\xCE\xB1\xCE\xB2", U'\u0391', true},                                // "&αβ", Α typed
      {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", U'\u0430', false},            // another letter
  };
  for (const Case& c : cases) {
    auto* b = Make(Bounds(10, 10, 100, 30), c.caption);
    int clicks = 0;
    b->SetOnClick([&](TObject*) { ++clicks; });
    // Captions are UTF-8 while the typed character is one code point. U+0410 typed against a
    // marked U+0430 matches only if the caption is decoded and case is ignored beyond ASCII.
    EXPECT_EQ(b->Perform(CM_DIALOGCHAR, c.typed), c.clicks ? 1 : 0) << c.caption;
    EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.caption;
    b->Free();
  }
}

// ---- buttons: painting through the theme -------------------------------------------------------

TEST_F(DkPanelsTest, SplitButtonPaintsItsDropDownPartFirst) {
  auto* menu = new TppTBPopupMenu(form.get());
  auto* images = new TImageList(form.get());
  TBitmap bmp;
  bmp.SetWidth(16);
  bmp.SetHeight(16);
  // One picture in the list, so that the image step has something to draw.
  images->Add(&bmp, nullptr);
  struct Case {
    bool combo;
    std::vector<std::string> ops;
  } cases[] = {
      {true, {"Button", "Button", "Image", "Caption"}},
      {false, {"Button", "Arrow", "Image", "Caption"}},
  };
  for (const Case& c : cases) {
    auto* b = Make(Bounds(10, 10, 120, 40), "Go");
    b->GetMargins()->SetLeft(2);
    b->SetAutoSize(false);
    b->SetBounds(10, 10, 120, 40);
    b->SetImages(images);
    b->SetDropDownMenu(menu);
    b->SetDropDownCombo(c.combo);
    const auto calls = PaintCalls(b);
    ASSERT_EQ(Ops(calls), c.ops);
    // The left margin of 2 makes this (2, 0, 120, 40), and the right edge stays at 120.
    const TRect r = Rect(2, 0, 120, 40);  // client rectangle within the margins
    if (c.combo) {
      // With a split width of 13 the drop-down part is (107, 0, 120, 40) and the main part (2, 0,
      // 107, 40). They meet without overlapping, and the caption ends at 103 or before, leaving
      // the border of 4.
      EXPECT_EQ(calls[0].R, Rect(r.Right - gSplitWidth, r.Top, r.Right, r.Bottom));
      EXPECT_EQ(calls[0].S.SplitPart, spSplitDropDown);
      EXPECT_EQ(calls[1].R, Rect(r.Left, r.Top, r.Right - gSplitWidth, r.Bottom));
      EXPECT_EQ(calls[1].S.SplitPart, spSplitMain);
      EXPECT_LE(calls[3].R.Right, r.Right - gSplitWidth - 4);
    } else {
      EXPECT_EQ(calls[0].R, r);
      EXPECT_EQ(calls[0].S.SplitPart, spPlain);
      const TRect inner = Rect(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4);
      // The inner rectangle is (6, 4, 116, 36), so an arrow 11 wide starts at 105. With the arrow
      // margin of 3 the caption ends at 102 or before.
      EXPECT_EQ(calls[1].R, Rect(inner.Right - gArrowWidth, inner.Top, inner.Right, inner.Bottom));
      EXPECT_LE(calls[3].R.Right, inner.Right - gArrowWidth - gArrowMargin);
    }
    EXPECT_EQ(calls[3].Text, "Go");
    b->Free();
  }
}

TEST_F(DkPanelsTest, ImageAndCaptionArePlacedByLayoutAndAlignment) {
  auto* images = new TImageList(form.get());
  TBitmap bmp;
  bmp.SetWidth(16);
  bmp.SetHeight(16);
  images->Add(&bmp, nullptr);
  auto textWidth = [&](TControl* c, const std::string& s) {
    std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(8, 8);
    // Measured in the control's own font; another font would give a width that the layout below
    // doesn't use.
    dc->GetFont()->Assign(c->GetFont());
    return dc->TextWidth(s);
  };
  // Button 120 x 40, border 4: the inner rectangle is (4, 4, 116, 36).
  struct Case {
    TButtonLayout layout;
    TAlignment alignment;
  } cases[] = {
      {blGlyphLeft, taCenter}, {blGlyphLeft, taLeftJustify}, {blGlyphRight, taRightJustify},
      {blGlyphTop, taCenter},  {blGlyphBottom, taRightJustify},
  };
  for (const Case& c : cases) {
    auto* b = Make(Bounds(10, 10, 120, 40), "Go");
    b->SetAutoSize(false);
    b->SetBounds(10, 10, 120, 40);
    b->SetImages(images);
    b->SetLayout(c.layout);
    b->SetAlignment(c.alignment);
    const Integer tw = textWidth(b, "Go");
    const auto calls = PaintCalls(b);
    ASSERT_EQ(Ops(calls), (std::vector<std::string>{"Button", "Image", "Caption"}));
    const TRect ir = calls[1].R, tr = calls[2].R;
    EXPECT_EQ(ir.Width(), 16);
    EXPECT_EQ(ir.Height(), 16);
    const Integer total = 16 + 4 + tw;  // image, spacing, text
    switch (c.layout) {
      case blGlyphLeft: {
        // Image and text are centred as one block. With a text 20 wide the total is 40, so the
        // image starts at (120 - 40) / 2 = 40 and the text at 60.
        const Integer x = c.alignment == taCenter ? (4 + 116 - total) / 2 : 4;
        EXPECT_EQ(ir.Left, x);
        EXPECT_EQ(ir.Top, (4 + 36 - 16) / 2);
        EXPECT_EQ(tr.Left, x + 20);
        break;
      }
      case blGlyphRight:
        // Aligned right, the block ends at 116 with the image last, so the text starts a whole
        // block width before that.
        EXPECT_EQ(tr.Left, 116 - total);
        EXPECT_EQ(ir.Left, tr.Right + 4);
        EXPECT_EQ(ir.Right, 116);
        break;
      case blGlyphTop:
        // Stacked, the image is placed by its own width and not by the block's: (120 - 16) / 2 =
        // 52 when centred, 116 - 16 = 100 when aligned right.
        EXPECT_EQ(ir.Left, (4 + 116 - 16) / 2);
        EXPECT_EQ(tr.Top, ir.Top + 16 + 4);
        break;
      case blGlyphBottom:
        EXPECT_EQ(ir.Left, 116 - 16);
        EXPECT_EQ(ir.Top, tr.Bottom + 4);
        break;
    }
    b->Free();
  }
}

// ---- buttons: auto-repeat ----------------------------------------------------------------------

TEST_F(DkPanelsTest, RepeatingButtonClicksAtOnceAfterTheDelayAndThenAtTheInterval) {
  auto* b = Make(Bounds(10, 10, 80, 30), "Up");
  b->SetRepeating(true);
  std::vector<Clock::time_point> clicks;
  b->SetOnClick([&](TObject*) { clicks.push_back(Clock::now()); });
  std::vector<Clock::time_point> tickTimes;
  const Integer tickObserver = wm::AddFetchObserver([&](bool removed, TMsg& m) {
    // Counts a timer message when it is taken off the queue, not when it is merely looked at, and
    // leaves out timers of other windows.
    if (removed && m.Message == WM_TIMER && m.Wnd == b->Handle()) tickTimes.push_back(Clock::now());
  });
  // The observer refers to locals of this test, so it must be removed even when a failed ASSERT
  // returns early.
  ScopeExit stopWatching([&] { wm::RemoveObserver(tickObserver); });
  Mouse(maMove, At(b, 20, 15));
  // Taken before the press, so the measured delay can come out longer than the timer's own but not
  // shorter.
  const auto start = Clock::now();
  Mouse(maPress, At(b, 20, 15));
  ASSERT_EQ(clicks.size(), 1u);  // at once
  ASSERT_TRUE(testkit::WaitUntil([&] { return clicks.size() >= 2; })) << "no repeated click";
  ASSERT_EQ(clicks.size(), 2u);
  ASSERT_TRUE(testkit::WaitUntil([&] { return clicks.size() >= 5; })) << "clicks: " << clicks.size();
  // Copied because ticks may go on arriving. Five clicks are one from the press and four from
  // ticks.
  const auto ticks = tickTimes;
  ASSERT_EQ(clicks.size(), 5u);
  // The ticks come not before the delay, nor faster than the interval: lower
  // bounds, which a busy machine can only lengthen (each tick sets the timer
  // anew when it is fetched).
  ASSERT_EQ(ticks.size(), 4u);
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  EXPECT_GE(ms(ticks[0] - start), 395);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ms(ticks[i] - ticks[i - 1]), 95) << i;

  // Outside (still held) it pauses; back inside it goes on.
  Mouse(maMove, At(b, 200, 15));
  Pump();
  const size_t paused = clicks.size();
  // Active means that the button is still being held, running that the timer is ticking; outside
  // the button the first stays true and the second turns false.
  EXPECT_TRUE(b->AutoRepeatActive());
  // Three intervals in which a paused repeat must not click.
  ASSERT_TRUE(WaitTicks(static_cast<Cardinal>(b->GetRepeatInterval()), 3));
  EXPECT_FALSE(b->AutoRepeatRunning());
  EXPECT_LE(clicks.size(), paused + 1);  // at most a tick already under way
  const size_t before = clicks.size();
  Mouse(maMove, At(b, 20, 15));
  EXPECT_TRUE(b->AutoRepeatRunning());
  testkit::WaitUntil([&] { return clicks.size() > before; });
  EXPECT_GT(clicks.size(), before);

  Mouse(maRelease, At(b, 20, 15));
  EXPECT_FALSE(b->AutoRepeatActive());
  const size_t released = clicks.size();
  ASSERT_TRUE(WaitTicks(static_cast<Cardinal>(b->GetRepeatInterval()), 3));
  EXPECT_EQ(clicks.size(), released);  // the release is no click of its own either
}

TEST_F(DkPanelsTest, RepeatEndsItselfWhenTheCaptureIsLost) {
  auto* b = Make(Bounds(10, 10, 80, 30), "Up");
  b->SetRepeating(true);
  b->SetRepeatDelay(50);
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  Mouse(maMove, At(b, 20, 15));
  Mouse(maPress, At(b, 20, 15));
  ASSERT_TRUE(b->AutoRepeatActive());
  // Takes the mouse away without a release, so no mouse message tells the button that the press is
  // over.
  wm::ReleaseCapture();
  testkit::WaitUntil([&] { return !b->AutoRepeatActive(); });
  EXPECT_FALSE(b->AutoRepeatActive());
  // Only the click of the press itself: the tick that finds the capture gone ends the repeat and
  // doesn't click.
  EXPECT_EQ(clicks, 1);
  Mouse(maRelease, At(b, 20, 15));
}

// ---- text objects ------------------------------------------------------------------------------

class DkTextTest : public DkPanelsTest {
 protected:
  // The height of one line of the control's font.
  static Integer LineHeight(TControl* c) {
    std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(8, 8);
    dc->GetFont()->Assign(c->GetFont());
    // With DT_CALCRECT the text is measured and not drawn, so the size of the bitmap doesn't
    // matter.
    TRect r = Rect(0, 0, 100, 0);
    return dc->DrawText("Ag", r, DT_CALCRECT | DT_SINGLELINE);
  }
};

TEST_F(DkTextTest, HeightFollowsTextMarginsAndWrapping) {
  auto* t = Make<TTestText>(Bounds(10, 10, 60, 50));
  const Integer line = LineHeight(t);
  ASSERT_GT(line, 5);
  EXPECT_EQ(t->GetHeight(), line);  // an empty caption still measures one line
  t->SetHeight(50);
  EXPECT_EQ(t->GetHeight(), line);  // the text decides
  t->GetMargins()->SetTop(3);
  EXPECT_EQ(t->GetHeight(), line + 3);
  t->GetMargins()->SetBottom(5);
  EXPECT_EQ(t->GetHeight(), line + 8);
  t->SetCaption("one two three four five six seven");
  EXPECT_EQ(t->GetHeight(), line + 8);  // one line, however long
  t->SetWrapping(twWrap);
  // Takes off the margins, 3 above and 5 below, to leave the height of the text, which must be a
  // whole number of lines.
  const Integer wrapped = t->GetHeight() - 8;
  EXPECT_GT(wrapped, line);
  EXPECT_EQ(wrapped % line, 0);
  t->SetWidth(1000);  // the wrapped height follows the width
  EXPECT_EQ(t->GetHeight(), line + 8);
  t->SetWidth(60);
  EXPECT_EQ(t->GetHeight(), wrapped + 8);
  t->SetWrapping(twEndEllipsis);
  EXPECT_EQ(t->GetHeight(), line + 8);
  // From here on the text no longer decides: wrapping leaves the height as it was, and a height
  // set by hand stays.
  t->SetAutoSize(false);
  t->SetWrapping(twWrap);
  EXPECT_EQ(t->GetHeight(), line + 8);
  t->SetHeight(50);
  EXPECT_EQ(t->GetHeight(), 50);
}

TEST_F(DkTextTest, ButtonHeightComesFromTextImageOrBorder) {
  auto* images = new TImageList(form.get());
  // An empty list is enough here, as the height is taken from the list's image size.
  images->SetHeight(32);
  auto* b = Make(Bounds(10, 10, 80, 20));
  const Integer line = LineHeight(b);
  struct Case {
    std::string caption;
    bool images;
    TButtonLayout layout;
    Integer border;
    // The text or the image, whichever is higher, plus two borders: 32 + 2 * 4 = 40. Stacked, they
    // add up with a spacing of 4: line + 32 + 4 + 8. An empty button takes the larger of 16 and
    // two borders, so a border of 4 gives 16 and one of 10 gives 20.
    Integer expected;
  } cases[] = {
      {"", false, blGlyphLeft, 4, 16},            // at least 16
      {"", false, blGlyphLeft, 10, 20},           // twice the border
      {"", true, blGlyphLeft, 4, 40},             // image + borders
      {"Go", false, blGlyphLeft, 4, line + 8},    // text + borders
      {"Go", true, blGlyphLeft, 4, 40},           // the image beside the text is higher
      {"Go", true, blGlyphTop, 4, line + 8 + 36},  // image above the text, spaced
  };
  for (const Case& c : cases) {
    b->SetImages(c.images ? images : nullptr);
    b->SetLayout(c.layout);
    b->SetBorderSize(c.border);
    b->SetCaption(c.caption);
    b->FitHeight();
    EXPECT_EQ(b->GetHeight(), c.expected) << c.caption << c.images << c.layout << c.border;
  }
}

TEST_F(DkTextTest, EndEllipsisKeepsTheTextInsideTheMargins) {
  auto* t = Make<TTestText>(Bounds(10, 10, 80, 20), "WWWWWWWWWWWWWWWWWWWW");
  t->SetColor(clWhite);
  t->GetMargins()->SetRight(12);
  // Finds the rightmost column holding a pixel that isn't white, or -1 if there is none.
  auto inkRight = [&](TTextWrapping w) {
    t->SetWrapping(w);
    std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(t->GetWidth(), t->GetHeight());
    t->EraseBackground(*dc);
    t->PaintContent(*dc);
    Integer right = -1;
    for (Integer y = 0; y < t->GetHeight(); ++y)
      for (Integer x = 0; x < t->GetWidth(); ++x)
        if (dc->GetPixels(x, y) != clWhite) right = std::max(right, x);
    return right;
  };
  std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(8, 8);
  dc->GetFont()->Assign(t->GetFont());
  const Integer w = dc->TextWidth("W");
  // Without ellipsis the line is cut at the margin, through a letter.
  EXPECT_EQ(inkRight(twNone), 80 - 12 - 1);
  // With it whole letters and the dots fill the room up to less than a letter.
  const Integer ellipsis = inkRight(twEndEllipsis);
  EXPECT_LT(ellipsis, 80 - 12 - 1);
  EXPECT_GE(ellipsis, 80 - 12 - w - 1);
}

TEST_F(DkTextTest, DisabledTextIsEmbossed) {
  auto* t = Make<TTestText>(Bounds(10, 10, 80, 20), "Text");
  const TColor back = 0x000080;  // maroon: neither text colour
  t->SetColor(back);
  auto ink = [&](bool enabled) {
    t->SetEnabled(enabled);
    std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(t->GetWidth(), t->GetHeight());
    t->EraseBackground(*dc);
    t->PaintContent(*dc);
    // Starts inside out, so the first inked pixel sets all four sides. The right and bottom sides
    // lie one past the last inked pixel.
    TRect box = Rect(1000, 1000, -1, -1);
    bool highlight = false;
    for (Integer y = 0; y < t->GetHeight(); ++y)
      for (Integer x = 0; x < t->GetWidth(); ++x) {
        const TColor p = dc->GetPixels(x, y);
        if (p == back) continue;
        box = Rect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                   std::max(box.Bottom, y + 1));
        // Text is smoothed: a pixel close to the highlight colour counts.
        const Integer h = ColorToRGB(clBtnHighlight);
        bool near = true;
        for (int shift : {0, 8, 16})
          near = near && std::abs(((p >> shift) & 0xFF) - ((h >> shift) & 0xFF)) <= 12;
        if (near) highlight = true;
      }
    return std::pair{box, highlight};
  };
  const auto [plain, plainHighlight] = ink(true);
  const auto [embossed, embossedHighlight] = ink(false);
  EXPECT_FALSE(plainHighlight);
  EXPECT_TRUE(embossedHighlight);
  // Embossing adds a copy in the highlight colour one pixel to the right and down, so the ink
  // keeps its left and top edges and grows by one at the other two.
  EXPECT_EQ(embossed.Left, plain.Left);
  EXPECT_EQ(embossed.Top, plain.Top);
  EXPECT_EQ(embossed.Right, plain.Right + 1);
  EXPECT_EQ(embossed.Bottom, plain.Bottom + 1);
}

TEST_F(DkTextTest, ButtonStreamsWhatDiffersAndFitsItsHeightAfterLoading) {
  // The reader below finds the class by its name, which works only for a registered class.
  RegisterClass(TppVexaButton::StaticClass());
  TComponentPtr<TForm> source(new TForm(nullptr));
  source->SetName("Source");
  auto* b = new TppVexaButton(source.get());
  b->SetName("Button1");
  b->SetParent(source.get());
  b->SetCaption("Go");
  b->GetFont()->SetSize(12);  // its own font: nothing of the parent's comes after loading
  b->GetMargins()->SetTop(3);
  b->SetLayout(blGlyphRight);
  // The group comes before the check, because a button without a group refuses to be checked.
  b->SetGroupIndex(2);
  b->SetChecked(true);
  b->SetRepeatDelay(250);
  b->SetWrapping(twEndEllipsis);
  TMemoryStream binary, text;
  WriteComponent(binary, source.get());
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  for (const char* present : {"Caption = 'Go'", "Margins.Top = 3", "Layout = blGlyphRight", "GroupIndex = 2",
                              "Checked = True", "RepeatDelay = 250", "Wrapping = twEndEllipsis"})
    EXPECT_NE(dfm.find(present), std::string::npos) << present << "\n" << dfm;
  // Properties left at their defaults are not written.
  for (const char* absent : {"BorderSize", "RepeatInterval", "AutoSize", "Alignment", "Margins.Left", "TabStop"})
    EXPECT_EQ(dfm.find(absent), std::string::npos) << absent << "\n" << dfm;

  // Read back with a height the text does not need: loading keeps it, and
  // the end of loading measures.
  std::string edited = dfm;
  // The search starts at the button's name, or it would find the form's own height first.
  const size_t at = edited.find("Height = ", edited.find("Button1"));
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, edited.find('\n', at) - at, "Height = 50");
  TMemoryStream editedText, editedBinary;
  editedText.Write(edited.data(), static_cast<Integer>(edited.size()));
  editedText.SetPosition(0);
  ObjectTextToBinary(editedText, editedBinary);
  editedBinary.SetPosition(0);
  TComponentPtr<TForm> copy(new TForm(nullptr));
  ReadComponent(editedBinary, copy.get());
  auto* read = dynamic_cast<TppVexaButton*>(copy->FindComponent("Button1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetCaption(), "Go");
  EXPECT_EQ(read->GetMargins()->GetTop(), 3);
  EXPECT_EQ(read->GetLayout(), blGlyphRight);
  EXPECT_TRUE(read->GetChecked());
  EXPECT_EQ(read->GetRepeatDelay(), 250);
  EXPECT_EQ(read->GetWrapping(), twEndEllipsis);
  // One line, two borders of 4 and the top margin of 3; the 50 written into the text is gone.
  EXPECT_EQ(read->GetHeight(), LineHeight(read) + 8 + 3);  // measured once loading ended
}

TEST_F(DkPanelsTest, ThemeSwitchRepaintsThroughTheNewTheme) {
  if (!ppIsThemeRegistered("PanelRecorder2"))
    ppRegisterTheme("PanelRecorder2", ppVexaThemeClassOf<TRecordingTheme>());
  auto* b = Make(Bounds(10, 10, 80, 30), "Go");
  Pump();
  // The paints waiting from before were pumped out above, so what is logged from here on belongs
  // to the switch.
  gCalls.clear();
  ppSetCurrentTheme("PanelRecorder2");
  Pump();
  ASSERT_FALSE(gCalls.empty());
  for (const TThemeCall& c : gCalls) EXPECT_EQ(c.Theme, "PanelRecorder2");
  (void)b;
}

TEST_F(DkPanelsTest, FreedImagesAndMenuAreForgotten) {
  auto* images = new TImageList(form.get());
  auto* menu = new TppTBPopupMenu(form.get());
  auto* b = Make(Bounds(10, 10, 80, 30));
  b->SetImages(images);
  b->SetDropDownMenu(menu);
  // An image height of 16 and two borders of 4, with no caption to measure.
  EXPECT_EQ(b->GetHeight(), 16 + 8);
  images->SetHeight(24);  // the list's change re-measures
  EXPECT_EQ(b->GetHeight(), 24 + 8);
  images->Free();
  menu->Free();
  EXPECT_EQ(b->GetImages(), nullptr);
  EXPECT_EQ(b->GetDropDownMenu(), nullptr);
  // With the images gone and no caption left, the height falls back to the minimum.
  EXPECT_EQ(b->GetHeight(), 16);
  // Painting once more shows that the button no longer reaches for the freed list.
  EXPECT_FALSE(PaintCalls(b).empty());
}

TEST_F(DkPanelsTest, MarginsCopyAllFourAndReportOnce) {
  int changes = 0;
  TppVexaControlMargins a([&] { ++changes; });
  a.SetLeft(0);
  EXPECT_EQ(changes, 0);  // the same value changes nothing
  a.SetLeft(1);
  EXPECT_EQ(changes, 1);
  TppVexaControlMargins b;
  b.SetLeft(4);
  b.SetTop(5);
  b.SetRight(6);
  b.SetBottom(7);
  // Four values change but one report comes, so the owner measures and paints once.
  a.Assign(&b);
  EXPECT_EQ(changes, 2);
  // Left and top are added and right and bottom taken off: (0 + 4, 0 + 5, 100 - 6, 50 - 7).
  EXPECT_EQ(a.Shrink(Rect(0, 0, 100, 50)), Rect(4, 5, 94, 43));
}

}  // namespace
