// The thread hook manager: registration counts, observer reference counts,
// fan-out by event kind, and clients that change the client list while an
// event is being delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBHook.h"

namespace {

// One delivery as a client received it: the client's letter, then the arguments unchanged. LParam
// is kept as a raw value, so a pointer in it is good only as long as the object it points to
// lives.
struct TCall {
  std::string Who;
  TppTBHookEvent Kind;
  TWndHandle Wnd;
  TWParam WParam;
  TLParam LParam;
};

// Filled by Record in call order. It outlives each test, so SetUp clears it, and tests clear it
// between steps to look at one event alone.
std::vector<TCall> gCalls;
// What a client does besides recording its call.
std::function<void(const std::string&)> gAction;

// Records before running the action, so an action can read gCalls.back() as the delivery in
// progress, and a client that removes itself is still on record.
void Record(const char* who, TppTBHookEvent kind, TWndHandle wnd, TWParam wParam, TLParam lParam) {
  gCalls.push_back(TCall{who, kind, wnd, wParam, lParam});
  if (gAction) gAction(who);
}

void ClientA(TppTBHookEvent k, TWndHandle w, TWParam wp, TLParam lp) { Record("A", k, w, wp, lp); }
void ClientB(TppTBHookEvent k, TWndHandle w, TWParam wp, TLParam lp) { Record("B", k, w, wp, lp); }
void ClientC(TppTBHookEvent k, TWndHandle w, TWParam wp, TLParam lp) { Record("C", k, w, wp, lp); }
void ClientD(TppTBHookEvent k, TWndHandle w, TWParam wp, TLParam lp) { Record("D", k, w, wp, lp); }
// Records first, so the log shows the client was reached although it never returns normally.
void Thrower(TppTBHookEvent k, TWndHandle w, TWParam wp, TLParam lp) {
  Record("T", k, w, wp, lp);
  throw std::runtime_error("client failure");
}

std::vector<std::string> Who() {
  std::vector<std::string> who;
  for (const auto& c : gCalls) who.push_back(c.Who);
  return who;
}

class ppTBHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    gCalls.clear();
    gAction = nullptr;
    window_ = std::make_unique<TMessageWindow>();
    wnd_ = window_->Handle();
  }
  void TearDown() override {
    // Dropped first so that nothing during the cleanup can run a test's action. The window goes
    // last, when no client is left to hear of its destruction.
    gAction = nullptr;
    // Leave nothing registered for the next test (removing an unknown
    // procedure does nothing).
    for (int i = 0; i < 3; ++i)
      for (auto proc : {ClientA, ClientB, ClientC, ClientD, Thrower}) ppRemoveHookClient(proc);
    // Three passes are enough because no test registers a procedure more than twice.
    EXPECT_EQ(ppHookClientCount(), 0);
    window_.reset();
  }
  void ActivateApp() { wm::Send(wnd_, WM_ACTIVATEAPP, 1, 0); }
  // Posts a message and fetches it; answers the address the fetch used.
  TMsg FetchOne(Cardinal message) {
    // The window and the message filter, with equal lower and upper bounds, keep the Peek from
    // returning some other message.
    wm::Post(wnd_, message, 7, 8);
    TMsg msg;
    EXPECT_TRUE(wm::Peek(msg, wnd_, message, message, wm::PM_REMOVE));
    return msg;
  }

  std::unique_ptr<TMessageWindow> window_;
  TWndHandle wnd_ = NoWindow;
};

