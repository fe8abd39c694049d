// Views: the layout of the viewers (rows, wrapping, chevron clipping,
// separators, popup scrolling) and scrolling.
#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/window/MessageQueue.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"

struct TppTBView::LayoutRecord {
  TRect R;
  bool Show = false;
  bool Clipped = false;
  bool LineSep = false;
  bool OffEdge = false;
  bool SameWidth = false;
};

namespace {

// The smallest size of a view's content: what an empty toolbar shows.
constexpr Integer MinWidth = 23, MinHeight = 22;
// The thickness of a separator drawn across a row break.
constexpr Integer LineSepThickness = 6;

bool IsSeparator(TppTBItemViewer* v) { return v->Item()->ItemStyle().Contains(ibDivider); }

// Geometry along the row axis (X, or Y in vertical views) and across it.
struct Axis {
  bool vertical;
  Integer Along(const TPoint& p) const { return vertical ? p.Y : p.X; }
  Integer Across(const TPoint& p) const { return vertical ? p.X : p.Y; }
  void SetAlong(TPoint& p, Integer v) const { (vertical ? p.Y : p.X) = v; }
  void SetAcross(TPoint& p, Integer v) const { (vertical ? p.X : p.Y) = v; }
  Integer Length(const TRect& r) const { return vertical ? r.Height() : r.Width(); }
  Integer Thickness(const TRect& r) const { return vertical ? r.Width() : r.Height(); }
  Integer AlongStart(const TRect& r) const { return vertical ? r.Top : r.Left; }
  Integer AlongEnd(const TRect& r) const { return vertical ? r.Bottom : r.Right; }
  // Places r with its along-start at a and its across-start at c, keeping its size.
  TRect Place(const TRect& r, Integer a, Integer c) const {
    return vertical ? Bounds(c, a, r.Width(), r.Height()) : Bounds(a, c, r.Width(), r.Height());
  }
  // r spanning across from c over thickness t.
  TRect SpanAcross(const TRect& r, Integer c, Integer t) const {
    return vertical ? Rect(c, r.Top, c + t, r.Bottom) : Rect(r.Left, c, r.Right, c + t);
  }
  TRect MoveAcross(const TRect& r, Integer c) const {
    return vertical ? Bounds(c, r.Top, r.Width(), r.Height()) : Bounds(r.Left, c, r.Width(), r.Height());
  }
  TRect MoveAlong(const TRect& r, Integer d) const {
    TRect x = r;
    if (vertical)
      OffsetRect(x, 0, d);
    else
      OffsetRect(x, d, 0);
    return x;
  }
};

}  // namespace

void TppTBView::SetIsToolbar(bool Value) {
  if (isToolbar_ == Value) return;
  isToolbar_ = Value;
  isPopup_ = !Value;
  MarkLayoutStale();
}

// ---- the layout routine ---------------------------------------------------------------------

// What the steps of one layout pass share: the entries' records, the
// measuring canvas, and the rows being built.
struct TppTBView::LayoutPass {
  LayoutPass(TppTBView& view, bool update, TppTBViewAxis orientation)
      : Update(update),
        Orientation(orientation),
        Vertical(orientation == vaVertical),
        Ax{Vertical},
        Viewers(view.viewers_),
        Dc(TDC::CreateMemoryDC(1, 1)) {
    Dc->GetFont()->Assign(view.GetFont());
    PlainStyle = Dc->GetFont()->GetStyle();
    N = view.ViewerCount();
    Rec.resize(static_cast<size_t>(N));
    ChevronItem = view.FindChevronItem();
  }

