// The drag and sizing loops of dockable windows: the geometry they use (drag
// rectangles, nearness to a dock, the row a drop goes to, floating and sizing
// rectangles), then the loops themselves driven by injected input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBDragLoop.h"
#include "toolbar/docks/ppTBFloating.h"

namespace {

using namespace tbtest;

// ---- drag rectangle ----

struct DragRectCase {
  TPoint cursor;
  TPoint grab;
  Integer startW1, startH1;
  TSize size;
  TRect expected;
};

TEST(ppTBDragGeometry, DragRectangleKeepsTheGrabProportion) {
  const DragRectCase cases[] = {
      // Same size as at the start: the grab offset is kept exactly.
      {{100, 50}, {10, 5}, 99, 19, {100, 20}, Bounds(90, 45, 100, 20)},
      // Grabbed at the top-left corner: the rectangle starts at the cursor.
      {{100, 50}, {0, 0}, 99, 19, {30, 200}, Bounds(100, 50, 30, 200)},
      // Grabbed at the far corner: the far corner stays under the cursor.
      {{100, 50}, {99, 19}, 99, 19, {30, 200}, Bounds(71, -149, 30, 200)},
      // Half way along a 101-pixel window, dropped where it is 21 wide:
      // 20 * 50 / 100 = 10.
      {{100, 50}, {50, 0}, 100, 21, {21, 101}, Bounds(90, 50, 21, 101)},
      // Rounding: 9 * 1 / 2 = 4.5 rounds away from zero to 5.
      {{10, 10}, {1, 0}, 2, 0, {10, 1}, Bounds(5, 10, 10, 1)},
  };
  for (const auto& c : cases) {
    const TppTBDragGrab grab{c.grab, c.startW1, c.startH1};
    EXPECT_EQ(ppTBDragRectangleFor(c.cursor, grab, c.size), c.expected)
        << c.cursor.X << "," << c.cursor.Y << " grab " << c.grab.X << "," << c.grab.Y;
  }
}

TEST(ppTBDragGeometry, OnePixelWindowIsGrabbedAtOffsetZero) {
  // A window 1 pixel wide and 1 high: starting extents - 1 are 0. The
  // offset is 0, whatever size the target gives it (a division by zero
  // answered -1 and would shift the rectangle by the new extent - 1 + 1).
  const TppTBDragGrab grab{{0, 0}, 0, 0};
  EXPECT_EQ(ppTBDragRectangleFor({200, 100}, grab, {50, 30}), Bounds(200, 100, 50, 30));
  const TppTBDragGrab wide{{40, 0}, 80, 0};
  EXPECT_EQ(ppTBDragRectangleFor({200, 100}, wide, {81, 30}), Bounds(160, 100, 81, 30));
}

// ---- near a dock ----

struct NearCase {
  TPoint cursor;
  TPoint grab;
  bool vertical;
  bool expected;
};

TEST(ppTBDragGeometry, IsNearDock) {
  // A dock at (0, 0)-(400, 30); the window starts 101 x 21 (extents - 1:
  // 100, 20). The drag rectangle is the dock's own here, so only the zone
  // around the dock decides.
  const TRect dock = Rect(0, 0, 400, 30);
  const NearCase cases[] = {
      // Grabbed at the top-left: the zone reaches 25 + 3 pixels before the
      // dock on both axes and ends at the grown dock's far edges.
      {{200, 10}, {0, 0}, false, true},
      {{-28, -28}, {0, 0}, false, true},
      {{-29, 10}, {0, 0}, false, false},
      {{200, -29}, {0, 0}, false, false},
      {{402, 32}, {0, 0}, false, true},
      {{403, 10}, {0, 0}, false, false},
      {{200, 33}, {0, 0}, false, false},
      // Grabbed at the bottom-right corner: a = b = 25, the zone shifts by 25.
      {{200, 57}, {100, 20}, false, true},
      {{200, 58}, {100, 20}, false, false},
      {{200, -3}, {100, 20}, false, true},
      {{200, -4}, {100, 20}, false, false},
      // A vertical dock also needs the cursor inside its grown height.
      {{200, -28}, {0, 0}, true, false},
      {{200, -3}, {0, 0}, true, true},
      {{200, 32}, {100, 20}, true, true},
      {{200, 33}, {100, 20}, true, false},
  };
  for (const auto& c : cases) {
    const TppTBDragGrab grab{c.grab, 100, 20};
    EXPECT_EQ(ppTBIsNearDock(c.cursor, grab, dock, c.vertical, dock), c.expected)
        << c.cursor.X << "," << c.cursor.Y << " grab " << c.grab.X << "," << c.grab.Y
        << (c.vertical ? " vertical" : "");
  }
}

TEST(ppTBDragGeometry, IsNearDockNeedsTheDragRectangleToMeetTheDock) {
  const TppTBDragGrab grab{{0, 0}, 100, 20};
  const TRect dock = Rect(0, 0, 400, 30);
  EXPECT_TRUE(ppTBIsNearDock({10, 10}, grab, dock, false, Bounds(10, 10, 50, 20)));
  // The same cursor with a rectangle somewhere else (an empty one, say).
  EXPECT_FALSE(ppTBIsNearDock({10, 10}, grab, dock, false, TRect{}));
  EXPECT_FALSE(ppTBIsNearDock({10, 10}, grab, dock, false, Bounds(500, 500, 50, 20)));
}

TEST(ppTBDragGeometry, IsNearDockForOnePixelWindow) {
  // Extents - 1 of 0: a and b are 0 instead of MulDiv's -1.
  const TppTBDragGrab grab{{0, 0}, 0, 0};
  const TRect dock = Rect(0, 0, 400, 30);
  EXPECT_TRUE(ppTBIsNearDock({402, 32}, grab, dock, false, Bounds(402, 32, 1, 1)));
  EXPECT_FALSE(ppTBIsNearDock({-29, 0}, grab, dock, false, Bounds(-29, 0, 1, 1)));
  EXPECT_TRUE(ppTBIsNearDock({-28, 0}, grab, dock, false, Bounds(-28, 0, 40, 1)));
}

// ---- row from cross position ----

struct RowCase {
  Integer position;
  bool draggedFullSize;
  Integer row;
  bool ownRow;
};

TEST(ppTBDragGeometry, RowFromCrossPosition) {
  // Rows: 0 normal of 24, 1 empty, 2 holding a FullSize window (20), 3
  // normal of 26.
  const std::vector<Integer> rows = {24, 0, 20 | ppTBRowHoldsFullSize, 26};
  const RowCase cases[] = {
      // Row 0 (0..23): first quarter (< 6) new row before, middle joins,
      // last quarter (>= 18) falls through to the next row.
      {-5, false, 0, true},
      {0, false, 0, true},
      {5, false, 0, true},
      {6, false, 0, false},
      {17, false, 0, false},
      // Row 2 (24..43) holds a FullSize window: its first half inserts
      // before it, no join zone; the empty row 1 is skipped.
      {18, false, 2, true},
      {33, false, 2, true},
      {34, false, 3, true},
      // Row 3 (44..69): 26 / 4 = 6.
      {49, false, 3, true},
      {50, false, 3, false},
      {63, false, 3, false},
      // Past the last row's join zone: a new last row.
      {64, false, 4, false},
      {1000, false, 4, false},
      // A FullSize dragged window: half of every row inserts, no joining.
      {11, true, 0, true},
      {12, true, 2, true},
      {56, true, 3, true},
      {57, true, 4, false},
  };
  for (const auto& c : cases) {
    bool own = !c.ownRow;
    EXPECT_EQ(ppTBRowFromCrossPosition(rows, c.position, c.draggedFullSize, own), c.row)
        << c.position << (c.draggedFullSize ? " full" : "");
    EXPECT_EQ(own, c.ownRow) << c.position << (c.draggedFullSize ? " full" : "");
  }
  bool own = true;
  EXPECT_EQ(ppTBRowFromCrossPosition({}, 7, false, own), 0);
  EXPECT_FALSE(own);
}

// ---- floating rectangle kept on screen ----

struct ScreenCase {
  TRect in;
  TRect expected;
};

TEST(ppTBDragGeometry, FloatingDragRectStaysReachable) {
  // Work area (0, 0)-(800, 600), border 4 x 4, top frame 4 + 15.
  const TRect work = Rect(0, 0, 800, 600);
  const ScreenCase cases[] = {
      {Bounds(100, 100, 50, 40), Bounds(100, 100, 50, 40)},
      // Off the left: 8 pixels stay inside.
      {Bounds(-100, 100, 50, 40), Bounds(-42, 100, 50, 40)},
      {Bounds(-42, 100, 50, 40), Bounds(-42, 100, 50, 40)},
      // Off the right.
      {Bounds(900, 100, 50, 40), Bounds(792, 100, 50, 40)},
      // Off the bottom.
      {Bounds(100, 700, 50, 40), Bounds(100, 592, 50, 40)},
      // Above the top: the top may rise 19 - 4 = 15 above the work area.
      {Bounds(100, -15, 50, 40), Bounds(100, -15, 50, 40)},
      {Bounds(100, -16, 50, 40), Bounds(100, -15, 50, 40)},
      {Bounds(100, -500, 50, 40), Bounds(100, -15, 50, 40)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ppTBKeepFloatingDragRectOnScreen(c.in, work, {4, 4}, 19), c.expected)
        << c.in.Left << "," << c.in.Top;
}

// ---- sizing rectangle ----

struct SizeCase {
  Integer handle;
  TPoint delta;
  TppTBSizeLimits limits;
  TRect expected;
};

TEST(ppTBSizingGeometry, HandlesMoveTheirEdgesWithinTheLimits) {
  const TRect start = Rect(100, 100, 300, 200);
  const TppTBSizeLimits none{};
  const SizeCase cases[] = {
      {ppSizeLeft, {-10, 7}, none, Rect(90, 100, 300, 200)},
      {ppSizeRight, {10, 7}, none, Rect(100, 100, 310, 200)},
      {ppSizeTop, {7, -10}, none, Rect(100, 90, 300, 200)},
      {ppSizeTopLeft, {5, 6}, none, Rect(105, 106, 300, 200)},
      {ppSizeTopRight, {5, 6}, none, Rect(100, 106, 305, 200)},
      {ppSizeBottom, {5, 6}, none, Rect(100, 100, 300, 206)},
      {ppSizeBottomLeft, {5, 6}, none, Rect(105, 100, 300, 206)},
      {ppSizeBottomRight, {5, 6}, none, Rect(100, 100, 305, 206)},
      // Minimum width: the left edge goes back, the right one stays.
      {ppSizeLeft, {190, 0}, {50, 0, 0, 0}, Rect(250, 100, 300, 200)},
      {ppSizeRight, {-190, 0}, {50, 0, 0, 0}, Rect(100, 100, 150, 200)},
      // Maximum width and height (0 = none).
      {ppSizeBottomRight, {100, 100}, {0, 0, 250, 120}, Rect(100, 100, 350, 220)},
      {ppSizeTopLeft, {-100, -100}, {0, 0, 250, 120}, Rect(50, 80, 300, 200)},
      // Minimum height with a top handle.
      {ppSizeTop, {0, 95}, {0, 30, 0, 0}, Rect(100, 170, 300, 200)},
      // A top handle never moves a side edge, even against a width limit.
      {ppSizeTop, {0, 0}, {500, 0, 0, 0}, start},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ppTBSizingRectFor(start, c.handle, c.delta, c.limits), c.expected) << "handle " << c.handle;
}

// ---- the loops ----

// A dockable window of fixed client size: 80 x 20, or 20 x 80 on a vertical
// dock.
class TFixedBar : public TppTBCustomDockableWindow {
 public:
  explicit TFixedBar(TComponent* owner) : TppTBCustomDockableWindow(owner) {}
  void MeasureForPlacement(bool Current, Integer DockType, bool AFloating, TppTBDock* ADock,
                           TPoint& Size) override {
    if (Current) DockType = ppGetDockTypeOf(GetCurrentDock(), Floating());
    (void)AFloating;
    (void)ADock;
    Size = DockType == ppDockTypeVertical ? TPoint{20, 80} : TPoint{80, 20};
  }
  void MeasureNaturalSize(TPoint& Size) override { MeasureForPlacement(true, 0, false, nullptr, Size); }
  void MeasureSizeLimits(Integer& MinWidth, Integer& MinHeight, Integer& MaxHeight, Integer& MaxWidth) override {
    MinWidth = minWidth;
    MinHeight = minHeight;
    MaxHeight = maxHeight;
    MaxWidth = maxWidth;
  }
  Integer minWidth = 0, minHeight = 0, maxHeight = 0, maxWidth = 0;
};

std::function<bool()> MoveTo(TPoint p) {
  return [p] {
    wm::inject::Mouse(wm::inject::maMove, p);
    return true;
  };
}
std::function<bool()> ReleaseAt(TPoint p) {
  return [p] {
    wm::inject::Mouse(wm::inject::maRelease, p);
    return true;
  };
}
std::function<bool()> Key(Word key, bool down) {
  return [key, down] {
    if (down)
      wm::inject::KeyDown(key);
    else
      wm::inject::KeyUp(key);
    return true;
  };
}
std::function<bool()> Check(std::function<void()> check) {
  return [check] {
    check();
    return true;
  };
}

TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A form at (100, 100) with a top and a left dock and a bar in the top dock,
// on one 1024 x 768 monitor.
struct DragLoopTest : ::testing::Test {
  TSystemSettingsOverride settings{[] {
    TSystemSettings s;
    s.Monitors = {TMonitorInfo{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true}};
    return s;
  }()};
  TComponentPtr<TForm> form{new TForm(nullptr)};
  TppTBDock* top = nullptr;
  TppTBDock* left = nullptr;
  TFixedBar* bar = nullptr;

  DragLoopTest() {
    form->SetBounds(100, 100, 500, 400);
    top = new TppTBDock(form.get());
    top->SetParent(form.get());
    left = new TppTBDock(form.get());
    left->SetPosition(dpLeft);
    left->SetParent(form.get());
    bar = new TFixedBar(form.get());
    bar->SetCurrentDock(top);
    form->Show();
    Pump();
  }
  ~DragLoopTest() override {
    // No button stays down for the next test (a drag ended by Escape never
    // released it).
    wm::inject::Mouse(wm::inject::maRelease, TPoint{1000, 740});
    Pump();
  }

  TRect WindowRect(TWndHandle h) const { return wm::GetWindowRect(h); }
  // The drag handle of the docked bar (frame 2, handle 6 on the leading side).
  TPoint Grip() const {
    const TRect r = WindowRect(bar->Handle());
    return bar->GetCurrentDock()->IsVertical() ? TPoint{(r.Left + r.Right) / 2, r.Top + 4}
                                               : TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
  }
  // The floating caption of the floating bar.
  TPoint Caption() const {
    const TRect r = WindowRect(bar->FloatingParent()->Handle());
    return TPoint{r.Left + 20, r.Top + 4 + ppSmallCaptionHeight() / 2};
  }
  // A point well inside the form, away from both docks.
  TPoint Middle() const { return form->ClientToScreen(TPoint{300, 250}); }
  TPoint OverLeftDock() const {
    const TRect r = WindowRect(left->Handle());
    return TPoint{r.Left + 1, r.Top + 100};
  }
  TPoint OverTopDock() const {
    const TRect r = WindowRect(top->Handle());
    return TPoint{r.Left + 200, r.Top + 2};
  }

  // Presses the left button at `from` (which starts the loop through the
  // window's own handling) and runs the steps from a timer while it runs.
  void Drag(TPoint from, std::vector<std::function<bool()>> steps, TShiftState shift = {}) {
    TScript script(std::move(steps));
    wm::inject::Mouse(wm::inject::maMove, from, mbLeft, shift);
    wm::inject::Mouse(wm::inject::maPress, from, mbLeft, shift);
    testkit::WaitUntil([&] { return script.Finished() && wm::GetCapture() == NoWindow; });
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(wm::GetCapture(), NoWindow);
  }
  // The same from the floating caption: the button goes down over empty
  // screen and the press reaches the floating parent as a posted message (the
  // tool window is not stacked above its form on every platform).
  void DragCaption(std::vector<std::function<bool()>> steps) {
    TScript script(std::move(steps));
    const TPoint from = Caption();
    wm::inject::Mouse(wm::inject::maPress, TPoint{1000, 740});
    wm::inject::Mouse(wm::inject::maMove, from);
    Pump();
    wm::Post(bar->FloatingParent()->Handle(), WM_NCLBUTTONDOWN, static_cast<TWParam>(ppHTFloatingCaption),
             MakeLParam(from.X, from.Y));
    testkit::WaitUntil([&] { return script.Finished() && wm::GetCapture() == NoWindow; });
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(wm::GetCapture(), NoWindow);
  }
};

TEST_F(DragLoopTest, DockToDockToFloatingAndBack) {
  ASSERT_EQ(bar->GetCurrentDock(), top);
  EXPECT_GT(bar->GetWidth(), bar->GetHeight());

  // Top dock to left dock: the bar lands there vertical.
  const TPoint overLeft = OverLeftDock();
  Drag(Grip(), {MoveTo(Middle()), MoveTo(overLeft), ReleaseAt(overLeft)});
  EXPECT_EQ(bar->GetCurrentDock(), left);
  EXPECT_FALSE(bar->Floating());
  EXPECT_GT(bar->GetHeight(), bar->GetWidth());
  EXPECT_EQ(top->GetToolbarCount(), 0);
  EXPECT_EQ(left->GetToolbarCount(), 1);
  EXPECT_EQ(left->GetDragWindow(), nullptr);
  EXPECT_TRUE(PtInRect(WindowRect(left->Handle()), Centre(WindowRect(bar->Handle()))));

  // Off the docks: it floats under the cursor, horizontal again.
  const TPoint middle = Middle();
  Drag(Grip(), {MoveTo(TPoint{middle.X, middle.Y - 40}), MoveTo(middle), ReleaseAt(middle)});
  ASSERT_TRUE(bar->Floating());
  EXPECT_EQ(bar->GetCurrentDock(), nullptr);
  EXPECT_EQ(bar->GetLastDock(), left);
  ASSERT_NE(bar->FloatingParent(), nullptr);
  const TRect floatRect = WindowRect(bar->FloatingParent()->Handle());
  EXPECT_TRUE(PtInRect(floatRect, middle));
  const TPoint nc = bar->FloatingParent()->NonClientSize();
  EXPECT_EQ(floatRect.Width(), 80 + nc.X);
  EXPECT_EQ(floatRect.Height(), 20 + nc.Y);

  // By its caption back into the top dock.
  const TPoint overTop = OverTopDock();
  DragCaption({MoveTo(TPoint{overTop.X, overTop.Y + 60}), MoveTo(overTop), ReleaseAt(overTop)});
  EXPECT_EQ(bar->GetCurrentDock(), top);
  EXPECT_FALSE(bar->Floating());
  EXPECT_EQ(bar->FloatingParent(), nullptr);
  EXPECT_GT(bar->GetWidth(), bar->GetHeight());
  EXPECT_EQ(bar->GetLastDock(), top);
}

TEST_F(DragLoopTest, AClickOnTheFloatingCaptionLeavesTheWindowWhereItIs) {
  bar->SetFloatingPosition(TPoint{300, 300});
  bar->SetFloating(true);
  Pump();
  const TRect start = WindowRect(bar->FloatingParent()->Handle());
  DragCaption({ReleaseAt(Caption())});
  EXPECT_EQ(WindowRect(bar->FloatingParent()->Handle()), start);
}

TEST_F(DragLoopTest, CtrlKeepsTheWindowFromDocking) {
  const TPoint overLeft = OverLeftDock();
  bool dockedWhileCtrlDown = true;
  bool dockedAfterCtrlUp = false;
  // Ctrl down over the dock: the bar floats there; Ctrl up re-evaluates at
  // once (no mouse move): it docks.
  Drag(Grip(), {MoveTo(Middle()), Key(VK_CONTROL, true), MoveTo(overLeft),
                Check([&] { dockedWhileCtrlDown = bar->GetCurrentDock() == left; }), Key(VK_CONTROL, false),
                Check([&] { dockedAfterCtrlUp = bar->GetCurrentDock() == left; }), Key(VK_CONTROL, true),
                ReleaseAt(overLeft)});
  EXPECT_FALSE(dockedWhileCtrlDown);
  EXPECT_TRUE(dockedAfterCtrlUp);
  // Released with Ctrl held: it floats where it was dropped.
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(bar->GetCurrentDock(), nullptr);
  wm::inject::KeyUp(VK_CONTROL);
}

TEST_F(DragLoopTest, CtrlHeldAtThePressCounts) {
  // Ctrl was down before the press: no key message comes during the drag,
  // the press itself says so.
  const TPoint overLeft = OverLeftDock();
  Drag(Grip(), {MoveTo(Middle()), MoveTo(overLeft), ReleaseAt(overLeft)}, {ssCtrl});
  EXPECT_NE(bar->GetCurrentDock(), left);
  EXPECT_TRUE(bar->Floating());
}

TEST_F(DragLoopTest, EscapeEndsASmoothDragWhereItIs) {
  // A smooth drag has already moved the window: Escape leaves it there.
  Drag(Grip(), {MoveTo(Middle()), Key(VK_ESCAPE, true)});
  EXPECT_TRUE(bar->Floating());
  EXPECT_TRUE(PtInRect(WindowRect(bar->FloatingParent()->Handle()), Middle()));
}

TEST_F(DragLoopTest, EscapeAfterASmoothDragIntoADockLeavesItShownThere) {
  // The smooth drag has already moved the bar into the left dock: Escape
  // leaves it there, and the dock lists it among its shown windows.
  Drag(Grip(), {MoveTo(Middle()), MoveTo(OverLeftDock()), Key(VK_ESCAPE, true)});
  EXPECT_EQ(bar->GetCurrentDock(), left);
  ASSERT_EQ(left->GetToolbarCount(), 1);
  EXPECT_EQ(left->GetToolbar(0), bar);
  EXPECT_EQ(top->GetToolbarCount(), 0);
  EXPECT_EQ(bar->GetLastDock(), left);
}

TEST_F(DragLoopTest, AMoveWithTheButtonUpEndsTheDrag) {
  // The press reaches the window, but the button is no longer down when the
  // mouse moves (its release went elsewhere): the drag ends there instead of
  // following a pointer nobody holds.
  const TRect start = WindowRect(bar->Handle());
  TScript script({MoveTo(Middle()), MoveTo(OverLeftDock())});
  const TPoint grip = Grip();
  wm::inject::Mouse(wm::inject::maRelease, TPoint{1000, 740});
  wm::inject::Mouse(wm::inject::maMove, grip);
  Pump();
  wm::Post(bar->Handle(), WM_NCLBUTTONDOWN, static_cast<TWParam>(ppHTDragArea), MakeLParam(grip.X, grip.Y));
  testkit::WaitUntil([&] { return script.Finished() && wm::GetCapture() == NoWindow; });
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(wm::GetCapture(), NoWindow);
  EXPECT_EQ(bar->GetCurrentDock(), top);
  EXPECT_EQ(WindowRect(bar->Handle()), start);
}

TEST_F(DragLoopTest, CannotFloatStaysDockedAwayFromDocks) {
  bar->SetDockMode(dmCannotFloat);
  Drag(Grip(), {MoveTo(Middle()), ReleaseAt(Middle())});
  EXPECT_EQ(bar->GetCurrentDock(), top);
  EXPECT_FALSE(bar->Floating());
  // It may still change docks.
  Drag(Grip(), {MoveTo(OverLeftDock()), ReleaseAt(OverLeftDock())});
  EXPECT_EQ(bar->GetCurrentDock(), left);
}

TEST_F(DragLoopTest, CannotChangeDocksKeepsTheWindowInItsDock) {
  bar->SetDockMode(dmCannotFloatOrChangeDocks);
  Drag(Grip(), {MoveTo(Middle()), MoveTo(OverLeftDock()), ReleaseAt(OverLeftDock())});
  EXPECT_EQ(bar->GetCurrentDock(), top);
}

TEST_F(DragLoopTest, RequestDockCanRefuse) {
  left->SetOnRequestDock([&](TObject*, TppTBCustomDockableWindow* w, bool& accept) {
    EXPECT_EQ(w, bar);
    accept = false;
  });
  Drag(Grip(), {MoveTo(OverLeftDock()), ReleaseAt(OverLeftDock())});
  EXPECT_NE(bar->GetCurrentDock(), left);
  EXPECT_TRUE(bar->Floating());
}

// A bar that shrinks behind a chevron: Length long (frame included), down to
// 40, as far as its dock grants.
class TChevronBar : public TppTBCustomDockableWindow {
 public:
  TChevronBar(TComponent* owner, Integer length) : TppTBCustomDockableWindow(owner), length_(length) {}
  void MeasureForPlacement(bool, Integer, bool, TppTBDock*, TPoint& Size) override {
    const TPoint frame = DockedFrameFor(GetCurrentDock());
    Integer along = length_ - frame.X;
    if (ShrinkLimit() > 0) along = std::min(along, ShrinkLimit() - frame.X);
    Size = TPoint{along, 20};
  }
  void MeasureNaturalSize(TPoint& Size) override { Size = TPoint{length_ - DockedFrameFor(GetCurrentDock()).X, 20}; }
  void MeasureMinimumLength(Integer& Length) override { Length = 40; }
  TppTBShrinkMode ShrinkKind() override { return tbsmChevron; }

 private:
  Integer length_;
};

TEST_F(DragLoopTest, DraggingWithinAnOverfullRowSlides) {
  // Two chevron bars that do not fit side by side share the top row.
  bar->SetCurrentDock(left);
  const Integer available = top->GetClientWidth();
  auto* a = new TChevronBar(form.get(), available * 2 / 3);
  a->SetDockPos(0);
  a->SetCurrentDock(top);
  auto* b = new TChevronBar(form.get(), available * 2 / 3);
  b->SetDockPos(available / 2);
  b->SetCurrentDock(top);
  Pump();
  ASSERT_EQ(a->EffectiveDockRow(), 0);
  ASSERT_EQ(b->EffectiveDockRow(), 0);
  ASSERT_LT(a->GetLeft(), b->GetLeft());
  // b's grip, dragged along the row to the dock's start: past 9 pixels the
  // dock slides, so b keeps its place after a and pushes it.
  const TRect rb = WindowRect(b->Handle());
  const TPoint grip{rb.Left + 4, (rb.Top + rb.Bottom) / 2};
  const TRect dock = WindowRect(top->Handle());
  TCursor cursor = crDefault;
  bool sliding = false;
  Drag(grip, {MoveTo(TPoint{grip.X - 5, grip.Y}), MoveTo(TPoint{grip.X - 20, grip.Y}),
              Check([&] {
                sliding = top->GetKeepDragIndex();
                cursor = wm::GetCursor();
              }),
              MoveTo(TPoint{dock.Left + 6, grip.Y}), ReleaseAt(TPoint{dock.Left + 6, grip.Y})});
  EXPECT_TRUE(sliding);
  EXPECT_EQ(cursor, crSizeWE);
  EXPECT_EQ(b->GetCurrentDock(), top);
  EXPECT_EQ(b->EffectiveDockRow(), 0);
  EXPECT_EQ(a->EffectiveDockRow(), 0);
  EXPECT_LT(a->GetLeft(), b->GetLeft());

  // Slide mode ended with that drag: another window dragged through the top
  // dock is not held there, it floats where it is released.
  EXPECT_FALSE(top->GetKeepDragIndex());
  const TPoint middle = Middle();
  Drag(Grip(), {MoveTo(OverTopDock()), Check([&] { EXPECT_EQ(bar->GetCurrentDock(), top); }),
                MoveTo(middle), ReleaseAt(middle)});
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(top->GetToolbarCount(), 2);
}

// ---- handlers that free what the loop holds ----

std::function<bool()> Do(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}

TEST_F(DragLoopTest, FreeingADropDockEndsTheDrag) {
  bool capturedAfter = true;
  const TPoint middle = Middle();
  Drag(Grip(), {MoveTo(middle), Do([&] {
                  delete left;
                  left = nullptr;
                }),
                Check([&] { capturedAfter = wm::GetCapture() != NoWindow; }),
                MoveTo(TPoint{middle.X + 30, middle.Y}), ReleaseAt(TPoint{middle.X + 30, middle.Y})});
  // The loop ended at once, with the bar where the smooth drag had put it.
  EXPECT_FALSE(capturedAfter);
  EXPECT_TRUE(bar->Floating());
  EXPECT_TRUE(PtInRect(WindowRect(bar->FloatingParent()->Handle()), middle));
  EXPECT_EQ(top->GetDragWindow(), nullptr);
}

TEST_F(DragLoopTest, FreeingTheWindowEndsTheDrag) {
  // Dragged by the grip (the frame's press) and by its body (the control's
  // own mouse-down handling, which touches the window after the loop).
  for (const bool byGrip : {true, false}) {
    SCOPED_TRACE(byGrip ? "grip" : "body");
    if (!bar) {
      bar = new TFixedBar(form.get());
      bar->SetCurrentDock(top);
      Pump();
    }
    bool capturedAfter = true;
    const TPoint overLeft = OverLeftDock();
    const TPoint from = byGrip ? Grip() : Centre(WindowRect(bar->Handle()));
    Drag(from, {MoveTo(Middle()), Check([&] { EXPECT_TRUE(bar->Floating()); }), Do([&] {
                  delete bar;
                  bar = nullptr;
                }),
                Check([&] { capturedAfter = wm::GetCapture() != NoWindow; }), MoveTo(overLeft),
                ReleaseAt(overLeft)});
    EXPECT_EQ(bar, nullptr);
    EXPECT_FALSE(capturedAfter);
    EXPECT_EQ(top->GetDragWindow(), nullptr);
    EXPECT_FALSE(top->GetKeepDragIndex());
    EXPECT_EQ(top->GetToolbarCount(), 0);
    EXPECT_EQ(left->GetToolbarCount(), 0);
    EXPECT_EQ(ppTBFloatingWindowCount(), 0);
  }
}

// Outline drags draw on the desktop DC; here a white bitmap of the screen.
struct OutlineDragTest : DragLoopTest {
  TBitmap screen;
  TDC* desktop = nullptr;
  Integer opened = 0;
  TppTBDesktopDCSource previous;

  OutlineDragTest() {
    screen.SetPixelFormat(pf32bit);
    screen.SetSize(1024, 768);
    previous = ppTBSetDesktopDCSource([this] {
      ++opened;
      auto dc = std::make_unique<TDC>(screen);
      desktop = dc.get();
      return dc;
    });
    bar->SetSmoothDrag(false);
  }
  ~OutlineDragTest() override { ppTBSetDesktopDCSource(previous); }

  // The bounding box of the pixels that are not white, inside the form's
  // neighbourhood; empty when there are none.
  TRect Drawn() {
    TDC reader(screen);
    TRect box{10000, 10000, -10000, -10000};
    for (Integer y = 40; y < 560; ++y)
      for (Integer x = 40; x < 660; ++x)
        if (reader.GetPixels(x, y) != clWhite) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box.Left > box.Right ? TRect{} : box;
  }
};

TEST_F(OutlineDragTest, OutlineIsDrawnWhileDraggingAndErasedAfter) {
  const TPoint overLeft = OverLeftDock();
  const TPoint middle = Middle();
  TRect overDock, floating;
  const TRect start = WindowRect(bar->Handle());
  Drag(Grip(), {MoveTo(overLeft), Check([&] { overDock = Drawn(); }), MoveTo(middle),
                Check([&] { floating = Drawn(); }), ReleaseAt(middle)});
  EXPECT_EQ(opened, 1);
  // Over the left dock: the vertical shape (20 x 80 plus the docked frame).
  const TPoint frame = bar->DockedFrameFor(left);
  EXPECT_EQ(overDock.Width(), 20 + frame.X);
  EXPECT_EQ(overDock.Height(), 80 + frame.Y);
  EXPECT_TRUE(PtInRect(overDock, overLeft));
  // Away from the docks: the floating shape under the cursor.
  ASSERT_TRUE(bar->Floating());
  const TPoint nc = bar->FloatingParent()->NonClientSize();
  EXPECT_EQ(floating.Width(), 80 + nc.X);
  EXPECT_EQ(floating.Height(), 20 + nc.Y);
  EXPECT_TRUE(PtInRect(floating, middle));
  // The window moved only at the end, to where the outline was.
  EXPECT_EQ(WindowRect(bar->FloatingParent()->Handle()), floating);
  EXPECT_NE(start, floating);
  // Erased: the screen is white again.
  EXPECT_EQ(Drawn(), TRect{});
}

TEST_F(OutlineDragTest, EscapeLeavesTheWindowInPlace) {
  const TRect start = WindowRect(bar->Handle());
  TRect drawn;
  Drag(Grip(), {MoveTo(OverLeftDock()), MoveTo(Middle()), Check([&] { drawn = Drawn(); }), Key(VK_ESCAPE, true)});
  EXPECT_FALSE(IsRectEmpty(drawn));
  EXPECT_EQ(bar->GetCurrentDock(), top);
  EXPECT_EQ(WindowRect(bar->Handle()), start);
  EXPECT_EQ(Drawn(), TRect{});
}

TEST_F(OutlineDragTest, EscapeKeepsTheLastDockOfAFloatingWindow) {
  bar->SetFloatingPosition(TPoint{300, 300});
  bar->SetFloating(true);
  Pump();
  ASSERT_EQ(bar->GetLastDock(), top);
  // Over the left dock when Escape ends the drag: the bar still floats and
  // still belongs to the top dock.
  const TPoint overLeft = OverLeftDock();
  DragCaption({MoveTo(TPoint{overLeft.X + 40, overLeft.Y}), MoveTo(overLeft), Key(VK_ESCAPE, true)});
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(bar->GetLastDock(), top);
}

TEST_F(OutlineDragTest, AMoveWithTheButtonUpCancelsTheDrag) {
  // Ctrl held: the outline starts floating at the first position. The
  // release went elsewhere, so the next move comes with the button up: the
  // drag ends as when the capture is lost, and nothing is dropped.
  const TRect start = WindowRect(bar->Handle());
  const TPoint grip = Grip();
  wm::inject::Mouse(wm::inject::maRelease, TPoint{1000, 740});
  wm::inject::Mouse(wm::inject::maMove, grip);
  wm::inject::KeyDown(VK_CONTROL);
  Pump();
  TRect drawn;
  TScript script({Check([&] { drawn = Drawn(); }), MoveTo(Middle())});
  wm::Post(bar->Handle(), WM_NCLBUTTONDOWN, static_cast<TWParam>(ppHTDragArea), MakeLParam(grip.X, grip.Y));
  testkit::WaitUntil([&] { return script.Finished() && wm::GetCapture() == NoWindow; });
  wm::inject::KeyUp(VK_CONTROL);
  Pump();
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(wm::GetCapture(), NoWindow);
  EXPECT_FALSE(IsRectEmpty(drawn));
  EXPECT_FALSE(bar->Floating());
  EXPECT_EQ(bar->GetCurrentDock(), top);
  EXPECT_EQ(WindowRect(bar->Handle()), start);
  EXPECT_EQ(Drawn(), TRect{});
}

TEST_F(OutlineDragTest, CannotFloatShowsNoOutlineAwayFromDocks) {
  bar->SetDockMode(dmCannotFloat);
  TRect overDock, away;
  Drag(Grip(), {MoveTo(OverLeftDock()), Check([&] { overDock = Drawn(); }), MoveTo(Middle()),
                Check([&] { away = Drawn(); }), ReleaseAt(Middle())});
  EXPECT_FALSE(IsRectEmpty(overDock));
  EXPECT_EQ(away, TRect{});
  EXPECT_EQ(bar->GetCurrentDock(), top);
}

// ---- the sizing loop ----

struct SizeLoopTest : DragLoopTest {
  SizeLoopTest() {
    bar->SetFloatingPosition(TPoint{300, 300});
    bar->SetFloating(true);
    Pump();
  }
  TRect ParentRect() const { return WindowRect(bar->FloatingParent()->Handle()); }
  TPoint RightEdge() const {
    const TRect r = ParentRect();
    return TPoint{r.Right - 1, (r.Top + r.Bottom) / 2};
  }
  // A press on the right edge starts the sizing loop by the right handle.
  void SizeRight(std::vector<std::function<bool()>> steps) { Drag(RightEdge(), std::move(steps)); }
};

TEST_F(SizeLoopTest, RightEdgeFollowsTheCursorWithinTheLimits) {
  ASSERT_TRUE(bar->Floating());
  const TRect start = ParentRect();
  const TPoint p = RightEdge();
  TRect during;
  SizeRight({MoveTo(TPoint{p.X + 30, p.Y + 7}), Check([&] { during = ParentRect(); }),
                        ReleaseAt(TPoint{p.X + 30, p.Y + 7})});
  // Smooth: applied while the mouse moves; only the right edge moved.
  EXPECT_EQ(during, Rect(start.Left, start.Top, start.Right + 30, start.Bottom));
  EXPECT_EQ(ParentRect(), during);
  const TPoint nc = bar->FloatingParent()->NonClientSize();
  EXPECT_EQ(bar->GetWidth(), during.Width() - nc.X);

  // A minimum client width of 50 stops the edge.
  bar->minWidth = 50;
  const TRect now = ParentRect();
  const TPoint q = RightEdge();
  SizeRight({MoveTo(TPoint{q.X - 300, q.Y}), ReleaseAt(TPoint{q.X - 300, q.Y})});
  EXPECT_EQ(ParentRect(), Rect(now.Left, now.Top, now.Left + 50 + nc.X, now.Bottom));
}

TEST_F(SizeLoopTest, FreeingTheWindowEndsTheSizing) {
  const TPoint p = RightEdge();
  bool capturedAfter = true;
  SizeRight({MoveTo(TPoint{p.X + 30, p.Y}), Do([&] {
               delete bar;
               bar = nullptr;
             }),
             Check([&] { capturedAfter = wm::GetCapture() != NoWindow; }), MoveTo(TPoint{p.X + 60, p.Y}),
             ReleaseAt(TPoint{p.X + 60, p.Y})});
  EXPECT_FALSE(capturedAfter);
  EXPECT_EQ(ppTBFloatingWindowCount(), 0);
}

TEST_F(SizeLoopTest, OutlineSizingAppliesOnlyWhenAccepted) {
  TBitmap screen;
  screen.SetPixelFormat(pf32bit);
  screen.SetSize(1024, 768);
  TppTBDesktopDCSource previous = ppTBSetDesktopDCSource([&] { return std::make_unique<TDC>(screen); });
  bar->SetSmoothDrag(false);
  const TRect start = ParentRect();
  const TPoint p = RightEdge();
  TRect during;
  SizeRight({MoveTo(TPoint{p.X + 30, p.Y}), Check([&] { during = ParentRect(); }), Key(VK_ESCAPE, true)});
  EXPECT_EQ(during, start);
  EXPECT_EQ(ParentRect(), start);
  SizeRight({MoveTo(TPoint{p.X + 30, p.Y}), ReleaseAt(TPoint{p.X + 30, p.Y})});
  EXPECT_EQ(ParentRect(), Rect(start.Left, start.Top, start.Right + 30, start.Bottom));
  // The outline is gone.
  TDC reader(screen);
  EXPECT_EQ(reader.GetPixels(start.Right + 29, start.Top + 1), clWhite);
  EXPECT_EQ(reader.GetPixels(start.Left, start.Top), clWhite);
  ppTBSetDesktopDCSource(previous);
}

}  // namespace
