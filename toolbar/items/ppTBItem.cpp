// The item tree: children, change notification, option inheritance, the
// property setters and checked groups, shortcuts, the item kinds.
#include "toolbar/items/ppTBItem.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Forms.h"

// Keeps a tree of command items and tells listeners about changes in it. A setter stores its value
// and calls Change, which notifies through the parent, and RelayNotify carries the news further up
// through inline groups and links. Listeners may change the tree while they are called, so loops
// that call out walk a copy of the child or link list, or look the child up again afterwards.
// Items also hold links to the children of other items; linkSubitems_ and linkParents_ are the two
// ends of such a link and have to be changed together.
FOLIAN_IMPLEMENT_CLASS(TppTBCustomItem, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBRootItem, TppTBCustomItem, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBSeparatorItem, TppTBCustomItem, [](TClassBuilder<TppTBSeparatorItem>& b) {
  b.Property("Blank", &TppTBSeparatorItem::GetBlank, &TppTBSeparatorItem::SetBlank).Default(0);
  b.Property("Hint", &TppTBSeparatorItem::GetHint, &TppTBSeparatorItem::SetHint)
      .Stored(&TppTBSeparatorItem::IsHintStored);
  b.Property("Visible", &TppTBSeparatorItem::GetVisible, &TppTBSeparatorItem::SetVisible)
      .Default(1)
      .Stored(&TppTBSeparatorItem::IsVisibleStored);
})
FOLIAN_IMPLEMENT_CLASS(TppTBControlItem, TppTBCustomItem, [](TClassBuilder<TppTBControlItem>& b) {
  b.Property("Control", &TppTBControlItem::GetControl, &TppTBControlItem::SetControl);
})

// ---- listener records ---------------------------------------------------------------------

struct TppTBCustomItem::ListenerRecord {
  TppTBItemListener Listener;
  // How many times the same listener was added; it takes as many removals before the record goes.
  Integer Count = 1;
  bool Removed = false;
};

// Shared so that a delivery keeps the list alive while listeners register
// and unregister (or the item goes away) during the calls.
struct TppTBCustomItem::ListenerList {
  std::vector<std::shared_ptr<ListenerRecord>> Records;
  // Set by the item's destructor. A delivery in progress holds the list by shared pointer and
  // reads this flag to learn that the item no longer exists.
  bool ItemGone = false;
};

// ---- construction and destruction ----------------------------------------------------------

TppTBCustomItem::TppTBCustomItem(TComponent* AOwner) : TComponent(AOwner) {
  ppTBLiveObjectCreated();
}

TppTBCustomItem::~TppTBCustomItem() {
  // Done first, so that no queued click remains for an item that is being taken apart.
  ppCancelQueuedClicks(this);
  // Children go from the last to the first; each leaves this item as it goes.
  while (!items_.empty()) {
    // The child's own destructor calls Remove on this item, which shortens the list and ends the
    // loop. Owned children go through Free, the others are deleted directly.
    TppTBCustomItem* child = items_.back();
    if (child->GetOwner()) {
      child->Free();
    } else {
      delete child;
    }
    // A child that did not leave (kept alive by DeferFree) is dropped here.
    if (!items_.empty() && items_.back() == child) {
      child->parent_ = nullptr;
      items_.pop_back();
    }
  }
  // Leaving the parent sends icChildRemoving, so the parent's listeners hear of it while the links
  // of this item are still in place.
  if (parent_) parent_->Remove(this);
  if (linkSubitems_) linkSubitems_->RemoveLinkParent(this);
  if (linkParents_) {
    // Items that show this item's children forget it (and tell their views).
    std::vector<TppTBCustomItem*> parents = *linkParents_;
    // SetLinkSubitems calls back into RemoveLinkParent, which edits linkParents_ and may free it,
    // hence the copy. The test skips an item whose link was changed by a listener in the meantime.
    for (TppTBCustomItem* p : parents)
      if (p->linkSubitems_ == this) p->SetLinkSubitems(nullptr);
    linkParents_.reset();
  }
  actionLink_.reset();
  imagesLink_.reset();
  subMenuImagesLink_.reset();
  if (listeners_) {
    // The flag has to be set before the reference is dropped, since a running delivery can reach
    // the list but must not touch the item.
    listeners_->ItemGone = true;
    listeners_.reset();
  }
  ppTBLiveObjectDestroyed();
}

