// The toolbar in a form and a dock: its measurement for each placement, the
// chevron driven by the length its dock grants, floating shapes, menu-bar
// mode with keyboard access, shortcut registration, hints and control items.
//
// Entries that show only a 16 x 16 image measure 23 x 22 whatever the font;
// a docked toolbar's frame is 2 on each side plus a drag handle of 6 on the
// leading side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImgList.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/views/ppTBEditItem.h"
#include "toolbar/support/ppTBHook.h"
#include "toolbar/toolbars/ppTBToolbar.h"

using namespace tbtest;

namespace {

class ToolbarTest : public TFormTest {
 protected:
  void TearDown() override {
    form.reset();
    images.reset();
    TFormTest::TearDown();
  }
  // Shortcuts go to the toolbars of the active form: the form is activated
  // (a window shown is not active before the window system says so).
  void ActivateForm() {
    form->Show();
    ASSERT_TRUE(testkit::WaitUntil([this] { return Screen()->ActiveForm() == form.get(); }))
        << "the form did not become active";
  }
  TppTBDock* NewDock(TppTBDockPosition position) {
    auto* dock = new TppTBDock(form.get());
    dock->SetPosition(position);
    dock->SetParent(form.get());
    return dock;
  }
  // Buttons showing an image, or (Captions) their captions "&Aitem", "&Bitem" ...
  TppTBCustomToolbar* NewToolbar(Integer buttons, std::vector<TppTBCustomItem*>* out = nullptr,
                                 bool Captions = false) {
    auto* tb = new TppTBCustomToolbar(form.get());
    tb->SetHideWhenInactive(false);
    tb->SetImages(images.get());
    for (Integer i = 0; i < buttons; ++i) {
      auto* item = new TppTBCustomItem(form.get());
      item->SetImageIndex(Captions ? -1 : 0);
      item->SetCaption("&" + std::string(1, static_cast<char>('A' + i)) + "item");
      item->SetHint("Hint " + std::to_string(i));
      tb->Items()->Add(item);
      if (out) out->push_back(item);
    }
    return tb;
  }
  Integer ShownButtons(TppTBCustomToolbar* tb) {
    Integer n = 0;
    for (Integer i = 0; i < tb->View()->ViewerCount(); ++i) {
      TppTBItemViewer* v = tb->View()->Viewers(i);
      if (v->Item() != tb->ChevronItem() && v->GetShow()) ++n;
    }
    return n;
  }
  bool ChevronShown(TppTBCustomToolbar* tb) { return tb->View()->Find(tb->ChevronItem())->GetShow(); }

