// Dockable windows: frame geometry, the re-parenting protocol (events in
// order, the window handle kept, state restored on failure), floating and
// back, positions kept on screen, the double-click toggle and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "tests/toolbar/docks/ppTBDockableTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

using namespace tbtest;

// ---- frame geometry -----------------------------------------------------------------------

TEST(DockableGeometry, DragHandleSizeByStyleAndCloseButton) {
  // With a close button the handle is 14 wide whatever the style, because the button sits inside
  // it; without one the style alone decides, down to 0 for dhNone.
  struct Case {
    bool closeButton;
    TppTBDragHandleStyle style;
    Integer size;
  };
  const Case cases[] = {{false, dhDouble, 9}, {false, dhNone, 0}, {false, dhSingle, 6},
                        {true, dhDouble, 14}, {true, dhNone, 14}, {true, dhSingle, 14}};
  for (const Case& c : cases)
    EXPECT_EQ(ppTBDragHandleSize(c.closeButton, c.style), c.size) << c.closeButton << " " << int(c.style);
}

TEST(DockableGeometry, DockedFrameHasTheHandleOnTheLeadingSideOnly) {
  struct Case {
    bool vertical, allowDrag;
    TRect margins;  // left, top, right, bottom
  };
  // The 6-pixel handle is added to the 2-pixel frame on one side: the left when horizontal, the
  // top when vertical. Without dragging the handle size passed in is ignored and all four sides
  // are 2.
  const Case cases[] = {{false, true, Rect(8, 2, 2, 2)},
                        {true, true, Rect(2, 8, 2, 2)},
                        {false, false, Rect(2, 2, 2, 2)},
                        {true, false, Rect(2, 2, 2, 2)}};
  for (const Case& c : cases)
    EXPECT_EQ(ppTBDockedFrameMargins(c.vertical, c.allowDrag, 6), c.margins) << c.vertical << c.allowDrag;
}

TEST(DockableGeometry, DockedCloseButtonSitsInTheHandle) {
  // Side 14 - 3 = 11: at (3, 2) on a horizontal dock, at the client's right
  // end on a vertical one.
  EXPECT_EQ(ppTBDockedCloseButtonRect(false, 80, 14), Bounds(3, 2, 11, 11));
  // 71 + 11 = 82, which is the 2-pixel left frame plus the 80 passed in, so the button ends flush
  // with the client area.
  EXPECT_EQ(ppTBDockedCloseButtonRect(true, 80, 14), Bounds(71, 3, 11, 11));
}

// The rectangle is moved, not resized. An 80 by 40 window goes no further than 1024 - 80 = 944 and
// 740 - 40 = 700; when it is larger than the area, the left and top edges take precedence so that
// the caption end stays reachable.
TEST(DockableGeometry, KeepRectOnScreen) {
  const TRect work = Rect(0, 0, 1024, 740);
  struct Case {
    TRect in, out;
  };
  const Case cases[] = {
      {Bounds(100, 100, 80, 40), Bounds(100, 100, 80, 40)},      // inside: stays
      {Bounds(1000, 720, 80, 40), Bounds(944, 700, 80, 40)},     // right and bottom edges pulled in
      {Bounds(-50, -20, 80, 40), Bounds(0, 0, 80, 40)},          // left and top edges pushed in
      {Bounds(5000, 5000, 80, 40), Bounds(944, 700, 80, 40)},    // far off the screen
      {Bounds(-900, 10, 2000, 40), Bounds(0, 10, 2000, 40)},     // wider than the area: left edge wins
      {Bounds(0, 800, 80, 1000), Bounds(0, 0, 80, 1000)},        // taller: top edge wins
  };
  for (const Case& c : cases) EXPECT_EQ(ppTBKeepRectOnScreen(c.in, work), c.out);
}

TEST(DockableGeometry, KeepRectOnScreenSurvivesDamagedRectangles) {
  const TRect work = Rect(0, 0, 1024, 740);
  // Coordinates at the ends of the integer range and inverted rectangles
  // come back inside the work area.
  TRect damaged;
  // The size is still sensible at the extremes: 5 wide and 30 - 5 = 25 high. The result is 1024 -
  // 5 = 1019 across and 0 down, which needs arithmetic that does not overflow on the way.
  damaged.Left = INT_MAX - 5;
  damaged.Top = INT_MIN + 5;
  damaged.Right = INT_MAX;
  damaged.Bottom = INT_MIN + 30;
  const TRect r = ppTBKeepRectOnScreen(damaged, work);
  EXPECT_EQ(r, Bounds(1019, 0, 5, 25));
  // A right edge left of the left edge counts as width 0, and likewise for the height, so the
  // rectangle collapses to its top left corner, which already lies inside.
  TRect inverted;
  inverted.Left = 500;
  inverted.Top = 500;
  inverted.Right = 100;
  inverted.Bottom = 100;
  EXPECT_EQ(ppTBKeepRectOnScreen(inverted, work), Bounds(500, 500, 0, 0));
}

// ---- construction ---------------------------------------------------------------------------

TEST_F(DockableFixture, ValuesAfterConstruction) {
  // No owner and no parent, so the values come from the constructor alone and not from docking or
  // a form.
  TFixedDockable w(nullptr);
  EXPECT_TRUE(w.GetActivateParent());
  EXPECT_TRUE(w.GetAutoResize());
  EXPECT_EQ(w.GetBorderStyle(), bsSingle);
  EXPECT_TRUE(w.GetCloseButton());
  EXPECT_FALSE(w.GetCloseButtonWhenDocked());
  EXPECT_TRUE(w.GetDblClickUndock());
  EXPECT_EQ(w.GetDockableTo(), (TppTBDockableTo{dpTop, dpBottom, dpLeft, dpRight}));
  EXPECT_EQ(w.GetDockMode(), dmCanFloat);
  EXPECT_EQ(w.GetDockPos(), -1);
  EXPECT_EQ(w.GetDockRow(), 0);
  EXPECT_EQ(w.GetDragHandleStyle(), dhSingle);
  EXPECT_EQ(w.GetFloatingMode(), fmOnTopOfParentForm);
  EXPECT_FALSE(w.GetFullSize());
  EXPECT_TRUE(w.GetHideWhenInactive());
  EXPECT_TRUE(w.GetResizable());
  EXPECT_TRUE(w.GetShowCaption());
  EXPECT_TRUE(w.GetSmoothDrag());
  EXPECT_FALSE(w.GetStretch());
  EXPECT_TRUE(w.GetUseLastDock());
  EXPECT_EQ(w.GetCurrentDock(), nullptr);
  // The stored row is 0, but the effective row is -1 as long as no dock holds the window.
  EXPECT_EQ(w.EffectiveDockRow(), -1);
  // Docked and Floating are not opposites: a window without a parent, or placed straight on a
  // form, is neither.
  EXPECT_FALSE(w.Docked());
  EXPECT_FALSE(w.Floating());
}

