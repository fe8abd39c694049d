/*
 * Exercises the locks, events and threads of the platform layer with real threads, so the checks
 * depend on which thread serves the synchronize queue. Work passed to Synchronize or Queue by a
 * worker runs on the main thread, when that thread calls CheckSynchronize or waits in WaitFor. The
 * tests therefore choose between ServeUntil, which runs such work while waiting, and PollUntil,
 * which leaves it pending. Results reach the test through atomics, or through plain variables read
 * once the worker has been joined or waited for.
 */
#include "platform/core/Threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/testkit/WindowTestKit.h"

namespace {

// A thread running the given body. Its destructor ends a started thread
// before the body goes away.
class TFnThread : public TThread {
 public:
  using Body = std::function<void(TFnThread&)>;
  // The base is created suspended whatever the caller asked for, because body_ is initialised
  // after it. Started any earlier, the thread could reach Execute while body_ does not yet exist.
  TFnThread(bool createSuspended, Body body) : TThread(true), body_(std::move(body)) {
    if (!createSuspended) Start();
  }
  // Waiting has to happen here and not in the base destructor, since body_ is destroyed between
  // the two. A thread never started has no body running, and a thread destroying itself cannot
  // wait for its own end, so both skip this step.
  ~TFnThread() override {
    if (!GetSuspended() && GetThreadID() != GetCurrentThreadId()) {
      Terminate();
      WaitFor();
    }
  }
  using TThread::SetReturnValue;

 protected:
  void Execute() override { body_(*this); }

 private:
  Body body_;
};

// Serves the synchronize queue until `done` holds or the wait limit passes.
bool ServeUntil(const std::function<bool()>& done) {
  // The elapsed time is an unsigned difference, so it stays right when the tick count wraps: from
  // 0xFFFFFFF0 to 0x10 is 32 ms. Call this on the main thread, as CheckSynchronize raises on
  // others.
  const Cardinal start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > Cardinal(testkit::WaitLimitMs())) return false;
    CheckSynchronize(10);
  }
  return true;
}

// Waits without serving the queue until `done` holds or the wait limit passes.
bool PollUntil(const std::function<bool()>& done) {
  // For conditions that workers reach without the main thread's help. A worker blocked in
  // Synchronize would make no progress during this wait.
  const Cardinal start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > Cardinal(testkit::WaitLimitMs())) return false;
    Sleep(5);
  }
  return true;
}

// ---- critical section -------------------------------------------------------------

TEST(ThreadsCriticalSection, ReentrantForOwnerExclusiveForOthers) {
  TCriticalSection cs;
  // Tries from a second thread, because the owner's own TryEnter succeeds however often it holds
  // the lock. It leaves again at once, so the check does not change the state it looks at.
  auto otherCanEnter = [&] {
    bool entered = false;
    std::thread t([&] {
      entered = cs.TryEnter();
      if (entered) cs.Leave();
    });
    t.join();
    return entered;
  };
  // The three ways in add up to three holds; the Leave and Release further down bring that to one,
  // and others stay locked out until the last Leave.
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());
  cs.Acquire();
  EXPECT_FALSE(otherCanEnter());
  cs.Leave();
  cs.Release();
  EXPECT_FALSE(otherCanEnter()) << "still held once";
  cs.Leave();
  EXPECT_TRUE(otherCanEnter());
}

TEST(ThreadsCriticalSection, LeavingWithoutHoldingRaises) {
  TCriticalSection cs;
  EXPECT_THROW(cs.Leave(), EThread);
  cs.Enter();
  bool raised = false;
  std::thread t([&] {
    // The exception is caught inside the thread, since one that escaped from a std::thread
    // function would end the process. The plain flag can be read after join, which orders the two
    // threads.
    try {
      cs.Leave();
    } catch (const EThread&) {
      raised = true;
    }
  });
  t.join();
  EXPECT_TRUE(raised);
  cs.Leave();
  EXPECT_THROW(cs.Leave(), EThread);
}

TEST(ThreadsCriticalSection, GuardSerialisesIncrements) {
  TCriticalSection cs;
  int counter = 0;  // deliberately not atomic: the lock must protect it
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int k = 0; k < 20000; ++k) {
        // Two guards on one lock show that the inner one's release leaves the outer hold in place.
        // Four threads with 20000 rounds each must give exactly 80000; a lost update would make it
        // less.
        TCriticalSectionGuard outer(cs);
        TCriticalSectionGuard inner(cs);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  // Succeeds only if the guards have given back each hold they took.
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
}

// ---- events -------------------------------------------------------------------------

