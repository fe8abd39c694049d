// Dockable windows: construction, properties, placement (the re-parenting
// protocol), sizing and the visibility of floating windows.
#include "toolbar/docks/ppTBDockable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/rtti/Filer.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "toolbar/docks/ppTBDockablePrivate.h"
#include "toolbar/docks/ppTBDragLoop.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/support/ppTBHook.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

// Moves a window between docks, plain forms and floating parents, and keeps its size, dock links
// and visibility in step with where it is. SetParent is the centre: SetFloating, SetCurrentDock
// and a double click end there, and it raises the events, holds the locks, updates the docks'
// lists and finishes with Arrange. Size changes go through Arrange and SetBounds, while
// SyncVisibility compares what ShouldShow wants with the real windows and calls ShowingChanged on
// a difference. Nested counters postpone layout, move events and freeing until the outermost
// change is over. Handlers may free the window, so much of the code checks a TppTBFreeWatch after
// raising an event.
FOLIAN_IMPLEMENT_CLASS(TppTBCustomDockableWindow, TWindowedControl, nullptr)

namespace {

// Floating positions beyond this distance from the origin lie off every
// screen; they are limited so that no geometry sum overflows.
constexpr Integer MaxFloatingCoordinate = 1 << 24;

Integer ClampCoordinate(Integer v) {
  // A value of 20000000 comes back as 16777216. Two limited values added together still fit easily
  // in 32 bits.
  return std::clamp<Integer>(v, -MaxFloatingCoordinate, MaxFloatingCoordinate);
}

// The process's floating dockable windows.
std::vector<TppTBCustomDockableWindow*>& FloatingList() {
  static std::vector<TppTBCustomDockableWindow*> list;
  return list;
}

bool InFloatingList(TppTBCustomDockableWindow* w) {
  const auto& l = FloatingList();
  return std::find(l.begin(), l.end(), w) != l.end();
}

// One hook callback for every dockable window.
void DockableHookProc(TppTBHookEvent Kind, TWndHandle Wnd, TWParam, TLParam LParam) {
  // Showing or hiding a window can change the list in mid-loop. The loops therefore run over a
  // copy and check that an entry is still listed before using it.
  const std::vector<TppTBCustomDockableWindow*> snapshot = FloatingList();
  switch (Kind) {
    case heAppActivation:
      for (auto* w : snapshot)
        if (InFloatingList(w)) w->SyncVisibility();
      break;
    case heWindowMoved: {
      if (!LParam) break;
      const auto& pos = *reinterpret_cast<const TWindowPos*>(LParam);
      // Plain moves and resizes are of no interest; what counts is a window being shown, hidden or
      // given a new frame.
      if (!(pos.Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) break;
      for (auto* w : snapshot) {
        if (!InFloatingList(w) || !w->HandleAllocated() || w->GetFloatingMode() != fmOnTopOfParentForm)
          continue;
        TCustomForm* form = pptb_dock::FloatingOwnerForm(w);
        const TWndHandle fh = wm::HandleOfControl(form);
        // Reacts when the window that changed is the owner form itself or one that contains it, as
        // an MDI form contains its child.
        if (fh != NoWindow && (fh == Wnd || wm::IsChild(Wnd, fh))) w->SyncVisibility();
      }
      break;
    }
    case heWindowDestroying:
      for (auto* w : snapshot) {
        if (!InFloatingList(w)) continue;
        TppTBFloatingWindowParent* fp = w->FloatingParent();
        // Cuts the owner link while the form's window is going, so the floating parent does not
        // keep pointing at it.
        if (fp && fp->OwnerForm() && wm::HandleOfControl(fp->OwnerForm()) == Wnd) fp->SetOwnerForm(nullptr);
      }
      break;
    default:
      break;
  }
}

// Frees a floating parent that no window uses any more; one whose window
// procedure is still running goes once its messages have been handled.
void DisposeFloatingParent(TppTBFloatingWindowParent* P) {
  if (!P) return;
  P->SetDockableWindow(nullptr);
  P->SetVisible(false);
  if (P->Busy())
    P->Release();
  else
    P->Free();
}

// The floating parent gets no component owner, so the dockable window that asked for it has to
// dispose of it.
TppTBFloatingWindowParent* NewFloatingWindowParent(TppTBCustomDockableWindow*) {
  return new TppTBFloatingWindowParent(nullptr);
}

}  // namespace

Integer ppTBFloatingWindowCount() { return static_cast<Integer>(FloatingList().size()); }

// ---- geometry helpers ----------------------------------------------------------------------

Integer ppTBDragHandleSize(bool CloseButtonWhenDocked, TppTBDragHandleStyle Style) {
  // The close button sits in the handle area, so it fixes the size at 14 whatever the style says.
  if (CloseButtonWhenDocked) return 14;
  switch (Style) {
    case dhDouble:
      return 9;
    case dhNone:
      return 0;
    default:
      return 6;
  }
}

// The handle adds to the top in a vertical dock and to the left in a horizontal one. With a handle
// of 9, a horizontal dock gives a left margin of 11 and 2 on the other sides.
TRect ppTBDockedFrameMargins(bool VerticalDock, bool AllowDrag, Integer HandleSize) {
  TRect m = Rect(2, 2, 2, 2);
  if (AllowDrag) {
    if (VerticalDock)
      m.Top += HandleSize;
    else
      m.Left += HandleSize;
  }
  return m;
}

TRect ppTBDockedCloseButtonRect(bool VerticalDock, Integer ClientWidth, Integer HandleSize) {
  // A handle of 14 gives a square of 11. In a vertical dock with a client width of 100 its left is
  // 91, so its right edge is at 102, where the 2-pixel right margin begins.
  const Integer side = HandleSize - 3;
  if (VerticalDock) return Bounds(ClientWidth - side + 2, 3, side, side);
  return Bounds(3, 2, side, side);
}

TRect ppTBKeepRectOnScreen(const TRect& R, const TRect& WorkArea) {
  // 64-bit throughout: a damaged rectangle may lie anywhere.
  std::int64_t left = R.Left, top = R.Top;
  // An inverted rectangle counts as having no width or height.
  const std::int64_t w = std::max<std::int64_t>(0, std::int64_t(R.Right) - R.Left);
  const std::int64_t h = std::max<std::int64_t>(0, std::int64_t(R.Bottom) - R.Top);
  // Right and bottom are corrected first and left and top last, so a rectangle too big for the
  // area keeps its top left corner visible. In an area from 0 to 1000, a span of 900 to 1200 moves
  // to 700; one 1200 wide would land at -200 and is then put at 0.
  if (left + w > WorkArea.Right) left = std::int64_t(WorkArea.Right) - w;
  if (top + h > WorkArea.Bottom) top = std::int64_t(WorkArea.Bottom) - h;
  if (left < WorkArea.Left) left = WorkArea.Left;
  if (top < WorkArea.Top) top = WorkArea.Top;
  return Bounds(static_cast<Integer>(left), static_cast<Integer>(top), static_cast<Integer>(w),
                static_cast<Integer>(h));
}

// ---- construction ----------------------------------------------------------------------------

TppTBCustomDockableWindow::TppTBCustomDockableWindow(TComponent* AOwner) : TWindowedControl(AOwner) {
  // The same callback is added once per window, and the destructor removes it once; the two calls
  // must stay paired.
  ppAddHookClient(&DockableHookProc, TppTBHookEvents{heAppActivation, heWindowMoved, heWindowDestroying},
                  ComponentState().Contains(csDesigning));
  ppBindTrackMouseEvent();
}

TppTBCustomDockableWindow::~TppTBCustomDockableWindow() {
  // The flag goes up before the window leaves its partners, because SetParent and
  // DockChangeWhileHidden test it to keep the dock-change events quiet.
  AddState(csDestroying);
  LeaveDocks();
  LeaveFloatingParents();
  ppRemoveHookClient(&DockableHookProc);
}

void TppTBCustomDockableWindow::Destroying() {
  AddState(csDestroying);
  LeaveDocks();
  // Out of the floating parent while the window still has its handle.
  LeaveFloatingParents();
  inherited::Destroying();
}

void TppTBCustomDockableWindow::LeaveDocks() {
  // A window deleted directly is gone before its partners hear of it: the
  // docks that list it let it go now.
  auto alive = [](TppTBDock* d) {
    return d && !pptb_dock::AsControl(d)->ComponentState().Contains(csDestroying);
  };
  TppTBDock* current = currentDock_;
  TppTBDock* last = lastDock_;
  if (alive(current)) {
    pptb_dock::ChangeMembership(current, false, this);
    pptb_dock::UpdateShownList(current, this, true);
  }
  // The last dock is often the current one too, and must not be told twice.
  if (last != current && alive(last)) pptb_dock::ChangeMembership(last, false, this);
  lastDock_ = nullptr;
}

// ---- virtual operations ------------------------------------------------------------------------

void TppTBCustomDockableWindow::MeasureDockedFrame(TPoint& Size) { Size = DockedFrameFor(currentDock_); }

// Takes the dock as a parameter, so the frame can be worked out for a dock the window is not in.
// With a handle of 6, a horizontal dock gives 2 + 6 + 2 = 10 across and 4 down.
TPoint TppTBCustomDockableWindow::DockedFrameFor(TppTBDock* ADock) {
  const TRect m = DockedFrameMarginsFor(ADock);
  return TPoint{m.Left + m.Right, m.Top + m.Bottom};
}

TRect TppTBCustomDockableWindow::DockedFrameMarginsFor(TppTBDock* ADock) {
  if (!ADock) return Rect(0, 0, 0, 0);
  return ppTBDockedFrameMargins(pptb_dock::IsVertical(ADock), pptb_dock::AllowDrag(ADock), DragHandleSize());
}

Integer TppTBCustomDockableWindow::DragHandleSize() const {
  return ppTBDragHandleSize(closeButtonWhenDocked_, dragHandleStyle_);
}

bool TppTBCustomDockableWindow::CanUseDock(TppTBDock* ADock) {
  return ADock && dockableTo_.Contains(pptb_dock::Position(ADock));
}

// Decides in MouseDown whether a press may start a drag. A child that IsTransparentChild accepts
// lets the press through to the window.
bool TppTBCustomDockableWindow::HitsChildControl(const TPoint& P) {
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->GetVisible() && !IsTransparentChild(c) && PtInRect(c->BoundsRect(), P)) return true;
  }
  return false;
}

