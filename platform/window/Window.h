#pragma once
// Window objects with integer handles. A TWindow is a window of our own: it
// has a window procedure (WndProc), computes and paints its non-client area,
// classifies input by hit testing and is painted in the order non-client,
// erase, client. Visible windows are hosted by frameless widgets of the
// window system: top-level popups and tool windows, or child windows placed
// inside another TWindow or inside an ordinary control (a form, a panel).
// Message-only windows have no widget and are never shown.
//
// Painting: each own window keeps its pixels in a surface. WM_NCPAINT,
// WM_ERASEBKGND and WM_PAINT draw into it when the layer has something
// invalid (Invalidate, InvalidateRect, a new size, the first show); the
// window system's exposes only show the surface again. So a window's paint
// handler runs for real invalidations only, and DCs over the surface
// (wm::GetDC) may draw at any time.
//
// Ordinary controls (forms, buttons, edits) are "foreign" windows: they get a
// handle on demand (HandleOfControl), their input is seen by the message queue
// as messages for that handle, and dispatching such a message delivers the
// original input to the control exactly once.
//
// All window operations run on the GUI thread, except Post and SendNotify
// (MessageQueue.h), which any thread may call.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/rtti/Component.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Region.h"

class TWindow;

FOLIAN_DECLARE_EXCEPTION(EWindowError, Exception)

// What kind of window a TWindow creates.
enum TWindowKind {
  wkMessageOnly,  // no widget; receives messages only
  wkPopup,        // a top-level frameless window (menus, tool windows)
  wkChild,        // a child of ParentWindow or, when that is 0, of ParentControl
};

// Filled by TWindow::CreateParams before the handle is made.
struct TCreateParams {
  TWindowKind Kind = wkChild;
  TWndHandle ParentWindow = NoWindow;  // wkChild: the framework parent window
  TWinControl* ParentControl = nullptr;  // wkChild without ParentWindow: the control holding it
  // Bounds: in the parent's client coordinates, screen for popups.
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  bool Visible = false;
  bool Topmost = false;      // wkPopup: stays above ordinary windows
  bool ToolWindow = false;   // wkPopup: no task-bar entry
  bool NoActivate = true;    // wkPopup: showing or clicking it does not take the focus
  bool DoubleClicks = true;  // a second press within the double-click time is a ..DBLCLK message
  bool DropShadow = false;   // a hint only; the window system may ignore it
  // wkPopup: a tool window the window manager stacks above its owner
  // (ParentWindow's top-level window) instead of a popup that bypasses it;
  // with NoActivate showing it does not activate it, but a click may (the
  // window hears WM_ACTIVATE), so that controls inside it can take the focus.
  bool Managed = false;
  std::string Caption;
};

// SetWindowPos flags.
inline constexpr Cardinal SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                          SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
                          SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080, SWP_NOOWNERZORDER = 0x0200,
                          SWP_ASYNCWINDOWPOS = 0x4000;
// SetWindowPos z-order targets (besides a window handle: placed below it).
inline constexpr TWndHandle HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = 0xFFFFFFFF,
                            HWND_NOTOPMOST = 0xFFFFFFFE;

// The animation overlay of a window: while set, the window's widget shows
// Image (a snapshot of the window, usually taken with WM_PRINT) at Offset in
// window coordinates with the constant Alpha (0..255), instead of painting
// itself; no WM_NCPAINT, WM_ERASEBKGND or WM_PAINT is sent for exposes or
// for painting that was pending when the overlay was set. Only an
// invalidation through this layer made after that (Invalidate...) sends
// WM_PAINT. Alpha below 255 makes the window translucent where the platform
// can (SystemSettings().LayeredWindows); else it shows the image opaque.
struct TWindowOverlay {
  const TBitmap* Image = nullptr;  // not owned; must live while the overlay is set
  TPoint Offset;
  Integer Alpha = 255;
};

class TWindow : public TComponent {
  FOLIAN_CLASS(TWindow, TComponent)

 public:
  explicit TWindow(TComponent* owner);
  // Destroys the handle (WM_DESTROY first); queued messages for it are dropped.
  // Free destroys it in Destroying, while the whole object still exists, so
  // the derived window procedure sees WM_DESTROY; a derived class that is
  // deleted directly should call DestroyHandle in its own destructor.
  ~TWindow() override;
  void Destroying() override;

  // The handle, created on first use (CreateParams, then the widget, then
  // WM_NCCALCSIZE, WM_CREATE and CreateWnd).
  TWndHandle Handle();
  bool HandleAllocated() const { return handle_ != NoWindow; }
  void HandleNeeded() { Handle(); }
  // Destroys the handle now (DestroyWnd, WM_DESTROY, observers of window
  // destruction); a later Handle() makes a new one with a new number.
  void DestroyHandle();

