// The toolbar: construction, measurement for each placement, floating
// shapes and floating resize, placement data, properties and control items;
// painting, messages, mouse, hints, keyboard access, menu-bar mode and
// shortcut processing.
#include "toolbar/toolbars/ppTBToolbar.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Forms.h"
#include "platform/window/CodePages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowControl.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/support/ppTBHook.h"
#include "toolbar/support/ppTBUtils.h"

// The window layer broadcasts the form-level key messages under these numbers.
static_assert(CM_DIALOGKEY == wm::CM_DIALOGKEY_MSG && CM_DIALOGCHAR == wm::CM_DIALOGCHAR_MSG);

FOLIAN_IMPLEMENT_CLASS(TppTBCustomToolbar, TppTBCustomDockableWindow, nullptr)

// ---- construction -----------------------------------------------------------------------

TppTBCustomToolbar::TppTBCustomToolbar(TComponent* AOwner, const TppTBToolbarClasses& Classes)
    : TppTBCustomDockableWindow(AOwner) {
  // No corner sizing and no cursor clipping for a toolbar.
  SetCornerSizing(false);
  // Corner sizing and cursor clipping are settings of the base window; a floating toolbar instead
  // snaps between the shapes that SizingStarted collects.
  SetClipCursorWhileSizing(false);
  // A null factory in Classes falls back to the stock class. The root item, chevron item and view
  // are made without an owner component, so no owner frees them and FreeParts has to.
  items_ = Classes.RootItem ? Classes.RootItem(nullptr) : new TppTBRootItem(nullptr);
  items_->AssignParentComponent(this);
  chevronItem_ = Classes.ChevronItem ? Classes.ChevronItem(nullptr) : new TppTBChevronItem(nullptr);
  // The chevron item shows the root's own items as its submenu, not copies, so one set of items
  // serves both the toolbar and the chevron's popup.
  chevronItem_->SetLinkSubitems(items_);
  // In the designer the view keeps the plain item order; SetChevronMoveItems applies the same rule
  // when the property changes later.
  const bool usePriority = !Designing();
  view_ = Classes.View ? Classes.View(nullptr, this, items_, Window(), usePriority)
                       : new TppTBToolbarView(nullptr, this, items_, Window(), usePriority);
  chevronItem_->SetClippedView(view_);
  view_->SetNewViewersFirst(true);
  SetColor(clBtnFace);
  SetBounds(GetLeft(), GetTop(), 23, 22);
}

// Leaves the global hooks and the shortcut list before the inherited teardown starts. The
// destructor reaches EndRegistrations again through FreeParts, which does no harm because both
// update methods return at once when nothing changes.
void TppTBCustomToolbar::Destroying() {
  EndRegistrations();
  TppTBCustomDockableWindow::Destroying();
}

TppTBCustomToolbar::~TppTBCustomToolbar() { FreeParts(); }

// destroying_ is set first because UpdateMenuBarHook and UpdateShortCutRegistration both derive
// the wanted state from it. From then on neither can register this toolbar again, whatever the
// properties are set to.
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
    // The view is cut off from its host before it is deleted, so its teardown does not call back
    // into a toolbar that is itself going away.
    view_->DetachHost();
    if (chevronItem_) chevronItem_->SetClippedView(nullptr);
    TppTBToolbarView* v = view_;
    // The member is nulled before the delete, here and for the two items below. Code reached
    // during the delete, such as WndProc or ChildRemoved, tests these pointers and then leaves the
    // dying object alone.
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

// Gives the least size the view should fill. Across the dock it is the size of the toolbar's row,
// so a horizontal dock with a row 26 high sets Size.Y to 26. Along the dock it is the wrap length,
// for full-size toolbars only. A floating orientation matches neither branch and gets no length
// along.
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
  // The unclipped size is stored before any early return, since MeasureNaturalSize reads it later.
  // The content size is applied only if the toolbar is sized by its content: auto-resizing, docked
  // or floating.
  naturalSize_ = BaseSize;
  if (destroying_) return;
  if (GetAutoResize() || Docked() || Floating()) ApplyContentSize(Width, Height);
}

// ---- measurement ------------------------------------------------------------------------

namespace {
// Picks the component that runs along the dock: of a size 120 by 26 this is 120 when horizontal
// and 26 when vertical.
Integer AlongLength(const TPoint& p, bool vertical) { return vertical ? p.Y : p.X; }
}  // namespace

