// The item tree: children, notifications, options, setters, checked groups,
// clicks and links.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbar/items/ppTBItem.h"

namespace {

// One notification as a listener heard it.
struct Heard {
  // The item the change belongs to. For a relayed change this is the embedded group, not the item
  // the listener was registered on.
  TppTBCustomItem* ancestor;
  bool relayed;
  TppTBItemChangeKind action;
  // Position of the child for changes of the child list, and -1 for kinds that have no position.
  Integer index;
  TppTBCustomItem* item;
  // Memberwise equality lets a test compare a whole recorded sequence with an expected vector.
  friend bool operator==(const Heard&, const Heard&) = default;
};

// Keeps the full arguments of each notification in order of arrival. Kinds reduces them to the
// change kinds for tests in which only the sequence matters.
struct Recorder {
  std::vector<Heard> heard;
  void Listen(TppTBCustomItem* a, bool r, TppTBItemChangeKind k, Integer i, TppTBCustomItem* it) {
    heard.push_back({a, r, k, i, it});
  }
  TppTBItemListener Listener() { return TppTBItemListener::Of(this, &Recorder::Listen); }
  std::vector<TppTBItemChangeKind> Kinds() const {
    std::vector<TppTBItemChangeKind> k;
    for (const Heard& h : heard) k.push_back(h.action);
    return k;
  }
};

// An item kind whose children are shown inline in its parent's view.
class TInlineGroup : public TppTBCustomItem {
 public:
  // Adds to the default style instead of replacing it, so the group differs from a plain item only
  // in showing its children inline.
  explicit TInlineGroup(TComponent* owner) : TppTBCustomItem(owner) {
    SetItemStyle(ItemStyle() + TppTBItemBehaviour{ibInlineChildren});
  }
};

class TSplitItem : public TppTBCustomItem {
 public:
  explicit TSplitItem(TComponent* owner) : TppTBCustomItem(owner) {
    SetItemStyle(ItemStyle() + TppTBItemBehaviour{ibOpensSubmenu, ibSplitButton});
  }
};

class ItemTreeTest : public ::testing::Test {
 protected:
  // Recorders outlive the items (declared before their owner), which still
  // notify while they are freed at the end of a test.
  std::deque<Recorder> recorders;
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  Recorder& NewRecorder() { return recorders.emplace_back(); }
  TppTBCustomItem* NewItem(const std::string& caption = {}) {
    auto* it = new TppTBCustomItem(owner.get());
    it->SetCaption(caption);
    return it;
  }
};

TEST_F(ItemTreeTest, ConstructionDefaults) {
  TppTBCustomItem* it = NewItem();
  EXPECT_TRUE(it->GetEnabled());
  EXPECT_TRUE(it->GetVisible());
  EXPECT_TRUE(it->GetInheritOptions());
  EXPECT_EQ(it->GetImageIndex(), -1);
  EXPECT_EQ(it->ItemStyle().Bits(), 0x1802u);
  // Separator and control item live on the stack and have no owner, so they end with the test and
  // no component frees them. Their styles are compared as whole sets: an additional flag would
  // fail as well.
  TppTBSeparatorItem sep(nullptr);
  EXPECT_EQ(sep.ItemStyle(), (TppTBItemBehaviour{ibDivider, ibPassClicks}));
  TppTBControlItem ctl(nullptr);
  EXPECT_EQ(ctl.ItemStyle(),
            (TppTBItemBehaviour{ibPassClicks, ibRepaintOnSelect, ibRepaintOnHover}));
}

TEST_F(ItemTreeTest, InsertRefusesItemsWithAParentAndBadIndexes) {
  TppTBCustomItem* a = NewItem();
  TppTBCustomItem* b = NewItem();
  TppTBCustomItem* c = NewItem();
  // Gives c a parent first, so the insert into b must be refused. The checks after it show that
  // the failed call left both parents and their counts as they were.
  a->Add(c);
  try {
    b->Insert(0, c);
    FAIL() << "no error";
  } catch (const ETBItemError& e) {
    EXPECT_STREQ(e.what(), "Toolbar item already inserted");
  }
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(c->GetParent(), a);
  TppTBCustomItem* d = NewItem();
  // With one child, 0 and 1 are valid insert positions, so -1 and 2 lie just outside on either
  // side.
  for (Integer bad : {-1, 2}) {
    try {
      a->Insert(bad, d);
      FAIL() << "no error for " << bad;
    } catch (const ETBItemError& e) {
      EXPECT_STREQ(e.what(), "Toolbar item index out of range");
    }
  }
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(d->GetParent(), nullptr);
  // Reading is stricter than inserting: position 1, one past the last child, is fine for Insert
  // but not for GetItem or Delete.
  for (Integer bad : {-1, 1}) EXPECT_THROW(a->GetItem(bad), ETBItemError);
  EXPECT_THROW(a->Delete(1), ETBItemError);
}

// A root inserted under its own descendant, or an item under itself, would
// make a cycle that option inheritance and destruction follow for ever.
TEST_F(ItemTreeTest, InsertRefusesCycles) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* child = NewItem();
  TppTBCustomItem* grandchild = NewItem();
  root->Add(child);
  child->Add(grandchild);
  // Tries the root under its grandchild, under its child and under itself. The checks after the
  // loop show that no attempt changed the tree.
  for (auto [target, item] : {std::pair{grandchild, root}, std::pair{child, root},
                              std::pair{root, root}}) {
    try {
      target->Add(item);
      FAIL() << "no error";
    } catch (const ETBItemError& e) {
      EXPECT_STREQ(e.what(), "Toolbar item cannot be inserted into itself or its descendant");
    }
  }
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(grandchild->Count(), 0);
  EXPECT_EQ(root->Count(), 1);
}

