// The drag and sizing loops of dockable windows, and their geometry.
#include "toolbar/docks/ppTBDragLoop.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"

namespace {

// MulDiv for the grab proportions: a window 1 pixel across has a starting
// extent - 1 of 0; it was grabbed at its only pixel, so the offset is 0.
Integer GrabOffset(Integer a, Integer b, Integer c) { return c == 0 ? 0 : ppMulDiv(a, b, c); }

}  // namespace

// ---- geometry of the drag loop --------------------------------------------------------

TRect ppTBDragRectangleFor(TPoint Cursor, const TppTBDragGrab& Grab, TSize Size) {
  const Integer left = Cursor.X - GrabOffset(Size.cx - 1, Grab.Grab.X, Grab.StartWidth1);
  const Integer top = Cursor.Y - GrabOffset(Size.cy - 1, Grab.Grab.Y, Grab.StartHeight1);
  return Bounds(left, top, Size.cx, Size.cy);
}

bool ppTBIsNearDock(TPoint Cursor, const TppTBDragGrab& Grab, const TRect& DockRect, bool Vertical,
                    const TRect& DragRect) {
  TRect R = DockRect;
  InflateRect(R, 3, 3);
  const Integer a = GrabOffset(25, Grab.Grab.X, Grab.StartWidth1);
  const Integer b = GrabOffset(25, Grab.Grab.Y, Grab.StartHeight1);
  if (Cursor.X < R.Left + a - 25 || Cursor.X >= R.Right + a) return false;
  if (Cursor.Y < R.Top + b - 25 || Cursor.Y >= R.Bottom + b) return false;
  if (Vertical && (Cursor.Y < R.Top || Cursor.Y >= R.Bottom)) return false;
  TRect common;
  return IntersectRect(common, DragRect, R);
}

Integer ppTBRowFromCrossPosition(const std::vector<Integer>& Rows, Integer Position, bool DraggedFullSize,
                                 bool& OwnRow) {
  OwnRow = false;
  Integer sum = 0;
  const Integer count = static_cast<Integer>(Rows.size());
  for (Integer i = 0; i < count; ++i) {
    const Integer thickness = Rows[i] & 0xFFFF;
    if (thickness == 0) continue;
    const bool full = DraggedFullSize || (Rows[i] & ppTBRowHoldsFullSize) != 0;
    const Integer d = full ? thickness / 2 : thickness / 4;
    if (Position < sum + d) {
      OwnRow = true;
      return i;
    }
    if (!full && Position < sum + thickness - d) return i;
    sum += thickness;
  }
  return count;
}

TRect ppTBKeepFloatingDragRectOnScreen(const TRect& R, const TRect& WorkArea, TSize FloatingBorder,
                                       Integer TopFrame) {
  TRect result = R;
  const Integer keepX = FloatingBorder.cx + 4;
  const Integer keepY = FloatingBorder.cy + 4;
  if (result.Right < WorkArea.Left + keepX) OffsetRect(result, WorkArea.Left + keepX - result.Right, 0);
  if (result.Left > WorkArea.Right - keepX) OffsetRect(result, WorkArea.Right - keepX - result.Left, 0);
  if (result.Bottom < WorkArea.Top + keepY) OffsetRect(result, 0, WorkArea.Top + keepY - result.Bottom);
  if (result.Top > WorkArea.Bottom - keepY) OffsetRect(result, 0, WorkArea.Bottom - keepY - result.Top);
  const Integer minTop = WorkArea.Top - TopFrame + 4;
  if (result.Top < minTop) OffsetRect(result, 0, minTop - result.Top);
  return result;
}

// ---- geometry of the sizing loop ------------------------------------------------------

