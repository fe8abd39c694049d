// Docks with real dockable windows: sizing across to the sum of the rows,
// keeping the aligned edge, bound lines, backgrounds, membership and the
// shared routines.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBFloating.h"

using namespace tbtest;

// Readable rectangles in failure messages (this file only).
static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// A dockable window of a fixed content size; chevron windows give up length
// down to MinLength and then measure the length granted.
class TBar : public TppTBCustomDockableWindow {
 public:
  explicit TBar(TComponent* owner) : TppTBCustomDockableWindow(owner) {}
  TPoint Content{60, 24};
  Integer MinLength = 0;
  TppTBShrinkMode Kind = tbsmNone;
  Integer PlacementMeasures = 0;

  // Answers Content unless a chevron window has been given a limit. The limit covers the whole
  // window, so the frame is taken off before the length is returned: a limit of 190 on a
  // horizontal dock with a 10-pixel frame gives size.X = 180.
  void MeasureForPlacement(bool, Integer dockType, bool, TppTBDock*, TPoint& size) override {
    ++PlacementMeasures;
    size = Content;
    // A limit of 0 means the dock has not squeezed the window, so the natural size stands.
    if (Kind == tbsmChevron && ShrinkLimit() > 0) {
      TPoint frame;
      MeasureDockedFrame(frame);
      if (dockType == ppDockTypeVertical)
        size.Y = ShrinkLimit() - frame.Y;
      else
        size.X = ShrinkLimit() - frame.X;
    }
  }
  void MeasureNaturalSize(TPoint& size) override { size = Content; }
  void MeasureMinimumLength(Integer& length) override { length = MinLength; }
  TppTBShrinkMode ShrinkKind() override { return Kind; }
};

// A window that takes keyboard-menu messages when it is a menu bar, and
// answers those whose WParam is its Answer.
class TMenuBarLike : public TBar {
 public:
  explicit TMenuBarLike(TComponent* owner) : TBar(owner) {}
  bool MenuBar = true;
  TWParam Answer = 0;
  // Keyboard-menu messages that reached the bar, in order, whether answered or not. This separates
  // a bar that was skipped from one that was asked and declined.
  std::vector<Cardinal> Got;
  bool HandlesMenuEvents() const override { return MenuBar; }
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_SYSCOMMAND || m.Msg == CM_DIALOGKEY || m.Msg == CM_DIALOGCHAR) {
      Got.push_back(m.Msg);
      // A result of 1 stops the dock's relay, 0 lets it ask the next bar. The base class does not
      // see these messages, so the result comes from Answer alone.
      m.Result = m.WParam == Answer ? 1 : 0;
      return;
    }
    TBar::WndProc(m);
  }
};

// A background that paints one colour and counts its registrations.
class TFlatBackground : public TppTBBasicBackground {
 public:
  explicit TFlatBackground(TComponent* owner) : TppTBBasicBackground(owner) {}
  TColor Colour = clRed;
  bool InUse = true;
  int Registered = 0, Draws = 0;
  TRect LastRect;
  void Draw(TDC& DC, const TRect& R) override {
    ++Draws;
    LastRect = R;
    DC.FillRect(R, Colour);
  }
  // An arbitrary non-zero marker that the palette test can recognise; 0 is what the dock reports
  // without a usable background.
  Cardinal GetPalette() override { return 7; }
  void RegisterChanges(const TNotifyEvent&, TObject*) override { ++Registered; }
  void SysColorChanged() override {}
  void UnregisterChanges(const TNotifyEvent&, TObject*) override { --Registered; }
  bool UsingBackground() override { return InUse; }
};

class DockTest : public TFormTest {
 protected:
  // The form owns the dock, so tests keep plain pointers. The position is set before the parent so
  // that the first alignment already uses the right edge.
  TppTBDock* NewDock(TppTBDockPosition position) {
    auto* dock = new TppTBDock(form.get());
    dock->SetPosition(position);
    dock->SetParent(form.get());
    return dock;
  }
  // Content, kind and minimum are set before docking, because an arrangement measures these
  // fields. Passing no dock leaves the window undocked, so that a test can set its name or
  // position first.
  TBar* NewBar(TppTBDock* dock, TPoint content, TppTBShrinkMode kind = tbsmNone, Integer minLength = 0) {
    auto* bar = new TBar(form.get());
    bar->Content = content;
    bar->Kind = kind;
    bar->MinLength = minLength;
    // Otherwise a floating window's visibility would depend on whether the application is active
    // while the tests run.
    bar->SetHideWhenInactive(false);
    if (dock) bar->SetCurrentDock(dock);
    return bar;
  }
};