  bool Sep(Integer i) const { return IsSeparator(Viewers[i]); }
  TppTBControlItem* Control(Integer i) const { return dynamic_cast<TppTBControlItem*>(Viewers[i]->Item()); }
  Integer& BaseLength() { return Vertical ? Base.Y : Base.X; }
  void Grow(const TRect& r) {
    Size.X = std::max(Size.X, r.Right);
    Size.Y = std::max(Size.Y, r.Bottom);
  }
  void HideStraySeparators(bool subtract);
  void HideTrailingSeparators();
  void SetBaseThickness();
  bool SeparatorBreaksRow(Integer i, Integer end) const;
  void OpenRow(bool afterOrdinaryWrap);
  void PushRowToEnd();
  void MirrorColumns();
  void StretchLineSeparators();

  const bool Update;
  const TppTBViewAxis Orientation;
  const bool Vertical;
  const Axis Ax;
  const std::vector<TppTBItemViewer*>& Viewers;
  std::unique_ptr<TDC> Dc;
  TFontStyles PlainStyle;
  Integer N = 0;
  std::vector<LayoutRecord> Rec;
  TppTBCustomItem* ChevronItem = nullptr;
  bool ChevronActive = false;
  bool NonControlClipped = false;
  TPoint Base;
  TPoint Size{0, 0};
  // The rows being placed.
  TppTBLayoutMargins M;
  Integer Wrap = 0;
  Integer MarginAlong = 0;
  TPoint Cursor;
  bool Wrapped = false;
  bool OrdinaryWrap = false;
  Integer Rows = 1;
  Integer RowStart = 0;
  Integer RowThickness = 0;
  Integer RowWidth = 0;
  std::vector<Integer> Row;
};

// Separators need an entry before them and no separator right before;
// with subtract the hidden ones leave the base length.
void TppTBView::LayoutPass::HideStraySeparators(bool subtract) {
  bool previousIsItem = false;
  for (Integer i = 0; i < N; ++i) {
    if (!Rec[i].Show) continue;
    if (Sep(i)) {
      if (!previousIsItem) {
        Rec[i].Show = false;
        if (subtract) BaseLength() -= Ax.Length(Rec[i].R);
        continue;
      }
      previousIsItem = false;
    } else {
      previousIsItem = true;
    }
  }
}

void TppTBView::LayoutPass::HideTrailingSeparators() {
  for (Integer i = N - 1; i >= 0; --i) {
    if (!Rec[i].Show) continue;
    if (!Sep(i)) break;
    Rec[i].Show = false;
  }
}

// The base size across the rows: the thickest shown entry.
void TppTBView::LayoutPass::SetBaseThickness() {
  Integer thickness = 0;
  for (Integer i = 0; i < N; ++i)
    if (Rec[i].Show) thickness = std::max(thickness, Ax.Thickness(Rec[i].R));
  if (Vertical)
    Base.X = thickness;
  else
    Base.Y = thickness;
}

// Whether the separator at i, ending at end, starts a new row: after an
// ordinary wrap (unless it is a soft break), or when its group would not fit.
bool TppTBView::LayoutPass::SeparatorBreaksRow(Integer i, Integer end) const {
  Integer group = 0;
  for (Integer j = i + 1; j < N; ++j) {
    if (!Rec[j].Show) continue;
    if (Sep(j)) break;
    group += Ax.Length(Rec[j].R);
  }
  return (OrdinaryWrap && !Viewers[i]->Item()->ItemStyle().Contains(ibSoftBreak)) || end + group > Wrap;
}

void TppTBView::LayoutPass::OpenRow(bool afterOrdinaryWrap) {
  Ax.SetAlong(Cursor, MarginAlong);
  OrdinaryWrap = afterOrdinaryWrap;
  Wrapped = true;
  RowStart = Ax.Across(Cursor);
  RowThickness = RowWidth = 0;
}

// Entries from the row's first push-to-end one go to the row's far end.
void TppTBView::LayoutPass::PushRowToEnd() {
  auto push = std::find_if(Row.begin(), Row.end(), [&](Integer i) {
    return Viewers[i]->Item()->ItemStyle().Contains(ibPushToEnd);
  });
  if (push == Row.end()) return;
  Integer rowEnd = 0;
  for (Integer i : Row) rowEnd = std::max(rowEnd, Ax.AlongEnd(Rec[i].R));
  const Integer delta = std::min(Wrap, Ax.Along(Size)) - rowEnd;
  if (delta > 0)
    for (auto it = push; it != Row.end(); ++it) Rec[*it].R = Ax.MoveAlong(Rec[*it].R, delta);
}

