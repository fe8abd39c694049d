#pragma once
// Locks, events and worker threads, plus the main thread's synchronize queue
// through which workers hand work to the main thread.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/core/Types.h"

// Wait without a time limit.
inline constexpr Cardinal INFINITE = 0xFFFFFFFF;

// ---- time -------------------------------------------------------------------
// Suspends the calling thread for `ms` milliseconds; 0 only yields.
void Sleep(Cardinal ms);
// Milliseconds of a monotonic clock; wraps around after about 49.7 days.
Cardinal GetTickCount();

// ---- thread identity ----------------------------------------------------------
using TThreadID = Cardinal;
// The system's id of the calling thread.
TThreadID GetCurrentThreadId();
// Records the calling thread as the main thread. Static initialisation does
// this already for the thread that loads the program; call it first thing
// in main() to make the choice explicit.
void InitMainThread();
TThreadID MainThreadID();
bool IsMainThread();
// Raises EThread "<what> is only allowed in the main thread" unless the
// calling thread is the main thread. Guards the entries that the windowing
// system allows in its GUI thread only.
void AssertMainThread(std::string_view what);

// ---- synchronize queue --------------------------------------------------------
// Runs the work queued for the main thread (TThread::Synchronize and Queue).
// With nothing queued it waits up to `timeoutMs` for work to arrive (a
// negative timeout waits until some arrives). Returns true when it ran
// something. Only the main thread may call it (EThread otherwise). An
// exception from work queued with Queue leaves through here, the rest of the
// queue staying in place for the next call.
bool CheckSynchronize(int timeoutMs = 0);
// Installs the hook called (on the queuing thread) whenever work is queued
// for the main thread, so an idle message loop can wake up. An empty
// function removes it.
void SetWakeMainThread(std::function<void()> wake);

// ---- critical section -----------------------------------------------------------
// A re-entrant lock: the thread holding it may enter again and must leave as
// often as it entered. Leaving a section the thread does not hold raises
// EThread.
class TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter();
  void Leave();
  void Acquire() { Enter(); }
  void Release() { Leave(); }
  // Enters when no other thread holds the section; never blocks.
  bool TryEnter();

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

// Holds a critical section for the lifetime of the guard.
class TCriticalSectionGuard {
 public:
  explicit TCriticalSectionGuard(TCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~TCriticalSectionGuard() { cs_.Leave(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

 private:
  TCriticalSection& cs_;
};

// ---- events -------------------------------------------------------------------
// wrAbandoned: the event was destroyed while the caller waited.
// wrError is part of the vocabulary but no wait here produces it.
enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A manual-reset event stays signalled until ResetEvent and releases every
// waiter; an auto-reset event releases one waiter and resets itself.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initialState = false);
  virtual ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(Cardinal timeoutMs = INFINITE);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signaled_;
  bool closing_ = false;
  unsigned waiters_ = 0;
};

// Manual-reset event, initially not signalled.
class TSimpleEvent : public TEvent {
 public:
  TSimpleEvent() : TEvent(true, false) {}
};

// ---- threads --------------------------------------------------------------------
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A worker thread running Execute. The system thread exists from construction
// on (so ThreadID is known at once); created suspended it waits until Start or
// Resume. Created running it enters Execute immediately, possibly before a
// derived class's constructor has finished: classes whose Execute uses their
// own members are created suspended and started once constructed.
//
// When Execute ends (normally or by an exception, which is kept in
// FatalException), Finished becomes true, OnTerminate runs on the main thread
// (an exception from it is kept in FatalException unless Execute left one)
// and, with FreeOnTerminate, the object deletes itself: nobody may touch it
// after starting it then. Deleting a thread sets Terminated
// and waits for it to end; one never started ends without running Execute.
// A derived class whose Execute uses its members calls Terminate and WaitFor
// in its own destructor when the thread was started (WaitFor on a thread never
// started waits for ever).
class TThread {
 public:
  using TThreadNotifyEvent = std::function<void(TThread* Sender)>;

  explicit TThread(bool createSuspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Lets a suspended thread run; raises EThread when it was started already.
  void Start();
  // Lets a suspended thread run; no effect on a started one.
  void Resume();
  // Asks Execute to end by setting Terminated; Execute checks it.
  void Terminate();
  // Waits until the thread has ended (OnTerminate included) and answers its
  // ReturnValue. On the main thread the synchronize queue keeps being served
  // meanwhile. Raises EThread for a FreeOnTerminate thread or when called by
  // the thread itself.
  Integer WaitFor();

  // Runs `fn` on the main thread and waits for it; on the main thread it
  // runs at once. An exception from `fn` is raised again here.
  void Synchronize(std::function<void()> fn);
  // Queues `fn` for the main thread and returns at once; on the main thread
  // it runs at once. Work still queued when the thread is destroyed is dropped.
  void Queue(std::function<void()> fn);

  bool GetTerminated() const { return terminated_.load(); }
  bool GetFinished() const;
  bool GetSuspended() const;
  TThreadID GetThreadID() const { return threadId_; }
  // The exception that ended Execute, empty when it ended normally.
  std::exception_ptr GetFatalException() const;

  bool GetFreeOnTerminate() const;
  void SetFreeOnTerminate(bool value);
  TThreadNotifyEvent GetOnTerminate() const;
  void SetOnTerminate(TThreadNotifyEvent handler);
  TThreadPriority GetPriority() const;
  // Best effort: a priority the system refuses leaves the scheduling as it is.
  void SetPriority(TThreadPriority value);

 protected:
  virtual void Execute() = 0;
  Integer GetReturnValue() const;
  void SetReturnValue(Integer value);

 private:
  void Run();
  void ApplyPriority(TThreadPriority value);
  // Waits for done_; `quiet` swallows exceptions of work served meanwhile.
  void WaitUntilDone(bool quiet);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  TThreadID threadId_ = 0;
  bool idKnown_ = false;
  bool started_ = false;
  bool finished_ = false;  // Execute has ended
  bool done_ = false;      // the thread's work including OnTerminate is over
  bool destroying_ = false;
  bool freeOnTerminate_ = false;
  int baseNice_ = 0;
  TThreadPriority priority_ = tpNormal;
  Integer returnValue_ = 0;
  std::exception_ptr fatalException_;
  TThreadNotifyEvent onTerminate_;
};
