// The toolbar: construction, measurement for each placement, floating
// shapes and floating resize, placement data, properties and control items.
// Messages, mouse, keyboard and shortcuts are in ppTBToolbarInput.cpp.
#include "toolbar/ppTBToolbar.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/ScopeGuard.h"
#include "toolbar/ppTBDock.h"
#include "toolbar/ppTBFloating.h"

FOLIAN_IMPLEMENT_CLASS(TppTBCustomToolbar, TppTBCustomDockableWindow, nullptr)

// ---- construction -----------------------------------------------------------------------

TppTBCustomToolbar::TppTBCustomToolbar(TComponent* AOwner, const TppTBToolbarClasses& Classes)
    : TppTBCustomDockableWindow(AOwner) {
  // No corner sizing and no cursor clipping for a toolbar.
  SetCornerSizing(false);
  SetClipCursorWhileSizing(false);
  // Build order matters: the chevron item links to the root item's subitems, the view is given the
  // root item, and the chevron item is then given the view.
  items_ = Classes.RootItem ? Classes.RootItem(nullptr) : new TppTBRootItem(nullptr);
  items_->AssignParentComponent(this);
  chevronItem_ = Classes.ChevronItem ? Classes.ChevronItem(nullptr) : new TppTBChevronItem(nullptr);
  chevronItem_->SetLinkSubitems(items_);
  // Priority order is off in the designer; SetChevronMoveItems keeps to the same rule.
  const bool usePriority = !Designing();
  view_ = Classes.View ? Classes.View(nullptr, this, items_, Window(), usePriority)
                       : new TppTBToolbarView(nullptr, this, items_, Window(), usePriority);
  chevronItem_->SetClippedView(view_);
  // The same setting that SetChevronPriorityForNewItems makes for tbcpHighest.
  view_->SetNewViewersFirst(true);
  SetColor(clBtnFace);
  SetBounds(GetLeft(), GetTop(), 23, 22);
}

void TppTBCustomToolbar::Destroying() {
  // Ends the registrations before the base class starts its own teardown.
  EndRegistrations();
  TppTBCustomDockableWindow::Destroying();
}

TppTBCustomToolbar::~TppTBCustomToolbar() { FreeParts(); }

// Runs from Destroying and again from FreeParts, so it must stay harmless when repeated. The flags
// are cleared before the two update calls, which are there to bring the registrations into line
// with them. Once destroying_ is set, child changes no longer touch the items and size reports no
// longer resize the window.
void TppTBCustomToolbar::EndRegistrations() {
  destroying_ = true;
  processShortCuts_ = false;
  menuBar_ = false;
  UpdateMenuBarHook();
  UpdateShortCutRegistration();
}

// Frees the view, the chevron item and the root item (in that order: the
// view listens to both). They have no owner component, so they live until
// the window is gone.
void TppTBCustomToolbar::FreeParts() {
  EndRegistrations();
  if (view_) {
    view_->DetachHost();
    // The chevron item holds a pointer to the view, which must be cleared before the view is
    // deleted.
    if (chevronItem_) chevronItem_->SetClippedView(nullptr);
    TppTBToolbarView* v = view_;
    // Each member is set to null before its object is deleted, so code called back during the
    // deletion finds null, as ChildRemoved checks for items_, and a second FreeParts does nothing.
    view_ = nullptr;
    delete v;
  }
  if (chevronItem_) {
    TppTBChevronItem* c = chevronItem_;
    chevronItem_ = nullptr;
    delete c;
  }
  if (items_) {
    TppTBRootItem* r = items_;
    items_ = nullptr;
    delete r;
  }
}

// ---- the view's host ------------------------------------------------------------------------

TFont* TppTBCustomToolbar::ToolbarFont() { return systemFont_ ? nullptr : GetFont(); }