// Without a dock the result rests on the floating width, which is why GetFloatingSizes can try
// widths by changing floatWrapWidth_. With a dock, the room is the dock's own length less its
// non-client part: a horizontal dock 600 wide with 4 non-client gives 596. The toolbar's docked
// frame is handed over separately.
Integer TppTBCustomToolbar::WrapLength(TppTBDock* ADock) {
  if (!ADock) return ppTBWrapLength(shrinkMode_, false, 0, 0, floatWrapWidth_);
  const bool vertical = ADock->IsVertical();
  const Integer client = vertical ? ADock->GetHeight() - ADock->NonClientHeight()
                                  : ADock->GetWidth() - ADock->NonClientWidth();
  return ppTBWrapLength(shrinkMode_, true, client, AlongLength(DockedFrameFor(ADock), vertical),
                        floatWrapWidth_);
}

Integer TppTBCustomToolbar::ChevronLength(TppTBDock* ADock, TppTBViewAxis AOrientation) {
  // The frame is measured only when asking about the dock the toolbar is in now. For another dock
  // it stays zero, and ppTBChevronLength is told through this flag that the placement is not the
  // current one.
  const bool current = Docked() && ADock && ADock == GetCurrentDock();
  TPoint frame;
  if (current) MeasureDockedFrame(frame);
  return ppTBChevronLength(shrinkMode_, current, ShrinkLimit(),
                           AlongLength(frame, AOrientation == vaVertical));
}

// Copies the lengths for the present placement into the view, which keeps its own orientation,
// wrap and chevron offsets. It has to run again whenever one of these inputs changes, before the
// view is laid out.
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
    // True when the toolbar does not auto-resize or is anchored at both left and right, so its
    // width is set from outside and limits the items. With width 200 and a frame of 4, chevron
    // mode gives chevron 196 and wrap 0, and wrap mode the reverse. In other cases both stay 0.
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

// Answers two different questions. With Current set, the live view is configured and laid out
// again, starting from the present client size. Otherwise the lengths for the asked placement go
// straight to LayOutRows, without ConfigureView, so that a placement can be tried before it is
// taken.
void TppTBCustomToolbar::MeasureForPlacement(bool Current, Integer DockType, bool AFloating,
                                             TppTBDock* ADock, TPoint& Size) {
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
  // Kept for GetFloatingSizes, which reads it straight after each trial; the next trial overwrites
  // it.
  lastRowCount_ = view_->LastRowCount();
}

void TppTBCustomToolbar::MeasureNaturalSize(TPoint& Size) {
  // naturalSize_ is whatever ToolbarContentSized stored last, so a stale layout is brought up to
  // date before it is read.
  view_->EnsureLayout();
  Size = naturalSize_;
  // The natural size is the whole content: a layout clipped behind the
  // chevron would otherwise keep the toolbar short after its dock grows.
  if (view_->GetChevronOffset() > 0) {
    TPoint size, base;
    bool changed = false;
    // The 0 stands in the place of the chevron offset, so nothing is clipped; orientation, wrap
    // and chevron size are the view's present ones. Only the base size is used, and the view's
    // offset itself is not changed here.
    view_->LayOutViewers(false, view_->GetOrientation(), view_->GetWrapOffset(), 0,
                         view_->GetChevronSize(), size, base, changed);
    Size = base;
  }
}

// The toolbar may shrink until its top-priority item and the frame are left. An item 23 long and a
// frame of 6 pass 23 and 6 to ppTBMinimumLength; a toolbar with no such item passes 0. Without a
// dock, Length keeps the caller's value.
void TppTBCustomToolbar::MeasureMinimumLength(Integer& Length) {
  TppTBDock* dock = GetCurrentDock();
  if (!dock) return;
  const bool vertical = dock->IsVertical();
  TPoint frame;
  MeasureDockedFrame(frame);
  Integer top = 0;
  if (TppTBItemViewer* v = view_->TopPriorityViewer())
    top = vertical ? v->BoundsRect().Height() : v->BoundsRect().Width();
  Length = ppTBMinimumLength(top, AlongLength(frame, vertical));
}

// Counts items as child controls, so a press on one is not taken as a press on the toolbar's bare
// surface. Items with ibPassClicks are left out and let the press through. The test also moves the
// view's selection to the item under P.
bool TppTBCustomToolbar::HitsChildControl(const TPoint& P) {
  if (TppTBCustomDockableWindow::HitsChildControl(P)) return true;
  if (Designing()) return false;
  const TPoint screen = ClientToScreen(P);
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  return v && !v->Item()->ItemStyle().Contains(ibPassClicks);
}

// ---- floating shapes and floating resize -----------------------------------------------------

