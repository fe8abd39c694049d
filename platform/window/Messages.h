#pragma once
// Window messages: handles, the message record, message numbers and the
// packing of their parameters. System messages are numbered below 0x400,
// private messages of the layers above from WM_USER (0x400) up.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/gui/Controls.h"

// A window handle: never reused within a process; 0 is no window.
using TWndHandle = std::uint32_t;
inline constexpr TWndHandle NoWindow = 0;

using TWParam = std::uintptr_t;
using TLParam = std::intptr_t;
using TLResult = std::intptr_t;

// Platform-internal data of a message that came from the window system (the
// original input event, delivered once to a foreign widget on dispatch).
struct TMsgPayload;

// A message as the thread's queue hands it out.
struct TMsg {
  TWndHandle Wnd = NoWindow;  // the window it is for; 0: a message for the thread
  Cardinal Message = 0;
  TWParam WParam = 0;
  TLParam LParam = 0;
  Cardinal Time = 0;  // milliseconds of a monotonic clock when it was made
  TPoint Pt;          // the cursor position in screen coordinates when it was made
  // Keys and mouse buttons held when the message was made (ssShift, ssCtrl,
  // ssAlt, ssLeft, ssRight, ssMiddle). Code that handles a message asks this,
  // never the live state.
  TShiftState Shift;
  std::shared_ptr<TMsgPayload> Payload;
};

// A message as a window procedure receives it; the procedure sets Result.
struct TMessage {
  Cardinal Msg = 0;
  TWParam WParam = 0;
  TLParam LParam = 0;
  TLResult Result = 0;
};

// ---- message numbers ----
inline constexpr Cardinal WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                          WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                          WM_ENABLE = 0x000A, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                          WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C,
                          WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_WINDOWPOSCHANGING = 0x0046,
                          WM_WINDOWPOSCHANGED = 0x0047, WM_GETOBJECT = 0x003D, WM_KEYF1 = 0x004D,
                          WM_CONTEXTMENU = 0x007B, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084,
                          WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086, WM_NCMOUSEMOVE = 0x00A0,
                          WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
                          WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5, WM_NCRBUTTONDBLCLK = 0x00A6,
                          WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8, WM_NCMBUTTONDBLCLK = 0x00A9,
                          WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                          WM_DEADCHAR = 0x0103, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
                          WM_SYSCHAR = 0x0106, WM_SYSDEADCHAR = 0x0107, WM_KEYLAST = 0x0108,
                          WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_SYSTIMER = 0x0118,
                          WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                          WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                          WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                          WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
                          WM_MOUSELAST = 0x020A, WM_CAPTURECHANGED = 0x0215, WM_NCMOUSELEAVE = 0x02A2,
                          WM_MOUSELEAVE = 0x02A3, WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318,
                          WM_USER = 0x0400;

// ---- parameters ----
// Mouse messages (WM_MOUSEMOVE .. WM_MBUTTONDBLCLK): LParam = the point in the
// window's client coordinates (MakeLParam), WParam = the MK_ flags of the
// moment. WM_MOUSEWHEEL: WParam = the signed wheel delta (120 per notch),
// LParam = the point in screen coordinates. Non-client mouse messages
// (WM_NC...): WParam = the hit code, LParam = the point in screen
// coordinates. While a window holds the capture it receives every mouse
// message as a client message.
inline constexpr TWParam MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                         MK_MBUTTON = 0x10;

// Key messages: WParam = the virtual key (VK_...); LParam = key data:
// bits 0-15 repeat count, bits 16-23 scan code (0 here), KEYDATA_KEYPAD when
// the key lies on the numeric keypad, KEYDATA_ALTDOWN when Alt is held,
// KEYDATA_PREVDOWN when the key was already down, KEYDATA_UP on release.
// WM_CHAR / WM_SYSCHAR: WParam = the character's code point, LParam = the key
// data of the key that typed it.
inline constexpr TLParam KEYDATA_KEYPAD = 1 << 24, KEYDATA_ALTDOWN = 1 << 29, KEYDATA_PREVDOWN = 1 << 30,
                         KEYDATA_UP = TLParam(1) << 31;