  // The window procedure: called for every message sent or dispatched to the
  // window. The base calls DefaultHandler.
  virtual void WndProc(TMessage& message);
  // Whether the window system's tooltips may ask the window for its hint
  // (CM_HINTSHOW) where the pointer rests: a window that answers False shows
  // no tooltip there now. Every window may, unless it says otherwise.
  virtual bool HintsAtPointer() { return true; }
  // The default handling of every message (DefWindowProc): WM_NCCALCSIZE
  // keeps the whole window as client area, WM_NCHITTEST answers HTCLIENT
  // inside the window, WM_ERASEBKGND fills the client area with Color
  // (answering 1), WM_PAINT calls Paint, WM_PRINT prints non-client area,
  // background and client area as its flags say, WM_PRINTCLIENT calls Paint,
  // WM_MOUSEACTIVATE answers MA_NOACTIVATE for NoActivate popups,
  // WM_RBUTTONUP sends WM_CONTEXTMENU (the window, the screen point), the
  // menu key's WM_KEYUP and Shift+F10's WM_SYSKEYDOWN send it at (-1, -1),
  // WM_CONTEXTMENU goes on to a child window's parent (or to the control it
  // lies in, as OnContextPopup), others 0. A window that answers
  // WM_NCHITTEST with HTTRANSPARENT gets no mouse input: it goes to the
  // window beneath.
  void DefaultHandler(TMessage& message);
  // Calls the window procedure with a message now (also before the handle
  // exists); observers of window procedure calls see it once there is one.
  TLResult Perform(Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);

  // ---- geometry ----
  // Bounds in the parent's client coordinates (screen for popups).
  TRect BoundsRect() const;
  void SetBounds(Integer left, Integer top, Integer width, Integer height);
  Integer Left() const { return BoundsRect().Left; }
  Integer Top() const { return BoundsRect().Top; }
  Integer Width() const { return BoundsRect().Width(); }
  Integer Height() const { return BoundsRect().Height(); }
  // The client rectangle relative to the window's top-left corner, as the
  // last WM_NCCALCSIZE answered.
  TRect ClientRectInWindow() const { return clientInWindow_; }
  // (0, 0, client width, client height).
  TRect ClientRect() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Asks the window again for its client rectangle (WM_NCCALCSIZE) and
  // repaints the frame, as SetWindowPos with SWP_FRAMECHANGED does; a new
  // client size sends WM_SIZE.
  void RecalcNonClient();
  // Moves the window to another parent keeping its handle, pixels, capture,
  // timers and mouse-leave tracking: wkChild windows go into parentWindow's
  // client area or, when that is 0, into parentControl (neither: the window
  // is parked and shows nothing until it gets a parent); for wkPopup windows
  // parentWindow is the owner. The bounds stay (in the new parent's client
  // coordinates), the frame is asked again (WM_NCCALCSIZE) and a visible
  // window shows again at once.
  void SetParentWindow(TWndHandle parentWindow, TWinControl* parentControl);

  // ---- visibility and state ----
  bool Visible() const { return visible_; }
  // Shows or hides the window without activating it.
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // Whether the window's widget may take the keyboard focus (a popup that
  // runs an edit box lets it while the edit session runs).
  void SetAcceptsFocus(bool v);
  bool AcceptsFocus() const { return acceptsFocus_; }

  // ---- painting ----
  // Marks the rectangle (client coordinates; nullptr: the whole client area)
  // for painting; Erase asks for WM_ERASEBKGND before WM_PAINT.
  void Invalidate(const TRect* rect = nullptr, bool erase = true);
  // Drops pending painting of the rectangle (nullptr: all of it).
  void Validate(const TRect* rect = nullptr);
  // Paints what is invalid now (non-client, erase, client).
  void Update();
  // Invalidate + Update, including the non-client area.
  void Repaint();
  // The window shape in window coordinates; nullptr removes the shape.
  void SetWindowRegion(const TRegion* region);
  // Sets or moves the animation overlay and shows it at once (a visible
  // window repaints before this returns); nullptr removes it, and what was
  // pending is painted as usual.
  void SetOverlay(const TWindowOverlay* overlay);
  bool HasOverlay() const { return hasOverlay_; }

  // The window as the layers see it through its handle (nullptr for a
  // foreign or destroyed handle).
  static TWindow* FromHandle(TWndHandle h);

  // Platform-internal state of the host widget.
  struct Host;
  Host* HostData() const { return host_; }

 protected:
  // Fills the creation parameters; the base gives a hidden wkChild of size 0.
  virtual void CreateParams(TCreateParams& params);
  // After the handle exists and WM_CREATE ran.
  virtual void CreateWnd() {}
  // Before the handle goes (WM_DESTROY follows).
  virtual void DestroyWnd() {}
  // Paints the client area (WM_PAINT, WM_PRINTCLIENT); dc's origin is the
  // client's top-left.
  virtual void Paint(TDC& dc);

 private:
  friend struct TWindowAccess;
  TPoint ClientToScreen0() const;
  TWndHandle handle_ = NoWindow;
  Host* host_ = nullptr;
  TRect clientInWindow_;
  TRect bounds_;
  bool visible_ = false;
  bool enabled_ = true;
  bool acceptsFocus_ = false;
  bool hasOverlay_ = false;
  bool quietSize_ = false;  // RecalcNonClient leaves WM_SIZE to its caller
  TColor color_;
};