// ---- children -----------------------------------------------------------------------------

TppTBCustomItem* TppTBCustomItem::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw ETBItemError(ppTBMsg::IndexOutOfRange);
  return items_[static_cast<size_t>(Index)];
}

bool TppTBCustomItem::ContainsItem(const TppTBCustomItem* AItem) const {
  // The walk goes upward from this item: the answer is true when AItem is this item or one of its
  // ancestors, not when it is a child.
  for (const TppTBCustomItem* p = this; p; p = p->parent_)
    if (p == AItem) return true;
  return false;
}

void TppTBCustomItem::Insert(Integer NewIndex, TppTBCustomItem* AItem) {
  // The three checks come before any change, so a refused insert leaves both items as they were.
  // NewIndex may equal Count, which appends.
  if (AItem->parent_) throw ETBItemError(ppTBMsg::AlreadyInserted);
  if (NewIndex < 0 || NewIndex > Count()) throw ETBItemError(ppTBMsg::IndexOutOfRange);
  // This item or one of its ancestors under itself would make a cycle.
  if (ContainsItem(AItem)) throw ETBItemError(ppTBMsg::InsertIntoDescendant);
  items_.insert(items_.begin() + NewIndex, AItem);
  AItem->parent_ = this;
  Notify(icBatchStart, -1, nullptr);
  // The end of the batch is sent on leaving the scope, also when a listener throws, so views that
  // hold back their updates are released. RecomputeOptions below still falls inside the batch.
  ScopeExit batchEnd([this] { Notify(icBatchEnd, -1, nullptr); });
  Notify(icChildAdded, NewIndex, AItem);
  // The child may inherit options from its new parent, so its effective options are worked out
  // again once parent_ is set.
  AItem->RecomputeOptions();
}

void TppTBCustomItem::Delete(Integer Index) {
  TppTBCustomItem* child = GetItem(Index);
  // Sent before the child leaves, so listeners still find it at Index. The child is detached here,
  // not freed.
  Notify(icChildRemoving, Index, child);
  // A listener may have rearranged the children meanwhile.
  auto it = std::find(items_.begin(), items_.end(), child);
  if (it == items_.end()) return;
  child->parent_ = nullptr;
  items_.erase(it);
}

Integer TppTBCustomItem::IndexOf(const TppTBCustomItem* AItem) const {
  auto it = std::find(items_.begin(), items_.end(), AItem);
  return it == items_.end() ? -1 : static_cast<Integer>(it - items_.begin());
}

void TppTBCustomItem::Remove(TppTBCustomItem* AItem) {
  Integer i = IndexOf(AItem);
  if (i >= 0) Delete(i);
}

void TppTBCustomItem::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) throw ETBItemError(ppTBMsg::IndexOutOfRange);
  TppTBCustomItem* child = GetItem(CurIndex);
  // Delete and Insert notify separately, and the outer batch joins them into one change for the
  // views.
  Notify(icBatchStart, -1, nullptr);
  ScopeExit batchEnd([this] { Notify(icBatchEnd, -1, nullptr); });
  Delete(CurIndex);
  // NewIndex counts in the list without the child, which makes it the final position: moving 0 to
  // 2 in A B C D leaves B C D, and inserting at 2 gives B C A D. Insert accepts the child because
  // Delete cleared its parent_.
  Insert(NewIndex, child);
}