std::vector<TPoint> TppTBCustomToolbar::GetFloatingSizes() {
  const TppTBLayoutMargins m = view_->LayoutMargins(vaFloating);
  // The trial width is written to the field because WrapLength reads it there. SetFloatWrapWidth
  // would lay out a floating toolbar again for each trial. The guard puts the saved width back on
  // each way out, including an exception.
  const Integer saved = floatWrapWidth_;
  ScopeExit restore([&] { floatWrapWidth_ = saved; });
  return ppTBCollectFloatingSizes(m.Left + m.Right, [&](Integer w) {
    floatWrapWidth_ = w;
    TppTBFloatingShape s;
    MeasureForPlacement(false, ppDockTypeFloating, true, nullptr, s.Size);
    s.Rows = lastRowCount_;
    return s;
  });
}

// Prepares the shapes that a resize can snap to. The old sizer is dropped first, so if there is no
// floating parent the tracking and accepting methods find none and do nothing.
void TppTBCustomToolbar::SizingStarted(Integer SizeHandle) {
  sizer_.reset();
  TppTBFloatingWindowParent* parent = FloatingParent();
  if (!parent) return;
  const TPoint nc = parent->NonClientSize();
  std::vector<TPoint> shapes = GetFloatingSizes();
  // The collected sizes are client sizes, while the rectangle being dragged is the whole window:
  // with non-client parts of 8 by 24, a shape of 100 by 44 becomes 108 by 68.
  for (TPoint& s : shapes) s = TPoint{s.X + nc.X, s.Y + nc.Y};
  const TRect start = Bounds(parent->GetLeft(), parent->GetTop(), parent->GetWidth(), parent->GetHeight());
  // The distance from the window's left edge to the toolbar's client area, taken from screen
  // positions: a client origin at 104 in a window at 100 gives 4.
  const Integer leftFrame = ClientToScreen(TPoint{0, 0}).X - parent->GetLeft();
  sizer_ = std::make_unique<TppTBFloatingSizer>(SizeHandle, std::move(shapes), start, leftFrame);
  sizerStart_ = start.TopLeft();
}

void TppTBCustomToolbar::SizingTrack(TRect& NewRect, const TRect& StartRect) {
  if (!sizer_) return;
  // The position of the move being handled, not where the pointer is now.
  const TPoint cursor = wm::GetMessagePos();
  // The pointer is passed relative to the window's corner at the start of the resize, not its
  // present corner, which moves when a left or top edge is dragged. A pointer at 350, 220 and a
  // start at 100, 200 give 250, 20.
  sizer_->Track(NewRect, StartRect, TPoint{cursor.X - sizerStart_.X, cursor.Y - sizerStart_.Y});
}

// Turns the chosen shape into the lasting wrap width. It needs the sizer, so it must run before
// SizingEnded frees it.
void TppTBCustomToolbar::SizingAccept() {
  if (sizer_) SetFloatWrapWidth(sizer_->CandidateWrapWidth());
}

void TppTBCustomToolbar::SizingEnded() { sizer_.reset(); }

void TppTBCustomToolbar::LoadPlacementData(const TppTBPlacementReadInt& ReadInt) {
  // The value name must match the one in SavePlacementData, or stored widths are no longer found.
  // Going through the setter lays out a toolbar that is already floating.
  if (ReadInt) SetFloatWrapWidth(ReadInt(GetName(), "FloatRightX", 0));
}

void TppTBCustomToolbar::SavePlacementData(const TppTBPlacementWriteInt& WriteInt) {
  if (WriteInt) WriteInt(GetName(), "FloatRightX", floatWrapWidth_);
}

// ---- properties ----------------------------------------------------------------------------

void TppTBCustomToolbar::SetChevronMoveItems(bool Value) {
  chevronMoveItems_ = Value;
  // The wish is stored as given, but priority order stays off in the designer, as at construction.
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
  // A docked toolbar's length depends on its neighbours, so the whole dock is arranged. A toolbar
  // that is neither docked nor floating arranges itself, and a floating one is not laid out here.
  if (Docked())
    GetCurrentDock()->ArrangeWindows();
  else if (!Floating())
    Arrange();
}

void TppTBCustomToolbar::SetFloatWrapWidth(Integer Value) {
  floatWrapWidth_ = Value;
  if (Floating()) {
    // The view holds its own wrap offset, so the new width must be copied there before Arrange, or
    // the old width would be used. When not floating, the value just waits for the next floating
    // layout.
    ConfigureView();
    Arrange();
  }
}

void TppTBCustomToolbar::BeginUpdate() { view_->BeginUpdate(); }
void TppTBCustomToolbar::EndUpdate() { view_->EndUpdate(); }