TRect ppTBSizingRectFor(const TRect& Start, Integer SizeHandle, TPoint Delta, const TppTBSizeLimits& Limits) {
  TRect r = Start;
  const bool left = SizeHandle == ppSizeLeft || SizeHandle == ppSizeTopLeft || SizeHandle == ppSizeBottomLeft;
  const bool right =
      SizeHandle == ppSizeRight || SizeHandle == ppSizeTopRight || SizeHandle == ppSizeBottomRight;
  const bool top = SizeHandle == ppSizeTop || SizeHandle == ppSizeTopLeft || SizeHandle == ppSizeTopRight;
  const bool bottom =
      SizeHandle == ppSizeBottom || SizeHandle == ppSizeBottomLeft || SizeHandle == ppSizeBottomRight;
  if (left) r.Left += Delta.X;
  if (right) r.Right += Delta.X;
  if (top) r.Top += Delta.Y;
  if (bottom) r.Bottom += Delta.Y;

  // Each limit moves the edge that moved back.
  auto setWidth = [&](Integer w) {
    if (left) r.Left = r.Right - w;
    if (right) r.Right = r.Left + w;
  };
  auto setHeight = [&](Integer h) {
    if (top) r.Top = r.Bottom - h;
    if (bottom) r.Bottom = r.Top + h;
  };
  if (r.Width() < Limits.MinWidth) setWidth(Limits.MinWidth);
  if (Limits.MaxWidth > 0 && r.Width() > Limits.MaxWidth) setWidth(Limits.MaxWidth);
  if (r.Height() < Limits.MinHeight) setHeight(Limits.MinHeight);
  if (Limits.MaxHeight > 0 && r.Height() > Limits.MaxHeight) setHeight(Limits.MaxHeight);
  return r;
}

// ---- the desktop DC ---------------------------------------------------------------------

namespace {

TppTBDesktopDCSource& DesktopDCSource() {
  static TppTBDesktopDCSource source = [] { return wm::GetDesktopDC(); };
  return source;
}

}  // namespace

TppTBDesktopDCSource ppTBSetDesktopDCSource(TppTBDesktopDCSource Source) {
  TppTBDesktopDCSource old = std::move(DesktopDCSource());
  DesktopDCSource() = std::move(Source);
  return old;
}

// ---- the dock as the loops see it ---------------------------------------------------------

namespace {

bool IsVerticalDock(TppTBDock* Dock) {
  return Dock->GetPosition() == dpLeft || Dock->GetPosition() == dpRight;
}

TRect DockScreenRect(TppTBDock* Dock) { return wm::GetWindowRect(Dock->Handle()); }

TCursor SlideCursor(TppTBDock* Dock) { return IsVerticalDock(Dock) ? crSizeNS : crSizeWE; }

// The floating parent's non-client size for the window: the border on every
// side plus the small caption when it shows one.
TSize FloatingNonClientSize(TppTBCustomDockableWindow& W) {
  TPoint border;
  W.MeasureFloatingBorder(border);
  return TSize{2 * border.X, 2 * border.Y + (W.GetShowCaption() ? ppSmallCaptionHeight() : 0)};
}

// Holds the desktop DC of an outline run and the outline drawn on it.
class TOutline {
 public:
  void Open() {
    TppTBDesktopDCSource& source = DesktopDCSource();
    if (source) dc_ = source();
  }
  // Moves the outline: NewRect (nullptr or empty: none) with a frame NewSize
  // thick.
  void Move(const TRect* NewRect, TSize NewSize) {
    const bool hasNew = NewRect && !IsRectEmpty(*NewRect);
    if (dc_) {
      ppInvertDragOutline(*dc_, hasNew ? NewRect : nullptr, drawn_ ? &rect_ : nullptr, NewSize, size_);
    }
    drawn_ = hasNew;
    if (hasNew) rect_ = *NewRect;
    size_ = NewSize;
  }
  void Close() {
    if (drawn_) Move(nullptr, size_);
    dc_.reset();
  }
  ~TOutline() {
    try {
      Close();
    } catch (...) {
    }
  }