// The thickness is 0, or 1 with FixAlign. Top and left docks keep the near edge, bottom and right
// docks the far one: the bottom edge is 50 + 30 = 80, so a 1-pixel dock moves to top 79, and the
// right edge 10 + 200 = 210 gives left 209.
TEST_F(DockTest, EmptyDockIsThinAndKeepsItsAlignedEdge) {
  struct Case {
    TppTBDockPosition position;
    bool fixAlign;
    TRect expect;
  };
  // Starting from (10, 50, 200, 30), without a parent to realign it.
  const Case cases[] = {
      {dpTop, false, Bounds(10, 50, 200, 0)},    {dpTop, true, Bounds(10, 50, 200, 1)},
      {dpBottom, false, Bounds(10, 80, 200, 0)}, {dpBottom, true, Bounds(10, 79, 200, 1)},
      {dpLeft, false, Bounds(10, 50, 0, 30)},    {dpLeft, true, Bounds(10, 50, 1, 30)},
      {dpRight, false, Bounds(210, 50, 0, 30)},  {dpRight, true, Bounds(209, 50, 1, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " fixAlign " << c.fixAlign);
    // No owner and no parent: the smart pointer frees the dock, and no form alignment can
    // overwrite the bounds under test.
    TComponentPtr<TppTBDock> dock(new TppTBDock(nullptr));
    dock->SetPosition(c.position);
    dock->SetBounds(10, 50, 200, 30);
    dock->SetFixAlign(c.fixAlign);
    dock->ArrangeWindows();
    EXPECT_EQ(dock->BoundsRect(), c.expect);
  }
}

// A dock being designed (or not), painting on demand.
class TDesignDock : public TppTBDock {
 public:
  // The designing state is added in the constructor, so it already holds when the dock is first
  // given a parent or arranged.
  explicit TDesignDock(TComponent* owner, bool designing = true) : TppTBDock(owner) {
    if (designing) AddState(csDesigning);
  }
  using TppTBDock::Paint;
};

// The same edges stay put as at run time: a bottom dock ends at 80 and moves to 80 - 9 = 71, a
// right dock ends at 210 and moves to 201.
TEST_F(DockTest, AtDesignTimeAnEmptyDockIsNinePixelsThick) {
  struct Case {
    TppTBDockPosition position;
    bool fixAlign;
    TRect expect;
  };
  // Starting from (10, 50, 200, 30): FixAlign makes no difference, the
  // aligned edge stays.
  const Case cases[] = {
      {dpTop, false, Bounds(10, 50, 200, 9)},    {dpTop, true, Bounds(10, 50, 200, 9)},
      {dpBottom, false, Bounds(10, 71, 200, 9)}, {dpLeft, true, Bounds(10, 50, 9, 30)},
      {dpRight, false, Bounds(201, 50, 9, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " fixAlign " << c.fixAlign);
    TComponentPtr<TDesignDock> dock(new TDesignDock(nullptr));
    dock->SetPosition(c.position);
    dock->SetBounds(10, 50, 200, 30);
    dock->SetFixAlign(c.fixAlign);
    dock->ArrangeWindows();
    EXPECT_EQ(dock->BoundsRect(), c.expect);
  }
}

TEST_F(DockTest, AtDesignTimeTheDockShowsItsBoundLinesAndADottedOutline) {
  // The pixel checks below compare with literal RGB values, so the system colours have to be
  // pinned before anything is painted.
  TFixedSystemLook look;
  auto* dock = new TDesignDock(form.get());
  dock->SetParent(form.get());
  dock->SetBoundLines({blTop});
  dock->ArrangeWindows();
  Pump();
  ASSERT_EQ(dock->GetHeight(), 9);
  // The bound line is drawn although no window is shown.
  auto nc = TDC::CreateMemoryDC(dock->GetWidth(), dock->GetHeight());
  // WParam carries a device context, so the frame is painted into the bitmap and its pixels can be
  // read back.
  dock->Perform(WM_NCPAINT, reinterpret_cast<TWParam>(nc.get()), 0);
  EXPECT_EQ(nc->GetPixels(5, 0), static_cast<TColor>(RGB(128, 128, 128)));

  // The client area gets a dotted shadow outline and nothing inside it.
  const TRect client = dock->ClientRect();
  ASSERT_EQ(client.Height(), 8);
  auto dc = TDC::CreateMemoryDC(client.Width(), client.Height());
  dc->FillRect(client, clWhite);
  dock->Paint(*dc);
  const TColor shadow = static_cast<TColor>(RGB(128, 128, 128));
  const Integer w = client.Width(), h = client.Height();
  // Counts drawn and undrawn pixels on the outermost ring. For a 400 by 8 client the ring has 812
  // pixels; alternating dots give about 406 of each, well above the threshold of (400 + 8) / 2 =
  // 204, while a solid or absent line fails one of the two.
  Integer on = 0, off = 0, left = 0, right = 0;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      if (x != 0 && y != 0 && x != w - 1 && y != h - 1) continue;
      const bool drawn = dc->GetPixels(x, y) == shadow;
      (drawn ? on : off)++;
      if (drawn && x == 0) ++left;
      if (drawn && x == w - 1) ++right;
    }
  // Dotted all round: dots and gaps on every side.
  EXPECT_GT(on, (w + h) / 2);
  EXPECT_GT(off, (w + h) / 2);
  // The sides are counted separately because they are so short: dotted lines at the top and bottom
  // alone would already satisfy the totals.
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  for (Integer x = 1; x < client.Width() - 1; ++x) ASSERT_EQ(dc->GetPixels(x, 4), clWhite) << x;

  // Not designing: no outline.
  auto* plain = new TDesignDock(form.get(), false);
  plain->SetPosition(dpBottom);
  plain->SetParent(form.get());
  // Gives the empty dock one row to paint into; without FixAlign its height would be 0 and there
  // would be no pixel to check.
  plain->SetFixAlign(true);
  plain->ArrangeWindows();
  Pump();
  ASSERT_EQ(plain->GetHeight(), 1);
  auto dc2 = TDC::CreateMemoryDC(plain->GetWidth(), 1);
  dc2->FillRect(Rect(0, 0, plain->GetWidth(), 1), clWhite);
  plain->Paint(*dc2);
  for (Integer x = 0; x < plain->GetWidth(); ++x) ASSERT_EQ(dc2->GetPixels(x, 0), clWhite) << x;
}

TEST_F(DockTest, PositionSetsAlignAndCannotChangeOnceTheDockHoldsControls) {
  TppTBDock* dock = NewDock(dpLeft);
  EXPECT_EQ(dock->GetAlign(), alLeft);
  dock->SetPosition(dpRight);
  EXPECT_EQ(dock->GetAlign(), alRight);
  auto* panel = new TPanel(form.get());
  panel->SetParent(dock);
  try {
    dock->SetPosition(dpTop);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot change Position of a TTBDock if it already contains controls");
  }
  EXPECT_EQ(dock->GetPosition(), dpRight);
  EXPECT_EQ(dock->GetAlign(), alRight);
}

TEST_F(DockTest, ADockCannotBePlacedInADockOrADockableWindow) {
  TppTBDock* outer = NewDock(dpTop);
  TBar* bar = NewBar(nullptr, {60, 24});
  bar->SetParent(form.get());
  for (TWinControl* parent : std::vector<TWinControl*>{outer, bar}) {
    auto* dock = new TppTBDock(form.get());
    try {
      dock->SetParent(parent);
      FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "A TTBDock control cannot be placed inside a tool window or another TTBDock");
    }
    EXPECT_EQ(dock->GetParent(), nullptr);
  }
}

