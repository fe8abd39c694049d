// Views: construction, the viewer list and its incremental upkeep from the
// item tree's change notices, the chain of views, the menu-loop result, the
// window timers and painting.
#include "toolbar/views/ppTBView.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBPopup.h"

// Mirrors the children of one item as a flat, ordered list of viewers and keeps that list current
// as the items change. A change notice edits the list or marks the positions stale. Layout follows
// at the end of the notice, unless an update bracket is open or the parent item is loading;
// painting and hit testing force a layout still owed. The list runs from leading viewers through
// the container's entries to trailing ones. Views link upwards through parentView_, and whichever
// view ends a menu loop writes the result into the root view's record.
FOLIAN_IMPLEMENT_CLASS(TppTBView, TComponent, nullptr)

namespace {

// Embedded groups deeper than this are not expanded.
constexpr Integer MaxGroupLevel = 10;

// One reporter serves all views. Being a function-local static, it is built on first use and so
// does not depend on the order in which other statics are initialised.
TppTBView::TppTBAccFocusReporter& AccFocusReporter() {
  static TppTBView::TppTBAccFocusReporter reporter;
  return reporter;
}

}  // namespace

// An empty function switches reporting off, because ReportAccFocus tests the reporter before each
// call.
void TppTBView::SetAccFocusReporter(TppTBAccFocusReporter Reporter) {
  AccFocusReporter() = std::move(Reporter);
}

// ---- construction ---------------------------------------------------------------------

TppTBView::TppTBView(TComponent* AOwner, TppTBView* AParentView, TppTBCustomItem* AParentItem,
                     TWindow* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TComponent(AOwner),
      customizing_(ACustomizing),
      isPopup_(!AIsToolbar),
      isToolbar_(AIsToolbar),
      parentView_(AParentView),
      parentItem_(AParentItem),
      usePriorityList_(AUsePriorityList),
      window_(AWindow) {
  if (parentItem_) {
    // The listener hears of link changes, while the free notification lets Notification clear
    // parentItem_ before it dangles. The destructor has to undo both.
    parentItem_->AddChangeListener(
        TppTBItemListener::Of(this, &TppTBView::ParentItemNotification));
    FreeNotification(parentItem_);
  }
  // container_ is still null, so an item that resolves counts as a change and builds the viewers.
  // Virtual calls made from here reach this class's own versions, so leading, trailing and chevron
  // items supplied by a derived class appear only after a later RebuildViewers.
  LinkedItemChanged();
}

TppTBView::~TppTBView() {
  ppTBAccViewDestroyed(this);
  // Closed while the viewers still exist, because the open popup hangs on one of them.
  CloseSubmenus();
  if (parentView_ && parentView_->IsToolbar()) {
    parentView_->state_.Include(vfNoShowEffect);
    if (parentView_->openViewer_) parentView_->InvalidateViewer(parentView_->openViewer_);
  }
  if (container_) container_->RemoveChangeListener(
      TppTBItemListener::Of(this, &TppTBView::ItemNotification));
  if (parentItem_) {
    parentItem_->RemoveChangeListener(
        TppTBItemListener::Of(this, &TppTBView::ParentItemNotification));
    RemoveFreeNotification(parentItem_);
  }
  if (chevronParentView_) RemoveFreeNotification(chevronParentView_);
  priorityList_.clear();
  selected_ = nullptr;
  std::vector<TppTBItemViewer*> viewers;
  // The list is emptied before the viewers are freed, so code reached from their destructors finds
  // no half-destroyed entries in viewers_.
  viewers.swap(viewers_);
  for (auto it = viewers.rbegin(); it != viewers.rend(); ++it) delete *it;
  // Comes last, with selected_ already cleared, so the focus is reported from the parent's
  // selection.
  if (parentView_) parentView_->ReportAccFocus();
}

void TppTBView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == chevronParentView_) chevronParentView_ = nullptr;
  // The three fields describe one popup and are cleared together; a viewer left in openViewer_
  // would still be painted as pushed.
  if (openWindow_ && AComponent == openWindow_) {
    openWindow_ = nullptr;
    openView_ = nullptr;
    openViewer_ = nullptr;
  }
  if (parentItem_ && AComponent == parentItem_) {
    // The item is going away. Freed the class library's way it is still
    // whole here and goes on reporting its children as they leave, so the
    // view stops listening now (this view may be gone by then). Deleted
    // directly, only its component part is left and it has dropped every
    // listener already.
    CloseSubmenus();
    if (dynamic_cast<TppTBCustomItem*>(AComponent))
      parentItem_->RemoveChangeListener(
          TppTBItemListener::Of(this, &TppTBView::ParentItemNotification));
    // A container other than the parent item is a separate, linked item and can be unsubscribed
    // from even if the parent is half destroyed. When both are the same item, the cast must first
    // show that its item part is still there.
    if (container_ && (container_ != parentItem_ || dynamic_cast<TppTBCustomItem*>(AComponent)))
      container_->RemoveChangeListener(TppTBItemListener::Of(this, &TppTBView::ItemNotification));
    // Cleared before the rebuild, which then adds no container entries and keeps no viewer of the
    // departing item's children.
    container_ = nullptr;
    parentItem_ = nullptr;
    RebuildViewers();
    // Closing the parent's popups may free this view: nothing follows.
    if (parentView_) parentView_->CloseSubmenus();
  }
}