// Wrapped columns grow from right to left.
void TppTBView::LayoutPass::MirrorColumns() {
  for (Integer i = 0; i < N; ++i) {
    if (!Rec[i].Show && !Rec[i].LineSep) continue;
    TRect& r = Rec[i].R;
    const Integer left = Size.X - r.Right;
    r = Rect(left, r.Top, left + r.Width(), r.Bottom);
  }
}

// A toolbar's row-break separators span the whole view.
void TppTBView::LayoutPass::StretchLineSeparators() {
  for (Integer i = 0; i < N; ++i) {
    if (!Rec[i].LineSep) continue;
    TRect& r = Rec[i].R;
    r = Vertical ? Rect(r.Left, 0, r.Right, Size.Y) : Rect(0, r.Top, Size.X, r.Bottom);
  }
}

void TppTBView::LayOutViewers(bool AUpdateViewers, TppTBViewAxis AOrientation, Integer AWrapOffset,
                              Integer AChevronOffset, Integer AChevronSize, TPoint& ASize,
                              TPoint& ABaseSize, bool& AChanged) {
  AChanged = false;
  const TppTBViewAxis savedOrientation = orientation_;
  orientation_ = AOrientation;
  ScopeExit restoreOrientation([&] { orientation_ = savedOrientation; });

  LayoutPass P(*this, AUpdateViewers, AOrientation);
  LayoutChooseShown(P);
  LayoutMeasure(P);
  P.ChevronActive = P.ChevronItem && AChevronOffset > 0;
  if (P.ChevronActive && P.BaseLength() > AChevronOffset)
    LayoutClipForChevron(P, AChevronOffset - AChevronSize);
  P.HideTrailingSeparators();
  P.SetBaseThickness();

  LayoutPlaceRows(P, AWrapOffset);
  lastLayoutRowCount_ = P.Rows;
  P.Size.X += P.M.Right;
  P.Size.Y += P.M.Bottom;
  if (P.Vertical) P.MirrorColumns();

  LayoutScrollPopup(P);
  if (AUpdateViewers && window_) LayoutMoveControls(P);
  if (isToolbar_) P.StretchLineSeparators();
  if (P.ChevronActive) LayoutPlaceChevron(P, AChevronOffset, AChevronSize);
  if (AUpdateViewers) AChanged = LayoutApplyToViewers(P);

  TPoint& base = P.Base;
  TPoint& size = P.Size;
  if (base.X == 0 || base.Y == 0) base = TPoint{MinWidth, MinHeight};
  size.X = std::max(size.X, MinWidth);
  size.Y = std::max(size.Y, MinHeight);
  ASize = size;
  ABaseSize = base;
}

// Which viewers show: not the chevron, under a chevron's popup only what the
// toolbar clipped, a control only while it is a visible child of the window.
void TppTBView::LayoutChooseShown(LayoutPass& P) {
  const bool designing = ComponentState().Contains(csDesigning);
  for (Integer i = 0; i < P.N; ++i) {
    TppTBCustomItem* item = viewers_[i]->Item();
    bool show;
    if (item == P.ChevronItem) {
      show = false;
    } else if (chevronParentView_ &&
               !(P.Sep(i) ||
                 (!P.Control(i) && i + chevronParentView_->leading_ < chevronParentView_->ViewerCount() &&
                  chevronParentView_->viewers_[i + chevronParentView_->leading_]->GetClipped()))) {
      show = false;
    } else if (TppTBControlItem* ci = P.Control(i)) {
      TControl* c = ci->GetControl();
      show = c && window_ && window_->HandleAllocated() &&
             wm::GetParent(wm::HandleOfControl(c)) == window_->Handle() &&
             (c->GetVisible() || designing);
    } else if (item->ItemStyle().Contains(ibInlineChildren) && !customizing_) {
      show = false;
    } else {
      show = item->GetVisible();
    }
    P.Rec[i].Show = show;
  }
  P.HideStraySeparators(false);
  P.HideTrailingSeparators();
}

