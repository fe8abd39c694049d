// The toolbar's view, the chevron item and viewer, the measurement routines
// and the floating shapes of a toolbar, checked with a stand-in toolbar.
//
// Toolbar entries that show only a 16 x 16 image measure 23 x 22 whatever the
// font, so the cases have exact numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/toolbars/ppTBToolbarView.h"

namespace {

// The toolbar as its view sees it.
struct TFakeHost : IppTBToolbarViewHost {
  TppTBCustomItem* chevron = nullptr;
  Integer shrinkLimit = 0;
  Integer clears = 0;
  TPoint minimum;
  Integer lock = 0;
  Integer lockWhenSized = -1;
  TPoint sized;
  TPoint sizedBase;
  Integer sizedCount = 0;

  TppTBCustomItem* ToolbarChevronItem() override { return chevron; }
  TFont* ToolbarFont() override { return nullptr; }
  void ToolbarClearShrinkLimit() override {
    shrinkLimit = 0;
    ++clears;
  }
  void ToolbarMinimumLayoutSize(TPoint& Size) override { Size = minimum; }
  void ToolbarLockLayout(bool Lock) override { lock += Lock ? 1 : -1; }
  void ToolbarContentSized(TPoint BaseSize, Integer Width, Integer Height) override {
    lockWhenSized = lock;
    sizedBase = BaseSize;
    sized = TPoint{Width, Height};
    ++sizedCount;
  }
};

struct ToolbarViewFixture : ::testing::Test {
  TFixedSystemLook look;
  std::unique_ptr<TImageList> images = std::make_unique<TImageList>(nullptr);
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  TppTBChevronItem* chevron = new TppTBChevronItem(nullptr);
  TFakeHost host;
  std::unique_ptr<TppTBToolbarView> view;
  std::vector<TppTBCustomItem*> items;