// ---- the chain -------------------------------------------------------------------------

TppTBView* TppTBView::RootView() {
  TppTBView* v = this;
  while (v->parentView_) v = v->parentView_;
  return v;
}

TppTBView* TppTBView::ParentToolbarView() {
  // The search starts at this view, so a toolbar view answers itself; a chain without a toolbar
  // gives nullptr.
  for (TppTBView* v = this; v; v = v->parentView_)
    if (v->isToolbar_) return v;
  return nullptr;
}

TWndHandle TppTBView::CaptureWindow() { return RootView()->captureWnd_; }

void TppTBView::SetChevronParentView(TppTBView* Value) {
  if (chevronParentView_ == Value) return;
  if (chevronParentView_) RemoveFreeNotification(chevronParentView_);
  chevronParentView_ = Value;
  // Lets Notification reset the pointer when that view is freed, since this view does not own it.
  if (chevronParentView_) FreeNotification(chevronParentView_);
  MarkLayoutStale();
}

TFont* TppTBView::GetFont() {
  // Read afresh each time: the system's menu font may change.
  static TFont* menuFont = new TFont();
  // Every caller gets the same font object and each call overwrites it, so a change made to it
  // does not last. DrawItem copies it into the canvas font before choosing a colour.
  GetSystemFont(sfMenu, *menuFont);
  return menuFont;
}

void TppTBView::AutoSize(Integer, Integer) {}

TppTBLayoutMargins TppTBView::LayoutMargins(TppTBViewAxis AOrientation) {
  if (AOrientation == vaFloating) return TppTBLayoutMargins{4, 2, 4, 1};
  return TppTBLayoutMargins{};
}

void TppTBView::SetOrientation(TppTBViewAxis Value) {
  // An unchanged value must not invalidate the window. A changed one only marks the layout stale,
  // so setting several of these properties in a row costs one layout; the setters below work the
  // same way.
  if (orientation_ == Value) return;
  orientation_ = Value;
  MarkLayoutStale();
}

void TppTBView::SetMaxHeight(Integer Value) {
  if (maxHeight_ == Value) return;
  maxHeight_ = Value;
  MarkLayoutStale();
}

void TppTBView::SetWrapOffset(Integer Value) {
  if (wrapOffset_ == Value) return;
  wrapOffset_ = Value;
  MarkLayoutStale();
}

void TppTBView::SetChevronOffset(Integer Value) {
  if (chevronOffset_ == Value) return;
  chevronOffset_ = Value;
  MarkLayoutStale();
}

void TppTBView::SetChevronSize(Integer Value) {
  if (chevronSize_ == Value) return;
  chevronSize_ = Value;
  MarkLayoutStale();
}

// ---- update bracket and lazy layout ------------------------------------------------------

void TppTBView::BeginUpdate() { ++updateCounter_; }

