// The application event filter that turns the window system's input into
// queued messages, the capture and the pointer grab, mouse-leave tracking,
// and the bookkeeping of own top-level windows.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/VirtualKeys.h"
#include "platform/internal/WindowQueue.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"

namespace wm::internal {

// ---- GUI-thread state ----
TWndHandle gCapture = NoWindow;
std::map<TWndHandle, TSubclassProc> gSubclass;
Qt::MouseButtons gButtons;
Qt::KeyboardModifiers gMods;
TPoint gMessagePos;
TShiftState gMessageShift;
int gBypass = 0;
Integer gNextObserverId = 1;
TDesktop* gDesktop = nullptr;
QTimer* gTimerWake = nullptr;

namespace {

QPointer<QWidget> gGrabWidget;  // the widget holding the X pointer grab
QPointer<QWidget> gGrabTop;     // its top-level window when it took the grab
bool gOverrideCursor = false;
std::map<TWndHandle, Cardinal> gLeaveTracking;
std::atomic<std::int64_t> gCursor{0};  // read by any thread
TCursor gCursorShape = crDefault;      // the shape last set by wm::SetCursor
Integer gBeeps = 0;
std::vector<TWndHandle> gTopLevels;  // front = top
QPoint gPolledPointer;  // where the pointer was when last asked
Qt::MouseButtons gPressSeen;  // buttons whose press on an own window came and was not released yet
// The last press on an own window, for telling double clicks.
struct {
  Cardinal Time = 0;
  std::uint64_t EventTime = 0;  // the window system's own time of the press, 0 when it gave none
  TWndHandle Wnd = NoWindow;
  Qt::MouseButton Button = Qt::NoButton;
  TPoint Pt;
  bool Valid = false;
} gLastPress;

std::int64_t PackPoint(TPoint p) {
  return (static_cast<std::int64_t>(p.X) << 32) | static_cast<std::uint32_t>(p.Y);
}
TPoint UnpackPoint(std::int64_t v) {
  return TPoint{static_cast<Integer>(v >> 32), static_cast<Integer>(static_cast<std::int32_t>(v & 0xFFFFFFFF))};
}

}  // namespace

// Whether input for a foreign widget goes through the queue now: inside
// queue calls, behind waiting messages (to keep the order), while a window
// holds the capture, and always for a subclassed window (so that its
// subclass procedure sees it).
bool QueueForeignInput(TThreadQueue& q, TWndHandle target) {
  if (q.Depth > 0 || gCapture != NoWindow) return true;
  if (target != NoWindow && gSubclass.count(target)) return true;
  return !QueueEmpty(q);
}

void CheckLeaveTracking(TWndHandle under, TPoint pt) {
  if (gLeaveTracking.empty()) return;
  for (auto it = gLeaveTracking.begin(); it != gLeaveTracking.end();) {
    const TWndHandle h = it->first;
    const Cardinal flags = it->second;
    bool inside = under == h;
    if (inside && !(flags & TME_NONCLIENT)) {
      const TPoint c = wm::ScreenToClient(h, pt);
      inside = PtInRect(wm::GetClientRect(h), c);
    }
    if (!inside) {
      wm::Post(h, (flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE);
      it = gLeaveTracking.erase(it);
    } else {
      ++it;
    }
  }
}

Cardinal ClientMouseMessage(QEvent::Type type, Qt::MouseButton b, bool dbl) {
  if (type == QEvent::MouseMove) return WM_MOUSEMOVE;
  const bool up = type == QEvent::MouseButtonRelease;
  Cardinal base = WM_LBUTTONDOWN;
  if (b == Qt::RightButton)
    base = WM_RBUTTONDOWN;
  else if (b == Qt::MiddleButton)
    base = WM_MBUTTONDOWN;
  return base + (up ? 1 : (dbl ? 2 : 0));
}

TPoint ToPoint(QPointF p) { return TPoint{static_cast<Integer>(std::floor(p.x())), static_cast<Integer>(std::floor(p.y()))}; }

void EnqueueMouse(TThreadQueue& q, TWndHandle rawTarget, Cardinal message, TPoint global, TWParam wheel,
                  std::shared_ptr<TMsgPayload> payload) {
  TEntry e;
  e.MouseInput = true;
  e.Msg.Wnd = rawTarget;
  e.Msg.Message = message;
  e.Msg.WParam = wheel;
  e.Msg.Time = NowMs();
  e.Msg.Pt = global;
  e.Msg.Shift = ShiftOf(gMods, gButtons);
  e.Msg.Payload = std::move(payload);
  if (message == WM_MOUSEMOVE && !e.Msg.Payload) {
    // Coalesce with a waiting move of the same window and state.
    std::lock_guard lock(q.Mutex);
    if (!q.Incoming.empty()) {
      TEntry& last = q.Incoming.back();
      if (last.MouseInput && last.Msg.Message == WM_MOUSEMOVE && last.Msg.Wnd == rawTarget &&
          last.Msg.Shift == e.Msg.Shift && !last.Msg.Payload) {
        last.Msg.Pt = global;
        last.Msg.Time = e.Msg.Time;
        return;
      }
    } else if (!q.Local.empty()) {
      TEntry& last = q.Local.back();
      if (last.MouseInput && last.Msg.Message == WM_MOUSEMOVE && last.Msg.Wnd == rawTarget &&
          last.Msg.Shift == e.Msg.Shift && !last.Msg.Payload) {
        last.Msg.Pt = global;
        last.Msg.Time = e.Msg.Time;
        return;
      }
    }
  }
  Append(q, std::move(e));
}

char32_t CharOfKey(const QKeyEvent* k, Word vk) {
  const QString text = k->text();
  if (!text.isEmpty()) {
    const char32_t c = text.toUcs4().value(0);
    if (c != 0 && c != 0x7F) return c;
  }
  switch (vk) {
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    default: break;
  }
  if ((k->modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  return 0;
}

bool HandleKey(TThreadQueue& q, QWidget* target, QKeyEvent* k) {
  const bool press = k->type() == QEvent::KeyPress;
  gMods = k->modifiers();
  bool keypad = false;
  Word vk = keymap::QtKeyToVirtualKey(k->key(), keypad);
  if (k->modifiers() & Qt::KeypadModifier) {
    keypad = true;
    if (vk >= '0' && vk <= '9') vk = static_cast<Word>(VK_NUMPAD0 + (vk - '0'));
  }
  if (press) {
    if (vk == VK_SHIFT) gMods |= Qt::ShiftModifier;
    if (vk == VK_CONTROL) gMods |= Qt::ControlModifier;
    if (vk == VK_MENU) gMods |= Qt::AltModifier;
  } else {
    if (vk == VK_SHIFT) gMods &= ~Qt::ShiftModifier;
    if (vk == VK_CONTROL) gMods &= ~Qt::ControlModifier;
    if (vk == VK_MENU) gMods &= ~Qt::AltModifier;
  }
  const bool alt = (k->modifiers() & Qt::AltModifier) || vk == VK_MENU;
  const bool sys = alt || vk == VK_F10;
  Cardinal message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  TLParam data = 1;
  if (keypad || (k->modifiers() & Qt::KeypadModifier)) data |= KEYDATA_KEYPAD;
  if (alt) data |= KEYDATA_ALTDOWN;
  if (k->isAutoRepeat() || !press) data |= KEYDATA_PREVDOWN;
  if (!press) data |= KEYDATA_UP;

  TWndHandle wnd = NoWindow;
  auto payload = std::make_shared<TMsgPayload>();
  payload->Char = press ? CharOfKey(k, vk) : 0;
  THostWidget* host = target ? dynamic_cast<THostWidget*>(target) : nullptr;
  const bool foreign = target && !host;
  if (host) {
    if (!host->Window()) return true;
    wnd = host->Window()->Handle();
  } else if (foreign) {
    wnd = HandleOfWidget(target);
  } else {
    wnd = wm::GetActiveWindow();
  }
  TMsg m;
  m.Wnd = wnd;
  m.Message = message;
  m.WParam = vk;
  m.LParam = data;
  m.Time = NowMs();
  m.Pt = wm::GetCursorPos();
  m.Shift = ShiftOf(gMods, gButtons);
  if (foreign) {
    if (!QueueForeignInput(q, wnd)) {
      NotifyFetch(q, true, m);
      return m.Message == WM_NULL;  // an observer swallowed it
    }
    payload->Event.reset(k->clone());
    payload->Widget = target;
  }
  m.Payload = std::move(payload);
  TEntry e;
  e.Msg = std::move(m);
  Append(q, std::move(e));
  return true;
}

bool HandleMouse(TThreadQueue& q, QWidget* target, QMouseEvent* me) {
  const TPoint global = ToPoint(me->globalPosition());
  gButtons = me->buttons();
  gMods = me->modifiers();
  NoteCursorPos(global);
  THostWidget* host = target ? dynamic_cast<THostWidget*>(target) : nullptr;
  const bool injected = dynamic_cast<TInjectedMouseEvent*>(me) != nullptr;
  const bool injectedDouble = injected && static_cast<TInjectedMouseEvent*>(me)->Double;
  TWndHandle raw = NoWindow;
  if (host) {
    if (!host->Window()) return true;
    raw = host->Window()->Handle();
  } else if (target) {
    raw = HandleOfWidget(target);
  }
  CheckLeaveTracking(raw, global);

  bool dbl = false;
  QEvent::Type type = me->type();
  if (type == QEvent::MouseButtonDblClick) {
    if (host && !injectedDouble) {
      // Some platforms send the second press of a double click as a press
      // followed by this event, others (X11) as this event alone: only then
      // is it the press, classified below like any other.
      if (gPressSeen & me->button()) return true;
    } else {
      dbl = true;
    }
    type = QEvent::MouseButtonPress;
  }
  if (host && type == QEvent::MouseButtonPress) gPressSeen |= me->button();
  if (type == QEvent::MouseButtonRelease) gPressSeen &= ~me->button();
  if (host && type == QEvent::MouseButtonPress && !injected) {
    // The gap between the presses is measured on the window system's clock
    // when both presses carry its time: that is when the user pressed, not
    // when a busy program got round to the event. Presses without it (made
    // up inside the program) fall back on the time they arrive.
    const Cardinal now = NowMs();
    const std::uint64_t eventTime = me->timestamp();
    const TSystemSettings& s = SystemSettings();
    const std::uint64_t gap = eventTime != 0 && gLastPress.EventTime != 0 && eventTime >= gLastPress.EventTime
                                  ? eventTime - gLastPress.EventTime
                                  : static_cast<std::uint64_t>(static_cast<Cardinal>(now - gLastPress.Time));
    dbl = gLastPress.Valid && gLastPress.Wnd == raw && gLastPress.Button == me->button() &&
          gap <= static_cast<std::uint64_t>(s.DoubleClickTime) &&
          std::abs(global.X - gLastPress.Pt.X) <= 2 && std::abs(global.Y - gLastPress.Pt.Y) <= 2;
    gLastPress.Valid = !dbl;
    gLastPress.Time = now;
    gLastPress.EventTime = eventTime;
    gLastPress.Wnd = raw;
    gLastPress.Button = me->button();
    gLastPress.Pt = global;
  }
  if (host && dbl) {
    TWindow* w = host->Window();
    if (w->HostData() && !w->HostData()->Params.DoubleClicks) dbl = false;
  }
  const Cardinal message = ClientMouseMessage(type, me->button(), dbl);
  if (host) {
    EnqueueMouse(q, raw, message, global, 0, nullptr);
    return true;
  }
  if (!target) {
    EnqueueMouse(q, NoWindow, message, global, 0, nullptr);
    return true;
  }
  if (!QueueForeignInput(q, raw)) {
    TEntry e;
    e.Msg.Wnd = raw;
    e.Msg.Message = message;
    e.Msg.Pt = global;
    e.Msg.Time = NowMs();
    e.Msg.Shift = ShiftOf(gMods, gButtons);
    TMsg m;
    if (!ResolveMouse(e, m)) return false;
    NotifyFetch(q, true, m);
    return m.Message == WM_NULL;
  }
  auto payload = std::make_shared<TMsgPayload>();
  payload->Event.reset(me->clone());
  payload->Widget = target;
  EnqueueMouse(q, raw, message, global, 0, std::move(payload));
  return true;
}

bool HandleWheel(TThreadQueue& q, QWidget* target, QWheelEvent* we) {
  const TPoint global = ToPoint(we->globalPosition());
  gButtons = we->buttons();
  gMods = we->modifiers();
  NoteCursorPos(global);
  THostWidget* host = target ? dynamic_cast<THostWidget*>(target) : nullptr;
  TWndHandle raw = NoWindow;
  if (host) {
    if (!host->Window()) return true;
    raw = host->Window()->Handle();
  } else if (target) {
    raw = HandleOfWidget(target);
  }
  const auto delta = static_cast<TWParam>(static_cast<TLParam>(we->angleDelta().y()));
  std::shared_ptr<TMsgPayload> payload;
  if (target && !host) {
    if (!QueueForeignInput(q, raw)) return false;
    payload = std::make_shared<TMsgPayload>();
    payload->Event.reset(we->clone());
    payload->Widget = target;
  }
  EnqueueMouse(q, raw, WM_MOUSEWHEEL, global, delta, std::move(payload));
  return true;
}

void SendToTopLevels(Cardinal msg, TWParam wp, TLParam lp) {
  std::vector<TWndHandle> targets = gTopLevels;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !dynamic_cast<THostWidget*>(w) && !IsDesktopOverlay(w)) targets.push_back(HandleOfWidget(w));
  }
  for (TWndHandle h : targets) wm::Send(h, msg, wp, lp);
}

bool TDesktop::eventFilter(QObject* watched, QEvent* e) {
  if (gBypass > 0) return false;
  const QEvent::Type type = e->type();
  if (!watched->isWidgetType()) {
    if (watched == gDesktop) return false;  // its own event() handles it
    if (type == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
      const bool active =
          static_cast<QApplicationStateChangeEvent*>(e)->applicationState() == Qt::ApplicationActive;
      SendToTopLevels(WM_ACTIVATEAPP, active ? 1 : 0, 0);
    }
    return false;
  }
  auto* w = static_cast<QWidget*>(watched);
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return HandleMouse(MyQueue(), w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return HandleWheel(MyQueue(), w, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(MyQueue(), w, static_cast<QKeyEvent*>(e));
    case QEvent::ContextMenu: {
      // An own window's mouse comes through the queue: its right click asks
      // for the context menu there (WM_CONTEXTMENU), not a second time here.
      // So do the keys, for every window: the menu key's own request from
      // the window system is not a second one either.
      const auto reason = static_cast<QContextMenuEvent*>(e)->reason();
      if (reason == QContextMenuEvent::Keyboard) return e->spontaneous();
      return dynamic_cast<THostWidget*>(w) && reason == QContextMenuEvent::Mouse;
    }
    case QEvent::Leave:
      if (dynamic_cast<THostWidget*>(w)) {
        const TPoint p = wm::GetCursorPos();
        CheckLeaveTracking(wm::WindowFromPoint(p), p);
      }
      return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (auto* host = dynamic_cast<THostWidget*>(w); host && host->Window()) {
        const TWndHandle h = host->Window()->Handle();
        const bool on = type == QEvent::WindowActivate;
        wm::Send(h, WM_NCACTIVATE, on ? 1 : 0, 0);
        wm::Send(h, WM_ACTIVATE, on ? WA_ACTIVE : WA_INACTIVE, 0);
      }
      return false;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      // A form's window changed: observers of window procedure calls hear of
      // it as WM_WINDOWPOSCHANGED (showing, hiding, minimising and restoring
      // carry SWP_SHOWWINDOW, SWP_HIDEWINDOW and SWP_FRAMECHANGED).
      if (w->isWindow() && !dynamic_cast<THostWidget*>(w) && !IsDesktopOverlay(w)) {
        bool observed = false;
        for (const auto& o : MyQueue().Observers) observed = observed || static_cast<bool>(o.WndProc);
        if (observed) {
          TWindowPos pos;
          pos.Wnd = HandleOfWidget(w);
          const QRect g = w->frameGeometry();
          pos.X = g.x();
          pos.Y = g.y();
          pos.Width = g.width();
          pos.Height = g.height();
          pos.Flags = type == QEvent::Show   ? SWP_SHOWWINDOW
                      : type == QEvent::Hide ? SWP_HIDEWINDOW
                      : type == QEvent::WindowStateChange ? SWP_FRAMECHANGED
                                                          : 0;
          wm::Send(pos.Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<TLParam>(&pos));
        }
      }
      return false;
    default:
      return false;
  }
}

bool TDesktop::event(QEvent* e) {
  if (e->type() == kWakeEvent) {
    TThreadQueue& q = MyQueue();
    q.WakePosted = false;
    Pump();
    return true;
  }
  if (e->type() == kInjectedInputEvent) {
    static_cast<TInjectedInput*>(e)->Deliver();
    return true;
  }
  if (e->type() == kDesktopInputEvent) {
    auto* d = static_cast<TDesktopMouseEvent*>(e);
    TThreadQueue& q = MyQueue();
    gButtons = d->Buttons;
    gMods = d->Mods;
    const TPoint global = ToPoint(d->Global);
    NoteCursorPos(global);
    CheckLeaveTracking(NoWindow, global);
    if (d->Kind == QEvent::Wheel) {
      EnqueueMouse(q, NoWindow, WM_MOUSEWHEEL, global, static_cast<TWParam>(static_cast<TLParam>(d->WheelDelta)),
                   nullptr);
    } else {
      const bool dbl = d->Kind == QEvent::MouseButtonDblClick;
      const QEvent::Type t = dbl ? QEvent::MouseButtonPress : d->Kind;
      EnqueueMouse(q, NoWindow, ClientMouseMessage(t, d->Button, dbl), global, 0, nullptr);
    }
    return true;
  }
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    return HandleKey(MyQueue(), nullptr, static_cast<QKeyEvent*>(e));
  }
  return QObject::event(e);
}

// While a window holds the capture, moves over other programs' windows and
// the desktop reach nobody through the window system: the pointer is asked.
void PollPointer(TThreadQueue& q) {
  // Only a pointer that moved since it was last asked counts: the position
  // the layer knows may come from injected input, which the pointer does not
  // follow.
  const QPoint p = QCursor::pos();
  if (p == gPolledPointer) return;
  gPolledPointer = p;
  const TPoint pt{p.x(), p.y()};
  if (pt == GetCursorPos()) return;
  NoteCursorPos(pt);
  EnqueueMouse(q, WindowFromPoint(pt), WM_MOUSEMOVE, pt, 0, nullptr);
}

void EnsureInstalled() {
  if (gDesktop) return;
  EnsureGuiSystem();
  if (!IsGuiThread()) return;
  gDesktop = new TDesktop;
  QCoreApplication::instance()->installEventFilter(gDesktop);
  gTimerWake = new QTimer(gDesktop);
  gTimerWake->setSingleShot(true);
  QObject::connect(gTimerWake, &QTimer::timeout, []() {
    if (MyQueue().Depth == 0) Pump();
  });
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed, []() {
    gDesktop = nullptr;
    gTimerWake = nullptr;
  });
  MyQueue();
}

void EnsureThreadQueue() { MyQueue(); }

QObject* DesktopObject() {
  EnsureInstalled();
  return gDesktop;
}

TShiftState CurrentShift() { return ShiftOf(gMods, gButtons); }

void NoteCursorPos(TPoint p) { gCursor.store(PackPoint(p)); }

void WindowGone(TWndHandle h, bool destroyed) {
  gLeaveTracking.erase(h);
  if (destroyed) {
    if (gCapture == h) wm::ReleaseCapture();
    gSubclass.erase(h);
    TThreadQueue& q = MyQueue();
    q.Timers.erase(std::remove_if(q.Timers.begin(), q.Timers.end(), [h](const TTimerRec& t) { return t.Wnd == h; }),
                   q.Timers.end());
    RemoveTopLevel(h);
  }
  UpdateGrab();
}

// On X11, while a window holds the capture, one visible own window holds the
// pointer grab: the capture window itself when it is visible, else the top
// own top-level window (the capture window of a context menu is hidden).
// Input it so receives for points outside it is addressed again when fetched.
void UpdateGrab() {
  if (!QCoreApplication::instance() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QWidget* want = nullptr;
  if (gCapture != NoWindow) {
    QWidget* w = WidgetOfHandle(gCapture);
    if (w && w->isVisible()) {
      want = w;
    } else {
      for (TWndHandle h : gTopLevels) {
        QWidget* t = WidgetOfHandle(h);
        if (t && t->isVisible()) {
          want = t;
          break;
        }
      }
    }
  }
  // Qt lets a grab go when the widget hides or moves to another window (a
  // re-parent makes its native window again, a smooth drag hides the old
  // top-level): a grab that is no longer Qt's or whose window changed is
  // taken again.
  if (want == gGrabWidget.data() &&
      (!want || (QWidget::mouseGrabber() == want && want->window() == gGrabTop.data())))
    return;
  if (gGrabWidget && QWidget::mouseGrabber() == gGrabWidget.data()) gGrabWidget->releaseMouse();
  gGrabWidget = want;
  gGrabTop = want ? want->window() : nullptr;
  if (want) want->grabMouse();
}

void RenewGrab(QWidget* widget) {
  if (!widget || widget != gGrabWidget.data()) return;
  if (QWidget::mouseGrabber() == widget) widget->releaseMouse();
  gGrabWidget = nullptr;
  UpdateGrab();
}

void UnregisterHandle(TWndHandle h) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return;
  if (info.Thread == std::this_thread::get_id()) {
    TThreadQueue& q = MyQueue();
    const auto snapshot = q.Observers;
    for (const auto& o : snapshot) {
      if (!o.Destroy) continue;
      const bool still = std::any_of(q.Observers.begin(), q.Observers.end(),
                                     [&](const TObserverRec& r) { return r.Id == o.Id; });
      if (still) o.Destroy(h);
    }
    WindowGone(h, true);
  }
  ForgetHandle(h);
  // Queued messages for it are dropped when they are reached (IsWindow).
}

void RaiseTopLevel(TWndHandle h) {
  RemoveTopLevel(h);
  TWindow* w = TWindow::FromHandle(h);
  const bool topmost = w && w->HostData() && w->HostData()->Params.Topmost;
  auto it = gTopLevels.begin();
  if (!topmost) {
    while (it != gTopLevels.end()) {
      TWindow* o = TWindow::FromHandle(*it);
      if (!(o && o->HostData() && o->HostData()->Params.Topmost)) break;
      ++it;
    }
  }
  gTopLevels.insert(it, h);
}

void RemoveTopLevel(TWndHandle h) { gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), h), gTopLevels.end()); }

