#pragma once
// The thread's message queue. One application event filter turns the window
// system's input into queued messages: input for own windows always; input for
// ordinary controls (foreign windows) while a queue call (Peek, Get, Wait)
// runs, while earlier messages are still queued (so the order is kept), while
// a window holds the capture, and always for a subclassed control; else it
// goes to the control directly. Outside queue loops, queued messages are
// dispatched by the application's own event loop, so nothing waits for a
// loop to pick it up.
//
// Mouse messages are addressed when they are fetched: to the capture window
// when one holds the capture (as client messages in its coordinates), else to
// the window under the pointer, classified by its hit test (client or
// non-client message). A message peeked while a window held the capture and
// fetched after the capture was released so goes to the window under it.
//
// Messages for a destroyed window are dropped. Timer messages and mouse-move
// messages coalesce: at most one of each is waiting per timer and per window.
#include <functional>

#include "platform/window/Messages.h"

namespace wm {

// ---- sending and posting ----
// Calls h's window procedure now and answers its result (0 for a dead handle).
// GUI thread only (raises EWindowError from another thread).
TLResult Send(TWndHandle h, Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);
// From h's own thread: as Send. From any other thread: queues the message for
// h's thread and returns at once, never waiting for that thread; the queue
// delivers it to the window procedure before any posted message, inside the
// next Peek/Get/Wait or by the application's event loop (loops never see it).
// False for a dead handle.
bool SendNotify(TWndHandle h, Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);
// Appends a message to the queue of h's thread (any thread may post). False
// for a dead handle. h = 0 posts a thread message to the calling thread.
bool Post(TWndHandle h, Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);
// Posts WM_QUIT (WParam = exitCode) to the calling thread: Get answers False
// when it fetches it.
void PostQuit(Integer exitCode = 0);

// ---- fetching ----
enum TPeekFlags : Cardinal { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };
// Looks for the first message for wnd (0: any window and thread messages)
// whose number lies in first..last (both 0: any). Handles the window system's
// pending events and sent notifications first, without waiting. Answers False
// when none waits; with PM_REMOVE the message leaves the queue, else it stays
// (a later Peek or Get returns it again). Timer messages are made only when no
// other matching message waits. Observers of fetched messages see it. With
// PM_NOYIELD the window system's events and sent notifications are not
// handled first: a PM_REMOVE | PM_NOYIELD peek right after a PM_NOREMOVE peek
// with the same filter answers the same message.
bool Peek(TMsg& msg, TWndHandle wnd = NoWindow, Cardinal first = 0, Cardinal last = 0,
          Cardinal flags = PM_NOREMOVE);
// Waits for and removes the next matching message; False for WM_QUIT.
bool Get(TMsg& msg, TWndHandle wnd = NoWindow, Cardinal first = 0, Cardinal last = 0);
// Blocks until a message arrives that was not in the queue at the last Peek
// or Get, a timer falls due, or a sent notification was handled (they are
// handled while it waits). Returns at once when that happened already.
void Wait();
// Like Wait but gives up after timeoutMs; answers whether something arrived.
bool WaitFor(Integer timeoutMs);
// For WM_KEYDOWN / WM_SYSKEYDOWN of a key that types a character: puts the
// WM_CHAR / WM_SYSCHAR in front of the queue and answers True. For a foreign
// window the character was typed by the key press itself; its WM_CHAR reaches
// only the subclass procedure (SubclassWindow), never the control again.
bool Translate(const TMsg& msg);
// Delivers a fetched message: to the window procedure of an own window (a
// WM_TIMER with a timer function calls the function), or, for a foreign
// window, its subclass procedure and then the original input to the control
// (once only, however often the message is dispatched). Answers the result.
TLResult Dispatch(const TMsg& msg);
// Removes every waiting message of the range (WM_QUIT found on the way is
// posted again); answers how many were removed.
Integer Discard(Cardinal first, Cardinal last);
// Number of messages waiting for this thread (sent notifications excluded).
Integer QueueLength();

// ---- capture ----
// h receives all mouse input of the thread (client messages, its
// coordinates), wherever the pointer is. Logical: works for hidden windows
// too. On X11, while a window holds the capture, a visible own window also
// grabs the pointer (the capture window when visible, else the top own
// top-level window), and queue waits ask the pointer for moves over other
// programs' windows. Input the grab brings to an own window for a point
// outside it goes, once the capture is released, to the window under the
// point. The window losing the capture gets WM_CAPTURECHANGED (LParam = h).
// Only own windows take the capture (a foreign handle changes nothing).
// Answers the previous capture window.
TWndHandle SetCapture(TWndHandle h);
TWndHandle GetCapture();
void ReleaseCapture();

// ---- timers ----
// Starts or restarts timer id of window h: WM_TIMER (WParam = id) every
// intervalMs (at least 1). With a function, Dispatch calls it instead of
// the window procedure. Answers id (0 for a dead handle).
using TTimerProc = std::function<void(TWndHandle h, Cardinal id)>;
Cardinal SetTimer(TWndHandle h, Cardinal id, Cardinal intervalMs, TTimerProc proc = nullptr);
bool KillTimer(TWndHandle h, Cardinal id);

// ---- mouse leave ----
inline constexpr Cardinal TME_LEAVE = 0x02, TME_NONCLIENT = 0x10, TME_CANCEL = 0x80000000;
// Posts WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) once when the
// pointer leaves h's client area (whole window with TME_NONCLIENT), at once
// when it is not over it now. TME_CANCEL stops tracking. False for a dead
// or foreign handle.
bool TrackMouseLeave(TWndHandle h, Cardinal flags);

// ---- foreign windows ----
// A subclass procedure of a foreign window: sees every message sent or
// dispatched to it before the control gets the input; answering True
// swallows the message (the control never gets it). One procedure per window
// (a new one replaces the old); it goes with the window.
using TSubclassProc = std::function<bool(TMessage& message)>;
void SubclassWindow(TWndHandle h, TSubclassProc proc);
void UnsubclassWindow(TWndHandle h);

// ---- observers (hooks) ----
// Window procedure calls: every message sent (Sent True) or dispatched to a
// window of the thread, before the procedure runs; also the system's sent
// notifications of foreign top-level windows (WM_ACTIVATEAPP, moves as
// WM_WINDOWPOSCHANGED).
struct TWndProcCall {
  TWndHandle Wnd;
  Cardinal Message;
  TWParam WParam;
  TLParam LParam;
  bool Sent;
};
using TWndProcObserver = std::function<void(const TWndProcCall&)>;
// A window of the thread is about to be destroyed.
using TDestroyObserver = std::function<void(TWndHandle h)>;
// A message was fetched (Get; Peek with removed = whether PM_REMOVE was given),
// and foreign input that passes to its control outside queue loops. The
// observer may change the message; WM_NULL makes it do nothing.
using TFetchObserver = std::function<void(bool removed, TMsg& msg)>;
// Each returns an id for RemoveObserver. Observers are per thread and called
// in registration order; one removed during a call is not called afterwards.
Integer AddWndProcObserver(TWndProcObserver observer);
Integer AddDestroyObserver(TDestroyObserver observer);
Integer AddFetchObserver(TFetchObserver observer);
void RemoveObserver(Integer id);

}  // namespace wm
