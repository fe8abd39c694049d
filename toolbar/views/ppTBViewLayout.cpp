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

void TppTBView::LayOutViewers(bool AUpdateViewers, TppTBViewAxis AOrientation, Integer AWrapOffset,
                              Integer AChevronOffset, Integer AChevronSize, TPoint& ASize,
                              TPoint& ABaseSize, bool& AChanged) {
  AChanged = false;
  const TppTBViewAxis savedOrientation = orientation_;
  orientation_ = AOrientation;
  ScopeExit restoreOrientation([&] { orientation_ = savedOrientation; });

  auto dc = TDC::CreateMemoryDC(1, 1);
  dc->GetFont()->Assign(GetFont());
  const TFontStyles plainStyle = dc->GetFont()->GetStyle();

  const Integer n = ViewerCount();
  std::vector<LayoutRecord> rec(static_cast<size_t>(n));
  TppTBCustomItem* chevronItem = FindChevronItem();
  const bool vertical = AOrientation == vaVertical;
  const Axis ax{vertical};
  const bool designing = ComponentState().Contains(csDesigning);
  auto sep = [&](Integer i) { return IsSeparator(viewers_[i]); };
  auto control = [&](Integer i) { return dynamic_cast<TppTBControlItem*>(viewers_[i]->Item()); };

  // Which viewers show.
  for (Integer i = 0; i < n; ++i) {
    TppTBCustomItem* item = viewers_[i]->Item();
    bool show;
    if (item == chevronItem) {
      show = false;
    } else if (chevronParentView_ &&
               !(sep(i) ||
                 (!control(i) && i + chevronParentView_->leading_ < chevronParentView_->ViewerCount() &&
                  chevronParentView_->viewers_[i + chevronParentView_->leading_]->GetClipped()))) {
      show = false;
    } else if (TppTBControlItem* ci = control(i)) {
      TControl* c = ci->GetControl();
      show = c && window_ && window_->HandleAllocated() &&
             wm::GetParent(wm::HandleOfControl(c)) == window_->Handle() &&
             (c->GetVisible() || designing);
    } else if (item->ItemStyle().Contains(ibInlineChildren) && !customizing_) {
      show = false;
    } else {
      show = item->GetVisible();
    }
    rec[i].Show = show;
  }
  // Separators need an entry before them and no separator right before.
  auto hideStraySeparators = [&](bool subtract, Integer& length) {
    bool previousIsItem = false;
    for (Integer i = 0; i < n; ++i) {
      if (!rec[i].Show) continue;
      if (sep(i)) {
        if (!previousIsItem) {
          rec[i].Show = false;
          if (subtract) length -= ax.Length(rec[i].R);
          continue;
        }
        previousIsItem = false;
      } else {
        previousIsItem = true;
      }
    }
  };
  auto hideTrailingSeparators = [&] {
    for (Integer i = n - 1; i >= 0; --i) {
      if (!rec[i].Show) continue;
      if (!sep(i)) break;
      rec[i].Show = false;
    }
  };
  Integer unused = 0;
  hideStraySeparators(false, unused);
  hideTrailingSeparators();

  // Sizes.
  Integer sharedWidth = 0;
  for (Integer i = 0; i < n; ++i) {
    if (!rec[i].Show) continue;
    Integer w = 0, h = 0;
    if (TppTBControlItem* ci = control(i)) {
      w = ci->GetControl()->GetWidth();
      h = ci->GetControl()->GetHeight();
    } else {
      TppTBCustomItem* item = viewers_[i]->Item();
      dc->GetFont()->SetStyle(item->EffectiveOptions().Contains(tboDefault)
                                  ? plainStyle + TFontStyles{fsBold}
                                  : plainStyle);
      TppTBItemViewer* viewer = viewers_[i];
      if (item->ViewerNeedsRebuild(viewer)) {
        if (AUpdateViewers) {
          RecreateViewer(i);
          viewer = viewers_[i];
          viewer->CalcSize(*dc, w, h);
        } else {
          std::unique_ptr<TppTBItemViewer> temp(
              item->ViewerClassFor(this)(this, item, viewer->GroupLevel()));
          temp->CalcSize(*dc, w, h);
        }
      } else {
        viewer->CalcSize(*dc, w, h);
      }
      dc->GetFont()->SetStyle(plainStyle);
      if (viewer->SharesColumnWidth()) {
        rec[i].SameWidth = true;
        sharedWidth = std::max(sharedWidth, w);
      }
    }
    rec[i].R = Rect(0, 0, w, h);
  }
  TPoint base;
  for (Integer i = 0; i < n; ++i) {
    if (!rec[i].Show) continue;
    if (rec[i].SameWidth) rec[i].R.Right = sharedWidth;
    if (vertical)
      base.Y += rec[i].R.Height();
    else
      base.X += rec[i].R.Width();
  }

  // Chevron clipping: hide the lowest-priority entries until the rest fits.
  const bool chevronActive = chevronItem && AChevronOffset > 0;
  bool nonControlClipped = false;
  Integer& baseLength = vertical ? base.Y : base.X;
  if (chevronActive && baseLength > AChevronOffset) {
    const Integer available = AChevronOffset - AChevronSize;
    while (available < baseLength) {
      Integer items = 0;
      Integer lastShown = -1;
      for (Integer i = 0; i < n; ++i) {
        if (!rec[i].Show) continue;
        lastShown = i;
        if (!sep(i)) ++items;
      }
      if (items < 2) break;
      if (sep(lastShown)) {
        rec[lastShown].Show = false;
        baseLength -= ax.Length(rec[lastShown].R);
        continue;
      }
      Integer victim = -1;
      if (usePriorityList_) {
        for (auto it = priorityList_.rbegin(); it != priorityList_.rend(); ++it) {
          const Integer i = IndexOf(*it);
          if (i >= 0 && rec[i].Show && !sep(i)) {
            victim = i;
            break;
          }
        }
      } else {
        for (Integer i = n - 1; i >= 0; --i) {
          if (rec[i].Show && !sep(i)) {
            victim = i;
            break;
          }
        }
      }
      if (victim < 0) break;
      rec[victim].Show = false;
      rec[victim].Clipped = true;
      baseLength -= ax.Length(rec[victim].R);
      if (!control(victim)) nonControlClipped = true;
      hideStraySeparators(true, baseLength);
    }
  }
  hideTrailingSeparators();
  Integer thickness = 0;
  for (Integer i = 0; i < n; ++i)
    if (rec[i].Show) thickness = std::max(thickness, ax.Thickness(rec[i].R));
  if (vertical)
    base.X = thickness;
  else
    base.Y = thickness;

  // Positions.
  const TppTBLayoutMargins m = LayoutMargins(AOrientation);
  Integer wrap = AWrapOffset;
  if (wrap > 0) wrap = std::max(1, wrap - m.Right);
  const Integer marginAlong = vertical ? m.Top : m.Left;
  TPoint cursor{m.Left, m.Top};
  TPoint size{0, 0};
  bool previousToolbarSize = isToolbar_;
  bool wrapped = false;
  bool ordinaryWrap = false;
  Integer rows = 1;
  Integer rowStart = ax.Across(cursor);
  Integer rowThickness = 0;
  Integer rowWidth = 0;
  std::vector<Integer> row;
  auto grow = [&](const TRect& r) {
    size.X = std::max(size.X, r.Right);
    size.Y = std::max(size.Y, r.Bottom);
  };
  auto finishRow = [&](bool last) {
    if (wrapped && !chevronParentView_) {
      if (AOrientation == vaHorizontal)
        size.X = std::max(size.X, wrap);
      else if (vertical)
        size.Y = std::max(size.Y, wrap);
    }
    if (last && isToolbar_ && !wrapped && AOrientation != vaFloating) rowThickness = ax.Across(size);
    for (Integer i : row) {
      TppTBCustomItem* item = viewers_[i]->Item();
      TRect& r = rec[i].R;
      if (isToolbar_) {
        if (sep(i) || item->ItemStyle().Contains(ibFullThickness))
          r = ax.SpanAcross(r, rowStart, rowThickness);
        else
          r = ax.MoveAcross(r, rowStart + (rowThickness - ax.Thickness(r)) / 2);
      } else if (!item->EffectiveOptions().Contains(tboToolbarSize)) {
        r.Right = r.Left + rowWidth;
      }
    }
    // Entries from the first push-to-end one go to the row's far end.
    auto push = std::find_if(row.begin(), row.end(), [&](Integer i) {
      return viewers_[i]->Item()->ItemStyle().Contains(ibPushToEnd);
    });
    if (push != row.end()) {
      Integer rowEnd = 0;
      for (Integer i : row) rowEnd = std::max(rowEnd, ax.AlongEnd(rec[i].R));
      const Integer delta = std::min(wrap, ax.Along(size)) - rowEnd;
      if (delta > 0)
        for (auto it = push; it != row.end(); ++it) rec[*it].R = ax.MoveAlong(rec[*it].R, delta);
    }
    for (Integer i : row) grow(rec[i].R);
    row.clear();
  };

  for (Integer i = 0; i < n; ++i) {
    if (!rec[i].Show) continue;
    TppTBCustomItem* item = viewers_[i]->Item();
    const bool toolbarSize = isToolbar_ || item->EffectiveOptions().Contains(tboToolbarSize);
    if (previousToolbarSize && !toolbarSize) cursor = TPoint{m.Left, size.Y};
    previousToolbarSize = toolbarSize;

    if (wrap > 0 && ax.Along(cursor) > 0) {
      const Integer end = ax.Along(cursor) + ax.Length(rec[i].R);
      bool separatorBreak = false;
      if (sep(i)) {
        Integer group = 0;
        for (Integer j = i + 1; j < n; ++j) {
          if (!rec[j].Show) continue;
          if (sep(j)) break;
          group += ax.Length(rec[j].R);
        }
        separatorBreak = (ordinaryWrap && !item->ItemStyle().Contains(ibSoftBreak)) ||
                         end + group > wrap;
      }
      if (separatorBreak) {
        ++rows;
        const Integer thicknessOfRow = rowThickness;
        wrapped = true;
        finishRow(false);
        ax.SetAlong(cursor, 0);
        ax.SetAcross(cursor, ax.Across(cursor) + thicknessOfRow);
        const Integer a = std::max(0, ax.Along(cursor));
        const Integer c = std::max(0, ax.Across(cursor));
        rec[i].R = vertical ? Rect(c, a, c + LineSepThickness, a) : Rect(a, c, a, c + LineSepThickness);
        rec[i].LineSep = true;
        grow(rec[i].R);
        ax.SetAlong(cursor, marginAlong);
        ax.SetAcross(cursor, ax.Across(cursor) + LineSepThickness);
        ordinaryWrap = false;
        wrapped = true;
        rowStart = ax.Across(cursor);
        rowThickness = rowWidth = 0;
        continue;
      }
      if (end > wrap) {
        ++rows;
        const Integer thicknessOfRow = rowThickness;
        wrapped = true;
        finishRow(false);
        ax.SetAlong(cursor, marginAlong);
        ax.SetAcross(cursor, ax.Across(cursor) + thicknessOfRow);
        ordinaryWrap = true;
        wrapped = true;
        rowStart = ax.Across(cursor);
        rowThickness = rowWidth = 0;
      }
    }
    rec[i].R = ax.Place(rec[i].R, std::max(0, ax.Along(cursor)), std::max(0, ax.Across(cursor)));
    rowThickness = std::max(rowThickness, ax.Thickness(rec[i].R));
    rowWidth = std::max(rowWidth, rec[i].R.Width());
    row.push_back(i);
    if (toolbarSize && !vertical)
      cursor.X += rec[i].R.Width();
    else
      cursor.Y += rec[i].R.Height();
    grow(rec[i].R);
  }
  finishRow(true);
  lastLayoutRowCount_ = rows;
  size.X += m.Right;
  size.Y += m.Bottom;
  if (vertical) {
    // Wrapped columns grow from right to left.
    for (Integer i = 0; i < n; ++i) {
      if (!rec[i].Show && !rec[i].LineSep) continue;
      TRect& r = rec[i].R;
      const Integer left = size.X - r.Right;
      r = Rect(left, r.Top, left + r.Width(), r.Bottom);
    }
  }

  // Scrolling of a popup taller than its limit.
  Integer offset = scrollOffset_;
  bool up = false, down = false;
  if (maxHeight_ > 0 && maxHeight_ < size.Y) {
    const Integer range = size.Y - maxHeight_;
    offset = std::max(0, std::min(offset, range));
    up = offset > 0;
    down = offset < range;
    const Integer top = up ? ppTBScrollArrowHeight : 0;
    const Integer bottom = down ? maxHeight_ - ppTBScrollArrowHeight : maxHeight_;
    for (Integer i = 0; i < n; ++i) {
      if (!IsRectEmpty(rec[i].R)) OffsetRect(rec[i].R, 0, -offset);
      if (rec[i].Show && (rec[i].R.Top < top || rec[i].R.Bottom > bottom)) {
        rec[i].Show = false;
        rec[i].OffEdge = true;
      }
    }
    size.Y = maxHeight_;
  } else {
    offset = 0;
  }
  if (AUpdateViewers) {
    scrollOffset_ = offset;
    showUpArrow_ = up;
    showDownArrow_ = down;
  }

  // Controls follow their entries; hidden ones move out of sight.
  if (AUpdateViewers && window_) {
    for (Integer i = 0; i < n; ++i) {
      TppTBControlItem* ci = control(i);
      if (!ci || !ci->GetControl()) continue;
      TControl* c = ci->GetControl();
      if (rec[i].Show) {
        if (c->BoundsRect() != rec[i].R)
          c->SetBounds(rec[i].R.Left, rec[i].R.Top, rec[i].R.Width(), rec[i].R.Height());
      } else if (rec[i].Clipped || rec[i].OffEdge) {
        const TRect client = window_->ClientRect();
        c->SetBounds(client.Width(), client.Height(), c->GetWidth(), c->GetHeight());
      }
    }
  }

  if (isToolbar_) {
    for (Integer i = 0; i < n; ++i) {
      if (!rec[i].LineSep) continue;
      TRect& r = rec[i].R;
      r = vertical ? Rect(r.Left, 0, r.Right, size.Y) : Rect(0, r.Top, size.X, r.Bottom);
    }
  }

  Integer chevronIndex = -1;
  if (chevronActive) {
    for (Integer i = 0; i < n; ++i)
      if (viewers_[i]->Item() == chevronItem) chevronIndex = i;
    if (AUpdateViewers) chevronItem->SetEnabled(nonControlClipped);
    if (chevronIndex >= 0) {
      const Integer at = std::max(AChevronOffset - AChevronSize, ax.Along(size));
      rec[chevronIndex].Show = true;
      rec[chevronIndex].R = vertical ? Rect(0, at, size.X, at + AChevronSize)
                                     : Rect(at, 0, at + AChevronSize, size.Y);
    }
  }

  if (AUpdateViewers) {
    for (Integer i = 0; i < n; ++i) {
      TppTBItemViewer* v = viewers_[i];
      const LayoutRecord& r = rec[i];
      if (v->BoundsRect() != r.R || v->GetShow() != r.Show || v->IsLineSep() != r.LineSep)
        AChanged = true;
      v->SetBoundsRect(r.R);
      v->SetShow(r.Show);
      v->SetClipped(r.Clipped);
      v->SetOffEdge(r.OffEdge);
      v->SetState(r.LineSep ? (v->State() | TppTBItemViewer::vsLineSep)
                            : (v->State() & ~TppTBItemViewer::vsLineSep));
    }
  }

  if (base.X == 0 || base.Y == 0) base = TPoint{MinWidth, MinHeight};
  size.X = std::max(size.X, MinWidth);
  size.Y = std::max(size.Y, MinHeight);
  ASize = size;
  ABaseSize = base;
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
