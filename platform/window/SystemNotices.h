#pragma once
// The system's change notices for windows that ask for them, and the
// screen's colour depth.
//
// A window registered here hears, in registration order:
//   WM_SYSCOLORCHANGE  the system colours changed (the colour table is read
//                      again before the notice);
//   WM_DISPLAYCHANGE   a screen was added or removed, or changed its size or
//                      depth;
//   WM_THEMECHANGED    the GUI style or the platform theme changed;
//   WM_ACTIVATEAPP     WParam 1: the application became active, 0: inactive.
// Message-only windows get them too (they get no other broadcast). Several
// window-system events of one kind in one pass of the event loop make one
// notice.
#include "platform/window/Messages.h"

inline constexpr Cardinal WM_SYSCOLORCHANGE = 0x0015, WM_DISPLAYCHANGE = 0x007E,
                          WM_THEMECHANGED = 0x031A;

namespace wm {

void AddSystemNoticeWindow(TWndHandle h);
void RemoveSystemNoticeWindow(TWndHandle h);
// Sends a notice to every registered window now (what the window system's
// events lead to; tests call it to act as the system).
void SendSystemNotice(Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);

// Bits per pixel times planes of the primary screen.
Integer ScreenColorBits();
// Fixes the answer (tests); 0 goes back to the real screen.
void SetScreenColorBits(Integer bits);

}  // namespace wm