TEST_F(DockableFixture, OnAFormTheWindowTakesItsContentSize) {
  EXPECT_EQ(window->GetWidth(), 60);
  EXPECT_EQ(window->GetHeight(), 24);
  window->Content = TPoint{70, 30};
  // Content is a plain field of the test window, so changing it tells nobody; the new size is
  // measured when Arrange is called.
  window->Arrange();
  EXPECT_EQ(window->GetWidth(), 70);
  EXPECT_EQ(window->GetHeight(), 30);
}

TEST_F(DockableFixture, ArrangeWaitsForTheSizeUpdateCounter) {
  window->BeginSizeUpdate();
  window->Content = TPoint{90, 20};
  // With the counter held, Arrange just notes that work is due. EndSizeUpdate then does it, which
  // is why no second Arrange call is needed for the width to become 90.
  window->Arrange();
  EXPECT_TRUE(window->ArrangePending());
  EXPECT_EQ(window->GetWidth(), 60);
  window->EndSizeUpdate();
  EXPECT_FALSE(window->ArrangePending());
  EXPECT_EQ(window->GetWidth(), 90);
}

// ---- re-parenting ---------------------------------------------------------------------------

TEST_F(DockableFixture, FloatingKeepsTheWindowAndFiresTheEventsInOrder) {
  RecordEvents();
  // The handle is taken before the move so that the later comparisons prove the window was
  // re-parented and not destroyed and created again. Handles kept by other code stay valid that
  // way.
  const TWndHandle before = window->Handle();
  window->SetFloatingPosition(TPoint{200, 150});
  window->SetFloating(true);
  EXPECT_TRUE(window->Floating());
  EXPECT_FALSE(window->Docked());
  ASSERT_NE(window->FloatingParent(), nullptr);
  EXPECT_EQ(window->Handle(), before);
  EXPECT_TRUE(wm::IsWindow(before));
  // The order is part of the contract: the change is announced first, the recreating and recreated
  // pair encloses the re-parenting, and the closing event comes when the new place is final.
  EXPECT_EQ(events, (std::vector<std::string>{"changing floating", "recreating", "recreated", "changed"}));
  EXPECT_EQ(ppTBFloatingWindowCount(), 1);
  // The floating parent sits at the floating position, its client area is
  // the window, and the window fills it from (0, 0).
  TppTBFloatingWindowParent* p = window->FloatingParent();
  EXPECT_EQ(p->GetLeft(), 200);
  EXPECT_EQ(p->GetTop(), 150);
  // The floating parent's client area equals the content size of 60 by 24; its caption and borders
  // are added outside that.
  EXPECT_EQ(p->GetClientWidth(), 60);
  EXPECT_EQ(p->GetClientHeight(), 24);
  EXPECT_EQ(window->GetLeft(), 0);
  EXPECT_EQ(window->GetTop(), 0);
  EXPECT_EQ(p->GetCaption(), window->GetCaption());
  // Searching backwards from index 0 can match at the start alone, so this tests the prefix and
  // leaves the rest of the name open.
  EXPECT_EQ(p->GetName().rfind("NBFloatingWindowParent_", 0), 0u);
  // The floating parent is not part of the form's component tree.
  EXPECT_FALSE(window->HasParent());
  EXPECT_EQ(window->GetParentComponent(), nullptr);

  // Cleared so that the list below holds just the events of the way back.
  events.clear();
  window->SetFloating(false);
  EXPECT_FALSE(window->Floating());
  // The window has not been docked, so leaving the floating state returns it to the form it came
  // from.
  EXPECT_EQ(window->GetParent(), form.get());
  EXPECT_EQ(window->Handle(), before);
  EXPECT_EQ(events, (std::vector<std::string>{"changing not floating", "recreating", "recreated", "changed"}));
  EXPECT_EQ(ppTBFloatingWindowCount(), 0);
  EXPECT_TRUE(window->HasParent());
}

TEST_F(DockableFixture, AFloatingWindowIsShownInItsFloatingParent) {
  window->SetFloatingPosition(TPoint{200, 150});
  window->SetFloating(true);
  Pump();
  TppTBFloatingWindowParent* p = window->FloatingParent();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(wm::IsWindowVisible(p->Handle()));
  EXPECT_TRUE(wm::IsWindowVisible(window->Handle()));
  // Asks which window is really at a point inside the content, so a floating parent that covered
  // the window would be noticed although both report themselves visible.
  EXPECT_EQ(wm::WindowFromPoint(window->ClientToScreen(TPoint{5, 5})), window->Handle());
}

TEST_F(DockableFixture, ResizingAFloatingWindowResizesItsFloatingParent) {
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  const TPoint nc = p->NonClientSize();
  // The position 30, 40 is dropped, because inside its floating parent the window stays at the
  // origin. The size is passed on, enlarged by the parent's caption and borders.
  window->SetBounds(30, 40, 120, 50);
  EXPECT_EQ(window->GetLeft(), 0);
  EXPECT_EQ(window->GetTop(), 0);
  EXPECT_EQ(p->GetWidth(), 120 + nc.X);
  EXPECT_EQ(p->GetHeight(), 50 + nc.Y);
}

TEST_F(DockableFixture, AFailedMoveRestoresThePlaceAndReleasesTheCounters) {
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  // A control cannot become its own parent: the move fails half-way.
  EXPECT_THROW(window->SetParent(window), EInvalidOperation);
  // The floating state, the parent and the window's own record of its floating parent must agree
  // again after the exception; a mismatch would leave the window half moved.
  EXPECT_TRUE(window->Floating());
  EXPECT_EQ(window->GetParent(), p);
  EXPECT_EQ(window->FloatingParent(), p);
  // Nothing is left held: the window is shown again and arranges at once.
  Pump();
  EXPECT_TRUE(wm::IsWindowVisible(window->Handle()));
  // A counter left held by the failed move would turn this Arrange into a pending one, and the
  // client width would not reach 44.
  window->Content = TPoint{44, 22};
  window->Arrange();
  EXPECT_FALSE(window->ArrangePending());
  EXPECT_EQ(p->GetClientWidth(), 44);
  EXPECT_FALSE(window->ArrangeLocked());
}

