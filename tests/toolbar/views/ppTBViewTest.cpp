// Views: layout geometry (rows, separators, wrapping, margins, chevron
// clipping and its priority order, popup scrolling) and the incremental
// upkeep of the viewer list from the item tree's change notices.
//
// Toolbar entries that show only a 16 x 16 image measure 23 x 22 whatever the
// font, and toolbar separators 6 x 6, so most cases have exact numbers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using tbtest::TStyledItem;

class TSoftSeparator : public TppTBSeparatorItem {
 public:
  // The soft break flag is added to the style the base class set up, so the entry keeps behaving
  // as a separator.
  TSoftSeparator() : TppTBSeparatorItem(nullptr) { SetItemStyle(ItemStyle() + TppTBItemBehaviour{ibSoftBreak}); }
};

// A toolbar view with a chevron item (shown after the container's entries).
class TChevronView : public TppTBView {
 public:
  TChevronView(TppTBCustomItem* root, TppTBCustomItem* chevron)
      : TppTBView(nullptr, nullptr, root, nullptr, true, false, true), chevron_(chevron) {
    // The base constructor runs before chevron_ is set, and a virtual call made there would not
    // reach this class's FindChevronItem. The viewers are therefore rebuilt here, once the chevron
    // item can be found.
    RebuildViewers();
  }
  TppTBCustomItem* FindChevronItem() override { return chevron_; }

 private:
  TppTBCustomItem* chevron_;
};

// Builds a tree from a pattern string and measures the view over it. The items vector records
// entries in creation order, so R(2) and Shown(2) refer to the third entry made, wherever it sits
// in the tree. Unlike in the selection tests, making a view does not lay it out; a test calls
// Layout when its offsets are set.
struct ViewFixture : ::testing::Test {
  TFixedSystemLook look;
  std::unique_ptr<TImageList> images = std::make_unique<TImageList>(nullptr);
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  std::unique_ptr<TppTBCustomItem> chevron = std::make_unique<TppTBCustomItem>(nullptr);
  std::unique_ptr<TppTBView> view;
  std::vector<TppTBCustomItem*> items;

  ViewFixture() { root->SetSubMenuImages(images.get()); }
  ~ViewFixture() override {
    // Root is deleted by hand in this body, so the view has to be released by hand before it. The
    // image list and the chevron item are members and outlive both.
    view.reset();
    delete root;
  }

  TppTBView& MakeView(bool toolbar, TppTBViewAxis axis = vaHorizontal) {
    view = std::make_unique<TppTBView>(nullptr, nullptr, root, nullptr, toolbar, false, true);
    view->SetOrientation(axis);
    return *view;
  }
  TppTBView& MakeChevronView() {
    view = std::make_unique<TChevronView>(root, chevron.get());
    return *view;
  }

  // Entries from a pattern: I image-only button, S separator, s soft
  // separator, P push-to-end button, F full-thickness button.
  void AddPattern(const std::string& pattern, TppTBCustomItem* parent = nullptr) {
    for (char c : pattern) {
      TppTBCustomItem* item = nullptr;
      switch (c) {
        case 'I': item = new TppTBCustomItem(nullptr); break;
        case 'S': item = new TppTBSeparatorItem(nullptr); break;
        case 's': item = new TSoftSeparator(); break;
        case 'P': item = new TStyledItem({ibPushToEnd}); break;
        case 'F': item = new TStyledItem({ibFullThickness}); break;
        // Skips an unknown letter before the null item can be used below.
        default: continue;
      }
      // Separators get an image index too, though their size stays that of a separator. For the
      // buttons, the image without a caption is what gives the fixed 23 x 22.
      item->SetImageIndex(0);
      (parent ? parent : root)->Add(item);
      items.push_back(item);
    }
  }

  TRect R(Integer i) { return view->Find(items[static_cast<size_t>(i)])->BoundsRect(); }
  bool Shown(Integer i) { return view->Find(items[static_cast<size_t>(i)])->GetShow(); }
  // Relayout hands the size back through its argument. It runs at once, whereas other changes
  // leave the view to lay itself out when it is next needed.
  TPoint Layout() {
    TPoint size;
    view->Relayout(size);
    return size;
  }
};

// Turns a rectangle into text, so that expected values read as literals and a hidden entry can be
// written as "-" in the same list.
std::string Str(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom) + ")";
}