  std::unique_ptr<TImageList> images = std::make_unique<TImageList>(nullptr);
};

TEST_F(ToolbarTest, ANewToolbarIs23By22WithItsChevronHint) {
  TComponentPtr<TppTBCustomToolbar> tb(new TppTBCustomToolbar(nullptr));
  EXPECT_EQ(tb->GetWidth(), 23);
  EXPECT_EQ(tb->GetHeight(), 22);
  EXPECT_EQ(tb->GetChevronHint(), "More Buttons|");
  EXPECT_EQ(tb->ChevronItem()->GetCaption(), "More Buttons");
  EXPECT_FALSE(tb->IsChevronHintStored());
  EXPECT_EQ(tb->GetShrinkMode(), tbsmChevron);
  EXPECT_TRUE(tb->GetSystemFont());
  EXPECT_TRUE(tb->GetUpdateActions());
  EXPECT_TRUE(tb->GetChevronMoveItems());
  EXPECT_EQ(tb->GetChevronPriorityForNewItems(), tbcpHighest);
  EXPECT_FALSE(tb->GetMenuBar());
  EXPECT_FALSE(tb->GetProcessShortCuts());
  EXPECT_FALSE(tb->CornerSizing());
  EXPECT_FALSE(tb->ClipCursorWhileSizing());
  EXPECT_EQ(tb->GetColor(), clBtnFace);
  auto* item = new TppTBCustomItem(nullptr);
  tb->Items()->Add(item);
  EXPECT_EQ(item->GetParentComponent(), static_cast<TComponent*>(tb.get()));
  EXPECT_EQ(tb->GetItems(), static_cast<TppTBCustomItem*>(tb->Items()));
  EXPECT_TRUE(tb->View()->UsePriorityList());
}

TEST_F(ToolbarTest, MeasurementForEachPlacement) {
  TppTBDock* top = NewDock(dpTop);
  TppTBDock* left = NewDock(dpLeft);
  TppTBCustomToolbar* tb = NewToolbar(4);
  struct Case {
    const char* name;
    Integer dockType;
    bool floating;
    TppTBDock* dock;
    TPoint size;
  } cases[] = {
      {"on a form", ppDockTypeNone, false, nullptr, {92, 22}},
      {"horizontal dock", ppDockTypeHorizontal, false, top, {92, 22}},
      {"vertical dock", ppDockTypeVertical, false, left, {23, 88}},
      {"floating", ppDockTypeFloating, true, nullptr, {100, 25}},
  };
  for (const Case& c : cases) {
    TPoint size;
    tb->MeasureForPlacement(false, c.dockType, c.floating, c.dock, size);
    EXPECT_EQ(size, c.size) << c.name;
  }
}

// The dock squeezes a chevron toolbar: the chevron appears; when the dock
// grows again every button comes back (the granted length is the dock's,
// not a leftover of the toolbar's own width).
TEST_F(ToolbarTest, TheChevronFollowsTheLengthTheDockGrants) {
  TppTBDock* dock = NewDock(dpTop);
  TppTBCustomToolbar* tb = NewToolbar(4);
  tb->SetCurrentDock(dock);
  Pump();
  EXPECT_EQ(tb->GetWidth(), 92 + 10);
  EXPECT_EQ(tb->GetHeight(), 22 + 4);
  EXPECT_EQ(ShownButtons(tb), 4);

  form->SetClientWidth(80);
  Pump();
  EXPECT_EQ(tb->GetWidth(), 80);
  EXPECT_EQ(ShownButtons(tb), 2);  // 80 - frame 10 - chevron 12 leaves 58
  EXPECT_TRUE(ChevronShown(tb));
  EXPECT_TRUE(tb->ChevronItem()->GetEnabled());
  Integer minimum = 0;
  tb->MeasureMinimumLength(minimum);
  EXPECT_EQ(minimum, 23 + 10 + 12);

  form->SetClientWidth(400);
  Pump();
  EXPECT_EQ(tb->GetWidth(), 102);
  EXPECT_EQ(ShownButtons(tb), 4);
}

TEST_F(ToolbarTest, AWrapToolbarWrapsIntoRowsWhenSqueezed) {
  TppTBDock* dock = NewDock(dpTop);
  TppTBCustomToolbar* tb = NewToolbar(4);
  tb->SetShrinkMode(tbsmWrap);
  tb->SetCurrentDock(dock);
  form->SetClientWidth(60);
  Pump();
  EXPECT_EQ(ShownButtons(tb), 4);
  EXPECT_FALSE(ChevronShown(tb));
  EXPECT_EQ(tb->GetHeight(), 2 * 22 + 4);  // 50 pixels of room: two buttons a row
}

TEST_F(ToolbarTest, FloatingShapesStartWithOneRowWhateverTheCurrentWrapWidth) {
  TppTBCustomToolbar* tb = NewToolbar(4);
  const std::vector<TPoint> expected{{100, 25}, {54, 47}, {31, 91}};
  EXPECT_EQ(tb->GetFloatingSizes(), expected);
  tb->SetFloatWrapWidth(54);
  EXPECT_EQ(tb->GetFloatingSizes(), expected);
  EXPECT_EQ(tb->GetFloatWrapWidth(), 54);
}

TEST_F(ToolbarTest, PlacementDataKeepsTheFloatingWrapWidth) {
  TppTBCustomToolbar* tb = NewToolbar(2);
  tb->SetName("Tools");
  std::vector<std::string> written;
  tb->SetFloatWrapWidth(40);
  tb->SavePlacementData([&](const std::string& n, const std::string& v, Integer value) {
    written.push_back(n + "/" + v + "=" + std::to_string(value));
  });
  EXPECT_EQ(written, (std::vector<std::string>{"Tools/FloatRightX=40"}));
  tb->LoadPlacementData([](const std::string&, const std::string&, Integer def) { return def; });
  EXPECT_EQ(tb->GetFloatWrapWidth(), 0);
}

TEST_F(ToolbarTest, MenuBarModeAndShortCutRegistration) {
  TppTBCustomToolbar* tb = NewToolbar(2);
  const Integer hooks = ppHookClientCount();
  EXPECT_EQ(ppTBShortCutToolbarCount(), 0);
  tb->SetMenuBar(true);
  EXPECT_TRUE(tb->GetFullSize());
  EXPECT_EQ(tb->GetShrinkMode(), tbsmWrap);
  EXPECT_FALSE(tb->GetCloseButton());
  EXPECT_TRUE(tb->GetProcessShortCuts());
  EXPECT_TRUE(tb->View()->GetStyle().Contains(vmMenuBar));
  EXPECT_TRUE(tb->View()->GetStyle().Contains(vmHiddenAccels));
  EXPECT_EQ(ppTBShortCutToolbarCount(), 1);
  EXPECT_TRUE(ppTBShortCutHookInstalled());
  EXPECT_EQ(ppHookClientCount(), hooks + 2);
  tb->SetMenuBar(false);
  EXPECT_FALSE(tb->GetFullSize());
  EXPECT_EQ(tb->GetShrinkMode(), tbsmChevron);
  EXPECT_TRUE(tb->GetCloseButton());
  EXPECT_FALSE(tb->GetProcessShortCuts());
  EXPECT_EQ(ppTBShortCutToolbarCount(), 0);
  EXPECT_FALSE(ppTBShortCutHookInstalled());
  EXPECT_EQ(ppHookClientCount(), hooks);
  // Freed while registered: the registration goes with it.
  tb->SetProcessShortCuts(true);
  EXPECT_EQ(ppTBShortCutToolbarCount(), 1);
  delete tb;
  EXPECT_EQ(ppTBShortCutToolbarCount(), 0);
  EXPECT_FALSE(ppTBShortCutHookInstalled());
}

// Alt+letter on a menu bar: a match runs the item (after the loop), no
// match beeps, except '-', which is left to the system menu.
TEST_F(ToolbarTest, MenuBarKeyboardMenuCommand) {
  TppTBDock* dock = NewDock(dpTop);
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items, true);
  std::vector<std::string> clicks;
  items[1]->SetOnClick([&](TObject*) { clicks.push_back("B"); });
  tb->SetCurrentDock(dock);
  tb->SetMenuBar(true);
  Pump();
  struct Case {
    char32_t key;
    TLResult result;
    Integer beeps;
    std::vector<std::string> clicks;
  } cases[] = {
      {U'b', 1, 0, {"B"}},
      {U'z', 1, 1, {}},
      {U'-', 0, 0, {}},
  };
  for (const Case& c : cases) {
    clicks.clear();
    const Integer beeps = wm::BeepCount();
    const TLResult r = tb->Perform(WM_SYSCOMMAND, SC_KEYMENU, static_cast<TLParam>(c.key));
    Pump();
    EXPECT_EQ(r, c.result) << static_cast<char>(c.key);
    EXPECT_EQ(wm::BeepCount() - beeps, c.beeps) << static_cast<char>(c.key);
    EXPECT_EQ(clicks, c.clicks) << static_cast<char>(c.key);
  }
  // Not a menu bar: the command is not the toolbar's.
  tb->SetMenuBar(false);
  EXPECT_EQ(tb->Perform(WM_SYSCOMMAND, SC_KEYMENU, 'b'), 0);
}