void TppTBCustomToolbar::InitiateAction() {
  if (!updateActions_) return;
  // Walks the viewers rather than the items, so only items that have a viewer in this toolbar are
  // updated.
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
  // In the designer an item needs a name unique within its owner, so the first free number is
  // taken: with TBControlItem1 and TBControlItem2 in use, it becomes TBControlItem3. At run time
  // the item stays unnamed.
  if (Designing() && owner) {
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
// Looks at the root's direct items only; a control held inside a submenu is not found.
bool HeldByControlItem(TppTBCustomItem* root, TControl* c) {
  for (Integer i = 0; i < root->Count(); ++i)
    if (auto* ci = dynamic_cast<TppTBControlItem*>(root->GetItem(i)))
      if (ci->GetControl() == c) return true;
  return false;
}
}  // namespace

// Gives an item to each child control that has none. Loaded calls it because ChildInserted creates
// no items while the form is being read.
void TppTBCustomToolbar::AddMissingControlItems() {
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!HeldByControlItem(items_, c)) CreateControlItem(items_->Count(), c);
  }
}

void TppTBCustomToolbar::RemoveControlItemsOf(TControl* AControl) {
  // Runs from the end because deleting an item shortens the list, and a forward loop would skip
  // the one that moves into its place. Passing null removes the items that hold no control.
  for (Integer i = items_->Count() - 1; i >= 0; --i) {
    auto* ci = dynamic_cast<TppTBControlItem*>(items_->GetItem(i));
    if (!ci || ci->GetControl() != AControl) continue;
    // Without this the item would free its control when deleted, although the control has only
    // left the toolbar and may live on elsewhere.
    ci->SetDontFreeControl(true);
    delete ci;
  }
}

void TppTBCustomToolbar::ChildInserted(TControl* AControl) {
  TppTBCustomDockableWindow::ChildInserted(AControl);
  // items_ is null until the constructor has made the root item and again after FreeParts.
  if (destroying_ || !items_) return;
  // Tab passes hosted controls by: the toolbar is reached with the keyboard
  // through its own keys.
  TakeOutOfTabOrder(AControl, true);
  const TComponentState state = ComponentState();
  // While loading, the control's own item may still be on its way from the stream, and creating
  // one here would leave the control with two. Loaded fills in what is still absent.
  if (state.Contains(csLoading) || state.Contains(csUpdating)) return;
  if (!HeldByControlItem(items_, AControl)) CreateControlItem(items_->Count(), AControl);
}

void TppTBCustomToolbar::ChildRemoved(TControl* AControl) {
  TppTBCustomDockableWindow::ChildRemoved(AControl);
  if (destroying_ || !items_) return;
  // A control in its destructor is only compared by address from here on; its tab setting is
  // restored only if it lives on.
  const bool freed = AControl->ComponentState().Contains(csDestroying);
  if (!freed) TakeOutOfTabOrder(AControl, false);
  RemoveControlItemsOf(AControl);
  // A control being freed has already told its control items, which now
  // hold nothing: they go as well.
  if (freed) RemoveControlItemsOf(nullptr);
}

void TppTBCustomToolbar::Loaded() {
  // Done before the inherited call, so the missing control items already exist when the base class
  // finishes loading.
  AddMissingControlItems();
  TppTBCustomDockableWindow::Loaded();
}

void TppTBCustomToolbar::Resize() {
  TppTBCustomDockableWindow::Resize();
  // Child controls are placed by the view, not by alignment.
  if (layoutLock_ > 0 || resizing_ || destroying_ || Docked() || Floating()) return;
  // Arrange may change the toolbar's size and so call Resize again; the flag ends that second call
  // at the test above.
  resizing_ = true;
  ScopeExit done([&] { resizing_ = false; });
  Arrange();
}

// ---- shortcuts and menu-bar mode ----------------------------------------------------------