// Both kinds of view fall back to the size of one image button rather than to zero.
TEST_F(ViewFixture, AViewWithoutEntriesIsTheMinimumSize) {
  for (bool toolbar : {true, false}) {
    MakeView(toolbar);
    EXPECT_EQ(Layout(), (TPoint{23, 22}));
    EXPECT_EQ(view->BaseSize(), (TPoint{23, 22}));
  }
}

// One table for rows, separators, margins and wrapping: the pattern, the
// orientation, the wrap offset, the rectangles of the shown entries (hidden
// ones as "-") and the size.
TEST_F(ViewFixture, RowGeometry) {
  // With wrap 60, IISII reaches 46 after two buttons, 52 after the separator and 75 after the next
  // button, so the row breaks at the separator, which becomes a strip 60 wide and 6 high. In IIISI
  // the third button already wraps at 69; the separator after it still takes a strip of its own,
  // giving three rows, while a soft one stays inline. Strips add height but are not counted as
  // rows. Floating views add margins of 4 left and right, 2 above and 1 below.
  struct Case {
    const char* name;
    const char* pattern;
    TppTBViewAxis axis;
    Integer wrap;
    std::vector<std::string> rects;
    TPoint size;
    Integer rows;
  } cases[] = {
      {"one row", "ISI", vaHorizontal, 0, {"(0,0,23,22)", "(23,0,29,22)", "(29,0,52,22)"}, {52, 22}, 1},
      {"one column", "ISI", vaVertical, 0, {"(0,0,23,22)", "(0,22,23,28)", "(0,28,23,50)"}, {23, 50}, 1},
      {"stray separators go", "SISSIS", vaHorizontal, 0,
       {"-", "(0,0,23,22)", "(23,0,29,22)", "-", "(29,0,52,22)", "-"}, {52, 22}, 1},
      {"floating margins", "II", vaFloating, 0, {"(4,2,27,24)", "(27,2,50,24)"}, {54, 25}, 1},
      {"wrap", "III", vaHorizontal, 50, {"(0,0,23,22)", "(23,0,46,22)", "(0,22,23,44)"}, {50, 44}, 2},
      {"separator break", "IISII", vaHorizontal, 60,
       {"(0,0,23,22)", "(23,0,46,22)", "(0,22,60,28)", "(0,28,23,50)", "(23,28,46,50)"}, {60, 50}, 2},
      {"separator after an ordinary wrap", "IIISI", vaHorizontal, 60,
       {"(0,0,23,22)", "(23,0,46,22)", "(0,22,23,44)", "(0,44,60,50)", "(0,50,23,72)"}, {60, 72}, 3},
      {"soft separator after an ordinary wrap", "IIIsI", vaHorizontal, 60,
       {"(0,0,23,22)", "(23,0,46,22)", "(0,22,23,44)", "(23,22,29,44)", "(29,22,52,44)"}, {60, 44}, 2},
      {"floating wrap loses the right margin", "III", vaFloating, 54,
       {"(4,2,27,24)", "(27,2,50,24)", "(4,24,27,46)"}, {54, 47}, 2},
      {"vertical wrap grows leftwards", "III", vaVertical, 50,
       {"(23,0,46,22)", "(23,22,46,44)", "(0,0,23,22)"}, {46, 50}, 2},
      {"push to end", "IIIP", vaHorizontal, 80,
       {"(0,0,23,22)", "(23,0,46,22)", "(46,0,69,22)", "(57,22,80,44)"}, {80, 44}, 2},
      {"push to end in a wrapped first row", "IPII", vaHorizontal, 80,
       {"(0,0,23,22)", "(34,0,57,22)", "(57,0,80,22)", "(0,22,23,44)"}, {80, 44}, 2},
      {"no push without room", "IP", vaHorizontal, 0, {"(0,0,23,22)", "(23,0,46,22)"}, {46, 22}, 1},
  };
  for (const Case& c : cases) {
    // The tree is reused between cases. The recorded pointers belong to the entries just cleared,
    // so they are dropped as well before the next pattern is added.
    root->Clear();
    items.clear();
    AddPattern(c.pattern);
    MakeView(true, c.axis);
    // An offset of 0 means no wrapping. It limits the width of horizontal and floating views and
    // the height of vertical ones: at 50, two buttons 22 high fit in a column and the third would
    // reach 66. Entries pushed to the end line up with this limit, so IPII at 80 has 80 - 69 = 11
    // to spare and P moves from 23 to 34.
    view->SetWrapOffset(c.wrap);
    const TPoint size = Layout();
    for (size_t i = 0; i < c.rects.size(); ++i) {
      // Visibility is asked first, because the rectangle of a hidden entry is not part of what the
      // table promises.
      const std::string got = Shown(static_cast<Integer>(i)) ? Str(R(static_cast<Integer>(i))) : "-";
      EXPECT_EQ(got, c.rects[i]) << c.name << " entry " << i;
    }
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(view->LastLayoutRowCount(), c.rows) << c.name;
  }
}

