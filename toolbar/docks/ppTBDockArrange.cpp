// The arrangement of a dock's windows into rows.
#include "toolbar/docks/ppTBDockArrange.h"

#include <algorithm>

namespace {

// The working state of one window during an arrangement.
struct TPlacement {
  TppTBDockSlot* Window = nullptr;
  Integer Row = 0;
  Integer ShownRow = -1;  // -1: not shown
  Integer Gap = 0;
  Integer FullLength = 0;
  Integer MinLength = 0;
  Integer Length = 0;
  Integer Overlap = 0;
  Integer Position = 0;
  TppTBShrinkMode Kind = tbsmNone;
  bool Remeasured = false;
  bool FullSize = false;
  bool Stretch = false;
};

using TPlacements = std::vector<TPlacement>;
// Indexes into the work list.
using TRowList = std::vector<size_t>;

TRowList ShownInRow(const TPlacements& recs, Integer row) {
  TRowList result;
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i].ShownRow == row) result.push_back(i);
  return result;
}

bool RowUsed(const TPlacements& recs, Integer row) {
  return std::any_of(recs.begin(), recs.end(), [row](const TPlacement& p) { return p.Row == row; });
}

// Moves every window from `first` on in the work list whose row (shown row)
// lies at or below `row` one row further down, except `keep`.
void PushDown(TPlacements& recs, size_t first, Integer row, size_t keep) {
  for (size_t j = first; j < recs.size(); ++j) {
    if (j == keep) continue;
    if (recs[j].Row >= row) ++recs[j].Row;
    if (recs[j].ShownRow >= row) ++recs[j].ShownRow;
  }
}

// Gives back gaps of the row's windows up to position k (walking back from k)
// until the row up to k ends at `limit`; answers the total given back.
Integer TakeGaps(TPlacements& recs, const TRowList& row, size_t k, Integer limit) {
  Integer excess = -limit;
  for (size_t m = 0; m <= k; ++m) excess += recs[row[m]].Gap + recs[row[m]].Length;
  if (excess <= 0) return 0;
  Integer taken = 0;
  for (size_t m = k + 1; m-- > 0 && excess > 0;) {
    TPlacement& p = recs[row[m]];
    const Integer give = std::min(p.Gap, excess);
    p.Gap -= give;
    excess -= give;
    taken += give;
  }
  return taken;
}

// Rows of their own for the windows `wants` picks: a window sharing its row
// with any other window pushes all others at or below that row down one.
template <class Pred>
void GiveOwnRows(TPlacements& recs, Integer& highestRow, Pred wants) {
  for (Integer r = 0; r <= highestRow; ++r) {
    for (size_t i = 0; i < recs.size(); ++i) {
      if (recs[i].Row != r || !wants(recs[i])) continue;
      bool shared = false;
      for (size_t j = 0; j < recs.size() && !shared; ++j) shared = j != i && recs[j].Row == r;
      if (shared) {
        PushDown(recs, 0, r, i);
        ++highestRow;
      }
      break;  // the row now holds this window alone
    }
  }
}

