#pragma once
// The two modal mouse loops of a dockable window: the drag loop, which moves
// the window between docks and the screen (live, or with an outline drawn by
// inversion on the desktop), and the sizing loop, which resizes a floating
// window by its frame. Both hold the mouse capture and pump the thread's
// message queue until the button is released, the capture is lost (a move
// that arrives with the button up counts as lost) or Escape is pressed, and
// end early, touching nothing more, when a handler they run frees the window
// or a dock they hold; neither reports a result. The dockable window's
// RunDragLoop and RunSizeLoop call them.
//
// The geometry the loops use is exposed as plain routines so it can be
// checked on its own.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"

class TppTBCustomDockableWindow;

// ---- the loops ----------------------------------------------------------------------

// The drag loop of a dockable window, started by a press at ClientPt (the
// window's client coordinates).
void ppTBRunDragLoop(TppTBCustomDockableWindow& Window, TPoint ClientPt);

// Size handles of the sizing loop (the non-client hit code minus HTLEFT).
inline constexpr Integer ppSizeLeft = 0, ppSizeRight = 1, ppSizeTop = 2, ppSizeTopLeft = 3,
                         ppSizeTopRight = 4, ppSizeBottom = 5, ppSizeBottomLeft = 6,
                         ppSizeBottomRight = 7;
// The sizing loop of a floating window by one of its size handles; does
// nothing for a window that is not floating or a handle outside 0..7.
void ppTBRunSizeLoop(TppTBCustomDockableWindow& Window, Integer SizeHandle);

// Outline drags and sizing draw on a DC in screen coordinates over the
// desktop, taken when the loop starts and released when it ends; while it
// lives, other windows' updates of the screen are held back. The default
// source is the window layer's desktop DC. Answers the previous source
// (tests put a memory DC in its place to read the outline back).
using TppTBDesktopDCSource = std::function<std::unique_ptr<TDC>()>;
TppTBDesktopDCSource ppTBSetDesktopDCSource(TppTBDesktopDCSource Source);

// ---- geometry of the drag loop --------------------------------------------------------

// Where the press grabbed the dragged window: the offset of the cursor from
// the top-left of the outer rectangle (the floating parent's when floating)
// and that rectangle's starting width - 1 and height - 1.
struct TppTBDragGrab {
  TPoint Grab;
  Integer StartWidth1 = 0;
  Integer StartHeight1 = 0;
};

// The rectangle of a window of outer Size dragged to Cursor: the grab point
// keeps its proportional place, so a window that changes shape stays under
// the cursor. A window 1 pixel wide (or high) was grabbed at offset 0 along
// that axis.
TRect ppTBDragRectangleFor(TPoint Cursor, const TppTBDragGrab& Grab, TSize Size);

// Whether the cursor is near enough to a dock (DockRect: its screen
// rectangle) for the drag to target it. DragRect is the drag rectangle the
// window would have there.
bool ppTBIsNearDock(TPoint Cursor, const TppTBDragGrab& Grab, const TRect& DockRect, bool Vertical,
                    const TRect& DragRect);

// A dock's rows as a drag sees them: each entry holds the row's thickness in
// the low 16 bits, plus ppTBRowHoldsFullSize when a FullSize window sits in
// the row.
inline constexpr Integer ppTBRowHoldsFullSize = 0x10000;
// The row a drop at a cross position (relative to the dock's rectangle)
// goes to: a row index; OwnRow tells whether a new row is to be made before
// that index (or at the end, when the answer is the row count) instead of
// joining the row.
Integer ppTBRowFromCrossPosition(const std::vector<Integer>& Rows, Integer Position, bool DraggedFullSize,
                                 bool& OwnRow);

// A floating drag rectangle pushed back so that at least FloatingBorder + 4
// pixels of it stay inside the work area on each axis, and its top is not
// above WorkArea.Top - TopFrame + 4 (TopFrame: the floating top frame, border
// plus caption).
TRect ppTBKeepFloatingDragRectOnScreen(const TRect& R, const TRect& WorkArea, TSize FloatingBorder,
                                       Integer TopFrame);

// ---- geometry of the sizing loop ------------------------------------------------------

// Limits of a sizing run in outer (floating parent) pixels; 0 maximum = none.
struct TppTBSizeLimits {
  Integer MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};
// The rectangle while sizing by a handle: Start with the handle's edges
// moved by the cursor's travel Delta, then the limits enforced by moving the
// same edges back.
TRect ppTBSizingRectFor(const TRect& Start, Integer SizeHandle, TPoint Delta, const TppTBSizeLimits& Limits);
