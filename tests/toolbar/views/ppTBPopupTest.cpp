// Popup windows and the modal menu loop, driven by injected input on the
// offscreen platform. Input is injected before a loop starts or from a timer
// while it runs (TScript).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBAnimation.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using namespace tbtest;

// An own window that records the mouse and character messages it gets.
class TTargetWindow : public TWindow {
 public:
  // The window covers x 600 to 700 and y 400 to 480, so it lies well away from popups opened at
  // (100, 100), and a click at (650, 440) hits its centre.
  TTargetWindow() : TWindow(nullptr) { SetBounds(600, 400, 100, 80); }
  // The handle goes while this class's part of the object still exists, so a message sent during
  // destruction still finds this WndProc and a living Got.
  ~TTargetWindow() override { DestroyHandle(); }
  std::vector<Cardinal> Got;
  void WndProc(TMessage& m) override {
    // Mouse moves and other traffic are left out, so a test can compare Got with an exact list. A
    // recorded message still goes on to the base class.
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_CHAR)
      Got.push_back(m.Msg);
    TWindow::WndProc(m);
  }

 protected:
  // The base class fills the parameters first; setting the kind and visibility before that call
  // could be overwritten by it.
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.Visible = true;
  }
};

// Shared ground for the popup tests: pinned menu settings, an owner component holding the menu and
// its items, and a log of clicks. Most tests prepare input, call the blocking Popup, then pump the
// queue and read the log, because a chosen item is clicked through the queue after Popup has
// returned.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the settings the tests depend on, whatever the host system says.
    // SubmenuOpensAfterTheShowDelay relies on the delay of 150 ms when it checks for a wait of at
    // least 120 ms.
    settings_ = std::make_unique<TMenuTestSettings>([](TSystemSettings& s) {
      s.MenuShowDelay = 150;
      s.MenuShowDelayAvailable = true;
      s.FlatMenus = false;
    });
    // The owner frees the menu, so the tests keep a plain pointer and do not delete it.
    menu = new TppTBPopupMenu(owner.get());
  }
  void TearDown() override {
    // The order matters: the owner goes first with the menu and items it owns, the pump then
    // clears what is still queued, and the pinned settings are lifted last so that both steps run
    // under them.
    owner.reset();
    Pump();
    settings_.reset();
  }
  // Adds an entry whose click is logged as "click " plus the caption as given, accelerator mark
  // included: "&Alpha" logs "click &Alpha". The item belongs to the fixture's owner, not to the
  // test.
  TppTBCustomItem* Add(TppTBCustomItem* parent, const std::string& caption) {
    auto* it = new TppTBCustomItem(owner.get());
    it->SetCaption(caption);
    it->SetOnClick([this, caption](TObject*) { events.push_back("click " + caption); });
    parent->Add(it);
    return it;
  }
  // Unlike Add, this sets no click handler. Opening a submenu clicks its entry, so a test that
  // wants to see that click must set a handler itself.
  TppTBCustomItem* AddSubmenu(TppTBCustomItem* parent, const std::string& caption) {
    auto* it = new TStyledItem({ibOpensSubmenu}, {}, owner.get());
    it->SetCaption(caption);
    parent->Add(it);
    return it;
  }

  std::unique_ptr<TMenuTestSettings> settings_;
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  TppTBPopupMenu* menu = nullptr;
  std::vector<std::string> events;
};

}  // namespace

// ---- the popup window ---------------------------------------------------------------------------

