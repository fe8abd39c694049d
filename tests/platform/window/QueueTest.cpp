// The thread's message queue: posting, peeking, sending across threads,
// timers, translation, observers, and what reaches windows when no loop runs.
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "platform/testkit/WindowTestKit.h"
#include "tests/platform/window/WindowTestSupport.h"

using namespace wtest;

namespace {

using QueueTest = WindowLayerTest;

constexpr Cardinal kPrivate = WM_USER + 0x100;

TEST_F(QueueTest, PeekWithoutRemovalLeavesTheMessage) {
  TMessageWindow w;
  ASSERT_TRUE(wm::Post(w.Handle(), kPrivate, 7, 9));
  TMsg m;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_NOREMOVE));
    EXPECT_EQ(m.Wnd, w.Handle());
    EXPECT_EQ(m.WParam, 7u);
    EXPECT_EQ(m.LParam, 9);
  }
  EXPECT_EQ(wm::QueueLength(), 1);
  ASSERT_TRUE(wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_REMOVE));
  EXPECT_FALSE(wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_NOREMOVE));
}

TEST_F(QueueTest, FiltersByWindowAndRange) {
  TMessageWindow a, b;
  wm::Post(a.Handle(), kPrivate, 1);
  wm::Post(b.Handle(), kPrivate + 1, 2);
  wm::Post(a.Handle(), kPrivate + 2, 3);
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, b.Handle(), 0, 0, wm::PM_REMOVE));
  EXPECT_EQ(m.WParam, 2u);
  ASSERT_TRUE(wm::Peek(m, NoWindow, kPrivate + 2, kPrivate + 5, wm::PM_REMOVE));
  EXPECT_EQ(m.WParam, 3u);
  ASSERT_TRUE(wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE));
  EXPECT_EQ(m.WParam, 1u);
}

TEST_F(QueueTest, MessagesForADestroyedWindowAreDropped) {
  auto w = std::make_unique<TMessageWindow>();
  const TWndHandle h = w->Handle();
  int delivered = 0;
  w->OnMessage = [&](TMessage& m, bool&) { delivered += m.Msg == kPrivate; };
  ASSERT_TRUE(wm::Post(h, kPrivate));
  w.reset();
  EXPECT_FALSE(wm::IsWindow(h));
  EXPECT_FALSE(wm::Post(h, kPrivate));  // posting to it fails
  TMsg m;
  EXPECT_FALSE(wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_REMOVE));
  EXPECT_EQ(wm::Send(h, kPrivate), 0);
  EXPECT_EQ(delivered, 0);
  // A new window never gets the old number.
  TMessageWindow again;
  EXPECT_NE(again.Handle(), h);
}