// Every shown entry's size; entries sharing the column width take the
// widest one. The base length is their sum.
void TppTBView::LayoutMeasure(LayoutPass& P) {
  Integer sharedWidth = 0;
  for (Integer i = 0; i < P.N; ++i) {
    if (!P.Rec[i].Show) continue;
    Integer w = 0, h = 0;
    if (TppTBControlItem* ci = P.Control(i)) {
      w = ci->GetControl()->GetWidth();
      h = ci->GetControl()->GetHeight();
    } else if (LayoutMeasureViewer(P, i, w, h)) {
      P.Rec[i].SameWidth = true;
      sharedWidth = std::max(sharedWidth, w);
    }
    P.Rec[i].R = Rect(0, 0, w, h);
  }
  for (Integer i = 0; i < P.N; ++i) {
    if (!P.Rec[i].Show) continue;
    if (P.Rec[i].SameWidth) P.Rec[i].R.Right = sharedWidth;
    if (P.Vertical)
      P.Base.Y += P.Rec[i].R.Height();
    else
      P.Base.X += P.Rec[i].R.Width();
  }
}

// Measures the viewer at i in its item's font; a viewer its item wants
// rebuilt is rebuilt when updating, else measured through a stand-in.
// Answers whether the viewer shares the column width.
bool TppTBView::LayoutMeasureViewer(LayoutPass& P, Integer i, Integer& w, Integer& h) {
  TppTBCustomItem* item = viewers_[i]->Item();
  P.Dc->GetFont()->SetStyle(item->EffectiveOptions().Contains(tboDefault)
                                ? P.PlainStyle + TFontStyles{fsBold}
                                : P.PlainStyle);
  TppTBItemViewer* viewer = viewers_[i];
  if (item->ViewerNeedsRebuild(viewer)) {
    if (P.Update) {
      RecreateViewer(i);
      viewer = viewers_[i];
      viewer->CalcSize(*P.Dc, w, h);
    } else {
      std::unique_ptr<TppTBItemViewer> temp(item->ViewerClassFor(this)(this, item, viewer->GroupLevel()));
      temp->CalcSize(*P.Dc, w, h);
    }
  } else {
    viewer->CalcSize(*P.Dc, w, h);
  }
  P.Dc->GetFont()->SetStyle(P.PlainStyle);
  return viewer->SharesColumnWidth();
}

// Chevron clipping: hides the lowest-priority entries until the rest fits
// in available (at least one entry stays).
void TppTBView::LayoutClipForChevron(LayoutPass& P, Integer available) {
  while (available < P.BaseLength()) {
    Integer items = 0;
    Integer lastShown = -1;
    for (Integer i = 0; i < P.N; ++i) {
      if (!P.Rec[i].Show) continue;
      lastShown = i;
      if (!P.Sep(i)) ++items;
    }
    if (items < 2) break;
    if (P.Sep(lastShown)) {
      P.Rec[lastShown].Show = false;
      P.BaseLength() -= P.Ax.Length(P.Rec[lastShown].R);
      continue;
    }
    const Integer victim = LayoutChevronVictim(P);
    if (victim < 0) break;
    P.Rec[victim].Show = false;
    P.Rec[victim].Clipped = true;
    P.BaseLength() -= P.Ax.Length(P.Rec[victim].R);
    if (!P.Control(victim)) P.NonControlClipped = true;
    P.HideStraySeparators(true);
  }
}

