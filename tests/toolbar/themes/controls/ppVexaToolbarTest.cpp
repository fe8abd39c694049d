// The themed toolbar and dock: their answers to the view-kind and colour
// queries, the colour a toolbar paints with, the dock's background showing
// through a docked toolbar, snapping of a floating toolbar to the work
// area, and a theme switch that re-measures and repaints every control
// with the new theme.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "tests/toolbar/themes/VexaRecordingTheme.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/controls/ppVexaToolbar.h"
#include "toolbar/themes/ppVexaNexus.h"

using namespace tbtest;
using namespace vexatest;

namespace {

// Fixture that puts real toolbars and docks under two recording themes, RecA and RecB. Configs()
// holds what each theme answers, by name, and Paints() collects the drawing calls made through
// them; both are shared by all tests here, so SetUp clears them. Controls from NewDock and
// NewToolbar are owned by the form, so a test may drop its pointer or delete a control early. Most
// paint checks follow the same path: set Configs, build the controls, Pump, clear Paints, trigger
// a repaint, Pump and read the records.
class VexaToolbarTest : public TFormTest {
 protected:
  // The view colours are set before RecA becomes current, so whatever asks the theme from then on
  // gets them. Paints is cleared last, which leaves out anything recorded while the themes were
  // being set up.
  void SetUp() override {
    TFormTest::SetUp();
    StartWithRecordingThemes();
    Configs().clear();
    Configs()["RecA"].ViewColor = 0x00C08040;
    Configs()["RecB"].ViewColor = 0x00102030;
    ppSetCurrentTheme("RecA");
    Paints().clear();
  }
  // The form goes first, taking its controls along while the recording theme is still current;
  // only then does the theme return to Default for whatever test runs next.
  void TearDown() override {
    form.reset();
    Pump();
    ppSetCurrentTheme("Default");
    TFormTest::TearDown();
  }
  TppVexaDock* NewDock() {
    auto* dock = new TppVexaDock(form.get());
    dock->SetPosition(dpTop);
    dock->SetParent(form.get());
    return dock;
  }
  // The toolbar comes back without a parent or dock, so nothing shows until the caller places it.
  // Pass 0 buttons when a test adds its own items.
  TppVexaToolbar* NewToolbar(Integer buttons = 2) {
    auto* tb = new TppVexaToolbar(form.get());
    tb->SetHideWhenInactive(false);
    for (Integer i = 0; i < buttons; ++i) {
      auto* item = new TppVexaItem(form.get());
      item->SetCaption("Item" + std::to_string(i));
      tb->Items()->Add(item);
    }
    return tb;
  }
  // The last background painted with exactly these view flags.
  const TPaint* LastBackground(Cardinal flags) {
    // The result points into Paints(), so use it before the list is cleared or more painting is
    // recorded. It stays null when no background had exactly these flags.
    const TPaint* found = nullptr;
    for (const TPaint& p : Paints())
      if (p.Op == "Background" && p.Flags == flags) found = &p;
    return found;
  }
};

TEST_F(VexaToolbarTest, ViewKindAnswers) {
  enum Place { Embedded, Docked, Floating };
  // Comparing the rows shows how the answer is put together: 0x400 comes with resizable, 0x800
  // with floating, and a menu bar ends in 2 instead of 1. 0x200 comes with itDisable in both
  // places tried, and with itAuto only when embedded: the resizable itAuto toolbar gives 0x1601
  // embedded but 0x1401 docked.
  struct Case {
    Place place;
    TppVexaItemTransparency transparency;
    bool resizable;
    bool menuBar;
    Cardinal expected;
  } cases[] = {
      {Embedded, itAuto, true, false, 0x1601},   {Embedded, itEnable, false, false, 0x1001},
      {Embedded, itDisable, false, false, 0x1201}, {Docked, itAuto, true, false, 0x1401},
      {Docked, itDisable, false, false, 0x1201},  {Docked, itAuto, false, true, 0x1002},
      {Floating, itAuto, true, false, 0x1C01},   {Floating, itEnable, false, false, 0x1801},
  };
  TppVexaDock* dock = NewDock();
  for (const Case& c : cases) {
    TppVexaToolbar* tb = NewToolbar();
    tb->SetItemTransparency(c.transparency);
    tb->SetResizable(c.resizable);
    tb->SetMenuBar(c.menuBar);
    if (c.place == Embedded) tb->SetParent(form.get());
    if (c.place == Docked) tb->SetCurrentDock(dock);
    if (c.place == Floating) {
      tb->SetParent(form.get());
      tb->SetFloating(true);
    }
    Pump();
    EXPECT_EQ(ppControlViewFlags(tb), c.expected) << c.place << " " << c.transparency << " " << c.resizable;
    // Each round removes its toolbar, so the one dock shared by all rows never holds more than the
    // toolbar under test.
    delete tb;
  }
}

TEST_F(VexaToolbarTest, PaintColorFollowsColorParentAndTheme) {
  form->SetColor(0x00204080);
  TppVexaToolbar* embedded = NewToolbar();
  embedded->SetParent(form.get());
  TppVexaDock* dock = NewDock();
  TppVexaToolbar* docked = NewToolbar();
  docked->SetCurrentDock(dock);
  Pump();
  // The property itself stays clNone; the colour actually painted with is worked out separately
  // and is what ppWindowBackColor reports below.
  EXPECT_EQ(embedded->GetColor(), clNone);
  EXPECT_FALSE(embedded->GetDblClickUndock());
  EXPECT_EQ(ppWindowBackColor(embedded), 0x00204080);  // the parent's colour, through the colour query
  EXPECT_EQ(ppWindowBackColor(docked), 0x00C08040);    // the theme's colour for a docked toolbar
  EXPECT_EQ(ppWindowBackColor(dock), 0x00204080);      // a dock without colour: its parent's
  form->SetColor(0x00FF0000);
  EXPECT_EQ(ppWindowBackColor(embedded), 0x00FF0000);  // follows the parent's new colour
  docked->SetColor(0x00123456);
  EXPECT_EQ(ppWindowBackColor(docked), 0x00123456);
  // An own colour wins over the theme's, so it has to be taken back before the switch or
  // 0x00123456 would still be the answer. No Pump follows the switch, so the new colour must be
  // there as soon as ppSetCurrentTheme returns.
  docked->SetColor(clNone);
  ppSetCurrentTheme("RecB");
  EXPECT_EQ(ppWindowBackColor(docked), 0x00102030);  // recomputed after the switch
}

TEST_F(VexaToolbarTest, AThemeSwitchRemeasuresAndRepaintsEveryControlWithTheNewTheme) {
  Configs()["RecA"].DockBackground = true;
  Configs()["RecB"].DockBackground = true;
  // Only RecB's setting is changed, so that the switch has a measurable effect: 5 here must make
  // the two-button toolbar 10 pixels wider.
  Configs()["RecB"].ExtraMargin = 5;
  TppVexaToolbar* embedded = NewToolbar();
  embedded->SetParent(form.get());
  embedded->SetTop(150);
  TppVexaDock* dock = NewDock();
  TppVexaToolbar* docked = NewToolbar();
  docked->SetCurrentDock(dock);
  Pump();
  const Integer embeddedWidth = embedded->GetWidth();
  // The flags tell the two toolbars apart in the records: 0x1601 is the embedded one, 0x1401 the
  // docked one, as in ViewKindAnswers.
  ASSERT_NE(LastBackground(0x1601), nullptr);
  ASSERT_EQ(LastBackground(0x1601)->Theme, "RecA");

  // Cleared before the switch, so that the loop below can demand RecB of every record; a single
  // control still painting with RecA fails it.
  Paints().clear();
  ppSetCurrentTheme("RecB");
  Pump();
  EXPECT_EQ(embedded->GetWidth(), embeddedWidth + 10);
  bool dockPainted = false, borderPainted = false;
  for (const TPaint& p : Paints()) {
    EXPECT_EQ(p.Theme, "RecB") << p.Op;
    dockPainted = dockPainted || p.Op == "Dock";
    borderPainted = borderPainted || (p.Op == "ToolbarBorder" && p.Flags == 0x1401);
  }
  EXPECT_TRUE(dockPainted);
  EXPECT_TRUE(borderPainted);
  ASSERT_NE(LastBackground(0x1601), nullptr);
  ASSERT_NE(LastBackground(0x1401), nullptr);
}

// The toolbar is transparent only when three things hold together: the theme paints docks, it does
// not have toolbars hide that background, and the toolbar has no colour of its own. Each of the
// last three rows breaks one of them.
TEST_F(VexaToolbarTest, ADockedToolbarShowsTheThemedDockThroughItsBackground) {
  struct Case {
    bool dockBackground, toolbarHidesIt;
    TColor color;
    bool transparent;
  } cases[] = {{true, false, clNone, true},
               {true, true, clNone, false},
               {false, false, clNone, false},
               {true, false, 0x00336699, false}};
  for (const Case& c : cases) {
    Configs()["RecA"].DockBackground = c.dockBackground;
    Configs()["RecA"].ToolbarHidesDockBackground = c.toolbarHidesIt;
    TppVexaDock* dock = NewDock();
    TppVexaToolbar* tb = NewToolbar();
    tb->SetColor(c.color);
    tb->SetCurrentDock(dock);
    Pump();
    Paints().clear();
    tb->Invalidate();
    Pump();
    const TPaint* bg = LastBackground(0x1401);
    ASSERT_NE(bg, nullptr) << c.dockBackground << c.toolbarHidesIt;
    EXPECT_EQ(bg->Transparent, c.transparent) << c.dockBackground << c.toolbarHidesIt << c.color;
    // The colour is handed to the theme in the transparent case too, so it is checked in every
    // row.
    EXPECT_EQ(bg->Color, c.color == clNone ? 0x00C08040 : c.color);
    // The dock's client rectangle in the toolbar's client coordinates.
    const TPoint o = dock->ScreenToClient(tb->ClientToScreen(TPoint{0, 0}));
    // With the toolbar's client origin at (12, 3) in a dock of 300 x 26, the area is (-12, -3,
    // 288, 23). Given this rectangle, the theme can line up the dock's picture with the dock
    // around the toolbar.
    EXPECT_EQ(bg->DockArea, Rect(-o.X, -o.Y, dock->GetClientWidth() - o.X, dock->GetClientHeight() - o.Y));
    // The dock seen through the toolbar is recorded as a "Dock" call of its own. Matching its
    // DockArea ties the call to this toolbar's coordinates.
    bool dockThroughToolbar = false;
    for (const TPaint& p : Paints())
      if (p.Op == "Dock" && p.DockArea == bg->DockArea) dockThroughToolbar = true;
    EXPECT_EQ(dockThroughToolbar, c.transparent);
    delete tb;
    delete dock;
  }
}

// The function gets everything as arguments, so no form is needed. The gap counts on both sides of
// an edge: in the bottom row 655 + 50 = 705 lies 5 beyond 700 and is pulled back to 650. The
// comparison is strict, which is why a distance of 0 switches snapping off.
TEST(VexaSnapTest, FloatingPositionsSnapToTheNearWorkAreaEdges) {
  const TRect work = Rect(0, 0, 1000, 700);
  const TSize size{100, 50};
  struct Case {
    TPoint pos;
    Integer distance;
    TPoint expected;
  } cases[] = {
      {{893, 300}, 10, {900, 300}},   // 7 from the right edge
      {{890, 300}, 10, {890, 300}},   // 10 away: not nearer than the distance
      {{400, 655}, 10, {400, 650}},   // bottom
      {{-6, 3}, 10, {0, 0}},          // left and top
      {{893, 655}, 0, {893, 655}},    // no snapping
      {{-4, 300}, 1000, {0, 0}},      // every edge is near: left and top come last and win
  };
  for (const Case& c : cases) {
    const TPoint p = ppVexaSnapPosition(c.pos, size, work, c.distance);
    EXPECT_EQ(p.X, c.expected.X) << c.pos.X << "," << c.pos.Y;
    EXPECT_EQ(p.Y, c.expected.Y) << c.pos.X << "," << c.pos.Y;
  }
}

TEST_F(VexaToolbarTest, AFloatingToolbarSnapsWhenMovedButNotWhenResized) {
  TppVexaToolbar* tb = NewToolbar();
  tb->SetParent(form.get());
  // A negative distance is stored as 0.
  tb->SetSnapDistance(-3);
  EXPECT_EQ(tb->GetSnapDistance(), 0);
  tb->SetSnapDistance(10);
  tb->SetFloatingPosition(TPoint{150, 150});
  tb->SetFloating(true);
  Pump();
  auto* parent = dynamic_cast<TppVexaFloatingWindowParent*>(tb->FloatingParent());
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetSnapDistance(), 10);
  const TRect work = ppMonitorRectForRect(parent->BoundsRect(), true);
  const Integer w = parent->GetWidth(), h = parent->GetHeight();
  // Same size, so this is a move. The right edge lands 7 short of the work area, within the
  // distance of 10, and is pulled onto it.
  parent->SetBounds(work.Right - w - 7, 200, w, h);
  EXPECT_EQ(parent->GetLeft() + parent->GetWidth(), work.Right);
  // The right edge is again 7 short, since the 20 taken off the left are added to the width. With
  // a right border at 1000 and w = 120, left is 853 and the edge 993. Because the width changes,
  // left must stay 853; snapping would shift the edge that is being dragged.
  parent->SetBounds(work.Right - w - 7 - 20, 200, w + 20, h);
  EXPECT_EQ(parent->GetLeft(), work.Right - w - 27);
}

