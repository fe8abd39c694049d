#pragma once
// Controls and forms that are windows of the window layer. A TWindowedControl
// is an ordinary control (a parent places it, Align, Visible, Bounds, child
// controls such as edits, streaming) whose widget is the host of a window
// with a handle: wm:: functions work on it (Send, Post, Peek, capture,
// timers, TrackMouseLeave, GetDC), its messages reach the virtual WndProc,
// and it has a non-client area of its own (WM_NCCALCSIZE gives the client
// rectangle, WM_NCHITTEST classifies the pointer, private hit codes from 2000
// up pass through as the WParam of the non-client mouse messages, WM_NCPAINT
// paints the frame). A TWindowedForm is a form of the same kind: a frameless
// top-level tool window created without a resource that draws its own frame.
//
// The handle exists from construction until the object is freed; SetParent
// moves the window between forms, windowed controls and windowed forms
// keeping its handle, its pixels, capture, timers and mouse-leave tracking.
//
// Painting goes through the window: WM_NCPAINT, WM_ERASEBKGND (fills the
// client area with Color) and WM_PAINT (calls Paint(TDC&)) run when
// something was invalidated through Invalidate/InvalidateRect/RepaintWithFrame.
// Use this class's Invalidate, Repaint and Update (they hide the control's).
//
// Input: mouse and key messages arrive in WndProc; DefaultHandler turns
// client mouse messages into the control's MouseDown (WM_..DBLCLK adds
// ssDouble and calls DblClick), MouseMove, MouseUp (+ Click for a left
// press and release inside), key messages into KeyDown/KeyUp/KeyPress; a
// right button's release then asks for the context menu (WM_CONTEXTMENU),
// which goes to OnContextPopup and, unanswered, to the parent.
// Non-client mouse messages do nothing by default.
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Forms.h"
#include "platform/window/Window.h"

class TBridgeWindow;

class TWindowedControl : public TCustomControl {
  FOLIAN_CLASS(TWindowedControl, TCustomControl)

 public:
  explicit TWindowedControl(TComponent* owner);
  ~TWindowedControl() override;
  void Destroying() override;

  // ---- the window ----
  TWndHandle Handle() const;
  bool HandleAllocated() const;
  // The window-layer object behind the control (geometry, overlay, region).
  TWindow* Window() const;
  // The windowed control or form behind a handle (nullptr for others).
  static TControl* FromHandle(TWndHandle h);

  // The window procedure: every message sent or dispatched to the handle.
  // The base calls DefaultHandler.
  virtual void WndProc(TMessage& message);
  // The default handling: the control's input events (see above),
  // WM_NCHITTEST answers HTCLIENT in the client area and HTNOWHERE in the
  // frame, WM_SIZE aligns the children and calls Resize, the rest goes to
  // the window layer's default (TWindow::DefaultHandler).
  void DefaultHandler(TMessage& message);
  // Calls WndProc with a message now.
  TLResult Perform(Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);

  // ---- geometry ----
  // The client area as WM_NCCALCSIZE answered it.
  Integer GetClientWidth() const override;
  Integer GetClientHeight() const override;
  TRect ClientRectInWindow() const;
  // Client coordinates (the client area's top-left is 0, 0).
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Asks WM_NCCALCSIZE again and repaints the frame (SWP_FRAMECHANGED).
  void RefreshFrame();
  // Invalidates frame and client area (with erase) and paints them now.
  void RepaintWithFrame();
  // Client-area painting through the window (rect nullptr: all of it).
  void InvalidateRect(const TRect* rect, bool erase = true);
  void Invalidate() { InvalidateRect(nullptr, true); }
  void Update();
  void Repaint();

  // ---- the control side kept in step with the window ----
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  void SetParent(TWinControl* parent) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void SetColor(TColor v) override;

  // Whether Tab and Shift+Tab reach a control (or a control inside it).
  static bool InTabOrder(TControl* control);

 protected:
  // Tab and Shift+Tab pass a child control (and the controls inside it) by;
  // a click still focuses it. Putting it back restores what they had.
  void TakeOutOfTabOrder(TControl* child, bool out);
  // Paints the client area (WM_PAINT); dc's origin is the client's top-left.
  virtual void Paint(TDC& dc);
  // After a change of size (WM_SIZE), not while loading.
  virtual void Resize() {}
  // A child control was put into this control, or is being taken out
  // (still listed among the Controls; when it is being freed only its
  // TControl part is left).
  virtual void ChildInserted(TControl*) {}
  virtual void ChildRemoved(TControl*) {}
  // The pointer left the control (the window system's leave notice; it
  // needs no TrackMouseLeave).
  virtual void MouseLeft() {}
  // The tooltip is about to show at a client point. Answer True to decide it
  // here: text (empty: no tooltip) and the client rectangle within which it
  // stays. False (the default): the control's Hint shows as elsewhere.
  virtual bool HintShow(const TPoint&, TRect&, std::string&) { return false; }
  // The system's fonts or look changed: what is measured from them is
  // measured again.
  virtual void SystemMetricsChanged() {}
  // Whether a second press within the double-click time arrives as a
  // ..DBLCLK message (default True).
  void SetDoubleClicks(bool v);

