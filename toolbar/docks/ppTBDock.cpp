// Docks: membership, arrangement driving, row queries, painting and the
// menu-message relay.
#include "toolbar/docks/ppTBDock.h"

#include <algorithm>
#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/window/SysColors.h"
#include "toolbar/docks/ppTBDockArrange.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBPopup.h"

FOLIAN_IMPLEMENT_CLASS(TppTBBasicBackground, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBDock, TWindowedControl, [](TClassBuilder<TppTBDock>& b) {
  b.Property("AllowDrag", &TppTBDock::GetAllowDrag, &TppTBDock::SetAllowDrag).Default(1);
  b.Property("Background", &TppTBDock::GetBackground, &TppTBDock::SetBackground);
  b.Property("BackgroundOnToolbars", &TppTBDock::GetBackgroundOnToolbars, &TppTBDock::SetBackgroundOnToolbars)
      .Default(1);
  b.Property("BoundLines", &TppTBDock::GetBoundLines, &TppTBDock::SetBoundLines).Default(0);
  b.Property("Color", &TppTBDock::GetColor, &TppTBDock::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("FixAlign", &TppTBDock::GetFixAlign, &TppTBDock::SetFixAlign).Default(0);
  b.Property("LimitToOneRow", &TppTBDock::GetLimitToOneRow, &TppTBDock::SetLimitToOneRow).Default(0);
  b.Property("Position", &TppTBDock::GetPosition, &TppTBDock::SetPosition).Default(dpTop);
  b.Property("OnInsertRemoveBar", &TppTBDock::GetOnInsertRemoveBar, &TppTBDock::SetOnInsertRemoveBar);
  b.Property("OnRequestDock", &TppTBDock::GetOnRequestDock, &TppTBDock::SetOnRequestDock);
  b.Property("OnResize", &TppTBDock::GetOnResize, &TppTBDock::SetOnResize);
  b.Property("PopupMenu", &TppTBDock::GetPopupMenu, &TppTBDock::SetPopupMenu);
  b.Property("OnContextPopup", &TppTBDock::GetOnContextPopup, &TppTBDock::SetOnContextPopup);
})

namespace {

// A dockable window as the arrangement sees it.
class TWindowSlot : public TppTBDockSlot {
 public:
  // Both pointers are borrowed. A slot lives for one ArrangeWindows pass only, so it must not be
  // kept after that call returns.
  TWindowSlot(TppTBDock* dock, TppTBCustomDockableWindow* window) : dock_(dock), w_(window) {}
  TppTBCustomDockableWindow* Window() const { return w_; }

  Integer GetDockRow() const override { return w_->GetDockRow(); }
  void SetDockRow(Integer v) override { w_->SetDockRow(v); }
  Integer GetDockPos() const override { return w_->GetDockPos(); }
  void SetDockPos(Integer v) override { w_->SetDockPos(v); }
  bool GetFullSize() const override { return w_->GetFullSize(); }
  bool GetStretch() const override { return w_->GetStretch(); }
  bool GetOwnRowRequest() const override { return w_->OwnRowRequest(); }
  // Asks the dock for the live parent and visibility state instead of looking in shown_, so a
  // member that floats or is hidden is still passed to the arrangement but reported as not shown.
  bool IsShown() const override { return dock_->IsShownIn(w_); }
  TSize MeasureNaturalSize() override {
    TPoint p;
    w_->MeasureNaturalSize(p);
    return TSize{p.X, p.Y};
  }
  TSize MeasureDockedFrame() override {
    TPoint p;
    w_->MeasureDockedFrame(p);
    return TSize{p.X, p.Y};
  }
  Integer MeasureMinimumLength() override {
    Integer length = 0;
    w_->MeasureMinimumLength(length);
    return length;
  }
  TppTBShrinkMode ShrinkKind() override { return w_->ShrinkKind(); }
  TSize MeasureForPlacement() override {
    TPoint p;
    w_->MeasureForPlacement(false, ppGetDockTypeOf(dock_, false), false, dock_, p);
    return TSize{p.X, p.Y};
  }
  // Derived from the window's present outer size, not measured afresh: a window 120 wide with a
  // docked frame of 6 reports 114.
  TSize CurrentClientSize() override {
    const TSize frame = MeasureDockedFrame();
    return TSize{w_->GetWidth() - frame.cx, w_->GetHeight() - frame.cy};
  }
  Integer GetShrinkLimit() const override { return w_->ShrinkLimit(); }
  void SetShrinkLimit(Integer v) override { w_->SetShrinkLimit(v); }
  void SetRowCrossSize(Integer v) override { w_->SetRowCrossSize(v); }
  // Stores where the arrangement really put the window. The requested row and position stay
  // untouched until CommitPositions copies these values over them.
  void SetEffectivePlace(Integer row, Integer pos) override {
    w_->SetEffectiveDockRow(row);
    w_->SetEffectiveDockPos(pos);
  }
  void PlaceInDock(const TRect& bounds, bool remeasured) override {
    // Holds off the window's own arranging while its bounds change. The lock stays in force
    // through the Arrange call below and is released on scope exit, also when something throws.
    w_->LockArrange();
    ScopeExit unlock([this] { w_->UnlockArrange(); });
    // Read before SetBounds, so the decision rests on a fresh measurement or on work that was
    // already waiting, not on anything the resize itself sets off.
    const bool needsArrange = remeasured || w_->ArrangePending();
    w_->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (needsArrange) w_->Arrange();
  }

 private:
  TppTBDock* dock_;
  TppTBCustomDockableWindow* w_;
};

// Orders by requested row, then by position: (0,300), (1,0), (0,0) becomes (0,0), (0,300), (1,0).
// The sort is stable, so windows that ask for the same place keep their relative order.
void SortWindows(std::vector<TppTBCustomDockableWindow*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const TppTBCustomDockableWindow* a, const TppTBCustomDockableWindow* b) {
    if (a->GetDockRow() != b->GetDockRow()) return a->GetDockRow() < b->GetDockRow();
    return a->GetDockPos() < b->GetDockPos();
  });
}