TEST_F(DockTest, RowsWrapAndTheDockSizesAcrossToTheirSum) {
  // Docked frame: 2 on every side plus the 6-pixel grip on the leading side.
  for (TppTBDockPosition position : {dpTop, dpLeft}) {
    SCOPED_TRACE(position == dpTop ? "top" : "left");
    TppTBDock* dock = NewDock(position);
    dock->SetBoundLines({blTop, blBottom, blLeft, blRight});
    const bool vertical = position == dpLeft;
    // Maps a length along the dock and a thickness across it to X and Y, so one set of numbers
    // serves both orientations.
    auto content = [vertical](Integer along, Integer across) {
      return vertical ? TPoint{across, along} : TPoint{along, across};
    };
    TBar* a = NewBar(dock, content(150, 24));
    TBar* b = NewBar(dock, content(150, 30));
    TBar* c = NewBar(dock, content(150, 24));
    Pump();
    // 3 x 160 > 300 - 2 (vertical) or 400 - 2: the third wraps.
    const Integer thick0 = 30 + 4, thick1 = 24 + 4;
    auto place = [vertical](Integer pos, Integer across, Integer length, Integer thickness) {
      return vertical ? Bounds(across, pos, thickness, length) : Bounds(pos, across, length, thickness);
    };
    // Each length is 150 + 2 + 2 + 6 = 160. A top dock fits two in 398 pixels but not three (480);
    // a left dock has 298, where two already need 320.
    if (vertical) {
      // 2 x 160 > 300 - 2: each window wraps into a column of its own.
      EXPECT_EQ(a->BoundsRect(), place(0, 0, 160, 24 + 4));
      EXPECT_EQ(b->BoundsRect(), place(0, 28, 160, 30 + 4));
      EXPECT_EQ(c->BoundsRect(), place(0, 62, 160, 24 + 4));
      EXPECT_EQ(dock->GetWidth(), 2 + 28 + 34 + 28);
    } else {
      // The first window's content is 24 thick, yet the window is 34 high: windows in a row take
      // the thickness of the thickest one.
      EXPECT_EQ(a->BoundsRect(), place(0, 0, 160, thick0));
      EXPECT_EQ(b->BoundsRect(), place(160, 0, 160, thick0));
      EXPECT_EQ(c->BoundsRect(), place(0, thick0, 160, thick1));
      EXPECT_EQ(dock->GetHeight(), 2 + thick0 + thick1);
    }
    EXPECT_EQ(a->EffectiveDockRow(), 0);
    EXPECT_EQ(c->EffectiveDockRow(), vertical ? 2 : 1);
    EXPECT_EQ(dock->GetToolbarCount(), 3);
    // Everything goes before the next round, or the second dock would share the form with the
    // first and lose part of its 300 pixels.
    a->Free();
    b->Free();
    c->Free();
    dock->Free();
  }
}