TEST_F(ItemTreeTest, InsertDeleteAndMoveNotify) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* a = NewItem("a");
  TppTBCustomItem* b = NewItem("b");
  Recorder& rec = NewRecorder();
  root->AddChangeListener(rec.Listener());
  // Each insertion sends three notifications: the start of a batch, the added child with its
  // index, and the end of the batch. Both children report index 0, because a goes into an empty
  // list and b is put in front of it.
  root->Add(a);
  root->Insert(0, b);
  EXPECT_EQ(rec.heard, (std::vector<Heard>{{root, false, icBatchStart, -1, nullptr},
                                           {root, false, icChildAdded, 0, a},
                                           {root, false, icBatchEnd, -1, nullptr},
                                           {root, false, icBatchStart, -1, nullptr},
                                           {root, false, icChildAdded, 0, b},
                                           {root, false, icBatchEnd, -1, nullptr}}));
  rec.heard.clear();
  // The order is now b, a. A move to the same place sends nothing.
  root->Move(1, 1);
  EXPECT_TRUE(rec.heard.empty());
  // With two children the last target position is 1. The index is refused before anything is sent,
  // so listeners never see a removal without the insertion that belongs to it.
  EXPECT_THROW(root->Move(0, 2), ETBItemError);
  EXPECT_TRUE(rec.heard.empty());
  // Turns b, a into a, b by a removal and an insertion. The insertion brings its own batch, which
  // is nested in the batch of the move, so a listener has to count starts and ends instead of
  // keeping a flag.
  root->Move(0, 1);
  EXPECT_EQ(rec.Kinds(), (std::vector<TppTBItemChangeKind>{icBatchStart, icChildRemoving,
                                                           icBatchStart, icChildAdded,
                                                           icBatchEnd, icBatchEnd}));
  EXPECT_EQ(root->GetItem(0), a);
  EXPECT_EQ(root->GetItem(1), b);
  rec.heard.clear();
  root->Delete(0);
  // A deletion is one notification without a batch around it. It carries the index that the child
  // had before it left the list.
  EXPECT_EQ(rec.heard, (std::vector<Heard>{{root, false, icChildRemoving, 0, a}}));
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(root->IndexOf(a), -1);
  EXPECT_EQ(root->IndexOf(b), 0);
}