TEST_F(ToolbarTest, AnAcceleratorOpensFromTheKeyboardOnlyWhenItIsTheOnlyMatch) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items, true);
  tb->SetParent(form.get());
  std::vector<std::string> clicks;
  items[0]->SetOnClick([&](TObject*) { clicks.push_back("A"); });
  EXPECT_TRUE(tb->DialogChar(U'a'));
  Pump();
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
  EXPECT_FALSE(tb->DialogChar(U'q'));
  items[0]->SetEnabled(false);
  EXPECT_FALSE(tb->DialogChar(U'a'));
}

TEST_F(ToolbarTest, HintsComeFromTheViewerUnderThePoint) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items);
  tb->SetParent(form.get());
  Pump();
  TRect r;
  std::string text;
  EXPECT_TRUE(tb->HintInfoAt(TPoint{30, 5}, r, text));
  EXPECT_EQ(r, Rect(23, 0, 46, 22));
  EXPECT_EQ(text, tb->View()->Find(items[1])->GetHintText());
  EXPECT_FALSE(tb->HintInfoAt(TPoint{200, 5}, r, text));
  EXPECT_TRUE(text.empty());
  tb->SetShowHint(true);
  EXPECT_TRUE(tb->View()->GetStyle().Contains(vmHintsAlways));
  tb->SetShowHint(false);
  EXPECT_FALSE(tb->View()->GetStyle().Contains(vmHintsAlways));
}

TEST_F(ToolbarTest, ChildControlsGetControlItems) {
  TppTBCustomToolbar* tb = NewToolbar(1);
  tb->SetParent(form.get());
  auto* edit = new TEdit(form.get());
  edit->SetBounds(0, 0, 50, 20);
  edit->SetParent(tb);
  tb->AddMissingControlItems();
  ASSERT_EQ(tb->Items()->Count(), 2);
  auto* ci = dynamic_cast<TppTBControlItem*>(tb->Items()->GetItem(1));
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->GetControl(), edit);
  tb->AddMissingControlItems();
  EXPECT_EQ(tb->Items()->Count(), 2);
  Pump();
  EXPECT_EQ(edit->GetLeft(), 23);
  tb->RemoveControlItemsOf(edit);
  EXPECT_EQ(tb->Items()->Count(), 1);
  EXPECT_EQ(edit->GetParent(), tb);  // the control stays
}