void TppTBView::EndUpdate() {
  // Only the outermost bracket lays out: going from 2 to 1 does nothing, going from 1 to 0 does. A
  // surplus call at 0 is ignored and cannot make the counter negative.
  if (updateCounter_ > 0 && --updateCounter_ == 0) EnsureLayoutIfIdle();
}

bool TppTBView::IsLoadingParent() const {
  if (!parentItem_) return false;
  if (parentItem_->ComponentState().Contains(csLoading)) return true;
  // An item also counts as loading while its owner loads, which holds back layouts until the owner
  // is complete.
  TComponent* owner = parentItem_->Owner();
  return owner && owner->ComponentState().Contains(csLoading);
}

void TppTBView::EnsureLayout() {
  // Unlike EnsureLayoutIfIdle this ignores the update bracket, because its callers need usable
  // rectangles at once.
  if (validPositions_) return;
  TPoint size;
  Relayout(size);
}

void TppTBView::EnsureLayoutIfIdle() {
  if (updateCounter_ > 0 || IsLoadingParent()) return;
  EnsureLayout();
}

void TppTBView::MarkLayoutStale() {
  // The window is invalidated once per stale period, however many changes follow. A view that was
  // never laid out is stale already and returns here.
  if (!validPositions_) return;
  validPositions_ = false;
  if (window_ && window_->HandleAllocated()) window_->Invalidate(nullptr, true);
}

// ---- viewers ---------------------------------------------------------------------------

TppTBItemViewer* TppTBView::Find(TppTBCustomItem* AItem) {
  // An item shown more than once gives its first viewer. An item without a viewer throws instead
  // of answering nullptr, so test with another method when that is a normal case.
  for (TppTBItemViewer* v : viewers_)
    if (v->Item() == AItem) return v;
  throw ETBItemError("An item viewer associated the specified item could not be found");
}

Integer TppTBView::IndexOf(const TppTBItemViewer* AViewer) const {
  auto it = std::find(viewers_.begin(), viewers_.end(), AViewer);
  return it == viewers_.end() ? -1 : static_cast<Integer>(it - viewers_.begin());
}

TppTBItemViewer* TppTBView::ViewerAt(const TPoint& Pt) {
  // Viewer rectangles mean nothing while the layout is stale, so it is brought up to date before
  // the hit test.
  EnsureLayout();
  for (TppTBItemViewer* v : viewers_)
    if (v->GetShow() && PtInRect(v->BoundsRect(), Pt)) return v;
  return nullptr;
}

bool TppTBView::IsControlItem(TppTBCustomItem* AItem) const {
  return dynamic_cast<TppTBControlItem*>(AItem) != nullptr;
}

Integer TppTBView::AddViewersForItem(Integer AIndex, TppTBCustomItem* AItem, bool AddToFront,
                                     bool AddToPriorityList, Integer AGroupLevel) {
  // Levels 0 to 10 get viewers. The limit also ends the recursion when linked groups embed each
  // other in a circle.
  if (AGroupLevel > MaxGroupLevel) return 0;
  // Inserts the item's viewer and, for an embedded group, its children right behind it, one level
  // deeper. The result counts all viewers inserted: a group placed at index 5 with two plain
  // children fills 5, 6 and 7 and answers 3.
  TppTBItemViewer* viewer = AItem->ViewerClassFor(this)(this, AItem, AGroupLevel);
  viewers_.insert(viewers_.begin() + AIndex, viewer);
  // The priority list has its own order. Adding to the front one by one reverses a group: group g
  // with children a and b ends up as b, a, g.
  if (AddToPriorityList && usePriorityList_) {
    if (AddToFront)
      priorityList_.insert(priorityList_.begin(), viewer);
    else
      priorityList_.push_back(viewer);
  }
  Integer count = 1;
  // While customizing, an embedded group stays a single entry and its children get no viewers.
  if (!customizing_ && AItem->ItemStyle().Contains(ibInlineChildren)) {
    TppTBCustomItem* children = ppResolveLinkedItems(AItem);
    if (children) {
      for (Integer i = 0; i < children->Count(); ++i)
        count += AddViewersForItem(AIndex + count, children->GetItem(i), AddToFront,
                                   AddToPriorityList, AGroupLevel + 1);
    }
  }
  return count;
}