// The shown entry to clip next: the last of the priority list, else the
// last in order; -1 when none is left.
Integer TppTBView::LayoutChevronVictim(const LayoutPass& P) {
  if (usePriorityList_) {
    for (auto it = priorityList_.rbegin(); it != priorityList_.rend(); ++it) {
      const Integer i = IndexOf(*it);
      if (i >= 0 && P.Rec[i].Show && !P.Sep(i)) return i;
    }
    return -1;
  }
  for (Integer i = P.N - 1; i >= 0; --i)
    if (P.Rec[i].Show && !P.Sep(i)) return i;
  return -1;
}

// Positions: the shown entries in rows, wrapping at the wrap offset.
void TppTBView::LayoutPlaceRows(LayoutPass& P, Integer AWrapOffset) {
  P.M = LayoutMargins(P.Orientation);
  P.Wrap = AWrapOffset;
  if (P.Wrap > 0) P.Wrap = std::max(1, P.Wrap - P.M.Right);
  P.MarginAlong = P.Vertical ? P.M.Top : P.M.Left;
  P.Cursor = TPoint{P.M.Left, P.M.Top};
  P.RowStart = P.Ax.Across(P.Cursor);
  const Axis& ax = P.Ax;
  bool previousToolbarSize = isToolbar_;
  for (Integer i = 0; i < P.N; ++i) {
    if (!P.Rec[i].Show) continue;
    TppTBCustomItem* item = viewers_[i]->Item();
    const bool toolbarSize = isToolbar_ || item->EffectiveOptions().Contains(tboToolbarSize);
    if (previousToolbarSize && !toolbarSize) P.Cursor = TPoint{P.M.Left, P.Size.Y};
    previousToolbarSize = toolbarSize;

    if (P.Wrap > 0 && ax.Along(P.Cursor) > 0) {
      const Integer end = ax.Along(P.Cursor) + ax.Length(P.Rec[i].R);
      if (P.Sep(i) && P.SeparatorBreaksRow(i, end)) {
        LayoutBreakAtSeparator(P, i);
        continue;
      }
      if (end > P.Wrap) {
        LayoutEndRow(P);
        P.OpenRow(true);
      }
    }
    TRect& r = P.Rec[i].R;
    r = ax.Place(r, std::max(0, ax.Along(P.Cursor)), std::max(0, ax.Across(P.Cursor)));
    P.RowThickness = std::max(P.RowThickness, ax.Thickness(r));
    P.RowWidth = std::max(P.RowWidth, r.Width());
    P.Row.push_back(i);
    if (toolbarSize && !P.Vertical)
      P.Cursor.X += r.Width();
    else
      P.Cursor.Y += r.Height();
    P.Grow(r);
  }
  LayoutFinishRow(P, true);
}

// Closes the current row and moves the cursor across past it.
void TppTBView::LayoutEndRow(LayoutPass& P) {
  ++P.Rows;
  const Integer thicknessOfRow = P.RowThickness;
  P.Wrapped = true;
  LayoutFinishRow(P, false);
  P.Ax.SetAcross(P.Cursor, P.Ax.Across(P.Cursor) + thicknessOfRow);
}

// The separator at i breaks the row: it becomes a line across the view
// between the rows.
void TppTBView::LayoutBreakAtSeparator(LayoutPass& P, Integer i) {
  const Axis& ax = P.Ax;
  LayoutEndRow(P);
  ax.SetAlong(P.Cursor, 0);
  const Integer a = std::max(0, ax.Along(P.Cursor));
  const Integer c = std::max(0, ax.Across(P.Cursor));
  P.Rec[i].R = P.Vertical ? Rect(c, a, c + LineSepThickness, a) : Rect(a, c, a, c + LineSepThickness);
  P.Rec[i].LineSep = true;
  P.Grow(P.Rec[i].R);
  ax.SetAcross(P.Cursor, ax.Across(P.Cursor) + LineSepThickness);
  P.OpenRow(false);
}