TEST_F(DockTest, ChevronWindowIsSqueezedAndRemeasuredWithItsShrinkLimit) {
  TppTBDock* dock = NewDock(dpTop);
  TBar* a = NewBar(dock, {200, 22}, tbsmChevron, 50);
  TBar* b = NewBar(nullptr, {200, 22}, tbsmChevron, 50);
  b->SetDockPos(210);  // placed after the first
  b->SetCurrentDock(dock);
  Pump();
  // Full lengths 210 + 210 in 400: the later one gives up 20.
  EXPECT_EQ(a->GetWidth(), 210);
  // The second window starts right behind the first and takes what is left, 400 - 210 = 190. Its
  // limit is that whole width, frame included, while the first keeps limit 0 because it was not
  // squeezed.
  EXPECT_EQ(b->GetLeft(), 210);
  EXPECT_EQ(b->GetWidth(), 190);
  EXPECT_EQ(b->ShrinkLimit(), 190);
  EXPECT_EQ(a->ShrinkLimit(), 0);
  EXPECT_GT(b->PlacementMeasures, 0);
  EXPECT_EQ(dock->GetHeight(), 26);
}

TEST_F(DockTest, RowQueries) {
  TppTBDock* dock = NewDock(dpTop);
  TBar* a = NewBar(dock, {100, 22});
  TBar* b = NewBar(dock, {100, 30});
  b->SetDockRow(1);
  TBar* c = NewBar(dock, {100, 26});
  c->SetDockRow(1);
  Pump();
  // Starts as true so that the false checked below must have been written by the call.
  bool fullSize = true;
  EXPECT_EQ(dock->GetRowThickness(0, fullSize), 26);
  EXPECT_FALSE(fullSize);
  EXPECT_EQ(dock->GetRowThickness(1, fullSize), 34);
  EXPECT_EQ(dock->GetRowThickness(-1, fullSize), 0);
  EXPECT_EQ(dock->GetMaxRow(true), 1);
  // Row 0 covers 0 to 25 and row 1 covers 26 to 59, since 26 + 34 = 60. A coordinate past the last
  // row answers one row beyond it, 2 here.
  EXPECT_EQ(dock->GetRowAt(0), 0);
  EXPECT_EQ(dock->GetRowAt(25), 0);
  EXPECT_EQ(dock->GetRowAt(26), 1);
  EXPECT_EQ(dock->GetRowAt(59), 1);
  EXPECT_EQ(dock->GetRowAt(60), 2);
  // The cross size is the content without the frame. Leaving out the window given as second
  // argument drops row 1 from 30 to 26.
  EXPECT_EQ(dock->GetRowCrossSize(1, nullptr), 30);
  EXPECT_EQ(dock->GetRowCrossSize(1, b), 26);
  EXPECT_EQ(dock->GetRowCrossSize(-1, nullptr), 0);
  // Shown list sorted by row, then position.
  ASSERT_EQ(dock->GetToolbarCount(), 3);
  EXPECT_EQ(dock->GetToolbar(0), a);
  (void)c;
}