// Virtual keys not named by the controls.
inline constexpr Word VK_LBUTTON = 1, VK_RBUTTON = 2, VK_MBUTTON = 4, VK_KANJI = 0x19, VK_APPS = 0x5D,
                      VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
                      VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F2 = 0x71, VK_F3 = 0x72,
                      VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78,
                      VK_F11 = 0x7A, VK_LSHIFT = 0xA0, VK_LCONTROL = 0xA2, VK_LMENU = 0xA4,
                      VK_PROCESSKEY = 0xE5;

// WM_ACTIVATE: WParam = WA_ACTIVE / WA_CLICKACTIVE / WA_INACTIVE, LParam = the
// other window's handle. WM_ACTIVATEAPP: WParam = 1 activated, 0 deactivated.
inline constexpr TWParam WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE answers.
inline constexpr TLResult MA_ACTIVATE = 1, MA_NOACTIVATE = 3;

// WM_SYSCOMMAND WParam values.
inline constexpr TWParam SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100;

// WM_NCHITTEST answers; 2000 and up are private codes of the layers above.
inline constexpr TLResult HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
                          HTSYSMENU = 3, HTMINBUTTON = 8, HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11,
                          HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16,
                          HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20;

// WM_NCCALCSIZE: LParam points to this record. On entry Rect is the window's
// rectangle (in its parent's client coordinates, screen for top-level
// windows); the window answers by shrinking it to its client rectangle.
struct TNCCalcSizeParams {
  TRect Rect;
};

// WM_PAINT, WM_ERASEBKGND, WM_PRINTCLIENT: WParam = a TDC* over the client
// area (origin at the client's top-left; for WM_PAINT clipped to the area
// being painted). WM_NCPAINT: WParam = a TDC* over the whole window (origin
// at the window's top-left, clipped to the update area outside the client
// area). WM_PRINT: WParam = a TDC* in window coordinates, LParam = PRF_ flags.
// The context is valid only during the call. WM_ERASEBKGND answers non-zero
// when it erased.
inline constexpr TLParam PRF_CHECKVISIBLE = 0x01, PRF_NONCLIENT = 0x02, PRF_CLIENT = 0x04,
                         PRF_ERASEBKGND = 0x08, PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

// WM_WINDOWPOSCHANGED: LParam points to this record (new geometry in the
// parent's client coordinates, screen for top-level windows).
struct TWindowPos {
  TWndHandle Wnd = NoWindow;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  Cardinal Flags = 0;
};

// WM_CAPTURECHANGED: LParam = the handle of the window that takes the capture
// (0 when it is released).

// WM_MOUSELEAVE / WM_NCMOUSELEAVE: no parameters.

// Hint request, sent when the pointer rests over a window: LParam points to
// a THintInfo. On entry CursorPos is the pointer in client coordinates,
// CursorRect the client rectangle and HintStr empty. A window that answers
// sets a non-zero Result and fills HintStr (empty: no hint) and CursorRect
// (client coordinates: the hint goes when the pointer leaves it); Result 0
// leaves the request unanswered.
inline constexpr Cardinal CM_HINTSHOW = 0xB030;
struct THintInfo {
  TPoint CursorPos;
  TRect CursorRect;
  std::string HintStr;
};

// ---- packing helpers ----
inline TLParam MakeLParam(Integer x, Integer y) {
  return static_cast<TLParam>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(y) << 16) |
                                                         (static_cast<std::uint32_t>(x) & 0xFFFF)));
}
// The signed point packed by MakeLParam.
inline TPoint PointFromLParam(TLParam lp) {
  auto v = static_cast<std::uint32_t>(lp);
  return TPoint{static_cast<std::int16_t>(v & 0xFFFF), static_cast<std::int16_t>(v >> 16)};
}
inline bool IsMouseMessage(Cardinal m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
inline bool IsNCMouseMessage(Cardinal m) { return m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK; }
inline bool IsKeyMessage(Cardinal m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