void TppTBView::RemoveFromPriorityList(TppTBItemViewer* AViewer) {
  priorityList_.erase(std::remove(priorityList_.begin(), priorityList_.end(), AViewer),
                      priorityList_.end());
}

void TppTBView::DeleteViewer(Integer AIndex) {
  TppTBItemViewer* viewer = viewers_[AIndex];
  if (selected_ == viewer) {
    // Stops being selected without the Leaving event.
    selected_ = nullptr;
    capture_ = false;
  }
  // The popup is closed while its viewer is still alive and listed; the remaining references to
  // the viewer go before the delete as well.
  if (openViewer_ == viewer) CloseSubmenus();
  RemoveFromPriorityList(viewer);
  viewers_.erase(viewers_.begin() + AIndex);
  delete viewer;
}

void TppTBView::RecreateViewer(Integer AIndex) {
  TppTBItemViewer* old = viewers_[AIndex];
  // The replacement is created first because the old viewer still supplies the item and the group
  // level.
  TppTBItemViewer* viewer = old->Item()->ViewerClassFor(this)(this, old->Item(), old->GroupLevel());
  if (selected_ == old) {
    selected_ = nullptr;
    capture_ = false;
  }
  if (openViewer_ == old) CloseSubmenus();
  // Swapping in place keeps the viewer's rank; removing and adding it again would change its
  // priority. Nothing happens if it is not on the list.
  std::replace(priorityList_.begin(), priorityList_.end(), old, viewer);
  viewers_[AIndex] = viewer;
  delete old;
}

void TppTBView::RebuildViewers() {
  // Popups and selection are dropped while the old viewers still exist, as both refer to them.
  CloseSubmenus();
  Select(nullptr, false);
  MarkLayoutStale();
  priorityList_.clear();
  std::vector<TppTBItemViewer*> old;
  old.swap(viewers_);
  selected_ = nullptr;
  for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;
  // Both counts are in viewers, not items, so an expanded group adds its children too. The viewers
  // of these two ends are kept off the priority list here.
  leading_ = trailing_ = 0;
  if (TppTBCustomItem* leadingItem = GetLeadingItem())
    leading_ = AddViewersForItem(ViewerCount(), leadingItem, false, false, 0);
  if (container_) {
    for (Integer i = 0; i < container_->Count(); ++i)
      AddViewersForItem(ViewerCount(), container_->GetItem(i), false, true, 0);
  }
  // Only the children of the trailing group get viewers, not the group itself. The chevron comes
  // after them and is part of the trailing count.
  if (TppTBCustomItem* group = GetTrailingGroupItem()) {
    for (Integer i = 0; i < group->Count(); ++i)
      trailing_ += AddViewersForItem(ViewerCount(), group->GetItem(i), false, false, 0);
  }
  if (TppTBCustomItem* chevron = FindChevronItem())
    trailing_ += AddViewersForItem(ViewerCount(), chevron, false, false, 0);
}

void TppTBView::EnablePriorityOrder(bool Value) {
  if (usePriorityList_ == Value) return;
  usePriorityList_ = Value;
  // The priority list is filled only as viewers are added, so switching it on needs new viewers.
  RebuildViewers();
  EnsureLayoutIfIdle();
}

void TppTBView::LinkedItemChanged() {
  // The entries shown may belong to another item that parentItem_ links to; container_ is the item
  // whose children are really listed.
  TppTBCustomItem* item = ppResolveLinkedItems(parentItem_);
  if (item == container_) return;
  CloseSubmenus();
  if (container_)
    container_->RemoveChangeListener(TppTBItemListener::Of(this, &TppTBView::ItemNotification));
  container_ = item;
  if (container_)
    container_->AddChangeListener(TppTBItemListener::Of(this, &TppTBView::ItemNotification));
  RebuildViewers();
  if (!ComponentState().Contains(csDesigning)) {
    // The actions of the new entries update their items.
    std::vector<TppTBCustomItem*> items;
    // The items are copied first, because an action may change items and the resulting notices may
    // edit viewers_ during the loop.
    for (TppTBItemViewer* v : viewers_) items.push_back(v->Item());
    for (TppTBCustomItem* it : items) it->InitiateAction();
  }
}