// Table of setters and the kinds a listener on the parent hears. Changes that can alter an item's
// size give a relayout, changes of look alone a repaint, and setting the current value again gives
// nothing. Group index, hint and the show-hint option change nothing that is visible, so they are
// silent too.
TEST_F(ItemTreeTest, SettersReportTheirChangeKind) {
  struct Case {
    const char* name;
    std::function<void(TppTBCustomItem*)> set;
    std::vector<TppTBItemChangeKind> want;
  };
  const std::vector<Case> cases = {
      {"caption", [](TppTBCustomItem* i) { i->SetCaption("x"); }, {icRelayout}},
      {"same caption", [](TppTBCustomItem* i) { i->SetCaption(""); }, {}},
      {"display mode", [](TppTBCustomItem* i) { i->SetDisplayMode(nbdmTextOnly); }, {icRelayout}},
      {"visible", [](TppTBCustomItem* i) { i->SetVisible(false); }, {icRelayout}},
      {"same visible", [](TppTBCustomItem* i) { i->SetVisible(true); }, {}},
      {"checked", [](TppTBCustomItem* i) { i->SetChecked(true); }, {icRepaint}},
      {"enabled", [](TppTBCustomItem* i) { i->SetEnabled(false); }, {icRepaint}},
      {"image index from none", [](TppTBCustomItem* i) { i->SetImageIndex(5); }, {icRelayout}},
      {"image index 3 to 5",
       [](TppTBCustomItem* i) {
         // The first step goes from no image to an image and needs room, hence a relayout. From 3
         // to 5 the room stays the same, so a repaint is enough.
         i->SetImageIndex(3);
         i->SetImageIndex(5);
       },
       {icRelayout, icRepaint}},
      {"image index to none",
       [](TppTBCustomItem* i) {
         // Losing the image changes the room needed just as gaining it does, so both steps are
         // relayouts.
         i->SetImageIndex(3);
         i->SetImageIndex(-1);
       },
       {icRelayout, icRelayout}},
      {"group index", [](TppTBCustomItem* i) { i->SetGroupIndex(2); }, {}},
      {"hint", [](TppTBCustomItem* i) { i->SetHint("h"); }, {}},
      {"default option", [](TppTBCustomItem* i) { i->SetOptions({tboDefault}); }, {icRelayout}},
      {"show-hint option", [](TppTBCustomItem* i) { i->SetOptions({tboShowHint}); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TppTBCustomItem* root = NewItem();
    TppTBCustomItem* it = NewItem();
    // The item is added before the recorder is registered, so the insertion does not show up among
    // the recorded kinds.
    root->Add(it);
    Recorder& rec = NewRecorder();
    root->AddChangeListener(rec.Listener());
    c.set(it);
    EXPECT_EQ(rec.Kinds(), c.want);
    for (const Heard& h : rec.heard) {
      // The listener sits on the parent, so the item argument is what tells it which child
      // changed. The index stays -1.
      EXPECT_EQ(h.item, it);
      EXPECT_EQ(h.index, -1);
    }
  }
}

TEST_F(ItemTreeTest, RenameAndLinkNotify) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* it = NewItem();
  TppTBCustomItem* other = NewItem();
  root->Add(it);
  // Two recorders tell the audiences apart: a new name is reported to the listeners of the parent,
  // a new link to those of the item itself.
  Recorder& onRoot = NewRecorder();
  Recorder& onItem = NewRecorder();
  root->AddChangeListener(onRoot.Listener());
  it->AddChangeListener(onItem.Listener());
  it->SetName("Item1");
  EXPECT_EQ(onRoot.heard, (std::vector<Heard>{{root, false, icRenamed, -1, it}}));
  // A link to itself is ignored without a notification; otherwise resolving the link would lead
  // back to the same item.
  it->SetLinkSubitems(it);
  EXPECT_EQ(it->GetLinkSubitems(), nullptr);
  EXPECT_TRUE(onItem.heard.empty());
  it->SetLinkSubitems(other);
  EXPECT_EQ(it->GetLinkSubitems(), other);
  // Resolving gives the link's target if there is one, else the item itself, and null for null, so
  // callers need no check beforehand.
  EXPECT_EQ(ppResolveLinkedItems(it), other);
  EXPECT_EQ(ppResolveLinkedItems(root), root);
  EXPECT_EQ(ppResolveLinkedItems(nullptr), nullptr);
  EXPECT_EQ(onItem.heard, (std::vector<Heard>{{it, false, icLinkChanged, -1, nullptr}}));
  // Freeing the linked item clears the link.
  other->Free();
  EXPECT_EQ(it->GetLinkSubitems(), nullptr);
}

// Listeners that unregister themselves or others while a notification is
// delivered: nobody registered at the start is skipped unless removed before
// its turn, and the last one leaving frees nothing that is still in use.
TEST_F(ItemTreeTest, ListenersMayUnregisterDuringDelivery) {
  TppTBCustomItem* root = NewItem();
  std::vector<std::string> calls;
  TppTBItemListener a, b, c;
  // All listeners share &calls as their first argument, so the code has to differ for each of
  // them: it is what tells them apart when one is removed. The name is recorded before extra runs,
  // so a call is noted even if the listener then removes itself.
  auto make = [&](const char* name, int code, std::function<void()> extra) {
    return TppTBItemListener::Make(&calls, code,
                                   [&calls, name, extra](TppTBCustomItem*, bool,
                                                         TppTBItemChangeKind, Integer,
                                                         TppTBCustomItem*) {
                                     calls.push_back(name);
                                     if (extra) extra();
                                   });
  };
  // a removes itself, b removes a (already called) and itself; c removes
  // itself too, leaving the list empty.
  a = make("a", 1, [&] { root->RemoveChangeListener(a); });
  b = make("b", 2, [&] { root->RemoveChangeListener(b); });
  c = make("c", 3, [&] { root->RemoveChangeListener(c); });
  root->AddChangeListener(a);
  root->AddChangeListener(b);
  root->AddChangeListener(c);
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  calls.clear();
  // The list is empty by now, and notifying it again calls nobody.
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_TRUE(calls.empty());

  // b removes the earlier a: c is still called; d removed by b before its
  // turn is not.
  TppTBItemListener d = make("d", 4, nullptr);
  a = make("a", 1, nullptr);
  b = make("b", 2, [&] {
    root->RemoveChangeListener(a);
    root->RemoveChangeListener(d);
  });
  c = make("c", 3, nullptr);
  // Registered in the order a, b, c, d. When b runs, a has had its turn and d has not. Removing a
  // must not shift c out of its turn, and d must not be called any more, which leaves a, b, c.
  for (auto* l : {&a, &b, &c, &d}) root->AddChangeListener(*l);
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

// Registering the same listener twice does not call it twice: the first Notify gives one entry.
// The registrations are counted, though, so after one removal it is still called (two entries),
// and only the second removal silences it (still two).
TEST_F(ItemTreeTest, ListenerRegistrationsAreCounted) {
  TppTBCustomItem* root = NewItem();
  Recorder& rec = NewRecorder();
  root->AddChangeListener(rec.Listener());
  root->AddChangeListener(rec.Listener());
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_EQ(rec.heard.size(), 1u);
  root->RemoveChangeListener(rec.Listener());
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_EQ(rec.heard.size(), 2u);
  root->RemoveChangeListener(rec.Listener());
  root->Notify(icRepaint, -1, nullptr);
  EXPECT_EQ(rec.heard.size(), 2u);
}

// Changes below an embedded group reach the view of the group's parent, and
// so do changes of an item linked into an embedded group.
TEST_F(ItemTreeTest, EmbeddedGroupsRelayToTheirParent) {
  TppTBCustomItem* root = NewItem();
  auto* group = new TInlineGroup(owner.get());
  root->Add(group);
  Recorder& rec = NewRecorder();
  root->AddChangeListener(rec.Listener());
  TppTBCustomItem* x = NewItem();
  // Root has no listener on the group, yet it hears the insertion: the group shows its children
  // inline, so its changes are relayed. They arrive with the group as ancestor and relayed set.
  group->Add(x);
  EXPECT_EQ(rec.heard, (std::vector<Heard>{{group, true, icBatchStart, -1, nullptr},
                                           {group, true, icChildAdded, 0, x},
                                           {group, true, icBatchEnd, -1, nullptr}}));
  // A group that shows another item's children through LinkSubitems.
  rec.heard.clear();
  TppTBCustomItem* source = NewItem();
  group->SetLinkSubitems(source);
  // Drops whatever the new link itself has reported, so that only the insertion into source is
  // left to check.
  rec.heard.clear();
  TppTBCustomItem* y = NewItem();
  source->Add(y);
  // An ASSERT, because the next line reads element 1 and must not run on a shorter vector.
  ASSERT_EQ(rec.heard.size(), 3u);
  // The ancestor is the group and not source: the change is reported from where the root's view
  // shows the child.
  EXPECT_EQ(rec.heard[1], (Heard{group, true, icChildAdded, 0, y}));
}

TEST_F(ItemTreeTest, EffectiveOptionsInherit) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* sub = NewItem();
  TppTBCustomItem* leaf = NewItem();
  root->SetOptions({tboDefault, tboShowHint, tboToolbarStyle, tboToolbarSize});
  root->Add(sub);
  sub->Add(leaf);
  // The sub item sets no options of its own, so what it has comes from the root. Being the default
  // item is not passed on.
  EXPECT_EQ(sub->EffectiveOptions(),
            (TppTBItemOptions{tboShowHint, tboToolbarStyle, tboToolbarSize}));
  // The mask takes an option out of what is inherited. The leaf below gets the reduced set too,
  // because it inherits the effective options of its parent and not those of the root.
  sub->SetMaskOptions({tboToolbarStyle});
  // Without toolbar style, toolbar size goes too.
  EXPECT_EQ(sub->EffectiveOptions(), (TppTBItemOptions{tboShowHint}));
  EXPECT_EQ(leaf->EffectiveOptions(), (TppTBItemOptions{tboShowHint}));
  leaf->SetInheritOptions(false);
  EXPECT_EQ(leaf->EffectiveOptions(), TppTBItemOptions{});
  // The rule also holds for an item's own options: toolbar size without toolbar style is dropped
  // as it is set, so GetOptions returns an empty set.
  leaf->SetOptions({tboToolbarSize});
  EXPECT_EQ(leaf->GetOptions(), TppTBItemOptions{});
  // An item's own options are added to the inherited ones. The leaf no longer inherits and stays
  // empty.
  sub->SetOptions({tboDropdownArrow});
  EXPECT_EQ(sub->EffectiveOptions(), (TppTBItemOptions{tboShowHint, tboDropdownArrow}));
  EXPECT_EQ(leaf->EffectiveOptions(), TppTBItemOptions{});
}

TEST_F(ItemTreeTest, CheckingUnchecksTheSameGroupOnly) {
  TppTBCustomItem* root = NewItem();
  std::vector<TppTBCustomItem*> items;
  for (Integer group : {0, 2, 2, 3, 0}) {
    TppTBCustomItem* it = NewItem();
    it->SetGroupIndex(group);
    // Checked while the item has no parent yet, so there are no siblings to uncheck.
    it->SetChecked(true);
    root->Add(it);
    items.push_back(it);
  }
  // Adding does not uncheck: all are checked.
  items[0]->SetChecked(false);
  items[0]->SetChecked(true);
  for (TppTBCustomItem* it : items) EXPECT_TRUE(it->GetChecked());
  // The same step in group 2 unchecks the other member, items[2], and leaves groups 0 and 3 alone.
  items[1]->SetChecked(false);
  items[1]->SetChecked(true);
  EXPECT_EQ((std::vector<bool>{items[0]->GetChecked(), items[1]->GetChecked(),
                               items[2]->GetChecked(), items[3]->GetChecked(),
                               items[4]->GetChecked()}),
            (std::vector<bool>{true, true, false, true, true}));
  // A checked item moving into group 3 unchecks that group.
  items[4]->SetGroupIndex(3);
  EXPECT_FALSE(items[3]->GetChecked());
  EXPECT_TRUE(items[4]->GetChecked());
}

TEST_F(ItemTreeTest, ClickTogglesAutoCheckAndRunsOnClick) {
  TppTBCustomItem* it = NewItem();
  int clicks = 0;
  it->SetOnClick([&](TObject* sender) {
    EXPECT_EQ(sender, it);
    ++clicks;
  });
  it->SetAutoCheck(true);
  it->Click();
  EXPECT_TRUE(it->GetChecked());
  EXPECT_EQ(clicks, 1);
  // A click on a disabled item does nothing at all: it neither toggles the check mark nor runs the
  // handler, so the item stays checked and the count stays at 1.
  it->SetEnabled(false);
  it->Click();
  EXPECT_TRUE(it->GetChecked());
  EXPECT_EQ(clicks, 1);
}

// Opening a submenu fires OnPopup and then clicks the item, unless it is a
// split button (whose main part clicks).
TEST_F(ItemTreeTest, DoPopupClicksUnlessSplitButton) {
  for (bool split : {false, true}) {
    SCOPED_TRACE(split);
    TppTBCustomItem* it = split ? new TSplitItem(owner.get()) : NewItem();
    std::vector<std::string> events;
    it->SetOnPopup([&](TppTBCustomItem* sender, bool fromLink) {
      EXPECT_EQ(sender, it);
      events.push_back(fromLink ? "popup-link" : "popup");
    });
    it->SetOnClick([&](TObject*) { events.push_back("click"); });
    // The true reaches the handler as fromLink. The plain item then gives "popup-link" and
    // "click", the split button only "popup-link".
    it->DoPopup(it, true);
    EXPECT_EQ(events, split ? std::vector<std::string>{"popup-link"}
                            : (std::vector<std::string>{"popup-link", "click"}));
  }
}

TEST_F(ItemTreeTest, FreeingLeavesTheParentAndFreesChildrenLastFirst) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* sub = NewItem();
  root->Add(sub);
  std::vector<TppTBCustomItem*> kids;
  for (int i = 0; i < 3; ++i) {
    kids.push_back(NewItem());
    sub->Add(kids.back());
  }
  Recorder& onRoot = NewRecorder();
  Recorder& onSub = NewRecorder();
  root->AddChangeListener(onRoot.Listener());
  sub->AddChangeListener(onSub.Listener());
  // Freeing sub must remove four components from the owner: sub itself and its three children.
  const Integer before = owner->ComponentCount();
  sub->Free();
  EXPECT_EQ(owner->ComponentCount(), before - 4);
  // Going from the last child to the first keeps the indexes of the remaining children valid: 2,
  // 1, 0. The freed pointers are only compared here and not followed.
  EXPECT_EQ(onSub.heard, (std::vector<Heard>{{sub, false, icChildRemoving, 2, kids[2]},
                                            {sub, false, icChildRemoving, 1, kids[1]},
                                            {sub, false, icChildRemoving, 0, kids[0]}}));
  // The root hears only that sub leaves. The removals inside sub stay with the listeners of sub,
  // because sub does not show its children inline.
  EXPECT_EQ(onRoot.heard, (std::vector<Heard>{{root, false, icChildRemoving, 0, sub}}));
  EXPECT_EQ(root->Count(), 0);
}