TEST_F(DockTest, ShownListChangesArrangeAndAreReported) {
  TppTBDock* dock = NewDock(dpTop);
  std::vector<std::string> log;
  // Hiding takes a window off the shown list and showing puts it back, so both are reported just
  // like docking it.
  dock->SetOnInsertRemoveBar([&](TObject*, bool inserting, TppTBCustomDockableWindow* bar) {
    log.push_back(std::string(inserting ? "in " : "out ") + bar->GetName());
  });
  TBar* a = NewBar(nullptr, {100, 22});
  a->SetName("A");
  a->SetCurrentDock(dock);
  Pump();
  EXPECT_EQ(dock->GetHeight(), 26);
  a->SetVisible(false);
  Pump();
  EXPECT_EQ(dock->GetHeight(), 0);
  a->SetVisible(true);
  Pump();
  EXPECT_EQ(dock->GetHeight(), 26);
  EXPECT_EQ(log, (std::vector<std::string>{"in A", "out A", "in A"}));
}

TEST_F(DockTest, FreeingADockWithFloatingWindowsLosesNoHandles) {
  TppTBDock* dock = NewDock(dpTop);
  TBar* floating = NewBar(dock, {100, 22});
  TBar* docked = NewBar(dock, {100, 22});
  Pump();
  // Floating takes the window out of the dock's children, but the dock stays its last dock, so
  // freeing the dock has to deal with two kinds of reference.
  floating->SetFloating(true);
  Pump();
  ASSERT_TRUE(floating->Floating());
  ASSERT_EQ(floating->GetLastDock(), dock);
  const TWndHandle h = floating->Handle();
  bool dockedFreed = false;
  // Learns of the docked window's end through the component notification, since reading the window
  // itself after the free would be invalid.
  struct TWatcher : TComponent {
    using TComponent::TComponent;
    TComponent* Watched = nullptr;
    bool* Freed = nullptr;
    void Notification(TComponent* c, TOperation op) override {
      TComponent::Notification(c, op);
      if (op == opRemove && c == Watched) *Freed = true;
    }
  };
  TComponentPtr<TWatcher> watcher(new TWatcher(nullptr));
  watcher->Watched = docked;
  watcher->Freed = &dockedFreed;
  docked->FreeNotification(watcher.get());

  // The docked window is a child of the dock and goes with it; the floating one has another parent
  // and must survive with the same handle.
  dock->Free();
  Pump();
  EXPECT_TRUE(dockedFreed);  // the dock's own windows go with it
  EXPECT_TRUE(wm::IsWindow(h));
  EXPECT_EQ(floating->Handle(), h);
  EXPECT_TRUE(floating->Floating());
  EXPECT_EQ(floating->GetLastDock(), nullptr);
  // A double-click on the caption with no dock to go to leaves it floating.
  floating->DoubleClickToggle();
  EXPECT_TRUE(floating->Floating());
}