void TppTBView::SubImagesChanged() {
  MarkLayoutStale();
  EnsureLayoutIfIdle();
  // Each open popup passes the change on to its own child, so the whole open chain is updated.
  if (openView_) openView_->SubImagesChanged();
}

void TppTBView::ParentItemNotification(TppTBCustomItem*, bool, TppTBItemChangeKind Action,
                                       Integer, TppTBCustomItem*) {
  if (Action == icLinkChanged)
    LinkedItemChanged();
  else if (Action == icSubImagesChanged && parentItem_ != container_)
    SubImagesChanged();
}

void TppTBView::ItemNotification(TppTBCustomItem* Ancestor, bool, TppTBItemChangeKind Action,
                                 Integer, TppTBCustomItem* Item) {
  switch (Action) {
    case icChildAdded: {
      MarkLayoutStale();
      Integer point = ViewerCount();
      Integer runStart = 0;
      Integer level = 0;
      if (Ancestor != container_) {
        // The end of the run of viewers below a viewer of the embedded group.
        Integer i = 0;
        while (i < ViewerCount() && viewers_[i]->Item() != Ancestor) ++i;
        if (i >= ViewerCount()) break;  // the group is not shown here
        level = viewers_[i]->GroupLevel() + 1;
        runStart = i + 1;
        point = runStart;
        while (point < ViewerCount() && viewers_[point]->GroupLevel() >= level) ++point;
      }
      if (point == ViewerCount()) point = std::max(0, point - trailing_);
      TppTBCustomItem* parent = Item->GetParent();
      if (parent) {
        const Integer idx = parent->IndexOf(Item);
        if (idx >= 0 && idx < parent->Count() - 1) {
          TppTBCustomItem* next = parent->GetItem(idx + 1);
          for (Integer j = runStart; j < ViewerCount(); ++j) {
            if (viewers_[j]->Item() == next && viewers_[j]->GroupLevel() == level) {
              point = j;
              break;
            }
          }
        }
      }
      const bool toFront = newViewersFirst_ && !Item->ComponentState().Contains(csLoading);
      AddViewersForItem(point, Item, toFront, true, level);
      break;
    }
    case icChildRemoving: {
      MarkLayoutStale();
      for (Integer i = ViewerCount() - 1; i >= 0; --i) {
        if (i >= ViewerCount() || viewers_[i]->Item() != Item) continue;
        const Integer level = viewers_[i]->GroupLevel();
        Integer end = i + 1;
        while (end < ViewerCount() && viewers_[end]->GroupLevel() > level) ++end;
        for (Integer k = end - 1; k >= i; --k) DeleteViewer(k);
      }
      break;
    }
    case icLinkChanged:
      RebuildViewers();
      break;
    case icBatchStart:
      BeginUpdate();
      break;
    case icBatchEnd:
      EndUpdate();
      break;
    case icRepaint:
      for (TppTBItemViewer* v : viewers_)
        if (v->Item() == Item) InvalidateViewer(v);
      break;
    case icRelayout:
      MarkLayoutStale();
      break;
    case icRebuildViewers:
      MarkLayoutStale();
      for (Integer i = 0; i < ViewerCount(); ++i)
        if (viewers_[i]->Item() == Item) RecreateViewer(i);
      break;
    case icSubImagesChanged:
      SubImagesChanged();
      break;
    case icRenamed:
      return;
  }
  EnsureLayoutIfIdle();
}

// ---- ending a loop -----------------------------------------------------------------------

void TppTBView::FinishLoop() {
  TppTBDoneActionData& d = RootView()->doneActionData_;
  d = TppTBDoneActionData{};
  d.DoneAction = lrCancel;
}

void TppTBView::FinishLoopWithClick(TppTBItemViewer* AViewer) {
  TppTBDoneActionData& d = RootView()->doneActionData_;
  d = TppTBDoneActionData{};
  d.DoneAction = lrClick;
  d.ClickItem = AViewer->Item();
  d.ClickFromPopup = AViewer->View()->IsPopup();
}

