#pragma once
// Platform-internal: the Qt side of the window layer. The frameless widget
// that hosts an own window, the handle table, and the hooks between the
// message queue and the window objects.
#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

// The original input of a message that came from the window system for a
// foreign widget; delivered to it once.
struct TMsgPayload {
  std::unique_ptr<QEvent> Event;
  QPointer<QWidget> Widget;
  std::atomic<bool> Delivered{false};
  // A WM_CHAR made from a foreign key press: the press typed it already.
  bool CharOfForeignKey = false;
  // Key messages: the character the key types (0: none).
  char32_t Char = 0;
};

class THostWidget;

struct TWindow::Host {
  QPointer<THostWidget> Widget;
  TCreateParams Params;
  QRegion Invalid;            // client-area part invalidated through the layer
  bool EraseNeeded = false;   // an invalidation asked for WM_ERASEBKGND
  // An invalidation through the layer came after the overlay was set: it is
  // painted (WM_PAINT) even while the overlay shows.
  bool RealInvalid = false;
  bool OverlaySet = false;
  TWindowOverlay Overlay;
  bool HasRegion = false;
  TRegion Region;
  // The window's pixels, non-client area included; paint handlers draw into
  // it and the widget shows it.
  QImage Surface;
  bool NcInvalid = true;       // the frame must be painted again
  bool InPaint = false;        // the widget's paint event runs
};

// The frameless widget of an own window.
class THostWidget : public QWidget {
 public:
  THostWidget(TWindow* window, QWidget* parent, Qt::WindowFlags flags);
  // A host deleted with its parent widget (a form freed before the window)
  // destroys the window's handle, as a parent window's end ends its children.
  ~THostWidget() override;
  TWindow* Window() const { return window_; }
  void Detach() { window_ = nullptr; }
  // Inside one of the widget's own event handlers: it must not be deleted now.
  int Busy = 0;
  // Paints as the widget's paint event does (for event filters that take
  // the paint event before the widget).
  void PaintNow(QPaintEvent* e) { paintEvent(e); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  TWindow* window_;
};

namespace wm::internal {

// ---- handle table ----
struct THandleInfo {
  TWindow* Window = nullptr;  // own window, else nullptr
  QWidget* Widget = nullptr;  // host or foreign widget (nullptr for message-only windows)
  bool Foreign = false;
  std::thread::id Thread;
};
// Looks a live handle up (thread-safe).
bool LookupHandle(TWndHandle h, THandleInfo& info);
TWndHandle RegisterOwnWindow(TWindow* window);
// The handle of a widget: its own window's for hosts, else a foreign handle
// made on demand (0 for nullptr).
TWndHandle HandleOfWidget(QWidget* widget);
// The widget behind a handle (host or foreign), nullptr for none.
QWidget* WidgetOfHandle(TWndHandle h);
// Forgets a handle after telling the observers of destruction; messages for
// it are dropped (queued ones when the queue reaches them).
void UnregisterHandle(TWndHandle h);
// The table alone: records a host widget; removes a handle.
void SetHostWidget(TWndHandle h, QWidget* widget);
void ForgetHandle(TWndHandle h);
// The own windows of the calling thread, oldest first.
std::vector<TWindow*> OwnWindowsOfThread();
// The nearest host widget at or above w; nullptr when none.
THostWidget* HostOf(QWidget* w);

// Shows text as the tooltip of widget at the screen point, kept while the
// pointer stays inside area (widget coordinates); empty text hides it.
void ShowToolTip(QWidget* widget, QPoint globalPos, const std::string& text, const QRect& area);
// Asks an own window for its hint (CM_HINTSHOW) on a tooltip event of its
// widget and shows the answer; False when the window leaves it unanswered.
bool AnswerToolTip(TWindow* window, QWidget* widget, const QHelpEvent& e);

// ---- queue hooks used by the window objects ----
// Installs the application event filter and the dispatcher of queued
// messages (idempotent; GUI thread).
void EnsureInstalled();
// The tracked input state (for messages made by the layer).
TShiftState CurrentShift();
// Whether a key message asks the focused window for its context menu: the
// menu key released, or Shift+F10 pressed. That window then gets
// WM_CONTEXTMENU at (-1, -1), as the keyboard has no point to give.
inline bool IsContextMenuKey(Cardinal msg, Word key, TShiftState shift) {
  if (msg == WM_KEYUP) return key == VK_APPS;
  return msg == WM_SYSKEYDOWN && key == VK_F10 && shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
         !shift.Contains(ssAlt);
}
void NoteCursorPos(TPoint p);
// Calls the observers of window procedure calls.
void NotifyWndProcCall(TWndHandle h, Cardinal msg, TWParam wp, TLParam lp, bool sent);
// A window became hidden or destroyed: capture, timers and tracking let go.
void WindowGone(TWndHandle h, bool destroyed);
// Gives the X pointer grab to the right window after the capture or the
// visibility of a window changed.
void UpdateGrab();
// A widget's native window was made again (Qt's setParent): a pointer grab it
// held is taken again.
void RenewGrab(QWidget* widget);
// The window showing a desktop DC (never a window of the layer's own).
bool IsDesktopOverlay(const QWidget* w);
// The deepest visible window under a screen point, as wm::WindowFromPoint
// finds it, passing over the windows given and over everything inside them
// (a window that answered its hit test with HTTRANSPARENT lets the point
// through to what lies beneath it).
TWndHandle WindowBeneath(TPoint pt, const std::vector<TWndHandle>& passedOver, bool includeDisabled = true);
// The z-order of own top-level windows (front = top).
void RaiseTopLevel(TWndHandle h);
void RemoveTopLevel(TWndHandle h);
std::vector<TWndHandle> TopLevelOrder();
// Marker type of input made by the injection API.
inline constexpr QEvent::Type kDesktopInputEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A1);
// A mouse event for no widget (over empty screen), from the injection API.
class TDesktopMouseEvent : public QEvent {
 public:
  TDesktopMouseEvent(QEvent::Type kind, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers mods, int wheelDelta)
      : QEvent(kDesktopInputEvent), Kind(kind), Global(global), Button(button), Buttons(buttons), Mods(mods),
        WheelDelta(wheelDelta) {}
  QEvent::Type Kind;
  QPointF Global;
  Qt::MouseButton Button;
  Qt::MouseButtons Buttons;
  Qt::KeyboardModifiers Mods;
  int WheelDelta;
};
// Makes the calling thread's queue (and, on the GUI thread, the event filter).
void EnsureThreadQueue();
// Handles the window system's pending events as a queue call does (input for
// foreign widgets is queued, the queue is not dispatched).
void RunFlush();
// The object that receives desktop input and wake-up events.
QObject* DesktopObject();
// A mouse event made by the injection API (a double click is a press that
// counts as the second of a double click).
class TInjectedMouseEvent : public QMouseEvent {
 public:
  using QMouseEvent::QMouseEvent;
  bool Double = false;
  TInjectedMouseEvent* clone() const override { return new TInjectedMouseEvent(*this); }
};
// Injected input waiting in the window system's queue: when it is handled,
// the event goes to the widget under its point (mouse) or with the focus
// (keys) as the window system would send it then.
inline constexpr QEvent::Type kInjectedInputEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A2);
class TInjectedInput : public QEvent {
 public:
  explicit TInjectedInput(std::function<void()> deliver) : QEvent(kInjectedInputEvent), Deliver(std::move(deliver)) {}
  std::function<void()> Deliver;
};


}  // namespace wm::internal