// Settles the entries of the row: a toolbar centres them across the row
// (separators and full-thickness entries fill it), a menu gives its lines
// the widest line's width.
void TppTBView::LayoutFinishRow(LayoutPass& P, bool last) {
  const Axis& ax = P.Ax;
  if (P.Wrapped && !chevronParentView_) {
    if (P.Orientation == vaHorizontal)
      P.Size.X = std::max(P.Size.X, P.Wrap);
    else if (P.Vertical)
      P.Size.Y = std::max(P.Size.Y, P.Wrap);
  }
  if (last && isToolbar_ && !P.Wrapped && P.Orientation != vaFloating) P.RowThickness = ax.Across(P.Size);
  for (Integer i : P.Row) {
    TppTBCustomItem* item = viewers_[i]->Item();
    TRect& r = P.Rec[i].R;
    if (isToolbar_) {
      if (P.Sep(i) || item->ItemStyle().Contains(ibFullThickness))
        r = ax.SpanAcross(r, P.RowStart, P.RowThickness);
      else
        r = ax.MoveAcross(r, P.RowStart + (P.RowThickness - ax.Thickness(r)) / 2);
    } else if (!item->EffectiveOptions().Contains(tboToolbarSize)) {
      r.Right = r.Left + P.RowWidth;
    }
  }
  P.PushRowToEnd();
  for (Integer i : P.Row) P.Grow(P.Rec[i].R);
  P.Row.clear();
}

// Scrolling of a popup taller than its limit: entries move by the offset
// and those beyond the arrows go off the edge.
void TppTBView::LayoutScrollPopup(LayoutPass& P) {
  Integer offset = scrollOffset_;
  bool up = false, down = false;
  if (maxHeight_ > 0 && maxHeight_ < P.Size.Y) {
    const Integer range = P.Size.Y - maxHeight_;
    offset = std::max(0, std::min(offset, range));
    up = offset > 0;
    down = offset < range;
    const Integer top = up ? ppTBScrollArrowHeight : 0;
    const Integer bottom = down ? maxHeight_ - ppTBScrollArrowHeight : maxHeight_;
    for (Integer i = 0; i < P.N; ++i) {
      LayoutRecord& rec = P.Rec[i];
      if (!IsRectEmpty(rec.R)) OffsetRect(rec.R, 0, -offset);
      if (rec.Show && (rec.R.Top < top || rec.R.Bottom > bottom)) {
        rec.Show = false;
        rec.OffEdge = true;
      }
    }
    P.Size.Y = maxHeight_;
  } else {
    offset = 0;
  }
  if (P.Update) {
    scrollOffset_ = offset;
    showUpArrow_ = up;
    showDownArrow_ = down;
  }
}

// Controls follow their entries; hidden ones move out of sight.
void TppTBView::LayoutMoveControls(LayoutPass& P) {
  for (Integer i = 0; i < P.N; ++i) {
    TppTBControlItem* ci = P.Control(i);
    if (!ci || !ci->GetControl()) continue;
    TControl* c = ci->GetControl();
    const LayoutRecord& rec = P.Rec[i];
    if (rec.Show) {
      if (c->BoundsRect() != rec.R) c->SetBounds(rec.R.Left, rec.R.Top, rec.R.Width(), rec.R.Height());
    } else if (rec.Clipped || rec.OffEdge) {
      const TRect client = window_->ClientRect();
      c->SetBounds(client.Width(), client.Height(), c->GetWidth(), c->GetHeight());
    }
  }
}

// The chevron sits at the end of the room it was given (past the content
// when that is longer); it is enabled while it holds clipped entries.
void TppTBView::LayoutPlaceChevron(LayoutPass& P, Integer AChevronOffset, Integer AChevronSize) {
  Integer chevronIndex = -1;
  for (Integer i = 0; i < P.N; ++i)
    if (viewers_[i]->Item() == P.ChevronItem) chevronIndex = i;
  if (P.Update) P.ChevronItem->SetEnabled(P.NonControlClipped);
  if (chevronIndex < 0) return;
  const Integer at = std::max(AChevronOffset - AChevronSize, P.Ax.Along(P.Size));
  P.Rec[chevronIndex].Show = true;
  P.Rec[chevronIndex].R = P.Vertical ? Rect(0, at, P.Size.X, at + AChevronSize)
                                     : Rect(at, 0, at + AChevronSize, P.Size.Y);
}

