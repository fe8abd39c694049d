// Items linked to actions and image lists, shortcut texts and shortcut
// processing.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "toolbar/items/ppTBItem.h"

namespace {

// Keeps just the kind of each notification, in the order of arrival, so a test can compare a whole
// sequence of kinds with one vector. Sender, index and item are dropped here.
struct KindRecorder {
  std::vector<TppTBItemChangeKind> kinds;
  void Listen(TppTBCustomItem*, bool, TppTBItemChangeKind k, Integer, TppTBCustomItem*) {
    kinds.push_back(k);
  }
  // The listener is bound to this object's address, so a recorder has to stay where it is for as
  // long as it is registered.
  TppTBItemListener Listener() { return TppTBItemListener::Of(this, &KindRecorder::Listen); }
};

// The using-declaration makes Change callable from a test, which can then announce a change of the
// list without altering its size.
class TTestImageList : public TImageList {
 public:
  using TImageList::TImageList;
  using TCustomImageList::Change;
};

class ItemLinksTest : public ::testing::Test {
 protected:
  // A deque, because emplace_back leaves earlier elements in place: references handed out by Watch
  // and the addresses held by listeners stay valid. It is declared before the owner and therefore
  // destroyed after it, so items that still notify while they are freed find their recorders
  // alive.
  std::deque<KindRecorder> recorders;
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  KindRecorder& Watch(TppTBCustomItem* item) {
    KindRecorder& r = recorders.emplace_back();
    item->AddChangeListener(r.Listener());
    return r;
  }
  TppTBCustomItem* NewItem(TppTBCustomItem* parent = nullptr, const std::string& caption = {}) {
    auto* it = new TppTBCustomItem(owner.get());
    it->SetCaption(caption);
    if (parent) parent->Add(it);
    return it;
  }
  // Sets each linked property to a value that a new item does not have, so a test can tell a value
  // taken from the action from a default. The action starts out checked, and running it adds one
  // to executed.
  TAction* NewAction() {
    auto* a = new TAction(owner.get());
    a->SetCaption("&Print");
    a->SetHint("Print|Prints the report");
    a->SetHelpContext(7);
    a->SetImageIndex(3);
    a->SetShortCut(scCtrl | 'P');
    a->SetChecked(true);
    a->SetOnExecute([this](TObject*) { ++executed; });
    return a;
  }
  int executed = 0;
};

TEST_F(ItemLinksTest, ActionSuppliesTheItemsValues) {
  TAction* action = NewAction();
  TppTBCustomItem* it = NewItem();
  it->SetAction(action);
  EXPECT_EQ(it->GetAction(), action);
  EXPECT_EQ(it->GetCaption(), "&Print");
  EXPECT_EQ(it->GetHint(), "Print|Prints the report");
  EXPECT_EQ(it->GetHelpContext(), 7);
  EXPECT_EQ(it->GetImageIndex(), 3);
  EXPECT_EQ(it->GetShortCut(), scCtrl | 'P');
  EXPECT_TRUE(it->GetChecked());
  // Linked values are not stored with the item.
  EXPECT_FALSE(it->IsCaptionStored());
  EXPECT_FALSE(it->IsImageIndexStored());
  EXPECT_FALSE(it->IsOnClickStored());
  // The action's changes reach the item (and its parent's views).
  TppTBCustomItem* root = NewItem();
  // The item joins a parent only after it was linked, and the recorder sits on the parent: a later
  // change of the action has to pass through the item to be heard there.
  root->Add(it);
  KindRecorder& rec = Watch(root);
  action->SetCaption("Print &all");
  EXPECT_EQ(it->GetCaption(), "Print &all");
  // Looks at the first kind alone; further notifications for the same caption change would not
  // fail the test.
  EXPECT_EQ(rec.kinds.front(), icRelayout);
  action->SetEnabled(false);
  EXPECT_FALSE(it->GetEnabled());
  // An item value that differs from the action's is the item's own.
  it->SetCaption("Mine");
  EXPECT_TRUE(it->IsCaptionStored());
}

// Without a handler of its own the item runs the action, so executed becomes 1. Once OnClick is
// set, the item's handler runs instead of the action: own becomes 1 and executed stays 1.
TEST_F(ItemLinksTest, ClickRunsTheActionOrTheItemsOwnHandler) {
  TAction* action = NewAction();
  TppTBCustomItem* it = NewItem();
  it->SetAction(action);
  it->Click();
  EXPECT_EQ(executed, 1);
  int own = 0;
  it->SetOnClick([&](TObject*) { ++own; });
  it->Click();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(executed, 1);
}

TEST_F(ItemLinksTest, LoadedKeepsValuesTheItemSetItself) {
  TAction* action = NewAction();
  TppTBCustomItem* it = NewItem(nullptr, "Mine");
  it->SetImageIndex(9);
  // With true, the action fills in only what the item has not set: caption "Mine" and image index
  // 9 stay, while the untouched hint and shortcut are taken over. With false, as below, the
  // action's caption replaces "Mine" as well.
  it->ActionChange(action, true);
  EXPECT_EQ(it->GetCaption(), "Mine");
  EXPECT_EQ(it->GetImageIndex(), 9);
  EXPECT_EQ(it->GetHint(), "Print|Prints the report");
  EXPECT_EQ(it->GetShortCut(), scCtrl | 'P');
  it->ActionChange(action, false);
  EXPECT_EQ(it->GetCaption(), "&Print");
}

TEST_F(ItemLinksTest, FreedActionLeavesTheItem) {
  TAction* action = NewAction();
  TppTBCustomItem* it = NewItem();
  it->SetAction(action);
  action->Free();
  EXPECT_EQ(it->GetAction(), nullptr);
  EXPECT_EQ(it->ActionLink(), nullptr);
  it->Click();  // nothing to run, nothing breaks
}

TEST_F(ItemLinksTest, AutoCheckOfALinkedActionTogglesThroughTheAction) {
  TAction* action = NewAction();
  // NewAction returns a checked action, so it is cleared first. One click must then toggle exactly
  // once: if item and action both toggled, the state would be back at false. The action's handler
  // still runs.
  action->SetChecked(false);
  action->SetAutoCheck(true);
  TppTBCustomItem* it = NewItem();
  it->SetAction(action);
  EXPECT_TRUE(it->GetAutoCheck());
  it->Click();
  EXPECT_TRUE(action->GetChecked());
  EXPECT_TRUE(it->GetChecked());
  EXPECT_EQ(executed, 1);
}

TEST_F(ItemLinksTest, ImageListsReportSizeChangesAsRelayout) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* it = NewItem(root);
  KindRecorder& rec = Watch(root);
  auto* small = new TTestImageList(owner.get());
  auto* small2 = new TTestImageList(owner.get());
  auto* large = new TTestImageList(owner.get());
  // Only this list differs in size from the other two. Going from no list to small is a relayout,
  // small to small2 keeps the size and is a repaint, and small2 to large changes the size and is a
  // relayout again.
  large->SetWidth(24);
  large->SetHeight(24);
  it->SetImages(small);
  it->SetImages(small2);
  it->SetImages(large);
  EXPECT_EQ(rec.kinds, (std::vector<TppTBItemChangeKind>{icRelayout, icRepaint, icRelayout}));
  rec.kinds.clear();
  // A change that keeps the size repaints; the new width of 32 needs a relayout.
  large->Change();
  large->SetWidth(32);
  EXPECT_EQ(rec.kinds, (std::vector<TppTBItemChangeKind>{icRepaint, icRelayout}));
  rec.kinds.clear();
  small->Change();  // no longer the item's list
  EXPECT_TRUE(rec.kinds.empty());
  large->Free();
  EXPECT_EQ(it->GetImages(), nullptr);
  EXPECT_EQ(rec.kinds, (std::vector<TppTBItemChangeKind>{icRelayout}));
}

