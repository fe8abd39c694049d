#pragma once
// Platform-internal: the state the message queue and the event filter share.
// Each thread has a queue; other threads only append to its incoming list
// and its sent notifications (under its mutex), everything else belongs to
// the owning thread. The GUI-thread state (capture, input state, subclass
// procedures) is touched on the GUI thread only.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/internal/WindowHost.h"

namespace wm::internal {

using Clock = std::chrono::steady_clock;

// Wakes the GUI thread's loop to dispatch what was queued.
inline constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A0);

// Milliseconds of a monotonic clock since the layer started.
Cardinal NowMs();

// A queued message. Mouse input is addressed when fetched (Msg.Wnd holds the
// window the window system gave it to, Msg.Message the client message).
struct TEntry {
  TMsg Msg;
  bool MouseInput = false;
  std::uint64_t Serial = 0;
};

struct TSentNote {
  TWndHandle Wnd;
  Cardinal Message;
  TWParam WParam;
  TLParam LParam;
};

struct TTimerRec {
  TWndHandle Wnd;
  Cardinal Id;
  Cardinal Interval;
  Clock::time_point Due;
  TTimerProc Proc;
};

struct TObserverRec {
  Integer Id;
  TWndProcObserver WndProc;
  TDestroyObserver Destroy;
  TFetchObserver Fetch;
};

// One thread's queue. Other threads only append to Incoming and SentNotes
// (under Mutex); everything else belongs to the owning thread.
struct TThreadQueue {
  std::mutex Mutex;
  std::deque<TEntry> Incoming;
  std::deque<TSentNote> SentNotes;
  std::uint64_t NextSerial = 1;
  std::condition_variable Cond;
  std::atomic<bool> WakePosted{false};
  bool Gui = false;

  std::deque<TEntry> Local;
  std::uint64_t SeenSerial = 0;
  Clock::time_point LastLook = Clock::now();
  std::vector<TTimerRec> Timers;
  std::vector<TObserverRec> Observers;
  int Depth = 0;  // inside Peek, Get, Wait or Flush
};



// ---- the queues ----
bool IsGuiThread();
TThreadQueue& QueueOf(std::thread::id id, bool create);
TThreadQueue& MyQueue();
void WakeThread(TThreadQueue& q);
void Append(TThreadQueue& q, TEntry e, bool front = false);
void TakeIncoming(TThreadQueue& q);
bool ProcessSentNotes(TThreadQueue& q);
bool QueueEmpty(TThreadQueue& q);
bool HasNew(TThreadQueue& q);
Clock::time_point NextTimerDue(TThreadQueue& q);
void ArmTimerWake();
void HandleWindowSystemEvents(TThreadQueue& q);
bool PeekCore(TThreadQueue& q, TMsg& out, TWndHandle wnd, Cardinal first, Cardinal last, bool remove);
void NotifyFetch(TThreadQueue& q, bool removed, TMsg& msg);
// Dispatches the queue when no queue call runs (the application's loop).
void Pump();

// ---- messages from input ----
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
TWParam MkFlags(const TShiftState& s);
bool InRange(Cardinal m, Cardinal first, Cardinal last);
// Addresses a queued mouse entry (see MessageQueue.cpp).
bool ResolveMouse(const TEntry& e, TMsg& out, std::shared_ptr<TMsgPayload>* made = nullptr);
// Queues mouse input for the window the window system gave it to.
void EnqueueMouse(TThreadQueue& q, TWndHandle rawTarget, Cardinal message, TPoint global, TWParam wheel,
                  std::shared_ptr<TMsgPayload> payload);
// Asks the pointer for moves the window system shows nobody (X11, capture).
void PollPointer(TThreadQueue& q);

// The event filter and the receiver of wake-ups and input over no window.
class TDesktop : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;
};

// Marks the start and end of a queue call; at the end of the outermost one,
// what it left in the queue is dispatched later by the application's loop.
struct TDepthScope {
  TThreadQueue& Q;
  explicit TDepthScope(TThreadQueue& q) : Q(q) { ++Q.Depth; }
  ~TDepthScope() {
    if (--Q.Depth == 0 && Q.Gui) {
      if (!QueueEmpty(Q)) WakeThread(Q);
      ArmTimerWake();
    }
  }
};

// ---- GUI-thread state ----
extern TWndHandle gCapture;
extern std::map<TWndHandle, TSubclassProc> gSubclass;
extern Qt::MouseButtons gButtons;
extern Qt::KeyboardModifiers gMods;
extern TPoint gMessagePos;
extern TShiftState gMessageShift;
extern int gBypass;  // delivering an input event to its widget
extern Integer gNextObserverId;
extern TDesktop* gDesktop;
extern QTimer* gTimerWake;

}  // namespace wm::internal