// Gives the least size the layout must fill; 0 means no minimum. Across the dock it is the size of
// the toolbar's row, and a full-size toolbar also fills the wrap length along the dock. In a
// vertical dock with a row 40 wide and a wrap length of 300, a full-size toolbar gets 40 by 300.
void TppTBCustomToolbar::ToolbarMinimumLayoutSize(TPoint& Size) {
  Size = TPoint{0, 0};
  TppTBDock* dock = GetCurrentDock();
  if (dock) {
    const Integer cross = dock->GetRowCrossSize(EffectiveDockRow(), this);
    if (dock->IsVertical())
      Size.X = cross;
    else
      Size.Y = cross;
  }
  if (GetFullSize()) {
    if (view_->GetOrientation() == vaVertical)
      Size.Y = view_->GetWrapOffset();
    else if (view_->GetOrientation() == vaHorizontal)
      Size.X = view_->GetWrapOffset();
  }
}

void TppTBCustomToolbar::ToolbarContentSized(TPoint BaseSize, Integer Width, Integer Height) {
  // Recorded even when the size is not applied; MeasureNaturalSize reads it later.
  naturalSize_ = BaseSize;
  if (destroying_) return;
  // A toolbar that is neither docked, floating nor auto-sized keeps the size it was given.
  if (GetAutoResize() || Docked() || Floating()) ApplyContentSize(Width, Height);
}

// ---- measurement ------------------------------------------------------------------------

namespace {
Integer AlongLength(const TPoint& p, bool vertical) { return vertical ? p.Y : p.X; }
}  // namespace

// The length at which rows wrap in ADock, or floating if it is null. For a dock, the room is its
// length along the toolbar less its own frame: a horizontal dock 600 wide with 4 of frame leaves
// 596. The toolbar's frame for that dock is passed along as well.
Integer TppTBCustomToolbar::WrapLength(TppTBDock* ADock) {
  if (!ADock) return ppTBWrapLength(shrinkMode_, false, 0, 0, floatWrapWidth_);
  const bool vertical = ADock->IsVertical();
  const Integer client = vertical ? ADock->GetHeight() - ADock->NonClientHeight()
                                  : ADock->GetWidth() - ADock->NonClientWidth();
  return ppTBWrapLength(shrinkMode_, true, client, AlongLength(DockedFrameFor(ADock), vertical),
                        floatWrapWidth_);
}

Integer TppTBCustomToolbar::ChevronLength(TppTBDock* ADock, TppTBViewAxis AOrientation) {
  // True only for the dock the toolbar is in now. For another dock, or when floating, the frame is
  // not measured and the flag tells ppTBChevronLength so.
  const bool current = Docked() && ADock && ADock == GetCurrentDock();
  TPoint frame;
  if (current) MeasureDockedFrame(frame);
  return ppTBChevronLength(shrinkMode_, current, ShrinkLimit(),
                           AlongLength(frame, AOrientation == vaVertical));
}

void TppTBCustomToolbar::ConfigureView() {
  const Integer dockType = ppGetDockTypeOf(GetCurrentDock(), Floating());
  const TppTBViewAxis orientation = ppTBOrientationForDockType(dockType);
  Integer chevron = 0, wrap = 0;
  if (Docked() || Floating()) {
    // Both read before the view changes: a change marks the layout stale,
    // which forgets the granted length.
    chevron = ChevronLength(GetCurrentDock(), orientation);
    wrap = WrapLength(GetCurrentDock());
  } else {
    const TAnchors anchors = GetAnchors();
    const bool stretched = anchors.Contains(akLeft) && anchors.Contains(akRight);
    // An auto-sized toolbar not anchored on both sides follows its content, so both limits stay 0.
    // Otherwise its present width is the limit: 200 wide with a frame of 4 gives 196, used for the
    // chevron or for wrapping according to the shrink mode.
    if (!(GetAutoResize() && !stretched)) {
      TPoint frame;
      MeasureDockedFrame(frame);
      const Integer client = GetWidth() - frame.X;
      if (shrinkMode_ == tbsmChevron)
        chevron = client;
      else if (shrinkMode_ == tbsmWrap)
        wrap = client;
    }
  }
  view_->SetOrientation(orientation);
  view_->SetChevronSize(ppTBChevronSize);
  view_->SetChevronOffset(chevron);
  view_->SetWrapOffset(wrap);
}