// Compares addresses only and never dereferences the item, which lets loops over a copied list
// check whether an entry is still a member before touching it.
template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes the first match, which is enough because both window lists refuse duplicates. The result
// tells UpdateShownList whether anything really changed.
template <class T>
bool EraseFrom(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

TppTBDock::TppTBDock(TComponent* AOwner) : TWindowedControl(AOwner) {
  SetColor(clBtnFace);
  SetAlign(alTop);
}

TppTBDock::~TppTBDock() {
  // Floating windows that would come back here forget the dock while it can
  // still take their leave; they keep floating with their handles.
  const std::vector<TppTBCustomDockableWindow*> members = members_;
  // The loop runs over a copy and checks members_ again each time, because letting go of one
  // window may change the list.
  for (TppTBCustomDockableWindow* w : members)
    if (Contains(members_, w) && w->GetParent() != this && w->GetLastDock() == this) w->SetLastDock(nullptr);
  // Docked windows go while the dock still is one (the control base would
  // free them after the dock's own part is gone).
  while (ControlCount() > 0) {
    // Takes children from the end. A control that is still listed last after Free is removed by
    // hand, since otherwise the loop would never end.
    TControl* c = Controls(ControlCount() - 1);
    c->Free();
    if (ControlCount() > 0 && Controls(ControlCount() - 1) == c) RemoveControl(c);
  }
  members_.clear();
  shown_.clear();
}

void TppTBDock::Destroying() {
  // The callback captures this, so it has to leave the background's list before the dock is gone;
  // the background is a separate component and may live longer.
  if (background_) background_->UnregisterChanges(TNotifyEvent([this](TObject* s) { BackgroundChanged(s); }), this);
  inherited::Destroying();
}

// ---- properties ------------------------------------------------------------------------

void TppTBDock::SetParent(TWinControl* AParent) {
  // Checked before the inherited call, so a refused parent leaves the dock where it was. A null
  // parent passes both casts and is allowed.
  if (dynamic_cast<TppTBCustomDockableWindow*>(AParent) || dynamic_cast<TppTBDock*>(AParent))
    throw EInvalidOperation("A TTBDock control cannot be placed inside a tool window or another TTBDock");
  inherited::SetParent(AParent);
}

void TppTBDock::SetPosition(TppTBDockPosition Value) {
  if (Value == position_) return;
  // Comes after the equality test, so setting the present position again is accepted even on a
  // dock that holds controls. A new position has to be set before toolbars are added.
  if (ControlCount() > 0)
    throw EInvalidOperation("Cannot change Position of a TTBDock if it already contains controls");
  position_ = Value;
  // Indexed by the position's enum value, so the order here must follow the declaration of
  // TppTBDockPosition.
  static constexpr TAlign aligns[] = {alTop, alBottom, alLeft, alRight};
  SetAlign(aligns[Value]);
}

void TppTBDock::SetAllowDrag(bool Value) {
  if (Value == allowDrag_) return;
  allowDrag_ = Value;
  // Walks the child controls, which are the docked windows; members that float elsewhere are not
  // refreshed.
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TppTBCustomDockableWindow*>(Controls(i))) ppRefreshNonClientFrame(w);
}