TEST(ThreadsEvent, StateAfterOperations) {
  enum Op { Set, Reset, Wait };
  struct Case {
    const char* name;
    bool manualReset, initial;
    std::vector<Op> before;
    std::vector<TWaitResult> waits;  // successive WaitFor(0) results
  };
  // A successful wait on an auto-reset event uses up the signal. In the last case the event starts
  // set, Wait clears it and Set signals it again, so the first check is signalled and the second
  // times out. Signals are not counted: setting it twice still releases one wait.
  const Case cases[] = {
      {"manual initially set stays set", true, true, {}, {wrSignaled, wrSignaled}},
      {"auto initially set resets on release", false, true, {}, {wrSignaled, wrTimeout}},
      {"initially clear", true, false, {}, {wrTimeout}},
      {"manual set", true, false, {Set}, {wrSignaled, wrSignaled}},
      {"auto set twice releases once", false, false, {Set, Set}, {wrSignaled, wrTimeout}},
      {"manual reset", true, true, {Reset}, {wrTimeout}},
      {"auto set then reset", false, false, {Set, Reset}, {wrTimeout}},
      {"auto consumed then set again", false, true, {Wait, Set}, {wrSignaled, wrTimeout}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEvent e(c.manualReset, c.initial);
    for (Op op : c.before) {
      if (op == Set) e.SetEvent();
      if (op == Reset) e.ResetEvent();
      if (op == Wait) e.WaitFor(0);
    }
    for (TWaitResult expected : c.waits) EXPECT_EQ(e.WaitFor(0), expected);
  }
  // TSimpleEvent starts clear and stays set after a successful wait, like a manual-reset event.
  TSimpleEvent simple;
  EXPECT_EQ(simple.WaitFor(0), wrTimeout);
  simple.SetEvent();
  EXPECT_EQ(simple.WaitFor(0), wrSignaled);
  EXPECT_EQ(simple.WaitFor(0), wrSignaled);
}

TEST(ThreadsEvent, TimeoutWaitsRoughlyTheGivenTime) {
  TEvent e(false, false);
  const Cardinal start = GetTickCount();
  EXPECT_EQ(e.WaitFor(150), wrTimeout);
  const Cardinal elapsed = GetTickCount() - start;
  // Not short: a lower bound, which a busy machine can only lengthen. That
  // it returned at all is the upper one.
  EXPECT_GE(elapsed, 140u);
}

TEST(ThreadsEvent, SignalReleasesWaitersOfOtherThreads) {
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "manual" : "auto");
    TEvent e(manual, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
      waiters.emplace_back([&] {
        // A wait that times out is not counted, so a missing signal shows as a count that stays
        // too low.
        if (e.WaitFor(testkit::WaitLimitMs()) == wrSignaled) ++released;
      });
    }
    // Most likely after both have begun to wait; either order must work.
    Sleep(50);
    e.SetEvent();
    if (manual) {
      // A manual-reset event stays set, so the single SetEvent is enough for both waiters.
      ASSERT_TRUE(PollUntil([&] { return released == 2; }));
    } else {
      // One signal releases exactly one waiter; the next releases the other.
      ASSERT_TRUE(PollUntil([&] { return released == 1; }));
      // A span in which the second waiter must not be released.
      Sleep(100);
      EXPECT_EQ(released, 1);
      e.SetEvent();
      ASSERT_TRUE(PollUntil([&] { return released == 2; }));
      // The second release used up the second signal, so nothing is left for a further wait.
      EXPECT_EQ(e.WaitFor(0), wrTimeout);
    }
    for (auto& t : waiters) t.join();
  }
}

// ---- main thread and timing -----------------------------------------------------------

TEST(ThreadsMain, MainThreadIdentityAndTicks) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), GetCurrentThreadId());
  // Starts with the wrong answer, so that the check fails if the worker never stores its own.
  bool workerIsMain = true;
  TThreadID workerId = 0;
  std::thread t([&] {
    workerIsMain = IsMainThread();
    workerId = GetCurrentThreadId();
  });
  t.join();
  EXPECT_FALSE(workerIsMain);
  EXPECT_NE(workerId, MainThreadID());

  // The ticks are the steady clock's milliseconds: a tick read between two
  // readings of that clock lies between them, before and after the clock
  // has moved on (the 32-bit count is compared as it wraps).
  const auto clockMs = [] {
    return static_cast<Cardinal>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  };
  const auto tickBetweenClockReadings = [&] {
    const Cardinal before = clockMs();
    const Cardinal tick = GetTickCount();
    const Cardinal after = clockMs();
    // Both sides are distances from the first reading, so a wrap does no harm: with before
    // 0xFFFFFFFE, tick 1 and after 2 the test is 3 <= 4. A tick earlier than before would wrap to
    // a huge distance and fail.
    return Cardinal(tick - before) <= Cardinal(after - before);
  };
  EXPECT_TRUE(tickBetweenClockReadings());
  const Cardinal first = GetTickCount();
  while (Cardinal(clockMs() - first) < 5) std::this_thread::yield();
  EXPECT_TRUE(tickBetweenClockReadings());
  EXPECT_GE(Cardinal(GetTickCount() - first), 5u);
}