  ToolbarViewFixture() {
    root->SetSubMenuImages(images.get());
    chevron->SetLinkSubitems(root);
    host.chevron = chevron;
  }
  ~ToolbarViewFixture() override {
    view.reset();
    delete chevron;
    delete root;
  }
  void AddButtons(Integer n) {
    for (Integer i = 0; i < n; ++i) {
      auto* item = new TppTBCustomItem(nullptr);
      item->SetImageIndex(0);
      item->SetCaption("B" + std::to_string(i));
      root->Add(item);
      items.push_back(item);
    }
  }
  TppTBToolbarView& MakeView(bool priority = true) {
    view = std::make_unique<TppTBToolbarView>(nullptr, &host, root, nullptr, priority);
    chevron->SetClippedView(view.get());
    return *view;
  }
  TppTBItemViewer* ChevronViewer() { return view->Find(chevron); }
};

TEST_F(ToolbarViewFixture, TheChevronItemStartsWithItsHintAndOpensItsPopupByHandOnly) {
  EXPECT_EQ(chevron->GetHint(), "More Buttons|");
  EXPECT_EQ(chevron->GetCaption(), "More Buttons");
  EXPECT_TRUE(chevron->ItemStyle().Contains(ibOpensSubmenu));
  EXPECT_TRUE(chevron->ItemStyle().Contains(ibManualOpen));
  struct Case {
    const char* hint;
    const char* caption;
  } cases[] = {{"Mehr|Weitere Schaltflächen", "Mehr"}, {"A&B|x", "A&&B"}, {"No bar", "No bar"}, {"", ""}};
  for (const Case& c : cases) {
    chevron->SetChevronHint(c.hint);
    EXPECT_EQ(chevron->GetHint(), c.hint);
    EXPECT_EQ(chevron->GetCaption(), c.caption) << c.hint;
  }
}

TEST_F(ToolbarViewFixture, TheChevronHasItsOwnViewerAfterTheItems) {
  AddButtons(2);
  MakeView();
  ASSERT_EQ(view->ViewerCount(), 3);
  EXPECT_EQ(view->Viewers(2)->Item(), chevron);
  EXPECT_EQ(view->TrailingCount(), 1);
  EXPECT_NE(dynamic_cast<TppTBChevronItemViewer*>(view->Viewers(2)), nullptr);
  EXPECT_EQ(chevron->ClippedItemsView(), view.get());
}

// The length the dock granted holds for one arrangement only: every layout
// and every stale mark forgets it before anything else.
TEST_F(ToolbarViewFixture, LayoutAndStaleMarksClearTheGrantedLength) {
  AddButtons(2);
  MakeView();
  host.shrinkLimit = 40;
  view->MarkLayoutStale();
  EXPECT_EQ(host.shrinkLimit, 0);
  host.shrinkLimit = 40;
  TPoint size;
  view->Relayout(size);
  EXPECT_EQ(host.shrinkLimit, 0);
  EXPECT_EQ(size, (TPoint{46, 22}));
}

TEST_F(ToolbarViewFixture, TheToolbarLearnsItsSizeUnderTheLayoutLockAndNotBelowItsMinimum) {
  AddButtons(2);
  MakeView();
  host.minimum = TPoint{80, 30};
  TPoint size;
  view->Relayout(size);
  EXPECT_EQ(host.lockWhenSized, 1);
  EXPECT_EQ(host.lock, 0);
  EXPECT_EQ(host.sized, (TPoint{80, 30}));
  EXPECT_EQ(host.sizedBase, (TPoint{46, 22}));
  EXPECT_EQ(size, (TPoint{80, 30}));
}

// Chevron offsets: the items that fit stay, the chevron (12 long) follows
// them and is enabled only when something was clipped.
TEST_F(ToolbarViewFixture, ChevronClippingByTheChevronOffset) {
  struct Case {
    Integer offset;
    Integer shown;
    bool chevronShown;
    Integer chevronLeft;
    bool chevronEnabled;
  } cases[] = {
      {0, 4, false, 0, false},     // no chevron offset: no clipping, no chevron
      {92, 4, true, 92, false},    // everything fits: chevron after the end, disabled
      {91, 3, true, 79, true},     // one item too long: the last goes
      {60, 2, true, 48, true},     // 48 left for items: two of them
      {10, 1, true, 23, true},     // at least one item always stays
  };
  AddButtons(4);
  MakeView(false);
  for (const Case& c : cases) {
    view->SetChevronSize(ppTBChevronSize);
    view->SetChevronOffset(c.offset);
    TPoint size;
    view->Relayout(size);
    Integer shown = 0;
    for (TppTBCustomItem* it : items) shown += view->Find(it)->GetShow() ? 1 : 0;
    EXPECT_EQ(shown, c.shown) << c.offset;
    EXPECT_EQ(ChevronViewer()->GetShow(), c.chevronShown) << c.offset;
    if (c.chevronShown) {
      EXPECT_EQ(ChevronViewer()->BoundsRect().Left, c.chevronLeft) << c.offset;
      EXPECT_EQ(ChevronViewer()->BoundsRect().Width(), ppTBChevronSize) << c.offset;
      EXPECT_EQ(chevron->GetEnabled(), c.chevronEnabled) << c.offset;
    }
  }
}

// Rows of a measurement, without touching the viewers.
TEST_F(ToolbarViewFixture, MeasuringCountsRowsAndLeavesTheViewersAlone) {
  struct Case {
    TppTBViewAxis axis;
    Integer wrap;
    TPoint size;
    Integer rows;
  } cases[] = {
      {vaFloating, 0, {100, 25}, 1},  {vaFloating, 100, {100, 25}, 1}, {vaFloating, 99, {77, 47}, 2},
      {vaFloating, 54, {54, 47}, 2},  {vaFloating, 53, {31, 91}, 4},   {vaHorizontal, 0, {92, 22}, 1},
      {vaHorizontal, 50, {50, 44}, 2}, {vaVertical, 50, {46, 50}, 2},
  };
  AddButtons(4);
  MakeView();
  TPoint size;
  view->Relayout(size);
  const TRect before = view->Find(items[3])->BoundsRect();
  for (const Case& c : cases) {
    EXPECT_EQ(view->LayOutRows(c.axis, c.wrap, 0, ppTBChevronSize), c.size) << c.wrap;
    EXPECT_EQ(view->LastRowCount(), c.rows) << c.wrap;
  }
  EXPECT_EQ(view->Find(items[3])->BoundsRect(), before);
}

TEST(ToolbarMeasure, WrapAndChevronLengths) {
  EXPECT_EQ(ppTBOrientationForDockType(ppDockTypeNone), vaHorizontal);
  EXPECT_EQ(ppTBOrientationForDockType(ppDockTypeHorizontal), vaHorizontal);
  EXPECT_EQ(ppTBOrientationForDockType(ppDockTypeVertical), vaVertical);
  EXPECT_EQ(ppTBOrientationForDockType(ppDockTypeFloating), vaFloating);
  // mode, has dock, dock client length, frame length, float wrap width -> wrap length
  EXPECT_EQ(ppTBWrapLength(tbsmWrap, true, 300, 10, 77), 290);
  EXPECT_EQ(ppTBWrapLength(tbsmChevron, true, 300, 10, 77), 0);
  EXPECT_EQ(ppTBWrapLength(tbsmNone, true, 300, 10, 77), 0);
  EXPECT_EQ(ppTBWrapLength(tbsmChevron, false, 300, 10, 77), 77);
  // mode, in the current dock, shrink limit, frame length -> chevron offset
  EXPECT_EQ(ppTBChevronLength(tbsmChevron, true, 100, 10), 90);
  EXPECT_EQ(ppTBChevronLength(tbsmChevron, true, 5, 10), 0);
  EXPECT_EQ(ppTBChevronLength(tbsmChevron, false, 100, 10), 0);
  EXPECT_EQ(ppTBChevronLength(tbsmWrap, true, 100, 10), 0);
  EXPECT_EQ(ppTBMinimumLength(23, 10), 45);
  EXPECT_EQ(ppTBMinimumLength(0, 10), 22);
}

// One shape per row count, each the narrowest width that gives it.
TEST_F(ToolbarViewFixture, FloatingShapesOfFourButtons) {
  AddButtons(4);
  MakeView();
  std::vector<Integer> asked;
  auto shapes = ppTBCollectFloatingSizes(8, [&](Integer w) {
    asked.push_back(w);
    TppTBFloatingShape s;
    s.Size = view->LayOutRows(vaFloating, w, 0, ppTBChevronSize);
    s.Rows = view->LastRowCount();
    return s;
  });
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), 0);
  EXPECT_EQ(shapes, (std::vector<TPoint>{{100, 25}, {54, 47}, {31, 91}}));
}

