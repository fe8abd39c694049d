// Views in their windows: the submenu and scroll timers of popup views, the
// toolbar's menu loop (clicks run after the loop has ended) and painting.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using namespace tbtest;

// Common base for the view tests: a fixed look, fixed settings and a root item to fill. Many tests
// put a view into a loop state by hand and call its methods directly, which avoids real input and
// waiting; others run the toolbar's loop itself.
struct LoopFixture : ::testing::Test {
  TFixedSystemLook look;
  // Starts from default settings, not from the current ones. Without menu animation, popups are
  // fully shown at once.
  TSystemSettingsOverride settings{[] {
    TSystemSettings s;
    s.MenuShowDelay = 50;
    s.MenuAnimation = false;
    return s;
  }()};
  TppTBRootItem* root = new TppTBRootItem(nullptr);

  ~LoopFixture() override {
    // The destructor's body runs before the members go, so queued messages are handled while the
    // root, its items and the settings still exist.
    Pump();
    delete root;
  }

  // A popup window with its handle at (100, 100), 150 x 100, showing the
  // root's children; its view runs in a menu loop and is laid out.
  TppTBPopupWindow* NewPopup() {
    // The caller must call Free on the window before the test ends, because the view shows the
    // root that the destructor deletes.
    auto* window = new TppTBPopupWindow(nullptr, nullptr, root, false);
    window->SetBounds(100, 100, 150, 100);
    window->HandleNeeded();
    // No loop is running; the flag makes the view act as if one were, so selections start their
    // timers.
    window->View()->SetViewState({vfInLoop});
    window->View()->EnsureLayout();
    return window;
  }

  // Items are created without an owner and belong to the tree under the root. The style decides
  // whether an entry opens a submenu.
  TppTBCustomItem* Add(TppTBCustomItem* parent, const std::string& caption,
                       TppTBItemBehaviour style = {}) {
    auto* item = new TStyledItem(style);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  }
};

TEST_F(LoopFixture, PopupTimersOpenAndCloseSubmenus) {
  auto* sub = Add(root, "Sub", {ibOpensSubmenu});
  Add(sub, "Inner");
  auto* plain = Add(root, "Plain");
  auto* window = NewPopup();
  TppTBView* view = window->View();

  // The second argument tells that the mouse made the selection, and that is what starts the open
  // timer; the keyboard selection further down passes false.
  view->Select(view->Find(sub), true);
  EXPECT_TRUE(view->TimerRunning(ppTBTimerOpen));
  // Fired by hand, so the test does not depend on the real delay of 50 ms.
  view->TimerFired(ppTBTimerOpen);
  ASSERT_NE(view->OpenView(), nullptr);
  EXPECT_EQ(view->OpenViewer(), view->Find(sub));
  EXPECT_FALSE(view->TimerRunning(ppTBTimerOpen));

  // The mouse moves to another entry: the submenu closes after the delay.
  view->Select(view->Find(plain), true);
  EXPECT_FALSE(view->TimerRunning(ppTBTimerOpen));
  EXPECT_TRUE(view->TimerRunning(ppTBTimerClose));
  // Moving away just starts the close timer. The submenu stays until that timer fires, which gives
  // the mouse time to come back.
  EXPECT_NE(view->OpenView(), nullptr);
  view->TimerFired(ppTBTimerClose);
  EXPECT_EQ(view->OpenView(), nullptr);
  EXPECT_FALSE(view->TimerRunning(ppTBTimerClose));

  // A keyboard selection opens nothing by timer.
  view->Select(view->Find(sub), false);
  EXPECT_FALSE(view->TimerRunning(ppTBTimerOpen));
  window->Free();
}

// Checks the link that the other tests bypass by calling TimerFired: an armed timer has to arrive
// as WM_TIMER, with the timer's number added to ppTBViewTimerBase.
TEST_F(LoopFixture, TheTimersArriveAsWindowTimers) {
  auto* sub = Add(root, "Sub", {ibOpensSubmenu});
  Add(sub, "Inner");
  auto* window = NewPopup();
  TppTBView* view = window->View();
  view->Select(view->Find(sub), true);
  bool seen = false;
  // A deadline keeps the loop from running forever if the message does not come.
  const auto end = Clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (!seen && Clock::now() < end) {
    TMsg m;
    // The message is taken out of the queue but not dispatched, so the view does not act on it and
    // the submenu stays closed.
    if (wm::Peek(m, window->Handle(), WM_TIMER, WM_TIMER, wm::PM_REMOVE))
      seen = m.WParam == ppTBViewTimerBase + ppTBTimerOpen;
    else
      wm::WaitFor(5);
  }
  EXPECT_TRUE(seen) << "the open timer did not come as a window timer within the wait limit";
  // Since the message was not dispatched, the view has not stopped the timer itself; it is stopped
  // here before the window goes.
  view->DisarmAllTimers();
  window->Free();
}