// Decides lengths, gaps and positions of the windows of row r; answers
// whether the dragged window found its row overfull.
bool ArrangeRow(TPlacements& recs, Integer r, Integer& highestRow, Integer dragIndex,
                const TppTBDockArrangeParams& params) {
  const Integer avail = params.Available;
  TRowList row = ShownInRow(recs, r);

  // a. Measure, and wrap on the minimum total.
  Integer minTotal = 0, rowTotal = 0;
  size_t count = 0;
  for (size_t k = 0; k < row.size(); ++k) {
    TPlacement& p = recs[row[k]];
    const TSize natural = p.Window->MeasureNaturalSize();
    const TSize frame = p.Window->MeasureDockedFrame();
    p.FullLength = params.Vertical ? natural.cy + frame.cy : natural.cx + frame.cx;
    p.Length = p.FullLength;
    p.Kind = p.Window->ShrinkKind();
    p.MinLength = std::min(std::max<Integer>(0, p.Window->MeasureMinimumLength()), p.FullLength);
    minTotal += p.Kind == tbsmChevron ? p.MinLength : p.FullLength;
    if (k > 0 && minTotal > avail && !params.LimitToOneRow) {
      PushDown(recs, row[k], r, recs.size());
      ++highestRow;
      break;
    }
    rowTotal += p.FullLength;
    ++count;
  }
  row.resize(count);
  if (count == 0) return false;

  Integer dragInRow = -1;
  for (size_t k = 0; k < count; ++k)
    if (static_cast<Integer>(row[k]) == dragIndex) dragInRow = static_cast<Integer>(k);

  // b. Requested positions: gaps (with room) or overlaps (requests before
  // the previous window's end).
  Integer overflow = rowTotal - avail;
  Integer cursor = 0, prevEnd = 0, minSoFar = 0, shift = 0, dragPos = 0;
  for (size_t k = 0; k < count; ++k) {
    TPlacement& p = recs[row[k]];
    Integer requested =
        (cursor == 0 && (p.FullSize || p.Stretch)) ? 0 : p.Window->GetDockPos() + shift;
    if (static_cast<Integer>(k) == dragInRow) dragPos = requested;
    requested = std::max(requested, minSoFar);
    if (requested > cursor) {
      if (overflow > 0)
        shift += requested - cursor;
      else
        p.Gap = requested - cursor;
      cursor = requested;
    } else if (requested < prevEnd) {
      p.Overlap = prevEnd - requested;
    }
    cursor += p.Length;
    prevEnd = requested + p.Length;
    minSoFar += p.MinLength;
  }

  // c. Room to spare: the dragged window sits where it was dropped; the
  // windows before it slide back, the ones after it stay put.
  if (overflow < 0 && dragInRow > 0) {
    const Integer taken = TakeGaps(recs, row, static_cast<size_t>(dragInRow - 1), dragPos);
    if (static_cast<size_t>(dragInRow) + 1 < count) recs[row[dragInRow + 1]].Gap += taken;
  }

  // d. The row ends within the dock.
  TakeGaps(recs, row, count - 1, avail);

  // e. Squeeze by overlap: chevron windows between the overlapping window
  // and the dragged one give up length.
  bool overfull = false;
  Integer accumulated = 0;
  for (size_t k = 0; k < count && overflow > 0; ++k) {
    if (count > 1 && static_cast<Integer>(k) == dragInRow) overfull = true;
    accumulated = std::min(accumulated + recs[row[k]].Overlap, overflow);
    if (accumulated <= 0) continue;
    for (size_t m = k; m-- > 0;) {
      TPlacement& q = recs[row[m]];
      if (q.Kind == tbsmChevron) {
        const Integer give = std::min(accumulated, q.Length - q.MinLength);
        if (give > 0) {
          q.Length -= give;
          overflow -= give;
          accumulated -= give;
        }
      }
      if (accumulated <= 0 || static_cast<Integer>(m) == dragInRow) break;
    }
  }

  // f. Squeeze from the end.
  for (size_t k = count; k-- > 0 && overflow > 0;) {
    TPlacement& p = recs[row[k]];
    if (p.Kind == tbsmNone || (p.Kind != tbsmChevron && count != 1)) continue;
    const Integer give = std::min(p.Length - p.MinLength, overflow);
    if (give > 0) {
      p.Length -= give;
      overflow -= give;
    }
  }

  // g. Final positions; full-size and stretching windows absorb gaps.
  Integer pos = 0;
  for (size_t k = 0; k < count; ++k) {
    TPlacement& p = recs[row[k]];
    if (p.FullSize || p.Stretch) {
      p.Length += p.Gap;
      p.Gap = 0;
    }
    pos += p.Gap;
    if (p.FullSize) p.Length = std::max(p.Length, avail);
    if (p.Stretch) {
      if (k + 1 < count) {
        TPlacement& next = recs[row[k + 1]];
        p.Length += next.Gap;
        next.Gap = 0;
      } else {
        p.Length = std::max(p.Length, avail - pos);
      }
    }
    p.Position = pos;
    pos += p.Length;
  }
  return overfull;
}

}  // namespace

void ppSortDockSlots(std::vector<TppTBDockSlot*>& slots) {
  std::stable_sort(slots.begin(), slots.end(), [](const TppTBDockSlot* a, const TppTBDockSlot* b) {
    if (a->GetDockRow() != b->GetDockRow()) return a->GetDockRow() < b->GetDockRow();
    return a->GetDockPos() < b->GetDockPos();
  });
}