void TppTBCustomToolbar::MeasureForPlacement(bool Current, Integer DockType, bool AFloating,
                                             TppTBDock* ADock, TPoint& Size) {
  // The present placement really changes the view: it is configured and laid out again, starting
  // from the client size. Any other placement is only calculated, with the limits passed as
  // arguments rather than set on the view.
  if (Current) {
    ConfigureView();
    TPoint size{GetClientWidth(), GetClientHeight()};
    view_->Relayout(size);
    Size = size;
    return;
  }
  const TppTBViewAxis orientation =
      ppTBOrientationForDockType(AFloating ? ppDockTypeFloating : DockType);
  Size = view_->LayOutRows(orientation, WrapLength(ADock), ChevronLength(ADock, orientation),
                           ppTBChevronSize);
  // Refreshed only on this path; GetFloatingSizes reads it straight after each trial measurement.
  lastRowCount_ = view_->LastRowCount();
}

void TppTBCustomToolbar::MeasureNaturalSize(TPoint& Size) {
  // Brings the layout up to date first, so that naturalSize_ is not read from an outdated one.
  view_->EnsureLayout();
  Size = naturalSize_;
  // The natural size is the whole content: a layout clipped behind the
  // chevron would otherwise keep the toolbar short after its dock grows.
  if (view_->GetChevronOffset() > 0) {
    TPoint size, base;
    bool changed = false;
    // Lays out once more with a chevron offset of 0, that is without clipping, and takes the base
    // size from it.
    view_->LayOutViewers(false, view_->GetOrientation(), view_->GetWrapOffset(), 0,
                         view_->GetChevronSize(), size, base, changed);
    Size = base;
  }
}

void TppTBCustomToolbar::MeasureMinimumLength(Integer& Length) {
  TppTBDock* dock = GetCurrentDock();
  // Without a dock, Length keeps the caller's value.
  if (!dock) return;
  const bool vertical = dock->IsVertical();
  TPoint frame;
  MeasureDockedFrame(frame);
  // Stays 0 when the view has no top priority viewer.
  Integer top = 0;
  if (TppTBItemViewer* v = view_->TopPriorityViewer())
    top = vertical ? v->BoundsRect().Height() : v->BoundsRect().Width();
  Length = ppTBMinimumLength(top, AlongLength(frame, vertical));
}

bool TppTBCustomToolbar::HitsChildControl(const TPoint& P) {
  if (TppTBCustomDockableWindow::HitsChildControl(P)) return true;
  if (Designing()) return false;
  const TPoint screen = ClientToScreen(P);
  // The selection must be updated for this point before it is read, or the answer would be about
  // an earlier mouse position.
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  // An item counts as a control, unless its style lets clicks pass through to the toolbar.
  return v && !v->Item()->ItemStyle().Contains(ibPassClicks);
}

// ---- floating shapes and floating resize -----------------------------------------------------

std::vector<TPoint> TppTBCustomToolbar::GetFloatingSizes() {
  const TppTBLayoutMargins m = view_->LayoutMargins(vaFloating);
  const Integer saved = floatWrapWidth_;
  // WrapLength reads floatWrapWidth_ when there is no dock, so each trial width is put there for a
  // moment. The guard restores the real width on every way out, exceptions included.
  ScopeExit restore([&] { floatWrapWidth_ = saved; });
  return ppTBCollectFloatingSizes(m.Left + m.Right, [&](Integer w) {
    floatWrapWidth_ = w;
    TppTBFloatingShape s;
    MeasureForPlacement(false, ppDockTypeFloating, true, nullptr, s.Size);
    s.Rows = lastRowCount_;
    return s;
  });
}

