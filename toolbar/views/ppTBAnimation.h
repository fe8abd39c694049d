#pragma once
// The show animation of popup windows. The popup's painting is captured once
// (WM_PRINT) into an off-screen bitmap; a worker thread paces the steps and
// notifies the window, which shows the snapshot through its animation overlay
// on the GUI thread: faded in by a constant alpha (where translucent windows
// work) or slid in from the side of its opener by a growing window region.
// At most one animation runs in the process.
#include "platform/graphics/Graphics.h"
#include "platform/window/Messages.h"

// Messages to the animated window: a step or the end (LParam = the serial
// number of the animation), and the animation has finished (no parameters).
inline constexpr Cardinal WM_TB_ANIMATIONSTEP = 0x955;
inline constexpr Cardinal WM_TB_ANIMATIONDONE = 0x956;

// Slide direction bits: 1 leftwards (the content enters from the right),
// 2 rightwards, 4 downwards, 8 upwards.
// Starts the show animation of a hidden window (stopping any other first)
// and makes the window visible showing nothing (slide) or the snapshot at a
// low alpha (fade). Fade is used only where translucent windows work; else
// the window slides in the given direction.
void ppBeginPopupAnimation(TWndHandle Wnd, Integer DurationMs, bool Fade, Integer Direction);
// Stops the running animation when it belongs to Wnd (NoWindow: any) and
// shows the final image; the window gets WM_TB_ANIMATIONDONE.
void ppHaltPopupAnimation(TWndHandle Wnd);
// The window's handler of WM_TB_ANIMATIONSTEP (on the GUI thread).
void ppPopupAnimationStep(const TMessage& Message);

// Whether an animation runs (for Wnd; NoWindow: any).
bool ppPopupAnimationRunning(TWndHandle Wnd = NoWindow);
// The slide direction the running animation of Wnd was started with (0 when
// none runs for it).
Integer ppPopupAnimationDirection(TWndHandle Wnd);

// Pure parts of the animation, for tests.
// The step (a multiple of 16) the worker has reached after `elapsed` ms of
// `duration`; -1 when the animation is over (raw progress below 0, a step
// above 240, or the time used up).
Integer ppAnimationStepAt(Integer ElapsedMs, Integer DurationMs);
// Where the snapshot lies at a step of a slide: (b, a) of the region
// (b, a, b + width, a + height).
TPoint ppSlideOffset(Integer Direction, Integer Width, Integer Height, Integer Step);

// Tests: makes starting the worker thread fail (the window then shows at once).
void ppTBFailAnimationThreadForTesting(bool Fail);