void TppTBDock::SetBoundLines(TppTBDockBoundLines Value) {
  if (Value == boundLines_) return;
  boundLines_ = Value;
  RecomputeNonClientSize();
  RefreshFrame();
}

// Counts one pixel for each bound line: left, right and top give a width of 2 and a height of 1.
// WM_NCCALCSIZE takes the same pixels off the client area, so the two must stay in step or the
// rows get the wrong room.
void TppTBDock::RecomputeNonClientSize() {
  ncWidth_ = (boundLines_.Contains(blLeft) ? 1 : 0) + (boundLines_.Contains(blRight) ? 1 : 0);
  ncHeight_ = (boundLines_.Contains(blTop) ? 1 : 0) + (boundLines_.Contains(blBottom) ? 1 : 0);
}

void TppTBDock::SetFixAlign(bool Value) {
  if (Value == fixAlign_) return;
  fixAlign_ = Value;
  ArrangeWindows();
}

void TppTBDock::SetBackground(TppTBBasicBackground* Value) {
  if (Value == background_) return;
  const TNotifyEvent changed([this](TObject* s) { BackgroundChanged(s); });
  // The old background is detached before the pointer changes, or it would go on calling this
  // dock. The free notification set up for the new one lets Notification clear background_ if the
  // background is freed first.
  if (background_) {
    background_->UnregisterChanges(changed, this);
    background_->RemoveFreeNotification(this);
  }
  background_ = Value;
  if (background_) {
    background_->FreeNotification(this);
    background_->RegisterChanges(changed, this);
  }
  InvalidateBackgrounds();
}

void TppTBDock::SetBackgroundOnToolbars(bool Value) {
  backgroundOnToolbars_ = Value;
  InvalidateBackgrounds();
}

void TppTBDock::BackgroundChanged(TObject*) { InvalidateBackgrounds(); }

void TppTBDock::InvalidateBackgrounds() {
  // Skipped during destruction, when the dock and its windows should no longer be asked to
  // repaint.
  if (ComponentState().Contains(csDestroying)) return;
  ppRepaintWithFrame(this);
  for (TppTBCustomDockableWindow* w : shown_) ppRepaintWithFrame(w);
}

Cardinal TppTBDock::GetPalette() { return HasBackground() ? background_->GetPalette() : 0; }

// ---- virtual operations -----------------------------------------------------------------

bool TppTBDock::AcceptsDrag(TppTBCustomDockableWindow*) { return allowDrag_; }

void TppTBDock::DrawBackground(TDC& DC, const TRect& R) {
  if (background_) background_->Draw(DC, R);
}

// A background can be assigned and still not be in use, so painting and palette code ask here
// instead of testing the pointer.
bool TppTBDock::HasBackground() { return background_ && background_->UsingBackground(); }

// ---- updates and membership -----------------------------------------------------------------

void TppTBDock::BeginUpdate() { ++updateCount_; }