// UsesThemeBackground and HasBackground agree in every row, but they do not say who paints: in the
// last row both are true and the theme is still not asked to draw the dock.
TEST_F(VexaToolbarTest, TheDockPaintsThroughTheThemeOnlyWithoutColourAndBackground) {
  struct Case {
    TColor color;
    bool useParent;
    bool themePaintsDocks;
    bool usesTheme, hasBackground, dockPainted;
  } cases[] = {{clNone, false, true, true, true, true},
               {clNone, false, false, false, false, false},
               {0x00336699, false, true, false, false, false},
               {clNone, true, true, true, true, false}};  // the parent's background wins
  for (const Case& c : cases) {
    Configs()["RecA"].DockBackground = c.themePaintsDocks;
    TppVexaDock* dock = NewDock();
    dock->SetColor(c.color);
    dock->SetUseParentBackground(c.useParent);
    NewToolbar()->SetCurrentDock(dock);  // an empty dock has no height
    Pump();
    Paints().clear();
    dock->Invalidate();
    Pump();
    EXPECT_EQ(dock->UsesThemeBackground(), c.usesTheme) << c.color << c.useParent << c.themePaintsDocks;
    EXPECT_EQ(dock->HasBackground(), c.hasBackground) << c.color << c.useParent << c.themePaintsDocks;
    bool painted = false;
    for (const TPaint& p : Paints())
      if (p.Op == "Dock") {
        painted = true;
        EXPECT_EQ(p.Flags, 1u);  // the top dock's position code
      }
    EXPECT_EQ(painted, c.dockPainted) << c.color << c.useParent << c.themePaintsDocks;
    // The toolbar was docked without keeping its pointer, so the dock is asked for it; it is freed
    // before the dock.
    delete dock->GetToolbar(0);
    delete dock;
  }
}

