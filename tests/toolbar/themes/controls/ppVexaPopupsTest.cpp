// Themed popups: the view kind each popup answers, the separator's sizes,
// a popup opened below a rectangle (flipping above it at the screen's
// bottom) and a popup that repaints after a system colour change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/DC.h"
#include "platform/window/SystemNotices.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "tests/toolbar/themes/VexaRecordingTheme.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/controls/ppVexaPopups.h"

using namespace tbtest;
using namespace vexatest;

namespace {

// Fixture that puts each test on the recording theme RecA. The theme's settings in Configs() and
// the drawing log in Paints() are shared by all tests here, so a test changes the settings, makes
// or paints a popup, and then reads the log. Clearing both beforehand keeps one test's settings
// and paints out of the next.
class VexaPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWithRecordingThemes();
    Configs().clear();
    ppSetCurrentTheme("RecA");
    // Cleared last, so nothing recorded while the theme is being switched counts for the test.
    Paints().clear();
  }
  void TearDown() override {
    // Pumped while the test's theme is still current, before the switch back to Default.
    Pump();
    ppSetCurrentTheme("Default");
  }
};

// The flags depend on the window class as well as on the item: the same plain item gives 0x2001 in
// an ordinary popup and 0x2008 in a chevron popup. An item that is not a themed one falls back to
// the plain value.
TEST_F(VexaPopupsTest, EachPopupAnswersItsViewKindAndAllowsAShadow) {
  auto plain = std::make_unique<TppVexaItem>(nullptr);
  auto toolBox = std::make_unique<TppVexaItem>(nullptr);
  toolBox->SetToolBoxPopup(true);
  auto edit = std::make_unique<TppVexaEditItem>(nullptr);
  auto framework = std::make_unique<TppTBCustomItem>(nullptr);
  struct Case {
    const char* name;
    TppTBCustomItem* item;
    bool chevron;
    Cardinal expected;
  } cases[] = {{"plain", plain.get(), false, 0x2001},
               {"tool box", toolBox.get(), false, 0x2004},
               {"edit", edit.get(), false, 0x2004},
               {"framework item", framework.get(), false, 0x2001},
               {"chevron", plain.get(), true, 0x2008}};
  for (const Case& c : cases) {
    // The window lives for one pass only, so it is gone before the items it was made for, which
    // are declared outside the loop.
    std::unique_ptr<TppVexaPopupWindow> w(c.chevron ? new TppVexaChevronPopupWindow(nullptr, nullptr, c.item, false)
                                                    : new TppVexaPopupWindow(nullptr, nullptr, c.item, false));
    w->View();
    EXPECT_EQ(ppWindowViewFlags(w.get()), c.expected) << c.name;
    EXPECT_TRUE(w->ShadowAllowed()) << c.name;
  }
}

TEST_F(VexaPopupsTest, SeparatorSizes) {
  auto sep = std::make_unique<TppVexaSeparatorItem>(nullptr);
  // A size below -1 is stored as -1, the value that the table below uses for a separator without a
  // size of its own.
  sep->SetSize(-5);
  EXPECT_EQ(sep->GetSize(), -1);
  auto root = std::make_unique<TppVexaRootItem>(nullptr);
  root->Add(sep.get());
  TppTBPopupWindow* w = root->CreatePopup(nullptr, nullptr, false, false, false, TPoint{100, 100}, paLeft);
  // Declared after root and sep, so this holder goes out of scope before either of them.
  TComponentPtr<TppTBPopupWindow> window(w);
  TppTBItemViewer* v = window->View()->Find(sep.get());
  ASSERT_NE(v, nullptr);
  auto dc = TDC::CreateMemoryDC(50, 50);
  Integer frameworkW = -1, frameworkH = -1;
  // Measures the same separator with the framework's own viewer while its size is still -1. The
  // last case compares against this result instead of a fixed number.
  TppTBSeparatorItemViewer(window->View(), sep.get(), 0).CalcSize(*dc, frameworkW, frameworkH);
  struct Case {
    Integer size, themeSize;
    Integer w, h;
  } cases[] = {{0, 5, 0, 0},    // in a menu a set size has no width of its own
               {7, 5, 0, 7},
               {-1, 5, 5, 5},   // the theme's size
               {-1, -1, frameworkW, frameworkH}};  // the theme has none: the framework's
  // One viewer serves all cases, so CalcSize has to take up the new item size and theme size on
  // each call. Width and height start at -1, which shows up in the first three cases if CalcSize
  // leaves them unset.
  for (const Case& c : cases) {
    sep->SetSize(c.size);
    Configs()["RecA"].SeparatorSize = c.themeSize;
    Integer width = -1, height = -1;
    v->CalcSize(*dc, width, height);
    EXPECT_EQ(width, c.w) << c.size << " " << c.themeSize;
    EXPECT_EQ(height, c.h) << c.size << " " << c.themeSize;
  }
  // Size 0 draws nothing.
  sep->SetSize(0);
  Paints().clear();
  v->Paint(*dc, Rect(0, 0, 20, 0), false, false, false);
  EXPECT_TRUE(Paints().empty());
  sep->SetSize(3);
  // The log is not cleared after the size 0 paint, so the count of one covers both calls. It is
  // asserted because entry 0 is read next.
  v->Paint(*dc, Rect(0, 0, 20, 3), false, false, false);
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Op, "SeparatorH");
  // The separator is owned by its unique_ptr, and root is destroyed before it. Taking it out first
  // means root goes away without holding it.
  root->Remove(sep.get());
}