TEST(ThreadsMain, CheckSynchronizeOnlyOnMainThread) {
  // With nothing queued there is no work to run, and the result is false.
  EXPECT_FALSE(CheckSynchronize());
  bool raised = false;
  std::thread t([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      raised = true;
    }
  });
  t.join();
  EXPECT_TRUE(raised);
}

// ---- threads ----------------------------------------------------------------------------

TEST(ThreadsThread, SuspendedUntilStartedAndStartsOnce) {
  std::atomic<bool> ran{false};
  TFnThread t(true, [&](TFnThread&) { ran = true; });
  EXPECT_TRUE(t.GetSuspended());
  // The thread has its own ID before Start, so the ID does not tell whether the body has begun.
  EXPECT_NE(t.GetThreadID(), 0u);
  EXPECT_NE(t.GetThreadID(), MainThreadID());
  // A span in which a suspended thread must not run.
  Sleep(50);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(t.GetFinished());
  t.Start();
  // A second Start is an error, whereas Resume on a started thread is ignored.
  EXPECT_THROW(t.Start(), EThread);
  t.Resume();  // no effect on a started thread
  t.WaitFor();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(t.GetFinished());
  EXPECT_FALSE(t.GetFatalException());
}

TEST(ThreadsThread, DestroyingUnstartedThreadSkipsExecute) {
  std::atomic<bool> ran{false};
  auto t = std::make_unique<TFnThread>(true, [&](TFnThread&) { ran = true; });
  // The destructor of TFnThread skips its wait for a suspended thread, so the base class must end
  // it without calling Execute.
  t.reset();
  EXPECT_FALSE(ran);
}

TEST(ThreadsThread, ExecuteLoopObservesTerminate) {
  std::atomic<int> rounds{0};
  std::atomic<bool> left{false};
  TFnThread t(false, [&](TFnThread& self) {
    while (!self.GetTerminated()) {
      ++rounds;
      Sleep(5);
    }
    left = true;
    // The value set here is what WaitFor returns to the main thread.
    self.SetReturnValue(42);
  });
  // Waits for a first round so that Terminate meets a loop already running. Terminate does not
  // interrupt the body; the loop has to look at GetTerminated and leave by itself.
  ASSERT_TRUE(PollUntil([&] { return rounds > 0; }));
  EXPECT_FALSE(t.GetTerminated());
  t.Terminate();
  EXPECT_TRUE(t.GetTerminated());
  EXPECT_EQ(t.WaitFor(), 42);
  EXPECT_TRUE(left);

  // Destroying a running thread terminates it and waits for it.
  std::atomic<bool> left2{false};
  std::atomic<bool> running{false};
  auto t2 = std::make_unique<TFnThread>(false, [&](TFnThread& self) {
    running = true;
    while (!self.GetTerminated()) Sleep(5);
    left2 = true;
  });
  ASSERT_TRUE(PollUntil([&] { return running.load(); }));
  // The destructor calls Terminate and then WaitFor, so once reset returns the body has left its
  // loop and left2 must be set.
  t2.reset();
  EXPECT_TRUE(left2);
}