TEST_F(VexaToolbarTest, TheFloatingFrameIsThemedAndItsCloseButtonLightsUp) {
  TppVexaToolbar* tb = NewToolbar();
  tb->SetParent(form.get());
  tb->SetCaption("Tools");
  tb->SetFloatingPosition(TPoint{150, 150});
  tb->SetFloating(true);
  Pump();
  auto* parent = dynamic_cast<TppVexaFloatingWindowParent*>(tb->FloatingParent());
  ASSERT_NE(parent, nullptr);
  // The record's Op carries the caption after the prefix, so only the start of the string is
  // compared. Like LastBackground, the result points into Paints() and is looked up afresh for
  // each check.
  auto lastFrame = [] {
    const TPaint* found = nullptr;
    for (const TPaint& p : Paints())
      if (p.Op.rfind("FloatingBorder:", 0) == 0) found = &p;
    return found;
  };
  ASSERT_NE(lastFrame(), nullptr);
  EXPECT_EQ(lastFrame()->Op, "FloatingBorder:Tools");
  EXPECT_EQ(lastFrame()->Flags, 0x1C01u);
  // In a floating border's record, Color holds the state of the close button, not a colour.
  EXPECT_EQ(lastFrame()->Color, static_cast<TColor>(cbsPresent));
  // The floating border is the theme's.
  TPoint border;
  tb->MeasureFloatingBorder(border);
  TPoint themed;
  ppActiveTheme()->ViewBorderSize(0x1C01, themed);
  EXPECT_EQ(border, themed);

  // With the list empty, the next frame found must come from the mouse message. There is no Pump
  // after it, so the frame has to be redrawn while the message is handled.
  Paints().clear();
  // (The real pointer is elsewhere: the tracking soon reports a leave.)
  parent->Perform(WM_NCMOUSEMOVE, static_cast<TWParam>(ppHTCloseButton), 0);
  EXPECT_TRUE(parent->CloseButtonHot());
  ASSERT_NE(lastFrame(), nullptr);
  EXPECT_EQ(lastFrame()->Color, static_cast<TColor>(cbsPresent | cbsHot));
  parent->Perform(WM_NCMOUSEMOVE, static_cast<TWParam>(ppHTFloatingCaption), 0);
  EXPECT_FALSE(parent->CloseButtonHot());
  parent->Perform(WM_NCMOUSEMOVE, static_cast<TWParam>(ppHTCloseButton), 0);
  parent->Perform(WM_NCMOUSELEAVE, 0, 0);
  EXPECT_FALSE(parent->CloseButtonHot());
}