void TppTBCustomDockableWindow::DockedCloseButtonBounds(bool Vertical, TRect& R) {
  R = ppTBDockedCloseButtonRect(Vertical, GetClientWidth(), DragHandleSize());
}

// This and the empty methods below are points for descendants to override; here the values passed
// in stay as the caller set them.
void TppTBCustomDockableWindow::MeasureMinimumLength(Integer&) {}

void TppTBCustomDockableWindow::MeasureSizeLimits(Integer&, Integer&, Integer&, Integer&) {}

TppTBShrinkMode TppTBCustomDockableWindow::ShrinkKind() { return tbsmNone; }

void TppTBCustomDockableWindow::BoundsChanging(Integer, Integer) {}

void TppTBCustomDockableWindow::MeasureFloatingBorder(TPoint& Size) {
  if (resizable_)
    Size = TPoint{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
  else
    Size = TPoint{GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
}

bool TppTBCustomDockableWindow::IsTransparentChild(TControl*) { return false; }

// Called by SetParent when the window is already hidden and its locks are held, so a handler sees
// the move before the parent changes.
void TppTBCustomDockableWindow::DockChangeWhileHidden(bool AFloating, TppTBDock* ADock) {
  if (!ComponentState().Contains(csDestroying) && onDockChangingHidden_)
    onDockChangingHidden_(this, AFloating, ADock);
}

TppTBFloatingParentClass TppTBCustomDockableWindow::FloatingParentClass() { return &NewFloatingWindowParent; }

void TppTBCustomDockableWindow::AfterLoaded() {}
void TppTBCustomDockableWindow::SizingStarted(Integer) {}
void TppTBCustomDockableWindow::SizingEnded() {}
void TppTBCustomDockableWindow::SizingTrack(TRect&, const TRect&) {}
void TppTBCustomDockableWindow::SizingAccept() {}
void TppTBCustomDockableWindow::LoadPlacementData(const TppTBPlacementReadInt&) {}
void TppTBCustomDockableWindow::SavePlacementData(const TppTBPlacementWriteInt&) {}

// ---- placement ------------------------------------------------------------------------------------

TppTBFloatingWindowParent* TppTBCustomDockableWindow::FloatingParent() const {
  return dynamic_cast<TppTBFloatingWindowParent*>(GetParent());
}

void TppTBCustomDockableWindow::FreeKeptFloatingParent() {
  TppTBFloatingWindowParent* kept = keptParent_;
  // A kept parent that still holds this window is left alone, since a parent frees the controls it
  // holds.
  if (!kept || kept == GetParent()) return;
  // Both fields are cleared before the disposal, so code that runs during it finds no pointer to a
  // dying parent.
  keptParent_ = nullptr;
  keptParentForm_ = nullptr;
  DisposeFloatingParent(kept);
}

void TppTBCustomDockableWindow::LeaveFloatingParents() {
  auto& l = FloatingList();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // Leave a floating parent first: a parent frees the controls it holds.
  if (auto* p = dynamic_cast<TppTBFloatingWindowParent*>(GetParent())) {
    // Calls the base method directly, past this class's SetParent with its events and locks.
    TWindowedControl::SetParent(nullptr);
    floating_ = false;
    // The kept parent is left to FreeKeptFloatingParent below, which accepts it now that GetParent
    // no longer returns it. Disposing of it here as well would free it twice.
    if (p != keptParent_) DisposeFloatingParent(p);
  }
  FreeKeptFloatingParent();
}

void TppTBCustomDockableWindow::SetCurrentDock(TppTBDock* Value) {
  if (ComponentState().Contains(csLoading)) return;
  // A null Value puts the window straight on its owner form, neither docked nor floating. This
  // throws when no owner form can be found.
  if (Value)
    SetParent(pptb_dock::AsControl(Value));
  else
    SetParent(pptb_dock::UsableFloatingOwner(this));
}

void TppTBCustomDockableWindow::SetFloating(bool Value) {
  if (Value == floating_) return;
  // Floating parents are a run-time matter: at design time, and when floating is turned off, the
  // window goes onto its form.
  if (!Value || ComponentState().Contains(csDesigning)) {
    SetParent(pptb_dock::UsableFloatingOwner(this));
    return;
  }
  TCustomForm* form = pptb_dock::UsableFloatingOwner(this);
  // Move and dock-change events may free the window; the window frees the
  // floating parent it keeps.
  TppTBFreeWatch watch(this);
  // A parent kept from an earlier float is reused if it was made for the same form; otherwise it
  // is disposed of and a new one built.
  if (!keptParent_ || keptParentForm_ != form) {
    if (keptParent_) FreeKeptFloatingParent();
    TppTBFloatingWindowParent* p = FloatingParentClass()(this);
    // Stored before the calls below can run handlers. If one of them frees this window,
    // LeaveFloatingParents still finds the new parent and disposes of it.
    keptParent_ = p;
    keptParentForm_ = form;
    p->SetParentForm(form);
    p->SetDockableWindow(this);
    char name[48];
    // The low 32 bits of the address make up the name, as eight hex digits. The text is 31
    // characters long, so 48 leaves room for the terminator.
    std::snprintf(name, sizeof name, "NBFloatingWindowParent_%.8x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFFFFFu));
    p->SetName(name);
    p->SetCaption(GetCaption());
    const TPoint nc = p->NonClientSize();
    // The outer size is the client size plus the frame: a client of 200 by 30 and a frame of 8 by
    // 24 give 208 by 54.
    p->SetBounds(floatingPosition_.X, floatingPosition_.Y, GetClientWidth() + nc.X, GetClientHeight() + nc.Y);
    if (watch.Gone()) return;
    p->SetShowHint(true);
    p->SetVisible(true);
    if (watch.Gone()) return;
  } else {
    keptParent_->SetDockableWindow(this);
  }
  // Notification relies on this to learn that keptParentForm_ is going.
  FreeNotification(form);
  SetParent(keptParent_);
  if (watch.Gone()) return;
  SetBounds(0, 0, GetWidth(), GetHeight());
}

TPoint TppTBCustomDockableWindow::GetFloatingPosition() const {
  // While floating, the live position of the frame counts; floatingPosition_ is what the next
  // float starts from.
  if (TppTBFloatingWindowParent* p = FloatingParent()) return TPoint{p->GetLeft(), p->GetTop()};
  return floatingPosition_;
}

void TppTBCustomDockableWindow::SetFloatingPosition(const TPoint& Value) {
  floatingPosition_ = TPoint{ClampCoordinate(Value.X), ClampCoordinate(Value.Y)};
  if (TppTBFloatingWindowParent* p = FloatingParent())
    p->SetBounds(floatingPosition_.X, floatingPosition_.Y, p->GetWidth(), p->GetHeight());
}

void TppTBCustomDockableWindow::SetDockRow(Integer Value) {
  if (Value == dockRow_) return;
  dockRow_ = Value;
  if (docked_) pptb_dock::ArrangeWindows(currentDock_);
}

void TppTBCustomDockableWindow::SetDockPos(Integer Value) {
  if (Value == dockPos_) return;
  dockPos_ = Value;
  if (docked_) pptb_dock::ArrangeWindows(currentDock_);
}

void TppTBCustomDockableWindow::SetLastDock(TppTBDock* Value) {
  // While the last dock is tracked and the window is docked, the current dock overrides whatever
  // was asked for.
  if (useLastDock_ && currentDock_) Value = currentDock_;
  if (Value == lastDock_) return;
  if (lastDock_) {
    // A window still sitting in the old dock remains its member; otherwise remembering the dock
    // was the last reason to be on its list.
    if (pptb_dock::AsControl(lastDock_) != GetParent()) pptb_dock::ChangeMembership(lastDock_, false, this);
    // The link is one per pair: a dock that is also the default dock must
    // still tell this window when it goes.
    if (lastDock_ != defaultDock_) RemoveFreeNotification(pptb_dock::AsControl(lastDock_));
  }
  lastDock_ = Value;
  if (Value) {
    useLastDock_ = true;
    FreeNotification(pptb_dock::AsControl(Value));
    pptb_dock::ChangeMembership(Value, true, this);
  }
}

void TppTBCustomDockableWindow::SetPopupMenu(TppTBPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_) RemoveFreeNotification(popupMenu_);
  popupMenu_ = Value;
  if (Value) FreeNotification(Value);
}

void TppTBCustomDockableWindow::SetDefaultDock(TppTBDock* Value) {
  if (Value == defaultDock_) return;
  defaultDock_ = Value;
  if (Value) FreeNotification(pptb_dock::AsControl(Value));
}

void TppTBCustomDockableWindow::SetUseLastDock(bool Value) {
  // The flag must be set before the call. With it still true, SetLastDock would replace the null
  // by the current dock and the last dock could not be cleared.
  useLastDock_ = Value;
  SetLastDock(Value ? currentDock_ : nullptr);
}

// Derives the three place fields from the real parent. SetParent uses it when nothing moves and
// when a move has failed halfway.
void TppTBCustomDockableWindow::RefreshPlaceFlags() {
  TWinControl* p = GetParent();
  currentDock_ = pptb_dock::FromControl(p);
  docked_ = currentDock_ != nullptr;
  floating_ = dynamic_cast<TppTBFloatingWindowParent*>(p) != nullptr;
}

void TppTBCustomDockableWindow::UpdateFloatingList() {
  auto& l = FloatingList();
  const bool listed = InFloatingList(this);
  if (floating_ && !listed) l.push_back(this);
  if (!floating_ && listed) l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// Runs a move in a fixed order: events that precede it, locks and hiding, leaving the old dock,
// the change of parent, joining the new place, layout, release of the locks, and the closing
// events. A null AParent skips the dock-change events.
void TppTBCustomDockableWindow::SetParent(TWinControl* AParent) {
  TWinControl* oldParent = GetParent();
  TppTBDock* oldDock = pptb_dock::FromControl(oldParent);
  TppTBDock* newDock = pptb_dock::FromControl(AParent);
  if (AParent == oldParent) {
    RefreshPlaceFlags();
    UpdateFloatingList();
    return;
  }
  const bool destroying = ComponentState().Contains(csDestroying);
  auto* newFloatParent = dynamic_cast<TppTBFloatingWindowParent*>(AParent);
  const bool newFloating = newFloatParent != nullptr;
  // The events may free the window: nothing touches it after that.
  std::optional<TppTBFreeWatch> watch;
  // A window being destroyed gets no watch, and gone() then answers false.
  if (!destroying) watch.emplace(this);
  auto gone = [&] { return watch && watch->Gone(); };
  if (!destroying && AParent) {
    if (onDockChanging_) onDockChanging_(this, newFloating, newDock);
    if (gone()) return;
    if (onRecreating_) onRecreating_(this);
    if (gone()) return;
  }

  // Counters and locks held for the move, released on every path (the docks'
  // update counters in the order new dock, old dock).
  struct TLocks {
    TppTBCustomDockableWindow* W;
    TppTBDock* NewDock = nullptr;
    TppTBDock* OldDock = nullptr;
    bool SizeUpdate = false;
    explicit TLocks(TppTBCustomDockableWindow* w) : W(w) {
      // While raised, reparenting_ makes ShouldShow answer false and DeferFree postpone a free,
      // and moveLock_ keeps DoMove quiet.
      ++W->reparenting_;
      ++W->moveLock_;
      ++W->arrangeLock_;
    }
    ~TLocks() {
      if (SizeUpdate) --W->sizeUpdates_;
      --W->arrangeLock_;
      // An exception leaving a destructor would end the program, so failures in these calls are
      // dropped and the remaining counters are still lowered.
      try {
        if (NewDock) pptb_dock::EndUpdate(NewDock);
        if (OldDock) pptb_dock::EndUpdate(OldDock);
      } catch (...) {
      }
      --W->moveLock_;
      --W->reparenting_;
      try {
        // Comes after reparenting_ is lowered, as ShouldShow would otherwise still answer false
        // and the window would stay hidden.
        W->SyncVisibility();
      } catch (...) {
      }
      // A handler of the move freed the window: it goes now that the move
      // is over (the watch below sees it gone).
      if (W->reparenting_ == 0 && W->freePending_) {
        try {
          W->Free();
        } catch (...) {
        }
      }
    }
  };
  {
    TLocks locks(this);
    // With reparenting_ raised this hides the window for the length of the move.
    SyncVisibility();
    if (newDock) {
      pptb_dock::BeginUpdate(newDock);
      // Noted after BeginUpdate has succeeded, so the destructor does not end an update that was
      // not begun.
      locks.NewDock = newDock;
    }
    if (oldDock && oldDock != newDock) {
      pptb_dock::BeginUpdate(oldDock);
      locks.OldDock = oldDock;
    }
    if (AParent) DockChangeWhileHidden(newFloating, newDock);
    ++sizeUpdates_;
    // From here until EndSizeUpdate below, Arrange merely marks the layout as pending.
    locks.SizeUpdate = true;
    shrinkLimit_ = 0;

    if (oldDock) {
      // A dock remembered as the last dock keeps the window as a member after it has left, so that
      // it can come back.
      if (!(useLastDock_ && lastDock_ == oldDock)) pptb_dock::ChangeMembership(oldDock, false, this);
      pptb_dock::UpdateShownList(oldDock, this, true);
    }

    // The window keeps its handle: only its place in the window tree changes.
    auto* oldFloatParent = dynamic_cast<TppTBFloatingWindowParent*>(oldParent);
    try {
      // The fields are set ahead of the base call so that code running inside it already sees the
      // new place. If it throws, the handler reads them back from the parent the window really
      // has.
      currentDock_ = newDock;
      docked_ = newDock != nullptr;
      floating_ = newFloating;
      TWindowedControl::SetParent(AParent);
      RefreshFrame();
      effectiveDockRow_ = -1;
    } catch (...) {
      RefreshPlaceFlags();
      UpdateFloatingList();
      throw;
    }

    if (oldFloatParent && !smoothDragging_) {
      // The kept pointers are cleared before the frame is disposed of, or the next SetFloating
      // would reuse a freed parent.
      if (oldFloatParent == keptParent_) {
        keptParent_ = nullptr;
        keptParentForm_ = nullptr;
      }
      DisposeFloatingParent(oldFloatParent);
    } else if (oldFloatParent) {
      // Kept for reuse while the drag goes on, out of sight meanwhile.
      oldFloatParent->SetShouldShow(false);
      oldFloatParent->Perform(CM_TB_SHOWINGCHANGED);
    }

    if (newDock) {
      if (!useLastDock_ || smoothDragging_) {
        pptb_dock::ChangeMembership(newDock, true, this);
        // A smooth drag lists the window where it is dropped.
        if (!smoothDragging_) pptb_dock::UpdateShownList(newDock, this, false);
      } else {
        // SetLastDock also handles the membership. If newDock is the last dock already, it returns
        // at once, and the membership kept on leaving still stands.
        SetLastDock(newDock);
        pptb_dock::UpdateShownList(newDock, this, false);
      }
    }
    UpdateFloatingList();
    if (newFloatParent) {
      newFloatParent->SetDockableWindow(this);
      // Just the position comes from floatingPosition_; the size follows from the layout below.
      newFloatParent->SetBounds(floatingPosition_.X, floatingPosition_.Y, newFloatParent->GetWidth(),
                                newFloatParent->GetHeight());
    }
    // The flag is cleared first because EndSizeUpdate lowers the counter itself; the destructor
    // would lower it a second time.
    locks.SizeUpdate = false;
    EndSizeUpdate();
    Arrange();
  }
  // The locks were released at the end of the block, and that can free the window, so this comes
  // before GetParent is used.
  if (gone()) return;
  if (GetParent()) DoMove();
  if (!destroying && AParent && !gone()) {
    if (onRecreated_) onRecreated_(this);
    if (!gone() && onDockChanged_) onDockChanged_(this);
  }
}

bool TppTBCustomDockableWindow::DeferFree() {
  // Handlers run in the middle of a move (OnDockChangingHidden, a dock's
  // OnInsertRemoveBar) while the move still has to finish on this window.
  if (reparenting_ == 0) return false;
  // A true result means the free is accepted but postponed; the lock destructor in SetParent
  // carries it out.
  freePending_ = true;
  return true;
}

// ---- sizing ---------------------------------------------------------------------------------------

void TppTBCustomDockableWindow::BeginSizeUpdate() { ++sizeUpdates_; }

void TppTBCustomDockableWindow::EndSizeUpdate() {
  // A call without a matching begin is ignored. Layout runs when the last open update closes and
  // Arrange was asked for in between.
  if (sizeUpdates_ > 0 && --sizeUpdates_ == 0 && arrangePending_) Arrange();
}

void TppTBCustomDockableWindow::Arrange() {
  // The request is remembered, not lost: EndSizeUpdate picks it up, and Loaded calls Arrange again
  // after reading.
  if (sizeUpdates_ > 0 || ComponentState().Contains(csLoading) || !GetParent()) {
    arrangePending_ = true;
    return;
  }
  arrangePending_ = false;
  TPoint size;
  MeasureForPlacement(true, pptb_dock::DockTypeOf(currentDock_, floating_), floating_, currentDock_, size);
  // On a plain form with autoResize_ off, the measured size is dropped and the window keeps its
  // own.
  if (autoResize_ || docked_ || floating_) ApplyContentSize(size.X, size.Y);
}

void TppTBCustomDockableWindow::ApplyContentSize(Integer AWidth, Integer AHeight) {
  if (docked_) {
    // The measured size is not passed on: the dock works out the bounds of its windows itself.
    pptb_dock::ArrangeWindows(currentDock_);
    return;
  }
  if (!floating_) {
    const TAnchors a = GetAnchors();
    // Anchors on both opposite sides mean the form dictates that dimension, so the measured value
    // gives way to the present one.
    if (a.Contains(akLeft) && a.Contains(akRight)) AWidth = GetWidth();
    if (a.Contains(akTop) && a.Contains(akBottom)) AHeight = GetHeight();
  }
  LockArrange();
  try {
    SetBounds(GetLeft(), GetTop(), AWidth, AHeight);
  } catch (...) {
    UnlockArrange();
    throw;
  }
  UnlockArrange();
}

void TppTBCustomDockableWindow::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  const bool designing = ComponentState().Contains(csDesigning);
  if (floating_ && !designing) {
    if (TppTBFloatingWindowParent* p = FloatingParent()) {
      const TPoint nc = p->NonClientSize();
      const Integer w = std::max<Integer>(0, AWidth), h = std::max<Integer>(0, AHeight);
      // A floating window is resized through its frame, which stays where it is. The window itself
      // sits at 0, 0 inside, so the position passed in is ignored.
      if (p->GetWidth() != w + nc.X || p->GetHeight() != h + nc.Y)
        p->SetBounds(p->GetLeft(), p->GetTop(), w + nc.X, h + nc.Y);
    }
    ALeft = 0;
    ATop = 0;
  }
  if (!ArrangeLocked() && (AWidth != GetWidth() || AHeight != GetHeight())) BoundsChanging(AWidth, AHeight);
  if (designing && docked_ && !ComponentState().Contains(csLoading) && !ArrangeLocked() &&
      (ALeft != GetLeft() || ATop != GetTop())) {
    const bool vertical = pptb_dock::IsVertical(currentDock_);
    // Moving a docked window in the designer is read as a choice of row and position. The window's
    // middle picks the row: in a horizontal dock, a top of 30 and a height of 20 ask for the row
    // at 40.
    dockRow_ = pptb_dock::GetRowAt(currentDock_, vertical ? ALeft + AWidth / 2 : ATop + AHeight / 2);
    dockPos_ = vertical ? ATop : ALeft;
    LockArrange();
    try {
      // Just the size is applied, at the old place; the dock then puts the window where the new
      // row and position lead.
      inherited::SetBounds(GetLeft(), GetTop(), AWidth, AHeight);
    } catch (...) {
      UnlockArrange();
      throw;
    }
    UnlockArrange();
    pptb_dock::ArrangeWindows(currentDock_);
    return;
  }
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---- property setters ----------------------------------------------------------------------------

void TppTBCustomDockableWindow::SetAutoResize(bool Value) {
  if (Value == autoResize_) return;
  autoResize_ = Value;
  if (Value) Arrange();
}

void TppTBCustomDockableWindow::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  if (docked_) RefreshFrame();
}

void TppTBCustomDockableWindow::SetCloseButton(bool Value) {
  if (Value == closeButton_) return;
  closeButton_ = Value;
  if (TppTBFloatingWindowParent* p = FloatingParent()) p->RepaintFloatingParts(ppTBFloatCaption | ppTBFloatCloseButton);
}

void TppTBCustomDockableWindow::SetCloseButtonWhenDocked(bool Value) {
  if (Value == closeButtonWhenDocked_) return;
  closeButtonWhenDocked_ = Value;
  if (docked_) RefreshFrame();
}

void TppTBCustomDockableWindow::SetDragHandleStyle(TppTBDragHandleStyle Value) {
  if (Value == dragHandleStyle_) return;
  dragHandleStyle_ = Value;
  if (docked_) RefreshFrame();
}

void TppTBCustomDockableWindow::SetFloatingMode(TppTBFloatingMode Value) {
  if (Value == floatingMode_) return;
  floatingMode_ = Value;
  // A new mode can change the owner form and the topmost state, and ShowingChanged sets both
  // again.
  if (HandleAllocated()) ShowingChanged();
}

void TppTBCustomDockableWindow::SetFullSize(bool Value) {
  if (Value == fullSize_) return;
  fullSize_ = Value;
  if (docked_) pptb_dock::ArrangeWindows(currentDock_);
}

void TppTBCustomDockableWindow::SetStretch(bool Value) {
  if (Value == stretch_) return;
  stretch_ = Value;
  if (docked_) pptb_dock::ArrangeWindows(currentDock_);
}

void TppTBCustomDockableWindow::SetHideWhenInactive(bool Value) {
  if (Value == hideWhenInactive_) return;
  hideWhenInactive_ = Value;
  SyncVisibility();
}

void TppTBCustomDockableWindow::SetResizable(bool Value) {
  if (Value == resizable_) return;
  resizable_ = Value;
  if (TppTBFloatingWindowParent* p = FloatingParent()) {
    // A new border: the frame is measured again and the client keeps its size.
    p->RefreshFrame();
    const TPoint nc = p->NonClientSize();
    p->SetBounds(p->GetLeft(), p->GetTop(), GetWidth() + nc.X, GetHeight() + nc.Y);
    p->RepaintWithFrame();
  }
}

void TppTBCustomDockableWindow::SetShowCaption(bool Value) {
  if (Value == showCaption_) return;
  showCaption_ = Value;
  if (TppTBFloatingWindowParent* p = FloatingParent()) {
    p->RefreshFrame();
    const TPoint nc = p->NonClientSize();
    p->SetBounds(p->GetLeft(), p->GetTop(), GetWidth() + nc.X, GetHeight() + nc.Y);
    Arrange();
  }
}

// ---- actions ---------------------------------------------------------------------------------------

void TppTBCustomDockableWindow::CloseWindow() {
  bool canClose = true;
  if (onCloseQuery_) onCloseQuery_(this, canClose);
  if (!canClose) return;
  // Closing hides the window and leaves the object alive, so it can be shown again.
  SetVisible(false);
  if (onClose_) onClose_(this);
}

void TppTBCustomDockableWindow::KeepOnScreen(bool OnlyIfOffScreen) {
  TppTBFloatingWindowParent* p = FloatingParent();
  if (!floating_ || !p) return;
  const TRect r = p->BoundsRect();
  const TRect work = ppMonitorRectForRect(r, true);
  if (OnlyIfOffScreen) {
    TRect common;
    // Any overlap with the work area is enough here, even a narrow strip. With OnlyIfOffScreen
    // false the window is pulled in as far as it fits.
    if (IntersectRect(common, r, work)) return;
  }
  const TRect n = ppTBKeepRectOnScreen(r, work);
  if (n.Left != r.Left || n.Top != r.Top) {
    // The stored position is corrected as well, since SetParent places a floating parent from it.
    floatingPosition_ = TPoint{n.Left, n.Top};
    p->SetBounds(n.Left, n.Top, p->GetWidth(), p->GetHeight());
  }
}

void TppTBCustomDockableWindow::DoubleClickToggle() {
  if (docked_) {
    if (dblClickUndock_ && dockMode_ == dmCanFloat) {
      TppTBFreeWatch watch(this);  // the dock-change events may free the window
      SetFloating(true);
      if (!watch.Gone()) KeepOnScreen(true);
    }
    return;
  }
  if (!floating_) return;
  // Going back to the last dock keeps the row and position the window has; the default dock gets
  // fresh ones.
  if (lastDock_) {
    SetParent(pptb_dock::AsControl(lastDock_));
  } else if (defaultDock_) {
    dockRow_ = 0;
    dockPos_ = -8;
    SetParent(pptb_dock::AsControl(defaultDock_));
  }
  // With neither dock the window stays floating: a window without a parent
  // could not be reached any more.
}

void TppTBCustomDockableWindow::RunDragLoop(const TPoint& ClientPt) { ppTBRunDragLoop(*this, ClientPt); }

void TppTBCustomDockableWindow::RunSizeLoop(Integer SizeHandle) { ppTBRunSizeLoop(*this, SizeHandle); }

void TppTBCustomDockableWindow::DoMove() {
  if (ComponentState().Contains(csLoading) || moveLock_ > 0) return;
  if (onMove_) onMove_(this);
}

// ---- visibility of floating windows ----------------------------------------------------------------

bool TppTBCustomDockableWindow::ShouldShow() {
  if (!GetVisible() || reparenting_ > 0) return false;
  // A hidden form or dock hides its children by itself; a floating window
  // needs its floating parent to stay meant for showing.
  if (!floating_ || ComponentState().Contains(csDesigning)) return true;
  // In this mode the window follows its form: it hides when the form, the MDI form around it or
  // the main form is minimized, or when the form or MDI form is hidden or has no window yet.
  if (floatingMode_ == fmOnTopOfParentForm) {
    TCustomForm* form = pptb_dock::FloatingOwnerForm(this);
    if (!form) return false;
    TCustomForm* mdi = pptb_dock::MDIParentFormOf(form);
    if (!mdi || wm::HandleOfControl(form) == NoWindow || wm::HandleOfControl(mdi) == NoWindow) return false;
    if (TCustomForm* main = Application() ? Application()->GetMainForm() : nullptr;
        main && main->GetWindowState() == wsMinimized)
      return false;
    if (!form->GetVisible() || form->GetWindowState() == wsMinimized) return false;
    if (mdi != form && (!mdi->GetVisible() || mdi->GetWindowState() == wsMinimized)) return false;
  }
  return !(hideWhenInactive_ && !ppThreadHasActiveWindow());
}

void TppTBCustomDockableWindow::SetInactiveCaption(bool Value) {
  if (Value == inactiveCaption_) return;
  inactiveCaption_ = Value;
  if (TppTBFloatingWindowParent* p = FloatingParent()) p->RepaintFloatingParts(ppTBFloatAllParts);
}

// Whether the window and, floating, its floating parent are shown as Show asks.
bool TppTBCustomDockableWindow::ShownAs(bool Show) const {
  // A floating window is right when both it and its frame are in the wanted state; a difference in
  // one makes SyncVisibility act.
  if (!HandleAllocated() || Window()->Visible() != Show) return false;
  if (TppTBFloatingWindowParent* p = FloatingParent()) return p->HandleAllocated() && p->Window()->Visible() == Show;
  return true;
}

void TppTBCustomDockableWindow::SyncVisibility() {
  // The caption is drawn inactive for a floating window that stays visible while the thread has no
  // active window. This is settled before the handle test, so the state is right even without a
  // handle.
  SetInactiveCaption(floating_ && !hideWhenInactive_ && !ppThreadHasActiveWindow());
  if (!HandleAllocated()) return;
  if (!ShownAs(ShouldShow())) ShowingChanged();
}

void TppTBCustomDockableWindow::ShowingChanged() {
  if (!HandleAllocated()) return;
  const bool show = ShouldShow();
  if (TppTBFloatingWindowParent* p = FloatingParent()) {
    if (show) {
      TCustomForm* form = pptb_dock::FloatingOwnerForm(this);
      TCustomForm* owner = floatingMode_ == fmOnTopOfAllForms ? nullptr : pptb_dock::MDIParentFormOf(form);
      // Owner and topmost state are settled before the frame is shown, so it does not first appear
      // at the wrong level.
      if (owner != p->OwnerForm()) p->SetOwnerForm(owner);
      SyncTopmost();
    }
    p->SetShouldShow(show);
    p->Perform(CM_TB_SHOWINGCHANGED);
  }
  const TWndHandle h = Handle();
  // Asked before hiding, because hiding can take the activation away and the answer would be lost.
  const bool wasActive = wm::GetActiveWindow() == h;
  // Ancestors hide their children themselves: only the window's own state
  // changes here.
  Window()->SetVisible(show);
  if (!show && wasActive) {
    const TWndHandle next = pptb_dock::PickActivationWindow(h);
    if (next != NoWindow) wm::SetFocus(next);
  }
}

void TppTBCustomDockableWindow::SyncTopmost() {
  TppTBFloatingWindowParent* p = FloatingParent();
  if (!p) return;
  bool wanted;
  // On top of all forms, the frame is topmost while the window is enabled; otherwise it follows
  // the stay-on-top style of its owner form.
  if (floatingMode_ == fmOnTopOfAllForms)
    wanted = HandleAllocated() && wm::IsWindowEnabled(Handle());
  else
    wanted = p->OwnerForm() && p->OwnerForm()->GetFormStyle() == fsStayOnTop;
  if (wanted != p->Topmost()) p->SetTopmost(wanted);
}

// ---- control overrides --------------------------------------------------------------------------

void TppTBCustomDockableWindow::SetVisible(bool Value) {
  const bool changed = Value != GetVisible();
  inherited::SetVisible(Value);
  if (!changed) return;
  // The dock's list is updated before the event, so a handler finds the dock already informed.
  if (docked_ && !ComponentState().Contains(csDesigning)) pptb_dock::UpdateShownList(currentDock_, this, false);
  if (onVisibleChanged_) onVisibleChanged_(this);
  SyncVisibility();
}

void TppTBCustomDockableWindow::Loaded() {
  inherited::Loaded();
  if (!savedAtRunTime_ && !ComponentState().Contains(csDesigning)) {
    if (TppTBFloatingWindowParent* p = FloatingParent()) {
      // Bounds stored in the form's client coordinates become screen ones.
      TCustomForm* form = pptb_dock::FloatingOwnerForm(this);
      const TPoint s = form ? form->ClientToScreen(TPoint{GetLeft(), GetTop()}) : TPoint{GetLeft(), GetTop()};
      floatingPosition_ = TPoint{ClampCoordinate(s.X), ClampCoordinate(s.Y)};
      p->SetBounds(floatingPosition_.X, floatingPosition_.Y, p->GetWidth(), p->GetHeight());
      // Moves the window fully into the work area where it fits, since a position taken from the
      // designer may suit another screen.
      KeepOnScreen(false);
    }
  }
  AfterLoaded();
  Arrange();
}

void TppTBCustomDockableWindow::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (defaultDock_ && AComponent == pptb_dock::AsControl(defaultDock_)) defaultDock_ = nullptr;
  if (lastDock_ && AComponent == pptb_dock::AsControl(lastDock_)) lastDock_ = nullptr;
  if (popupMenu_ && AComponent == popupMenu_) popupMenu_ = nullptr;
  // The form of the kept frame is going. An empty frame is freed, a window on top of all forms
  // carries on without the form, and otherwise the window leaves its frame.
  if (keptParent_ && AComponent == keptParentForm_) {
    keptParentForm_ = nullptr;
    if (keptParent_ != GetParent()) {
      FreeKeptFloatingParent();
    } else if (floatingMode_ == fmOnTopOfAllForms) {
      keptParent_->SetOwnerForm(nullptr);
      keptParent_->SetParentForm(nullptr);
    } else {
      // The window goes with its form: it leaves the floating parent.
      LeaveFloatingParents();
      RefreshPlaceFlags();
    }
  }
}

void TppTBCustomDockableWindow::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  const bool designing = Filer.Root && Filer.Root->ComponentState().Contains(csDesigning);
  // The marker is written outside the designer, with the constant true. On reading, it tells
  // Loaded that the position needs no conversion from form coordinates.
  Filer.DefineProperty(
      "SavedAtRunTime", [this](TReader& r) { savedAtRunTime_ = r.ReadBoolean(); },
      [](TWriter& w) { w.WriteBoolean(true); }, !designing);
}