void TppTBDock::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go negative. With two nested BeginUpdate
  // calls and three arrange requests in between, the second EndUpdate runs a single arrangement.
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0 && arrangePending_) ArrangeWindows();
}

// In the designer a hidden window counts as shown as long as it is a child of this dock, so it can
// still be seen and edited.
bool TppTBDock::IsShownIn(TppTBCustomDockableWindow* Window) const {
  return Window->GetParent() == this &&
         (Window->GetVisible() || ComponentState().Contains(csDesigning));
}

// Membership is wider than being docked: members_ also holds hidden windows and floating ones tied
// to this dock. Adding twice has no effect, and the free notification makes sure a freed window
// leaves the list.
void TppTBDock::ChangeMembership(bool Add, TppTBCustomDockableWindow* Window) {
  if (!Window) return;
  if (Add) {
    if (Contains(members_, Window)) return;
    members_.push_back(Window);
    Window->FreeNotification(this);
  } else {
    EraseFrom(members_, Window);
  }
}

void TppTBDock::UpdateShownList(TppTBCustomDockableWindow* Window, bool ForceHidden) {
  if (!Window) return;
  // ForceHidden takes a window off the list even while it is still a visible child.
  const bool shown = !ForceHidden && IsShownIn(Window);
  bool changed = false;
  if (shown && !Contains(shown_, Window)) {
    shown_.push_back(Window);
    Window->FreeNotification(this);
    changed = true;
  } else if (!shown) {
    changed = EraseFrom(shown_, Window);
  }
  // Without a real change there is neither an arrangement nor an event. Otherwise the arrangement
  // is requested first, so unless it is being held back, the handler sees the new layout.
  if (!changed || ComponentState().Contains(csDestroying)) return;
  ArrangeWindows();
  if (onInsertRemoveBar_) onInsertRemoveBar_(this, shown, Window);
}

// The index counts shown windows only, in the row and position order that the last full
// arrangement gave shown_.
TppTBCustomDockableWindow* TppTBDock::GetToolbar(Integer Index) const {
  if (Index < 0 || Index >= GetToolbarCount()) throw EListError(Format(msg::ListIndexError, {Index}));
  return shown_[static_cast<size_t>(Index)];
}

// ---- arrangement ---------------------------------------------------------------------------