// The popup is never shown here: its bounds are read straight after CreatePopupBelow, so the
// place, the flip and the alignment must be settled by then. With the rectangle 200..220 the
// popup's top is 220, or 219 when flush.
TEST_F(VexaPopupsTest, APopupBelowARectangleFlipsAboveItAtTheBottomOfTheScreen) {
  auto root = std::make_unique<TppVexaRootItem>(nullptr);
  std::vector<std::unique_ptr<TppVexaItem>> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(std::make_unique<TppVexaItem>(nullptr));
    items.back()->SetCaption("Entry " + std::to_string(i));
    root->Add(items.back().get());
  }
  // The low rectangles are measured from this bottom edge so that the flip does not depend on the
  // screen size. With a bottom of 1080 the rectangle spans 1060 to 1078, which leaves 2 pixels
  // below it; the popup then ends at 1060, or at 1061 when flush.
  const TRect monitor = ppMonitorRectForPoint(TPoint{200, 200}, true);
  struct Case {
    const char* name;
    TRect rect;
    TPopupAlignment alignment;
    bool flush;
    bool above;
  } cases[] = {{"room below", Rect(200, 200, 260, 220), paLeft, false, false},
               {"at the bottom", Rect(200, monitor.Bottom - 20, 260, monitor.Bottom - 2), paLeft, false, true},
               {"right aligned", Rect(200, 200, 260, 220), paRight, false, false},
               {"flush below", Rect(200, 200, 260, 220), paLeft, true, false},
               {"flush above", Rect(200, monitor.Bottom - 20, 260, monitor.Bottom - 2), paLeft, true, true}};
  for (const Case& c : cases) {
    // Set before the popup is made, because the position is worked out during creation.
    Configs()["RecA"].PopupFlush = c.flush;
    TComponentPtr<TppTBPopupWindow> w(root->CreatePopupBelow(false, c.rect, c.alignment));
    auto* vexa = dynamic_cast<TppVexaPopupWindow*>(w.get());
    // The themed root has to make a themed window. This is asserted because the pointer is
    // dereferenced next.
    ASSERT_NE(vexa, nullptr) << c.name;
    EXPECT_EQ(vexa->FocusRect, c.rect) << c.name;
    EXPECT_TRUE(IsRectEmpty(root->PopupRect)) << c.name;  // only set while the popup is made
    const TRect b = w->BoundsRect();
    // A theme that places popups flush overlaps the rectangle by a pixel.
    const Integer overlap = c.flush ? 1 : 0;
    if (c.above)
      EXPECT_EQ(b.Bottom, c.rect.Top + overlap) << c.name;
    else
      EXPECT_EQ(b.Top, c.rect.Bottom - overlap) << c.name;
    if (c.alignment == paRight)
      EXPECT_EQ(b.Right, c.rect.Right) << c.name;
    else
      EXPECT_EQ(b.Left, c.rect.Left) << c.name;
    for (auto& item : items) item->SetCaption(item->GetCaption());
  }
  for (auto& item : items) root->Remove(item.get());
}