TEST_F(ItemLinksTest, SubMenuImagesNotifyTheItemsViews) {
  TppTBCustomItem* it = NewItem();
  // The recorder listens on the item itself, because submenu glyphs concern the views that show
  // the item's children. Assigning the list and changing it each give one icSubImagesChanged.
  KindRecorder& rec = Watch(it);
  auto* list = new TTestImageList(owner.get());
  it->SetSubMenuImages(list);
  list->Change();
  EXPECT_EQ(rec.kinds, (std::vector<TppTBItemChangeKind>{icSubImagesChanged, icSubImagesChanged}));
  list->Free();
  EXPECT_EQ(it->GetSubMenuImages(), nullptr);
}

TEST_F(ItemLinksTest, OneListAsImagesAndSubMenuImagesReportsBothRoles) {
  // A submenu entry that takes its own glyph and its entries' glyphs from
  // the same list: a change of the list is news for both.
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* it = NewItem(root);
  auto* list = new TTestImageList(owner.get());
  it->SetImages(list);
  it->SetSubMenuImages(list);
  // Both recorders are attached after the lists are set, so they hear the width change alone: the
  // parent's listeners as a relayout, the item's own as changed submenu images.
  KindRecorder& parent = Watch(root);
  KindRecorder& own = Watch(it);
  list->SetWidth(24);
  EXPECT_EQ(parent.kinds, (std::vector<TppTBItemChangeKind>{icRelayout}));
  EXPECT_EQ(own.kinds, (std::vector<TppTBItemChangeKind>{icSubImagesChanged}));
}