TEST_F(ViewFixture, BaseSizeIsTheOneRowLength) {
  AddPattern("ISII");
  MakeView(true);
  view->SetWrapOffset(50);
  Layout();
  // The row wraps at 50, but the base size ignores that: 23 + 6 + 23 + 23 = 75.
  EXPECT_EQ(view->BaseSize(), (TPoint{75, 22}));
}

TEST_F(ViewFixture, LowerEntriesAreCentredAndFullThicknessOnesSpanTheRow) {
  AddPattern("IF");
  auto* text = new TppTBCustomItem(nullptr);
  text->SetCaption("Text");  // no image: 6 + text height high
  root->Add(text);
  MakeView(true);
  Layout();
  // A one-pixel memory context is enough, since only the metrics of the view's own font are read
  // from it.
  auto dc = TDC::CreateMemoryDC(1, 1);
  dc->GetFont()->Assign(view->GetFont());
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  const Integer textHeight = 6 + tm.tmHeight;
  // The taller kind of entry sets the row height. With a text height of 19 the row is 22 and the
  // text starts at 3 / 2 = 1; with 26 the row is 26 and the image button starts at 2.
  const Integer row = std::max(22, textHeight);
  EXPECT_EQ(R(0).Top, (row - 22) / 2);
  EXPECT_EQ(R(1).Top, 0);
  EXPECT_EQ(R(1).Bottom, row);
  EXPECT_EQ(view->Find(text)->BoundsRect().Top, (row - textHeight) / 2);
}

// ---- chevron clipping ----

TEST_F(ViewFixture, ChevronClipsTheLowestPriorityEntries) {
  AddPattern("IIII");
  MakeChevronView();
  // Four buttons need 92, which exceeds 80, so the chevron is required and 80 - 13 = 67 is left
  // for entries. Three would take 69, so two stay, 46 wide. The chevron sits against the offset,
  // from 67 to 80, and is not part of the reported size.
  view->SetChevronOffset(80);
  view->SetChevronSize(13);
  const TPoint size = Layout();
  // Entries present when the view was built sit in list order: the last go first.
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Shown(1));
  EXPECT_TRUE(view->Find(items[2])->GetClipped());
  EXPECT_TRUE(view->Find(items[3])->GetClipped());
  EXPECT_EQ(view->BaseSize(), (TPoint{46, 22}));
  TppTBItemViewer* cv = view->Find(chevron.get());
  EXPECT_TRUE(cv->GetShow());
  EXPECT_EQ(Str(cv->BoundsRect()), "(67,0,80,22)");
  EXPECT_TRUE(chevron->GetEnabled());
  EXPECT_EQ(size, (TPoint{46, 22}));

  // At 200 the 92 pixels fit and nothing is clipped. The chevron keeps its place at the end, from
  // 187 to 200, but is disabled.
  view->SetChevronOffset(200);
  Layout();
  EXPECT_FALSE(chevron->GetEnabled());
  EXPECT_EQ(Str(view->Find(chevron.get())->BoundsRect()), "(187,0,200,22)");
}

TEST_F(ViewFixture, EntriesAddedLaterHaveTheHighestPriority) {
  MakeChevronView();
  view->SetChevronOffset(80);
  view->SetChevronSize(13);
  // The entries must arrive after the view exists. Each new viewer then goes to the front of the
  // priority list, which leaves the first two added as the lowest. The survivors keep their tree
  // order and close up to the left.
  AddPattern("IIII");
  Layout();
  // The oldest entries are clipped first: the leftmost disappear.
  EXPECT_TRUE(view->Find(items[0])->GetClipped());
  EXPECT_TRUE(view->Find(items[1])->GetClipped());
  EXPECT_EQ(Str(R(2)), "(0,0,23,22)");
  EXPECT_EQ(Str(R(3)), "(23,0,46,22)");
}