TEST_F(LoopFixture, ClosingASubmenuFreesItsWindow) {
  auto* sub = Add(root, "Sub", {ibOpensSubmenu});
  Add(sub, "Inner");
  auto* window = NewPopup();
  TppTBView* view = window->View();
  view->Select(view->Find(sub), false);
  ASSERT_TRUE(view->OpenSelectedPopup(false));
  // The handle is kept as a value because the window object may not be used once it has been
  // closed.
  const TWndHandle child = view->OpenWindow()->Handle();
  EXPECT_TRUE(wm::IsWindow(child));
  view->CloseSubmenus();
  EXPECT_FALSE(wm::IsWindow(child));
  EXPECT_EQ(view->OpenWindow(), nullptr);
  // Removing the opener closes the popup too.
  view->OpenSelectedPopup(false);
  ASSERT_NE(view->OpenView(), nullptr);
  root->Remove(sub);
  EXPECT_EQ(view->OpenView(), nullptr);
  EXPECT_EQ(view->Selected(), nullptr);
  // After Remove the item is no longer part of the root's tree, so the test has to free it.
  delete sub;
  window->Free();
}

TEST_F(LoopFixture, FreeingAnItemWhosePopupIsOpenClosesThePopupSafely) {
  // The submenu's own entries still leave it after its popup has gone.
  auto* sub = Add(root, "Sub", {ibOpensSubmenu});
  Add(sub, "Inner");
  Add(sub, "Inner 2");
  auto* window = NewPopup();
  TppTBView* view = window->View();
  view->Select(view->Find(sub), false);
  ASSERT_TRUE(view->OpenSelectedPopup(false));
  const TWndHandle child = view->OpenWindow()->Handle();
  // Frees the item while its popup is open and the parent view still shows a viewer for it; popup,
  // selection and viewer must all go with it.
  sub->Free();
  EXPECT_FALSE(wm::IsWindow(child));
  EXPECT_EQ(view->OpenView(), nullptr);
  EXPECT_EQ(view->Selected(), nullptr);
  // The submenu entry was the root's only child, so no viewer may be left.
  EXPECT_EQ(view->ViewerCount(), 0);
  window->Free();
}

TEST_F(LoopFixture, AToolbarClickRunsAfterItsLoop) {
  auto* item = Add(root, "Go");
  bool loopRunning = false;
  std::vector<std::string> events;
  // The flag is true for as long as RunToolbarLoop is on the stack, so the logged text tells when
  // the handler ran.
  item->SetOnClick([&](TObject*) { events.push_back(loopRunning ? "click in loop" : "click"); });
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  view.Select(view.Find(item), false);
  loopRunning = true;
  // The option runs the entry already selected, so the loop ends without injected input.
  view.RunToolbarLoop(tbloExecuteSelection);
  loopRunning = false;
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(view.GetState().Contains(vfInLoop));
  EXPECT_EQ(view.Selected(), nullptr);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"click"}));
}

TEST_F(LoopFixture, AToolbarFreedDuringItsLoopEndsTheLoopSafely) {
  // A message handled inside the loop (a form closing, say) frees the view.
  auto* item = Add(root, "Go");
  THostWindow host;
  host.HandleNeeded();
  // Created with new because the message handler frees it in the middle of its own loop.
  auto* view = new TppTBView(nullptr, nullptr, root, &host, true, false, true);
  host.View = view;
  view->EnsureLayout();
  view->Select(view->Find(item), false);
  TMessageWindow closer;
  closer.OnMessage = [&](TMessage& m, bool& handled) {
    if (m.Msg != WM_USER + 1) return;
    handled = true;
    // Cleared before the view is freed, so the host is not left with a pointer to a deleted view.
    host.View = nullptr;
    view->Free();
  };
  // Posted before the loop starts and therefore handled by the loop itself, while RunToolbarLoop
  // is still working for this view.
  wm::Post(closer.Handle(), WM_USER + 1, 0, 0);
  view->RunToolbarLoop(0);
  EXPECT_EQ(host.View, nullptr);
  EXPECT_EQ(wm::GetCapture(), NoWindow);
}

