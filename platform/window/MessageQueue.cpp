// The thread's message queue: posting, sending, peeking, waiting, timers and
// observers, and the dispatcher that empties the queue when no queue loop runs.
#include "platform/window/MessageQueue.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's run-time annotations.
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

#include "platform/gui/Forms.h"
#include "platform/internal/WindowQueue.h"
#include "platform/window/WindowControl.h"

namespace wm::internal {

Cardinal NowMs() {
  static const Clock::time_point start = Clock::now();
  return static_cast<Cardinal>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::mutex gQueuesMutex;
std::unordered_map<std::thread::id, std::shared_ptr<TThreadQueue>>& Queues() {
  static auto* m = new std::unordered_map<std::thread::id, std::shared_ptr<TThreadQueue>>;
  return *m;
}

bool IsGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

TThreadQueue& QueueOf(std::thread::id id, bool create) {
  std::lock_guard lock(gQueuesMutex);
  auto& m = Queues();
  auto it = m.find(id);
  if (it != m.end()) return *it->second;
  if (!create) throw EWindowError("No message queue for the thread");
  auto q = std::make_shared<TThreadQueue>();
  m[id] = q;
  return *q;
}

TThreadQueue& MyQueue() {
  thread_local TThreadQueue* q = nullptr;
  if (!q) {
    q = &QueueOf(std::this_thread::get_id(), true);
    q->Gui = IsGuiThread();
    if (q->Gui) EnsureInstalled();
  }
  return *q;
}

// The GUI thread's wake-up event. It reaches that thread through Qt's event
// queue, whose locks ThreadSanitizer cannot see (Qt is not built with it):
// under it the event is made unobserved, so that reading it there is not
// taken for a race.
QEvent* NewWakeEvent() {
#if defined(__SANITIZE_THREAD__)
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  auto* e = new QEvent(kWakeEvent);
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  return e;
#else
  return new QEvent(kWakeEvent);
#endif
}

void WakeThread(TThreadQueue& q) {
  if (q.Gui) {
    if (!q.WakePosted.exchange(true) && gDesktop) QCoreApplication::postEvent(gDesktop, NewWakeEvent());
  } else {
    q.Cond.notify_all();
  }
}

void Append(TThreadQueue& q, TEntry e, bool front) {
  {
    std::lock_guard lock(q.Mutex);
    e.Serial = q.NextSerial++;
    if (front)
      q.Incoming.push_front(std::move(e));
    else
      q.Incoming.push_back(std::move(e));
  }
  WakeThread(q);
}

// Moves what other threads appended into the owner's list (owner thread).
void TakeIncoming(TThreadQueue& q) {
  std::lock_guard lock(q.Mutex);
  while (!q.Incoming.empty()) {
    q.Local.push_back(std::move(q.Incoming.front()));
    q.Incoming.pop_front();
  }
}

bool ProcessSentNotes(TThreadQueue& q) {
  bool any = false;
  for (;;) {
    TSentNote n;
    {
      std::lock_guard lock(q.Mutex);
      if (q.SentNotes.empty()) break;
      n = q.SentNotes.front();
      q.SentNotes.pop_front();
    }
    any = true;
    wm::Send(n.Wnd, n.Message, n.WParam, n.LParam);
  }
  return any;
}

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

TWParam MkFlags(const TShiftState& s) {
  TWParam f = 0;
  if (s.Contains(ssLeft)) f |= MK_LBUTTON;
  if (s.Contains(ssRight)) f |= MK_RBUTTON;
  if (s.Contains(ssMiddle)) f |= MK_MBUTTON;
  if (s.Contains(ssShift)) f |= MK_SHIFT;
  if (s.Contains(ssCtrl)) f |= MK_CONTROL;
  return f;
}

bool InRange(Cardinal m, Cardinal first, Cardinal last) {
  return (first == 0 && last == 0) || (m >= first && m <= last);
}

// Addresses a mouse entry: answers False when nobody can take it.
Qt::MouseButtons QtButtons(const TShiftState& s) {
  Qt::MouseButtons b;
  if (s.Contains(ssLeft)) b |= Qt::LeftButton;
  if (s.Contains(ssRight)) b |= Qt::RightButton;
  if (s.Contains(ssMiddle)) b |= Qt::MiddleButton;
  return b;
}

Qt::KeyboardModifiers QtModifiers(const TShiftState& s) {
  Qt::KeyboardModifiers m;
  if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (s.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

// The input event a foreign widget gets for a mouse message that the window
// system gave to another window (one of ours holding the pointer grab).
std::shared_ptr<TMsgPayload> MakeMousePayload(QWidget* widget, const TMsg& m, Cardinal client) {
  auto p = std::make_shared<TMsgPayload>();
  p->Widget = widget;
  const QPointF global(m.Pt.X, m.Pt.Y);
  const QPointF local = widget->mapFromGlobal(global);
  const Qt::MouseButtons buttons = QtButtons(m.Shift);
  const Qt::KeyboardModifiers mods = QtModifiers(m.Shift);
  if (client == WM_MOUSEWHEEL) {
    const int delta = static_cast<int>(static_cast<TLParam>(m.WParam));
    p->Event = std::make_unique<QWheelEvent>(local, global, QPoint(), QPoint(0, delta), buttons, mods,
                                             Qt::NoScrollPhase, false);
    return p;
  }
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  if (client != WM_MOUSEMOVE) {
    const Cardinal k = (client - WM_LBUTTONDOWN) % 3;  // down, up, double click
    const Cardinal b = (client - WM_LBUTTONDOWN) / 3;
    button = b == 0 ? Qt::LeftButton : (b == 1 ? Qt::RightButton : Qt::MiddleButton);
    type = k == 0 ? QEvent::MouseButtonPress : (k == 1 ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick);
  }
  p->Event = std::make_unique<QMouseEvent>(type, local, global, button, buttons, mods);
  return p;
}

// Addresses a mouse entry: answers False when nobody can take it. *made
// receives the input event a foreign widget needs when the window system gave
// the input to another window.
bool ResolveMouse(const TEntry& e, TMsg& out, std::shared_ptr<TMsgPayload>* made) {
  out = e.Msg;
  const Cardinal client = e.Msg.Message;
  if (gCapture != NoWindow && IsWindow(gCapture)) {
    out.Wnd = gCapture;
    if (client == WM_MOUSEWHEEL) {
      out.LParam = MakeLParam(e.Msg.Pt.X, e.Msg.Pt.Y);
    } else {
      const TPoint c = wm::ScreenToClient(gCapture, e.Msg.Pt);
      out.LParam = MakeLParam(c.X, c.Y);
      out.WParam = MkFlags(e.Msg.Shift);
    }
    return true;
  }
  TWndHandle target = e.Msg.Wnd;
  THandleInfo info;
  if (!LookupHandle(target, info)) return false;
  // The window the input is for, when another window got it from the
  // window system: its widget needs an event of its own.
  auto readdress = [&](TWndHandle to) {
    target = to;
    if (!LookupHandle(target, info)) return false;
    if (made) *made = !info.Window && info.Widget ? MakeMousePayload(info.Widget, e.Msg, client) : nullptr;
    return true;
  };
  if (info.Window && !PtInRect(wm::GetWindowRect(target), e.Msg.Pt)) {
    // One of our windows got input for a point outside it (it held the
    // pointer grab, or the press that began a drag): without a capture it
    // belongs to the window under the point.
    if (!readdress(wm::WindowFromPoint(e.Msg.Pt))) return false;
  }
  if (client == WM_MOUSEWHEEL) {
    out.Wnd = target;
    out.LParam = MakeLParam(e.Msg.Pt.X, e.Msg.Pt.Y);
    return true;
  }
  // A window that answers its hit test with HTTRANSPARENT (a shadow, the
  // margin of a button) lets the input through to the window beneath it.
  std::vector<TWndHandle> passedOver;
  while (info.Window) {
    const TLResult hit = wm::Send(target, WM_NCHITTEST, 0, MakeLParam(e.Msg.Pt.X, e.Msg.Pt.Y));
    if (!IsWindow(target)) return false;
    if (hit == HTTRANSPARENT && passedOver.size() < 64) {
      passedOver.push_back(target);
      if (!readdress(WindowBeneath(e.Msg.Pt, passedOver))) return false;
      continue;
    }
    if (hit != HTCLIENT) {
      out.Wnd = target;
      out.Message = client - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
      out.WParam = static_cast<TWParam>(hit);
      out.LParam = MakeLParam(e.Msg.Pt.X, e.Msg.Pt.Y);
      return true;
    }
    break;
  }
  out.Wnd = target;
  const TPoint c = wm::ScreenToClient(target, e.Msg.Pt);
  out.LParam = MakeLParam(c.X, c.Y);
  out.WParam = MkFlags(e.Msg.Shift);
  return true;
}

void NotifyFetch(TThreadQueue& q, bool removed, TMsg& msg) {
  if (q.Observers.empty()) return;
  const auto snapshot = q.Observers;
  for (const auto& o : snapshot) {
    if (!o.Fetch) continue;
    const bool still = std::any_of(q.Observers.begin(), q.Observers.end(),
                                   [&](const TObserverRec& r) { return r.Id == o.Id; });
    if (still) o.Fetch(removed, msg);
  }
}

// Looks through the queue without handling the window system's events.
bool PeekCore(TThreadQueue& q, TMsg& out, TWndHandle wnd, Cardinal first, Cardinal last, bool remove) {
  // The look counts from its start: a timer falling due while it runs stays
  // new to the next wait, which would otherwise turn until its deadline.
  const auto lookStart = Clock::now();
  TakeIncoming(q);
  bool found = false;
  for (std::size_t i = 0; i < q.Local.size();) {
    TMsg m;
    if (q.Local[i].MouseInput) {
      // Address it only when it can match: the answer to the hit test is
      // asked from the window, which may run code.
      const Cardinal client = q.Local[i].Msg.Message;
      const bool rangeFits = InRange(client, first, last) ||
                             (client != WM_MOUSEWHEEL && InRange(client - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), first, last));
      const bool wndFits = wnd == NoWindow || wnd == gCapture || wnd == q.Local[i].Msg.Wnd;
      if (!rangeFits || !wndFits) {
        ++i;
        continue;
      }
      const TEntry copy = q.Local[i];
      std::shared_ptr<TMsgPayload> made;
      if (!ResolveMouse(copy, m, &made)) {
        // ResolveMouse may have run code that changed the queue: find it again.
        auto it = std::find_if(q.Local.begin(), q.Local.end(),
                               [&](const TEntry& e) { return e.Serial == copy.Serial; });
        if (it != q.Local.end()) q.Local.erase(it);
        i = 0;
        continue;
      }
      if (i >= q.Local.size() || q.Local[i].Serial != copy.Serial) {
        i = 0;  // the queue changed while the window answered its hit test
        continue;
      }
      if (made) {
        // Kept with the entry, so that the widget gets it once however often
        // the message is looked at.
        auto& kept = q.Local[i].Msg.Payload;
        if (!kept || kept->Widget != made->Widget) kept = made;
        m.Payload = kept;
      }
    } else {
      m = q.Local[i].Msg;
      if (m.Wnd != NoWindow && !IsWindow(m.Wnd)) {
        q.Local.erase(q.Local.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    if ((wnd == NoWindow || m.Wnd == wnd) && InRange(m.Message, first, last)) {
      out = m;
      if (remove) q.Local.erase(q.Local.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
      break;
    }
    ++i;
  }
  if (!found && InRange(WM_TIMER, first, last)) {
    const auto now = Clock::now();
    TTimerRec* best = nullptr;
    for (auto& t : q.Timers) {
      if (t.Due <= now && (wnd == NoWindow || t.Wnd == wnd) && (!best || t.Due < best->Due)) best = &t;
    }
    if (best) {
      out = TMsg{};
      out.Wnd = best->Wnd;
      out.Message = WM_TIMER;
      out.WParam = best->Id;
      out.Time = NowMs();
      out.Pt = wm::GetCursorPos();
      out.Shift = ShiftOf(gMods, gButtons);
      if (remove) best->Due = now + std::chrono::milliseconds(best->Interval);
      found = true;
    }
  }
  {
    // A message posted since the look began is still waiting in Incoming:
    // it stays new (else a waiting thread takes it for seen and spins).
    std::lock_guard lock(q.Mutex);
    q.SeenSerial = q.Incoming.empty() ? q.NextSerial : q.Incoming.front().Serial;
  }
  q.LastLook = lookStart;
  if (found) {
    gMessagePos = out.Pt;
    gMessageShift = out.Shift;
    NotifyFetch(q, remove, out);
  }
  return found;
}

// The timer's latest tick at or before aNow (its due time while that is
// later). A due timer that a look saw but left (a look for other messages, or
// one that did not remove it) ticks again each interval, as a timer of the
// window system does, and each tick is new to a wait.
Clock::time_point LatestTick(const TTimerRec& t, Clock::time_point aNow) {
  if (aNow <= t.Due) return t.Due;
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(t.Interval));
  return t.Due + ((aNow - t.Due) / interval) * interval;
}

bool HasNew(TThreadQueue& q) {
  {
    std::lock_guard lock(q.Mutex);
    if (!q.Incoming.empty() && q.Incoming.back().Serial >= q.SeenSerial) return true;
    if (!q.SentNotes.empty()) return true;
  }
  for (const auto& e : q.Local)
    if (e.Serial >= q.SeenSerial) return true;
  const auto now = Clock::now();
  for (const auto& t : q.Timers)
    if (t.Due <= now && LatestTick(t, now) > q.LastLook) return true;
  return false;
}

bool QueueEmpty(TThreadQueue& q) {
  std::lock_guard lock(q.Mutex);
  return q.Local.empty() && q.Incoming.empty();
}

Clock::time_point NextTimerDue(TThreadQueue& q) {
  auto best = Clock::time_point::max();
  for (const auto& t : q.Timers) {
    // A tick the last look saw is not waited for again: the next one is.
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(t.Interval));
    best = std::min(best, t.Due <= q.LastLook ? LatestTick(t, q.LastLook) + interval : t.Due);
  }
  return best;
}

void ArmTimerWake() {
  if (!gTimerWake) return;
  TThreadQueue& q = MyQueue();
  const auto due = NextTimerDue(q);
  if (due == Clock::time_point::max()) {
    gTimerWake->stop();
    return;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
  gTimerWake->start(static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30)));
}

void HandleWindowSystemEvents(TThreadQueue& q) {
  if (q.Gui) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (gCapture != NoWindow) UpdateGrab();  // a grab the events took away is taken again
  }
  ProcessSentNotes(q);
}

// Runs a step of the application's own loop; an exception goes to the
// application's handler, as an exception in an event handler does.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    if (TApplication* app = Application())
      app->HandleException(e);
    else
      throw;
  } catch (const std::exception& e) {
    if (TApplication* app = Application())
      app->HandleException(Exception(e.what()));
    else
      throw;
  }
}

bool IsOwnWindow(TWndHandle h) {
  THandleInfo info;
  return h != NoWindow && LookupHandle(h, info) && info.Window;
}

void Pump() {
  TThreadQueue& q = MyQueue();
  if (q.Depth > 0) return;
  Guarded([&]() { ProcessSentNotes(q); });
  TMsg m;
  int guard = 0;
  while (q.Depth == 0 && PeekCore(q, m, NoWindow, 0, 0, true)) {
    // Alt+key typed for an own window comes to it as WM_SYSCHAR too.
    if (m.Message == WM_SYSKEYDOWN && IsOwnWindow(m.Wnd)) wm::Translate(m);
    if (m.Message != WM_QUIT) Guarded([&]() { wm::Dispatch(m); });
    if (++guard > 10000) {  // a message storm: let the window system breathe
      WakeThread(q);
      break;
    }
  }
  ArmTimerWake();
}

void NotifyWndProcCall(TWndHandle h, Cardinal msg, TWParam wp, TLParam lp, bool sent) {
  TThreadQueue& q = MyQueue();
  if (q.Observers.empty()) return;
  const TWndProcCall call{h, msg, wp, lp, sent};
  const auto snapshot = q.Observers;
  for (const auto& o : snapshot) {
    if (!o.WndProc) continue;
    const bool still = std::any_of(q.Observers.begin(), q.Observers.end(),
                                   [&](const TObserverRec& r) { return r.Id == o.Id; });
    if (still) o.WndProc(call);
  }
}

}  // namespace wm::internal