// A toolbar whose painting frees another toolbar once.
class TFreeingToolbar : public TppVexaToolbar {
 public:
  using TppVexaToolbar::TppVexaToolbar;
  // The toolbar to free during the next paint; null when there is none.
  TppVexaToolbar* Victim = nullptr;

 protected:
  // Victim is cleared before the delete, so a paint set off by the deletion finds null and cannot
  // free the same toolbar twice.
  void Paint(TDC& DC) override {
    if (Victim) {
      TppVexaToolbar* v = Victim;
      Victim = nullptr;
      delete v;
    }
    TppVexaToolbar::Paint(DC);
  }
};

TEST_F(VexaToolbarTest, ADockResizeSurvivesAToolbarFreedWhileItRepaints) {
  Configs()["RecA"].DockBackground = true;
  TppVexaDock* dock = NewDock();
  auto* first = new TFreeingToolbar(form.get());
  first->SetHideWhenInactive(false);
  first->Items()->Add(new TppVexaItem(form.get()));
  first->SetCurrentDock(dock);
  TppVexaToolbar* second = NewToolbar();
  second->SetCurrentDock(dock);
  second->SetDockPos(200);
  Pump();
  ASSERT_EQ(dock->GetToolbarCount(), 2);
  ASSERT_TRUE(dock->HasBackground());
  // Armed only after the first Pump, so that the initial painting does not use it up and the
  // toolbar is freed by the repaint after the resize.
  first->Victim = second;
  EXPECT_NO_THROW(form->SetClientWidth(350));
  Pump();
  // Shows that the first toolbar really painted and freed the other; without this the test could
  // pass with nothing having happened.
  EXPECT_EQ(first->Victim, nullptr);
  EXPECT_EQ(dock->GetToolbarCount(), 1);
}