TEST_F(VexaPopupsTest, AnOpenPopupRepaintsWithTheNewColoursAfterASystemColourChange) {
  auto root = std::make_unique<TppVexaRootItem>(nullptr);
  auto item = std::make_unique<TppVexaItem>(nullptr);
  item->SetCaption("Entry");
  root->Add(item.get());
  TComponentPtr<TppTBPopupWindow> w(root->CreatePopupBelow(false, Rect(200, 200, 260, 220), paLeft));
  w->SetShowing(true);
  Pump();
  // Drops the paints from opening the popup, so that those found below come from the colour
  // change.
  Paints().clear();
  wm::SendSystemNotice(WM_SYSCOLORCHANGE);
  Pump();
  bool background = false, border = false;
  for (const TPaint& p : Paints()) {
    // 0x2001 is the value the first test expects for a plain item's popup; entries with other
    // flags are ignored. The results are or-ed together, so neither the order nor the number of
    // paints matters.
    background = background || (p.Op == "Background" && p.Flags == 0x2001);
    border = border || (p.Op == "PopupBorder" && p.Flags == 0x2001);
  }
  EXPECT_TRUE(background);
  EXPECT_TRUE(border);
  w->SetShowing(false);
  root->Remove(item.get());
}

// The left edges of the shadow's strips.
std::vector<Integer> StripLefts(TShadows* s) {
  std::vector<Integer> lefts;
  // A strip may be null and is then skipped, so the list can hold fewer than six edges. The shadow
  // itself must not be null.
  for (TShadow* strip : {s->VertA(), s->HorzA(), s->VertB(), s->HorzB(), s->VertC(), s->HorzC()})
    if (strip) lefts.push_back(strip->BoundsRect().Left);
  return lefts;
}

bool Contains(const std::vector<Integer>& v, Integer x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Only the two strip kinds give the popup a DropShadow(); with psNone and psSystem it stays null.
// The shadow may arrive some time after creation, hence the wait before the check.
TEST_F(VexaPopupsTest, DrawnShadowsAppearWhenThePopupShowsAndFollowItsMoves) {
  auto root = std::make_unique<TppVexaRootItem>(nullptr);
  auto item = std::make_unique<TppVexaItem>(nullptr);
  item->SetCaption("Entry");
  root->Add(item.get());
  struct Case {
    Integer kind;
    bool shadow;
  } cases[] = {{psNone, false}, {psSystem, false}, {psStripsWithOpener, true}, {psStripsPopupOnly, true}};
  for (const Case& c : cases) {
    Configs()["RecA"].ShadowKind = c.kind;
    TComponentPtr<TppTBPopupWindow> w(root->CreatePopupBelow(false, Rect(200, 200, 260, 220), paLeft));
    auto* popup = static_cast<TppVexaPopupWindow*>(w.get());
    // Without a drawn shadow: a span in which none may come.
    testkit::WaitUntil([&] { return popup->DropShadow() != nullptr; }, c.shadow ? -1 : 500);
    ASSERT_EQ(popup->DropShadow() != nullptr, c.shadow) << c.kind;
    if (c.shadow) {
      // A strip whose left edge equals the popup's right edge is the one lying directly along its
      // right side.
      EXPECT_TRUE(Contains(StripLefts(popup->DropShadow()), w->BoundsRect().Right)) << c.kind;
      const TRect b = w->BoundsRect();
      // The size is kept and only the left edge moves, so a popup whose right edge was 300 must
      // now have a strip starting at 330.
      w->SetBounds(b.Left + 30, b.Top, b.Width(), b.Height());
      Pump();
      ASSERT_NE(popup->DropShadow(), nullptr);
      EXPECT_TRUE(Contains(StripLefts(popup->DropShadow()), b.Right + 30)) << c.kind;
      popup->HideDropShadow();
      // Hiding takes effect at once, with no messages pumped in between.
      EXPECT_EQ(popup->DropShadow(), nullptr);
    }
    w->SetShowing(false);
  }
  root->Remove(item.get());
}

// The border of a popup opened below a rectangle opens towards that
// rectangle on every repaint, not only while the popup is being made.
TEST_F(VexaPopupsTest, APopupBelowARectangleKeepsItsOpenerForTheBorderOnRepaints) {
  auto root = std::make_unique<TppVexaRootItem>(nullptr);
  auto item = std::make_unique<TppVexaItem>(nullptr);
  item->SetCaption("Entry");
  root->Add(item.get());
  const TRect opener = Rect(200, 180, 260, 200);
  TComponentPtr<TppTBPopupWindow> w(root->CreatePopupBelow(false, opener, paLeft));
  w->SetShowing(true);
  Pump();
  Paints().clear();
  // The log is empty at this point. Recalculating the frame and invalidating the window make the
  // border paint again, long after CreatePopupBelow has returned.
  static_cast<TppVexaPopupWindow*>(w.get())->RecalcNonClient();
  w->Invalidate(nullptr, true);
  Pump();
  const TRect b = w->BoundsRect();
  TRect want = opener;
  // The theme gets the opener relative to the popup's top left corner, not in screen coordinates.
  // For a popup at 200, 200 the opener becomes 0, -20, 60, 0, that is, directly above the popup.
  OffsetRect(want, -b.Left, -b.Top);
  bool painted = false;
  // Every border paint has to carry the opener; the flag makes sure that there was at least one.
  for (const TPaint& p : Paints())
    if (p.Op == "PopupBorder") {
      painted = true;
      EXPECT_EQ(p.DockArea, want);
    }
  EXPECT_TRUE(painted);
  w->SetShowing(false);
  root->Remove(item.get());
}

// Records the highlight the chevron is drawn with.
class TChevronRecTheme : public TRecTheme {
 public:
  explicit TChevronRecTheme(std::string name) : TRecTheme(std::move(name)) {}
  void DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) override {
    // Borrows two fields of the paint record: Transparent holds "disabled" and Color holds the
    // highlight. The test below expects one entry per paint, so it relies on the inherited call
    // adding none of its own.
    Paints().push_back({Name(), "Chevron", item.ViewFlags, r, !item.IsEnabled, item.Highlight});
    TRecTheme::DrawChevron(canvas, r, item);
  }
};