TEST_F(DockTest, MenuMessagesGoToFloatingMenuBarsUntilOneAnswers) {
  TppTBDock* dock = NewDock(dpTop);
  // Bars are docked first and floated afterwards: a floating bar keeps this dock as its last dock,
  // which is how the dock still knows it.
  auto makeBar = [&](bool menuBar, TWParam answer, bool floating) {
    auto* bar = new TMenuBarLike(form.get());
    bar->MenuBar = menuBar;
    bar->Answer = answer;
    bar->SetHideWhenInactive(false);
    bar->SetCurrentDock(dock);
    if (floating) bar->SetFloating(true);
    return bar;
  };
  TMenuBarLike* docked = makeBar(true, 5, false);      // not floating: skipped
  TMenuBarLike* plain = makeBar(false, 5, true);       // no menu events: skipped
  TMenuBarLike* first = makeBar(true, 7, true);        // asked, answers only 7
  TMenuBarLike* second = makeBar(true, 5, true);       // asked, answers 5
  Pump();
  ASSERT_TRUE(second->Floating());
  ASSERT_EQ(second->GetLastDock(), dock);
  // The first bar declines (its answer is 7, not 5) and the second accepts, so both have logged
  // the message and the dock returns 1.
  EXPECT_EQ(dock->Perform(WM_SYSCOMMAND, 5, 0), 1);
  EXPECT_TRUE(docked->Got.empty());
  EXPECT_TRUE(plain->Got.empty());
  EXPECT_EQ(first->Got, (std::vector<Cardinal>{WM_SYSCOMMAND}));
  EXPECT_EQ(second->Got, (std::vector<Cardinal>{WM_SYSCOMMAND}));
  // The first that answers ends the relay.
  EXPECT_EQ(dock->Perform(CM_DIALOGKEY, 7, 0), 1);
  EXPECT_EQ(second->Got.size(), 1u);
  // No bar answers 9, so the relay runs through to the second bar and the dock returns 0.
  EXPECT_EQ(dock->Perform(CM_DIALOGCHAR, 9, 0), 0);
  EXPECT_EQ(second->Got.back(), CM_DIALOGCHAR);
}

TEST_F(DockTest, BoundLinesTakePixelsOffTheClientAreaAndArePaintedWithShownWindows) {
  TFixedSystemLook look;
  TppTBDock* dock = NewDock(dpTop);
  dock->SetBoundLines({blTop, blBottom});
  // Top and bottom lines cost one pixel of height each and no width.
  EXPECT_EQ(dock->NonClientHeight(), 2);
  EXPECT_EQ(dock->NonClientWidth(), 0);
  NewBar(dock, {100, 22});
  Pump();
  ASSERT_EQ(dock->GetHeight(), 28);
  EXPECT_EQ(dock->GetClientHeight(), 26);
  EXPECT_EQ(dock->ClientRectInWindow(), Rect(0, 1, dock->GetWidth(), 27));
  auto dc = TDC::CreateMemoryDC(dock->GetWidth(), dock->GetHeight());
  dock->Perform(WM_NCPAINT, reinterpret_cast<TWParam>(dc.get()), 0);
  EXPECT_EQ(dc->GetPixels(5, 0), static_cast<TColor>(RGB(128, 128, 128)));
  EXPECT_EQ(dc->GetPixels(5, 27), static_cast<TColor>(RGB(255, 255, 255)));
}