void TppTBCustomToolbar::SizingStarted(Integer SizeHandle) {
  // Drops any earlier sizer first, so a toolbar without a floating parent ends up with none and
  // the other sizing methods do nothing.
  sizer_.reset();
  TppTBFloatingWindowParent* parent = FloatingParent();
  if (!parent) return;
  const TPoint nc = parent->NonClientSize();
  std::vector<TPoint> shapes = GetFloatingSizes();
  // The shapes are content sizes, but the sizer works with window rectangles. Content of 100 by 22
  // with a frame of 8 by 20 becomes 108 by 42.
  for (TPoint& s : shapes) s = TPoint{s.X + nc.X, s.Y + nc.Y};
  const TRect start = Bounds(parent->GetLeft(), parent->GetTop(), parent->GetWidth(), parent->GetHeight());
  // Distance from the window's left edge to the toolbar's client area.
  const Integer leftFrame = ClientToScreen(TPoint{0, 0}).X - parent->GetLeft();
  sizer_ = std::make_unique<TppTBFloatingSizer>(SizeHandle, std::move(shapes), start, leftFrame);
  // Kept from the start of the drag, because the window itself may move while its left or top edge
  // is pulled.
  sizerStart_ = start.TopLeft();
}

void TppTBCustomToolbar::SizingTrack(TRect& NewRect, const TRect& StartRect) {
  if (!sizer_) return;
  // The position of the move being handled, not where the pointer is now.
  const TPoint cursor = wm::GetMessagePos();
  // The pointer is passed relative to the window's starting corner: a corner at 100,50 and a
  // pointer at 260,90 give 160,40.
  sizer_->Track(NewRect, StartRect, TPoint{cursor.X - sizerStart_.X, cursor.Y - sizerStart_.Y});
}

void TppTBCustomToolbar::SizingAccept() {
  // Must run before SizingEnded, which discards the sizer and with it the chosen width.
  if (sizer_) SetFloatWrapWidth(sizer_->CandidateWrapWidth());
}

void TppTBCustomToolbar::SizingEnded() { sizer_.reset(); }

void TppTBCustomToolbar::LoadPlacementData(const TppTBPlacementReadInt& ReadInt) {
  // The key has to match the one in SavePlacementData, or saved widths are not found. A missing
  // entry gives 0.
  if (ReadInt) SetFloatWrapWidth(ReadInt(GetName(), "FloatRightX", 0));
}

void TppTBCustomToolbar::SavePlacementData(const TppTBPlacementWriteInt& WriteInt) {
  if (WriteInt) WriteInt(GetName(), "FloatRightX", floatWrapWidth_);
}

// ---- properties ----------------------------------------------------------------------------

void TppTBCustomToolbar::SetChevronMoveItems(bool Value) {
  chevronMoveItems_ = Value;
  view_->EnablePriorityOrder(Value && !Designing());
}

void TppTBCustomToolbar::SetChevronPriorityForNewItems(TppTBChevronPriorityForNewItems Value) {
  chevronPriority_ = Value;
  view_->SetNewViewersFirst(Value == tbcpHighest);
}

void TppTBCustomToolbar::SetSystemFont(bool Value) {
  systemFont_ = Value;
  Arrange();
}

void TppTBCustomToolbar::SetShrinkMode(TppTBShrinkMode Value) {
  shrinkMode_ = Value;
  // In a dock a new shrink mode can affect the neighbours, so the whole dock is arranged. A
  // floating toolbar is not arranged here.
  if (Docked())
    GetCurrentDock()->ArrangeWindows();
  else if (!Floating())
    Arrange();
}

void TppTBCustomToolbar::SetFloatWrapWidth(Integer Value) {
  // When not floating, the width is only remembered, and WrapLength uses it for the next floating
  // measurement.
  floatWrapWidth_ = Value;
  if (Floating()) {
    ConfigureView();
    Arrange();
  }
}

void TppTBCustomToolbar::BeginUpdate() { view_->BeginUpdate(); }
void TppTBCustomToolbar::EndUpdate() { view_->EndUpdate(); }

void TppTBCustomToolbar::InitiateAction() {
  if (!updateActions_) return;
  // Goes through the viewers, so an item without a viewer in this view is not updated. The count
  // is read again on each pass because an update handler may change it.
  for (Integer i = 0; i < view_->ViewerCount(); ++i) view_->Viewers(i)->Item()->InitiateAction();
}

// ---- items and controls ------------------------------------------------------------------