// A stand-in measure: width w gives ceil(90 / w) rows of 20.
TEST(ToolbarMeasure, FloatingShapesStopAtTheMinimumWidth) {
  auto measure = [](Integer w) {
    TppTBFloatingShape s;
    if (w == 0) w = 90;
    const Integer perRow = std::max<Integer>(1, w / 30);
    s.Rows = (3 + perRow - 1) / perRow;
    s.Size = TPoint{std::min<Integer>(3, perRow) * 30, 20 * s.Rows};
    return s;
  };
  EXPECT_EQ(ppTBCollectFloatingSizes(0, measure), (std::vector<TPoint>{{90, 20}, {60, 40}, {30, 60}}));
  EXPECT_EQ(ppTBCollectFloatingSizes(45, measure), (std::vector<TPoint>{{90, 20}, {60, 40}}));
}

// Sizing by an edge jumps between the shapes; near the starting size it stays.
TEST(ToolbarFloatingSizer, SnapsToShapes) {
  // Outer sizes of the shapes of four buttons plus a frame of 3 around.
  const std::vector<TPoint> shapes{{106, 31}, {60, 53}, {37, 97}};
  const TRect start = Bounds(200, 100, 106, 31);
  struct Case {
    const char* name;
    Integer handle;
    TPoint cursor;
    TRect rect;
    Integer wrap;
    bool changed;
  } cases[] = {
      {"right, within the threshold", 1, {95, 10}, start, 0, false},
      {"right, narrower", 1, {80, 10}, Bounds(200, 100, 60, 53), 54, true},
      {"right, narrowest when nothing fits", 1, {5, 10}, Bounds(200, 100, 37, 97), 31, true},
      {"right, wider than all", 1, {300, 10}, start, 0, false},
      {"left edge moves", 0, {40, 10}, Rect(246, 100, 306, 153), 54, true},
      {"bottom, taller", 5, {50, 45}, Bounds(200, 100, 60, 53), 54, true},
      {"bottom, the next shape must be taller than wanted", 5, {50, 60}, Bounds(200, 100, 37, 97), 31, true},
      {"bottom, tallest when growing past all", 5, {50, 400}, Bounds(200, 100, 37, 97), 31, true},
      {"top edge moves", 2, {50, -70}, Rect(200, 34, 237, 131), 31, true},
  };
  for (const Case& c : cases) {
    TppTBFloatingSizer sizer(c.handle, shapes, start, 3);
    TRect r;
    EXPECT_EQ(sizer.Track(r, start, c.cursor), c.changed) << c.name;
    EXPECT_EQ(r, c.rect) << c.name;
    EXPECT_EQ(sizer.CandidateWrapWidth(), c.wrap) << c.name;
  }
}

