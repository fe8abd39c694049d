// The dock's row arrangement, on windows whose measurements are fixed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "toolbar/docks/ppTBDockArrange.h"

// Readable rectangles in failure messages (this file only).
static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// A window with fixed measurements. Squeezed chevron windows measure their
// granted length; squeezed wrapping windows measure it and grow a second row.
class FakeSlot : public TppTBDockSlot {
 public:
  std::string Name;
  // The window's own request, which the arrangement reads. It changes it through the setters only
  // when it commits or when it is limited to one row; otherwise the result goes to EffRow and
  // EffPos.
  Integer Row = 0, Pos = 0;
  bool FullSize = false, Stretch = false, OwnRow = false, Shown = true;
  // Client size, without Frame. The length a window takes along the dock is the sum of both, so 90
  // with a frame of 10 takes 100.
  TSize Natural{100, 22};
  TSize Frame{0, 0};
  Integer MinLength = 0;
  TppTBShrinkMode Kind = tbsmNone;
  // Must match the Vertical of the arrange parameters, because MeasureForPlacement picks its axis
  // by it.
  bool Vertical = false;

  // Written back by the arrangement and read by the checks. A ShrinkLimit of 0 means no limit; the
  // -1 values show that a setter was never called.
  Integer ShrinkLimit = 0, RowCross = -1, EffRow = -1, EffPos = -1;
  TRect Placed;
  bool PlacedRemeasured = false;
  // Call counters: PlaceCount stays 0 for a hidden window, and an unchanged PlacementMeasures
  // proves that a second run did not measure again.
  Integer PlaceCount = 0, PlacementMeasures = 0;

  Integer GetDockRow() const override { return Row; }
  void SetDockRow(Integer v) override { Row = v; }
  Integer GetDockPos() const override { return Pos; }
  void SetDockPos(Integer v) override { Pos = v; }
  bool GetFullSize() const override { return FullSize; }
  bool GetStretch() const override { return Stretch; }
  bool GetOwnRowRequest() const override { return OwnRow; }
  bool IsShown() const override { return Shown; }
  TSize MeasureNaturalSize() override { return Natural; }
  TSize MeasureDockedFrame() override { return Frame; }
  Integer MeasureMinimumLength() override { return MinLength; }
  TppTBShrinkMode ShrinkKind() override { return Kind; }
  // The limit includes the frame, so the frame comes off before the length is returned. A wrapping
  // window also doubles its cross size: natural 300 x 22 with a limit of 200 and no frame along
  // the dock gives 200 x 44. A chevron window keeps its cross size.
  TSize MeasureForPlacement() override {
    ++PlacementMeasures;
    if (ShrinkLimit == 0 || Kind == tbsmNone) return Natural;
    const Integer along = ShrinkLimit - (Vertical ? Frame.cy : Frame.cx);
    const Integer across = (Vertical ? Natural.cx : Natural.cy) * (Kind == tbsmWrap ? 2 : 1);
    return Vertical ? TSize{across, along} : TSize{along, across};
  }
  // Derived from the last placement, so it means something only after PlaceInDock has run. Bounds
  // of 200 x 48 with a frame of 0 x 4 give back the 200 x 44 that was measured.
  TSize CurrentClientSize() override {
    return TSize{Placed.Width() - Frame.cx, Placed.Height() - Frame.cy};
  }
  Integer GetShrinkLimit() const override { return ShrinkLimit; }
  void SetShrinkLimit(Integer v) override { ShrinkLimit = v; }
  void SetRowCrossSize(Integer v) override { RowCross = v; }
  void SetEffectivePlace(Integer row, Integer pos) override {
    EffRow = row;
    EffPos = pos;
  }
  void PlaceInDock(const TRect& bounds, bool remeasured) override {
    Placed = bounds;
    PlacedRemeasured = remeasured;
    ++PlaceCount;
    ShrinkLimit = 0;  // a toolbar's relayout clears it; the dock must restore it
  }
};

// One window of a table case. The cases fill it by position, so a new field belongs at the end,
// with a default. The length runs along the dock; Add supplies the cross size of 22.
struct Win {
  const char* name;
  Integer row, pos, length;
  TppTBShrinkMode kind = tbsmNone;
  Integer minLength = 0;
  bool fullSize = false, stretch = false, ownRow = false, shown = true;
};

// The effective place and the placed length, frame included. For a hidden window only the row is
// compared, so its pos and length are just fillers.
struct Expect {
  Integer row, pos, length;
};