// A window whose messages go to a function; for hidden message windows
// (deferred actions, capture windows). Unhandled messages (Handler leaves
// Handled false or is empty) go to DefaultHandler.
class TMessageWindow : public TWindow {
  FOLIAN_CLASS(TMessageWindow, TWindow)

 public:
  explicit TMessageWindow(TComponent* owner = nullptr);
  std::function<void(TMessage& message, bool& handled)> OnMessage;
  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
};

namespace wm {

// ---- handles ----
// True while h is a live window (own or foreign).
bool IsWindow(TWndHandle h);
// The handle of an ordinary control's widget (created on demand; stays the
// same while the widget lives). 0 for nullptr or a control without a widget.
TWndHandle HandleOfControl(TControl* control);
// The control behind a foreign handle or the window of a windowed control
// (nullptr for other own windows and for widgets that are no platform
// control).
TControl* ControlOfHandle(TWndHandle h);
// Places an ordinary control's widget inside an own window (its parent
// window) at bounds in the window's client coordinates, and shows it.
// The control keeps its owner; it leaves the window again when freed.
void EmbedControl(TWinControl* control, TWndHandle parent, const TRect& bounds);

// ---- hierarchy and geometry (own and foreign windows) ----
TWndHandle GetParent(TWndHandle h);
// True when child lies below parent in the window tree (not parent itself).
bool IsChild(TWndHandle parent, TWndHandle child);
// Visible direct child windows of h, in z-order from the top.
std::vector<TWndHandle> ChildWindows(TWndHandle h);
// Visible top-level own windows whose owner (the parent given at creation) is h.
std::vector<TWndHandle> OwnedWindows(TWndHandle h);
bool IsWindowVisible(TWndHandle h);
bool IsWindowEnabled(TWndHandle h);
// Screen rectangle of the whole window; empty for message-only windows.
TRect GetWindowRect(TWndHandle h);
// (0, 0, client width, client height).
TRect GetClientRect(TWndHandle h);
TPoint ClientToScreen(TWndHandle h, TPoint p);
TPoint ScreenToClient(TWndHandle h, TPoint p);
// Moves, sizes, shows or hides (SWP_ flags). insertAfter: HWND_TOP,
// HWND_TOPMOST ... (ignored with SWP_NOZORDER).
void SetWindowPos(TWndHandle h, TWndHandle insertAfter, Integer x, Integer y, Integer cx, Integer cy,
                  Cardinal flags);
// The deepest visible window (own or foreign) under a screen point; with
// includeDisabled False a disabled window answers its nearest enabled parent
// instead. Topmost own popups come first. 0 over no window of the process.
TWndHandle WindowFromPoint(TPoint screenPt, bool includeDisabled = true);
// Invalidates (client coordinates, nullptr = all) / validates / paints now.
void InvalidateRect(TWndHandle h, const TRect* rect, bool erase);
void ValidateRect(TWndHandle h, const TRect* rect);
void UpdateWindow(TWndHandle h);
// Paints every window that has something invalid now (WM_PAINT handling of
// the whole thread).
void FlushPaints();
// A DC over an own window's surface: client coordinates (GetDC) or the whole
// window (GetWindowDC). What is drawn shows once the caller's code returns to
// the event loop. nullptr for foreign and message-only windows.
std::unique_ptr<TDC> GetDC(TWndHandle h);
std::unique_ptr<TDC> GetWindowDC(TWndHandle h);
// A DC over the whole screen in screen coordinates, for outlines drawn while
// dragging. While it lives a topmost window that takes no input shows a
// still picture of the screen taken when the DC was made, with what is drawn
// on the DC (shown within a few milliseconds, whenever the event loop or a
// queue call runs); other windows' changes do not show meanwhile. Raster
// operations are exact: an inversion drawn twice restores the pixels.
// Freeing the DC removes the picture. One at a time: nullptr while another
// lives, and outside the GUI thread.
std::unique_ptr<TDC> GetDesktopDC();

// ---- focus and activation ----
// The active top-level window of the thread (a form or an own window), 0 when
// the application is not active.
TWndHandle GetActiveWindow();
// The window with the keyboard focus, 0 when none.
TWndHandle GetFocus();
// Gives the keyboard focus to h (own windows only when they accept focus);
// answers the window that had it.
TWndHandle SetFocus(TWndHandle h);
// Whether the application owns the active window.
bool ThreadHasActiveWindow();

// ---- cursor ----
// The cursor shape over our windows while it is set (crDefault: the
// window's own). While a window holds the capture it applies everywhere.
void SetCursor(TCursor cursor);
// The last pointer position the layer saw (real or injected input), in
// screen coordinates. Any thread may call it.
TPoint GetCursorPos();
// The cursor position of the message last fetched from the queue.
TPoint GetMessagePos();
// The keys and buttons held (TMsg::Shift) of the message last fetched.
TShiftState GetMessageShift();
// The shape last given to SetCursor (crDefault when none was).
TCursor GetCursor();

// ---- misc ----
// The system's beep; tests read how many were given.
void MessageBeep();
Integer BeepCount();

}  // namespace wm