TEST_F(PopupTest, PopupWindowHasAThreePixelFrameDrawnAsTheSystemSays) {
  Add(menu->Items(), "Alpha");
  struct Case {
    bool flat;
    // Colours at (0,0), (1,1), (2,2) and at the bottom-right corner, one in.
    TColor outer, middle, inner, bottomRight;
  } cases[] = {
      {false, cl3DLight, clBtnHighlight, clBtnFace, clBtnShadow},
      {true, clBtnShadow, clWindow, clWindow, clWindow},
  };
  for (const Case& c : cases) {
    // Starts from the settings in force and changes one field, so the fixture's other values stay.
    // The override lasts for one pass of the loop.
    TSystemSettings s = SystemSettings();
    s.FlatMenus = c.flat;
    TSystemSettingsOverride flat(s);
    // Declared after the override, so the window is destroyed first and lives its whole life under
    // the case's settings.
    TComponentPtr<TppTBPopupWindow> win(
        menu->Items()->CreatePopup(nullptr, nullptr, false, false, false, Point(100, 100), paLeft));
    const TRect bounds = win->BoundsRect();
    // The frame takes 3 pixels from each side: a window 100 wide has a client area from x 3 to 97.
    EXPECT_EQ(win->ClientRectInWindow(), Rect(3, 3, bounds.Width() - 3, bounds.Height() - 3));
    auto dc = TDC::CreateMemoryDC(bounds.Width(), bounds.Height());
    // Paints frame, background and content into the memory DC in one synchronous call, so pixels
    // can be read without a visible screen.
    win->Perform(WM_PRINT, reinterpret_cast<TWParam>(dc.get()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    // Turns system colour constants into real RGB values and drops the top byte, so both sides of
    // a comparison have the same form.
    auto rgb = [](TColor col) { return ColorToRGB(col) & 0xFFFFFF; };
    EXPECT_EQ(rgb(dc->GetPixels(0, 0)), rgb(c.outer)) << "flat " << c.flat;
    EXPECT_EQ(rgb(dc->GetPixels(1, 1)), rgb(c.middle)) << "flat " << c.flat;
    EXPECT_EQ(rgb(dc->GetPixels(2, 2)), rgb(c.inner)) << "flat " << c.flat;
    EXPECT_EQ(rgb(dc->GetPixels(bounds.Width() - 2, bounds.Height() - 2)), rgb(c.bottomRight))
        << "flat " << c.flat;
  }
}

// Checks the arrow's shape by sampling single pixels: two that must have the text colour and two
// next to the triangle that must still show the menu background.
TEST_F(PopupTest, LongPopupDrawsItsScrollArrow) {
  for (int i = 0; i < 40; ++i) Add(menu->Items(), "Entry " + std::to_string(i));
  TSystemSettings s = SystemSettings();
  // A single monitor 200 pixels high cannot hold 40 entries, which forces the popup to scroll. It
  // opens at the start of the list, so there is a down arrow and no up arrow.
  s.Monitors = {TMonitorInfo{Rect(0, 0, 1024, 200), Rect(0, 0, 1024, 200), true}};
  TSystemSettingsOverride small(s);
  TComponentPtr<TppTBPopupWindow> win(
      menu->Items()->CreatePopup(nullptr, nullptr, false, false, false, Point(100, 0), paLeft));
  ASSERT_TRUE(win->View()->ShowDownArrow());
  ASSERT_FALSE(win->View()->ShowUpArrow());
  const TRect bounds = win->BoundsRect();
  auto dc = TDC::CreateMemoryDC(bounds.Width(), bounds.Height());
  win->Perform(WM_PRINT, reinterpret_cast<TWParam>(dc.get()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  // The down arrow: a triangle below the centre of the bottom band, in
  // window coordinates (client origin at the frame, 3 px in).
  const TRect client = win->ClientRect();
  // The band is the last 19 pixels of the client area. With a client height of 194, say, its
  // middle is (175 + 194) / 2 = 184, and adding 3 for the frame and taking off 1 gives cy = 186.
  const Integer cx = 3 + client.Right / 2;
  const Integer cy = 3 + (client.Bottom - 19 + client.Bottom) / 2 - 1;
  auto rgb = [](TColor c) { return ColorToRGB(c) & 0xFFFFFF; };
  // The tip at cy + 1 and a point two pixels to the left one row higher are both dark, while the
  // pixel above the triangle is not. Together they show that the arrow points down.
  EXPECT_EQ(rgb(dc->GetPixels(cx, cy + 1)), rgb(clWindowText));
  EXPECT_EQ(rgb(dc->GetPixels(cx - 2, cy)), rgb(clWindowText));
  EXPECT_EQ(rgb(dc->GetPixels(cx, cy - 2)), rgb(clMenu));
  EXPECT_EQ(rgb(dc->GetPixels(cx - 5, cy + 2)), rgb(clMenu));
}

TEST_F(PopupTest, PopupShowsWithAnimationOnlyWhenTheSystemAsksForIt) {
  Add(menu->Items(), "Alpha");
  // The first three fields are the input, with selectFirst passed on to CreatePopup; animated is
  // the expected result.
  struct Case {
    bool animation, fade, selectFirst;
    bool animated;
  } cases[] = {
      {false, false, false, false},
      {true, false, false, true},   // a drop-down menu slides downwards
      {true, true, false, true},
      {true, false, true, false},   // opened from the keyboard: no effect
  };
  for (const Case& c : cases) {
    TSystemSettings s = SystemSettings();
    s.MenuAnimation = c.animation;
    s.MenuFade = c.fade;
    TSystemSettingsOverride anim(s);
    TComponentPtr<TppTBPopupWindow> win(
        menu->Items()->CreatePopup(nullptr, nullptr, false, c.selectFirst, false, Point(100, 100), paLeft));
    EXPECT_TRUE(win->Visible());
    // Must be asked right after the popup is created, before a repaint or the message queue can
    // bring the animation to its end.
    EXPECT_EQ(ppPopupAnimationRunning(win->Handle()), c.animated) << c.animation << c.fade << c.selectFirst;
    win.reset();
    // Destroying the window in mid-animation has to end the animation as well; otherwise it would
    // go on for a handle that no longer exists.
    EXPECT_FALSE(ppPopupAnimationRunning());
  }
}

// A popup that answers the animation query and records the notices.
class TNoticePopup : public TppTBPopupWindow {
 public:
  using TppTBPopupWindow::TppTBPopupWindow;
  // The reply to ppTBAnimQuery: 0 lets the animation go ahead, while the 1 used below makes the
  // popup appear at once.
  TLResult QueryAnswer = 0;
  std::vector<TWParam> Notices;
  void WndProc(TMessage& m) override {
    // The message is answered here and kept from the base class, so the recorded order and the
    // result depend on this class alone.
    if (m.Msg == WM_TB_POPUPANIMATION) {
      Notices.push_back(m.WParam);
      m.Result = m.WParam == ppTBAnimQuery ? QueryAnswer : 0;
      return;
    }
    TppTBPopupWindow::WndProc(m);
  }
};

TEST_F(PopupTest, AnimationQueryAndNoticesReachThePopup) {
  Add(menu->Items(), "Alpha");
  // The query is sent when the system setting asks for animation. With the setting off, the popup
  // gets just the plain notice; with a refusal, it gets the query first and then the plain notice.
  struct Case {
    bool animation;
    TLResult answer;
    bool animated;
    std::vector<TWParam> notices;  // after the window has been repainted
  } cases[] = {
      {false, 0, false, {ppTBAnimShownPlain}},
      {true, 0, true, {ppTBAnimQuery, ppTBAnimFinished}},
      {true, 1, false, {ppTBAnimQuery, ppTBAnimShownPlain}},
  };
  for (const Case& c : cases) {
    TSystemSettings s = SystemSettings();
    s.MenuAnimation = c.animation;
    TSystemSettingsOverride anim(s);
    // Built directly instead of through CreatePopup, so that the recording subclass is used.
    // Bounds and animation direction therefore have to be set by hand before SetShowing.
    TComponentPtr<TNoticePopup> win(new TNoticePopup(nullptr, nullptr, menu->Items(), false));
    win->QueryAnswer = c.answer;
    win->SetBounds(100, 100, 60, 40);
    win->SetAnimationDirection(ppTBAnimDown);
    win->SetShowing(true);
    EXPECT_TRUE(win->Visible());
    EXPECT_EQ(ppPopupAnimationRunning(win->Handle()), c.animated);
    // A real repaint shows the final state at once.
    win->Invalidate();
    win->Update();
    EXPECT_FALSE(ppPopupAnimationRunning());
    EXPECT_FALSE(win->HasOverlay());
    // Drains the queue before the comparison, so a notice that is still waiting there is counted
    // too.
    Pump();
    EXPECT_EQ(win->Notices, c.notices) << c.animation << " " << c.answer;
    // Hiding stops an animation too.
    if (c.animated) {
      // The notices have been compared by now, so showing the window again may add more without
      // harm. It is hidden first because SetShowing(true) has to start from a hidden window to
      // animate afresh.
      win->SetVisible(false);
      win->SetShowing(true);
      EXPECT_TRUE(ppPopupAnimationRunning(win->Handle()));
      win->SetShowing(false);
      EXPECT_FALSE(ppPopupAnimationRunning());
      EXPECT_FALSE(win->Visible());
    }
  }
}

// A popup menu that states how its popup shows is obeyed while the system
// animates menus: a side slides the popup in from there instead of from the
// point it opens at, maNone shows it at once. Its submenus slide in from
// their opener as ever.
TEST_F(PopupTest, APopupMenuStatingItsAnimationShowsItsPopupThatWay) {
  Add(menu->Items(), "Alpha");
  TppTBCustomItem* sub = AddSubmenu(menu->Items(), "Sub");
  Add(sub, "Inner");
  TSystemSettings s = SystemSettings();
  s.MenuAnimation = true;
  // Fading is switched off so that the effect is a slide, which has a direction to compare.
  s.MenuFade = false;
  TSystemSettingsOverride anim(s);
  // Directions are flags that can be combined: with nothing stated, a popup at the point (100,
  // 100) slides down and right together. In the last row maNone wins over the side stated with it.
  struct Case {
    TMenuAnimations stated;
    Integer direction;  // 0: shown without animation
  } cases[] = {
      {{}, ppTBAnimDown | ppTBAnimRight},  // away from the point, below and right of it
      {{maTopToBottom}, ppTBAnimDown},
      {{maBottomToTop}, ppTBAnimUp},
      {{maLeftToRight}, ppTBAnimRight},
      {{maRightToLeft}, ppTBAnimLeft},
      {{maNone}, 0},
      {{maNone, maTopToBottom}, 0},
  };
  for (const Case& c : cases) {
    // Replaces the statement of the previous pass; the window created next must pick up the new
    // one.
    menu->SetMenuAnimation(c.stated);
    TComponentPtr<TppTBPopupWindow> win(
        menu->Items()->CreatePopup(nullptr, nullptr, false, false, false, Point(100, 100), paLeft));
    const std::string which = "stated " + std::to_string(c.stated.Bits());
    EXPECT_TRUE(win->Visible()) << which;
    EXPECT_EQ(ppPopupAnimationRunning(win->Handle()), c.direction != 0) << which;
    // For a popup shown without animation the direction is expected to be 0, so this line covers
    // the maNone rows as well.
    EXPECT_EQ(ppPopupAnimationDirection(win->Handle()), c.direction) << which;
    // Opened from the entry's viewer in the outer popup, as a real submenu is. It must slide to
    // the right in all the cases, even where the menu itself states maNone.
    TComponentPtr<TppTBPopupWindow> inner(
        sub->CreatePopup(win->View(), win->View()->Find(sub), true, false, false, Point(0, 0), paLeft));
    EXPECT_EQ(ppPopupAnimationDirection(inner->Handle()), ppTBAnimRight) << which;
    // The inner popup hangs on a view and a viewer of the outer one, so it has to go first.
    inner.reset();
    win.reset();
    EXPECT_FALSE(ppPopupAnimationRunning()) << which;
  }
}

// ---- the menu loop ------------------------------------------------------------------------------

// A click outside a context menu only closes it: neither its press nor its
// release reaches the window there, which takes the next click as ever.
TEST_F(PopupTest, ClickOutsideEndsTheMenuAndIsNotPassedOn) {
  Add(menu->Items(), "Alpha");
  TTargetWindow target;
  // The constructor sets bounds only; asking for the handle creates the window, without which the
  // click would have nothing to hit.
  target.Handle();
  Pump();
  // Popup blocks until the menu closes, so the click must already be waiting when the loop starts.
  wm::inject::Click(TPoint{650, 440});
  menu->Popup(100, 100);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(wm::GetCapture(), NoWindow);
  // A press or release that had been passed on would be delivered here, so Got is checked after
  // the pump and not before.
  Pump();
  EXPECT_TRUE(target.Got.empty());
  wm::inject::Click(TPoint{650, 440});
  // Two messages are expected, the press and the release. Waiting for both keeps the exact
  // comparison from running too early.
  testkit::WaitUntil([&] { return target.Got.size() >= 2; });
  EXPECT_EQ(target.Got, (std::vector<Cardinal>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(events.empty());
}

TEST_F(PopupTest, ClickOnAFormButtonEndsTheMenuAndClicksNothing) {
  Add(menu->Items(), "Alpha");
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBounds(500, 300, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 100, 30);
  int clicks = 0;
  button->SetOnClick([&](TObject*) { ++clicks; });
  form->Show();
  Pump();
  // The middle of the 100 x 30 button in screen coordinates. The form starts at (500, 300), so
  // this is far outside a popup at (100, 100).
  const TPoint p = button->ClientToScreen(TPoint{50, 15});
  wm::inject::Click(p);
  menu->Popup(100, 100);
  Pump();
  EXPECT_EQ(clicks, 0);
  // The same click without a menu does press the button. That shows the earlier zero came from the
  // menu and not from a badly aimed point, and the total of 1 shows the first click was not merely
  // delayed.
  wm::inject::Click(p);
  testkit::WaitUntil([&] { return clicks > 0; });
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(PopupTest, ChosenItemIsClickedAfterTheLoopHasEnded) {
  TppTBCustomItem* alpha = Add(menu->Items(), "Alpha");
  Add(menu->Items(), "Beta");
  bool clickedDuringLoop = false;
  // The script runs from a timer inside the menu loop. A step that returns false is tried again
  // later; one that returns true hands over to the next step.
  TScript script({
      [&] {
        // The menu opens at (100, 100), so a point 10 pixels further in each direction lies inside
        // its window. Null means the popup is not up yet.
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        wm::inject::Click(CentreOf(w, alpha));
        return true;
      },
      [&] {
        // Samples the log after the click was injected. A handler run inside the loop would show
        // up here or in the empty check straight after Popup.
        clickedDuringLoop = !events.empty();
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_FALSE(clickedDuringLoop);
  EXPECT_TRUE(events.empty());
  // The click was left in the queue when the loop ended; handling the queue runs it.
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"click Alpha"}));
}

// While the loop runs, a hint request is answered with the hovered entry's
// bounds and the short part of its hint; with nothing selected the answer is
// an empty hint.
TEST_F(PopupTest, HintRequestAnswersTheHoveredEntry) {
  TppTBCustomItem* alpha = Add(menu->Items(), "Alpha");
  alpha->SetHint("Alpha tip|Alpha status");
  Add(menu->Items(), "Beta");
  struct TAnswer {
    TLResult Result;
    TRect Rect;
    std::string Text;
  };
  std::vector<TAnswer> answers;
  TRect alphaBounds;
  // Sends the hint request directly and notes the reply. The hint text starts as "stale" and the
  // rectangle as the whole client area, so a handler that left either untouched would be noticed.
  auto ask = [&](TppTBPopupWindow* w) {
    THintInfo info;
    info.CursorRect = w->ClientRect();
    info.HintStr = "stale";
    const TLResult r = w->Perform(CM_HINTSHOW, 0, reinterpret_cast<TLParam>(&info));
    answers.push_back({r, info.CursorRect, info.HintStr});
  };
  TScript script({
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        // Asked before the pointer is moved onto an entry, so nothing is selected and the expected
        // text is empty.
        ask(w);
        // From elsewhere first: a move to where the pointer already rests
        // (left there by an earlier test) would select nothing.
        wm::inject::Mouse(wm::inject::maMove, TPoint{0, 0});
        wm::inject::Mouse(wm::inject::maMove, CentreOf(w, alpha));
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        // The injected move is handled later by the loop, so the step repeats until the selection
        // is there.
        if (!w->View()->Selected()) return false;
        // Copied while the popup exists; its viewers are gone once Popup has returned.
        alphaBounds = w->View()->Find(alpha)->BoundsRect();
        ask(w);
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_NE(answers[0].Result, 0);
  EXPECT_EQ(answers[0].Text, "");
  EXPECT_NE(answers[1].Result, 0);
  // Rules out the case where both rectangles are still zero and the next comparison would pass for
  // nothing.
  EXPECT_FALSE(IsRectEmpty(alphaBounds));
  EXPECT_EQ(answers[1].Rect, alphaBounds);
  // The part before the bar is the short hint: "Alpha tip|Alpha status" gives "Alpha tip".
  EXPECT_EQ(answers[1].Text, "Alpha tip");
}

TEST_F(PopupTest, OnPopupFiresWithTheMenuAsSenderEachTimeItOpens) {
  Add(menu->Items(), "Alpha");
  std::vector<TObject*> senders;
  menu->SetOnPopup([&](TObject* sender) { senders.push_back(sender); });
  for (int i = 0; i < 2; ++i) {
    // The waiting Escape closes the menu as soon as its loop reads input, so Popup returns without
    // a script.
    wm::inject::Key(VK_ESCAPE);
    // The point moves by one pixel on the second pass, so a value left over from the first would
    // be seen.
    menu->Popup(100 + i, 100);
    EXPECT_EQ(menu->PopupPoint(), (TPoint{100 + i, 100}));
  }
  EXPECT_EQ(senders, (std::vector<TObject*>{menu, menu}));
}

TEST_F(PopupTest, SubmenuOpensAfterTheShowDelay) {
  TppTBCustomItem* file = AddSubmenu(menu->Items(), "File");
  TppTBCustomItem* open = Add(file, "Open");
  Add(menu->Items(), "Exit");
  // Both times are taken inside the loop: movedAt just after the mouse move is injected, openedAt
  // when a step first finds the submenu open.
  Clock::time_point movedAt{}, openedAt{};
  bool openAtOnce = true;
  TScript script(
      {
          [&] {
            TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
            if (!w) return false;
            wm::inject::Mouse(wm::inject::maMove, CentreOf(w, file));
            movedAt = Clock::now();
            return true;
          },
          [&] {
            // Selected at once, opened only later.
            TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
            // Overwritten at each try. The value that counts is from the try that first sees a
            // selection, and at that moment the submenu must still be closed.
            openAtOnce = w->View()->OpenView() != nullptr;
            return w->View()->Selected() != nullptr;
          },
          [&] {
            TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
            if (!w->View()->OpenView()) return false;
            openedAt = Clock::now();
            auto* sub = static_cast<TppTBPopupWindow*>(w->View()->OpenWindow());
            wm::inject::Click(CentreOf(sub, open));
            return true;
          },
      },
      10);
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_FALSE(openAtOnce);
  // Not before the hover delay: a lower bound, which a busy machine can only lengthen.
  EXPECT_GE(openedAt - movedAt, std::chrono::milliseconds(120));
  // Opening the submenu logs nothing because AddSubmenu sets no handler, so an entry here could
  // only come from "Open" being clicked too early.
  EXPECT_TRUE(events.empty());
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"click Open"}));
}

TEST_F(PopupTest, AcceleratorOfASubmenuEntryOpensTheSubmenu) {
  TppTBCustomItem* file = AddSubmenu(menu->Items(), "&File");
  // Makes the click that comes with opening the submenu visible in the log, so its place before
  // the click on "Open" can be checked.
  file->SetOnClick([this](TObject*) { events.push_back("click File"); });
  TppTBCustomItem* open = Add(file, "Open");
  Add(menu->Items(), "E&xit");
  TppTBCustomItem* selectedInSubmenu = nullptr;
  TScript script({
      [&] {
        if (!PopupAt(TPoint{110, 110})) return false;
        wm::inject::Key('F');
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w || !w->View()->OpenView()) return false;
        // A submenu opened by a key starts with its first entry selected, which is why the Return
        // sent below chooses "Open" without an arrow key.
        TppTBItemViewer* sel = w->View()->OpenView()->Selected();
        selectedInSubmenu = sel ? sel->Item() : nullptr;
        wm::inject::Key(VK_RETURN);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(selectedInSubmenu, open);
  Pump();
  // Opening the submenu clicks its entry (dynamic menus fill themselves
  // there); the chosen entry is clicked after the loop.
  EXPECT_EQ(events, (std::vector<std::string>{"click File", "click Open"}));
}

TEST_F(PopupTest, ContextMenuSurvivesTheFirstReleaseOfItsButton) {
  Add(menu->Items(), "Alpha");
  // With the right button tracked, the first release stands for the end of the click that opened
  // the menu and must not close it. The second release outside the popup does close it.
  menu->SetTrackButton(tbRightButton);
  bool openAfterRelease = false;
  TScript script({
      [&] {
        if (!PopupAt(TPoint{110, 110})) return false;
        // (50, 50) lies outside the popup, so neither release can choose an entry.
        wm::inject::Mouse(wm::inject::maRelease, TPoint{50, 50}, mbRight);
        return true;
      },
      [&] {
        openAfterRelease = PopupAt(TPoint{110, 110}) != nullptr;
        wm::inject::Mouse(wm::inject::maRelease, TPoint{50, 50}, mbRight);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(openAfterRelease);
  // The loop lasted until the second step had run; a menu closed by the first release would leave
  // the script unfinished.
  EXPECT_TRUE(script.Finished());
  Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(PopupTest, UnusedCharacterBeepsAndKeepsTheMenuOpen) {
  Add(menu->Items(), "&Alpha");
  Add(menu->Items(), "&Beta");
  Integer beeps = 0;
  bool openAfterBeep = false;
  TScript script({
      [&] {
        if (!PopupAt(TPoint{110, 110})) return false;
        // The counter is not reset between tests, so the test reads a base value before the key
        // and compares with that.
        beeps = wm::BeepCount();
        // No entry has Z as its accelerator, so the key finds nothing to select or run.
        wm::inject::Key('Z');
        return true;
      },
      [&] {
        if (wm::BeepCount() == beeps) return false;
        openAfterBeep = PopupAt(TPoint{110, 110}) != nullptr;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(openAfterBeep);
  EXPECT_EQ(wm::BeepCount(), beeps + 1);
  Pump();
  EXPECT_TRUE(events.empty());
}

// While the button is down over Alpha, the accelerator of Beta must be ignored: the selection
// stays with Alpha, and the release there chooses it as an ordinary click would.
TEST_F(PopupTest, LetterWithTheLeftButtonHeldSelectsNothing) {
  TppTBCustomItem* alpha = Add(menu->Items(), "&Alpha");
  TppTBCustomItem* beta = Add(menu->Items(), "&Beta");
  TppTBCustomItem* selectedAfterKey = nullptr;
  TScript script({
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        wm::inject::Mouse(wm::inject::maMove, CentreOf(w, alpha));
        wm::inject::Mouse(wm::inject::maPress, CentreOf(w, alpha));
        wm::inject::Key('B');
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        TppTBItemViewer* sel = w->View()->Selected();
        selectedAfterKey = sel ? sel->Item() : nullptr;
        // Ends the loop by choosing Alpha; without this release the button would stay down and
        // Popup would not return.
        wm::inject::Mouse(wm::inject::maRelease, CentreOf(w, alpha));
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_NE(selectedAfterKey, beta);
  EXPECT_EQ(selectedAfterKey, alpha);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"click &Alpha"}));
}

namespace {

// An entry whose viewer records the wheel turns it gets.
struct TWheelTurn {
  Integer Delta, X, Y;
};
// The view creates the viewer, out of the test's direct reach, so the turns are collected in a
// global. A test must clear it before use.
std::vector<TWheelTurn> gWheelTurns;

class TWheelViewer : public TppTBItemViewer {
 public:
  using TppTBItemViewer::TppTBItemViewer;
  // Does not call the base class, so the turn is recorded here and has no further effect.
  void MouseWheel(Integer WheelDelta, Integer X, Integer Y) override {
    gWheelTurns.push_back({WheelDelta, X, Y});
  }
};

class TWheelItem : public TppTBCustomItem {
 public:
  using TppTBCustomItem::TppTBCustomItem;
  // Gives the view a factory instead of a viewer: the view calls it with itself, the item and a
  // group number, and gets a new TWheelViewer back.
  TppTBItemViewerClass ViewerClassFor(TppTBView*) override {
    return [](TppTBView* v, TppTBCustomItem* i, Integer g) -> TppTBItemViewer* {
      return new TWheelViewer(v, i, g);
    };
  }
};

}  // namespace

// The wheel goes to the entry under the mouse, at the point in the entry's
// own coordinates; the menu stays open.
TEST_F(PopupTest, WheelTurnReachesTheEntryUnderTheMouse) {
  auto* wheel = new TWheelItem(owner.get());
  wheel->SetCaption("Wheel");
  menu->Items()->Add(wheel);
  gWheelTurns.clear();
  TPoint at;
  TRect bounds;
  bool openAfterTurn = false;
  TScript script({
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        // Kept for the checks after the loop, when the viewer no longer exists.
        bounds = w->View()->Find(wheel)->BoundsRect();
        at = CentreOf(w, wheel);
        // The move comes first so that the entry is under the mouse when the wheel turns.
        wm::inject::Mouse(wm::inject::maMove, at);
        wm::inject::Mouse(wm::inject::maWheel, at, mbLeft, {}, -120);
        return true;
      },
      [&] {
        if (gWheelTurns.empty()) return false;
        openAfterTurn = PopupAt(TPoint{110, 110}) != nullptr;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(openAfterTurn);
  ASSERT_EQ(gWheelTurns.size(), 1u);
  EXPECT_EQ(gWheelTurns[0].Delta, -120);
  // The turn was made at the entry's centre, so its own coordinates are half its size: an entry 80
  // wide and 20 high expects (40, 10), wherever the popup stands on the screen.
  EXPECT_EQ(gWheelTurns[0].X, (bounds.Right - bounds.Left) / 2);
  EXPECT_EQ(gWheelTurns[0].Y, (bounds.Bottom - bounds.Top) / 2);
  EXPECT_TRUE(events.empty());
}

TEST_F(PopupTest, LosingTheCaptureEndsTheLoopAndDropsWaitingCharacters) {
  Add(menu->Items(), "Alpha");
  TTargetWindow target;
  target.Handle();
  TScript script({
      [&] {
        if (!PopupAt(TPoint{110, 110})) return false;
        // A character for the target waits; another window takes the mouse.
        wm::Post(target.Handle(), WM_CHAR, 'x', 0);
        wm::SetCapture(target.Handle());
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  // The capture belongs to the target window now, not to the menu, so the test itself has to give
  // it back.
  wm::ReleaseCapture();
  Pump();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(target.Got.empty());
  EXPECT_EQ(PopupAt(TPoint{110, 110}), nullptr);
}

// A handler that throws inside the loop (opening a submenu clicks its item)
// or from the deferred click reaches the application's handler once; the
// loop ends and nobody keeps the capture.
TEST_F(PopupTest, ExceptionFromAClickHandlerReachesTheApplicationOnce) {
  // In the first pass the handler throws while the loop opens the submenu; in the second it throws
  // from the click that runs after the loop.
  for (bool inSubmenuOpen : {true, false}) {
    events.clear();
    TppTBCustomItem* file = inSubmenuOpen ? AddSubmenu(menu->Items(), "File") : Add(menu->Items(), "File");
    if (inSubmenuOpen) Add(file, "Open");
    // Replaces the handler set by Add, so the log stays out of this test.
    file->SetOnClick([](TObject*) { throw Exception("handler failed"); });
    std::vector<std::string> reported;
    Application()->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message()); };
    // Down selects the single entry; Right then opens its submenu, or Return chooses it.
    wm::inject::Key(VK_DOWN);
    wm::inject::Key(inSubmenuOpen ? VK_RIGHT : VK_RETURN);
    RunHandler([&] { menu->Popup(100, 100); });
    // In the second pass the click is still in the queue when Popup returns, so the exception
    // comes up here.
    Pump();
    // The handler refers to the local list of reports and must be taken off before that list goes
    // out of scope.
    Application()->OnException = nullptr;
    EXPECT_EQ(reported, (std::vector<std::string>{"handler failed"})) << inSubmenuOpen;
    EXPECT_EQ(wm::GetCapture(), NoWindow);
    EXPECT_EQ(PopupAt(TPoint{110, 110}), nullptr);
    // Leaves the menu empty for the next pass, where Down must find the new entry first.
    delete file;
  }
}

// A toolbar-like view whose window and view a handler frees while the loop
// runs: the loop ends without touching them.
TEST_F(PopupTest, ViewFreedDuringTheLoopEndsIt) {
  Add(menu->Items(), "Alpha");
  // Window and view are created with new because the script deletes both while RunLoop is still on
  // the stack.
  auto* window = new TTargetWindow();
  auto* view = new TppTBView(nullptr, nullptr, menu->Items(), window, true, false, false);
  window->Handle();
  TScript script({
      [&] {
        // The view was built on the window, so it goes first. Neither pointer may be used after
        // this step.
        delete view;
        delete window;
        return true;
      },
  });
  {
    // The block destroys the handler before the checks, so the capture is examined after its
    // clean-up.
    TppTBModalHandler handler(window->Handle());
    handler.RunLoop(view, false, false, false, false);
  }
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(wm::GetCapture(), NoWindow);
}

// ---- accessibility events -----------------------------------------------------------------------

// Assistive tools hear the menu start, each popup as it shows and goes, and
// the menu end, in that order, for the windows concerned.
TEST_F(PopupTest, TheMenuAndItsPopupsAreAnnouncedToAssistiveTools) {
  TppTBCustomItem* file = AddSubmenu(menu->Items(), "&File");
  Add(file, "Open");
  Add(menu->Items(), "Exit");
  struct TEvent {
    Cardinal Event;
    TWndHandle Wnd;
    TLParam Object;
    std::int32_t Child;
  };
  std::vector<TEvent> got;
  // Focus events are left out because the test compares the exact order of menu and popup events
  // alone.
  ppTBAccSetEventSinkForTesting([&](Cardinal e, TWndHandle w, TLParam o, std::int32_t c) {
    if (e != accEventFocus) got.push_back({e, w, o, c});
  });
  // The sink writes to locals of this test. The guard removes it even when an ASSERT returns
  // early, and being declared after the list it runs before the list is destroyed.
  const ScopeExit noSink([] { ppTBAccSetEventSinkForTesting(nullptr); });
  TWndHandle root = NoWindow, sub = NoWindow, capture = NoWindow;
  TScript script({
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        root = w->Handle();
        // The start and end of the menu are announced for the window that holds the capture during
        // the loop, while popup events name the popup itself.
        capture = wm::GetCapture();
        wm::inject::Key('F');
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w->View()->OpenWindow()) return false;
        sub = static_cast<TppTBPopupWindow*>(w->View()->OpenWindow())->Handle();
        // The first Escape closes just the submenu. The next step waits until it has gone before
        // sending the one that ends the menu, which fixes the order of the end events.
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (w->View()->OpenWindow()) return false;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  ASSERT_NE(sub, NoWindow);
  const std::vector<std::pair<Cardinal, TWndHandle>> expected = {
      {accEventMenuStart, capture}, {accEventPopupStart, root}, {accEventPopupStart, sub},
      {accEventPopupEnd, sub},      {accEventPopupEnd, root},   {accEventMenuEnd, capture}};
  // Stops here if the counts differ, since the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Event, expected[i].first) << i;
    EXPECT_EQ(got[i].Wnd, expected[i].second) << i;
    EXPECT_EQ(got[i].Object, OBJID_CLIENT) << i;
    EXPECT_EQ(got[i].Child, accChildSelf) << i;
  }
}