// Stands for a toolbar-like component that holds an item tree. The root item is owned by the
// container and goes with it, and it is told which component to name as the parent of its top
// items.
class TContainer : public TComponent, public IppTBItemContainer {
 public:
  explicit TContainer(TComponent* owner) : TComponent(owner), root(new TppTBRootItem(this)) {
    root->AssignParentComponent(this);
  }
  TppTBCustomItem* GetItems() override { return root; }
  TppTBRootItem* root;
};

TEST_F(ItemTreeTest, ParentComponentForStreams) {
  auto* container = new TContainer(owner.get());
  TppTBCustomItem* top = NewItem();
  TppTBCustomItem* sub = NewItem();
  // A container given as parent component stands for its root item: the item lands under the root,
  // but GetParentComponent names the container again. A stream thus sees the container and not the
  // internal root.
  top->SetParentComponent(container);
  EXPECT_EQ(top->GetParent(), container->root);
  EXPECT_EQ(top->GetParentComponent(), container);
  sub->SetParentComponent(top);
  EXPECT_EQ(sub->GetParentComponent(), top);
  EXPECT_TRUE(sub->HasParent());
  std::vector<TComponent*> children;
  // Lists direct children only; sub belongs to top and is missing here.
  container->root->GetChildren([&](TComponent* c) { children.push_back(c); }, owner.get());
  EXPECT_EQ(children, (std::vector<TComponent*>{top}));
  TppTBCustomItem* second = NewItem();
  container->root->Add(second);
  // Moves second from position 1 to the front.
  container->root->SetChildOrder(second, 0);
  EXPECT_EQ(container->root->GetItem(0), second);
  // A null parent component takes the item out of its parent without freeing it.
  sub->SetParentComponent(nullptr);
  EXPECT_EQ(sub->GetParent(), nullptr);
  EXPECT_EQ(top->Count(), 0);
}