namespace {

std::vector<TppTBCustomToolbar*>& Registered() {
  // A static inside the function is built at first use, so toolbars can register regardless of the
  // order in which other globals are set up. The list order is also the order in which toolbars
  // are offered a key.
  static std::vector<TppTBCustomToolbar*> list;
  return list;
}
bool gShortCutHook = false;

// The application-wide key hook: a key message that a registered toolbar
// handles does nothing more.
void ShortCutHook(TppTBHookEvent, TWndHandle, TWParam Removed, TLParam LParam) {
  // A message that was only peeked at stays in the queue and comes by again, so acting on it here
  // would run the shortcut twice.
  if (!Removed) return;
  TMsg& msg = *reinterpret_cast<TMsg*>(LParam);
  if (msg.Message != WM_KEYDOWN && msg.Message != WM_SYSKEYDOWN) return;
  if (ppTBProcessShortCut(msg)) msg.Message = WM_NULL;
}

// Offers the keyboard-menu command to the controls of a container, depth
// first: a dock, or a toolbar that takes menu events, gets WM_SYSCOMMAND; a
// non-zero answer ends the search. Only showing containers and visible,
// enabled controls are searched.
bool OfferSysCommand(TWinControl* container, const TMessage& Message) {
  if (!container->Showing()) return false;
  // Any command sent below may run a handler that frees the container; the watch is asked before
  // the container is touched again.
  TppTBFreeWatch watch(container);
  for (Integer i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (!c->GetVisible() || !c->GetEnabled()) continue;
    auto* dockable = dynamic_cast<TppTBCustomDockableWindow*>(c);
    if (dynamic_cast<TppTBDock*>(c) || (dockable && dockable->HandlesMenuEvents())) {
      // A direct offer comes before the search inside the control, so a dock or toolbar gets the
      // command ahead of its own children.
      if (static_cast<TWindowedControl*>(c)->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam) != 0)
        return true;
      if (watch.Gone()) return false;
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c))
      if (OfferSysCommand(inner, Message)) return true;
    if (watch.Gone()) return false;
    // A handler that took controls away: the search ends.
    if (i >= container->ControlCount() || container->Controls(i) != c) return false;
  }
  return false;
}

// The application's hook for the keyboard-menu command a form passes on.
bool AppSysCommandHook(TMessage& Message) {
  // Starts from the active form, and the result of 1 tells the sender that the command was taken.
  // If nobody takes it, the message goes on unchanged.
  if (Message.Msg != wm::CM_APPSYSCOMMAND) return false;
  TCustomForm* form = Screen()->ActiveForm();
  if (!form || !OfferSysCommand(form, Message)) return false;
  Message.Result = 1;
  return true;
}
Integer gAppHook = 0;

// The menu-bar hook. This platform has no MDI client window, so no
// WM_SYSCHAR needs to be redirected to the main form; the registration is
// kept so menu bars hold the message hook as they do elsewhere.
void MenuBarHook(TppTBHookEvent, TWndHandle, TWParam, TLParam) {}

bool IsShowing(TControl* c) { return c->Showing(); }

}  // namespace

Integer ppTBShortCutToolbarCount() { return static_cast<Integer>(Registered().size()); }
bool ppTBShortCutHookInstalled() { return gShortCutHook; }

// Offers a key to the toolbars of the active form first, then to those of the main form. When both
// are the same form the second entry is null, so no toolbar is asked twice. The first toolbar to
// handle the key ends the search.
bool ppTBProcessShortCut(TMsg& Msg) {
  TCustomForm* active = Screen()->ActiveForm();
  TCustomForm* main = Application()->GetMainForm();
  // A handler may free toolbars and forms: both are watched.
  TppTBFreeWatch activeWatch(active);
  TppTBFreeWatch mainWatch(main != active ? main : nullptr);
  const std::pair<TCustomForm*, TppTBFreeWatch*> forms[2] = {
      {active, &activeWatch}, {main != active ? main : nullptr, &mainWatch}};
  for (const auto& [form, formWatch] : forms) {
    if (!form || formWatch->Gone()) continue;
    // A copy: the list changes when toolbars go.
    const std::vector<TppTBCustomToolbar*> list = Registered();
    for (TppTBCustomToolbar* tb : list) {
      if (formWatch->Gone()) break;
      // The copied pointer may belong to a toolbar that an earlier handler freed. Its address is
      // looked up in the live list before it is used, because a dying toolbar leaves that list.
      if (std::find(Registered().begin(), Registered().end(), tb) == Registered().end()) continue;
      if (!IsShowing(tb) || !tb->GetProcessShortCuts()) continue;
      // A floating toolbar sits in a window of its own, so it is matched through the form that
      // owns it. A disabled form, such as one behind a modal dialog, gets no shortcuts.
      if (ppFloatingOwnerForm(tb) != form || !form->GetEnabled()) continue;
      bool handled = false;
      if (tb->GetOnShortCut()) {
        // The handler is called from a copy: freeing the toolbar frees the
        // stored one.
        const TppTBShortCutEvent handler = tb->GetOnShortCut();
        TppTBFreeWatch watch(tb);
        handler(Msg, handled);
        if (handled) return true;
        // A freed toolbar did not necessarily handle the key, so the search goes on with the next
        // one without touching this one's items.
        if (watch.Gone()) continue;
      }
      if (tb->Items()->IsShortCut(static_cast<Word>(Msg.WParam), Msg.Shift)) return true;
    }
  }
  return false;
}