void TppTBDock::ArrangeWindows() {
  if (ComponentState().Contains(csDestroying)) return;
  // The request is only noted here. EndUpdate carries it out when the outermost update closes, and
  // Loaded arranges once reading is done.
  if (updateCount_ > 0 || ComponentState().Contains(csLoading)) {
    arrangePending_ = true;
    return;
  }
  // Raising the count also guards against re-entry: ChangeSize can lead to Resize, which calls
  // back here. Such nested calls only set arrangePending_, and the guard below clears it, so they
  // are dropped instead of looping. The guard also makes commitArrangement_ last for one pass,
  // even on the early return.
  ++updateCount_;
  ScopeExit release([this] {
    --updateCount_;
    arrangePending_ = false;
    commitArrangement_ = false;
  });

  const bool vertical = IsVertical();
  if (std::none_of(members_.begin(), members_.end(), [this](auto* w) { return IsShownIn(w); })) {
    // With nothing shown the dock collapses across its rows: 9 pixels in the designer so there is
    // something to see, 1 with FixAlign, otherwise 0. Its length is kept.
    const Integer thickness = ComponentState().Contains(csDesigning) ? 9 : fixAlign_ ? 1 : 0;
    if (vertical)
      ChangeSize(thickness, GetHeight());
    else
      ChangeSize(GetWidth(), thickness);
    return;
  }

  TppTBDockArrangeParams params;
  params.Vertical = vertical;
  // The room along a row, without the bound lines: a top dock 640 wide with left and right lines
  // offers 638. A dock smaller than its lines offers 0, never a negative length.
  params.Available = std::max<Integer>(0, vertical ? GetHeight() - ncHeight_ : GetWidth() - ncWidth_);
  params.LimitToOneRow = limitToOneRow_;
  params.KeepDragIndex = keepDragIndex_;
  params.CommitArrangement = commitArrangement_;

  // Members on their way out leave both lists.
  for (size_t i = members_.size(); i-- > 0;) {
    // Going from the end down keeps the indices still to be visited valid after an erase.
    TppTBCustomDockableWindow* w = members_[i];
    if (w->ComponentState().Contains(csDestroying)) {
      members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
      EraseFrom(shown_, w);
    }
  }

  // This vector owns the slots, while members, params.DragWindow and result.WorkList only point at
  // them, so it has to outlive the whole pass. Holding them by unique_ptr keeps their addresses
  // fixed as the vector grows.
  std::vector<std::unique_ptr<TWindowSlot>> slots;
  std::vector<TppTBDockSlot*> members;
  for (TppTBCustomDockableWindow* w : members_) {
    slots.push_back(std::make_unique<TWindowSlot>(this, w));
    members.push_back(slots.back().get());
    if (w == dragWindow_) params.DragWindow = slots.back().get();
  }
  const TppTBDockArrangeResult result = ppArrangeDockSlots(members, params);
  // Only ever raised here: a later arrangement that does fit does not lower the flag.
  if (result.DragRowOverfull) dragRowOverfull_ = true;
  if (commitArrangement_) {
    members_.clear();
    // A committed pass makes the arranged order the new member order. The cast holds because every
    // slot handed in was built above as a TWindowSlot.
    for (TppTBDockSlot* s : result.WorkList) members_.push_back(static_cast<TWindowSlot*>(s)->Window());
  }
  SortWindows(shown_);

  // Only the thickness changes. Rows adding up to 52 in a horizontal dock with just a top line
  // give a height of 53.
  if (vertical)
    ChangeSize(ncWidth_ + result.Across, GetHeight());
  else
    ChangeSize(GetWidth(), ncHeight_ + result.Across);
}

void TppTBDock::ChangeSize(Integer AWidth, Integer AHeight) {
  Integer left = GetLeft(), top = GetTop();
  switch (GetAlign()) {
    case alTop:
    case alLeft:
    case alNone:
      break;
    // Keeps the outer edge in place: a bottom dock at top 400 and height 30 that grows to 56 moves
    // to top 374, so its lower edge stays at 430.
    case alBottom:
      top = top + GetHeight() - AHeight;
      break;
    case alRight:
      left = left + GetWidth() - AWidth;
      break;
    // Under any other alignment the dock's size is not its own to choose, so it is left alone.
    default:
      return;
  }
  SetBounds(left, top, AWidth, AHeight);
}

// Replaces the base class's alignment of children, because the arrangement alone places docked
// windows.
void TppTBDock::AlignControls() { ArrangeWindows(); }

void TppTBDock::Loaded() {
  inherited::Loaded();
  ArrangeWindows();
}

void TppTBDock::Resize() {
  // A new length changes the room in each row. If the resize came from ArrangeWindows itself, this
  // call is swallowed by the update count, but the event below still fires.
  ArrangeWindows();
  if (onResize_) onResize_(this);
}

void TppTBDock::SetPopupMenu(TppTBPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_) RemoveFreeNotification(popupMenu_);
  popupMenu_ = Value;
  if (Value) FreeNotification(Value);
}

void TppTBDock::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Drops the borrowed pointers to a component that is going away, without arranging; a window has
  // to leave both lists and dragWindow_, or later loops would touch freed memory.
  if (Operation != opRemove) return;
  if (AComponent == background_) {
    background_ = nullptr;
    InvalidateBackgrounds();
  }
  if (popupMenu_ && AComponent == popupMenu_) popupMenu_ = nullptr;
  if (auto* w = dynamic_cast<TppTBCustomDockableWindow*>(AComponent)) {
    EraseFrom(members_, w);
    EraseFrom(shown_, w);
    if (dragWindow_ == w) dragWindow_ = nullptr;
  }
}

// ---- row queries ----------------------------------------------------------------------------