// Also filled by position: a case that sets a late flag must spell out the ones before it, as the
// one-row cases do with nullptr and false.
struct Case {
  const char* what;
  Integer available;
  std::vector<Win> wins;
  std::vector<Expect> expect;  // per window, in the order given
  Integer across;              // sum of row thicknesses (22 + 4 per used row)
  const char* drag = nullptr;
  bool keepDragIndex = false;
  bool limitToOneRow = false;
  bool overfull = false;
};

// Owns the windows and keeps the pointer list the arrangement takes. Both vectors grow together in
// Add; the heap objects stay put when the vectors reallocate, so the returned pointers last as
// long as the Dock.
struct Dock {
  std::vector<std::unique_ptr<FakeSlot>> owned;
  std::vector<TppTBDockSlot*> members;

  FakeSlot* Add(const Win& w, bool vertical = false) {
    auto s = std::make_unique<FakeSlot>();
    s->Name = w.name;
    s->Row = w.row;
    s->Pos = w.pos;
    s->Kind = w.kind;
    s->MinLength = w.minLength;
    s->FullSize = w.fullSize;
    s->Stretch = w.stretch;
    s->OwnRow = w.ownRow;
    s->Shown = w.shown;
    s->Vertical = vertical;
    // The length follows the dock's direction: 100 becomes 100 x 22 in a horizontal dock and 22 x
    // 100 in a vertical one.
    s->Natural = vertical ? TSize{22, w.length} : TSize{w.length, 22};
    // The raw pointer has to be taken before the move in the next line, which leaves s empty.
    members.push_back(s.get());
    owned.push_back(std::move(s));
    return owned.back().get();
  }
  // Answers the first window of that name, or nullptr, which as a DragWindow means that nothing is
  // dragged.
  FakeSlot* Find(const char* name) {
    for (auto& s : owned)
      if (s->Name == name) return s.get();
    return nullptr;
  }
};