void TppTBCustomToolbar::UpdateShortCutRegistration() {
  // A menu bar registers even when shortcut processing is off, because the application hook that
  // brings it the keyboard-menu command is installed here too.
  const bool want = (processShortCuts_ || menuBar_) && !Designing() && !destroying_;
  if (want == shortCutsRegistered_) return;
  shortCutsRegistered_ = want;
  auto& list = Registered();
  if (want) {
    list.push_back(this);
    // Both hooks are shared: the first toolbar to register installs them and the last to leave
    // removes them. With three toolbars, the second and third only join the list.
    if (!gShortCutHook) {
      ppAddHookClient(&ShortCutHook, TppTBHookEvents{heMessageFetched}, false);
      gAppHook = wm::HookApplication(&AppSysCommandHook);
      gShortCutHook = true;
    }
  } else {
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty() && gShortCutHook) {
      ppRemoveHookClient(&ShortCutHook);
      wm::UnhookApplication(gAppHook);
      gAppHook = 0;
      gShortCutHook = false;
    }
  }
}

void TppTBCustomToolbar::UpdateMenuBarHook() {
  // Unlike the shortcut registration, this one is also made in the designer; the client is told so
  // by the last argument.
  const bool want = menuBar_ && !destroying_;
  if (want == menuBarHooked_) return;
  menuBarHooked_ = want;
  if (want)
    ppAddHookClient(&MenuBarHook, TppTBHookEvents{heMessageFetched}, Designing());
  else
    ppRemoveHookClient(&MenuBarHook);
}

void TppTBCustomToolbar::SetProcessShortCuts(bool Value) {
  processShortCuts_ = Value;
  UpdateShortCutRegistration();
}

void TppTBCustomToolbar::SetMenuBar(bool Value) {
  if (menuBar_ == Value) return;
  menuBar_ = Value;
  // Starts from the present style so that other flags, such as vmHintsAlways, survive the switch.
  TppTBViewMode style = view_->GetStyle();
  if (Value)
    style = style + TppTBViewMode{vmMenuBar, vmHiddenAccels};
  else
    style = style - TppTBViewMode{vmMenuBar, vmHiddenAccels};
  view_->SetStyle(style);
  // Turning the mode on also sets full size, wrapping, no close button and shortcut processing;
  // turning it off reverses them and picks chevron mode. While loading this is skipped, as it
  // would overwrite values already read from the stream.
  if (!ComponentState().Contains(csLoading)) {
    SetFullSize(Value);
    SetShrinkMode(Value ? tbsmWrap : tbsmChevron);
    SetCloseButton(!Value);
    SetProcessShortCuts(Value);
  }
  UpdateMenuBarHook();
  // Outside loading, SetProcessShortCuts has already done this and the call changes nothing. While
  // loading, it is what registers the menu bar.
  UpdateShortCutRegistration();
}

// ---- painting and colours ------------------------------------------------------------------

void TppTBCustomToolbar::Paint(TDC& DC) {
  if (Designing() && !Docked()) {
    DC.GetPen()->SetColor(clBtnShadow);
    DC.GetPen()->SetStyle(psDot);
    // A clear brush leaves the background alone, so Rectangle draws only the dotted outline that
    // shows the toolbar's extent in the designer.
    DC.GetBrush()->SetStyle(bsClear);
    DC.Rectangle(0, 0, GetClientWidth(), GetClientHeight());
  }
  view_->DrawViewers(DC);
}

void TppTBCustomToolbar::FontChanged() {
  TppTBCustomDockableWindow::FontChanged();
  // With the system font in use, ToolbarFont hands the view no font of the toolbar's own, so a
  // change to that font does not affect the layout.
  if (!systemFont_) Arrange();
}

void TppTBCustomToolbar::SystemMetricsChanged() {
  // No item has changed, so the view cannot tell that its stored measurements are out of date; it
  // must be marked before Arrange.
  view_->MarkLayoutStale();
  Arrange();
}

// ---- mouse and hints -----------------------------------------------------------------------

void TppTBCustomToolbar::ClearMouseSelection(bool ClearHint) {
  if (ClearHint) SetHint("");
  // While some window holds the mouse, as during a drag or an open menu, the selection belongs to
  // that operation and is kept. The hint has been cleared by then all the same.
  if (wm::GetCapture() != NoWindow) return;
  view_->TrackMouseSelection(nullptr, true);
}