TEST(ThreadsThread, SynchronizeRunsOnMainThreadWhileItWaits) {
  std::vector<TThreadID> ranOn;  // only touched on the main thread
  std::string passedBack;
  TFnThread t(true, [&](TFnThread& self) {
    // Synchronize returns after the main thread has run the call, so three entries are in place
    // when the size is taken below, with no lock needed.
    for (int i = 0; i < 3; ++i) self.Synchronize([&] { ranOn.push_back(GetCurrentThreadId()); });
    try {
      // An exception thrown by the call on the main thread comes back out of Synchronize on the
      // worker, which can catch it as if the call were local.
      self.Synchronize([] { throw EConvertError("from main"); });
    } catch (const EConvertError& e) {
      passedBack = e.Message();
    }
    self.SetReturnValue(static_cast<Integer>(ranOn.size()));
  });
  std::vector<TThreadID> terminatedOn;
  bool finishedSeen = false;
  // Set before Start, so the handler is in place however quickly the body ends. It runs once, on
  // the main thread, when the thread already counts as finished.
  t.SetOnTerminate([&](TThread* sender) {
    EXPECT_EQ(sender, &t);
    finishedSeen = sender->GetFinished();
    terminatedOn.push_back(GetCurrentThreadId());
  });
  t.Start();
  EXPECT_EQ(t.WaitFor(), 3);  // deadlocks unless WaitFor serves the queue
  EXPECT_EQ(ranOn, std::vector<TThreadID>(3, MainThreadID()));
  EXPECT_EQ(passedBack, "from main");
  EXPECT_EQ(terminatedOn, std::vector<TThreadID>(1, MainThreadID()));
  EXPECT_TRUE(finishedSeen);

  // On the main thread Synchronize and Queue run at once.
  bool direct = false;
  t.Synchronize([&] { direct = true; });
  EXPECT_TRUE(direct);
  direct = false;
  t.Queue([&] { direct = true; });
  EXPECT_TRUE(direct);
}

TEST(ThreadsThread, QueueRunsLaterOnMainAndWakesTheLoop) {
  static std::atomic<int> wakes{0};
  // The counter is static and keeps its value between runs of this test in one process, so it
  // starts again from zero.
  wakes = 0;
  SetWakeMainThread([] { ++wakes; });
  // Clears the hook on each way out, including the early return of a failed ASSERT, so later tests
  // do not call it.
  struct Unhook {
    ~Unhook() { SetWakeMainThread({}); }
  } unhook;
  std::vector<int> order;  // main thread only
  std::atomic<bool> queued{false};
  TFnThread t(false, [&](TFnThread& self) {
    // i is captured by value because the work runs after the loop has moved on or ended; order
    // outlives the thread and can be taken by reference.
    for (int i = 1; i <= 3; ++i) self.Queue([&order, i] { order.push_back(i); });
    self.Queue([] { throw EConvertError("queued failure"); });
    self.Queue([&order] { order.push_back(4); });
    queued = true;
  });
  // ServeUntil would run the queued items here and spoil the check that they are still waiting.
  ASSERT_TRUE(PollUntil([&] { return queued.load(); }));
  EXPECT_TRUE(order.empty()) << "queued work waits for the main thread";
  // One wake for each Queue call: three numbers, the failing item and the final 4.
  EXPECT_EQ(wakes, 5);
  // The failing item leaves through CheckSynchronize; the rest stays queued.
  EXPECT_THROW(CheckSynchronize(), EConvertError);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(CheckSynchronize());
  t.WaitFor();
}

TEST(ThreadsThread, ExceptionInExecuteIsKept) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string expected;
  };
  const Case cases[] = {
      {"library exception", [] { throw EConvertError("bad value"); }, "bad value"},
      {"standard exception", [] { throw std::runtime_error("boom"); }, "boom"},
      {"abort", [] { throw EAbort(); }, "Operation aborted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body uses c by reference, which holds because the thread is waited for before the loop
    // moves to the next case.
    TFnThread t(false, [&](TFnThread&) { c.raise(); });
    t.WaitFor();
    EXPECT_TRUE(t.GetFinished());
    std::exception_ptr fatal = t.GetFatalException();
    // An ASSERT rather than an EXPECT, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(fatal);
    try {
      std::rethrow_exception(fatal);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  // An integer thrown is kept as well.
  TFnThread t(false, [](TFnThread&) { throw 7; });
  t.WaitFor();
  // An int has no what() to compare, so the check is that something was kept.
  EXPECT_TRUE(t.GetFatalException());
}

// Counts live instances to show a self-freeing thread really goes away.
class TCountedThread : public TThread {
 public:
  // Static, because tests ask about the object after it is gone and must not touch it to find out.
  // destroyed stays true until a test resets it, so each one does so before creating a thread.
  static inline std::atomic<int> live{0};
  static inline std::atomic<bool> destroyed{false};
  // Created suspended for the same reason as TFnThread: body_ does not exist until the base has
  // been built.
  explicit TCountedThread(std::function<void(TCountedThread&)> body)
      : TThread(true), body_(std::move(body)) {
    ++live;
  }
  // Does not wait for the body, unlike TFnThread, because these objects are freed after Execute
  // through FreeOnTerminate.
  ~TCountedThread() override {
    --live;
    destroyed = true;
  }
  using TThread::Queue;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(TCountedThread&)> body_;
};

TEST(ThreadsThread, FreeOnTerminateRunsHandlerThenFreesItself) {
  TCountedThread::destroyed = false;
  std::vector<std::string> events;  // main thread only
  auto* t = new TCountedThread([](TCountedThread&) { Sleep(20); });
  EXPECT_EQ(TCountedThread::live, 1);
  // The settings come before Start; afterwards the object may be deleted at any moment and the
  // pointer must not be used.
  t->SetFreeOnTerminate(true);
  t->SetPriority(tpLowest);
  t->SetOnTerminate([&](TThread* sender) {
    events.push_back(sender->GetFinished() ? "terminate after execute" : "terminate early");
    events.push_back(TCountedThread::destroyed ? "already freed" : "not yet freed");
  });
  t->Start();
  t = nullptr;  // the thread owns itself now
  // The handler runs on the main thread, so this wait has to serve the queue.
  ASSERT_TRUE(ServeUntil([] { return TCountedThread::destroyed.load(); }));
  EXPECT_EQ(TCountedThread::live, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"terminate after execute", "not yet freed"}));
}