TEST(ToolbarFloatingSizer, TheThresholdShrinksNearNeighbouringShapes) {
  const TRect start = Bounds(0, 0, 100, 30);
  EXPECT_EQ(TppTBFloatingSizer(1, {{100, 30}, {60, 50}}, start, 3).SnapThreshold(), 12);
  EXPECT_EQ(TppTBFloatingSizer(1, {{100, 30}, {95, 50}}, start, 3).SnapThreshold(), 4);
  EXPECT_EQ(TppTBFloatingSizer(1, {{100, 30}, {100, 50}}, start, 3).SnapThreshold(), 0);
  // Not one of the shapes: the full threshold.
  EXPECT_EQ(TppTBFloatingSizer(1, {{120, 30}, {95, 50}}, start, 3).SnapThreshold(), 12);
}

// The snap applies after a track that changed nothing or on a turn, not
// while the edge keeps moving the same way.
TEST(ToolbarFloatingSizer, TheSnapOnlyAfterAStillTrackOrATurn) {
  const std::vector<TPoint> shapes{{106, 31}, {60, 53}, {37, 97}};
  const TRect start = Bounds(0, 0, 106, 31);
  TppTBFloatingSizer sizer(1, shapes, start, 3);
  TRect r;
  EXPECT_TRUE(sizer.Track(r, start, {80, 0}));
  EXPECT_EQ(r.Width(), 60);
  // Still shrinking: 100 is no longer pulled back to 106.
  EXPECT_TRUE(sizer.Track(r, start, {100, 0}));
  EXPECT_EQ(r.Width(), 60);
  // A turn (growing) snaps again: 110 lies within 106 + 12.
  EXPECT_FALSE(sizer.Track(r, start, {110, 0}));
  EXPECT_EQ(r.Width(), 106);
}

TEST_F(ToolbarViewFixture, ChevronPaintsItsGlyphInTheButtonTextColour) {
  AddButtons(4);
  MakeView(false);
  view->SetChevronSize(ppTBChevronSize);
  view->SetChevronOffset(60);
  TPoint size;
  view->Relayout(size);
  auto dc = TDC::CreateMemoryDC(12, 22);
  dc->FillRect(Rect(0, 0, 12, 22), clBtnFace);
  ChevronViewer()->Paint(*dc, Rect(0, 0, 12, 22), false, false, false);
  // Row 0 of the glyph (CC: bits 0, 1, 4, 5) at (2, 4).
  const TColor text = ColorToRGB(clBtnText);
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(dc->GetPixels(2, 4), text);
  EXPECT_EQ(dc->GetPixels(3, 4), text);
  EXPECT_EQ(dc->GetPixels(4, 4), face);
  EXPECT_EQ(dc->GetPixels(6, 4), text);
  EXPECT_EQ(dc->GetPixels(2, 9), face);  // below the glyph area
  // Pushed: sunken edge and the glyph one pixel further.
  dc->FillRect(Rect(0, 0, 12, 22), clBtnFace);
  ChevronViewer()->Paint(*dc, Rect(0, 0, 12, 22), true, true, false);
  EXPECT_EQ(dc->GetPixels(2, 4), face);
  EXPECT_EQ(dc->GetPixels(3, 5), text);
  EXPECT_EQ(dc->GetPixels(0, 0), ColorToRGB(clBtnShadow));
}

}  // namespace