Integer TppTBDock::GetRowThickness(Integer Row, bool& FullSize) const {
  // A negative row, or one with no shown window, yields 0 and false. Otherwise the thickest window
  // decides: heights 26 and 30 give 30.
  FullSize = false;
  if (Row < 0) return 0;
  Integer thickness = 0;
  for (TppTBCustomDockableWindow* w : members_) {
    if (!Contains(shown_, w) || w->EffectiveDockRow() != Row) continue;
    thickness = std::max(thickness, IsVertical() ? w->GetWidth() : w->GetHeight());
    FullSize = w->GetFullSize();
  }
  return thickness;
}

// Pos is measured across the rows from the start of row 0. With thicknesses 26, 0 and 30, position
// 25 gives row 0, 26 gives row 2 because the empty row is skipped, and 56 gives 3, one past the
// last row. Without members the answer is 0.
Integer TppTBDock::GetRowAt(Integer Pos) const {
  const Integer maxRow = GetMaxRow(true);
  Integer sum = 0;
  for (Integer r = 0; r <= maxRow; ++r) {
    bool fullSize = false;
    const Integer t = GetRowThickness(r, fullSize);
    if (t == 0) continue;
    sum += t;
    if (sum > Pos) return r;
  }
  return maxRow + 1;
}

// Looks at all members, including hidden and floating ones, and returns -1 when there are none;
// GetRowAt relies on that to answer 0.
Integer TppTBDock::GetMaxRow(bool Effective) const {
  Integer result = -1;
  for (TppTBCustomDockableWindow* w : members_)
    result = std::max(result, Effective ? w->EffectiveDockRow() : w->GetDockRow());
  return result;
}

// Except lets a caller ask what the other windows in the row need; null leaves nobody out.
Integer TppTBDock::GetRowCrossSize(Integer Row, TppTBCustomDockableWindow* Except) const {
  if (Row < 0) return 0;
  Integer result = 0;
  for (TppTBCustomDockableWindow* w : members_)
    if (w != Except && Contains(shown_, w) && w->EffectiveDockRow() == Row)
      result = std::max(result, w->RowCrossSize());
  return result;
}

void TppTBDock::CommitPositions() {
  // Works on a copy, since the setters may lead to an arrangement that reorders shown_.
  for (TppTBCustomDockableWindow* w : std::vector<TppTBCustomDockableWindow*>(shown_)) {
    w->SetDockRow(w->EffectiveDockRow());
    w->SetDockPos(w->EffectiveDockPos());
  }
}

// ---- messages and painting ---------------------------------------------------------------------

void TppTBDock::DrawNCArea(TDC& DC) {
  // Window coordinates, not client ones. Each line drawn shrinks the rectangle, so the top line
  // owns both upper corners and later lines fit in what remains.
  TRect r = Bounds(0, 0, GetWidth(), GetHeight());
  if (!boundLines_.Empty() && (ComponentState().Contains(csDesigning) || !shown_.empty())) {
    if (boundLines_.Contains(blTop)) {
      DC.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1), clBtnShadow);
      ++r.Top;
    }
    if (boundLines_.Contains(blLeft)) {
      DC.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnShadow);
      ++r.Left;
    }
    if (boundLines_.Contains(blBottom)) {
      DC.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnHighlight);
      --r.Bottom;
    }
    if (boundLines_.Contains(blRight)) {
      DC.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnHighlight);
      --r.Right;
    }
  }
  // Whatever still lies outside the client area gets the dock's colour. That includes the strips
  // reserved for bound lines when no window is shown and the lines are therefore not drawn.
  const TRect client = ClientRectInWindow();
  if (client == r) return;
  DC.ExcludeClipRect(client);
  DC.FillRect(r, GetColor());
}