TEST_F(DockableFixture, FloatingNeedsAForm) {
  // Neither owner nor parent leads to a form, so there is nothing a floating parent could belong
  // to. The error is raised before the state changes, and the window stays unfloated.
  TComponentPtr<TFixedDockable> loose(new TFixedDockable(nullptr));
  loose->SetName("Loose");
  try {
    loose->SetFloating(true);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Control 'Loose' has no parent window");
  }
  EXPECT_FALSE(loose->Floating());
}

// ---- positions kept on screen ----------------------------------------------------------------

TEST_F(DockableFixture, ASavedPositionOffEveryScreenComesBack) {
  struct Case {
    TPoint saved;
  };
  // The extreme integers stand for damaged settings. A sum such as left plus width would overflow
  // there, so these rows also guard the arithmetic of the correction.
  const Case cases[] = {{TPoint{5000, 5000}}, {TPoint{-3000, 200}}, {TPoint{INT_MAX, INT_MIN}},
                        {TPoint{INT_MIN, INT_MAX}}};
  for (const Case& c : cases) {
    window->SetFloatingPosition(c.saved);
    window->SetFloating(true);
    window->KeepOnScreen(true);
    TppTBFloatingWindowParent* p = window->FloatingParent();
    ASSERT_NE(p, nullptr);
    const TRect r = p->BoundsRect();
    EXPECT_GE(r.Left, 0) << c.saved.X << "," << c.saved.Y;
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, 1024);
    EXPECT_LE(r.Bottom, 768);
    // The corrected place is also stored as the floating position, so the bad value does not
    // return the next time the window floats.
    EXPECT_EQ(window->GetFloatingPosition(), (TPoint{r.Left, r.Top}));
    window->SetFloating(false);
  }
}

TEST_F(DockableFixture, KeepOnScreenLeavesAPartlyVisibleWindowWhenAsked) {
  window->SetFloatingPosition(TPoint{1000, 100});
  window->SetFloating(true);
  // With true, a window that can be partly seen is left alone: at 1000 it still shows up to 24
  // pixels of the 1024-pixel screen. With false, it is pulled in until its right edge is at 1024.
  window->KeepOnScreen(true);
  EXPECT_EQ(window->FloatingParent()->GetLeft(), 1000);
  window->KeepOnScreen(false);
  EXPECT_EQ(window->FloatingParent()->BoundsRect().Right, 1024);
}

// ---- double-click toggle ------------------------------------------------------------------------

TEST_F(DockableFixture, DoubleClickOnAFloatingWindowWithoutDocksKeepsItFloating) {
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  // Recording starts after the window floats, so an empty list means the double-click did not even
  // begin a move.
  RecordEvents();
  window->DoubleClickToggle();
  EXPECT_TRUE(window->Floating());
  EXPECT_EQ(window->GetParent(), p);
  EXPECT_TRUE(events.empty());
}

TEST_F(DockableFixture, DoubleClickOnAWindowOnAFormDoesNothing) {
  // A toggle needs a floating or a docked window to start from; one placed straight on the form
  // has no other state to go to.
  window->DoubleClickToggle();
  EXPECT_EQ(window->GetParent(), form.get());
  EXPECT_FALSE(window->Floating());
}

// ---- closing -------------------------------------------------------------------------------------

TEST_F(DockableFixture, CloseWindowAsksFirstThenHidesAndTells) {
  bool allow = false;
  std::vector<std::string> log;
  // The flag arrives as true and the handler may withdraw it. A refusal ends the attempt: the
  // window stays visible and the close event is not fired, which is why the log has two queries
  // but one close.
  window->SetOnCloseQuery([&](TObject*, bool& canClose) {
    log.push_back(canClose ? "query true" : "query false");
    canClose = allow;
  });
  window->SetOnClose([&](TObject*) { log.push_back("close"); });
  window->CloseWindow();
  EXPECT_TRUE(window->GetVisible());
  allow = true;
  window->CloseWindow();
  EXPECT_FALSE(window->GetVisible());
  EXPECT_EQ(log, (std::vector<std::string>{"query true", "query true", "close"}));
}

TEST_F(DockableFixture, HidingAFloatingWindowHidesItsFloatingParent) {
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  Pump();
  ASSERT_TRUE(wm::IsWindowVisible(p->Handle()));
  // The window is merely a child of the floating parent. Hiding it alone would leave an empty
  // frame on the screen, so the parent has to follow in both directions.
  window->SetVisible(false);
  Pump();
  EXPECT_FALSE(wm::IsWindowVisible(p->Handle()));
  window->SetVisible(true);
  Pump();
  EXPECT_TRUE(wm::IsWindowVisible(p->Handle()));
}

// ---- visibility of floating windows ---------------------------------------------------------------

TEST_F(DockableFixture, AFloatingWindowHidesWhileItsFormIsHiddenOrMinimised) {
  // The form's show, hide and state changes reach the window through the
  // thread hooks.
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  Pump();
  ASSERT_TRUE(wm::IsWindowVisible(p->Handle()));
  form->SetVisible(false);
  Pump();
  EXPECT_FALSE(wm::IsWindowVisible(p->Handle()));
  form->SetVisible(true);
  Pump();
  EXPECT_TRUE(wm::IsWindowVisible(p->Handle()));
  // Minimising counts like hiding: the form no longer shows, so a tool window floating on top of
  // it would be left standing alone.
  form->SetWindowState(wsMinimized);
  Pump();
  EXPECT_FALSE(wm::IsWindowVisible(p->Handle()));
  form->SetWindowState(wsNormal);
  Pump();
  EXPECT_TRUE(wm::IsWindowVisible(p->Handle()));
}

TEST_F(DockableFixture, OnTopOfAllFormsIgnoresTheForm) {
  window->SetFloatingMode(fmOnTopOfAllForms);
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  // The same step that hides a window in the default mode. SyncVisibility evaluates the state
  // directly, so the result is due to the mode and not to a notice that failed to arrive.
  form->SetVisible(false);
  window->SyncVisibility();
  Pump();
  EXPECT_TRUE(p->Window()->Visible());
  // With no owner form there is no window whose hiding or minimising would take the floating
  // parent along.
  EXPECT_EQ(p->OwnerForm(), nullptr);
  EXPECT_TRUE(p->Topmost());  // above every form while the window is enabled
}