void TppTBCustomToolbar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!Designing()) {
    const TPoint screen = ClientToScreen(TPoint{X, Y});
    view_->TrackMouseSelection(&screen, true);
    if (TppTBItemViewer* v = view_->Selected()) {
      TppTBCustomItem* item = v->Item();
      // An item with tboLongHintInMenuOnly shows no hint text from the toolbar, so the previous
      // item's text is cleared rather than left standing.
      SetHint(item->EffectiveOptions().Contains(tboLongHintInMenuOnly) ? std::string() : item->GetHint());
      // Viewers work in their own coordinates: for one whose left edge is at 40, a pointer at 52
      // becomes 12.
      v->MouseMove(X - v->BoundsRect().Left, Y - v->BoundsRect().Top);
    } else {
      SetHint("");
    }
    // Asked for again on each move, because a leave request is used up once the leave message has
    // been sent.
    wm::TrackMouseLeave(Handle(), wm::TME_LEAVE);
  }
  TppTBCustomDockableWindow::MouseMove(Shift, X, Y);
}

void TppTBCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TWinControl* parent = GetParent();
  {
    // The inherited handling (drag loop, double-click docking) runs handlers
    // that may free the toolbar.
    TppTBFreeWatch watch(this);
    TppTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
    if (watch.Gone()) return;
  }
  // A changed parent means the inherited handling docked or floated the toolbar. The press has
  // then been used, and X and Y may no longer point at the same item.
  if (Button != mbLeft || Designing() || GetParent() != parent || destroying_) return;
  const TPoint screen = ClientToScreen(TPoint{X, Y});
  // The press may come without a move before it, so the selection is brought to the press point
  // first.
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  if (!v || v->Item()->ItemStyle().Contains(ibPassClicks)) return;
  mousePress_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{mousePress_};
  view_->RunToolbarLoop(tbloBeganWithMouseDown);
}

bool TppTBCustomToolbar::HintInfoAt(const TPoint& P, TRect& CursorRect, std::string& Text) {
  Text.clear();
  TppTBItemViewer* v = view_->ViewerAt(P);
  if (!v || IsRectEmpty(v->BoundsRect())) return false;
  CursorRect = v->BoundsRect();
  Text = v->GetHintText();
  return true;
}

bool TppTBCustomToolbar::HintShow(const TPoint& P, TRect& CursorRect, std::string& Text) {
  if (!view_ || Designing()) return false;
  // The result is not needed: away from any item the text is empty and CursorRect stays as the
  // caller passed it, and the request still counts as answered.
  HintInfoAt(P, CursorRect, Text);
  return true;
}

void TppTBCustomToolbar::SetShowHint(bool Value) {
  TppTBCustomDockableWindow::SetShowHint(Value);
  if (view_) ShowHintChanged();
}

void TppTBCustomToolbar::MouseLeft() {
  TppTBCustomDockableWindow::MouseLeft();
  // The hint is kept here; WM_NCMOUSEMOVE is the case that clears it as well.
  if (view_ && !Designing()) ClearMouseSelection(false);
}

void TppTBCustomToolbar::ShowHintChanged() {
  TppTBViewMode style = view_->GetStyle();
  if (GetShowHint())
    style.Include(vmHintsAlways);
  else
    style.Exclude(vmHintsAlways);
  view_->SetStyle(style);
}

void TppTBCustomToolbar::SetCursorFor(TMessage& Message, bool& Handled) {
  Handled = false;
  if (Designing()) return;
  const TPoint screen = wm::GetCursorPos();
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  if (!v) return;
  TCursor cursor = crDefault;
  v->GetCursor(v->ScreenToClient(screen), cursor);
  // crDefault means the item has no wish of its own, so Handled stays false and the inherited code
  // picks the cursor.
  if (cursor == crDefault) return;
  wm::SetCursor(cursor);
  Message.Result = 1;
  Handled = true;
}

// ---- keyboard --------------------------------------------------------------------------------