void TppTBDock::Paint(TDC& DC) {
  // At run time there is nothing to paint here, as the background is drawn while erasing; the
  // dotted outline is for the designer.
  if (!ComponentState().Contains(csDesigning)) return;
  TRect r = ClientRect();
  DC.GetPen()->SetColor(clBtnShadow);
  DC.GetPen()->SetStyle(psDot);
  DC.GetBrush()->SetStyle(bsClear);
  DC.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TppTBDock::RelayMenuMessage(TMessage& Message, bool& Answered) {
  Answered = false;
  // Offers the message to floating, visible, enabled members that handle menu events, and stops at
  // the first nonzero result. A handler may change the membership, hence the copy and the fresh
  // check of each entry.
  for (TppTBCustomDockableWindow* w : std::vector<TppTBCustomDockableWindow*>(members_)) {
    if (!Contains(members_, w) || !w->HandlesMenuEvents() || !w->Floating() || !w->Showing() || !w->GetEnabled())
      continue;
    const TLResult r = w->Perform(Message.Msg, Message.WParam, Message.LParam);
    if (r != 0) {
      Message.Result = r;
      Answered = true;
      return;
    }
  }
}

void TppTBDock::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      // The base class works out the client rectangle first; the bound lines are then cut from its
      // result.
      inherited::WndProc(Message);
      auto* params = reinterpret_cast<TNCCalcSizeParams*>(Message.LParam);
      if (params) {
        if (boundLines_.Contains(blLeft)) ++params->Rect.Left;
        if (boundLines_.Contains(blTop)) ++params->Rect.Top;
        if (boundLines_.Contains(blRight)) --params->Rect.Right;
        if (boundLines_.Contains(blBottom)) --params->Rect.Bottom;
      }
      return;
    }
    case WM_NCPAINT:
      if (auto* dc = reinterpret_cast<TDC*>(Message.WParam)) DrawNCArea(*dc);
      Message.Result = 0;
      return;
    case WM_PRINT:
      ppAnswerWMPrint(Handle(), Message, [this](TWndHandle, TDC& dc, TLParam) { DrawNCArea(dc); }, 0);
      return;
    case WM_ERASEBKGND:
      if (HasBackground()) {
        if (auto* dc = reinterpret_cast<TDC*>(Message.WParam)) {
          const TRect client = ClientRect();
          const Integer saved = dc->SaveDC();
          dc->IntersectClipRect(client);
          // The parent's client origin, so that neighbouring docks' backgrounds line up.
          TPoint origin{0, 0};
          // For a dock without bound lines, 30 pixels below the parent's client top, this gives a
          // Y of -30, so the pattern starts above the dock and continues from its neighbour.
          if (GetParent()) origin = ScreenToClient(GetParent()->ClientToScreen(TPoint{0, 0}));
          DrawBackground(*dc, Rect(origin.X, origin.Y, client.Right, client.Bottom));
          dc->RestoreDC(saved);
        }
        // Reports the background as erased, which keeps the default fill from painting over it.
        Message.Result = 1;
        return;
      }
      break;
    case WM_MOVE:
      inherited::WndProc(Message);
      // The pattern is anchored to the parent's origin, so it shifts relative to the dock whenever
      // the dock moves.
      if (HasBackground()) InvalidateBackgrounds();
      return;
    case CM_SYSCOLORCHANGE:
      inherited::WndProc(Message);
      if (background_) background_->SysColorChanged();
      return;
    case WM_CONTEXTMENU:
      // A point in the client area (or the menu key): the event, then the menu.
      if (Message.Result == 0 && !ComponentState().Contains(csDesigning)) {
        const TPoint screen = PointFromLParam(Message.LParam);
        // A position of -1, -1 means the menu was asked for from the keyboard, so the test for a
        // point inside the client area does not apply.
        const bool keyboard = screen.X == -1 && screen.Y == -1;
        if (keyboard || PtInRect(ClientRect(), ScreenToClient(screen)))
          Message.Result = ppTBContextPopup(this, onContextPopup_, [this] { return popupMenu_; }, screen) ? 1 : 0;
      }
      return;
    case WM_SYSCOMMAND: {
      bool answered = false;
      RelayMenuMessage(Message, answered);
      return;
    }
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: {
      bool answered = false;
      RelayMenuMessage(Message, answered);
      // Keys that no floating member answers go on to the normal dialog handling.
      if (!answered) inherited::WndProc(Message);
      return;
    }
    default:
      break;
  }
  inherited::WndProc(Message);
}