TEST_F(LoopFixture, EscapeEndsAToolbarLoopWithoutACommand) {
  auto* item = Add(root, "Go");
  int clicks = 0;
  item->SetOnClick([&](TObject*) { ++clicks; });
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  view.Select(view.Find(item), false);
  // Waits in the queue until the loop reads it; the loop blocks until something ends it.
  wm::inject::Key(VK_ESCAPE);
  view.RunToolbarLoop(0);
  EXPECT_EQ(view.DoneActionData().DoneAction, lrCancel);
  // A command left for later would run here, so the count is checked after the pump.
  Pump();
  EXPECT_EQ(clicks, 0);
}

// The key does match an entry, so the loop ends, but with lrCancel because that entry is disabled.
// The enabled Beta is not chosen in its place.
TEST_F(LoopFixture, TheAcceleratorOfADisabledEntryEndsTheLoopWithoutACommand) {
  auto* alpha = Add(root, "&Alpha");
  alpha->SetEnabled(false);
  Add(root, "&Beta");
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  wm::inject::Key('A');
  view.RunToolbarLoop(0);
  EXPECT_EQ(view.DoneActionData().DoneAction, lrCancel);
}

TEST_F(LoopFixture, ASelectedToolbarButtonIsPaintedRaised) {
  auto images = std::make_unique<TImageList>(nullptr);
  root->SetSubMenuImages(images.get());
  // Without a caption the buttons show just their image, which gives both the same width of 23
  // pixels.
  auto* a = Add(root, "");
  auto* b = Add(root, "");
  a->SetImageIndex(0);
  b->SetImageIndex(0);
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  view.Select(view.Find(b), false);
  auto dc = TDC::CreateMemoryDC(200, 40);
  dc->FillRect(Rect(0, 0, 200, 40), clBtnFace);
  view.DrawViewers(*dc);
  // b lies at 23..46: its raised frame; a has none.
  EXPECT_EQ(ColorToRGB(dc->GetPixels(23, 10)), GetSysColor(clBtnHighlight & 0xFF));
  EXPECT_EQ(ColorToRGB(dc->GetPixels(45, 10)), GetSysColor(clBtnShadow & 0xFF));
  EXPECT_EQ(ColorToRGB(dc->GetPixels(0, 10)), GetSysColor(clBtnFace & 0xFF));
  // The root outlives this test's image list, so the list is detached before it is destroyed.
  root->SetSubMenuImages(nullptr);
}

TEST_F(LoopFixture, PressingAnOpenMenuBarEntryAgainMarksTheReleaseToClose) {
  auto* sub = Add(root, "File", {ibOpensSubmenu});
  Add(sub, "Open");
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  TppTBItemViewer* v = view.Find(sub);
  view.Select(v, false);
  bool downOnMenu = false;
  // The first press opens the menu and leaves the flag false. The second finds the menu open and
  // sets it, and the release, given the flag, ends the menu with lrCancel.
  v->MouseDown({}, 1, 1, downOnMenu);
  ASSERT_NE(view.OpenView(), nullptr);
  EXPECT_FALSE(downOnMenu);
  v->MouseDown({}, 1, 1, downOnMenu);
  EXPECT_TRUE(downOnMenu);
  v->MouseUp(1, 1, downOnMenu);
  EXPECT_EQ(view.DoneActionData().DoneAction, lrCancel);
  view.CloseSubmenus();
}

TEST_F(LoopFixture, DoubleClickOnASubmenuEntryRunsItsDefaultEntry) {
  auto* sub = Add(root, "File", {ibOpensSubmenu});
  Add(sub, "Open");
  auto* save = Add(sub, "Save");
  // Save is the second entry, so the test can tell the default entry from the first one.
  save->SetOptions({tboDefault});
  THostedToolbar shown(root);
  TppTBView& view = shown.View;
  TppTBItemViewer* v = view.Find(sub);
  view.Select(v, false);
  bool downOnMenu = false;
  // No loop runs here, so the double click just records its result in DoneActionData, where the
  // next lines read it.
  v->MouseDown({ssDouble}, 1, 1, downOnMenu);
  EXPECT_EQ(view.DoneActionData().DoneAction, lrClick);
  EXPECT_EQ(view.DoneActionData().ClickItem, save);
  EXPECT_TRUE(view.DoneActionData().ClickFromPopup);
  view.CloseSubmenus();
}