void TppTBCustomItem::Clear() {
  while (!items_.empty()) {
    // Taken from the end, so the indexes of the remaining children do not shift.
    TppTBCustomItem* child = items_.back();
    if (child->GetOwner()) {
      child->Free();
    } else {
      delete child;
    }
    // A child kept alive for a while (DeferFree) leaves the list here.
    if (!items_.empty() && items_.back() == child) Remove(child);
  }
}

TppTBCustomItem* ppResolveLinkedItems(TppTBCustomItem* AItem) {
  // Follows a single link: if the linked item has a link of its own, that one is not followed. A
  // null item gives null.
  if (AItem && AItem->GetLinkSubitems()) return AItem->GetLinkSubitems();
  return AItem;
}

// ---- notification -----------------------------------------------------------------------------

void TppTBCustomItem::AddChangeListener(const TppTBItemListener& Listener) {
  if (!listeners_) listeners_ = std::make_shared<ListenerList>();
  for (auto& rec : listeners_->Records) {
    // A listener that is already registered is counted, not added again, so it gets one call per
    // change however often it was added.
    if (rec->Listener.SameAs(Listener)) {
      ++rec->Count;
      return;
    }
  }
  auto rec = std::make_shared<ListenerRecord>();
  rec->Listener = Listener;
  listeners_->Records.push_back(std::move(rec));
}

void TppTBCustomItem::RemoveChangeListener(const TppTBItemListener& Listener) {
  if (!listeners_) return;
  auto& recs = listeners_->Records;
  for (auto it = recs.begin(); it != recs.end(); ++it) {
    if ((*it)->Listener.SameAs(Listener)) {
      if (--(*it)->Count <= 0) {
        (*it)->Removed = true;
        // Removed is set first, so that a delivery still holding the record can tell that it is
        // out.
        recs.erase(it);
        // Here recs refers into the list that is being released, so it must not be used after this
        // statement.
        if (recs.empty()) listeners_.reset();
      }
      return;
    }
  }
}

void TppTBCustomItem::Notify(TppTBItemChangeKind Action, Integer Index, TppTBCustomItem* Item) {
  RelayNotify(this, 0, Action, Index, Item);
}

void TppTBCustomItem::RelayNotify(TppTBCustomItem* Ancestor, Integer Depth,
                                  TppTBItemChangeKind Action, Integer Index,
                                  TppTBCustomItem* Item) {
  // Embedded groups show their children in the parent's view, and an item
  // linked into an embedded group shows them there too: the parent hears.
  auto relay = [&](TppTBCustomItem* L) {
    // The depth limit ends the relay when links and inline groups form a cycle. On the first step
    // Ancestor is still this item and is replaced by the group that shows it; later steps keep
    // that group. For an item linked into inline group L under root R, the listeners of R receive
    // L.
    if (Depth <= 10 && L->itemStyle_.Contains(ibInlineChildren) && L->parent_)
      L->parent_->RelayNotify(Ancestor == this ? L : Ancestor, Depth + 1, Action, Index, Item);
  };
  // The parents are told before this item's own listeners.
  relay(this);
  if (linkParents_) {
    std::vector<TppTBCustomItem*> parents = *linkParents_;
    for (TppTBCustomItem* L : parents)
      if (L != parent_) relay(L);
  }
  DeliverToListeners(Ancestor, Action, Index, Item);
}