void TppTBCustomToolbar::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  items_->GetChildren(Proc, Root);
  TppTBCustomDockableWindow::GetChildren(Proc, Root);
}

void TppTBCustomToolbar::SetChildOrder(TComponent* Child, Integer Order) {
  if (dynamic_cast<TppTBCustomItem*>(Child))
    items_->SetChildOrder(Child, Order);
  else
    TppTBCustomDockableWindow::SetChildOrder(Child, Order);
}

TppTBControlItem* TppTBCustomToolbar::CreateControlItem(Integer Index, TControl* AControl) {
  TComponent* owner = GetOwner();
  auto* item = new TppTBControlItem(owner, AControl);
  if (Designing() && owner) {
    // Takes the first free number: with TBControlItem1 and TBControlItem2 present, the new item
    // becomes TBControlItem3. Outside the designer, or without an owner, the item gets no name
    // here.
    for (Integer n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "TBControlItem%d", static_cast<int>(n));
      if (!owner->FindComponent(name)) {
        item->SetName(name);
        break;
      }
    }
  }
  items_->Insert(Index, item);
  return item;
}

namespace {
// Looks only at the root's direct items, not inside submenus.
bool HeldByControlItem(TppTBCustomItem* root, TControl* c) {
  for (Integer i = 0; i < root->Count(); ++i)
    if (auto* ci = dynamic_cast<TppTBControlItem*>(root->GetItem(i)))
      if (ci->GetControl() == c) return true;
  return false;
}
}  // namespace

void TppTBCustomToolbar::AddMissingControlItems() {
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!HeldByControlItem(items_, c)) CreateControlItem(items_->Count(), c);
  }
}

void TppTBCustomToolbar::RemoveControlItemsOf(TControl* AControl) {
  // Counts down because a deleted item leaves the list and moves the later ones forward; those
  // have been visited already.
  for (Integer i = items_->Count() - 1; i >= 0; --i) {
    auto* ci = dynamic_cast<TppTBControlItem*>(items_->GetItem(i));
    if (!ci || ci->GetControl() != AControl) continue;
    // Set before the deletion, so that removing the item does not also free its control.
    ci->SetDontFreeControl(true);
    delete ci;
  }
}

void TppTBCustomToolbar::ChildInserted(TControl* AControl) {
  TppTBCustomDockableWindow::ChildInserted(AControl);
  // items_ is null before the constructor has made the root item and after FreeParts.
  if (destroying_ || !items_) return;
  // Tab passes hosted controls by: the toolbar is reached with the keyboard
  // through its own keys.
  TakeOutOfTabOrder(AControl, true);
  const TComponentState state = ComponentState();
  // While loading, control items may still be on their way from the form data; creating one now
  // could give a control two. Loaded adds those still missing.
  if (state.Contains(csLoading) || state.Contains(csUpdating)) return;
  if (!HeldByControlItem(items_, AControl)) CreateControlItem(items_->Count(), AControl);
}

void TppTBCustomToolbar::ChildRemoved(TControl* AControl) {
  TppTBCustomDockableWindow::ChildRemoved(AControl);
  if (destroying_ || !items_) return;
  const bool freed = AControl->ComponentState().Contains(csDestroying);
  // Only a control that lives on gets its tab behaviour back.
  if (!freed) TakeOutOfTabOrder(AControl, false);
  RemoveControlItemsOf(AControl);
  // A control being freed has already told its control items, which now
  // hold nothing: they go as well.
  if (freed) RemoveControlItemsOf(nullptr);
}

void TppTBCustomToolbar::Loaded() {
  // Catches controls whose items were skipped by ChildInserted during loading.
  AddMissingControlItems();
  TppTBCustomDockableWindow::Loaded();
}

void TppTBCustomToolbar::Resize() {
  TppTBCustomDockableWindow::Resize();
  // Child controls are placed by the view, not by alignment.
  if (layoutLock_ > 0 || resizing_ || destroying_ || Docked() || Floating()) return;
  resizing_ = true;
  ScopeExit done([&] { resizing_ = false; });
  Arrange();
}