// The viewers take their places; answers whether any moved, showed or hid.
bool TppTBView::LayoutApplyToViewers(const LayoutPass& P) {
  bool changed = false;
  for (Integer i = 0; i < P.N; ++i) {
    TppTBItemViewer* v = viewers_[i];
    const LayoutRecord& r = P.Rec[i];
    if (v->BoundsRect() != r.R || v->GetShow() != r.Show || v->IsLineSep() != r.LineSep) changed = true;
    v->SetBoundsRect(r.R);
    v->SetShow(r.Show);
    v->SetClipped(r.Clipped);
    v->SetOffEdge(r.OffEdge);
    v->SetState(r.LineSep ? (v->State() | TppTBItemViewer::vsLineSep)
                          : (v->State() & ~TppTBItemViewer::vsLineSep));
  }
  return changed;
}

void TppTBView::Relayout(TPoint& ASize) {
  if (layingOut_) return;
  layingOut_ = true;
  ScopeExit done([&] { layingOut_ = false; });
  TPoint base;
  bool changed = false;
  LayOutViewers(true, orientation_, wrapOffset_, chevronOffset_, chevronSize_, ASize, base, changed);
  baseSize_ = base;
  if (!changed) {
    validPositions_ = true;
    AutoSize(ASize.X, ASize.Y);
    return;
  }
  if (ComponentState().Contains(csDesigning)) {
    if (window_ && window_->HandleAllocated()) window_->Invalidate(nullptr, true);
    validPositions_ = true;
    AutoSize(ASize.X, ASize.Y);
    return;
  }
  validPositions_ = true;
  if (drawing_) {
    // Laid out while painting: the paint under way draws the new places.
    AutoSize(ASize.X, ASize.Y);
    return;
  }
  if (window_ && window_->HandleAllocated()) window_->Validate(nullptr);
  AutoSize(ASize.X, ASize.Y);
  PaintAfterRelayout();
}

// Repaints the whole window at once; the window's surface is double
// buffered, so erasing and painting show as one step.
void TppTBView::PaintAfterRelayout() {
  if (!window_ || !window_->HandleAllocated() || !window_->Visible()) return;
  if (IsRectEmpty(window_->ClientRect())) return;
  window_->Invalidate(nullptr, true);
  window_->Update();
}

// ---- scrolling ------------------------------------------------------------------------------

void TppTBView::Scroll(bool Down) {
  EnsureLayout();
  bool found = false;
  Integer b = 0;
  for (TppTBItemViewer* v : viewers_) {
    if (!v->GetOffEdge() || IsSeparator(v)) continue;
    const TRect& r = v->BoundsRect();
    if (Down) {
      if (r.Bottom > maxHeight_ - ppTBScrollArrowHeight && (!found || r.Bottom < b)) {
        b = r.Bottom;
        found = true;
      }
    } else if (r.Top < ppTBScrollArrowHeight && (!found || r.Top > b)) {
      b = r.Top;
      found = true;
    }
  }
  if (!found) return;
  if (Down)
    scrollOffset_ += b + ppTBScrollArrowHeight - maxHeight_;
  else
    scrollOffset_ += b - ppTBScrollArrowHeight;
  TPoint size;
  Relayout(size);
}

void TppTBView::RevealSelection() {
  if (!selected_ || !selected_->GetOffEdge()) return;
  const TRect& r = selected_->BoundsRect();
  if (r.Top > ppTBScrollArrowHeight - 1)
    scrollOffset_ += r.Bottom + ppTBScrollArrowHeight - maxHeight_;
  else
    scrollOffset_ -= ppTBScrollArrowHeight - r.Top;
  TPoint size;
  Relayout(size);
}