void TppTBView::FinishLoopWithHelp(Integer AContext) {
  TppTBDoneActionData& d = RootView()->doneActionData_;
  d = TppTBDoneActionData{};
  d.DoneAction = lrHelp;
  d.ContextID = AContext;
}

void TppTBView::FinishLoopWithSystemMenu(TWndHandle AWnd, Word AKey) {
  TppTBDoneActionData& d = RootView()->doneActionData_;
  d = TppTBDoneActionData{};
  d.DoneAction = lrSystemMenu;
  d.Wnd = static_cast<std::intptr_t>(AWnd);
  d.Key = AKey;
}

// ---- timers ------------------------------------------------------------------------------

bool TppTBView::HasTimerWindow() {
  return window_ && dynamic_cast<TppTBPopupWindow*>(window_) && window_->HandleAllocated();
}

void TppTBView::ArmTimer(Integer N, Integer Ms) {
  if (!HasTimerWindow()) return;
  wm::SetTimer(window_->Handle(), ppTBViewTimerBase + static_cast<Cardinal>(N),
               static_cast<Cardinal>(std::max(Ms, 1)));
  if (N >= 0 && N <= 7) runningTimers_ |= static_cast<Byte>(1u << N);
}

void TppTBView::DisarmTimer(Integer N) {
  if (N >= 0 && N <= 7) runningTimers_ &= static_cast<Byte>(~(1u << N));
  if (!HasTimerWindow()) return;
  wm::KillTimer(window_->Handle(), ppTBViewTimerBase + static_cast<Cardinal>(N));
}

void TppTBView::DisarmAllTimers() {
  for (Integer n = 0; n <= 3; ++n) DisarmTimer(n);
}

bool TppTBView::TimerRunning(Integer N) const {
  return N >= 0 && N <= 7 && (runningTimers_ & (1u << N)) != 0;
}

void TppTBView::TimerFired(Integer N) {
  switch (N) {
    case ppTBTimerOpen:
      CloseSubmenus();
      OpenSelectedPopup(false);
      break;
    case ppTBTimerClose:
      CloseSubmenus();
      break;
    case ppTBTimerScrollUp:
      if (showUpArrow_)
        Scroll(false);
      else
        DisarmTimer(ppTBTimerScrollUp);
      break;
    case ppTBTimerScrollDown:
      if (showDownArrow_)
        Scroll(true);
      else
        DisarmTimer(ppTBTimerScrollDown);
      break;
    default:
      break;
  }
}

// ---- painting -------------------------------------------------------------------------------

void TppTBView::DrawViewers(TDC& Canvas) {
  const auto restoreDrawing = RestoreOnExit(drawing_);
  drawing_ = true;
  EnsureLayout();
  if (state_.Contains(vfPaintInOrder)) {
    state_.Exclude(vfPaintInOrder);
    for (TppTBItemViewer* v : viewers_) DrawItem(v, Canvas, false);
    return;
  }
  for (TppTBItemViewer* v : viewers_)
    if (v != selected_) DrawItem(v, Canvas, false);
  if (selected_) DrawItem(selected_, Canvas, false);
}