bool TppTBCustomToolbar::OpenFromKeyboard(char32_t Key, bool RequirePrimary) {
  view_->ShowAccelUnderlines(true);
  TppTBItemViewer* found = nullptr;
  bool handled = false;
  // Key 0 is Alt or F10 alone: the first selectable item is selected and the loop waits for
  // further keys. With nothing selectable the key counts as not handled.
  if (Key == 0) {
    found = view_->FirstSelectableViewer();
    if (found) {
      view_->Select(found, false);
      view_->RunToolbarLoop(0);
      handled = true;
    }
  } else {
    bool isOnly = false;
    found = view_->ViewerForTypedChar(nullptr, Key, isOnly, RequirePrimary);
    if (found && found->Item()->GetEnabled()) {
      // If one item answers to the key, it is selected and executed at once. If two share the
      // letter, a menu bar selects the one found and waits, while an ordinary toolbar leaves the
      // key unhandled. A disabled item is not opened either way.
      if (isOnly) {
        view_->Select(found, false);
        view_->RunToolbarLoop(tbloExecuteSelection);
        handled = true;
      } else if (menuBar_) {
        view_->Select(found, false);
        view_->RunToolbarLoop(0);
        handled = true;
      }
    }
  }
  if (found) view_->ShowAccelUnderlines(false);
  return handled;
}

bool TppTBCustomToolbar::DialogChar(char32_t Key) {
  // A menu bar declines here because it gets its keys as WM_SYSCOMMAND, through SysCommand;
  // answering both would open an item twice.
  if (menuBar_ || !GetEnabled() || !Showing() || Key == 0) return false;
  return OpenFromKeyboard(Key, true);
}

void TppTBCustomToolbar::DialogKey(Word Key) {
  // A menu bar normally hides its underlines through vmHiddenAccels; pressing Alt brings them out.
  if (Key == VK_MENU && menuBar_) view_->ShowAccelUnderlines(true);
}

// WM_SYSCOMMAND: the keyboard-menu command of a menu bar.
bool TppTBCustomToolbar::SysCommand(TMessage& Message) {
  if (!menuBar_ || !GetEnabled() || !Showing()) return false;
  // Windows uses the low four bits of the command internally, so they are masked off before
  // comparing: 0xF102 still counts as SC_KEYMENU, 0xF100.
  if ((Message.WParam & 0xFFF0) != SC_KEYMENU) return false;
  const auto key = static_cast<char32_t>(Message.LParam);
  // Alt+Space is left to the window's system menu, and a held mouse means another operation is in
  // progress.
  if (key == U' ' || wm::GetCapture() != NoWindow) return false;
  // The key must be one byte of the keyboard's code page (an unknown code
  // page counts as the default one, 1252); key 0 (Alt alone, F10) is the
  // null byte in every code page. Captions are compared as characters, so
  // the key itself is looked for.
  const Integer codePage = ppKeyboardCodePage();
  unsigned char byte = 0;
  if (key != 0 && !wm::CharToCodePageByte(key, codePage != 0 ? codePage : 1252, byte)) return false;
  if (OpenFromKeyboard(key, false)) {
    Message.Result = 1;
    return true;
  }
  // An unmatched Alt+minus is passed on, as it is the system's key for a child window's menu.
  // Other unmatched keys end here with a beep, and the non-zero result stops the search in
  // OfferSysCommand.
  if (key == U'-') return false;
  wm::MessageBeep();
  Message.Result = 1;
  return true;
}

// ---- the window procedure ----------------------------------------------------------------------

void TppTBCustomToolbar::WndProc(TMessage& Message) {
  // A case that returns has answered the message fully; the others fall through to the inherited
  // procedure. The tests of view_ are needed because messages also arrive before the constructor
  // has made the view and after FreeParts has deleted it.
  switch (Message.Msg) {
    case WM_GETOBJECT:
      if (view_ && view_->AnswerGetObject(Message)) return;
      break;
    case WM_SETCURSOR:
      // The low word of LParam is the hit-test code, so items choose the cursor only over the
      // client area, not over borders or a drag handle.
      if (view_ && static_cast<Integer>(Message.LParam & 0xFFFF) == HTCLIENT) {
        bool handled = false;
        SetCursorFor(Message, handled);
        if (handled) return;
      }
      break;
    case WM_SYSCOMMAND:
      if (view_ && SysCommand(Message)) return;
      break;
    case CM_DIALOGCHAR:
      if (view_ && DialogChar(static_cast<char32_t>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY:
      if (view_) DialogKey(static_cast<Word>(Message.WParam));
      break;
    case WM_NCMOUSEMOVE:
      if (view_ && !Designing()) ClearMouseSelection(true);
      break;
    case WM_MOUSELEAVE:
      // During a press the item's loop governs the selection, so a leave message must not take it
      // away.
      if (view_ && !Designing() && !mousePress_) ClearMouseSelection(false);
      break;
    case WM_CONTEXTMENU:
      if (view_ && !Designing()) ClearMouseSelection(false);
      break;
    default:
      break;
  }
  TppTBCustomDockableWindow::WndProc(Message);
}