// Text after the first tab of the caption wins over the ShortCut property, even when it is empty:
// "Last\t" gives "" in spite of Ctrl+L. Later tabs belong to the text, so "Tabs\tone\ttwo" gives
// "one\ttwo".
TEST_F(ItemLinksTest, FormatShortCut) {
  struct Case {
    const char* caption;
    TShortCut shortCut;
    const char* want;
  };
  const Case cases[] = {
      {"Open\tCtrl+O", 0, "Ctrl+O"},
      {"Save", scCtrl | 'S', "Ctrl+S"},
      {"Save\tF2", scCtrl | 'S', "F2"},
      {"Plain", 0, ""},
      {"Tabs\tone\ttwo", 0, "one\ttwo"},
      {"Last\t", scCtrl | 'L', ""},
  };
  for (const Case& c : cases) {
    TppTBCustomItem* it = NewItem(nullptr, c.caption);
    it->SetShortCut(c.shortCut);
    EXPECT_EQ(it->FormatShortCut(), c.want) << c.caption;
  }
}

// A shortcut opens every menu on the way to its item (OnPopup and the
// item's click, as opening a submenu does) and then clicks the item.
TEST_F(ItemLinksTest, ShortCutOpensTheMenusOnTheWayAndClicks) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* file = NewItem(root, "&File");
  TppTBCustomItem* recent = NewItem(file, "Recent");
  TppTBCustomItem* open = NewItem(recent, "Open");
  open->SetShortCut(ShortCut('O', {ssCtrl}));
  std::vector<std::string> events;
  // The root has no caption, so its events read "popup " and "click " with nothing after the
  // space.
  for (TppTBCustomItem* it : {root, file, recent, open}) {
    const std::string name = it->GetCaption();
    it->SetOnPopup([&events, name](TppTBCustomItem*, bool) { events.push_back("popup " + name); });
    it->SetOnClick([&events, name](TObject*) { events.push_back("click " + name); });
  }
  EXPECT_TRUE(root->IsShortCut('O', {ssCtrl}));
  EXPECT_EQ(events, (std::vector<std::string>{"popup ", "click ", "popup &File", "click &File",
                                              "popup Recent", "click Recent", "click Open"}));
  events.clear();
  EXPECT_FALSE(root->IsShortCut('O', {ssShift}));
  EXPECT_TRUE(events.empty());
  // A disabled menu on the way blocks the shortcut just as a disabled target does further down.
  // Only "click Open" is counted, so the test leaves open whether menus above it were opened.
  recent->SetEnabled(false);
  EXPECT_FALSE(root->IsShortCut('O', {ssCtrl}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "click Open"), 0);
  recent->SetEnabled(true);
  open->SetEnabled(false);
  events.clear();
  EXPECT_FALSE(root->IsShortCut('O', {ssCtrl}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "click Open"), 0);
}

// An exception from a menu's OnPopup does not end the shortcut: it is reported once to the
// application, and the target is still clicked and the key counts as handled.
TEST_F(ItemLinksTest, ShortCutHandlerErrorsGoToTheApplication) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* file = NewItem(root, "File");
  TppTBCustomItem* save = NewItem(file, "Save");
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  file->SetOnPopup([](TppTBCustomItem*, bool) { throw Exception("popup failed"); });
  int saved = 0;
  save->SetOnClick([&](TObject*) { ++saved; });
  std::vector<std::string> reported;
  // The application's handler is shared by the whole process and the replacement refers to a local
  // vector, so the old one is put back before the checks.
  auto keep = Application()->OnException;
  Application()->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.what()); };
  const bool handled = root->IsShortCut('S', {ssCtrl});
  Application()->OnException = keep;
  EXPECT_TRUE(handled);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(reported, (std::vector<std::string>{"popup failed"}));
}

// Every child of a menu on the way asks its action to update before the
// search (so that disabled actions are seen as disabled).
TEST_F(ItemLinksTest, ShortCutUpdatesTheActionsOnTheWay) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* print = NewItem(root);
  TAction* action = NewAction();
  print->SetAction(action);
  // The action is still enabled when the key arrives and disables itself only in its update. If
  // the search ran before the update, Ctrl+P would find the item and run the action.
  action->SetOnUpdate([](TObject* a) { static_cast<TAction*>(a)->SetEnabled(false); });
  EXPECT_FALSE(root->IsShortCut('P', {ssCtrl}));
  EXPECT_FALSE(print->GetEnabled());
  EXPECT_EQ(executed, 0);
}

}  // namespace