 private:
  std::unique_ptr<TDC> dc_;
  bool drawn_ = false;
  TRect rect_;
  TSize size_;
};

// Watches the components a loop holds, so that the loop stops touching them
// once a handler it runs (a dispatched message, an event) frees one.
class TWatchList {
 public:
  void Add(TComponent* C) {
    if (C && !Find(C)) items_.push_back({C, std::make_unique<TppTBFreeWatch>(C)});
  }
  // Whether C was freed since it was added (false for a component not watched).
  bool Gone(const TComponent* C) const {
    const TppTBFreeWatch* w = Find(C);
    return w && w->Gone();
  }
  bool AnyGone() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& i) { return i.second->Gone(); });
  }

 private:
  const TppTBFreeWatch* Find(const TComponent* C) const {
    for (const auto& i : items_)
      if (i.first == C) return i.second.get();
    return nullptr;
  }
  std::vector<std::pair<const TComponent*, std::unique_ptr<TppTBFreeWatch>>> items_;
};

// The message pump both loops share. Runs while CaptureWnd holds the
// capture: Escape pressed, a left press or double-click, a WM_QUIT (posted
// again) or a failed fetch end it; a left release ends it accepted. Other
// key messages go to OnKey; a mouse move to a new message position runs
// OnMove; right and middle button messages are swallowed; the rest is
// dispatched. A move that arrives with the left button up means the release
// went to some other window (a pointer grab the window system refused): the
// loop ends as it does when the capture is lost, not accepted. After every
// handler and dispatch, Alive tells whether what the loop holds still
// exists; when it does not the loop ends, not accepted.
struct TMouseLoopHandlers {
  std::function<void(const TMsg&)> OnKey;
  std::function<void()> OnMove;
  std::function<bool()> Alive;
};

bool PumpMouseLoop(TWndHandle CaptureWnd, TPoint StartPos, const TMouseLoopHandlers& H) {
  TPoint lastMsgPos = StartPos;
  while (wm::GetCapture() == CaptureWnd) {
    TMsg msg;
    if (!wm::Get(msg)) {
      wm::PostQuit(static_cast<Integer>(msg.WParam));
      return false;
    }
    const Cardinal m = msg.Message;
    if (IsKeyMessage(m)) {
      if (m == WM_KEYDOWN && msg.WParam == VK_ESCAPE) return false;
      if (H.OnKey) H.OnKey(msg);
    } else if (m == WM_MOUSEMOVE) {
      if (!msg.Shift.Contains(ssLeft)) return false;
      if (msg.Pt != lastMsgPos) {
        lastMsgPos = msg.Pt;
        if (H.OnMove) H.OnMove();
      }
    } else if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) {
      return false;
    } else if (m == WM_LBUTTONUP) {
      return true;
    } else if (m >= WM_RBUTTONDOWN && m <= WM_MBUTTONDBLCLK) {
      continue;
    } else {
      wm::Translate(msg);
      wm::Dispatch(msg);
    }
    if (H.Alive && !H.Alive()) return false;
  }
  return false;
}

// One possible drop target.
struct TTarget {
  TppTBDock* Dock = nullptr;  // nullptr: floating
  TRect ScreenRect;
  TSize Size;
  std::vector<Integer> Rows;
};

class TDragLoop {
 public:
  explicit TDragLoop(TppTBCustomDockableWindow& Window) : w_(Window) {}
  void Run(TPoint ClientPt);

 private:
  void CollectDropDocks();
  void ScanForDocks(TWinControl* Control);
  void AddDropDock(TppTBDock* Dock);
  void MakeTargets();
  const TTarget* TargetFor(TppTBDock* Dock) const;
  TRect DragRectangleFor(const TTarget* Target) const;
  bool RequestDock(TppTBDock* Dock);
  void UpdateDragPosition();
  void DrawDragFrame();
  void ApplyDrop();
  void Finish();
  void EndWithStartDock();
  // The window or a dock the loop holds was freed.
  bool Lost() const { return watches_.AnyGone(); }
  bool WindowGone() const { return watches_.Gone(&w_); }