TEST(ThreadsThread, FreeOnTerminateDropsItsQueuedWork) {
  TCountedThread::destroyed = false;
  bool ran = false;
  // The body queues one item and ends straight away. No OnTerminate handler is set, so the thread
  // can go away without the main thread serving anything.
  auto* t = new TCountedThread([&](TCountedThread& self) { self.Queue([&] { ran = true; }); });
  t->SetFreeOnTerminate(true);
  t->Start();
  // Polling leaves the item in the queue until the thread is freed; serving could run it first and
  // miss the case under test.
  ASSERT_TRUE(PollUntil([] { return TCountedThread::destroyed.load(); }));
  EXPECT_FALSE(CheckSynchronize()) << "work of a freed thread must not run";
  EXPECT_FALSE(ran);
}

TEST(ThreadsThread, WaitForMisuseRaises) {
  // Waiting for a thread that frees itself could touch a freed object.
  TFnThread selfFreeing(true, [](TFnThread&) {});
  // Refused even though the thread was never started: the flag alone makes WaitFor raise. It is
  // cleared again because this thread is a local variable and must not delete itself.
  selfFreeing.SetFreeOnTerminate(true);
  EXPECT_THROW(selfFreeing.WaitFor(), EThread);
  selfFreeing.SetFreeOnTerminate(false);  // destroyed here, never started

  bool raised = false;
  TFnThread waitsForItself(false, [&](TFnThread& self) {
    try {
      // A wait for its own end could never finish, so it raises on the worker, and the body then
      // ends normally.
      self.WaitFor();
    } catch (const EThread&) {
      raised = true;
    }
  });
  waitsForItself.WaitFor();
  EXPECT_TRUE(raised);
}

TEST(ThreadsThread, PriorityIsBestEffortAndNeverFails) {
  struct Case {
    TThreadPriority priority;
    bool idlePolicy;
    int niceChange;  // sign of the expected change of the nice value; 2: not checked
  };
  // A 2 marks cases whose outcome depends on the system: raising priority on Linux normally needs
  // a privilege the test may not have. Lowering it is open to any process, so those cases are
  // checked.
  const Case cases[] = {
      {tpIdle, true, 2},        {tpLowest, false, 1},  {tpLower, false, 1},
      {tpNormal, false, 0},     {tpHigher, false, 2},  {tpHighest, false, 2},
      {tpTimeCritical, false, 2},
  };
  errno = 0;
  // On Linux the nice value belongs to the single thread, and 0 means the caller. The worker
  // therefore reads its own value in its body, to be compared with this one.
  const int mainNice = getpriority(PRIO_PROCESS, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.priority));
    int policy = -1;
    int nice = 0;
    TFnThread t(true, [&](TFnThread&) {
      sched_param p{};
      pthread_getschedparam(pthread_self(), &policy, &p);
      nice = getpriority(PRIO_PROCESS, 0);
    });
    // Chosen while the thread is suspended, so the body must already find it in force when it
    // reads its policy and nice value.
    t.SetPriority(c.priority);
    EXPECT_EQ(t.GetPriority(), c.priority);
    t.Start();
    t.WaitFor();
    EXPECT_EQ(policy == SCHED_IDLE, c.idlePolicy);
    if (c.niceChange == 1) {
      EXPECT_GT(nice, mainNice);
    } else if (c.niceChange == 0) {
      EXPECT_EQ(nice, mainNice);
    }
    t.SetPriority(tpHighest);  // after the end: only recorded
    EXPECT_EQ(t.GetPriority(), tpHighest);
  }
}

}  // namespace