void TppTBCustomItem::DeliverToListeners(TppTBCustomItem* Ancestor, TppTBItemChangeKind Action,
                                         Integer Index, TppTBCustomItem* Item) {
  // The list stays alive for the whole delivery; every listener registered
  // when it starts (or added during it) is called once unless it is removed
  // before its turn. Removals are tracked by identity, so a listener that
  // removes itself or another one does not make anybody miss the call.
  std::shared_ptr<ListenerList> list = listeners_;
  if (!list) return;
  const bool relayed = Ancestor != this;
  // Holding the records by shared pointer keeps their addresses from being reused, so a new
  // listener cannot be mistaken for one already called.
  std::vector<std::shared_ptr<ListenerRecord>> called;
  // The search starts again from the front after each call instead of keeping an iterator, which a
  // listener could invalidate by adding or removing records.
  for (;;) {
    // The item may have been destroyed by the last call. The loop works on locals and arguments
    // alone, so it can find this out and leave without touching members.
    if (list->ItemGone) return;
    std::shared_ptr<ListenerRecord> next;
    for (auto& rec : list->Records) {
      if (rec->Removed) continue;
      if (std::find(called.begin(), called.end(), rec) != called.end()) continue;
      next = rec;
      break;
    }
    if (!next) return;
    called.push_back(next);
    // Copy the callable: the record may be removed during the call.
    TppTBItemListener::Proc proc = next->Listener.Call;
    if (proc) proc(Ancestor, relayed, Action, Index, Item);
    // Listeners that unregister and leave the list empty free it here; the
    // delivery goes on with the copy it holds (nothing is left to call).
  }
}

// ---- options ----------------------------------------------------------------------------------

TppTBItemOptions TppTBCustomItem::CleanOptions(TppTBItemOptions Options) {
  // The toolbar size option has no effect of its own and is dropped when the toolbar style is not
  // set.
  if (!Options.Contains(tboToolbarStyle)) Options.Exclude(tboToolbarSize);
  return Options;
}

void TppTBCustomItem::RecomputeOptions() {
  TppTBItemOptions inherited;
  // tboDefault applies to a single item and is not handed down to children.
  if (inheritOptions_ && parent_) inherited = parent_->effectiveOptions_ - TppTBItemOptions{tboDefault};
  // The mask takes away inherited options only; an option set on the item itself stays even if it
  // is masked.
  TppTBItemOptions now = CleanOptions((inherited - maskOptions_) + options_);
  // Stopping here also spares the subtree, since children derive their options from
  // effectiveOptions_.
  if (now == effectiveOptions_) return;
  const uint32_t changed = now.Bits() ^ effectiveOptions_.Bits();
  // Stored before the children are visited, because they read it from their parent.
  effectiveOptions_ = now;
  // A change in one of the bits of 0x367 asks for a new layout; a change in other bits is stored
  // and passed to the children without notifying.
  if (changed & 0x367u) Change(true);
  for (TppTBCustomItem* child : std::vector<TppTBCustomItem*>(items_))
    if (child->inheritOptions_) child->RecomputeOptions();
}

void TppTBCustomItem::SetInheritOptions(bool Value) {
  if (inheritOptions_ == Value) return;
  inheritOptions_ = Value;
  RecomputeOptions();
}

void TppTBCustomItem::SetMaskOptions(TppTBItemOptions Value) {
  if (maskOptions_ == Value) return;
  maskOptions_ = Value;
  RecomputeOptions();
}

void TppTBCustomItem::SetOptions(TppTBItemOptions Value) {
  // Cleaned before the comparison, so a value that differs only by a dropped option counts as
  // unchanged.
  Value = CleanOptions(Value);
  if (options_ == Value) return;
  options_ = Value;
  RecomputeOptions();
}

// ---- changes and simple setters -----------------------------------------------------------

void TppTBCustomItem::Change(bool NeedResize) {
  // The parent's listeners are told, with this item as the subject. An item without a parent
  // changes silently.
  if (parent_) parent_->Notify(NeedResize ? icRelayout : icRepaint, -1, this);
}

void TppTBCustomItem::SetAutoCheck(bool Value) { autoCheck_ = Value; }

void TppTBCustomItem::SetCaption(const std::string& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Change(true);
}

void TppTBCustomItem::SetChecked(bool Value) {
  if (checked_ == Value) return;
  checked_ = Value;
  Change(false);
  // The new state is stored first, and siblings are unchecked with false, which does not come back
  // here, so there is no recursion. Unchecking an item checks no other, so a group may end up with
  // none checked.
  if (Value) UncheckGroupSiblings();
}

