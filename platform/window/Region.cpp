// Regions over Qt's region arithmetic.
#include "platform/window/Region.h"

#include <QRegion>

#include "platform/internal/DCQt.h"

// QRect takes a width and height, so a TRect with Left 2 and Right 5 goes in as x 2, width 3 and
// covers columns 2 to 4 in both forms.
QRegion ToQRegion(const TRegion& r) {
  QRegion q;
  for (const TRect& x : r.Rects()) q += QRect(x.Left, x.Top, x.Width(), x.Height());
  return q;
}

TRegion FromQRegion(const QRegion& q) {
  std::vector<TRect> rects;
  rects.reserve(static_cast<size_t>(q.rectCount()));
  // QRect::right() is left + width - 1, so the exclusive Right is computed from the width; using
  // right() would lose one column.
  for (const QRect& x : q) rects.push_back(Rect(x.left(), x.top(), x.left() + x.width(), x.top() + x.height()));
  TRegion r;
  // Qt already answers non-overlapping rectangles sorted by bands.
  r = TRegion::FromRects(rects);
  return r;
}

TRegion::TRegion(const TRect& r) {
  // An empty rectangle is never stored, because IsEmpty and Kind judge the region by whether the
  // list is empty.
  if (!IsRectEmpty(r)) rects_.push_back(r);
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects) {
  QRegion q;
  for (const TRect& x : rects)
    if (!IsRectEmpty(x)) q += QRect(x.Left, x.Top, x.Width(), x.Height());
  TRegion r;
  for (const QRect& x : q) r.rects_.push_back(Rect(x.left(), x.top(), x.left() + x.width(), x.top() + x.height()));
  return r;
}

TRegionKind TRegion::Kind() const {
  if (rects_.empty()) return rkNull;
  return rects_.size() == 1 ? rkSimple : rkComplex;
}

TRect TRegion::GetBox() const {
  if (rects_.empty()) return TRect{};
  // The box grows from the first rectangle; starting from (0,0,0,0) would drag it to the origin.
  TRect b = rects_.front();
  for (const TRect& x : rects_) {
    b.Left = std::min(b.Left, x.Left);
    b.Top = std::min(b.Top, x.Top);
    b.Right = std::max(b.Right, x.Right);
    b.Bottom = std::max(b.Bottom, x.Bottom);
  }
  return b;
}

bool TRegion::Contains(const TPoint& p) const {
  for (const TRect& x : rects_)
    if (PtInRect(x, p)) return true;
  return false;
}

bool TRegion::Intersects(const TRect& r) const {
  TRect dummy;
  for (const TRect& x : rects_)
    if (IntersectRect(dummy, x, r)) return true;
  return false;
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, TRegionCombine op) {
  const QRegion qa = ToQRegion(a), qb = ToQRegion(b);
  QRegion q;
  switch (op) {
    case rcAnd: q = qa.intersected(qb); break;
    case rcOr: q = qa.united(qb); break;
    case rcXor: q = qa.xored(qb); break;
    case rcDiff: q = qa.subtracted(qb); break;
    // rcCopy ignores b and skips the trip through Qt.
    case rcCopy: return a;
  }
  TRegion r;
  for (const QRect& x : q) r.rects_.push_back(Rect(x.left(), x.top(), x.left() + x.width(), x.top() + x.height()));
  return r;
}

void TRegion::Offset(Integer dx, Integer dy) {
  // Every rectangle gets the same shift, so they stay disjoint and in order.
  for (TRect& x : rects_) OffsetRect(x, dx, dy);
}