TppTBDockArrangeResult ppArrangeDockSlots(const std::vector<TppTBDockSlot*>& members,
                                          const TppTBDockArrangeParams& params) {
  TppTBDockArrangeResult result;

  if (params.LimitToOneRow)
    for (TppTBDockSlot* w : members) w->SetDockRow(0);

  // The work list: sorted by row and position; a kept dragged window goes
  // back to its index.
  std::vector<TppTBDockSlot*>& work = result.WorkList;
  work = members;
  const auto noted = std::find(members.begin(), members.end(), params.DragWindow);
  const bool hasDrag = params.DragWindow && noted != members.end();
  ppSortDockSlots(work);
  if (hasDrag && params.KeepDragIndex) {
    work.erase(std::find(work.begin(), work.end(), params.DragWindow));
    work.insert(work.begin() + (noted - members.begin()), params.DragWindow);
  }
  Integer dragIndex = -1;
  if (hasDrag)
    dragIndex = static_cast<Integer>(std::find(work.begin(), work.end(), params.DragWindow) - work.begin());

  Integer highestRow = -1;
  TPlacements recs(work.size());
  for (size_t i = 0; i < work.size(); ++i) {
    TPlacement& p = recs[i];
    p.Window = work[i];
    p.Row = work[i]->GetDockRow();
    p.ShownRow = work[i]->IsShown() ? p.Row : -1;
    p.Position = work[i]->GetDockPos();
    p.FullSize = work[i]->GetFullSize();
    p.Stretch = work[i]->GetStretch();
    highestRow = std::max(highestRow, p.Row);
  }

  // Own rows: first for windows dropped with a request for one, then for
  // full-size windows.
  if (!params.LimitToOneRow)
    GiveOwnRows(recs, highestRow, [](const TPlacement& p) { return p.Window->GetOwnRowRequest(); });
  GiveOwnRows(recs, highestRow, [](const TPlacement& p) { return p.FullSize; });

  // Rows no window uses close up.
  for (Integer r = 0; r <= highestRow;) {
    if (RowUsed(recs, r)) {
      ++r;
      continue;
    }
    for (TPlacement& p : recs) {
      if (p.Row > r) --p.Row;
      if (p.ShownRow > r) --p.ShownRow;
    }
    --highestRow;
  }

  for (Integer r = 0; r <= highestRow; ++r)
    if (ArrangeRow(recs, r, highestRow, dragIndex, params)) result.DragRowOverfull = true;

  for (TPlacement& p : recs) {
    p.Window->SetEffectivePlace(p.Row, p.Position);
    if (params.CommitArrangement) {
      p.Window->SetDockRow(p.Row);
      p.Window->SetDockPos(p.Position);
    }
  }

  // Place the rows across the dock.
  Integer across = 0;
  for (Integer r = 0; r <= highestRow; ++r) {
    const TRowList row = ShownInRow(recs, r);
    std::vector<Integer> limits(row.size());
    Integer thickness = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      TPlacement& p = recs[row[k]];
      const Integer oldLimit = p.Window->GetShrinkLimit();
      limits[k] = p.Length < p.FullLength ? p.Length : 0;
      p.Window->SetShrinkLimit(limits[k]);
      TSize size;
      if (p.Kind != tbsmNone && limits[k] != oldLimit) {
        size = p.Window->MeasureForPlacement();
        p.Remeasured = true;
      } else if (p.Kind == tbsmWrap && p.Length < p.FullLength) {
        size = p.Window->CurrentClientSize();
      } else {
        size = p.Window->MeasureNaturalSize();
      }
      const Integer cross = params.Vertical ? size.cx : size.cy;
      p.Window->SetRowCrossSize(cross);
      thickness = std::max(thickness, cross);
    }
    if (thickness != 0) thickness += 4;
    for (size_t k = 0; k < row.size(); ++k) {
      TPlacement& p = recs[row[k]];
      const TRect bounds = params.Vertical ? Bounds(across, p.Position, thickness, p.Length)
                                           : Bounds(p.Position, across, p.Length, thickness);
      p.Window->PlaceInDock(bounds, p.Remeasured);
      p.Window->SetShrinkLimit(limits[k]);
    }
    across += thickness;
  }
  result.Across = across;
  return result;
}