TEST_F(QueueTest, SendNotifyFromAWorkerNeverBlocksWhileTheGuiThreadWaitsForIt) {
  TMessageWindow w;
  std::vector<TWParam> got;
  w.OnMessage = [&](TMessage& m, bool& handled) {
    if (m.Msg == kPrivate) {
      got.push_back(m.WParam);
      handled = true;
    }
  };
  const TWndHandle h = w.Handle();
  std::atomic<bool> done{false};
  std::thread worker([&]() {
    for (TWParam i = 0; i < 50; ++i) wm::SendNotify(h, kPrivate, i);
    done = true;
  });
  // The GUI thread waits for the worker without handling any message: a
  // send that waited for the GUI thread would never come back.
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(got.empty());
  // The notifications reach the window procedure inside the next queue call,
  // in order, and a loop never sees them.
  TMsg m;
  EXPECT_FALSE(wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_REMOVE));
  ASSERT_EQ(got.size(), 50u);
  for (TWParam i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(QueueTest, AWaitingGuiThreadHandlesNotificationsFromAWorker) {
  TMessageWindow w;
  int got = 0;
  w.OnMessage = [&](TMessage& m, bool&) { got += m.Msg == kPrivate; };
  const TWndHandle h = w.Handle();
  std::thread worker([h]() {
    // Most likely after the GUI thread has begun to wait; either order must work.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wm::SendNotify(h, kPrivate);
  });
  // The notification ends the wait: it comes long before the limit.
  EXPECT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "no notification within the wait limit";
  worker.join();
  EXPECT_EQ(got, 1);
}

TEST_F(QueueTest, AWorkerThreadHasAQueueOfItsOwn) {
  std::atomic<TWndHandle> workerWnd{NoWindow};
  std::vector<TWParam> got;
  std::thread worker([&]() {
    TMessageWindow w;
    workerWnd = w.Handle();
    TMsg m;
    while (wm::Get(m)) {
      if (m.Message == kPrivate + 1) break;
      if (m.Message == kPrivate) got.push_back(m.WParam);
    }
  });
  while (workerWnd == NoWindow) std::this_thread::yield();
  wm::Post(workerWnd, kPrivate, 1);
  wm::Post(workerWnd, kPrivate, 2);
  wm::Post(workerWnd, kPrivate + 1);
  worker.join();
  EXPECT_EQ(got, (std::vector<TWParam>{1, 2}));
  // Nothing of it landed in this thread's queue.
  EXPECT_EQ(wm::QueueLength(), 0);
  EXPECT_FALSE(wm::IsWindow(workerWnd));
}

TEST_F(QueueTest, SendNotifyOnItsOwnThreadCallsTheWindowAtOnce) {
  TMessageWindow w;
  int calls = 0;
  w.OnMessage = [&](TMessage& m, bool&) { calls += m.Msg == kPrivate; };
  EXPECT_TRUE(wm::SendNotify(w.Handle(), kPrivate));
  EXPECT_EQ(calls, 1);
}

TEST_F(QueueTest, PostFromAWorkerWakesAWaitingThread) {
  TMessageWindow w;
  const TWndHandle h = w.Handle();
  std::thread worker([h]() {
    // Most likely after the GUI thread has begun to wait; either order must work.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    wm::Post(h, kPrivate, 5);
  });
  TMsg m;
  // Get waits without a limit: a post that did not wake it would hang here
  // until the test's time limit (ten wait limits).
  ASSERT_TRUE(wm::Get(m, NoWindow, kPrivate, kPrivate));
  worker.join();
  EXPECT_EQ(m.WParam, 5u);
}

TEST_F(QueueTest, TimersCoalesce) {
  constexpr Cardinal kInterval = 20;
  TMessageWindow w;
  wm::SetTimer(w.Handle(), 3, kInterval);
  // Many intervals pass without a queue call (a busy machine only adds more).
  std::this_thread::sleep_for(std::chrono::milliseconds(10 * kInterval));
  // They give one tick, not one each. A tick that the loop below still meets
  // is the next interval's, made an interval after the one taken: a slow
  // machine may reach it, but it was not waiting with the first.
  int taken = 0, backlog = 0;
  Cardinal first = 0;
  TMsg m;
  for (; taken < 100 && wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_REMOVE); ++taken) {
    EXPECT_EQ(m.Wnd, w.Handle());
    EXPECT_EQ(m.WParam, 3u);
    if (taken == 0) first = m.Time;
    else if (m.Time - first < kInterval / 2) ++backlog;
  }
  EXPECT_GE(taken, 1) << "no tick";
  EXPECT_EQ(backlog, 0);
  EXPECT_TRUE(wm::KillTimer(w.Handle(), 3));
  // A timer of the same interval set now comes due no earlier than one left
  // alive would: once it has, none may wait.
  TMessageWindow witness;
  wm::SetTimer(witness.Handle(), 4, kInterval);
  TMsg tick;
  while (!wm::Peek(tick, witness.Handle(), WM_TIMER, WM_TIMER, wm::PM_REMOVE))
    ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "the witness timer never came due";
  wm::KillTimer(witness.Handle(), 4);
  EXPECT_FALSE(wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_REMOVE));
  EXPECT_FALSE(wm::KillTimer(w.Handle(), 3));
}

TEST_F(QueueTest, TimerMessagesComeAfterPostedOnes) {
  TMessageWindow w;
  wm::SetTimer(w.Handle(), 1, 1);
  ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "the timer never came due";
  wm::Post(w.Handle(), kPrivate);
  EXPECT_EQ(Next().Message, kPrivate);
  EXPECT_EQ(Next().Message, WM_TIMER);
  wm::KillTimer(w.Handle(), 1);
}