TEST_F(DockableFixture, HideWhenInactiveFollowsTheApplicationsActivity) {
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  window->SetHideWhenInactive(true);
  // The test cannot rely on being the active application, so it reads the actual state and
  // compares against it. The checks hold either way.
  const bool active = wm::ThreadHasActiveWindow();
  EXPECT_EQ(p->Window()->Visible(), active);
  // In this mode the window is either active or hidden, so an inactive caption would never be
  // seen.
  EXPECT_FALSE(window->InactiveCaption());
  window->SetHideWhenInactive(false);
  EXPECT_TRUE(p->Window()->Visible());
  // Shown while inactive, the caption is drawn inactive.
  EXPECT_EQ(window->InactiveCaption(), !active);
}

// ---- streaming --------------------------------------------------------------------------------------

TEST_F(DockableFixture, AWindowWrittenAtRunTimeSaysSo) {
  TMemoryStream binary, text;
  WriteComponent(binary, window);
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  EXPECT_NE(dfm.find("SavedAtRunTime = True"), std::string::npos) << dfm;
  TComponentPtr<TFixedDockable> again(new TFixedDockable(nullptr));
  // The flag is false on a fresh window, so a true after reading can have come from the stream
  // alone.
  EXPECT_FALSE(again->SavedAtRunTime());
  binary.SetPosition(0);
  ReadComponent(binary, again.get());
  EXPECT_TRUE(again->SavedAtRunTime());
}

TEST_F(DockableFixture, FreeingTheFormFreesAFloatingWindowAndItsParent) {
  window->SetFloating(true);
  EXPECT_EQ(ppTBFloatingWindowCount(), 1);
  // The floating parent is not a child of the form, so the count dropping to 0 shows that it goes
  // together with the window the form owns.
  form.reset();
  Pump();
  EXPECT_EQ(ppTBFloatingWindowCount(), 0);
}

}  // namespace

// ---- docked -------------------------------------------------------------------------------------