// A disabled chevron is highlighted as a disabled selection unless the mouse
// is over it, whether it was selected by the mouse or by the keyboard.
TEST_F(VexaPopupsTest, ADisabledChevronIsHighlightedWhileTheMouseIsNotOverIt) {
  // The registration outlasts the test, so a repeated run in the same process must not register
  // the name again.
  if (!ppIsThemeRegistered("RecChevron")) ppRegisterTheme("RecChevron", ppVexaThemeClassOf<TChevronRecTheme>());
  ppSetCurrentTheme("RecChevron");
  auto root = std::make_unique<TppTBRootItem>(nullptr);
  auto chevron = std::make_unique<TppVexaChevronItem>(nullptr);
  chevron->SetEnabled(false);
  root->Add(chevron.get());
  TWindow window(nullptr);  // no handle: the mouse is never over it
  {
    // The inner scope ends the view before the chevron is removed from root and before the window
    // it refers to is destroyed.
    TppTBView view(nullptr, nullptr, root.get(), &window, true, false, true);
    TppTBItemViewer* v = view.Find(chevron.get());
    ASSERT_NE(dynamic_cast<TppVexaChevronItemViewer*>(v), nullptr);
    auto dc = TDC::CreateMemoryDC(12, 22);
    for (const bool viaMouse : {true, false}) {
      view.Select(v, viaMouse);
      // The precondition of the case: the chevron is selected, yet the mouse does not count as
      // being over it, even when the selection came from the mouse.
      ASSERT_FALSE(view.MouseOverSelected());
      Paints().clear();
      v->Paint(*dc, Rect(0, 0, 12, 22), true, false, false);
      ASSERT_EQ(Paints().size(), 1u);
      EXPECT_TRUE(Paints()[0].Transparent);  // drawn disabled
      EXPECT_EQ(Paints()[0].Color, static_cast<TColor>(hlDisabledSelected)) << viaMouse;
      // Clears the selection so that the second pass selects the chevron afresh.
      view.Select(nullptr, false);
    }
  }
  root->Remove(chevron.get());
}

// Needs no theme, so it does without the fixture. Only the split button style comes and goes with
// the dropdown combo setting; opening a submenu stays in the style throughout.
TEST(VexaItemsStyleTest, SubmenuItemOpensASubmenuAndDropdownComboSplitsIt) {
  TppVexaSubmenuItem item(nullptr);
  EXPECT_TRUE(item.ItemStyle().Contains(ibOpensSubmenu));
  EXPECT_TRUE(item.ItemStyle().Contains(ibSubmenuItem));
  EXPECT_FALSE(item.GetDropdownCombo());
  item.SetDropdownCombo(true);
  EXPECT_TRUE(item.ItemStyle().Contains(ibSplitButton));
  item.SetDropdownCombo(false);
  EXPECT_FALSE(item.ItemStyle().Contains(ibSplitButton));
  EXPECT_TRUE(item.ItemStyle().Contains(ibOpensSubmenu));
}