TEST_F(VexaToolbarTest, ASubmenuOfAToolbarButtonGetsItsOpenerForTheBorder) {
  TppVexaToolbar* tb = NewToolbar(0);
  auto* file = new TppVexaSubmenuItem(form.get());
  file->SetCaption("File");
  auto* open = new TppVexaItem(form.get());
  open->SetCaption("Open");
  file->Add(open);
  tb->Items()->Add(file);
  tb->SetParent(form.get());
  tb->SetTop(60);
  Pump();
  const TRect b = tb->View()->Find(file)->BoundsRect();
  const TPoint opener = tb->ClientToScreen(TPoint{b.Left, b.Top});
  TRect popupBounds;
  // An open menu runs its own message loop, so the checks on the popup are made from a script
  // while that loop is running. The step answers false until the popup is there, to be tried
  // again.
  TScript script({
      [&] {
        // Looks 5 pixels below the opener's bottom edge, where its submenu is expected to open.
        TppTBPopupWindow* w = PopupAt(TPoint{opener.X + 5, opener.Y + b.Height() + 5});
        if (!w || !dynamic_cast<TppVexaPopupWindow*>(w)) return false;
        // Copied now, because the popup is gone by the time the expected rectangle is worked out.
        popupBounds = w->BoundsRect();
        // Clearing here makes the border found later the one drawn by the WM_NCPAINT below, which
        // gets the window's DC as its parameter.
        Paints().clear();
        auto dc = wm::GetWindowDC(w->Handle());
        w->Perform(WM_NCPAINT, reinterpret_cast<TWParam>(dc.get()), 0);
        // Losing the capture ends the menu loop.
        wm::ReleaseCapture();
        return true;
      },
  });
  wm::inject::Click(TPoint{opener.X + b.Width() / 2, opener.Y + b.Height() / 2});
  testkit::WaitUntil([&] { return script.Finished() || script.TimedOut(); });
  EXPECT_FALSE(script.TimedOut());
  const TPaint* border = nullptr;
  for (const TPaint& p : Paints())
    if (p.Op == "PopupBorder") border = &p;
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->Flags, 0x2001u);
  // The opener in the popup's window coordinates: just above its top edge.
  const TRect expected = Rect(opener.X - popupBounds.Left, opener.Y - popupBounds.Top,
                              opener.X - popupBounds.Left + b.Width(), opener.Y - popupBounds.Top + b.Height());
  // A popup border's record keeps the opener's rectangle in DockArea. With an opener 22 high at
  // (100, 60) and the popup at (100, 82), it runs from -22 to 0 vertically, so its bottom touches
  // the popup's top edge.
  EXPECT_EQ(border->DockArea, expected);
  EXPECT_EQ(expected.Bottom, 0);
}