void TppTBCustomItem::SetDisplayMode(TppTBItemDisplayMode Value) {
  if (displayMode_ == Value) return;
  displayMode_ = Value;
  Change(true);
}

void TppTBCustomItem::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  ReportEnabledChange();
}

void TppTBCustomItem::SetGroupIndex(Integer Value) {
  if (groupIndex_ == Value) return;
  groupIndex_ = Value;
  // A checked item that joins a group wins over the one checked there before.
  if (checked_) UncheckGroupSiblings();
}

void TppTBCustomItem::SetHelpContext(Integer Value) { helpContext_ = Value; }

void TppTBCustomItem::SetHint(const std::string& Value) { hint_ = Value; }

void TppTBCustomItem::SetImageIndex(Integer Value) {
  if (imageIndex_ == Value) return;
  // Only the step between no image (-1) and an image changes the item's size: -1 to 3 asks for a
  // layout, 3 to 5 just for a repaint.
  const bool resize = (imageIndex_ == -1) != (Value == -1);
  imageIndex_ = Value;
  Change(resize);
}

void TppTBCustomItem::SetShortCut(TShortCut Value) { shortCut_ = Value; }

void TppTBCustomItem::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Change(true);
}

void TppTBCustomItem::UncheckGroupSiblings() {
  // Group 0 means no group, so such items are checked independently of each other.
  if (groupIndex_ == 0 || !parent_) return;
  for (TppTBCustomItem* sibling : std::vector<TppTBCustomItem*>(parent_->items_))
    if (sibling != this && sibling->groupIndex_ == groupIndex_ && parent_ &&
        parent_->IndexOf(sibling) >= 0)
      sibling->SetChecked(false);
}

// ---- linked subitems ----------------------------------------------------------------------

void TppTBCustomItem::RemoveLinkParent(TppTBCustomItem* Item) {
  if (!linkParents_) return;
  auto& v = *linkParents_;
  // The vector is freed when it becomes empty, so a non-null linkParents_ has at least one entry.
  v.erase(std::remove(v.begin(), v.end(), Item), v.end());
  if (v.empty()) linkParents_.reset();
}

void TppTBCustomItem::SetLinkSubitems(TppTBCustomItem* Value) {
  // A link to itself counts as no link. Longer cycles are accepted here and are cut off by the
  // depth limits in RelayNotify and FindShortCutOwnerIn.
  if (Value == this) Value = nullptr;
  if (linkSubitems_ == Value) return;
  if (linkSubitems_) linkSubitems_->RemoveLinkParent(this);
  linkSubitems_ = Value;
  if (Value) {
    if (!Value->linkParents_) Value->linkParents_ = std::make_unique<std::vector<TppTBCustomItem*>>();
    Value->linkParents_->push_back(this);
    // Asks to be told when the target is freed, so that Notification can drop the link.
    Value->FreeNotification(this);
  }
  Notify(icLinkChanged, -1, nullptr);
}

// ---- component overrides ------------------------------------------------------------------

void TppTBCustomItem::SetName(const std::string& NewName) {
  TComponent::SetName(NewName);
  if (parent_) parent_->Notify(icRenamed, -1, this);
}

void TppTBCustomItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TppTBCustomItem* child : std::vector<TppTBCustomItem*>(items_)) Proc(child);
}

void TppTBCustomItem::SetChildOrder(TComponent* Child, Integer Order) {
  // A component that is not an item casts to null, is not found and is ignored.
  Integer i = IndexOf(dynamic_cast<TppTBCustomItem*>(Child));
  if (i >= 0) Move(i, Order);
}

TComponent* TppTBCustomItem::GetParentComponent() const {
  // The children of a root item report the component that holds the root, so they appear as that
  // component's children; deeper items report their parent item.
  if (parent_ && parent_->parentComponent_) return parent_->parentComponent_;
  return parent_;
}