std::vector<TWndHandle> TopLevelOrder() { return gTopLevels; }

void RunFlush() {
  TThreadQueue& q = MyQueue();
  TDepthScope depth(q);
  HandleWindowSystemEvents(q);
}

}  // namespace wm::internal

namespace wm {
using namespace internal;

TWndHandle SetCapture(TWndHandle h) {
  const TWndHandle old = gCapture;
  TWindow* w = TWindow::FromHandle(h);
  if (!w || h == old) return old;
  gCapture = h;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) gPolledPointer = QCursor::pos();
  UpdateGrab();
  if (old != NoWindow) Send(old, WM_CAPTURECHANGED, 0, static_cast<TLParam>(h));
  return old;
}

TWndHandle GetCapture() {
  if (gCapture != NoWindow && !IsWindow(gCapture)) gCapture = NoWindow;
  return gCapture;
}

void ReleaseCapture() {
  const TWndHandle old = gCapture;
  if (old == NoWindow) return;
  gCapture = NoWindow;
  UpdateGrab();
  if (gOverrideCursor) {
    QGuiApplication::restoreOverrideCursor();
    gOverrideCursor = false;
  }
  Send(old, WM_CAPTURECHANGED, 0, 0);
}

bool TrackMouseLeave(TWndHandle h, Cardinal flags) {
  if (!TWindow::FromHandle(h)) return false;
  if (flags & TME_CANCEL) {
    gLeaveTracking.erase(h);
    return true;
  }
  gLeaveTracking[h] = flags & TME_NONCLIENT;
  const TPoint p = GetCursorPos();
  CheckLeaveTracking(WindowFromPoint(p), p);
  return true;
}