TEST_F(LoopFixture, AViewerInvalidatedWithoutErasingIsDrawnOverTheBackground) {
  auto images = std::make_unique<TImageList>(nullptr);
  root->SetSubMenuImages(images.get());
  auto* a = Add(root, "");
  auto* b = Add(root, "");
  a->SetImageIndex(0);
  b->SetImageIndex(0);
  THostWindow host;
  // The host erases in red while the DC is filled with blue, so a pixel's colour tells which way a
  // viewer was drawn.
  host.SetColor(clRed);
  host.HandleNeeded();
  TppTBView view(nullptr, nullptr, root, &host, true, false, true);
  host.View = &view;
  view.EnsureLayout();
  view.InvalidateViewer(view.Find(b));
  EXPECT_TRUE(view.Find(b)->State() & TppTBItemViewer::vsInvalidatedNoErase);
  auto dc = TDC::CreateMemoryDC(200, 40);
  dc->FillRect(Rect(0, 0, 200, 40), clBlue);
  view.DrawViewers(*dc);
  // b went through a bitmap that the window erased first; a was drawn in place.
  EXPECT_EQ(ColorToRGB(dc->GetPixels(30, 10)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(dc->GetPixels(5, 10)), ColorToRGB(clBlue));
  // Drawing uses the mark up; if it stayed, later paints would take the bitmap again.
  EXPECT_FALSE(view.Find(b)->State() & TppTBItemViewer::vsInvalidatedNoErase);
  root->SetSubMenuImages(nullptr);
}

TEST_F(LoopFixture, TheMouseOverAScrollArrowRunsTheScrollTimer) {
  auto images = std::make_unique<TImageList>(nullptr);
  // Tall images make tall entries, so the ten of them cannot fit into the 200 pixels allowed
  // below.
  images->SetHeight(40);
  root->SetSubMenuImages(images.get());
  for (char c = 'A'; c <= 'J'; ++c) Add(root, std::string(1, c));
  auto* window = new TppTBPopupWindow(nullptr, nullptr, root, false);
  TppTBView* view = window->View();
  view->SetMaxHeight(200);
  view->SetViewState({vfInLoop});
  TPoint size;
  view->Relayout(size);
  window->SetVisible(true);
  const TRect client = window->ClientRect();
  // The y positions used below, 190 for the lower band and 5 for the upper, are right only for
  // this height.
  ASSERT_EQ(client.Height(), 200);
  auto screen = [&](Integer y) { return window->ClientToScreen(TPoint{10, y}); };

  TPoint p = screen(190);
  view->TrackMouseSelection(&p, true);
  EXPECT_TRUE(view->TimerRunning(ppTBTimerScrollDown));
  view->TimerFired(ppTBTimerScrollDown);
  // The value fits entries 43 pixels high and bands of 19: five entries end at 215, and showing
  // the fifth above the lower band takes 215 + 19 - 200 = 34.
  EXPECT_EQ(view->ScrollOffset(), 34);

  p = screen(5);
  view->TrackMouseSelection(&p, true);
  EXPECT_TRUE(view->TimerRunning(ppTBTimerScrollUp));
  EXPECT_FALSE(view->TimerRunning(ppTBTimerScrollDown));
  // Each step brings one more entry into view below the arrow band.
  view->TimerFired(ppTBTimerScrollUp);
  // By the same sizes the second entry begins at 43, and placing it just below the upper band
  // gives 43 - 19 = 24. The next step reaches the first entry, where no band is needed, so the
  // offset is 0.
  EXPECT_EQ(view->ScrollOffset(), 24);
  view->TimerFired(ppTBTimerScrollUp);
  EXPECT_EQ(view->ScrollOffset(), 0);
  EXPECT_FALSE(view->ShowUpArrow());
  // No up arrow any more: the timer stops itself.
  view->TimerFired(ppTBTimerScrollUp);
  EXPECT_FALSE(view->TimerRunning(ppTBTimerScrollUp));

  // The middle of the window lies in neither band, so both timers stop and the entry there is
  // selected.
  p = screen(100);
  view->TrackMouseSelection(&p, true);
  EXPECT_FALSE(view->TimerRunning(ppTBTimerScrollUp));
  EXPECT_FALSE(view->TimerRunning(ppTBTimerScrollDown));
  EXPECT_NE(view->Selected(), nullptr);
  window->Free();
  root->SetSubMenuImages(nullptr);
}

TEST_F(LoopFixture, MenuBarKeys) {
  auto* file = Add(root, "&File", {ibOpensSubmenu});
  Add(file, "&Open");
  auto* edit = Add(root, "&Edit", {ibOpensSubmenu});
  Add(edit, "&Copy");
  THostedToolbar shown(root);
  TppTBView& bar = shown.View;
  bar.SetViewState({vfInLoop});
  // KeyDown takes the key by reference and sets it to 0 when it has used it, so a result of 0
  // means handled.
  auto key = [](TppTBView* v, Word k) {
    v->KeyDown(k, {});
    return k;
  };
  auto openItem = [&]() -> TppTBCustomItem* {
    return bar.OpenViewer() ? bar.OpenViewer()->Item() : nullptr;
  };

  bar.Select(bar.Find(file), false);
  EXPECT_EQ(openItem(), nullptr);
  EXPECT_EQ(key(&bar, VK_DOWN), 0);  // opens the menu with its first entry selected
  ASSERT_EQ(openItem(), file);
  ASSERT_NE(bar.OpenView()->Selected(), nullptr);
  EXPECT_EQ(bar.OpenView()->Selected()->Item()->GetCaption(), "&Open");
  EXPECT_TRUE(bar.OpenView()->GetState().Contains(vfInLoop));

  // Right in a menu whose entry opens nothing moves along the bar, which now
  // follows the selection with its menus.
  EXPECT_EQ(key(bar.OpenView(), VK_RIGHT), 0);
  EXPECT_EQ(bar.Selected()->Item(), edit);
  EXPECT_EQ(openItem(), edit);
  EXPECT_EQ(key(bar.OpenView(), VK_LEFT), 0);
  EXPECT_EQ(bar.Selected()->Item(), file);
  EXPECT_EQ(openItem(), file);

  // Escape closes the menu and keeps the bar's selection.
  EXPECT_EQ(key(bar.OpenView(), VK_ESCAPE), 0);
  EXPECT_EQ(openItem(), nullptr);
  EXPECT_EQ(bar.Selected()->Item(), file);
  EXPECT_EQ(bar.DoneActionData().DoneAction, lrContinue);
  // On the bar itself, Right only moves the selection.
  EXPECT_EQ(key(&bar, VK_RIGHT), 0);
  EXPECT_EQ(bar.Selected()->Item(), edit);
  EXPECT_EQ(openItem(), nullptr);
  EXPECT_EQ(key(&bar, VK_ESCAPE), 0);
  EXPECT_EQ(bar.DoneActionData().DoneAction, lrCancel);
}

TEST_F(LoopFixture, AcceleratorUnderlinesFollowTheSystemWhenHidden) {
  TSystemSettings s = SystemSettings();
  // The system reports that it supports the setting and that underlines are to be hidden; the
  // style below lets the bar follow it.
  s.KeyboardCuesAvailable = true;
  s.KeyboardCues = false;
  TSystemSettingsOverride hidden(s);
  Add(root, "&File");
  THostWindow host;
  host.HandleNeeded();
  TppTBView bar(nullptr, nullptr, root, &host, true, false, true);
  bar.SetStyle({vmHiddenAccels});
  bar.ShowAccelUnderlines(true);
  EXPECT_TRUE(bar.GetState().Contains(vfAccelsVisible));
  bar.ShowAccelUnderlines(false);
  EXPECT_FALSE(bar.GetState().Contains(vfAccelsVisible));
  // Without the style, a request to hide is not followed and the underlines are visible again.
  bar.SetStyle({});
  bar.ShowAccelUnderlines(false);
  EXPECT_TRUE(bar.GetState().Contains(vfAccelsVisible));
}

TEST_F(LoopFixture, EnteringASubmenuReselectsItsOpener) {
  auto* sub = Add(root, "Sub", {ibOpensSubmenu});
  Add(sub, "Inner");
  auto* other = Add(root, "Other");
  auto* window = NewPopup();
  TppTBView* parent = window->View();
  parent->Select(parent->Find(sub), false);
  ASSERT_TRUE(parent->OpenSelectedPopup(false));
  TppTBView* child = parent->OpenView();
  // The mouse passes over another entry on its way into the submenu.
  parent->Select(parent->Find(other), true);
  EXPECT_TRUE(parent->TimerRunning(ppTBTimerClose));
  child->EnsureLayout();
  // A selection in the child has to reach the parent, which takes its opener back as selection and
  // stops the timer. Otherwise the submenu would close under the mouse.
  child->Select(child->Viewers(0), true);
  EXPECT_EQ(parent->Selected(), parent->Find(sub));
  EXPECT_FALSE(parent->TimerRunning(ppTBTimerClose));
  EXPECT_EQ(parent->OpenView(), child);
  window->Free();
}

TEST_F(LoopFixture, ManualOpenEntriesOpenOnlyForTheMouse) {
  auto* file = Add(root, "File", {ibOpensSubmenu});
  Add(file, "Open");
  auto* tools = Add(root, "Tools", {ibOpensSubmenu, ibManualOpen});
  Add(tools, "Options");
  THostWindow host;
  host.HandleNeeded();
  TppTBView bar(nullptr, nullptr, root, &host, true, false, true);
  bar.EnsureLayout();
  // With this state, selecting an entry opens its menu at once, without a timer.
  bar.SetViewState({vfInLoop, vfMenusFollowSelection});
  bar.Select(bar.Find(file), false);
  EXPECT_EQ(bar.OpenViewer(), bar.Find(file));
  bar.Select(bar.Find(tools), false);
  EXPECT_EQ(bar.OpenView(), nullptr);
  bar.Select(bar.Find(file), false);
  // File is selected again first, so that choosing Tools is a real change; this time the mouse
  // makes it, and the menu opens.
  bar.Select(bar.Find(tools), true);
  EXPECT_EQ(bar.OpenViewer(), bar.Find(tools));
  // The view lives on the stack, so its open menu is closed before the view is destroyed.
  bar.CloseSubmenus();
}

TEST_F(LoopFixture, ChangingTheSelectionReleasesTheCapture) {
  auto* a = Add(root, "A");
  auto* b = Add(root, "B");
  THostWindow host;
  host.HandleNeeded();
  TppTBView bar(nullptr, nullptr, root, &host, true, false, true);
  bar.EnsureLayout();
  bar.Select(bar.Find(a), false);
  bar.SetCapture();
  EXPECT_TRUE(bar.IsCapturing());
  bar.Select(bar.Find(b), false);
  EXPECT_FALSE(bar.IsCapturing());
  // The released viewer is repainted (marked to draw over its background).
  EXPECT_TRUE(bar.Find(a)->State() & TppTBItemViewer::vsInvalidatedNoErase);
}

TEST_F(LoopFixture, FocusEventsNameTheSelectedEntryAmongTheReachableOnes) {
  Add(root, "A");
  auto* hidden = Add(root, "Hidden");
  hidden->SetVisible(false);
  auto* b = Add(root, "B");
  std::vector<Integer> children;
  // The reporter is shared by the whole class and refers to a local list, so it is taken off again
  // before the test ends.
  TppTBView::SetAccFocusReporter([&](TWndHandle, Integer objectId, Integer child) {
    EXPECT_EQ(objectId, -4);
    children.push_back(child);
  });
  THostWindow host;
  host.HandleNeeded();
  TppTBView bar(nullptr, nullptr, root, &host, true, false, true);
  bar.EnsureLayout();
  bar.Select(bar.Find(b), false);  // not in a loop: no event
  bar.SetViewState({vfInLoop});
  bar.Select(nullptr, false);
  bar.Select(bar.Find(b), false);
  TppTBView::SetAccFocusReporter(nullptr);
  // Clearing the selection reports 0, the view itself. B reports 2 and not 3, since A counts as 1
  // and the hidden entry is skipped.
  EXPECT_EQ(children, (std::vector<Integer>{0, 2}));
}

}  // namespace