// ---- public operations ----
namespace wm {
using namespace internal;

TLResult Send(TWndHandle h, Cardinal msg, TWParam wParam, TLParam lParam) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return 0;
  if (info.Thread != std::this_thread::get_id())
    throw EWindowError("A message can be sent only from the window's own thread");
  NotifyWndProcCall(h, msg, wParam, lParam, true);
  TMessage m{msg, wParam, lParam, 0};
  if (info.Window) {
    info.Window->WndProc(m);
    return m.Result;
  }
  auto it = gSubclass.find(h);
  if (it != gSubclass.end()) {
    TSubclassProc proc = it->second;
    if (proc(m)) return m.Result;
  }
  return 0;
}

bool SendNotify(TWndHandle h, Cardinal msg, TWParam wParam, TLParam lParam) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return false;
  if (info.Thread == std::this_thread::get_id()) {
    Send(h, msg, wParam, lParam);
    return true;
  }
  TThreadQueue& q = QueueOf(info.Thread, true);
  {
    std::lock_guard lock(q.Mutex);
    q.SentNotes.push_back(TSentNote{h, msg, wParam, lParam});
  }
  WakeThread(q);
  return true;
}

bool Post(TWndHandle h, Cardinal msg, TWParam wParam, TLParam lParam) {
  std::thread::id thread = std::this_thread::get_id();
  if (h != NoWindow) {
    THandleInfo info;
    if (!LookupHandle(h, info)) return false;
    thread = info.Thread;
  }
  TThreadQueue& q = thread == std::this_thread::get_id() ? MyQueue() : QueueOf(thread, true);
  TEntry e;
  e.Msg.Wnd = h;
  e.Msg.Message = msg;
  e.Msg.WParam = wParam;
  e.Msg.LParam = lParam;
  e.Msg.Time = NowMs();
  e.Msg.Pt = GetCursorPos();
  if (thread == std::this_thread::get_id()) e.Msg.Shift = CurrentShift();
  Append(q, std::move(e));
  return true;
}