void TppTBCustomItem::SetParentComponent(TComponent* Value) {
  // Insert refuses an item that still has a parent, so the old one is left first. With a null
  // Value the item simply stays detached.
  if (parent_) parent_->Remove(this);
  if (!Value) return;
  if (auto* item = dynamic_cast<TppTBCustomItem*>(Value)) {
    item->Add(this);
  } else if (auto* container = dynamic_cast<IppTBItemContainer*>(Value)) {
    if (TppTBCustomItem* root = container->GetItems()) root->Add(this);
  }
}

void TppTBCustomItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The component may be at either end of a link: an item that shows this item's children, or,
  // further down, the item whose children are shown here.
  if (auto* item = dynamic_cast<TppTBCustomItem*>(AComponent)) RemoveLinkParent(item);
  NotificationOfLinks(AComponent);
  if (AComponent == linkSubitems_) SetLinkSubitems(nullptr);
}

// ---- click --------------------------------------------------------------------------------

void TppTBCustomItem::DoPopup(TppTBCustomItem* Sender, bool FromLink) {
  if (onPopup_) onPopup_(Sender, FromLink);
  // Opening an ordinary item's menu counts as a click on it, while a split button keeps the two
  // apart.
  if (!itemStyle_.Contains(ibSplitButton)) Click();
}

// ---- shortcuts ----------------------------------------------------------------------------

namespace {
// Exceptions of handlers run while a shortcut is processed go to the
// application's handler; the processing goes on.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    Application()->HandleException(e);
  }
}
}  // namespace

bool TppTBCustomItem::IsShortCut(Word Key, TShiftState Shift) {
  const TShortCut sc = ShortCut(Key, Shift);
  // Items without a shortcut hold 0, so a search for 0 would match the first of them.
  if (sc == 0) return false;
  TppTBCustomItem* top = nullptr;
  // Looks before acting, so a key that belongs to no item does not run popup handlers.
  if (!FindShortCutOwner(sc, top)) return false;
  const bool designing = ComponentState().Contains(csDesigning);
  // The walk goes down to the owner as if the menus were opened one after another, because actions
  // and popup handlers may enable, disable or rebuild items. For File, Recent, Entry it prepares
  // the root, File and Recent, then clicks Entry.
  TppTBCustomItem* current = this;
  // Handlers that rebuild the menus on every popup could send the walk back
  // to the root for ever; after this many restarts it gives up.
  Integer restarts = 0;
  for (;;) {
    // A disabled item on the path blocks the shortcuts below it.
    if (!current->enabled_) return false;
    TppTBCustomItem* shown = ppResolveLinkedItems(current);
    if (!designing)
      for (TppTBCustomItem* child : std::vector<TppTBCustomItem*>(shown->items_))
        Guarded([child] { child->InitiateAction(); });
    if (!current->itemStyle_.Contains(ibInlineChildren)) {
      Guarded([&] {
        if (shown != current) shown->DoPopup(current, true);
        current->DoPopup(current, false);
      });
    }
    // Searched again after the handlers ran, since the earlier result may no longer be in the
    // tree. It also sets top to the next child on the path.
    TppTBCustomItem* found = current->FindShortCutOwner(sc, top);
    if (!found) {
      // If the owner is gone from this branch, the walk starts over from the root, provided the
      // shortcut is still found somewhere. At the root itself there is nowhere further to look.
      if (current == this || ++restarts > 100) return false;
      found = FindShortCutOwner(sc, top);
      if (!found) return false;
      current = this;
      continue;
    }
    // A null top means the owner is a direct child of current, so the walk has arrived. The key
    // counts as handled even if the click handler throws, because Guarded reports the exception.
    if (!top) {
      if (!found->enabled_) return false;
      Guarded([found] { found->Click(); });
      return true;
    }
    current = top;
  }
}

TppTBCustomItem* TppTBCustomItem::FindShortCutOwner(TShortCut AShortCut,
                                                    TppTBCustomItem*& TopChild) {
  return FindShortCutOwnerIn(AShortCut, TopChild, 0);
}