TEST_F(DockTest, BackgroundIsRegisteredAndForgottenWhenFreed) {
  TppTBDock* dock = NewDock(dpTop);
  EXPECT_FALSE(dock->HasBackground());
  EXPECT_TRUE(dock->AcceptsDrag(nullptr));
  dock->SetAllowDrag(false);
  EXPECT_FALSE(dock->AcceptsDrag(nullptr));
  auto* bg = new TFlatBackground(form.get());
  dock->SetBackground(bg);
  EXPECT_EQ(bg->Registered, 1);
  EXPECT_TRUE(dock->HasBackground());
  EXPECT_EQ(dock->GetPalette(), 7u);
  // The background lines up with the parent's client origin (here one
  // bound line above the dock's client area).
  dock->SetBoundLines({blTop});
  NewBar(dock, {100, 22});
  Pump();
  auto dc = TDC::CreateMemoryDC(dock->GetClientWidth(), dock->GetClientHeight());
  EXPECT_EQ(dock->Perform(WM_ERASEBKGND, reinterpret_cast<TWParam>(dc.get()), 0), 1);
  // The client area begins one row below the parent's origin, so the background is drawn from -1,
  // which keeps a pattern in step with the parent's.
  EXPECT_EQ(bg->LastRect, Rect(0, -1, dock->GetClientWidth(), dock->GetClientHeight()));
  // A background that reports itself unused counts as none although it stays assigned, and the
  // palette falls back to 0.
  bg->InUse = false;
  EXPECT_FALSE(dock->HasBackground());
  EXPECT_EQ(dock->GetPalette(), 0u);
  // After the free the dock must hold no pointer, or a later paint would reach a deleted object.
  bg->Free();
  EXPECT_EQ(dock->GetBackground(), nullptr);
  EXPECT_FALSE(dock->HasBackground());
}

TEST_F(DockTest, AllowDragRefreshesTheFramesOfDockedWindows) {
  TppTBDock* dock = NewDock(dpTop);
  TBar* bar = NewBar(dock, {100, 22});
  Pump();
  ASSERT_EQ(bar->GetWidth(), 110);
  EXPECT_EQ(bar->GetClientWidth(), 100);  // frame 2 + 2 and the 6-pixel grip
  // The outer width stays 110. The frame shrinks from 2 + 2 + 6 to 2 + 2, so the client area grows
  // to 106 with no message pumping in between.
  dock->SetAllowDrag(false);
  EXPECT_EQ(bar->GetClientWidth(), 106);  // the grip is gone at once
}

TEST_F(DockTest, UpdatesDeferArrangementUntilTheLastRelease) {
  TppTBDock* dock = NewDock(dpTop);
  dock->BeginUpdate();
  dock->BeginUpdate();
  NewBar(dock, {100, 22});
  EXPECT_EQ(dock->GetHeight(), 0);
  EXPECT_TRUE(dock->ArrangePending());
  dock->EndUpdate();
  EXPECT_EQ(dock->GetHeight(), 0);
  // The last release arranges at once, without a Pump: 22 + 4 = 26.
  dock->EndUpdate();
  EXPECT_FALSE(dock->ArrangePending());
  EXPECT_EQ(dock->GetHeight(), 26);
}