bool TppTBCustomDockableWindow::HasParent() const {
  // The floating parent is hidden from callers that ask about parents; GetParentComponent must
  // agree and returns null in the same case.
  if (dynamic_cast<TppTBFloatingWindowParent*>(GetParent())) return false;
  return inherited::HasParent();
}

TComponent* TppTBCustomDockableWindow::GetParentComponent() const {
  if (dynamic_cast<TppTBFloatingWindowParent*>(GetParent())) return nullptr;
  return inherited::GetParentComponent();
}

void TppTBCustomDockableWindow::TextChanged() {
  inherited::TextChanged();
  if (TppTBFloatingWindowParent* p = FloatingParent()) p->SetCaption(GetCaption());
}

void TppTBCustomDockableWindow::ColorChanged() {
  inherited::ColorChanged();
  RepaintWithFrame();
}

bool TppTBCustomDockableWindow::DraggingPossible() const {
  return (docked_ && pptb_dock::AllowDrag(currentDock_)) || floating_;
}

void TppTBCustomDockableWindow::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  // A press on a child control belongs to that child, and one in a dock that forbids dragging
  // stays an ordinary click.
  if (Button != mbLeft || !DraggingPossible() || HitsChildControl(TPoint{X, Y})) return;
  if (Shift.Contains(ssDouble)) {
    // A double click changes the place instead of starting a drag. The return follows at once
    // because the toggle may have freed the window.
    DoubleClickToggle();
    return;
  }
  // A handler run by the loop may free the window.
  TppTBFreeWatch watch(this);
  RunDragLoop(TPoint{X, Y});
  if (watch.Gone()) return;
  // The loop swallowed the release: the control hears of one outside itself.
  if (HandleAllocated()) Perform(WM_LBUTTONUP, 0, MakeLParam(-1, -1));
}