TEST_F(ppTBHookTest, FansEventsOutByKindInRegistrationOrder) {
  ppAddHookClient(ClientA, {heAppActivation, heWindowMoved}, false);
  ppAddHookClient(ClientB, {heWindowDestroying}, false);
  ppAddHookClient(ClientC, {heMessageFetched}, false);
  ppAddHookClient(ClientD, {heAppActivation}, false);
  // A reference is held per client, not per kind: A's two kinds both come through htCallWndProc
  // but count once, so A and D make 2, not 3.
  EXPECT_EQ(ppHookRefCount(htCallWndProc), 2);
  EXPECT_EQ(ppHookRefCount(htCBT), 1);
  EXPECT_EQ(ppHookRefCount(htGetMessage), 1);

  ActivateApp();
  ASSERT_EQ(Who(), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(gCalls[0].Kind, heAppActivation);
  EXPECT_EQ(gCalls[0].Wnd, wnd_);
  EXPECT_EQ(gCalls[0].WParam, 1u);

  gCalls.clear();
  // Send returns only after delivery, so this local outlives every use of the pointer passed in
  // LParam.
  TWindowPos pos{wnd_, 1, 2, 3, 4, 0};
  wm::Send(wnd_, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<TLParam>(&pos));
  ASSERT_EQ(Who(), std::vector<std::string>{"A"});
  EXPECT_EQ(gCalls[0].Kind, heWindowMoved);
  EXPECT_EQ(gCalls[0].LParam, reinterpret_cast<TLParam>(&pos));

  gCalls.clear();
  auto doomed = std::make_unique<TMessageWindow>();
  // Copied now because the window object no longer exists when the handle is compared.
  const TWndHandle doomedWnd = doomed->Handle();
  doomed.reset();
  ASSERT_EQ(Who(), std::vector<std::string>{"B"});
  EXPECT_EQ(gCalls[0].Kind, heWindowDestroying);
  EXPECT_EQ(gCalls[0].Wnd, doomedWnd);
  EXPECT_EQ(gCalls[0].WParam, 0u);

  gCalls.clear();
  std::vector<Cardinal> seen;
  // The message is read during the delivery: gCalls keeps only its address, which may no longer be
  // valid once the fetch has returned.
  gAction = [&](const std::string&) {
    seen.push_back(reinterpret_cast<const TMsg*>(gCalls.back().LParam)->Message);
  };
  FetchOne(WM_USER + 5);
  // The action holds a reference to the local seen, so it must not stay set beyond this test.
  gAction = nullptr;
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ(gCalls[0].Who, "C");
  EXPECT_EQ(gCalls[0].Kind, heMessageFetched);
  // For a fetched message the window argument stays empty; the details are in the TMsg behind
  // LParam.
  EXPECT_EQ(gCalls[0].Wnd, NoWindow);
  EXPECT_EQ(gCalls[0].WParam, 1u);  // removed from the queue
  // Searched for rather than compared by position, so additional fetch deliveries do not fail the
  // test.
  EXPECT_NE(std::find(seen.begin(), seen.end(), WM_USER + 5), seen.end());

  ppRemoveHookClient(ClientA);
  ppRemoveHookClient(ClientB);
  ppRemoveHookClient(ClientC);
  ppRemoveHookClient(ClientD);
  EXPECT_EQ(ppHookClientCount(), 0);
  for (auto t : {htCallWndProc, htCBT, htGetMessage}) {
    EXPECT_EQ(ppHookRefCount(t), 0);
    EXPECT_FALSE(ppHookInstalled(t));
  }
  gCalls.clear();
  ActivateApp();
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ppTBHookTest, SecondRegistrationKeepsItUntilRemovedTwice) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientA, {heMessageFetched}, false);  // the kinds stay as first registered
  EXPECT_EQ(ppHookClientCount(), 1);
  ppRemoveHookClient(ClientA);
  // Clients are counted, not registrations: two adds gave 1, and the first removal only lowers A's
  // own count from 2 to 1.
  EXPECT_EQ(ppHookClientCount(), 1);
  EXPECT_TRUE(ppHookInstalled(htCallWndProc));
  ActivateApp();
  EXPECT_EQ(Who(), std::vector<std::string>{"A"});
  gCalls.clear();
  FetchOne(WM_USER + 6);
  EXPECT_TRUE(gCalls.empty());
  ppRemoveHookClient(ClientA);
  EXPECT_EQ(ppHookClientCount(), 0);
  EXPECT_FALSE(ppHookInstalled(htCallWndProc));
  // The second registration referenced the kinds kept, so nothing stays behind.
  EXPECT_FALSE(ppHookInstalled(htGetMessage));
  EXPECT_EQ(ppHookRefCount(htGetMessage), 0);
  ppRemoveHookClient(ClientA);  // unknown now: nothing happens
  // The extra removal must not push the count below zero.
  EXPECT_EQ(ppHookRefCount(htCallWndProc), 0);
}

TEST_F(ppTBHookTest, ObserverStaysWhileAnotherClientHoldsIt) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientB, {heWindowMoved}, false);
  ppRemoveHookClient(ClientA);
  EXPECT_TRUE(ppHookInstalled(htCallWndProc));
  // A null position is enough here, since B only records the value.
  wm::Send(wnd_, WM_WINDOWPOSCHANGED, 0, 0);
  EXPECT_EQ(Who(), std::vector<std::string>{"B"});
  ppRemoveHookClient(ClientB);
  EXPECT_FALSE(ppHookInstalled(htCallWndProc));
}