TEST_F(QueueTest, WaitReturnsWhenATimerIsDue) {
  TMessageWindow w;
  wm::SetTimer(w.Handle(), 1, 20);
  TMsg m;
  EXPECT_FALSE(wm::Peek(m, NoWindow, 0, 0, wm::PM_NOREMOVE));
  const auto start = std::chrono::steady_clock::now();
  wm::Wait();
  // Not due early: a lower bound, which a busy machine can only lengthen.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
  ASSERT_TRUE(wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE));
  EXPECT_EQ(m.Message, WM_TIMER);
  wm::KillTimer(w.Handle(), 1);
}

TEST_F(QueueTest, AWindowsTimersEndWithIt) {
  auto w = std::make_unique<TMessageWindow>();
  wm::SetTimer(w->Handle(), 1, 1);
  w.reset();
  // A timer of the same interval set now comes due no earlier than one left
  // alive would: once it has, none may wait.
  TMessageWindow witness;
  wm::SetTimer(witness.Handle(), 2, 1);
  TMsg tick;
  while (!wm::Peek(tick, witness.Handle(), WM_TIMER, WM_TIMER, wm::PM_REMOVE))
    ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "the witness timer never came due";
  wm::KillTimer(witness.Handle(), 2);
  TMsg m;
  EXPECT_FALSE(wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_REMOVE));
}

TEST_F(QueueTest, ATimerFunctionRunsOnDispatch) {
  TMessageWindow w;
  int ticks = 0;
  wm::SetTimer(w.Handle(), 4, 1, [&](TWndHandle h, Cardinal id) {
    EXPECT_EQ(h, w.Handle());
    EXPECT_EQ(id, 4u);
    ++ticks;
  });
  int procCalls = 0;
  w.OnMessage = [&](TMessage& m, bool&) { procCalls += m.Msg == WM_TIMER; };
  ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "the timer never came due";
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_REMOVE));
  wm::Dispatch(m);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(procCalls, 0);
  wm::KillTimer(w.Handle(), 4);
}

