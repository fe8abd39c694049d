#pragma once
// Small shared routines of the toolbar and menu framework: caption text
// helpers (ampersands, accelerators, hint suffixes), integer helpers, list
// helpers, the system settings that shape menu behaviour, monitor geometry,
// mouse-leave tracking, vertical text, WM_PRINT support, message-queue
// helpers and the drag-outline drawer. Apart from cached lookups the unit
// keeps no state.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Lists.h"
#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/TypeInfo.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Region.h"

class TWindow;

// ---- caption text -----------------------------------------------------------------
// Captions are UTF-8. An ampersand marks the next character as the
// accelerator; a doubled ampersand stands for a literal one. Multi-byte
// characters never contain the ampersand byte, so they pass through whole.

// Drops each single ampersand; a doubled one becomes one ampersand.
std::string ppRemoveAmpersands(std::string_view text);
// Doubles every ampersand, so the text shows as it stands.
std::string ppDoubleAmpersands(std::string_view text);
// Removes one trailing ":" (text of at least 2 characters) or one trailing
// "..." (text of at least 4 characters): "Open..." -> "Open", ":" stays.
std::string ppTrimHintSuffix(std::string_view text);
// The character (code point) after the last single ampersand; 0 when there is
// none ("&&" is a literal ampersand, a trailing "&" marks nothing).
char32_t ppAccelCharOf(std::string_view caption);
// The upper-case form of a letter of any script when it is one code point,
// else the character itself: accelerators match without case.
char32_t ppFoldAccelChar(char32_t c);

// ---- integer helpers --------------------------------------------------------------

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero; -1 when c is 0 or the result does not fit.
Integer ppMulDiv(Integer a, Integer b, Integer c);
// a div b, moved one step away from zero when the division is not exact:
// (7, 3) -> 3, (-7, 3) -> -3, (6, 3) -> 2. A zero divisor raises EDivByZero,
// a quotient that does not fit (MinInt, -1) raises EIntOverflow.
Integer ppDivAwayFromZero(Integer a, Integer b);
inline Integer ppMinInt(Integer a, Integer b) { return a < b ? a : b; }
// Bound methods are the same when both their code and their object are.
inline bool ppSameMethod(const TMethod& m1, const TMethod& m2) {
  return m1.Code == m2.Code && m1.Data == m2.Data;
}

// ---- lists ------------------------------------------------------------------------
// Lists created on demand: absent (nullptr) while empty.

// Creates the list when absent; appends the item (or inserts it at index 0)
// unless it is already there. Answers whether it was added.
bool ppListAppendCreate(std::unique_ptr<TList>& list, void* item);
bool ppListPrependCreate(std::unique_ptr<TList>& list, void* item);
// Removes the item; frees the list when it becomes empty. An absent list or
// item is left alone.
void ppListRemoveFree(std::unique_ptr<TList>& list, void* item);

// Answers < 0 when item1 sorts before item2, 0 when equal, > 0 after.
using TppListSortCompare = Integer (*)(void* item1, void* item2, void* extra);
// Quicksort with the middle element as pivot (Hoare partition); items that
// compare equal keep no defined order. Lists of 0 or 1 items are untouched;
// an absent list is ignored.
void ppQuickSortList(TList* list, TppListSortCompare compare, void* extra);

// ---- system settings ----------------------------------------------------------------
// Read from the window layer's settings table (SystemSettings), which is
// filled from the window system once and fixed by tests.

// The delay before a submenu opens, in milliseconds: the system's answer,
// else the stored setting (ppReadMenuShowDelay); never below 0.
Integer ppMenuShowDelay();
// The stored "MenuShowDelay" setting: 400 when the setting or its value does
// not exist; 0 when the value is not a text, is longer than 31 characters or
// is not an integer; else that integer.
Integer ppReadMenuShowDelay();
// This platform counts as a system with flat menus, drop shadows and
// keyboard cues: True.
bool ppIsNT51OrLater();
// Whether the system draws menus flat.
bool ppFlatMenusEnabled();
// Whether accelerator underlines are always shown: True unless the system
// answers that keyboard cues are hidden.
bool ppAccelUnderlinesShown();
// Whether a sound is assigned to the event ("MenuPopup", "MenuCommand").
bool ppSoundEventActive(const std::string& eventName);
// The keyboard layout's default code page; 0 when it is unknown, not a
// number or not a code page this platform knows.
Integer ppKeyboardCodePage();
// Whether the thread has an active window.
bool ppThreadHasActiveWindow();