void SubclassWindow(TWndHandle h, TSubclassProc proc) {
  if (!IsWindow(h)) return;
  if (proc)
    gSubclass[h] = std::move(proc);
  else
    gSubclass.erase(h);
}

void UnsubclassWindow(TWndHandle h) { gSubclass.erase(h); }

TPoint GetCursorPos() { return UnpackPoint(gCursor.load()); }

void MessageBeep() {
  ++gBeeps;
  if (QCoreApplication::instance() && QGuiApplication::platformName() != QLatin1String("offscreen"))
    QApplication::beep();
}
Integer BeepCount() { return gBeeps; }

TCursor GetCursor() { return gCursorShape; }

void SetCursor(TCursor cursor) {
  gCursorShape = cursor;
  const Qt::CursorShape shape = CursorShapeOf(cursor == crDefault ? crArrow : cursor);
  if (gCapture != NoWindow) {
    if (gOverrideCursor)
      QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
      QGuiApplication::setOverrideCursor(QCursor(shape));
    gOverrideCursor = true;
    return;
  }
  if (QWidget* w = WidgetOfHandle(WindowFromPoint(GetCursorPos())); w && HostOf(w)) {
    if (cursor == crDefault)
      w->unsetCursor();
    else
      w->setCursor(QCursor(shape));
  }
}

}  // namespace wm

// The key map names the window layer's extra keys by number.
static_assert(keymap::kApps == VK_APPS && keymap::kKanji == VK_KANJI && keymap::kNumpad0 == VK_NUMPAD0 &&
              keymap::kMultiply == VK_MULTIPLY && keymap::kAdd == VK_ADD && keymap::kSubtract == VK_SUBTRACT &&
              keymap::kDecimal == VK_DECIMAL && keymap::kDivide == VK_DIVIDE && keymap::kLShift == VK_LSHIFT &&
              keymap::kLControl == VK_LCONTROL && keymap::kLMenu == VK_LMENU);