  TppTBCustomDockableWindow& w_;  // not touched once WindowGone()
  TWatchList watches_;
  TppTBDock* startDock_ = nullptr;
  Integer startRow_ = 0;
  bool slideCandidate_ = false;
  TppTBDragGrab grab_;
  bool ctrl_ = false;
  bool cannotFloat_ = false;
  bool dockingAllowed_ = false;
  bool smooth_ = false;
  std::vector<TppTBDock*> dropDocks_;
  std::vector<TTarget> targets_;  // the floating record first
  TppTBDock* target_ = nullptr;   // the current target; nullptr: floating
  TRect dragRect_;
  TPoint startPos_;
  TPoint lastPos_;
  TCursor savedCursor_ = crDefault;
  TOutline outline_;
  TWndHandle captureWnd_ = NoWindow;
};

void TDragLoop::CollectDropDocks() {
  TppTBDock* current = w_.GetCurrentDock();
  if (w_.GetDockMode() == dmCannotFloatOrChangeDocks) {
    if (current) dropDocks_.push_back(current);
    return;
  }
  if (current && current->AcceptsDrag(&w_) && w_.CanUseDock(current)) dropDocks_.push_back(current);
  if (TCustomForm* form = ppFloatingOwnerForm(&w_)) ScanForDocks(form);
}

void TDragLoop::AddDropDock(TppTBDock* Dock) {
  if (std::find(dropDocks_.begin(), dropDocks_.end(), Dock) != dropDocks_.end()) return;
  if (Dock->AcceptsDrag(&w_) && w_.CanUseDock(Dock)) dropDocks_.push_back(Dock);
}

// Depth first: a control's child docks (top, bottom, left, right), then its
// other windowed children; a dock after its own children. Controls inside
// the dragged window and controls not showing are passed over.
void TDragLoop::ScanForDocks(TWinControl* Control) {
  std::vector<TWinControl*> children;
  for (Integer i = 0; i < Control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Control->Controls(i));
    if (!child || child == &w_ || !child->Showing()) continue;
    children.push_back(child);
  }
  for (TppTBDockPosition pos : {dpTop, dpBottom, dpLeft, dpRight})
    for (TWinControl* child : children)
      if (auto* dock = dynamic_cast<TppTBDock*>(child); dock && dock->GetPosition() == pos) ScanForDocks(dock);
  for (TWinControl* child : children)
    if (!dynamic_cast<TppTBDock*>(child)) ScanForDocks(child);
  if (auto* dock = dynamic_cast<TppTBDock*>(Control)) AddDropDock(dock);
}

void TDragLoop::MakeTargets() {
  TTarget floating;
  TPoint size;
  w_.MeasureForPlacement(false, ppDockTypeFloating, true, nullptr, size);
  const TSize nc = FloatingNonClientSize(w_);
  floating.Size = TSize{size.X + nc.cx, size.Y + nc.cy};
  targets_.push_back(floating);

  for (TppTBDock* dock : dropDocks_) {
    TTarget t;
    t.Dock = dock;
    t.ScreenRect = DockScreenRect(dock);
    if (dock == w_.GetCurrentDock()) {
      t.Size = TSize{w_.GetWidth(), w_.GetHeight()};
    } else {
      TPoint s;
      w_.MeasureForPlacement(false, IsVerticalDock(dock) ? ppDockTypeVertical : ppDockTypeHorizontal, false,
                             dock, s);
      const TPoint frame = w_.DockedFrameFor(dock);
      t.Size = TSize{s.X + frame.X, s.Y + frame.Y};
    }
    const Integer maxRow = dock->GetMaxRow(true);
    for (Integer row = 0; row <= maxRow; ++row) {
      bool full = false;
      const Integer thickness = dock->GetRowThickness(row, full);
      t.Rows.push_back((thickness & 0xFFFF) | (full ? ppTBRowHoldsFullSize : 0));
    }
    targets_.push_back(std::move(t));
  }
}