TEST_F(ppTBHookTest, DesignTimeRegistrationInstallsNothing) {
  // One kind for each of the three observer types, so the checks below cover them all.
  ppAddHookClient(ClientA, {heAppActivation, heWindowDestroying, heMessageFetched}, true);
  EXPECT_EQ(ppHookClientCount(), 1);
  for (auto t : {htCallWndProc, htCBT, htGetMessage}) EXPECT_FALSE(ppHookInstalled(t));
  ActivateApp();
  FetchOne(WM_USER + 7);
  EXPECT_TRUE(gCalls.empty());
  ppRemoveHookClient(ClientA);
  EXPECT_EQ(ppHookClientCount(), 0);
  // Removal must not release references that were never taken, or the counts would fall to -1.
  for (auto t : {htCallWndProc, htCBT, htGetMessage}) EXPECT_EQ(ppHookRefCount(t), 0);
}

TEST_F(ppTBHookTest, ClientExceptionStopsNeitherOthersNorTheChain) {
  bool chainSaw = false;
  ppAddHookClient(ClientA, {heMessageFetched}, false);
  ppAddHookClient(Thrower, {heMessageFetched}, false);
  // Registered after Thrower, so its call shows that delivery went on past the exception.
  ppAddHookClient(ClientB, {heMessageFetched}, false);
  // An observer installed after ours stands for the rest of the chain.
  const Integer chain = wm::AddFetchObserver([&](bool, TMsg& m) {
    if (m.Message == WM_USER + 8) chainSaw = true;
  });
  FetchOne(WM_USER + 8);
  // The observer captures the local chainSaw by reference and must be gone before the test
  // returns.
  wm::RemoveObserver(chain);
  std::vector<std::string> who = Who();
  // Only the first three calls are compared, as the fetch may be delivered more than once.
  ASSERT_GE(who.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{who[0], who[1], who[2]}), (std::vector<std::string>{"A", "T", "B"}));
  EXPECT_TRUE(chainSaw);
}

// Clients that change the client list while an event is delivered.

TEST_F(ppTBHookTest, ClientRemovingAnEarlierOneSkipsNobody) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientB, {heAppActivation}, false);
  ppAddHookClient(ClientC, {heAppActivation}, false);
  gAction = [](const std::string& who) {
    // Removing A while B runs moves C from position 1 + 1 = 2 to 1. A loop that simply stepped on
    // to 2 would miss C.
    if (who == "B") ppRemoveHookClient(ClientA);
  };
  ActivateApp();
  EXPECT_EQ(Who(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ppTBHookTest, ClientRemovedDuringDeliveryIsNotCalledAfterwards) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientB, {heAppActivation}, false);
  ppAddHookClient(ClientC, {heAppActivation}, false);
  gAction = [](const std::string& who) {
    // B is removed before its turn, so C must follow A directly.
    if (who == "A") ppRemoveHookClient(ClientB);
  };
  ActivateApp();
  EXPECT_EQ(Who(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ppTBHookTest, ClientAddedDuringDeliveryIsCalledInTurn) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientB, {heAppActivation}, false);
  gAction = [](const std::string& who) {
    // C joins behind B while A is still running, and the same delivery must reach it.
    if (who == "A") ppAddHookClient(ClientC, {heAppActivation}, false);
    if (who == "B") ppAddHookClient(ClientA, {heAppActivation}, false);  // a second count: not called twice
  };
  ActivateApp();
  EXPECT_EQ(Who(), (std::vector<std::string>{"A", "B", "C"}));
  // Takes away one of A's two counts; TearDown removes the other along with B and C.
  ppRemoveHookClient(ClientA);
}

TEST_F(ppTBHookTest, LastClientsRemovingThemselvesFreeTheListSafely) {
  ppAddHookClient(ClientA, {heAppActivation}, false);
  ppAddHookClient(ClientB, {heAppActivation}, false);
  // A removes everyone, B included: the list is freed in the middle of the
  // delivery, which then ends.
  gAction = [](const std::string& who) {
    if (who == "A") {
      // B goes first, so removing A, the client now running, is what empties the list.
      ppRemoveHookClient(ClientB);
      ppRemoveHookClient(ClientA);
    }
  };
  ActivateApp();
  EXPECT_EQ(Who(), std::vector<std::string>{"A"});
  EXPECT_EQ(ppHookClientCount(), 0);
  EXPECT_FALSE(ppHookInstalled(htCallWndProc));
  // The manager works again afterwards.
  gAction = nullptr;
  gCalls.clear();
  // Registering again after the list was freed must both rebuild it and reinstall the observer.
  ppAddHookClient(ClientC, {heAppActivation}, false);
  ActivateApp();
  EXPECT_EQ(Who(), std::vector<std::string>{"C"});
  ppRemoveHookClient(ClientC);
}

}  // namespace