TEST_F(DockTest, StreamsWhatDiffersFromTheDefaultsAndReadsItBack) {
  // The reader creates the dock from the class name in the stream, which needs the class to be
  // registered.
  RegisterClass(TppTBDock::StaticClass());
  TComponentPtr<TForm> source(new TForm(nullptr));
  source->SetName("Source");
  auto* dock = new TppTBDock(source.get());
  dock->SetName("Dock1");
  dock->SetParent(source.get());
  dock->SetPosition(dpBottom);
  dock->SetBoundLines({blTop, blRight});
  dock->SetFixAlign(true);
  dock->SetAllowDrag(false);
  TMemoryStream binary, text;
  WriteComponent(binary, source.get());
  // Writing leaves the position at the end, while converting and reading start at the current
  // position; hence the rewind here and again before the read-back.
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  for (const char* present : {"Position = dpBottom", "BoundLines = [blTop, blRight]", "FixAlign = True",
                              "AllowDrag = False"})
    EXPECT_NE(dfm.find(present), std::string::npos) << present << "\n" << dfm;
  for (const char* absent : {"LimitToOneRow", "BackgroundOnToolbars"})
    EXPECT_EQ(dfm.find(absent), std::string::npos) << absent << "\n" << dfm;

  TComponentPtr<TForm> copy(new TForm(nullptr));
  binary.SetPosition(0);
  ReadComponent(binary, copy.get());
  auto* read = dynamic_cast<TppTBDock*>(copy->FindComponent("Dock1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetPosition(), dpBottom);
  EXPECT_EQ(read->GetAlign(), alBottom);
  EXPECT_EQ(read->GetBoundLines(), (TppTBDockBoundLines{blTop, blRight}));
  EXPECT_TRUE(read->GetFixAlign());
  EXPECT_FALSE(read->GetAllowDrag());
  // Loaded arranged the empty dock: 1 pixel with FixAlign.
  EXPECT_EQ(read->GetHeight(), 1);
}

TEST_F(DockTest, SharedRoutines) {
  TppTBDock* top = NewDock(dpTop);
  TppTBDock* left = NewDock(dpLeft);
  EXPECT_EQ(ppGetDockTypeOf(nullptr, false), ppDockTypeNone);
  EXPECT_EQ(ppGetDockTypeOf(top, true), ppDockTypeFloating);
  EXPECT_EQ(ppGetDockTypeOf(top, false), ppDockTypeHorizontal);
  EXPECT_EQ(ppGetDockTypeOf(left, false), ppDockTypeVertical);
  EXPECT_EQ(ppFloatingOwnerForm(top), form.get());
  TComponentPtr<TPanel> orphan(new TPanel(nullptr));
  orphan->SetName("Orphan");
  // The same question in two forms: this one answers null for a control without a form, the one
  // below raises an error that names the control.
  EXPECT_EQ(ppFloatingOwnerForm(orphan.get()), nullptr);
  try {
    ppUsableFloatingOwner(orphan.get());
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Control 'Orphan' has no parent window");
  }
  EXPECT_EQ(ppMDIParentFormOf(form.get()), form.get());
  TFixedSystemLook look;
  EXPECT_EQ(ppSmallCaptionHeight(), 15);
}

TEST_F(DockTest, TrackButtonPressFollowsTheCursorAndAnswersTheRelease) {
  auto* target = new TWindowedControl(form.get());
  target->SetParent(form.get());
  target->SetBounds(0, 200, 100, 40);
  Pump();
  const TWndHandle h = target->Handle();
  // Button and moves are in window coordinates while injected input takes screen coordinates; the
  // window's origin converts between them.
  const TRect w = wm::GetWindowRect(h);
  const TRect button = Bounds(10, 5, 20, 20);
  struct Case {
    const char* what;
    std::vector<TPoint> moves;  // window coordinates after the press
    TPoint release;
    bool result;
    // Expected calls of the callback: true at the start, one for each crossing of the button's
    // edge, and a final false at the release even when the last state was already false.
    std::vector<bool> states;
  };
  const Case cases[] = {
      {"released inside", {{15, 10}}, {15, 10}, true, {true, false}},
      {"out and back in", {{100, 10}, {12, 12}}, {12, 12}, true, {true, false, true, false}},
      {"released outside", {{100, 10}}, {100, 10}, false, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wm::inject::Mouse(wm::inject::maMove, TPoint{w.Left + 15, w.Top + 10});
    wm::inject::Mouse(wm::inject::maPress, TPoint{w.Left + 15, w.Top + 10});
    // The press is dispatched first. The moves and the release stay queued, because
    // ppTrackButtonPress reads them itself and needs the release to finish.
    Pump();
    for (TPoint p : c.moves) wm::inject::Mouse(wm::inject::maMove, TPoint{w.Left + p.X, w.Top + p.Y});
    wm::inject::Mouse(wm::inject::maRelease, TPoint{w.Left + c.release.X, w.Top + c.release.Y});
    std::vector<bool> states;
    const bool result = ppTrackButtonPress(h, button, [&](bool pressed) { states.push_back(pressed); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(states, c.states);
    // Tracking must give the capture back on either outcome, or later mouse input would still go
    // to this window.
    EXPECT_EQ(wm::GetCapture(), NoWindow);
  }
}

}  // namespace
