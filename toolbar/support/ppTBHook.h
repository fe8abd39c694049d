#pragma once
// The thread hook manager of the toolbar framework. Instead of every
// component watching the thread's messages on its own, the unit keeps one
// observer of each needed kind on the GUI thread, reference-counted, and fans
// the events out to the registered client procedures by event kind:
//   heAppActivation    WM_ACTIVATEAPP sent to a window of the thread
//   heWindowMoved      WM_WINDOWPOSCHANGED sent to a window of the thread
//   heWindowDestroying a window of the thread is about to be destroyed
//   heMessageFetched   the thread retrieved a message (WParam: whether it is
//                      being removed; LParam: the address of its TMsg)
// Everything runs on the GUI thread; there is no locking.
#include "platform/core/Types.h"
#include "platform/rtti/TypeInfo.h"
#include "platform/window/Messages.h"

FOLIAN_ENUM(TppTBHookEvent, heAppActivation, heWindowMoved, heWindowDestroying, heMessageFetched)
using TppTBHookEvents = TSet<TppTBHookEvent>;

// A client: called with the event kind, the window concerned (none for
// heMessageFetched) and the event's two parameters.
using TppTBHookClient = void (*)(TppTBHookEvent Kind, TWndHandle Wnd, TWParam WParam, TLParam LParam);

// The observer kinds behind the events: sent messages (kinds 0 and 1),
// window destruction (kind 2) and message retrieval (kind 3).
enum TppTBHookType { htCallWndProc, htCBT, htGetMessage };

// Registers the procedure for the kinds. A procedure registered again only
// has its count raised (its kinds stay as first registered). Unless
// DesignTime, each observer the kinds need gets one more reference and is
// installed when it was not.
void ppAddHookClient(TppTBHookClient Proc, TppTBHookEvents Kinds, bool DesignTime);
// Removes one registration of the procedure (the record goes at count 0) and
// releases one reference on each observer of its kinds (never below 0; the
// observer is removed at 0). An unknown procedure is ignored.
void ppRemoveHookClient(TppTBHookClient Proc);

// State queries for diagnostics and tests: the reference count of an
// observer kind, whether it is installed, and the number of client records.
Integer ppHookRefCount(TppTBHookType Type);
bool ppHookInstalled(TppTBHookType Type);
Integer ppHookClientCount();