TEST(ppTBDockArrange, RowsAndPositions) {
  // All cases are horizontal with empty frames, so placed lengths equal client lengths. In the
  // overlap cases 400 must fit into 300. Without a drag, D gives 60 down to its minimum of 40 and
  // A gives the other 40, leaving 60, 40, 100, 100. With D dragged, A is out of reach: D again
  // gives 60 and C the remaining 40, leaving 100, 40, 100, 60.
  const Case cases[] = {
      {"two fixed windows wrap on the minimum total",
       150,
       {{"A", 0, 0, 100}, {"B", 0, 100, 100}},
       {{0, 0, 100}, {1, 50, 100}},  // the wrapped one keeps its request, within the dock
       52},
      {"two chevron windows stay in one row; the later one shrinks",
       150,
       {{"A", 0, 0, 100, tbsmChevron, 40}, {"B", 0, 100, 100, tbsmChevron, 40}},
       {{0, 0, 100}, {0, 100, 50}},
       26},
      {"a full-size window takes its row alone and first, as long as the dock",
       400,
       {{"A", 0, 0, 100}, {"F", 0, 50, 100, tbsmNone, 0, true}, {"C", 1, 0, 100}},
       {{1, 0, 100}, {0, 0, 400}, {2, 0, 100}},
       78},
      {"a drop's own-row request comes before full size",
       400,
       {{"A", 0, 0, 100}, {"O", 0, 100, 50, tbsmNone, 0, false, false, true}, {"C", 1, 0, 100}},
       {{1, 0, 100}, {0, 100, 50}, {2, 0, 100}},
       78},
      {"a stretching window last in its row reaches the end",
       400,
       {{"A", 0, 0, 100}, {"S", 0, 150, 50, tbsmNone, 0, false, true}},
       {{0, 0, 100}, {0, 100, 300}},
       26},
      {"a stretching window absorbs the next window's gap",
       400,
       {{"S", 0, 0, 50, tbsmNone, 0, false, true}, {"B", 0, 200, 50}},
       {{0, 0, 200}, {0, 200, 50}},
       26},
      {"unused rows close up",
       400,
       {{"A", 0, 0, 100}, {"B", 3, 0, 100}},
       {{0, 0, 100}, {1, 0, 100}},
       52},
      {"a row only hidden windows use keeps its number but takes no space",
       400,
       {{"A", 0, 0, 100}, {"H", 2, 0, 100, tbsmNone, 0, false, false, false, false}, {"B", 5, 0, 100}},
       {{0, 0, 100}, {1, 0, 0}, {2, 0, 100}},
       52},
      {"gaps keep requested positions and give way at the dock's end",
       350,
       {{"A", 0, 10, 100}, {"B", 0, 300, 100}},
       {{0, 10, 100}, {0, 250, 100}},
       26},
      {"a request before the previous window's end is placed after it",
       400,
       {{"A", 0, 0, 100}, {"B", 0, 50, 100}},
       {{0, 0, 100}, {0, 100, 100}},
       26},
      {"a wrap moves the later rows down",
       150,
       {{"A", 0, 0, 100}, {"B", 0, 100, 100}, {"C", 1, 0, 100}},
       {{0, 0, 100}, {1, 50, 100}, {2, 0, 100}},
       78},
      {"one row only: nothing wraps and fixed windows do not shrink",
       150,
       {{"A", 3, 0, 100}, {"B", 1, 100, 100}},
       {{0, 0, 100}, {0, 100, 100}},
       26,
       nullptr,
       false,
       true},
      {"one row only: wrapping windows that share the row do not shrink",
       150,
       {{"A", 0, 0, 100, tbsmWrap, 30}, {"B", 0, 100, 100, tbsmWrap, 30}},
       {{0, 0, 100}, {0, 100, 100}},
       26,
       nullptr,
       false,
       true},
      {"a wrapping window alone in its row shrinks from the end",
       200,
       {{"W", 0, 0, 300, tbsmWrap, 100}},
       {{0, 0, 200}},
       48},
      {"the dragged window sits where it was dropped; earlier ones slide back, later ones stay",
       1000,
       {{"A", 0, 30, 100}, {"D", 0, 120, 50}, {"B", 0, 200, 100}},
       {{0, 20, 100}, {0, 120, 50}, {0, 200, 100}},
       26,
       "D"},
      {"without a drag the same requests keep the first window's place",
       1000,
       {{"A", 0, 30, 100}, {"D", 0, 120, 50}, {"B", 0, 200, 100}},
       {{0, 30, 100}, {0, 130, 50}, {0, 200, 100}},
       26},
      {"a kept drag index overrides the sorted order",
       1000,
       {{"A", 0, 100, 100}, {"D", 0, 0, 100}},
       {{0, 0, 100}, {0, 100, 100}},
       26,
       "D",
       true},
      {"overlap squeezing walks back no further than the dragged window",
       300,
       {{"A", 0, 0, 100, tbsmChevron, 40},
        {"D", 0, 100, 100, tbsmChevron, 40},
        {"B", 0, 110, 100},
        {"C", 0, 120, 100, tbsmChevron, 40}},
       {{0, 0, 100}, {0, 100, 40}, {0, 140, 100}, {0, 240, 60}},
       26,
       "D",
       false,
       false,
       true},
      {"without a drag overlap squeezing reaches back to the row's start",
       300,
       {{"A", 0, 0, 100, tbsmChevron, 40},
        {"D", 0, 100, 100, tbsmChevron, 40},
        {"B", 0, 110, 100},
        {"C", 0, 120, 100, tbsmChevron, 40}},
       {{0, 0, 60}, {0, 60, 40}, {0, 100, 100}, {0, 200, 100}},
       26},
      {"overlap squeezing takes chevron length where the dragged window overlaps",
       250,
       {{"A", 0, 0, 100, tbsmChevron, 40}, {"B", 0, 100, 100, tbsmChevron, 40}, {"C", 0, 150, 100, tbsmChevron, 40}},
       {{0, 0, 100}, {0, 100, 50}, {0, 150, 100}},
       26,
       "C",
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dock dock;
    for (const Win& w : c.wins) dock.Add(w);
    TppTBDockArrangeParams params;
    params.Available = c.available;
    params.LimitToOneRow = c.limitToOneRow;
    params.DragWindow = c.drag ? dock.Find(c.drag) : nullptr;
    params.KeepDragIndex = c.keepDragIndex;
    const TppTBDockArrangeResult result = ppArrangeDockSlots(dock.members, params);
    // An ASSERT, because the loop below indexes expect by the window's number and would run past
    // its end if a case listed fewer results than windows.
    ASSERT_EQ(c.expect.size(), c.wins.size());
    for (size_t i = 0; i < c.wins.size(); ++i) {
      SCOPED_TRACE(c.wins[i].name);
      // Looked up in the order the case lists its windows, not in the sorted order of the
      // arrangement.
      const FakeSlot* s = dock.owned[i].get();
      EXPECT_EQ(s->EffRow, c.expect[i].row);
      // A hidden window still takes part in the row numbering but must never be placed. H asks for
      // row 2 and gets 1, which pushes B to row 2, yet the thickness counts two rows: 2 x 26 = 52.
      if (!s->Shown) {
        EXPECT_EQ(s->PlaceCount, 0);
        continue;
      }
      EXPECT_EQ(s->EffPos, c.expect[i].pos);
      EXPECT_EQ(s->Placed.Left, c.expect[i].pos);
      EXPECT_EQ(s->Placed.Width(), c.expect[i].length);
    }
    EXPECT_EQ(result.Across, c.across);
    // Expected only in the two cases that drag a window in a row too long for the dock; the same
    // overlong row without a drag must answer false.
    EXPECT_EQ(result.DragRowOverfull, c.overfull);
  }
}

TEST(ppTBDockArrange, RowsStackAcrossWithThicknessOfTheirThickestWindow) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    Dock dock;
    FakeSlot* a = dock.Add({"A", 0, 0, 100}, vertical);
    FakeSlot* b = dock.Add({"B", 0, 100, 50}, vertical);
    FakeSlot* c = dock.Add({"C", 1, 0, 80}, vertical);
    (vertical ? b->Natural.cx : b->Natural.cy) = 30;
    TppTBDockArrangeParams params;
    params.Vertical = vertical;
    params.Available = 500;
    const auto result = ppArrangeDockSlots(dock.members, params);
    // Row 0: thickest cross size 30 + 4; row 1: 22 + 4.
    EXPECT_EQ(result.Across, 34 + 26);
    // Each window is told its own cross size, not that of the row: A gets 22 although B makes the
    // row 30 deep.
    EXPECT_EQ(a->RowCross, 22);
    EXPECT_EQ(b->RowCross, 30);
    // The placed bounds do take the row's full thickness, so A is 34 deep as well, and C starts at
    // 34 where the first row ends.
    const TRect wantA = vertical ? Bounds(0, 0, 34, 100) : Bounds(0, 0, 100, 34);
    const TRect wantB = vertical ? Bounds(0, 100, 34, 50) : Bounds(100, 0, 50, 34);
    const TRect wantC = vertical ? Bounds(34, 0, 26, 80) : Bounds(0, 34, 80, 26);
    EXPECT_EQ(a->Placed, wantA);
    EXPECT_EQ(b->Placed, wantB);
    EXPECT_EQ(c->Placed, wantC);
  }
}