TEST_F(ToolbarTest, APressOnAButtonRunsTheToolbarLoopNotADrag) {
  TppTBDock* dock = NewDock(dpTop);
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items);
  std::vector<std::string> clicks;
  items[0]->SetOnClick([&](TObject*) { clicks.push_back("A"); });
  tb->SetCurrentDock(dock);
  Pump();
  EXPECT_TRUE(tb->HitsChildControl(TPoint{5, 5}));
  const TPoint p = tb->ClientToScreen(TPoint{5, 5});
  wm::inject::Click(p);
  Pump();
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
  EXPECT_EQ(tb->GetCurrentDock(), dock);
}

}  // namespace

namespace {

// Runtime items go to the front of the priority list with tbcpHighest, so
// the oldest are clipped first; with tbcpLowest the newest go first.
TEST_F(ToolbarTest, ChevronPriorityOfNewItems) {
  struct Case {
    TppTBChevronPriorityForNewItems priority;
    std::vector<bool> shown;
  } cases[] = {
      {tbcpHighest, {false, false, true, true}},
      {tbcpLowest, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    TppTBDock* dock = NewDock(dpTop);
    auto* tb = new TppTBCustomToolbar(form.get());
    tb->SetImages(images.get());
    tb->SetChevronPriorityForNewItems(c.priority);
    tb->SetCurrentDock(dock);
    std::vector<TppTBCustomItem*> items;
    for (int i = 0; i < 4; ++i) {
      auto* item = new TppTBCustomItem(form.get());
      item->SetImageIndex(0);
      tb->Items()->Add(item);
      items.push_back(item);
    }
    form->SetClientWidth(80);
    Pump();
    std::vector<bool> shown;
    for (TppTBCustomItem* item : items) shown.push_back(tb->View()->Find(item)->GetShow());
    EXPECT_EQ(shown, c.shown) << c.priority;
    delete tb;
    delete dock;
    form->SetClientWidth(400);
  }
}

// Sizing a floating toolbar by its right edge jumps between its shapes.
TEST_F(ToolbarTest, SizingAFloatingToolbarSnapsToItsShapes) {
  TppTBCustomToolbar* tb = NewToolbar(4);
  tb->SetParent(form.get());
  tb->SetFloatingPosition(TPoint{150, 150});
  tb->SetFloating(true);
  Pump();
  TppTBFloatingWindowParent* parent = tb->FloatingParent();
  ASSERT_NE(parent, nullptr);
  const TRect start = Bounds(parent->GetLeft(), parent->GetTop(), parent->GetWidth(), parent->GetHeight());
  EXPECT_EQ(tb->GetClientWidth(), 100);
  tb->SizingStarted(1);
  ASSERT_NE(tb->Sizer(), nullptr);
  const Integer ncX = parent->GetWidth() - 100;
  struct Case {
    Integer cursorX;  // relative to the parent's left
    Integer width;    // of the parent afterwards
    Integer wrap;
  } cases[] = {{start.Width() - 5, start.Width(), 0}, {70, 54 + ncX, 54}, {40, 31 + ncX, 31}};
  for (const Case& c : cases) {
    wm::inject::Mouse(wm::inject::maMove, TPoint{start.Left + c.cursorX, start.Top + 5});
    Pump();
    // The pointer has moved on before the move is handled: the position of
    // the move being handled counts.
    wm::inject::Mouse(wm::inject::maMove, TPoint{start.Left + 300, start.Top + 5});
    wm::inject::Flush();
    TRect r;
    tb->SizingTrack(r, start);
    EXPECT_EQ(r.Width(), c.width) << c.cursorX;
    EXPECT_EQ(tb->Sizer()->CandidateWrapWidth(), c.wrap) << c.cursorX;
  }
  tb->SizingAccept();
  tb->SizingEnded();
  EXPECT_EQ(tb->Sizer(), nullptr);
  EXPECT_EQ(tb->GetFloatWrapWidth(), 31);
  Pump();
  EXPECT_EQ(tb->GetClientWidth(), 31);
  EXPECT_EQ(tb->GetClientHeight(), 91);
}

TEST_F(ToolbarTest, MovingOverAButtonShowsItsHint) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items);
  tb->SetParent(form.get());
  items[1]->SetOptions(TppTBItemOptions{tboLongHintInMenuOnly});
  Pump();
  struct Case {
    TPoint at;
    std::string hint;
  } cases[] = {{{5, 5}, "Hint 0"}, {{30, 5}, ""}, {{5, 5}, "Hint 0"}};
  for (const Case& c : cases) {
    wm::inject::Mouse(wm::inject::maMove, tb->ClientToScreen(c.at));
    Pump();
    EXPECT_EQ(tb->GetHint(), c.hint) << c.at.X;
  }
  tb->Perform(WM_NCMOUSEMOVE, HTNOWHERE, 0);
  EXPECT_EQ(tb->GetHint(), "");
}