TEST_F(ViewFixture, EntriesAddedLaterHaveTheLowestPriorityWhenAsked) {
  MakeChevronView();
  // Has to be set before the entries are added, since it decides which end of the priority list a
  // new viewer joins.
  view->SetNewViewersFirst(false);
  view->SetChevronOffset(80);
  view->SetChevronSize(13);
  AddPattern("IIII");
  Layout();
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Shown(1));
  EXPECT_TRUE(view->Find(items[2])->GetClipped());
  EXPECT_TRUE(view->Find(items[3])->GetClipped());
}

TEST_F(ViewFixture, PromotingAClippedEntryBringsItBack) {
  AddPattern("IIII");
  MakeChevronView();
  view->SetChevronOffset(80);
  view->SetChevronSize(13);
  Layout();
  // The priority order becomes 3, 0, 1, 2, so entries 3 and 0 fill the two places. Priority
  // decides only who stays; positions follow the tree, which puts entry 3 to the right of entry 0.
  // The view is laid out again without a call to Layout here.
  view->PromoteViewer(view->Find(items[3]));
  EXPECT_EQ(view->PriorityList().front(), view->Find(items[3]));
  EXPECT_TRUE(view->ValidPositions());
  EXPECT_EQ(Str(R(0)), "(0,0,23,22)");
  EXPECT_EQ(Str(R(3)), "(23,0,46,22)");
  EXPECT_TRUE(view->Find(items[1])->GetClipped());
  EXPECT_TRUE(view->Find(items[2])->GetClipped());
}

TEST_F(ViewFixture, ATrailingSeparatorIsHiddenNotClipped) {
  AddPattern("ISI");
  MakeChevronView();
  // The full row needs 52, more than 35, which leaves 25 beside the chevron. Clipping the last
  // button leaves the separator at the end of the row, where it is merely hidden, and the first
  // button's 23 fits.
  view->SetChevronOffset(35);
  view->SetChevronSize(10);
  Layout();
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(view->Find(items[1])->GetClipped());
  EXPECT_TRUE(view->Find(items[2])->GetClipped());
  EXPECT_EQ(Str(view->Find(chevron.get())->BoundsRect()), "(25,0,35,22)");
}

TEST_F(ViewFixture, OneEntryAlwaysStays) {
  AddPattern("II");
  MakeChevronView();
  // The offset is smaller than the chevron itself, so the room for entries is negative. The
  // highest-priority entry is kept even then.
  view->SetChevronOffset(5);
  view->SetChevronSize(13);
  Layout();
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(view->Find(items[1])->GetClipped());
}

// ---- popup scrolling ----

struct ScrollFixture : ViewFixture {
  // Ten menu entries 43 pixels high (the 40-pixel images decide the row
  // height, not the font) in a popup limited to 200 pixels.
  ScrollFixture() {
    // Set before the view is made, so the first layout already uses 43-pixel rows: ten entries are
    // 430 high, and the largest scroll offset is 430 - 200 = 230.
    images->SetHeight(40);
    for (char c = 'A'; c <= 'J'; ++c) {
      auto* item = new TppTBCustomItem(nullptr);
      item->SetCaption(std::string(1, c));
      root->Add(item);
      items.push_back(item);
    }
    MakeView(false);
    view->SetMaxHeight(200);
  }
  // Lists the indexes of the entries in view; scrolled-out ones are missing.
  std::vector<Integer> ShownIndexes() {
    std::vector<Integer> out;
    for (Integer i = 0; i < 10; ++i)
      if (Shown(i)) out.push_back(i);
    return out;
  }
};

TEST_F(ScrollFixture, ALongPopupScrollsOneEntryPerStep) {
  EXPECT_EQ(Layout().Y, 200);
  EXPECT_FALSE(view->ShowUpArrow());
  EXPECT_TRUE(view->ShowDownArrow());
  // Entry 3 ends at 172 and fits; entry 4 would end at 215, past the limit of 200, so it is off
  // the edge.
  EXPECT_EQ(ShownIndexes(), (std::vector<Integer>{0, 1, 2, 3}));
  EXPECT_TRUE(view->Find(items[4])->GetOffEdge());

  view->Scroll(true);
  // The step is as long as it takes to show entry 4 in full: its bottom moves from 215 to 181,
  // leaving 19 pixels for the down arrow. Entry 1 would now start at 9, under the up arrow, so the
  // first one shown is entry 2 at 86 - 34 = 52.
  EXPECT_EQ(view->ScrollOffset(), 34);
  EXPECT_TRUE(view->ShowUpArrow());
  EXPECT_TRUE(view->ShowDownArrow());
  EXPECT_EQ(ShownIndexes(), (std::vector<Integer>{2, 3, 4}));
  // The right edge is taken from the entry itself because the width depends on the font.
  EXPECT_EQ(Str(R(4)), Str(Rect(0, 138, R(4).Right, 181)));

  // The count of 20 is only a stop for the case that the down arrow never goes away; ten entries
  // need fewer steps.
  for (int i = 0; i < 20 && view->ShowDownArrow(); ++i) view->Scroll(true);
  EXPECT_EQ(view->ScrollOffset(), 230);
  EXPECT_TRUE(view->ShowUpArrow());
  EXPECT_FALSE(view->ShowDownArrow());
  EXPECT_EQ(R(9).Bottom, 200);
  EXPECT_TRUE(Shown(9));

  view->Scroll(false);
  EXPECT_LT(view->ScrollOffset(), 230);
  EXPECT_TRUE(view->ShowDownArrow());
}