TEST_F(ItemTreeTest, ShortCutSearchFollowsLinksAndStopsOnCycles) {
  TppTBCustomItem* root = NewItem();
  TppTBCustomItem* file = NewItem("File");
  TppTBCustomItem* open = NewItem("Open");
  TppTBCustomItem* linked = NewItem("Linked");
  TppTBCustomItem* source = NewItem();
  TppTBCustomItem* save = NewItem("Save");
  root->Add(file);
  file->Add(open);
  open->SetShortCut(0x4000 | 'O');
  root->Add(linked);
  linked->SetLinkSubitems(source);
  source->Add(save);
  save->SetShortCut(0x4000 | 'S');
  // Receives the direct child of the searched item through which the match was reached, such as
  // file for Open and linked for Save.
  TppTBCustomItem* top = nullptr;
  EXPECT_EQ(root->FindShortCutOwner(0x4000 | 'O', top), open);
  EXPECT_EQ(top, file);
  EXPECT_EQ(root->FindShortCutOwner(0x4000 | 'S', top), save);
  EXPECT_EQ(top, linked);
  // Here the match is itself a direct child of the searched item, so there is no menu in between.
  // The old value, linked, is overwritten with null.
  EXPECT_EQ(file->FindShortCutOwner(0x4000 | 'O', top), open);
  EXPECT_EQ(top, nullptr);
  // A cycle of links: the search ends and finds nothing.
  TppTBCustomItem* loop = NewItem();
  source->Add(loop);
  // Source now contains an item that leads back to source. The key searched for belongs to no
  // item, so the search has to go through the whole tree and would run round the cycle without end
  // if it did not notice it.
  loop->SetLinkSubitems(source);
  EXPECT_EQ(root->FindShortCutOwner(0x4000 | 'X', top), nullptr);
  EXPECT_EQ(top, nullptr);
}

}  // namespace