 private:
  friend class TBridgeWindow;
  friend struct TWindowBridgeAccess;
  std::unique_ptr<TBridgeWindow> window_;
};

// A top-level tool window form without a resource: frameless for the window
// system (no task-bar entry, kept above its owner form, not activated by
// showing; its WM_MOUSEACTIVATE answers MA_NOACTIVATE, but under a window
// manager a click may still activate it: WM_ACTIVATE tells, and a handler may
// hand the activation back), its frame and caption are its own non-client
// area. Width and Height are the whole window, ClientWidth and
// ClientHeight what WM_NCCALCSIZE leaves. Show it with SetVisible (Show
// would activate it). Do not change its BorderStyle, BorderIcons or
// FormStyle: those would hand the window back to the window system's frame.
class TWindowedForm : public TCustomForm {
  FOLIAN_CLASS(TWindowedForm, TCustomForm)

 public:
  explicit TWindowedForm(TComponent* owner);
  ~TWindowedForm() override;
  void Destroying() override;

  TWndHandle Handle() const;
  bool HandleAllocated() const;
  TWindow* Window() const;

  virtual void WndProc(TMessage& message);
  // The default handling: client mouse and key messages as for
  // TWindowedControl, WM_SIZE aligns the children, WM_CLOSE closes the form
  // from its frame (OnCloseQuery, OnClose), WM_SHOWWINDOW runs OnShow /
  // OnHide, WM_ACTIVATE OnActivate / OnDeactivate; the rest goes to the
  // window layer's default.
  void DefaultHandler(TMessage& message);
  TLResult Perform(Cardinal msg, TWParam wParam = 0, TLParam lParam = 0);

  // The form the tool window belongs to: the window system keeps it above
  // that form's window (nullptr: no owner). Keeps handle and state.
  void SetOwnerForm(TCustomForm* form);
  TCustomForm* OwnerForm() const { return ownerForm_; }
  // Stays above every other window (default False).
  void SetTopmost(bool v);
  bool Topmost() const;

  Integer GetClientWidth() const override;
  void SetClientWidth(Integer v) override;
  Integer GetClientHeight() const override;
  void SetClientHeight(Integer v) override;
  TRect ClientRectInWindow() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  void RefreshFrame();
  void RepaintWithFrame();
  void InvalidateRect(const TRect* rect, bool erase = true);
  void Invalidate() { InvalidateRect(nullptr, true); }
  void Update();
  void Repaint();

  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void SetColor(TColor v) override;

 protected:
  virtual void Paint(TDC& dc);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TBridgeWindow;
  friend struct TWindowBridgeAccess;
  std::unique_ptr<TBridgeWindow> window_;
  TCustomForm* ownerForm_ = nullptr;
};

// ---- keyboard access to a form's menu ----
// The window layer's default key handling turns Alt+key, a lone Alt (press
// and release with nothing between) and F10 into the keyboard-menu command
// of the form that has the key: Alt+key first offers its character to the
// form's windowed controls as a mnemonic (CM_DIALOGCHAR, depth first, the
// first non-zero answer takes it); otherwise the form gets WM_SYSCOMMAND
// SC_KEYMENU (LParam the character, 0 for Alt and F10), and the form passes
// it on to the application's hooks as CM_APPSYSCOMMAND with the same WParam
// and LParam. Alt's press is also told to the form's windowed controls
// (CM_DIALOGKEY VK_MENU). This runs for keys of windowed controls and forms
// (their DefaultHandler) and of ordinary controls and forms (the key the
// application's loop delivers to them); keys taken by a loop of the queue
// (Peek without Dispatch) do not reach it.
namespace wm {

inline constexpr Cardinal CM_DIALOGKEY_MSG = 0xB006, CM_DIALOGCHAR_MSG = 0xB007, CM_APPSYSCOMMAND = 0xB017;

// A hook answers True when it took the message (its Result is the answer).
using TApplicationHook = std::function<bool(TMessage&)>;
// Adds a hook (last added asked last); answers an id for UnhookApplication.
Integer HookApplication(TApplicationHook hook);
void UnhookApplication(Integer id);
// Asks the hooks in turn until one takes the message; answers its Result
// (0 when none took it).
TLResult SendApplicationMessage(Cardinal msg, TWParam wParam, TLParam lParam);

namespace internal {
// The default for a key message of an ordinary control or form (or of no
// window) that the queue dispatches: answers True when the menu took it.
bool OrdinaryKeyDefault(const TMsg& msg);
}  // namespace internal

}  // namespace wm
