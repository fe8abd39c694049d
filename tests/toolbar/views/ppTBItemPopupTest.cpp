// Popups of items: the popup window CreatePopup builds, and a popup menu run
// from a screen point whose chosen click runs after the menu has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using tbtest::RunWaitingMessages;

int trackedPopupsAlive = 0;

class TTrackedPopup : public TppTBPopupWindow {
 public:
  TTrackedPopup(TComponent* owner, TppTBView* parentView, TppTBCustomItem* parentItem,
                bool customizing)
      : TppTBPopupWindow(owner, parentView, parentItem, customizing) {
    ++trackedPopupsAlive;
  }
  ~TTrackedPopup() override { --trackedPopupsAlive; }
};

// An item whose popup cannot be placed.
class TUnplaceableItem : public TppTBCustomItem {
 public:
  using TppTBCustomItem::TppTBCustomItem;
  TppTBPopupWindowClass PopupWindowClassFor() override {
    return &ppTBNewPopupWindow<TTrackedPopup>;
  }
  void PositionPopup(TppTBView*, TppTBPopupWindow*, TppTBPopupPlacement&) override {
    throw Exception("no room");
  }
};

class ItemPopupTest : public tbtest::TOwnedItemsTest {
 protected:
  std::vector<std::string> events;
  TppTBCustomItem* NewItem(TppTBCustomItem* parent, const std::string& caption) {
    auto* it = new TppTBCustomItem(owner.get());
    it->SetCaption(caption);
    it->SetOnClick([this, caption](TObject*) { events.push_back("click " + caption); });
    if (parent) parent->Add(it);
    return it;
  }
};

TEST_F(ItemPopupTest, EmptyPopupGetsTheMinimumSizePlusItsFrame) {
  auto* root = new TppTBRootItem(owner.get());
  TComponentPtr<TppTBPopupWindow> win(
      root->CreatePopup(nullptr, nullptr, false, false, false, Point(100, 120), paLeft));
  ASSERT_TRUE(win);
  EXPECT_EQ(win->BoundsRect(), Bounds(100, 120, 23 + 6, 22 + 6));
  EXPECT_TRUE(win->Visible());
}

TEST_F(ItemPopupTest, CreatePopupOpensTheItemAndSelectsTheFirstEntry) {
  auto* root = new TppTBRootItem(owner.get());
  root->SetOnPopup([this](TppTBCustomItem*, bool) { events.push_back("popup root"); });
  root->SetOnClick([this](TObject*) { events.push_back("click root"); });
  NewItem(root, "Alpha");
  NewItem(root, "Beta");
  TComponentPtr<TppTBPopupWindow> win(
      root->CreatePopup(nullptr, nullptr, false, true, false, Point(200, 150), paRight));
  EXPECT_EQ(events, (std::vector<std::string>{"popup root", "click root"}));
  TppTBPopupView* view = win->View();
  ASSERT_TRUE(view->Selected());
  EXPECT_EQ(view->Selected()->Item(), root->GetItem(0));
  // Right alignment: the popup ends at the point.
  EXPECT_EQ(win->BoundsRect().Right, 200);
  EXPECT_EQ(win->BoundsRect().Top, 150);
  EXPECT_EQ(win->GetAnimationDirection(), ppTBAnimDown | ppTBAnimLeft);
}

TEST_F(ItemPopupTest, HalfBuiltPopupIsFreedOnError) {
  auto* item = new TUnplaceableItem(owner.get());
  NewItem(item, "Alpha");
  EXPECT_THROW(item->CreatePopup(nullptr, nullptr, false, false, false, Point(10, 10), paLeft),
               Exception);
  EXPECT_EQ(trackedPopupsAlive, 0);
}

// The chosen item's click runs after Popup has returned, from the queued
// click, once the menu window is gone.
TEST_F(ItemPopupTest, ChosenClickRunsAfterPopupReturns) {
  auto* root = new TppTBRootItem(owner.get());
  NewItem(root, "Alpha");
  NewItem(root, "Beta");
  wm::inject::Key(VK_DOWN);
  wm::inject::Key(VK_DOWN);
  wm::inject::Key(VK_RETURN);
  root->Popup(300, 200, false);
  EXPECT_TRUE(events.empty());
  RunWaitingMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"click Beta"}));
}

// Submenus that do not fit to the right of their parent open to the left,
// and so do their own submenus while there is room there.
TEST_F(ItemPopupTest, SubmenusKeepOpeningOnTheSideTheyFlippedTo) {
  TSystemSettings settings = SystemSettings();
  settings.Monitors = {TMonitorInfo{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), true}};
  settings.MenuAnimation = false;
  TSystemSettingsOverride fixed(settings);
  auto* root = new TppTBRootItem(owner.get());
  NewItem(root, "Alpha");
  TppTBCustomItem* file = NewItem(root, "File");
  NewItem(file, "Open");
  TppTBCustomItem* recent = NewItem(file, "Recent files");
  NewItem(recent, "report.rtm");
  TComponentPtr<TppTBPopupWindow> top(
      root->CreatePopup(nullptr, nullptr, false, false, false, Point(1000, 100), paLeft));
  TppTBView* topView = top->View();
  EXPECT_EQ(topView->MonitorRect(), Rect(0, 0, 1024, 768));
  EXPECT_LE(top->BoundsRect().Right, 1024);

  TppTBItemViewer* fileViewer = topView->Find(file);
  const TRect fileRect = fileViewer->BoundsRect();
  const TPoint fileLeft = top->ClientToScreen(fileRect.TopLeft());
  TppTBPopupWindow* sub =
      file->CreatePopup(topView, fileViewer, true, false, false, Point(0, 0), paLeft);
  EXPECT_EQ(topView->OpenWindow(), sub);
  EXPECT_EQ(topView->OpenViewer(), fileViewer);
  // Opened to the left: its right edge overlaps the opener by the frame.
  EXPECT_EQ(sub->BoundsRect().Right, fileLeft.X + 3);
  EXPECT_EQ(sub->BoundsRect().Top, fileLeft.Y - 3);
  EXPECT_TRUE(sub->View()->GetState().Contains(vfFlipped));
  EXPECT_EQ(sub->GetAnimationDirection(), ppTBAnimLeft);

  TppTBView* subView = sub->View();
  TppTBItemViewer* recentViewer = subView->Find(recent);
  const TPoint recentLeft = sub->ClientToScreen(recentViewer->BoundsRect().TopLeft());
  TppTBPopupWindow* subsub =
      recent->CreatePopup(subView, recentViewer, true, false, false, Point(0, 0), paLeft);
  EXPECT_EQ(subsub->BoundsRect().Right, recentLeft.X + 3);
  EXPECT_TRUE(subsub->View()->GetState().Contains(vfFlipped));
  EXPECT_EQ(events, (std::vector<std::string>{"click File", "click Recent files"}));
  // Closing the chain from the top frees the submenus.
  topView->CloseSubmenus();
  EXPECT_EQ(topView->OpenWindow(), nullptr);
}

}  // namespace