// Depth-first in child order, following LinkSubitems; a chain of more than 25
// links (a cycle of links) yields nothing for that branch.
TppTBCustomItem* TppTBCustomItem::FindShortCutOwnerIn(TShortCut AShortCut,
                                                      TppTBCustomItem*& TopChild,
                                                      Integer LinkDepth) {
  // On success TopChild is the direct child that leads to the owner, or null when the owner is
  // itself a direct child.
  TopChild = nullptr;
  TppTBCustomItem* source = this;
  if (linkSubitems_) {
    // LinkDepth is passed by value, so it counts the links on one path and not those of
    // neighboring branches.
    if (++LinkDepth > 25) return nullptr;
    // A link replaces the item's own children; they are not searched as well.
    source = linkSubitems_;
  }
  for (TppTBCustomItem* child : std::vector<TppTBCustomItem*>(source->items_)) {
    if (child->shortCut_ == AShortCut) return child;
    // Receives the path of the deeper level and is discarded, because the caller needs only the
    // first step.
    TppTBCustomItem* below = nullptr;
    if (TppTBCustomItem* found = child->FindShortCutOwnerIn(AShortCut, below, LinkDepth)) {
      TopChild = child;
      return found;
    }
  }
  return nullptr;
}

std::string TppTBCustomItem::FormatShortCut() const {
  const size_t tab = caption_.find('\t');
  // Text after a tab in the caption takes precedence: "Open\tCtrl+O" shows Ctrl+O whatever
  // shortCut_ holds, and a caption ending in a tab shows nothing.
  if (tab != std::string::npos) return caption_.substr(tab + 1);
  if (shortCut_ != 0) return ShortCutToText(shortCut_);
  return {};
}

// ---- item kinds ---------------------------------------------------------------------------

TppTBSeparatorItem::TppTBSeparatorItem(TComponent* AOwner) : TppTBCustomItem(AOwner) {
  TppTBItemBehaviour s = ItemStyle();
  s.Exclude(ibCanSelect).Exclude(ibRepaintOnSelect).Exclude(ibRepaintOnHover);
  s.Include(ibDivider).Include(ibPassClicks);
  SetItemStyle(s);
}

void TppTBSeparatorItem::SetBlank(bool Value) {
  if (blank_ == Value) return;
  blank_ = Value;
  // Asks for a repaint and not for a new layout.
  Change(false);
}

TppTBControlItem::TppTBControlItem(TComponent* AOwner) : TppTBCustomItem(AOwner) {
  TppTBItemBehaviour s = ItemStyle();
  s.Exclude(ibCanSelect);
  s.Include(ibPassClicks);
  SetItemStyle(s);
}

TppTBControlItem::TppTBControlItem(TComponent* AOwner, TControl* AControl)
    : TppTBControlItem(AOwner) {
  // The new item has no parent yet, so the change this reports reaches no listener.
  SetControl(AControl);
}

TppTBControlItem::~TppTBControlItem() {
  TControl* c = control_;
  // Cleared before the control is freed, so a notification about it no longer matches and causes
  // no layout request from an item in destruction.
  control_ = nullptr;
  // A control that came from an ancestor form, or that dontFreeControl_ protects, is left alive.
  if (c && !dontFreeControl_ && !c->ComponentState().Contains(csAncestor)) {
    c->RemoveFreeNotification(this);
    c->Free();
  }
}

void TppTBControlItem::SetControl(TControl* Value) {
  if (control_ == Value) return;
  // The previous control is let go but not freed; the destructor frees just the one held at the
  // end.
  if (control_) control_->RemoveFreeNotification(this);
  control_ = Value;
  if (Value) Value->FreeNotification(this);
  Change(true);
}

void TppTBControlItem::Notification(TComponent* AComponent, TOperation Operation) {
  TppTBCustomItem::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == control_) {
    // The control was destroyed elsewhere, so the pointer is dropped and the parent is asked to
    // close the gap.
    control_ = nullptr;
    Change(true);
  }
}