void TppTBView::DrawItem(TppTBItemViewer* AViewer, TDC& Canvas, bool OffScreen) {
  EnsureLayout();
  if (AViewer->State() & TppTBItemViewer::vsInvalidatedNoErase) {
    OffScreen = true;
    AViewer->SetState(AViewer->State() & ~TppTBItemViewer::vsInvalidatedNoErase);
  }
  const TRect r = AViewer->BoundsRect();
  if (!AViewer->GetShow() || IsRectEmpty(r) || IsControlItem(AViewer->Item())) return;

  const bool selected = AViewer == selected_;
  const bool pushed = selected && (AViewer == openViewer_ || (mouseOverSelected_ && capture_));
  const bool toolbarStyle = AViewer->UsesToolbarStyle();

  const Integer level = Canvas.SaveDC();
  ScopeExit restore([&] { Canvas.RestoreDC(level); });
  Canvas.IntersectClipRect(r);
  TRect clip;
  if (Canvas.GetClipBox(clip) == rkNull || IsRectEmpty(clip)) return;

  TDC* target = &Canvas;
  std::unique_ptr<TDC> bitmap;
  if (OffScreen) {
    bitmap = TDC::CreateMemoryDC(r.Width(), r.Height());
    bitmap->SetWindowOrg(r.TopLeft());
    if (window_ && window_->HandleAllocated())
      wm::Send(window_->Handle(), WM_ERASEBKGND, reinterpret_cast<TWParam>(bitmap.get()));
    bitmap->SetWindowOrg(TPoint{0, 0});
    target = bitmap.get();
  } else {
    Canvas.OffsetWindowOrg(-r.Left, -r.Top);
    Canvas.SetBrushOrg(TPoint{r.Left % 2, r.Top % 2});
  }

  if (selected && !toolbarStyle) {
    target->GetBrush()->SetColor(ppFlatMenusEnabled() ? clMenuHighlight : clHighlight);
    target->GetBrush()->SetStyle(bsSolid);
  } else {
    target->GetBrush()->SetStyle(bsClear);
  }
  target->GetFont()->Assign(GetFont());
  bool shadow = false;
  if (AViewer->IsEnabledForPaint()) {
    target->GetFont()->SetColor(selected && !toolbarStyle ? clHighlightText
                                : toolbarStyle            ? clBtnText
                                                          : clMenuText);
  } else {
    target->GetFont()->SetColor(clGrayText);
    if (toolbarStyle) {
      shadow = true;
    } else if (window_) {
      const Integer windowColor = ColorToRGB(window_->Color());
      shadow = windowColor == ColorToRGB(clGrayText) ||
               (!selected && windowColor == ColorToRGB(clBtnFace));
    }
  }
  AViewer->Paint(*target, Rect(0, 0, r.Width(), r.Height()), selected, pushed, shadow);
  if (bitmap) Canvas.BitBlt(r.Left, r.Top, r.Width(), r.Height(), bitmap.get(), 0, 0, SRCCOPY);
}

void TppTBView::InvalidateViewer(TppTBItemViewer* AViewer) {
  if (!validPositions_ || !window_ || !window_->HandleAllocated()) return;
  const TRect r = AViewer->BoundsRect();
  if (!AViewer->GetShow() || IsRectEmpty(r) || IsControlItem(AViewer->Item())) return;
  AViewer->SetState(AViewer->State() | TppTBItemViewer::vsInvalidatedNoErase);
  window_->Invalidate(&r, false);
}

void TppTBView::ShowAccelUnderlines(bool AShow) {
  const bool on = (!AShow && style_.Contains(vmHiddenAccels)) ? ppAccelUnderlinesShown() : true;
  if (on == state_.Contains(vfAccelsVisible)) return;
  if (on)
    state_.Include(vfAccelsVisible);
  else
    state_.Exclude(vfAccelsVisible);
  if (!window_ || !window_->HandleAllocated() || !window_->Visible()) return;
  for (TppTBItemViewer* v : viewers_)
    if (v->ShowsCaption() && ppAccelCharOf(v->CaptionUpToTab()) != 0) InvalidateViewer(v);
}

// ---- accessibility -------------------------------------------------------------------------

void TppTBView::ReportAccFocus() {
  TppTBView* root = RootView();
  if (!state_.Contains(vfInLoop) || !root->state_.Contains(vfInLoop)) return;
  if (!window_ || !window_->HandleAllocated() || !window_->Visible()) return;
  constexpr Integer OBJID_CLIENT = -4;
  // The child id the view's accessible object gives the selected viewer.
  if (selected_ && selected_->IsAccChild()) {
    Integer child = 1;
    for (TppTBItemViewer* v : viewers_) {
      if (v == selected_) break;
      if (v->IsAccChild()) ++child;
    }
    if (AccFocusReporter()) AccFocusReporter()(window_->Handle(), OBJID_CLIENT, child);
  } else if (parentView_) {
    parentView_->ReportAccFocus();
  } else if (AccFocusReporter()) {
    AccFocusReporter()(window_->Handle(), OBJID_CLIENT, 0);
  }
}

bool TppTBView::AnswerGetObject(TMessage& Message) { return ppTBAccAnswerGetObject(this, Message); }