void PostQuit(Integer exitCode) { Post(NoWindow, WM_QUIT, static_cast<TWParam>(exitCode), 0); }

bool Peek(TMsg& msg, TWndHandle wnd, Cardinal first, Cardinal last, Cardinal flags) {
  TThreadQueue& q = MyQueue();
  TDepthScope depth(q);
  if (!(flags & PM_NOYIELD)) HandleWindowSystemEvents(q);
  return PeekCore(q, msg, wnd, first, last, (flags & PM_REMOVE) != 0);
}

bool Get(TMsg& msg, TWndHandle wnd, Cardinal first, Cardinal last) {
  TThreadQueue& q = MyQueue();
  TDepthScope depth(q);
  for (;;) {
    HandleWindowSystemEvents(q);
    if (PeekCore(q, msg, wnd, first, last, true)) return msg.Message != WM_QUIT;
    Wait();
  }
}

namespace {
bool WaitUntil(Clock::time_point deadline) {
  TThreadQueue& q = MyQueue();
  TDepthScope depth(q);
  for (;;) {
    if (ProcessSentNotes(q)) return true;
    if (HasNew(q)) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    auto until = std::min(deadline, NextTimerDue(q));
    const bool poll = q.Gui && gCapture != NoWindow && QGuiApplication::platformName() == QLatin1String("xcb");
    if (poll) until = std::min(until, now + std::chrono::milliseconds(25));
    if (q.Gui) {
      QTimer wake;
      wake.setSingleShot(true);
      if (until != Clock::time_point::max()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        wake.start(static_cast<int>(std::clamp<long long>(ms, 1, 1 << 30)));
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      if (poll) {
        UpdateGrab();
        PollPointer(q);
      }
    } else {
      std::unique_lock lock(q.Mutex);
      auto pred = [&]() { return !q.Incoming.empty() || !q.SentNotes.empty(); };
      if (until == Clock::time_point::max())
        q.Cond.wait(lock, pred);
      else
        q.Cond.wait_until(lock, until, pred);
    }
  }
}
}  // namespace

void Wait() { WaitUntil(Clock::time_point::max()); }

bool WaitFor(Integer timeoutMs) {
  const bool got = WaitUntil(Clock::now() + std::chrono::milliseconds(std::max<Integer>(0, timeoutMs)));
  return got;
}

bool Translate(const TMsg& msg) {
  if (msg.Message != WM_KEYDOWN && msg.Message != WM_SYSKEYDOWN) return false;
  if (!msg.Payload || msg.Payload->Char == 0) return false;
  TEntry e;
  e.Msg = msg;
  e.Msg.Message = msg.Message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  e.Msg.WParam = msg.Payload->Char;
  auto payload = std::make_shared<TMsgPayload>();
  payload->Char = msg.Payload->Char;
  payload->CharOfForeignKey = msg.Payload->Event != nullptr;
  e.Msg.Payload = std::move(payload);
  TThreadQueue& q = MyQueue();
  TakeIncoming(q);
  {
    std::lock_guard lock(q.Mutex);
    e.Serial = q.NextSerial++;
  }
  q.Local.push_front(std::move(e));
  return true;
}

TLResult Dispatch(const TMsg& msg) {
  if (msg.Message == WM_TIMER) {
    TThreadQueue& q = MyQueue();
    for (const auto& t : q.Timers) {
      if (t.Wnd == msg.Wnd && t.Id == msg.WParam && t.Proc) {
        TTimerProc proc = t.Proc;
        proc(msg.Wnd, t.Id);
        return 0;
      }
    }
  }
  THandleInfo info;
  const bool key = msg.Message >= WM_KEYDOWN && msg.Message <= WM_SYSDEADCHAR;
  if (msg.Wnd == NoWindow) {
    // A key without a window: the active form's default still applies.
    if (key) wm::internal::OrdinaryKeyDefault(msg);
    return 0;
  }
  if (!LookupHandle(msg.Wnd, info)) return 0;
  NotifyWndProcCall(msg.Wnd, msg.Message, msg.WParam, msg.LParam, false);
  TMessage m{msg.Message, msg.WParam, msg.LParam, 0};
  if (info.Window) {
    info.Window->WndProc(m);
    return m.Result;
  }
  if (auto it = gSubclass.find(msg.Wnd); it != gSubclass.end()) {
    TSubclassProc proc = it->second;
    if (proc(m)) return m.Result;
  }
  TMsgPayload* p = msg.Payload.get();
  // An ordinary control's key that opened the menu does not reach it.
  if (key && wm::internal::OrdinaryKeyDefault(msg)) {
    if (p) p->Delivered.exchange(true);
    return m.Result;
  }
  if (p && p->Event && !p->CharOfForeignKey && p->Widget && !p->Delivered.exchange(true)) {
    ++gBypass;
    try {
      QCoreApplication::sendEvent(p->Widget, p->Event.get());
    } catch (...) {
      --gBypass;
      throw;
    }
    --gBypass;
  }
  return m.Result;
}

Integer Discard(Cardinal first, Cardinal last) {
  TThreadQueue& q = MyQueue();
  TakeIncoming(q);
  Integer n = 0;
  bool quit = false;
  TWParam quitCode = 0;
  for (auto it = q.Local.begin(); it != q.Local.end();) {
    const Cardinal m = it->Msg.Message;
    if (m == WM_QUIT) {
      quit = true;
      quitCode = it->Msg.WParam;
      it = q.Local.erase(it);
      continue;
    }
    if (!it->MouseInput && InRange(m, first, last)) {
      it = q.Local.erase(it);
      ++n;
    } else if (it->MouseInput && InRange(m, first, last) && IsMouseMessage(m)) {
      it = q.Local.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  if (quit) PostQuit(static_cast<Integer>(quitCode));
  return n;
}

Integer QueueLength() {
  TThreadQueue& q = MyQueue();
  TakeIncoming(q);
  return static_cast<Integer>(q.Local.size());
}

Cardinal SetTimer(TWndHandle h, Cardinal id, Cardinal intervalMs, TTimerProc proc) {
  if (h != NoWindow && !IsWindow(h)) return 0;
  TThreadQueue& q = MyQueue();
  const Cardinal interval = std::max<Cardinal>(1, intervalMs);
  const auto due = Clock::now() + std::chrono::milliseconds(interval);
  for (auto& t : q.Timers) {
    if (t.Wnd == h && t.Id == id) {
      t.Interval = interval;
      t.Due = due;
      t.Proc = std::move(proc);
      ArmTimerWake();
      return id;
    }
  }
  q.Timers.push_back(TTimerRec{h, id, interval, due, std::move(proc)});
  ArmTimerWake();
  return id;
}

bool KillTimer(TWndHandle h, Cardinal id) {
  TThreadQueue& q = MyQueue();
  auto it = std::find_if(q.Timers.begin(), q.Timers.end(), [&](const TTimerRec& t) { return t.Wnd == h && t.Id == id; });
  if (it == q.Timers.end()) return false;
  q.Timers.erase(it);
  // A timer message made but not fetched yet cannot exist: they are made on fetch.
  return true;
}

namespace {
Integer AddObserver(TObserverRec rec) {
  rec.Id = gNextObserverId++;
  MyQueue().Observers.push_back(std::move(rec));
  return gNextObserverId - 1;
}
}  // namespace

Integer AddWndProcObserver(TWndProcObserver observer) {
  TObserverRec r{};
  r.WndProc = std::move(observer);
  return AddObserver(std::move(r));
}
Integer AddDestroyObserver(TDestroyObserver observer) {
  TObserverRec r{};
  r.Destroy = std::move(observer);
  return AddObserver(std::move(r));
}
Integer AddFetchObserver(TFetchObserver observer) {
  TObserverRec r{};
  r.Fetch = std::move(observer);
  return AddObserver(std::move(r));
}
void RemoveObserver(Integer id) {
  auto& obs = MyQueue().Observers;
  obs.erase(std::remove_if(obs.begin(), obs.end(), [id](const TObserverRec& r) { return r.Id == id; }), obs.end());
}

TPoint GetMessagePos() { return gMessagePos; }
TShiftState GetMessageShift() { return gMessageShift; }

}  // namespace wm