const TTarget* TDragLoop::TargetFor(TppTBDock* Dock) const {
  for (const TTarget& t : targets_)
    if (t.Dock == Dock) return &t;
  return nullptr;
}

TRect TDragLoop::DragRectangleFor(const TTarget* Target) const {
  if (!Target) return TRect{};
  return ppTBDragRectangleFor(lastPos_, grab_, Target->Size);
}

bool TDragLoop::RequestDock(TppTBDock* Dock) {
  bool accept = true;
  if (const auto& handler = Dock->GetOnRequestDock()) handler(Dock, &w_, accept);
  return accept;
}

void TDragLoop::UpdateDragPosition() {
  lastPos_ = wm::GetMessagePos();
  TppTBDock* target = nullptr;
  if (target_ && target_->GetKeepDragIndex()) {
    target = target_;
  } else if (dockingAllowed_ && !ctrl_) {
    for (TppTBDock* dock : dropDocks_) {
      const TTarget* t = TargetFor(dock);
      if (!ppTBIsNearDock(lastPos_, grab_, t->ScreenRect, IsVerticalDock(dock), DragRectangleFor(t))) continue;
      const bool accept = RequestDock(dock);
      if (Lost()) return;
      if (accept) {
        target = dock;
        break;
      }
    }
  }
  target_ = target;

  TRect work;
  if (!target_) {
    work = ppMonitorRectForPoint(lastPos_, true);
    lastPos_.X = std::max(work.Left, std::min(lastPos_.X, work.Right - 1));
    lastPos_.Y = std::max(work.Top, std::min(lastPos_.Y, work.Bottom - 1));
  }
  dragRect_ = DragRectangleFor(TargetFor(target_));
  if (!target_) {
    TPoint border;
    w_.MeasureFloatingBorder(border);
    const Integer topFrame = border.Y + (w_.GetShowCaption() ? ppSmallCaptionHeight() : 0);
    dragRect_ = ppTBKeepFloatingDragRectOnScreen(dragRect_, work, TSize{border.X, border.Y}, topFrame);
  }

  if (!cannotFloat_ || target_) {
    wm::SetCursor(target_ && target_->GetKeepDragIndex() ? SlideCursor(target_) : savedCursor_);
  } else {
    dragRect_ = TRect{};
    wm::SetCursor(crNo);
  }

  if (!smooth_)
    DrawDragFrame();
  else if (!IsRectEmpty(dragRect_))
    ApplyDrop();
}

// 1 pixel thick over a dock, the floating border when floating.
void TDragLoop::DrawDragFrame() {
  TSize thickness{1, 1};
  if (!target_) {
    TPoint border;
    w_.MeasureFloatingBorder(border);
    thickness = TSize{border.X, border.Y};
  }
  outline_.Move(&dragRect_, thickness);
}