// ---- monitors -----------------------------------------------------------------------
// A monitor rectangle is the whole monitor or, with WorkArea, the part free
// of panels.

bool ppHasSeveralMonitors();
// The monitor queries are always available here: True.
bool ppBindMonitorFunctions();
TRect ppGetPrimaryMonitorRect(bool WorkArea);
// The monitor nearest to the rectangle / the point (the primary one while
// there is only one).
TRect ppMonitorRectForRect(const TRect& R, bool WorkArea);
TRect ppMonitorRectForPoint(const TPoint& P, bool WorkArea);

// ---- mouse tracking -----------------------------------------------------------------

// Mouse-leave tracking is always available here: True.
bool ppBindTrackMouseEvent();
// Asks for WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) when the
// pointer leaves the window; flags TME_LEAVE, TME_NONCLIENT, TME_CANCEL of
// MessageQueue.h. False for a dead or foreign window.
bool ppBeginMouseTracking(TWndHandle Wnd, Cardinal Flags);

// ---- text ---------------------------------------------------------------------------

// The text height (ascent + descent) of the canvas's font.
Integer ppMeasureTextHeight(TCanvas& DC);
// The width of the text in the canvas's font, ampersands removed first when
// asked.
Integer ppMeasureTextWidth(TCanvas& DC, const std::string& Text, bool StripAmpersands);

// Vertical text runs downwards with the glyph tops to the right.
inline constexpr Integer ppVerticalEscapement = 2700;
// A copy of the DC's font for vertical text, selected with the escapement
// ppVerticalEscapement (TppSelectVerticalFont does both): "MS Sans Serif"
// and "Microsoft Sans Serif" become "Arial", and a face of at most 30
// characters whose vertical variant ("@" + face) is installed takes it.
std::unique_ptr<TFont> ppCreateVerticalFont(TCanvas& DC);
// Selects a vertical copy of the DC's font (escapement 2700) for the
// object's lifetime; the old font and escapement come back after.
class TppSelectVerticalFont {
 public:
  explicit TppSelectVerticalFont(TDC& dc);
  ~TppSelectVerticalFont();
  TppSelectVerticalFont(const TppSelectVerticalFont&) = delete;
  TppSelectVerticalFont& operator=(const TppSelectVerticalFont&) = delete;

 private:
  TDC& dc_;
  std::unique_ptr<TFont> old_;
  Integer oldEscapement_;
};
// Draws the text turned for a vertical toolbar into the rectangle with the
// DrawText flags DT_CENTER (centred along the height), DT_END_ELLIPSIS,
// DT_NOPREFIX, DT_HIDEPREFIX and DT_NOCLIP; centred across the width.
void ppDrawVerticalText(TDC& DC, const std::string& Text, const TRect& R, Cardinal Format);

// ---- painting and messages ----------------------------------------------------------

// Paints a window's non-client area into a DC in window coordinates.
using TppNCPainter = std::function<void(TWndHandle Wnd, TDC& DC, TLParam AppData)>;
// Answers WM_PRINT (WParam: the TDC*, LParam: the PRF_ flags) with a
// non-client painter of the window's own: non-client area, background and
// client area, children and owned windows as the flags say. Result 1.
void ppAnswerWMPrint(TWndHandle Wnd, TMessage& Message, const TppNCPainter& Painter, TLParam AppData);
// Answers WM_PRINTCLIENT by painting the window into the message's DC as a
// WM_PAINT carrying that DC does (DC state saved and restored).
void ppPaintIntoPrintClientDC(TWindow* Control, TMessage& Message);
// Clips a window DC (window coordinates) to a non-client update region given
// in screen coordinates (nullptr: leaves the DC alone); to the window
// rectangle when the region cannot be selected.
void ppSelectNCClipRegion(TWndHandle Wnd, TDC& DC, const TRegion* Region);
// Paints every window of the thread that waits for painting.
void ppFlushPaintMessages();
// Removes the waiting messages first..last of the thread (a WM_QUIT found on
// the way stays posted).
void ppDiscardMessages(Cardinal First, Cardinal Last);
inline TRegion ppEmptyRegion() { return TRegion(); }
// Moves the drag outline of docking: inverts, with a checkerboard pattern,
// only the pixels in exactly one of the two frames (new rectangle minus its
// inside shrunk by NewSize, old likewise; nullptr: no frame), so the old
// frame disappears and the new one appears without flicker where they
// overlap. Rectangles in the DC's logical coordinates.
void ppInvertDragOutline(TDC& DC, const TRect* NewRect, const TRect* OldRect, TSize NewSize, TSize OldSize);
