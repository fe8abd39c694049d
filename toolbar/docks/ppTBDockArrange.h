#pragma once
// The row-and-position arrangement of a dock's windows. The dock hands the
// arrangement one slot per member window; the arrangement reads each
// window's requests (row, position, full size, stretch) and measurements
// through the slot, decides rows and positions (own rows, empty-row
// compaction, wrapping, gap taking, squeezing, stretching), tells every
// window its effective place, its shrink limit and its row's cross size,
// places the shown windows row after row across the dock and answers how
// thick the rows are together.
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "toolbar/docks/ppTBDockTypes.h"

// One window of a dock as the arrangement sees it. Along is the dock's side
// (x for a horizontal dock), across the other axis.
class TppTBDockSlot {
 public:
  virtual ~TppTBDockSlot() = default;

  // ---- requests ----
  virtual Integer GetDockRow() const = 0;
  virtual void SetDockRow(Integer value) = 0;
  virtual Integer GetDockPos() const = 0;
  virtual void SetDockPos(Integer value) = 0;
  virtual bool GetFullSize() const = 0;
  virtual bool GetStretch() const = 0;
  // A drop asked for a row of the window's own.
  virtual bool GetOwnRowRequest() const = 0;
  // Shown in the dock (parent is the dock and visible, or designing).
  virtual bool IsShown() const = 0;

  // ---- measurements ----
  // The natural client size.
  virtual TSize MeasureNaturalSize() = 0;
  // The docked non-client size (frame width, frame height).
  virtual TSize MeasureDockedFrame() = 0;
  // The shortest length along the dock; 0 when the window cannot shrink.
  virtual Integer MeasureMinimumLength() = 0;
  virtual TppTBShrinkMode ShrinkKind() = 0;
  // The client size docked in this dock, honouring the shrink limit.
  virtual TSize MeasureForPlacement() = 0;
  // The current client size (Width and Height less the non-client size).
  virtual TSize CurrentClientSize() = 0;

  // ---- results ----
  // Length granted along the dock; 0: no limit.
  virtual Integer GetShrinkLimit() const = 0;
  virtual void SetShrinkLimit(Integer value) = 0;
  virtual void SetRowCrossSize(Integer value) = 0;
  virtual void SetEffectivePlace(Integer row, Integer pos) = 0;
  // Sets the window's bounds in the dock's client coordinates while the
  // window's own arrangement lock is held; a remeasured window is marked as
  // needing arrangement first, and a window so marked arranges itself after
  // the bounds are set.
  virtual void PlaceInDock(const TRect& bounds, bool remeasured) = 0;
};

struct TppTBDockArrangeParams {
  bool Vertical = false;
  // Client length along the dock (never below 0).
  Integer Available = 0;
  bool LimitToOneRow = false;
  // The window being dragged (nullptr: none) and whether it keeps its index
  // in the work list instead of its sorted place.
  TppTBDockSlot* DragWindow = nullptr;
  bool KeepDragIndex = false;
  // Requests (DockRow, DockPos) take the effective places afterwards.
  bool CommitArrangement = false;
};

struct TppTBDockArrangeResult {
  // The sum of the row thicknesses.
  Integer Across = 0;
  // The dragged window shares an overfull row.
  bool DragRowOverfull = false;
  // The members in arrangement order (sorted by row and position, the dragged
  // window back at its index when kept); the member list takes this order
  // when the arrangement is committed.
  std::vector<TppTBDockSlot*> WorkList;
};

// Arranges the member windows (the dock's member list, in its order).
TppTBDockArrangeResult ppArrangeDockSlots(const std::vector<TppTBDockSlot*>& members,
                                          const TppTBDockArrangeParams& params);

// Sorts windows by (DockRow, DockPos); equal pairs keep their order.
void ppSortDockSlots(std::vector<TppTBDockSlot*>& slots);