TEST_F(ToolbarTest, AShortCutOfAnItemRunsThroughTheToolbar) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items);
  tb->SetParent(form.get());
  std::vector<std::string> log;
  items[1]->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
  items[1]->SetOnClick([&](TObject*) { log.push_back("click"); });
  TMsg msg;
  msg.Message = WM_KEYDOWN;
  msg.WParam = 'K';
  msg.Shift = TShiftState{ssCtrl};
  ActivateForm();
  EXPECT_FALSE(ppTBProcessShortCut(msg));  // not processing shortcuts
  tb->SetProcessShortCuts(true);
  tb->SetOnShortCut([&](TMsg&, bool& handled) {
    log.push_back("asked");
    handled = false;
  });
  EXPECT_TRUE(ppTBProcessShortCut(msg));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"asked", "click"}));
}

}  // namespace

namespace {

class TDesignedToolbar : public TppTBCustomToolbar {
 public:
  using TppTBCustomToolbar::TppTBCustomToolbar;
  void Design() { AddState(csDesigning); }
};

// At design time control items are named from 1 up, skipping used names.
TEST_F(ToolbarTest, ControlItemsAreNamedWithTheFirstFreeNumber) {
  auto* taken = new TppTBCustomItem(form.get());
  taken->SetName("TBControlItem2");
  auto* tb = new TDesignedToolbar(form.get());
  tb->SetParent(form.get());
  tb->Design();
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(tb);  // dropped on the toolbar: its control item comes with it
    ASSERT_EQ(tb->Items()->Count(), i + 1);
    names.push_back(tb->Items()->GetItem(i)->GetName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TBControlItem1", "TBControlItem3", "TBControlItem4"}));
}

// On a form a toolbar that does not size itself clips or wraps at its own
// client width.
TEST_F(ToolbarTest, OnAFormTheClientWidthLimitsTheContent) {
  struct Case {
    TppTBShrinkMode mode;
    Integer shown;
    bool chevron;
    Integer chevronOffset, wrapOffset;
  } cases[] = {{tbsmChevron, 2, true, 60, 0}, {tbsmWrap, 4, false, 0, 60}, {tbsmNone, 4, false, 0, 0}};
  for (const Case& c : cases) {
    TppTBCustomToolbar* tb = NewToolbar(4);
    tb->SetAutoResize(false);
    tb->SetShrinkMode(c.mode);
    tb->SetParent(form.get());
    tb->SetBounds(0, 100, 60, 50);
    tb->Arrange();
    Pump();
    EXPECT_EQ(tb->View()->GetChevronOffset(), c.chevronOffset) << c.mode;
    EXPECT_EQ(tb->View()->GetWrapOffset(), c.wrapOffset) << c.mode;
    EXPECT_EQ(ShownButtons(tb), c.shown) << c.mode;
    EXPECT_EQ(ChevronShown(tb), c.chevron) << c.mode;
    EXPECT_EQ(tb->GetWidth(), 60) << c.mode;
    delete tb;
  }
}

}  // namespace

namespace {

TEST_F(ToolbarTest, AltOnAMenuBarShowsTheAcceleratorsAndTheDockRelaysTheKeyboardMenu) {
  TppTBCustomToolbar* tb = NewToolbar(2, nullptr, true);
  tb->SetParent(form.get());
  tb->DialogKey(VK_MENU);
  EXPECT_FALSE(tb->View()->GetState().Contains(vfAccelsVisible) &&
               tb->View()->GetStyle().Contains(vmHiddenAccels));
  tb->SetMenuBar(true);
  EXPECT_TRUE(tb->HandlesMenuEvents());
  tb->Perform(CM_DIALOGKEY, VK_MENU, 0);
  EXPECT_TRUE(tb->View()->GetState().Contains(vfAccelsVisible));
  // A menu bar does not take dialog characters: they come as the keyboard
  // menu command.
  EXPECT_EQ(tb->Perform(CM_DIALOGCHAR, 'a', 0), 0);
}

}  // namespace

namespace {

// The chevron's popup lists the clipped buttons; choosing one runs it after
// the loop.
TEST_F(ToolbarTest, TheChevronPopupListsTheClippedButtons) {
  TppTBDock* dock = NewDock(dpTop);
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(4, &items);
  std::vector<std::string> clicks;
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->SetOnClick([&clicks, i](TObject*) { clicks.push_back("item " + std::to_string(i)); });
  tb->SetCurrentDock(dock);
  form->SetClientWidth(80);
  Pump();
  ASSERT_TRUE(ChevronShown(tb));
  std::vector<bool> inPopup;
  TppTBPopupWindow* popup = nullptr;
  TScript script({
      [&] {
        popup = tb->View()->OpenWindow();
        if (!popup) return false;
        popup->View()->EnsureLayout();
        for (TppTBCustomItem* item : items) inPopup.push_back(popup->View()->Find(item)->GetShow());
        return true;
      },
      [&] {
        wm::inject::Click(CentreOf(popup, items[0]));
        return true;
      },
  });
  const TRect r = tb->View()->Find(tb->ChevronItem())->BoundsRect();
  wm::inject::Click(tb->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
  testkit::WaitUntil([&] { return script.Finished() && !clicks.empty(); });
  EXPECT_FALSE(script.TimedOut());
  // Runtime buttons enter the front of the priority list: the oldest went.
  EXPECT_EQ(inPopup, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"item 0"}));
}

}  // namespace