TEST_F(ScrollFixture, KeysReachScrolledOutEntries) {
  Layout();
  view->Select(view->Find(items[0]), false);
  // SelectNext walks on into entries that are off the edge and scrolls each newly selected one
  // into view, so after five steps entry 5 is selected and shown.
  for (int i = 0; i < 5; ++i) view->SelectNext(true);
  EXPECT_EQ(view->Selected(), view->Find(items[5]));
  EXPECT_TRUE(Shown(5));
  EXPECT_GT(view->ScrollOffset(), 0);
  Word key = VK_HOME;
  view->KeyDown(key, {});
  EXPECT_EQ(view->Selected(), view->Find(items[0]));
  EXPECT_TRUE(Shown(0));
  EXPECT_EQ(view->ScrollOffset(), 0);
  // KeyDown clears a handled key, so the variable needs a new value before each call.
  key = VK_END;
  view->KeyDown(key, {});
  EXPECT_TRUE(Shown(9));
  EXPECT_EQ(view->ScrollOffset(), 230);
}

// Caption widths depend on the font, so the checks compare the entries with each other instead of
// with fixed numbers.
TEST_F(ViewFixture, PopupEntriesShareTheWidestWidth) {
  auto* a = new TppTBCustomItem(nullptr);
  a->SetCaption("A");
  auto* b = new TppTBCustomItem(nullptr);
  b->SetCaption("A much longer caption");
  root->Add(a);
  root->Add(b);
  MakeView(false);
  const TPoint size = Layout();
  EXPECT_EQ(view->Find(a)->BoundsRect().Width(), view->Find(b)->BoundsRect().Width());
  EXPECT_EQ(view->Find(b)->BoundsRect().Top, view->Find(a)->BoundsRect().Bottom);
  EXPECT_EQ(size.X, view->Find(b)->BoundsRect().Right);
}

// ---- incremental upkeep ----

TEST_F(ViewFixture, AddingAnEntryKeepsTheViewersAndTheSelection) {
  AddPattern("II");
  MakeView(true);
  Layout();
  // These pointers are compared after the insertion. Equal pointers show that the existing viewers
  // were kept rather than rebuilt, which is also why the selection can survive.
  TppTBItemViewer* first = view->Find(items[0]);
  TppTBItemViewer* second = view->Find(items[1]);
  view->Select(second, false);
  auto* added = new TppTBCustomItem(nullptr);
  root->Insert(1, added);
  EXPECT_EQ(view->ViewerCount(), 3);
  EXPECT_EQ(view->Viewers(0), first);
  EXPECT_EQ(view->Viewers(1)->Item(), added);
  EXPECT_EQ(view->Viewers(2), second);
  EXPECT_EQ(view->Selected(), second);
  EXPECT_TRUE(view->ValidPositions());  // laid out again once the insertion ended
}