namespace {

using namespace tbtest;

class DockedFixture : public DockableFixture {
 protected:
  void SetUp() override {
    DockableFixture::SetUp();
    top = new TppTBDock(form.get());
    // The names appear in the recorded events, where the dock a window moves to is logged by name.
    top->SetName("TopDock");
    top->SetParent(form.get());
    left = new TppTBDock(form.get());
    left->SetName("LeftDock");
    // The position is set before the parent, so the dock is aligned on the left from the start.
    left->SetPosition(dpLeft);
    left->SetParent(form.get());
    Pump();
  }
  // The window's client rectangle in window coordinates as the frame leaves it.
  TRect Margins() const {
    // Turns the client rectangle into four distances from the window's edges, so the result
    // compares directly with the margins in the order left, top, right, bottom.
    const TRect c = window->ClientRectInWindow();
    return Rect(c.Left, c.Top, window->GetWidth() - c.Right, window->GetHeight() - c.Bottom);
  }
  TLResult HitAt(TPoint windowPt) {
    // A hit test takes screen coordinates packed into LParam, so the window's screen origin is
    // added to the point.
    const TRect wr = wm::GetWindowRect(window->Handle());
    return wm::Send(window->Handle(), WM_NCHITTEST, 0, MakeLParam(wr.Left + windowPt.X, wr.Top + windowPt.Y));
  }
  // The form owns both docks. A test that frees one has to drop the pointer here too.
  TppTBDock* top = nullptr;
  TppTBDock* left = nullptr;
};

TEST_F(DockedFixture, TheDockedFrameDependsOnTheDockAndTheHandle) {
  struct Case {
    bool vertical, allowDrag, closeButton;
    TppTBDragHandleStyle style;
    TRect margins;
  };
  // The leading side is 2 plus the handle: 2 + 6 = 8, 2 + 9 = 11, and 2 + 14 = 16 with a close
  // button in any style. With dragging off both the handle and the button vanish and 2 remains on
  // every side.
  const Case cases[] = {
      {false, true, false, dhSingle, Rect(8, 2, 2, 2)},  {true, true, false, dhSingle, Rect(2, 8, 2, 2)},
      {false, true, false, dhDouble, Rect(11, 2, 2, 2)}, {false, true, false, dhNone, Rect(2, 2, 2, 2)},
      {false, true, true, dhNone, Rect(16, 2, 2, 2)},    {true, true, true, dhSingle, Rect(2, 16, 2, 2)},
      {false, false, true, dhSingle, Rect(2, 2, 2, 2)},  {true, false, false, dhDouble, Rect(2, 2, 2, 2)},
  };
  for (const Case& c : cases) {
    TppTBDock* dock = c.vertical ? left : top;
    dock->SetAllowDrag(c.allowDrag);
    window->SetDragHandleStyle(c.style);
    window->SetCloseButtonWhenDocked(c.closeButton);
    window->SetCurrentDock(dock);
    EXPECT_EQ(Margins(), c.margins) << c.vertical << c.allowDrag << c.closeButton << int(c.style);
    TPoint frame;
    window->MeasureDockedFrame(frame);
    // The measured frame is the sum of opposite margins; for 8, 2, 2, 2 that is 10 across and 4
    // down.
    EXPECT_EQ(frame, (TPoint{c.margins.Left + c.margins.Right, c.margins.Top + c.margins.Bottom}));
    // Undocking removes the whole frame, which the next check confirms, and lets the following
    // case dock afresh with its own settings.
    window->SetCurrentDock(nullptr);
    EXPECT_EQ(Margins(), Rect(0, 0, 0, 0));
  }
}

TEST_F(DockedFixture, HitCodesOfTheDockedFrame) {
  window->SetCloseButtonWhenDocked(true);
  window->SetCurrentDock(top);
  const TRect c = window->ClientRectInWindow();
  EXPECT_EQ(HitAt(TPoint{c.Left + 2, c.Top + 2}), HTCLIENT);
  EXPECT_EQ(HitAt(TPoint{5, 5}), ppHTCloseButton);               // the button at (3, 2), 11 x 11
  EXPECT_EQ(HitAt(TPoint{5, window->GetHeight() - 3}), ppHTDragArea);  // the grip below it
  EXPECT_EQ(HitAt(TPoint{window->GetWidth() - 1, 10}), ppHTDragArea);  // the right frame
  // With dragging off the left margin shrinks from 16 to 2, so the same point (5, 5) that was the
  // button now falls into the client area. The thin frame keeps answering as a drag area.
  top->SetAllowDrag(false);
  EXPECT_EQ(HitAt(TPoint{0, 5}), ppHTDragArea);  // no button without dragging
  EXPECT_EQ(HitAt(TPoint{5, 5}), HTCLIENT);
}

TEST_F(DockedFixture, TheGripShowsTheSizeAllCursor) {
  window->SetCurrentDock(top);
  Pump();
  const TRect wr = wm::GetWindowRect(window->Handle());
  // x = 4 lies in the handle, which covers 2 to 7 behind the frame; x = 20 below is past the
  // 8-pixel margin and belongs to the content.
  wm::inject::Mouse(wm::inject::maMove, TPoint{wr.Left + 4, wr.Top + 8});
  Pump();
  EXPECT_EQ(window->GetCursor(), crSizeAll);
  wm::inject::Mouse(wm::inject::maMove, TPoint{wr.Left + 20, wr.Top + 8});
  Pump();
  EXPECT_EQ(window->GetCursor(), crDefault);
  window->SetDragHandleStyle(dhNone);
  // Without a handle the point at x = 1 still hits the frame, yet the cursor stays the default
  // one: the drag cursor belongs to the grip, not to the frame as a whole.
  wm::inject::Mouse(wm::inject::maMove, TPoint{wr.Left + 1, wr.Top + 8});
  Pump();
  EXPECT_EQ(window->GetCursor(), crDefault);
}

TEST_F(DockedFixture, MovingBetweenDocksKeepsTheWindowAndHoldsBothDocks) {
  window->SetCurrentDock(top);
  RecordEvents();
  std::vector<Integer> heldCounts;
  window->SetOnDockChangingHidden([&](TObject*, bool floating, TppTBDock* to) {
    events.push_back(std::string("hidden ") + (floating ? "floating" : to ? to->GetName() : "form"));
    // Sampled inside the event, while the move is under way. A count of 1 on both docks means
    // neither arranges around a window that is half moved; both must be back at 0 afterwards.
    heldCounts = {top->UpdateCount(), left->UpdateCount()};
  });
  const TWndHandle before = window->Handle();
  window->SetCurrentDock(left);
  EXPECT_EQ(window->Handle(), before);
  EXPECT_EQ(window->GetCurrentDock(), left);
  EXPECT_TRUE(window->Docked());
  EXPECT_EQ(events, (std::vector<std::string>{"changing not floating", "recreating", "hidden LeftDock",
                                              "recreated", "changed"}));
  EXPECT_EQ(heldCounts, (std::vector<Integer>{1, 1}));
  EXPECT_EQ(top->UpdateCount(), 0);
  EXPECT_EQ(left->UpdateCount(), 0);
  // Only the new dock shows it; the old one forgets it (it is no LastDock
  // member any more).
  EXPECT_EQ(left->GetToolbarCount(), 1);
  EXPECT_EQ(top->GetToolbarCount(), 0);
  EXPECT_EQ(window->GetLastDock(), left);
  Pump();
  EXPECT_TRUE(wm::IsWindowVisible(window->Handle()));
}

TEST_F(DockedFixture, AFloatingWindowStaysAMemberOfItsLastDock) {
  window->SetCurrentDock(top);
  window->SetFloating(true);
  EXPECT_EQ(window->GetLastDock(), top);
  // Membership is wider than the shown list: the dock keeps the floating window as a member so
  // that it can return, while the count of shown windows is 0.
  const auto& members = top->Members();
  EXPECT_NE(std::find(members.begin(), members.end(), window), members.end());
  EXPECT_EQ(top->GetToolbarCount(), 0);
  window->SetUseLastDock(false);
  EXPECT_EQ(window->GetLastDock(), nullptr);
  EXPECT_EQ(std::find(top->Members().begin(), top->Members().end(), window), top->Members().end());
}

TEST_F(DockedFixture, DoubleClickDocksAFloatingWindowInItsLastDock) {
  window->SetCurrentDock(left);
  window->SetFloating(true);
  // Both candidates are set on purpose: the last dock (left) outranks the default dock (top).
  window->SetDefaultDock(top);
  window->DoubleClickToggle();
  EXPECT_EQ(window->GetCurrentDock(), left);
}

TEST_F(DockedFixture, DoubleClickDocksAFloatingWindowInTheDefaultDockAtTheRowStart) {
  // With no last dock kept, the toggle falls back on the default dock. The row and position stored
  // below must then be replaced, or the window would land at an old place in a dock it was not in.
  window->SetUseLastDock(false);
  window->SetDockRow(3);
  window->SetDockPos(40);
  window->SetFloating(true);
  window->SetDefaultDock(top);
  window->DoubleClickToggle();
  EXPECT_EQ(window->GetCurrentDock(), top);
  EXPECT_EQ(window->GetDockRow(), 0);
  // The stored position is negative, which puts the window ahead of those at 0 or beyond;
  // arranging then brings the effective position to 0.
  EXPECT_EQ(window->GetDockPos(), -8);
  EXPECT_EQ(window->EffectiveDockPos(), 0);
}

TEST_F(DockedFixture, DoubleClickFloatsADockedWindowOnlyWhenItMay) {
  struct Case {
    bool dblClickUndock;
    TppTBDockMode mode;
    bool floats;
  };
  const Case cases[] = {{true, dmCanFloat, true},
                        {false, dmCanFloat, false},
                        {true, dmCannotFloat, false},
                        {true, dmCannotFloatOrChangeDocks, false}};
  for (const Case& c : cases) {
    // Docks the window again after the round that floated it, so every case starts from the same
    // state.
    window->SetCurrentDock(top);
    window->SetDblClickUndock(c.dblClickUndock);
    window->SetDockMode(c.mode);
    window->DoubleClickToggle();
    EXPECT_EQ(window->Floating(), c.floats) << c.dblClickUndock << int(c.mode);
    EXPECT_EQ(window->Docked(), !c.floats);
  }
}

TEST_F(DockedFixture, DoubleClickOnTheGripFloatsTheWindow) {
  window->SetCurrentDock(top);
  Pump();
  const TRect wr = wm::GetWindowRect(window->Handle());
  const TPoint grip{wr.Left + 4, wr.Top + 8};
  // The full sequence of a real double-click: press, release, double-click in place of the second
  // press, release. The first press alone must not start a drag that swallows the rest.
  wm::inject::Mouse(wm::inject::maMove, grip);
  wm::inject::Mouse(wm::inject::maPress, grip);
  wm::inject::Mouse(wm::inject::maRelease, grip);
  wm::inject::Mouse(wm::inject::maDoubleClick, grip);
  wm::inject::Mouse(wm::inject::maRelease, grip);
  // Waits for the state itself rather than for one round of messages, as the toggle may come after
  // several.
  testkit::WaitUntil([&] { return window->Floating(); });
  EXPECT_TRUE(window->Floating());
  EXPECT_EQ(window->GetLastDock(), top);
}

TEST_F(DockedFixture, ASmoothDragKeepsTheFloatingParentOutOfSightForReuse) {
  window->SetCurrentDock(top);
  window->SetFloating(true);
  TppTBFloatingWindowParent* p = window->FloatingParent();
  Pump();
  // During a smooth drag the window may change between docked and floating repeatedly. The
  // floating parent is then hidden and kept instead of freed, and the next float takes the same
  // object, as the pointer comparison shows.
  window->SetSmoothDragging(true);
  window->SetCurrentDock(left);
  EXPECT_EQ(window->KeptFloatingParent(), p);
  EXPECT_FALSE(p->Window()->Visible());
  window->SetFloating(true);
  EXPECT_EQ(window->FloatingParent(), p);
  EXPECT_TRUE(p->Window()->Visible());
  window->SetCurrentDock(top);
  // Ending the drag does not stand for the cleanup here: the kept parent is released by its own
  // call, and the docked window is untouched by that.
  window->SetSmoothDragging(false);
  window->FreeKeptFloatingParent();
  EXPECT_EQ(window->KeptFloatingParent(), nullptr);
  EXPECT_EQ(window->GetCurrentDock(), top);
}

TEST_F(DockedFixture, FreeingTheDefaultDockForgetsIt) {
  window->SetDefaultDock(left);
  left->Free();
  // The member would otherwise point at the freed dock for the rest of the fixture's life.
  left = nullptr;
  EXPECT_EQ(window->GetDefaultDock(), nullptr);
}

TEST_F(DockedFixture, AFreedDockThatIsBothLastAndDefaultDockIsForgotten) {
  // A dock of no owner: only the window's own notice can clear it.
  auto* own = new TppTBDock(nullptr);
  own->SetParent(form.get());
  // One dock now fills two roles, each of which needs to hear of its end. Giving up one role must
  // not cancel the notice the other still depends on.
  window->SetDefaultDock(own);
  window->SetCurrentDock(own);
  // Leaving the last dock must not stop the default dock's notice.
  window->SetUseLastDock(false);
  // The window leaves the dock before the dock is freed; as a child it would be freed along with
  // it.
  window->SetFloating(true);
  own->Free();
  EXPECT_EQ(window->GetDefaultDock(), nullptr);
  EXPECT_EQ(window->GetLastDock(), nullptr);
}

TEST_F(DockedFixture, AWindowDockedWithoutLastDockIsAmongTheShownWindows) {
  // Without a last dock the window is not kept as a member for its return, so this checks that
  // being docked is enough to be shown and counted.
  window->SetUseLastDock(false);
  window->SetCurrentDock(top);
  Pump();
  EXPECT_EQ(top->GetToolbarCount(), 1);
}

TEST_F(DockedFixture, TheDockedCloseButtonClosesOnlyWhenReleasedOverIt) {
  window->SetCloseButtonWhenDocked(true);
  window->SetCurrentDock(top);
  Pump();
  const TRect wr = wm::GetWindowRect(window->Handle());
  // The button covers 3 to 13 across and 2 to 12 down, so (7, 7) is well inside it and x = 40
  // below is well outside.
  const TPoint button{wr.Left + 7, wr.Top + 7};
  // Released away from the button: nothing.
  wm::inject::Mouse(wm::inject::maMove, button);
  wm::inject::Mouse(wm::inject::maPress, button);
  wm::inject::Mouse(wm::inject::maMove, TPoint{wr.Left + 40, wr.Top + 7});
  // The release is queued before Pump, because the press starts a tracking loop that runs until it
  // sees one.
  wm::inject::Mouse(wm::inject::maRelease, TPoint{wr.Left + 40, wr.Top + 7});
  Pump();
  EXPECT_TRUE(window->GetVisible());
  EXPECT_FALSE(window->CloseButtonPressed());
  // Released over it: closed.
  wm::inject::Mouse(wm::inject::maMove, button);
  wm::inject::Mouse(wm::inject::maPress, button);
  wm::inject::Mouse(wm::inject::maRelease, button);
  Pump();
  EXPECT_FALSE(window->GetVisible());
  EXPECT_EQ(top->GetToolbarCount(), 0);
}

TEST_F(DockedFixture, TheGripAndTheCloseGlyphArePainted) {
  window->SetCloseButtonWhenDocked(false);
  window->SetDragHandleStyle(dhSingle);
  window->SetCurrentDock(top);
  const Integer h = window->GetHeight();
  auto dc = TDC::CreateMemoryDC(window->GetWidth(), h);
  // Prints just the non-client part into the bitmap, so the grip is checked apart from the
  // content.
  window->Perform(WM_PRINT, reinterpret_cast<TWParam>(dc.get()), PRF_NONCLIENT);
  // One raised bar, 3 pixels wide at x = 3..5, inset by one pixel at its ends.
  EXPECT_EQ(dc->GetPixels(3, h / 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(dc->GetPixels(5, h / 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(dc->GetPixels(4, 2), ColorToRGB(window->GetColor()));  // the inset
  // With the close button the glyph's second row (CC) starts at the button's
  // inside (3 + 2, 2 + 2) one row down.
  window->SetCloseButtonWhenDocked(true);
  // A fresh bitmap, so that pixels of the grip painted before cannot pass for the glyph.
  auto dc2 = TDC::CreateMemoryDC(window->GetWidth(), h);
  window->Perform(WM_PRINT, reinterpret_cast<TWParam>(dc2.get()), PRF_NONCLIENT);
  EXPECT_EQ(dc2->GetPixels(5, 5), ColorToRGB(clBtnText));
  EXPECT_EQ(dc2->GetPixels(6, 5), ColorToRGB(clBtnText));
  // The gap between the set pixels shows that a glyph was drawn and not a filled block.
  EXPECT_NE(dc2->GetPixels(7, 5), ColorToRGB(clBtnText));
  EXPECT_EQ(dc2->GetPixels(9, 5), ColorToRGB(clBtnText));
}

// ---- the frame's context menu ----

// Records where it was asked to pop up instead of running a menu loop.
class TRecordingMenu : public TppTBPopupMenu {
 public:
  explicit TRecordingMenu(TComponent* owner) : TppTBPopupMenu(owner) {}
  void Popup(Integer X, Integer Y) override {
    points.push_back(TPoint{X, Y});
    // The capture is read at the moment of the call, since checking it after the message returned
    // would not show whether it was released before the menu came up.
    captureAtPopup = wm::GetCapture();
  }
  std::vector<TPoint> points;
  TWndHandle captureAtPopup = NoWindow;
};

TEST_F(DockedFixture, TheFramesContextMenu) {
  window->SetCurrentDock(top);
  Pump();
  auto* menu = new TRecordingMenu(form.get());
  window->SetPopupMenu(menu);
  std::vector<TPoint> asked;
  bool handle = false;
  window->SetOnContextPopup([&](TObject* sender, TPoint pos, bool& handled) {
    EXPECT_EQ(sender, window);
    asked.push_back(pos);
    // Each case decides through this flag whether the event claims the request, which must then
    // keep the menu from opening.
    handled = handle;
  });
  const TRect wr = wm::GetWindowRect(window->Handle());
  const TPoint grip{wr.Left + 3, wr.Top + 5};
  const TPoint inside = window->ClientToScreen(TPoint{3, 3});
  const TPoint origin = window->ClientToScreen(TPoint{0, 0});
  // Serves twice: as the mark for "not expected" and as the position (-1, -1) with which a context
  // menu request from the keyboard arrives.
  const TPoint none{-1, -1};
  struct Case {
    const char* what;
    Cardinal msg;
    TPoint at;
    bool handle;
    TPoint askedPos;  // none: not asked
    TPoint popAt;     // none: no popup
  };
  const Case cases[] = {
      {"right button up on the grip", WM_NCRBUTTONUP, grip, false, window->ScreenToClient(grip), grip},
      {"handled by the event", WM_NCRBUTTONUP, grip, true, window->ScreenToClient(grip), none},
      {"the client area is the content's", WM_CONTEXTMENU, inside, false, none, none},
      {"from the keyboard: at the client origin", WM_CONTEXTMENU, none, false, none, origin},
  };
  for (const Case& c : cases) {
    asked.clear();
    menu->points.clear();
    handle = c.handle;
    // The window holds the capture on purpose, so that the menu can record whether it was given up
    // first.
    wm::SetCapture(window->Handle());
    // The two messages use WParam differently: a non-client button message carries the hit code, a
    // context menu request the window's handle.
    const TWParam wp = c.msg == WM_NCRBUTTONUP ? static_cast<TWParam>(ppHTDragArea) : window->Handle();
    wm::Send(window->Handle(), c.msg, wp, MakeLParam(c.at.X, c.at.Y));
    const bool keyboard = c.at == none;
    // The keyboard row also has no asked position in the table, but there the event is asked, with
    // (-1, -1) passed through unchanged.
    if (c.askedPos == none && !keyboard) {
      EXPECT_TRUE(asked.empty()) << c.what;
    } else {
      ASSERT_EQ(asked.size(), 1u) << c.what;
      EXPECT_EQ(asked[0], keyboard ? none : c.askedPos) << c.what;
    }
    if (c.popAt == none) {
      EXPECT_TRUE(menu->points.empty()) << c.what;
    } else {
      ASSERT_EQ(menu->points.size(), 1u) << c.what;
      EXPECT_EQ(menu->points[0], c.popAt) << c.what;
      EXPECT_EQ(menu->captureAtPopup, NoWindow) << c.what;  // the capture goes first
    }
    wm::ReleaseCapture();
  }

  // Without an event the menu comes straight up; from the floating caption too.
  window->SetOnContextPopup({});
  window->SetFloating(true);
  Pump();
  TppTBFloatingWindowParent* parent = window->FloatingParent();
  ASSERT_NE(parent, nullptr);
  const TRect pr = wm::GetWindowRect(parent->Handle());
  const TPoint caption{pr.Left + 10, pr.Top + 10};
  menu->points.clear();
  // The message goes to the floating parent, yet the menu set on the window inside must answer.
  wm::Send(parent->Handle(), WM_NCRBUTTONUP, static_cast<TWParam>(ppHTFloatingCaption),
           MakeLParam(caption.X, caption.Y));
  ASSERT_EQ(menu->points.size(), 1u);
  EXPECT_EQ(menu->points[0], caption);

  // A freed menu is forgotten; without menu or event nothing answers.
  delete menu;
  EXPECT_EQ(window->GetPopupMenu(), nullptr);
  EXPECT_EQ(wm::Send(window->Handle(), WM_CONTEXTMENU, window->Handle(), MakeLParam(caption.X, caption.Y)), 0);
}

TEST_F(DockedFixture, ADockedWindowWithoutAMenuPassesTheRequestToItsDock) {
  window->SetCurrentDock(top);
  Pump();
  auto* menu = new TRecordingMenu(form.get());
  top->SetPopupMenu(menu);
  std::vector<TPoint> asked;
  top->SetOnContextPopup([&](TObject* sender, TPoint pos, bool&) {
    EXPECT_EQ(sender, top);
    asked.push_back(pos);
  });
  const TRect wr = wm::GetWindowRect(window->Handle());
  const TPoint grip{wr.Left + 3, wr.Top + 5};
  EXPECT_EQ(wm::Send(window->Handle(), WM_NCRBUTTONUP, static_cast<TWParam>(ppHTDragArea), MakeLParam(grip.X, grip.Y)),
            0);
  ASSERT_EQ(asked.size(), 1u);
  // The event belongs to the dock now, so the same screen point arrives in the dock's client
  // coordinates and not in the window's.
  EXPECT_EQ(asked[0], top->ScreenToClient(grip));
  ASSERT_EQ(menu->points.size(), 1u);
  EXPECT_EQ(menu->points[0], grip);

  // The window's own menu wins.
  auto* own = new TRecordingMenu(form.get());
  window->SetPopupMenu(own);
  wm::Send(window->Handle(), WM_NCRBUTTONUP, static_cast<TWParam>(ppHTDragArea), MakeLParam(grip.X, grip.Y));
  EXPECT_EQ(own->points.size(), 1u);
  // The dock's menu stays at one entry, so the request stopped at the window instead of opening
  // both menus.
  EXPECT_EQ(menu->points.size(), 1u);

  // The dock's own request from the keyboard: at its client origin.
  EXPECT_EQ(wm::Send(top->Handle(), WM_CONTEXTMENU, top->Handle(), MakeLParam(-1, -1)), 1);
  ASSERT_EQ(menu->points.size(), 2u);
  EXPECT_EQ(menu->points[1], top->ClientToScreen(TPoint{0, 0}));
  EXPECT_EQ(asked.back(), (TPoint{-1, -1}));

  delete menu;
  EXPECT_EQ(top->GetPopupMenu(), nullptr);
}

TEST_F(DockedFixture, OnMoveFiresOnlyWhenTheWindowOrItsFloatingParentReallyMoves) {
  // The docked frame hears its own moves; a floating window hears those of
  // its floating parent. A resize in place and a repeated notice move nothing.
  for (bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "floating" : "docked");
    auto* w = new TFixedDockable(form.get());
    w->SetHideWhenInactive(false);
    w->SetParent(form.get());
    if (floating) w->SetFloating(true);
    else w->SetCurrentDock(top);
    Pump();
    ASSERT_EQ(w->Floating(), floating);
    // The control whose position counts: the window itself while docked, its floating parent while
    // floating, because the window then stays at (0, 0) inside it.
    TControl* moving = floating ? static_cast<TControl*>(w->FloatingParent()) : w;
    const TWndHandle handle = floating ? w->FloatingParent()->Handle() : w->Handle();
    Integer moves = 0;
    // Attached after the window has settled, so that the moves of docking or floating are not
    // counted.
    w->SetOnMove([&moves](TObject*) { ++moves; });
    moving->SetBounds(moving->GetLeft() + 7, moving->GetTop() + 3, moving->GetWidth(), moving->GetHeight());
    EXPECT_EQ(moves, 1);
    moving->SetBounds(moving->GetLeft(), moving->GetTop(), moving->GetWidth() + 5, moving->GetHeight());
    EXPECT_EQ(moves, 1);
    // Describes exactly the place the window already has, so a handler that fired on the message
    // alone, without comparing positions, would raise the count.
    TWindowPos pos;
    pos.Wnd = handle;
    pos.X = moving->GetLeft();
    pos.Y = moving->GetTop();
    pos.Width = moving->GetWidth();
    pos.Height = moving->GetHeight();
    wm::Send(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<TLParam>(&pos));
    // The same notice without a position record must be survived and counts as no move.
    wm::Send(handle, WM_WINDOWPOSCHANGED, 0, 0);
    EXPECT_EQ(moves, 1);
    moving->SetBounds(moving->GetLeft() - 7, moving->GetTop(), moving->GetWidth(), moving->GetHeight());
    EXPECT_EQ(moves, 2);
    delete w;
    Pump();
  }
}

TEST_F(DockedFixture, AnEventThatFreesTheWindowWhileADoubleClickFloatsItEndsTheMove) {
  // Each event of the move frees the window; nothing touches it afterwards.
  const char* const events[] = {"changing", "recreating", "recreated", "changed", "move"};
  for (const char* event : events) {
    SCOPED_TRACE(event);
    auto* w = new TFixedDockable(form.get());
    w->SetHideWhenInactive(false);
    w->SetCurrentDock(top);
    Pump();
    // The window is freed from inside its own event, so the code that fired it returns into a
    // window that no longer exists and must not touch it.
    auto free = [](TObject* sender) { static_cast<TComponent*>(sender)->Free(); };
    const std::string e = event;
    // One handler is attached per round, matching the event's name; the others stay empty, so each
    // stage of the move is cut short by itself.
    if (e == "changing") w->SetOnDockChanging([&](TObject* sender, bool, TppTBDock*) { free(sender); });
    if (e == "recreating") w->SetOnRecreating(free);
    if (e == "recreated") w->SetOnRecreated(free);
    if (e == "changed") w->SetOnDockChanged(free);
    if (e == "move") w->SetOnMove(free);
    // Reports whether the window is gone without reading through the pointer, which may already be
    // invalid.
    TppTBFreeWatch watch(w);
    w->Perform(WM_NCLBUTTONDBLCLK, static_cast<TWParam>(ppHTDragArea), 0);
    Pump();
    EXPECT_TRUE(watch.Gone());
    // Neither the dock nor the list of floating windows may keep an entry, whichever stage was
    // interrupted.
    EXPECT_EQ(top->GetToolbarCount(), 0);
    EXPECT_EQ(ppTBFloatingWindowCount(), 0);
  }
}

// A handler that frees the window in the middle of a move between docks
// (while it is hidden for the move, or when a dock tells that it lost or
// gained it): the move finishes on the whole window, which goes once the
// move is over; both docks are released and forget it, and the events after
// the move are not fired for it.
TEST_F(DockedFixture, AHandlerThatFreesTheWindowInTheMiddleOfAMoveFreesItAfterTheMove) {
  const char* const events[] = {"hidden", "left the old dock", "shown in the new dock"};
  for (const char* event : events) {
    SCOPED_TRACE(event);
    auto* w = new TFixedDockable(form.get());
    w->SetHideWhenInactive(false);
    w->SetCurrentDock(top);
    Pump();
    TppTBFreeWatch watch(w);
    // Starts as true, so the false expected later proves two things: the handler ran, and the
    // window still existed right after Free was called in it.
    bool goneInHandler = true;
    auto free = [&](TppTBCustomDockableWindow* aWindow) {
      // The dock reports whichever window it gains or loses, so the handler acts on the watched
      // one alone.
      if (aWindow != watch.Watched()) return;
      aWindow->Free();
      goneInHandler = watch.Gone();
    };
    const std::string e = event;
    if (e == "hidden") w->SetOnDockChangingHidden([&](TObject* s, bool, TppTBDock*) {
      free(static_cast<TppTBCustomDockableWindow*>(s));
    });
    auto onDock = [&](TppTBDock* aDock, bool aShown) {
      // The wanted direction is copied because the stored handler outlives this call; the rest is
      // captured by reference and lives until the round ends.
      aDock->SetOnInsertRemoveBar([&, aShown](TObject*, bool shown, TppTBCustomDockableWindow* aWindow) {
        if (shown == aShown) free(aWindow);
      });
    };
    if (e == "left the old dock") onDock(top, false);
    if (e == "shown in the new dock") onDock(left, true);
    bool changed = false;
    w->SetOnDockChanged([&](TObject*) { changed = true; });
    w->SetCurrentDock(left);
    // The docks outlive the round, but the handlers refer to its local variables, so they are
    // detached before those go out of scope.
    top->SetOnInsertRemoveBar(nullptr);
    left->SetOnInsertRemoveBar(nullptr);
    EXPECT_FALSE(goneInHandler);
    // The postponed free has taken place by the time SetCurrentDock returns; no Pump is needed for
    // it.
    EXPECT_TRUE(watch.Gone());
    EXPECT_FALSE(changed);
    // An abandoned move must still release its hold on both docks, or they would not arrange
    // again.
    EXPECT_EQ(top->UpdateCount(), 0);
    EXPECT_EQ(left->UpdateCount(), 0);
    EXPECT_EQ(top->GetToolbarCount(), 0);
    EXPECT_EQ(left->GetToolbarCount(), 0);
    Pump();
  }
}

}  // namespace