TEST(ppTBDockArrange, FrameCountsInTheLengthAlong) {
  Dock dock;
  FakeSlot* a = dock.Add({"A", 0, 0, 90});
  // The 10 counts along the dock, but the 4 does not deepen the row: it is 26 thick here, just as
  // with the empty frames of the table.
  a->Frame = TSize{10, 4};
  FakeSlot* b = dock.Add({"B", 0, 100, 45});
  b->Frame = TSize{10, 4};
  TppTBDockArrangeParams params;
  params.Available = 150;
  ppArrangeDockSlots(dock.members, params);
  // 100 + 55 > 150: the second wraps, keeping its request as far as the dock allows.
  EXPECT_EQ(a->Placed, Bounds(0, 0, 100, 26));
  EXPECT_EQ(b->EffRow, 1);
  // B asked for 100, but its 55 must end at 150, so it moves back to 95.
  EXPECT_EQ(b->Placed, Bounds(95, 26, 55, 26));
}

TEST(ppTBDockArrange, ShrinkLimitRemeasuresOnlyWhenItChanges) {
  Dock dock;
  FakeSlot* a = dock.Add({"A", 0, 0, 100, tbsmChevron, 40});
  FakeSlot* w = dock.Add({"W", 1, 0, 300, tbsmWrap, 100});
  // Needed for the second run: CurrentClientSize takes these 4 off the placed depth of 48 and so
  // returns the measured 44.
  w->Frame = TSize{0, 4};
  TppTBDockArrangeParams params;
  params.Available = 200;

  const auto first = ppArrangeDockSlots(dock.members, params);
  // A fits: no limit, natural size. W gets 200 and wraps into two rows.
  EXPECT_EQ(a->ShrinkLimit, 0);
  EXPECT_FALSE(a->PlacedRemeasured);
  EXPECT_EQ(w->ShrinkLimit, 200);  // restored after the window's own relayout cleared it
  EXPECT_TRUE(w->PlacedRemeasured);
  EXPECT_EQ(w->RowCross, 44);
  EXPECT_EQ(w->Placed, Bounds(0, 26, 200, 48));
  EXPECT_EQ(first.Across, 26 + 48);

  // Same limit again: the wrapped window keeps its current client size.
  const Integer measures = w->PlacementMeasures;
  // The starting point of the second run, set outright so that it does not hang on what the first
  // run left behind.
  w->ShrinkLimit = 200;
  const auto second = ppArrangeDockSlots(dock.members, params);
  // No new measurement, so the 44 below has to come from the current client size.
  EXPECT_EQ(w->PlacementMeasures, measures);
  EXPECT_FALSE(w->PlacedRemeasured);
  EXPECT_EQ(w->RowCross, 44);
  EXPECT_EQ(second.Across, 26 + 48);

  // The dock grows: the limit goes, the window measures its natural size.
  params.Available = 400;
  ppArrangeDockSlots(dock.members, params);
  EXPECT_EQ(w->ShrinkLimit, 0);
  // The limit alone would prove little, since PlaceInDock clears it anyway; this flag shows that
  // the window was really measured again.
  EXPECT_TRUE(w->PlacedRemeasured);
  EXPECT_EQ(w->Placed, Bounds(0, 26, 300, 26));
}