TEST_F(QueueTest, QueuedMessagesAreDispatchedByTheApplicationsLoop) {
  TMessageWindow w;
  int got = 0;
  w.OnMessage = [&](TMessage& m, bool&) { got += m.Msg == kPrivate; };
  wm::Post(w.Handle(), kPrivate);
  wm::Post(w.Handle(), kPrivate);
  for (int i = 0; i < 20 && got < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(got, 2);
  EXPECT_EQ(wm::QueueLength(), 0);
}

TEST_F(QueueTest, TimersFireThroughTheApplicationsLoop) {
  TMessageWindow w;
  int ticks = 0;
  w.OnMessage = [&](TMessage& m, bool&) { ticks += m.Msg == WM_TIMER && m.WParam == 9; };
  wm::SetTimer(w.Handle(), 9, 10);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (ticks < 2 && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  wm::KillTimer(w.Handle(), 9);
  EXPECT_GE(ticks, 2) << "ticks within the wait limit";
}

TEST_F(QueueTest, AMessageLeftByALoopIsDispatchedAfterIt) {
  TMessageWindow w;
  int got = 0;
  w.OnMessage = [&](TMessage& m, bool&) { got += m.Msg == kPrivate; };
  wm::Post(w.Handle(), kPrivate);
  TMsg m;
  // A loop looks at it and ends, leaving it.
  ASSERT_TRUE(wm::Peek(m, NoWindow, 0, 0, wm::PM_NOREMOVE));
  ASSERT_TRUE(wm::Peek(m, NoWindow, 0, 0, wm::PM_NOREMOVE));
  EXPECT_EQ(got, 0);
  for (int i = 0; i < 20 && got == 0; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(got, 1);
}

TEST_F(QueueTest, QuitEndsGetAndSurvivesDiscard) {
  TMessageWindow w;
  wm::Post(w.Handle(), WM_CHAR, 'x');
  wm::PostQuit(3);
  wm::Post(w.Handle(), WM_CHAR, 'y');
  EXPECT_EQ(wm::Discard(WM_CHAR, WM_CHAR), 2);
  TMsg m;
  EXPECT_FALSE(wm::Get(m));
  EXPECT_EQ(m.Message, WM_QUIT);
  EXPECT_EQ(m.WParam, 3u);
}

TEST_F(QueueTest, TranslatePutsTheCharacterFirst) {
  TRecWindow w(wkPopup, Bounds(10, 10, 50, 30));
  w.Show();
  wm::Post(w.Handle(), kPrivate);
  wm::inject::Key('A', {});
  wm::inject::Flush();
  // The posted message came first; then the key.
  EXPECT_EQ(Next(WM_USER, 0xFFFF).Message, kPrivate);
  TMsg down = Next(WM_KEYDOWN, WM_KEYDOWN);
  ASSERT_EQ(down.Message, WM_KEYDOWN);
  EXPECT_EQ(down.WParam, 'A');
  EXPECT_TRUE(wm::Translate(down));
  TMsg ch = Next();
  EXPECT_EQ(ch.Message, WM_CHAR);
  EXPECT_EQ(ch.WParam, static_cast<TWParam>('a'));
  EXPECT_EQ(Next().Message, WM_KEYUP);
}

TEST_F(QueueTest, KeyMessagesCarryTheirKindAndCharacter) {
  struct Case {
    Word key;
    TShiftState shift;
    Cardinal down;
    TWParam ch;
    Cardinal chMsg;
  };
  const Case cases[] = {
      {'F', {ssAlt}, WM_SYSKEYDOWN, 'f', WM_SYSCHAR},
      {'F', {ssShift}, WM_KEYDOWN, 'F', WM_CHAR},
      {VK_ESCAPE, {}, WM_KEYDOWN, 27, WM_CHAR},
      {VK_RETURN, {}, WM_KEYDOWN, 13, WM_CHAR},
      {VK_F10, {}, WM_SYSKEYDOWN, 0, WM_NULL},
      {VK_LEFT, {}, WM_KEYDOWN, 0, WM_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    wm::inject::KeyDown(c.key, c.shift);
    wm::inject::Flush();
    TMsg down = Next(WM_KEYFIRST, WM_KEYLAST);
    EXPECT_EQ(down.Message, c.down);
    EXPECT_EQ(down.WParam, c.key);
    EXPECT_EQ(down.Shift.Contains(ssAlt), c.shift.Contains(ssAlt));
    EXPECT_EQ(wm::Translate(down), c.chMsg != WM_NULL);
    TMsg ch = Next(WM_KEYFIRST, WM_KEYLAST);
    EXPECT_EQ(ch.Message, c.chMsg);
    if (c.chMsg != WM_NULL) {
      EXPECT_EQ(ch.WParam, c.ch);
    }
    wm::inject::KeyUp(c.key, c.shift);
    Drain();
  }
}

TEST_F(QueueTest, KeypadDigitsAreMarked) {
  wm::inject::KeyDown(VK_NUMPAD0 + 5, {ssAlt}, U'5', true);
  wm::inject::Flush();
  TMsg m = Next(WM_KEYFIRST, WM_KEYLAST);
  EXPECT_EQ(m.Message, WM_SYSKEYDOWN);
  EXPECT_EQ(m.WParam, VK_NUMPAD0 + 5u);
  EXPECT_NE(m.LParam & KEYDATA_KEYPAD, 0);
  EXPECT_NE(m.LParam & KEYDATA_ALTDOWN, 0);
}

TEST_F(QueueTest, EachMessageCarriesTheStateOfItsMoment) {
  TRecWindow w(wkPopup, Bounds(100, 100, 80, 60));
  w.Show();
  // Press, a key while the button is held, release, a key after it: all
  // queued before anyone looks.
  wm::inject::Mouse(wm::inject::maPress, Point(120, 120));
  wm::inject::Key('B', {ssCtrl});
  wm::inject::Mouse(wm::inject::maRelease, Point(120, 120));
  wm::inject::Key('C', {});
  wm::inject::Flush();
  TMsg down = Next(WM_LBUTTONDOWN, WM_LBUTTONDOWN);
  EXPECT_TRUE(down.Shift.Contains(ssLeft));
  TMsg b = Next(WM_KEYDOWN, WM_KEYDOWN);
  EXPECT_EQ(b.WParam, 'B');
  EXPECT_TRUE(b.Shift.Contains(ssLeft));
  EXPECT_TRUE(b.Shift.Contains(ssCtrl));
  TMsg up = Next(WM_LBUTTONUP, WM_LBUTTONUP);
  EXPECT_FALSE(up.Shift.Contains(ssLeft));
  TMsg c = Next(WM_KEYDOWN, WM_KEYDOWN);
  EXPECT_EQ(c.WParam, 'C');
  EXPECT_FALSE(c.Shift.Contains(ssLeft));
  EXPECT_FALSE(c.Shift.Contains(ssCtrl));
}

TEST_F(QueueTest, InputInjectedFromATimerDrivesABlockingLoop) {
  TRecWindow popup(wkPopup, Bounds(100, 100, 80, 60));
  popup.Show();
  TMessageWindow loopWindow;
  wm::SetCapture(loopWindow.Handle());
  wm::SetTimer(loopWindow.Handle(), 1, 10, [&](TWndHandle h, Cardinal id) {
    wm::KillTimer(h, id);
    wm::inject::Click(Point(130, 120));
  });
  std::vector<Cardinal> seen;
  TMsg m;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (std::chrono::steady_clock::now() < end && wm::Get(m)) {
    if (IsMouseMessage(m.Message)) seen.push_back(m.Message);
    if (m.Message == WM_LBUTTONUP) break;
    wm::Dispatch(m);
  }
  EXPECT_EQ(seen, (std::vector<Cardinal>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(m.Wnd, loopWindow.Handle());
}

TEST_F(QueueTest, MouseMovesCoalesce) {
  TRecWindow w(wkPopup, Bounds(100, 100, 80, 60));
  w.Show();
  for (int x = 0; x < 10; ++x) wm::inject::Mouse(wm::inject::maMove, Point(110 + x, 110));
  wm::inject::Flush();
  TMsg m = Next(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(m.Message, WM_MOUSEMOVE);
  EXPECT_EQ(PointFromLParam(m.LParam), Point(19, 10));
  EXPECT_EQ(Next(WM_MOUSEMOVE, WM_MOUSEMOVE).Message, WM_NULL);
  EXPECT_EQ(wm::GetCursorPos(), Point(119, 110));
}

TEST_F(QueueTest, ObserversSeeFetchesSendsAndDestruction) {
  std::vector<std::pair<bool, Cardinal>> fetched;
  std::vector<wm::TWndProcCall> calls;
  std::vector<TWndHandle> destroyed;
  const Integer f = wm::AddFetchObserver([&](bool removed, TMsg& m) {
    if (m.Message >= WM_USER) fetched.emplace_back(removed, m.Message);
  });
  const Integer c = wm::AddWndProcObserver([&](const wm::TWndProcCall& call) {
    if (call.Message >= WM_USER) calls.push_back(call);
  });
  const Integer d = wm::AddDestroyObserver([&](TWndHandle h) { destroyed.push_back(h); });
  auto w = std::make_unique<TMessageWindow>();
  const TWndHandle h = w->Handle();
  wm::Post(h, kPrivate);
  TMsg m;
  wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_NOREMOVE);
  wm::Peek(m, NoWindow, kPrivate, kPrivate, wm::PM_REMOVE);
  wm::Dispatch(m);
  wm::Send(h, kPrivate + 1, 4, 5);
  w.reset();
  wm::RemoveObserver(f);
  wm::RemoveObserver(c);
  wm::RemoveObserver(d);
  wm::Post(NoWindow, kPrivate);
  Next();

  const std::vector<std::pair<bool, Cardinal>> expectFetched{{false, kPrivate}, {true, kPrivate}};
  EXPECT_EQ(fetched, expectFetched);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].Sent);
  EXPECT_EQ(calls[0].Message, kPrivate);
  EXPECT_TRUE(calls[1].Sent);
  EXPECT_EQ(calls[1].Wnd, h);
  EXPECT_EQ(calls[1].WParam, 4u);
  EXPECT_EQ(calls[1].LParam, 5);
  EXPECT_EQ(destroyed, std::vector<TWndHandle>{h});
}

TEST_F(QueueTest, AnObserverRemovedDuringADeliveryIsNotCalled) {
  int second = 0;
  Integer secondId = 0;
  const Integer first = wm::AddFetchObserver([&](bool, TMsg&) { wm::RemoveObserver(secondId); });
  secondId = wm::AddFetchObserver([&](bool, TMsg&) { ++second; });
  wm::Post(NoWindow, kPrivate);
  Next();
  wm::RemoveObserver(first);
  EXPECT_EQ(second, 0);
}

TEST_F(QueueTest, OnlyMessageWindowsAreMadeOutsideTheGuiThread) {
  bool raised = false;
  bool messageWindowMade = false;
  std::thread([&]() {
    TMessageWindow m;
    messageWindowMade = m.Handle() != NoWindow;
    TRecWindow popup(wkPopup, Bounds(0, 0, 10, 10));
    try {
      popup.Handle();
    } catch (const EWindowError&) {
      raised = true;
    }
  }).join();
  EXPECT_TRUE(messageWindowMade);
  EXPECT_TRUE(raised);
}

TEST_F(QueueTest, SendFromAnotherThreadIsRefused) {
  TMessageWindow w;
  const TWndHandle h = w.Handle();
  bool raised = false;
  std::thread([&]() {
    try {
      wm::Send(h, kPrivate);
    } catch (const EWindowError&) {
      raised = true;
    }
  }).join();
  EXPECT_TRUE(raised);
}

// A timer that falls due while the queue is being looked through (after the
// look at the timers, before the look ends) is still new to the next wait:
// the wait returns for it instead of turning until its deadline, and a loop
// waiting for the tick never hangs. Each round's timer falls due within a
// millisecond, so that some fall due in the middle of a look.
TEST_F(QueueTest, ATimerDueDuringALookIsNotMissed) {
  TMessageWindow w;
  int ticks = 0;
  w.OnMessage = [&](TMessage& m, bool&) { ticks += m.Msg == WM_TIMER; };
  for (int round = 0; round < 500; ++round) {
    wm::SetTimer(w.Handle(), 1, 1);
    const int before = ticks;
    TMsg m;
    while (ticks == before) {
      if (wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE)) {
        wm::Dispatch(m);
        continue;
      }
      ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << "round " << round << ": the due timer was never seen";
    }
  }
  wm::KillTimer(w.Handle(), 1);
}

// A due timer that a look saw and left (it looked for other messages only,
// or did not remove what it found) ticks again at its next interval, and the
// wait returns for that tick: a loop that peeks for its own messages before
// it waits never sleeps through its timer.
TEST_F(QueueTest, ATimerSeenAndLeftWakesTheWaitAtItsNextTick) {
  TMessageWindow w;
  const std::pair<const char*, std::function<void()>> looks[] = {
      {"a look for keys only",
       [] {
         TMsg m;
         wm::Peek(m, NoWindow, WM_KEYDOWN, WM_KEYUP, wm::PM_REMOVE);
       }},
      {"a look that leaves the timer",
       [] {
         TMsg m;
         wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_NOREMOVE);
       }},
  };
  for (const auto& [name, look] : looks) {
    wm::SetTimer(w.Handle(), 1, 20);
    TMsg m;
    while (!wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_NOREMOVE))
      ASSERT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << name << ": the timer never fell due";
    look();
    EXPECT_TRUE(wm::WaitFor(testkit::WaitLimitMs())) << name << ": the wait slept through the timer's next tick";
    EXPECT_TRUE(wm::Peek(m, NoWindow, WM_TIMER, WM_TIMER, wm::PM_REMOVE)) << name;
    wm::KillTimer(w.Handle(), 1);
  }
}

}  // namespace