// Handlers run on the way (dock changes, arrangement) may free the window or
// a dock: the drop stops as soon as one is gone.
void TDragLoop::ApplyDrop() {
  if (target_) {
    TppTBDock* dock = target_;
    const bool vertical = IsVerticalDock(dock);
    const TRect dockRect = DockScreenRect(dock);
    TRect r = dragRect_;
    OffsetRect(r, -dockRect.Left, -dockRect.Top);
    Integer row;
    bool ownRow = false;
    if (dock->GetKeepDragIndex()) {
      row = w_.GetDockRow();
    } else {
      const Integer cross = vertical ? (r.Left + r.Right) / 2 : (r.Top + r.Bottom) / 2;
      row = ppTBRowFromCrossPosition(TargetFor(dock)->Rows, cross, w_.GetFullSize(), ownRow);
      if (ownRow) slideCandidate_ = false;
    }
    if (slideCandidate_) {
      if (dock == startDock_ && row == startRow_) {
        const Integer moved = vertical ? std::abs(lastPos_.Y - startPos_.Y) : std::abs(lastPos_.X - startPos_.X);
        if (moved > 9) {
          slideCandidate_ = false;
          dock->SetKeepDragIndex(true);
          wm::SetCursor(SlideCursor(dock));
        }
      } else {
        slideCandidate_ = false;
      }
    }
    // The new place is set with the dock's arrangement held back, then the
    // dock arranges once with the own-row request (and commits the places
    // unless a smooth drag is still running).
    dock->BeginUpdate();
    try {
      w_.SetDockRow(row);
      if (!Lost()) w_.SetDockPos(vertical ? r.Top : r.Left);
      if (!Lost() && w_.GetCurrentDock() != dock) w_.SetCurrentDock(dock);
      // A smooth drag joins the dock's members only; once it is over the
      // window counts as shown there.
      if (!Lost() && !w_.SmoothDragging()) dock->UpdateShownList(&w_, false);
    } catch (...) {
      if (!watches_.Gone(dock)) dock->EndUpdate();
      throw;
    }
    if (watches_.Gone(dock)) return;
    dock->EndUpdate();
    if (Lost()) return;
    if (!w_.SmoothDragging()) dock->SetCommitArrangement(true);
    w_.SetOwnRowRequest(ownRow);
    try {
      dock->ArrangeWindows();
    } catch (...) {
      if (!WindowGone()) w_.SetOwnRowRequest(false);
      throw;
    }
    if (WindowGone()) return;
    w_.SetOwnRowRequest(false);
  } else {
    slideCandidate_ = false;
    w_.SetFloatingPosition(dragRect_.TopLeft());
    w_.SetFloating(true);
    if (WindowGone()) return;
    w_.KeepOnScreen(true);
  }
  if (!WindowGone()) w_.Update();
}

void TDragLoop::Run(TPoint ClientPt) {
  watches_.Add(&w_);
  // Where the window starts; its dock arranges with it as the dragged window.
  startDock_ = w_.GetCurrentDock();
  watches_.Add(startDock_);
  if (startDock_) {
    startDock_->SetDragWindow(&w_);
    startDock_->SetKeepDragIndex(false);
    startDock_->SetDragRowOverfull(false);
    startDock_->SetCommitArrangement(true);
    startDock_->ArrangeWindows();
    slideCandidate_ = startDock_->GetDragRowOverfull();
  }
  startRow_ = w_.GetDockRow();
  try {
    // Drag mode, grab point, keys.
    smooth_ = w_.GetSmoothDrag();
    w_.SetSmoothDragging(smooth_);
    TppTBFloatingWindowParent* floatingParent = w_.FloatingParent();
    const TRect outer = wm::GetWindowRect(floatingParent ? floatingParent->Handle() : w_.Handle());
    const TPoint screenPt = w_.ClientToScreen(ClientPt);
    grab_.Grab = TPoint{screenPt.X - outer.Left, screenPt.Y - outer.Top};
    grab_.StartWidth1 = outer.Width() - 1;
    grab_.StartHeight1 = outer.Height() - 1;
    ctrl_ = wm::GetMessageShift().Contains(ssCtrl);
    cannotFloat_ = w_.GetDockMode() != dmCanFloat;

    // Drop docks and target records.
    CollectDropDocks();
    for (TppTBDock* dock : dropDocks_) {
      watches_.Add(dock);
      dock->CommitPositions();
    }
    MakeTargets();

    // Pending paints first; an outline drag draws on the desktop.
    ppFlushPaintMessages();
    bool accepted = false;
    if (!Lost()) {
      savedCursor_ = wm::GetCursor();
      if (!smooth_) outline_.Open();

      // The first position (docking only for a window that starts docked).
      captureWnd_ = w_.Handle();
      wm::SetCapture(captureWnd_);
      target_ = nullptr;
      dragRect_ = TRect{};
      startPos_ = wm::GetMessagePos();
      dockingAllowed_ = w_.Docked();
      UpdateDragPosition();
      dockingAllowed_ = true;

      // The loop: Ctrl re-evaluates the target at once.
      TMouseLoopHandlers handlers;
      handlers.OnKey = [this](const TMsg& msg) {
        if (msg.WParam != VK_CONTROL || (msg.Message != WM_KEYDOWN && msg.Message != WM_KEYUP)) return;
        const bool down = msg.Message == WM_KEYDOWN;
        if (down == ctrl_) return;
        ctrl_ = down;
        UpdateDragPosition();
      };
      handlers.OnMove = [this] { UpdateDragPosition(); };
      handlers.Alive = [this] { return !Lost(); };
      if (!Lost()) accepted = PumpMouseLoop(captureWnd_, startPos_, handlers);
    }

    // After the loop. An unaccepted drag leaves the window where it is; a
    // smooth drag has already placed it, and where that is a dock it now
    // counts as shown there.
    Finish();
    if (!Lost()) {
      if (accepted && !IsRectEmpty(dragRect_)) {
        ApplyDrop();
      } else if (smooth_ && w_.GetCurrentDock()) {
        TppTBDock* dock = w_.GetCurrentDock();
        watches_.Add(dock);
        dock->UpdateShownList(&w_, false);
        if (!Lost()) {
          dock->SetCommitArrangement(true);
          dock->ArrangeWindows();
        }
      }
    }
    if (!WindowGone()) {
      if (w_.GetUseLastDock() && w_.GetCurrentDock()) w_.SetLastDock(w_.GetCurrentDock());
      if (!WindowGone()) w_.FreeKeptFloatingParent();
    }
  } catch (...) {
    Finish();
    EndWithStartDock();
    throw;
  }
  EndWithStartDock();
}