TEST_F(VexaToolbarTest, TheDockStreamsOnlyWhatDiffersFromItsThemedDefaults) {
  // The reader creates components from the class name in the stream, so the class must be
  // registered before ReadComponent.
  RegisterClass(TppVexaDock::StaticClass());
  struct Case {
    TColor color;
    bool useParent;
    const char* present;
    const char* absent;
  } cases[] = {{clNone, true, "UseParentBackground = True", "Color"},
               {0x00336699, false, "Color = ", "UseParentBackground"}};
  for (const Case& c : cases) {
    TComponentPtr<TForm> source(new TForm(nullptr));
    source->SetName("Source");
    auto* dock = new TppVexaDock(source.get());
    dock->SetName("Dock1");
    dock->SetParent(source.get());
    dock->SetColor(c.color);
    dock->SetUseParentBackground(c.useParent);
    TMemoryStream binary, text;
    WriteComponent(binary, source.get());
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
    // Starts at the dock, so that properties written for the form, such as a colour, cannot upset
    // the search for absent names.
    const std::string dockPart = dfm.substr(dfm.find("Dock1"));
    EXPECT_NE(dockPart.find(c.present), std::string::npos) << c.present << "\n" << dfm;
    EXPECT_EQ(dockPart.find(c.absent), std::string::npos) << c.absent << "\n" << dfm;
    TComponentPtr<TForm> copy(new TForm(nullptr));
    // Converting to text has moved the stream to its end, so it is rewound again before reading.
    binary.SetPosition(0);
    ReadComponent(binary, copy.get());
    auto* read = dynamic_cast<TppVexaDock*>(copy->FindComponent("Dock1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetColor(), c.color);
    EXPECT_EQ(read->GetUseParentBackground(), c.useParent);
  }
}

TEST_F(VexaToolbarTest, TheToolbarStreamsItsOwnDefaultsAndSettings) {
  RegisterClass(TppVexaToolbar::StaticClass());
  TComponentPtr<TForm> source(new TForm(nullptr));
  source->SetName("Source");
  auto* plain = new TppVexaToolbar(source.get());
  plain->SetName("Plain");
  plain->SetParent(source.get());
  auto* set = new TppVexaToolbar(source.get());
  set->SetName("Set");
  set->SetParent(source.get());
  set->SetSnapDistance(10);
  set->SetItemTransparency(itDisable);
  set->SetDblClickUndock(true);
  TMemoryStream binary, text;
  WriteComponent(binary, source.get());
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  // The text between the two names belongs to the first toolbar. This relies on Plain being
  // created, and so written, before Set; the colon keeps "Set:" from matching inside a property
  // name.
  const std::string plainPart = dfm.substr(dfm.find("Plain"), dfm.find("Set:") - dfm.find("Plain"));
  const std::string setPart = dfm.substr(dfm.find("Set:"));
  for (const char* absent : {"Color", "DblClickUndock", "SnapDistance", "ItemTransparency", "DockPos"})
    EXPECT_EQ(plainPart.find(absent), std::string::npos) << absent << "\n" << dfm;
  for (const char* present : {"SnapDistance = 10", "ItemTransparency = itDisable", "DblClickUndock = True"})
    EXPECT_NE(setPart.find(present), std::string::npos) << present << "\n" << dfm;
  TComponentPtr<TForm> copy(new TForm(nullptr));
  binary.SetPosition(0);
  ReadComponent(binary, copy.get());
  auto* read = dynamic_cast<TppVexaToolbar*>(copy->FindComponent("Set"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetSnapDistance(), 10);
  EXPECT_EQ(read->GetItemTransparency(), itDisable);
  EXPECT_TRUE(read->GetDblClickUndock());
  EXPECT_EQ(read->GetColor(), clNone);
}

}  // namespace