TEST_F(ViewFixture, EmbeddedGroupsShowTheirChildrenInline) {
  AddPattern("I");
  auto* group = new TStyledItem({ibInlineChildren});
  root->Add(group);
  AddPattern("I");
  auto* x = new TppTBCustomItem(nullptr);
  auto* y = new TppTBCustomItem(nullptr);
  // Added after the second button, yet listed before it: viewers follow the tree depth first, not
  // the order of creation.
  group->Add(x);
  group->Add(y);
  MakeView(true);
  // Pairs each viewer's item with its nesting level, read in viewer order.
  auto order = [&] {
    std::vector<std::pair<TppTBCustomItem*, Integer>> out;
    for (Integer i = 0; i < view->ViewerCount(); ++i)
      out.emplace_back(view->Viewers(i)->Item(), view->Viewers(i)->GroupLevel());
    return out;
  };
  using V = std::vector<std::pair<TppTBCustomItem*, Integer>>;
  EXPECT_EQ(order(), (V{{items[0], 0}, {group, 0}, {x, 1}, {y, 1}, {items[1], 0}}));
  view->EnsureLayout();
  // The group has a viewer that marks where its run starts, but that viewer is not shown.
  EXPECT_FALSE(view->Find(group)->GetShow());

  auto* z = new TppTBCustomItem(nullptr);
  group->Add(z);  // after the group's run, before the next top-level entry
  auto* w = new TppTBCustomItem(nullptr);
  group->Insert(0, w);  // before its next sibling
  EXPECT_EQ(order(), (V{{items[0], 0}, {group, 0}, {w, 1}, {x, 1}, {y, 1}, {z, 1}, {items[1], 0}}));

  // Removing the group takes out its own viewer and those of its four children, leaving two of
  // seven. The group is then the test's to delete.
  root->Remove(group);
  EXPECT_EQ(order(), (V{{items[0], 0}, {items[1], 0}}));
  delete group;
}

TEST_F(ViewFixture, RepaintsKeepPositionsAndRelayoutsDropThem) {
  AddPattern("II");
  MakeView(true);
  Layout();
  // Without the bracket the view would lay itself out again after the caption change, and the
  // dropped positions could not be seen.
  view->BeginUpdate();  // hold the lazy layout to see what each change does
  items[0]->SetChecked(true);
  EXPECT_TRUE(view->ValidPositions());
  // A check mark leaves the sizes alone and needs only a repaint, but a new caption changes the
  // entry's width, so positions are dropped.
  items[0]->SetCaption("Text");
  EXPECT_FALSE(view->ValidPositions());
  view->EndUpdate();
  EXPECT_TRUE(view->ValidPositions());
}

TEST_F(ViewFixture, AnUpdateBracketDefersTheLayout) {
  MakeView(true);
  Layout();
  view->BeginUpdate();
  AddPattern("III");
  EXPECT_FALSE(view->ValidPositions());
  view->EndUpdate();
  EXPECT_TRUE(view->ValidPositions());
  // Two buttons of 23 come before the third, so it starts at 46 without an explicit Layout after
  // the bracket closes.
  EXPECT_EQ(Str(R(2)), "(46,0,69,22)");
}

TEST_F(ViewFixture, LinkedItemsAreShownInstead) {
  AddPattern("I");
  auto* other = new TppTBRootItem(nullptr);
  auto* linked = new TppTBCustomItem(nullptr);
  other->Add(linked);
  MakeView(true);
  // The view is still built over root, but its container becomes the linked item, whose entries
  // replace root's own until the link is removed.
  root->SetLinkSubitems(other);
  EXPECT_EQ(view->Container(), other);
  // An assertion that ends the test, since the next line would otherwise index a viewer that is
  // not there.
  ASSERT_EQ(view->ViewerCount(), 1);
  EXPECT_EQ(view->Viewers(0)->Item(), linked);
  root->SetLinkSubitems(nullptr);
  EXPECT_EQ(view->Viewers(0)->Item(), items[0]);
  // The view is released before other is deleted, in the same order as the fixture's own teardown.
  view.reset();
  delete other;
}

TEST_F(ViewFixture, FindAnswersAnErrorForItemsWithoutViewer) {
  MakeView(true);
  // Never added to a tree, so the view has no viewer for it. Find answers with an exception, not
  // null, and callers cannot use it to probe for membership.
  TppTBCustomItem stranger(nullptr);
  try {
    view->Find(&stranger);
    FAIL() << "no error";
  } catch (const ETBItemError& e) {
    EXPECT_STREQ(e.what(), "An item viewer associated the specified item could not be found");
  }
}


TEST_F(ViewFixture, AFreedParentItemLeavesAnEmptyView) {
  AddPattern("II");
  MakeView(true);
  Layout();
  root->Free();
  // The item is gone after Free, and the fixture's destructor deletes root; with null that delete
  // does nothing.
  root = nullptr;
  EXPECT_EQ(view->ParentItem(), nullptr);
  EXPECT_EQ(view->Container(), nullptr);
  EXPECT_EQ(view->ViewerCount(), 0);
  // The view outlives its parent item and can still be laid out, falling back to the minimum size.
  EXPECT_EQ(Layout(), (TPoint{23, 22}));
}

}  // namespace