TEST(ppTBDockArrange, CommitTakesEffectivePlacesAndOrder) {
  Dock dock;
  // Added out of order on purpose: sorting by row, then position, has to give A, C, B.
  FakeSlot* b = dock.Add({"B", 2, 100, 100});
  FakeSlot* a = dock.Add({"A", 0, 30, 100});
  FakeSlot* c = dock.Add({"C", 2, 50, 100});
  TppTBDockArrangeParams params;
  params.Available = 400;
  auto result = ppArrangeDockSlots(dock.members, params);
  EXPECT_EQ(b->Row, 2);  // requests untouched without commit
  EXPECT_EQ(b->EffRow, 1);
  params.CommitArrangement = true;
  result = ppArrangeDockSlots(dock.members, params);
  EXPECT_EQ((std::vector<TppTBDockSlot*>{a, c, b}), result.WorkList);
  EXPECT_EQ(b->Row, 1);
  // C takes 50 to 150, so B's request for 100 became 150, and the commit stores that place as the
  // new request.
  EXPECT_EQ(b->Pos, 150);
  EXPECT_EQ(c->Row, 1);
  EXPECT_EQ(c->Pos, 50);
  EXPECT_EQ(a->Row, 0);
  EXPECT_EQ(a->Pos, 30);
}

TEST(ppTBDockArrange, EqualRequestsKeepMemberOrder) {
  // New windows all ask for row 0, position -1: the member order decides.
  Dock dock;
  std::vector<FakeSlot*> slots;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("W" + std::to_string(i));
  // Win only borrows the name's characters; Add copies them into the slot during the call.
  for (const std::string& n : names) slots.push_back(dock.Add({n.c_str(), 0, -1, 10}));
  TppTBDockArrangeParams params;
  params.Available = 1000;
  ppArrangeDockSlots(dock.members, params);
  // The 40 windows need 400 of the 1000, so nothing wraps or shrinks and window i must start at 10
  // * i. A sort that does not keep equal elements in order would show up here.
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i]->EffPos, static_cast<Integer>(i) * 10);
}

TEST(ppTBDockArrange, LimitToOneRowResetsRequestedRows) {
  Dock dock;
  FakeSlot* a = dock.Add({"A", 2, 0, 50});
  FakeSlot* o = dock.Add({"O", 1, 60, 50, tbsmNone, 0, false, false, true});
  TppTBDockArrangeParams params;
  params.Available = 500;
  params.LimitToOneRow = true;
  ppArrangeDockSlots(dock.members, params);
  // The requested rows themselves are overwritten, even though CommitArrangement was not set.
  EXPECT_EQ(a->Row, 0);
  EXPECT_EQ(o->Row, 0);
  EXPECT_EQ(o->EffRow, 0);  // an own-row request is ignored in one row
  // The position request survives: A ends at 50, and the gap of 10 before O is kept.
  EXPECT_EQ(o->EffPos, 60);
}

}  // namespace