// A themed menu answers a hint request with the hovered entry's bounds and
// hint text.
TEST_F(VexaPopupsTest, HintRequestAnswersTheHoveredEntry) {
  TppVexaPopupMenu menu(nullptr);
  auto alpha = std::make_unique<TppVexaItem>(nullptr);
  alpha->SetCaption("Alpha");
  alpha->SetHint("Alpha tip");
  menu.Items()->Add(alpha.get());
  TLResult result = 0;
  TRect answered, bounds;
  // Passed in as the hint text, so an answer that leaves the text alone is noticed.
  std::string text = "stale";
  // Popup() below does not return until the menu closes, so these steps run from within its loop.
  // A step that returns false is tried again; one that returns true hands over to the next.
  TScript script({
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        if (!w) return false;
        // From elsewhere first: the pointer may already rest there.
        wm::inject::Mouse(wm::inject::maMove, TPoint{0, 0});
        wm::inject::Mouse(wm::inject::maMove, CentreOf(w, alpha.get()));
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        // Waits until the injected move has selected the entry, since the answer depends on the
        // hovered entry.
        if (!w->View()->Selected()) return false;
        // Taken now, because the popup and its view are gone once the menu has closed.
        bounds = w->View()->Find(alpha.get())->BoundsRect();
        THintInfo info;
        // Starts as the whole client area; the menu has to narrow it to the entry's bounds.
        info.CursorRect = w->ClientRect();
        info.HintStr = text;
        // The request is sent directly, so the test need not wait for a hint to come up by itself.
        result = w->Perform(CM_HINTSHOW, 0, reinterpret_cast<TLParam>(&info));
        answered = info.CursorRect;
        text = info.HintStr;
        // Closes the menu, which lets Popup() return and the checks after it run.
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu.Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_NE(result, 0);
  EXPECT_FALSE(IsRectEmpty(bounds));
  EXPECT_EQ(answered, bounds);
  EXPECT_EQ(text, "Alpha tip");
  menu.Items()->Remove(alpha.get());
}

// The click is injected while the menu is open, but the handler may run only once
// ppPopupMenuAtRect has returned and messages are pumped. The second step looks at the events
// after the click to catch a handler that ran too early.
TEST_F(VexaPopupsTest, APopupMenuOpenedBelowARectangleClicksAfterItsLoop) {
  TppVexaPopupMenu menu(nullptr);
  auto alpha = std::make_unique<TppVexaItem>(nullptr);
  alpha->SetCaption("Alpha");
  std::vector<std::string> events;
  alpha->SetOnClick([&](TObject*) { events.push_back("click Alpha"); });
  menu.Items()->Add(alpha.get());
  const TRect rect = Rect(300, 150, 380, 170);
  bool below = false, clickedDuringLoop = false;
  TScript script({
      [&] {
        // Probes 5 pixels inside the expected popup, at 305, 175 for this rectangle.
        TppTBPopupWindow* w = PopupAt(TPoint{rect.Left + 5, rect.Bottom + 5});
        if (!w) return false;
        below = dynamic_cast<TppVexaPopupWindow*>(w) != nullptr && w->BoundsRect().Top == rect.Bottom;
        wm::inject::Click(CentreOf(w, alpha.get()));
        return true;
      },
      [&] {
        clickedDuringLoop = !events.empty();
        return true;
      },
  });
  ppPopupMenuAtRect(&menu, rect);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(below);
  EXPECT_FALSE(clickedDuringLoop);
  // The rectangle is set only for the opening and must be empty again afterwards, while the popup
  // point keeps the rectangle's lower left corner, 300, 170.
  EXPECT_TRUE(IsRectEmpty(menu.VexaItems()->PopupRect));
  EXPECT_EQ(menu.PopupPoint(), (TPoint{rect.Left, rect.Bottom}));
  // Delivers the pending click; comparing the whole list also shows that it came exactly once.
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"click Alpha"}));
  menu.Items()->Remove(alpha.get());
}

}  // namespace