// The start dock forgets the drag and leaves slide mode.
void TDragLoop::EndWithStartDock() {
  if (!startDock_ || watches_.Gone(startDock_)) return;
  startDock_->SetDragWindow(nullptr);
  startDock_->SetKeepDragIndex(false);
}

// Releases what the loop holds; safe to call twice.
void TDragLoop::Finish() {
  if (captureWnd_ != NoWindow && wm::GetCapture() == captureWnd_) wm::ReleaseCapture();
  captureWnd_ = NoWindow;
  outline_.Close();
  if (!WindowGone()) w_.SetSmoothDragging(false);
  wm::SetCursor(crDefault);
}

}  // namespace

namespace {

class TSizeLoop {
 public:
  TSizeLoop(TppTBCustomDockableWindow& Window, TppTBFloatingWindowParent& Parent, Integer Handle)
      : w_(Window), parent_(Parent), handle_(Handle) {}
  void Run();

 private:
  void Track();
  void Apply();
  void Finish();
  TSize FrameThickness() const;
  // The window or its floating parent was freed.
  bool Lost() const { return watches_.AnyGone(); }

  TppTBCustomDockableWindow& w_;         // not touched once Lost()
  TppTBFloatingWindowParent& parent_;    // likewise
  TWatchList watches_;
  Integer handle_;
  TppTBSizeLimits limits_;
  TRect startRect_;
  TRect newRect_;
  TPoint startPos_;
  TRect clip_;
  bool clipping_ = false;
  bool smooth_ = false;
  TOutline outline_;
  TWndHandle captureWnd_ = NoWindow;
};

TSize TSizeLoop::FrameThickness() const {
  TPoint border;
  w_.MeasureFloatingBorder(border);
  return TSize{border.X, border.Y};
}

void TSizeLoop::Run() {
  watches_.Add(&w_);
  watches_.Add(&parent_);
  // Limits in floating-parent pixels.
  Integer minW = 0, minH = 0, maxH = 0, maxW = 0;
  w_.MeasureSizeLimits(minW, minH, maxH, maxW);
  const TPoint nc = parent_.NonClientSize();
  limits_.MinWidth = minW + nc.X;
  limits_.MinHeight = minH + nc.Y;
  limits_.MaxWidth = maxW > 0 ? maxW + nc.X : 0;
  limits_.MaxHeight = maxH > 0 ? maxH + nc.Y : 0;
  smooth_ = w_.GetSmoothDrag();

  w_.SizingStarted(handle_);
  bool accepted = false;
  try {
    ppFlushPaintMessages();
    if (!Lost()) {
      if (!smooth_) outline_.Open();
      captureWnd_ = w_.Handle();
      wm::SetCapture(captureWnd_);
      // The window layer cannot confine the pointer (an X11 pointer grab
      // could, but only to a window): with a single monitor the tracked
      // point is kept on its screen instead.
      clipping_ = w_.ClipCursorWhileSizing() && wm::MonitorCount() <= 1;
      if (clipping_) clip_ = wm::PrimaryMonitorRect(false);
      startRect_ = wm::GetWindowRect(parent_.Handle());
      newRect_ = startRect_;
      startPos_ = wm::GetMessagePos();
      if (!smooth_) outline_.Move(&newRect_, FrameThickness());

      TMouseLoopHandlers handlers;
      handlers.OnMove = [this] { Track(); };
      handlers.Alive = [this] { return !Lost(); };
      accepted = PumpMouseLoop(captureWnd_, startPos_, handlers);
    }

    // The end: an outline sizing applies an accepted size now.
    Finish();
    if (!smooth_ && accepted && !Lost()) Apply();
  } catch (...) {
    Finish();
    if (!watches_.Gone(&w_)) w_.SizingEnded();
    throw;
  }
  if (!watches_.Gone(&w_)) w_.SizingEnded();
}

// The cursor moved: the edges follow it within the limits.
void TSizeLoop::Track() {
  TPoint pos = wm::GetMessagePos();
  if (clipping_) {
    pos.X = std::max(clip_.Left, std::min(pos.X, clip_.Right - 1));
    pos.Y = std::max(clip_.Top, std::min(pos.Y, clip_.Bottom - 1));
  }
  newRect_ = ppTBSizingRectFor(startRect_, handle_, TPoint{pos.X - startPos_.X, pos.Y - startPos_.Y}, limits_);
  w_.SizingTrack(newRect_, startRect_);
  if (Lost()) return;
  if (smooth_)
    Apply();
  else
    outline_.Move(&newRect_, FrameThickness());
}

// Handlers run by the resize may free the window or its parent.
void TSizeLoop::Apply() {
  w_.BeginSizeUpdate();
  try {
    w_.SizingAccept();
    if (!Lost()) parent_.SetBounds(newRect_.Left, newRect_.Top, newRect_.Width(), newRect_.Height());
    if (!Lost()) w_.SetBounds(0, 0, parent_.GetClientWidth(), parent_.GetClientHeight());
  } catch (...) {
    if (!watches_.Gone(&w_)) w_.EndSizeUpdate();
    throw;
  }
  if (watches_.Gone(&w_)) return;
  w_.EndSizeUpdate();
  if (!Lost()) w_.KeepOnScreen(true);
}

void TSizeLoop::Finish() {
  if (captureWnd_ != NoWindow && wm::GetCapture() == captureWnd_) wm::ReleaseCapture();
  captureWnd_ = NoWindow;
  clipping_ = false;
  outline_.Close();
}

}  // namespace

void ppTBRunDragLoop(TppTBCustomDockableWindow& Window, TPoint ClientPt) { TDragLoop(Window).Run(ClientPt); }

void ppTBRunSizeLoop(TppTBCustomDockableWindow& Window, Integer SizeHandle) {
  if (SizeHandle < ppSizeLeft || SizeHandle > ppSizeBottomRight) return;
  TppTBFloatingWindowParent* parent = Window.FloatingParent();
  if (!Window.Floating() || !parent) return;
  TSizeLoop(Window, *parent, SizeHandle).Run();
}