namespace {

// Character 0 (F10, Alt alone) selects the first entry and runs the loop
// until Escape; the underlines go again afterwards.
TEST_F(ToolbarTest, OpeningWithoutACharacterSelectsTheFirstEntry) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items, true);
  tb->SetParent(form.get());
  Pump();
  TppTBItemViewer* selected = nullptr;
  bool inLoop = false;
  TScript script({[&] {
    selected = tb->View()->Selected();
    inLoop = tb->View()->GetState().Contains(vfInLoop);
    tb->View()->FinishLoop();
    wm::inject::Key(VK_ESCAPE);
    return true;
  }});
  EXPECT_TRUE(tb->OpenFromKeyboard(0, false));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(inLoop);
  EXPECT_EQ(selected, tb->View()->Find(items[0]));
  EXPECT_EQ(tb->View()->Selected(), nullptr);
  // Nothing to select: not handled.
  items[0]->SetVisible(false);
  items[1]->SetVisible(false);
  EXPECT_FALSE(tb->OpenFromKeyboard(0, false));
}

}  // namespace

namespace {

// Over an edit box the viewer supplies the text cursor.
TEST_F(ToolbarTest, AViewerMaySupplyTheCursor) {
  TppTBCustomToolbar* tb = NewToolbar(1);
  auto* edit = new TppTBEditItem(form.get());
  edit->SetEditWidth(80);
  tb->Items()->Add(edit);
  tb->SetParent(form.get());
  Pump();
  const TRect r = tb->View()->Find(edit)->BoundsRect();
  wm::inject::Mouse(wm::inject::maMove,
                    tb->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
  Pump();
  EXPECT_EQ(tb->Perform(WM_SETCURSOR, tb->Handle(), HTCLIENT), 1);
  wm::inject::Mouse(wm::inject::maMove, tb->ClientToScreen(TPoint{5, 5}));
  Pump();
  EXPECT_EQ(tb->Perform(WM_SETCURSOR, tb->Handle(), HTCLIENT), 0);
  wm::SetCursor(crDefault);
}

}  // namespace

namespace {

TEST_F(ToolbarTest, ActionUpdatesReachTheItemsWhileUpdateActionsIsOn) {
  std::vector<TppTBCustomItem*> items;
  TppTBCustomToolbar* tb = NewToolbar(2, &items);
  auto* action = new TAction(form.get());
  int updates = 0;
  action->SetOnUpdate([&](TObject*) { ++updates; });
  items[1]->SetAction(action);
  tb->InitiateAction();
  EXPECT_EQ(updates, 1);
  tb->SetUpdateActions(false);
  tb->InitiateAction();
  EXPECT_EQ(updates, 1);
}

}  // namespace

namespace {

// The notices of the window a toolbar reacts to, called as the window
// system calls them.
class TNoticedToolbar : public TppTBCustomToolbar {
 public:
  using TppTBCustomToolbar::TppTBCustomToolbar;
  using TppTBCustomToolbar::HintShow;
  using TppTBCustomToolbar::MouseLeft;
};

// A control put into the toolbar at run time gets a control item and leaves
// the tab order; taken out (moved elsewhere, deleted or freed) its item
// goes, and a control that stays is kept.
TEST_F(ToolbarTest, ControlItemsFollowTheControlsPutIntoTheToolbar) {
  enum TWay { wMove, wDelete, wFree };
  for (TWay way : {wMove, wDelete, wFree}) {
    TppTBCustomToolbar* tb = NewToolbar(1);
    tb->SetParent(form.get());
    auto* edit = new TEdit(form.get());
    edit->SetBounds(0, 0, 50, 20);
    ASSERT_TRUE(TWindowedControl::InTabOrder(edit));
    edit->SetParent(tb);
    ASSERT_EQ(tb->Items()->Count(), 2) << way;
    auto* ci = dynamic_cast<TppTBControlItem*>(tb->Items()->GetItem(1));
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->GetControl(), edit);
    EXPECT_FALSE(TWindowedControl::InTabOrder(edit));
    Pump();
    EXPECT_EQ(edit->GetLeft(), 23);
    switch (way) {
      case wMove:
        edit->SetParent(form.get());
        EXPECT_TRUE(TWindowedControl::InTabOrder(edit));
        break;
      case wDelete:
        delete edit;
        break;
      case wFree:
        edit->Free();
        break;
    }
    EXPECT_EQ(tb->Items()->Count(), 1) << way;
    if (way == wMove) {
      EXPECT_EQ(edit->GetParent(), form.get());
    }
    delete tb;
  }
}

// A control put in while the toolbar is updating waits for Loaded (as
// while loading).
TEST_F(ToolbarTest, ControlsPutInWhileUpdatingGetTheirItemsWhenLoaded) {
  TppTBCustomToolbar* tb = NewToolbar(0);
  tb->SetParent(form.get());
  tb->Updating();
  auto* edit = new TEdit(form.get());
  edit->SetParent(tb);
  EXPECT_EQ(tb->Items()->Count(), 0);
  tb->Updated();
  tb->Loaded();
  EXPECT_EQ(tb->Items()->Count(), 1);
}

// The tooltip is the hint of the entry under the pointer, and none between
// entries; leaving the toolbar clears the entry the mouse selected.
TEST_F(ToolbarTest, TooltipsAndLeavingFollowTheEntries) {
  auto* tb = new TNoticedToolbar(form.get());
  tb->SetImages(images.get());
  std::vector<TppTBCustomItem*> items;
  for (int i = 0; i < 2; ++i) {
    auto* item = new TppTBCustomItem(form.get());
    item->SetImageIndex(0);
    item->SetHint("Short " + std::to_string(i) + "|Long " + std::to_string(i));
    tb->Items()->Add(item);
    items.push_back(item);
  }
  tb->SetParent(form.get());
  tb->SetHint("toolbar");
  Pump();
  TRect r;
  std::string text = "stale";
  EXPECT_TRUE(tb->HintShow(TPoint{30, 5}, r, text));
  EXPECT_EQ(text, "Short 1");
  EXPECT_EQ(r, Rect(23, 0, 46, 22));
  text = "stale";
  EXPECT_TRUE(tb->HintShow(TPoint{200, 5}, r, text));
  EXPECT_EQ(text, "");

  wm::inject::Mouse(wm::inject::maMove, tb->ClientToScreen(TPoint{5, 5}));
  Pump();
  ASSERT_NE(tb->View()->Selected(), nullptr);
  EXPECT_EQ(tb->View()->Selected()->Item(), items[0]);
  tb->MouseLeft();
  EXPECT_EQ(tb->View()->Selected(), nullptr);
}

// The tooltip of an entry with a shortcut names it when the application
// asks for that, unless there is no hint to name it after; a linked
// action's hint handler may rewrite the hint or veto it.
TEST_F(ToolbarTest, TooltipsNameTheShortcutAndAskTheAction) {
  enum THandler { hNone, hVeto, hRewrite };
  struct TCase {
    const char* name;
    std::string hint;
    TShortCut shortCut;
    bool hintShortCuts;
    THandler handler;  // hNone without: no action linked
    std::string shown;
  };
  const TShortCut ctrlP = scCtrl | 'P';
  const std::vector<TCase> cases = {
      {"plain hint", "Print|Prints the report", 0, true, hNone, "Print"},
      {"shortcut, option off", "Print|Prints the report", ctrlP, false, hNone, "Print"},
      {"shortcut, option on", "Print|Prints the report", ctrlP, true, hNone, "Print (Ctrl+P)"},
      {"no hint, shortcut, option on", "", ctrlP, true, hNone, ""},
      {"action vetoes", "Print|Prints the report", ctrlP, true, hVeto, ""},
      {"action rewrites", "Print|Prints the report", ctrlP, true, hRewrite, "Print now (Ctrl+P)"},
  };
  const bool saved = Application()->GetHintShortCuts();
  struct TRestore {
    bool value;
    ~TRestore() { Application()->SetHintShortCuts(value); }
  } restore{saved};
  for (const TCase& c : cases) {
    Application()->SetHintShortCuts(c.hintShortCuts);
    auto* tb = new TNoticedToolbar(form.get());
    tb->SetImages(images.get());
    auto* item = new TppTBCustomItem(form.get());
    item->SetImageIndex(0);
    if (c.handler == hNone) {
      item->SetHint(c.hint);
      item->SetShortCut(c.shortCut);
    } else {
      auto* action = new TAction(form.get());
      action->SetImageIndex(0);
      action->SetHint(c.hint);
      action->SetShortCut(c.shortCut);
      action->SetOnHint([&c](std::string& text, bool& canShow) {
        if (c.handler == hVeto) canShow = false;
        if (c.handler == hRewrite) text += " now";
      });
      item->SetAction(action);
    }
    tb->Items()->Add(item);
    tb->SetParent(form.get());
    Pump();
    TRect r;
    std::string text = "stale";
    EXPECT_TRUE(tb->HintShow(TPoint{5, 5}, r, text)) << c.name;
    EXPECT_EQ(r, Rect(0, 0, 23, 22)) << c.name;
    EXPECT_EQ(text, c.shown) << c.name;
    delete tb;
  }
}

// Alt+letter beyond Latin-1 on a menu bar: a letter that is one byte of the
// keyboard's code page is looked for; one that is not leaves the command
// unanswered (no beep).
TEST_F(ToolbarTest, MenuBarLettersGoThroughTheKeyboardCodePage) {
  TppTBDock* dock = NewDock(dpTop);
  auto* tb = new TppTBCustomToolbar(form.get());
  auto* file = new TppTBCustomItem(form.get());
  file->SetCaption("&\u0444\u0430\u0439\u043b");  // "&fajl" in Cyrillic
  std::vector<std::string> clicks;
  file->SetOnClick([&](TObject*) { clicks.push_back("file"); });
  tb->Items()->Add(file);
  tb->SetCurrentDock(dock);
  tb->SetMenuBar(true);
  Pump();
  struct Case {
    const char* codePage;
    char32_t key;
    TLResult result;
    Integer beeps;
    bool clicked;
  } cases[] = {
      {"1251", U'\u0444', 1, 0, true},   // the accelerator
      {"1251", U'\u0436', 1, 1, false},  // in the code page, no entry: beep
      {"1252", U'\u0444', 0, 0, false},  // not in the Western code page
      {"932", U'\u0444', 0, 0, false},   // two bytes there
      {"1252", U'\u20ac', 1, 1, false},  // the euro sign is one byte in 1252
  };
  for (const Case& c : cases) {
    TSystemSettings settings = SystemSettings();
    settings.KeyboardCodePageText = c.codePage;
    TSystemSettingsOverride codePage(settings);
    clicks.clear();
    const Integer beeps = wm::BeepCount();
    const TLResult r = tb->Perform(WM_SYSCOMMAND, SC_KEYMENU, static_cast<TLParam>(c.key));
    Pump();
    const std::string name = std::string(c.codePage) + " U+" + std::to_string(static_cast<int>(c.key));
    EXPECT_EQ(r, c.result) << name;
    EXPECT_EQ(wm::BeepCount() - beeps, c.beeps) << name;
    EXPECT_EQ(clicks.size(), c.clicked ? 1u : 0u) << name;
  }
}

// A shortcut handler may free its toolbar: the freed toolbar's items are
// not asked afterwards, and a handled key stays handled.
TEST_F(ToolbarTest, AShortCutHandlerMayFreeItsToolbar) {
  ActivateForm();
  for (bool handledByHandler : {false, true}) {
    std::vector<TppTBCustomItem*> items;
    TppTBCustomToolbar* tb = NewToolbar(1, &items);
    tb->SetParent(form.get());
    std::vector<std::string> log;
    items[0]->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    items[0]->SetOnClick([&](TObject*) { log.push_back("click"); });
    tb->SetProcessShortCuts(true);
    // The handler's own state lives in the stored handler, which goes with
    // the toolbar.
    const std::string said = "freed";
    tb->SetOnShortCut([&log, tb, said, handledByHandler](TMsg&, bool& handled) {
      delete tb;
      log.push_back(said);
      handled = handledByHandler;
    });
    TMsg msg;
    msg.Message = WM_KEYDOWN;
    msg.WParam = 'K';
    msg.Shift = TShiftState{ssCtrl};
    EXPECT_EQ(ppTBProcessShortCut(msg), handledByHandler);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"freed"})) << handledByHandler;
    EXPECT_EQ(ppTBShortCutToolbarCount(), 0);
  }
}

// A change of the system's menu font lays the toolbar out again in it.
TEST_F(ToolbarTest, ASystemMetricsChangeMeasuresAgain) {
  TppTBCustomToolbar* tb = NewToolbar(2, nullptr, true);
  tb->SetParent(form.get());
  Pump();
  const Integer before = tb->GetWidth();
  TFont big;
  GetSystemFont(sfMenu, big);
  big.SetSize(big.GetSize() * 3);
  SetSystemFont(sfMenu, big);
  tb->SystemMetricsChanged();
  Pump();
  EXPECT_GT(tb->GetWidth(), before + 20);
}

}  // namespace
