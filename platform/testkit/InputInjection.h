#pragma once
// Input for tests, delivered as if it came from the window system: it goes
// through the same event filter as real input, so it reaches the message
// queue (for own windows and, inside queue loops, for ordinary controls) or
// the control directly (ordinary controls outside loops). Injected input is
// handed to the window system's event queue, so it may be injected before a
// blocking loop starts or from a timer while it runs, and arrives in order.
// The pointer position and the button and key state the layer tracks follow
// the injected input (each message carries the state of its moment).
#include "platform/window/Messages.h"

namespace wm::inject {

enum TMouseAction { maMove, maPress, maRelease, maDoubleClick, maWheel };

// A mouse event at a screen point, for the window under it (own or foreign;
// none over empty screen: then only the capture window gets it). button:
// mbLeft, mbRight or mbMiddle (ignored for moves and wheel). shift: the
// keyboard modifiers held (ssShift, ssCtrl, ssAlt); the buttons held are
// tracked from the injected presses and releases. wheelDelta: for maWheel.
void Mouse(TMouseAction action, TPoint screenPt, TMouseButton button = mbLeft, TShiftState shift = {},
           Integer wheelDelta = 0);
// Convenience: move to the point, press and release the button there.
void Click(TPoint screenPt, TMouseButton button = mbLeft, TShiftState shift = {});

// A key press or release for the window with the focus (the focused control,
// else the active own window). key: a virtual key (VK_RETURN, 'A' for the A
// key); ch: the character it types (0 for none; by default derived from key
// and Shift for letters, digits, space, Enter, Tab, Escape and Backspace).
// keypad: the key lies on the numeric keypad.
void KeyDown(Word key, TShiftState shift = {}, char32_t ch = 0xFFFFFFFF, bool keypad = false);
void KeyUp(Word key, TShiftState shift = {}, bool keypad = false);
// KeyDown then KeyUp.
void Key(Word key, TShiftState shift = {}, char32_t ch = 0xFFFFFFFF);

// Lets the injected input reach the layer (runs the window system's pending
// events, without dispatching the queue's messages).
void Flush();

}  // namespace wm::inject
