// A job's message pump: input runs through the user interface, at most once
// an interval however often the job asks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/Threads.h"
#include "report/model/ppMessagePump.h"
#include "report/model/ppUserInterface.h"

namespace {

// Counts the turns of input and notes the tick count of each.
struct TCountingInterface : TppUserInterface {
  Cardinal turns = 0;
  std::vector<Cardinal> ticks;
  void ProcessMessages() override {
    ++turns;
    ticks.push_back(GetTickCount());
  }
};

// Every turn lies at least an interval after aSince and after the turn
// before it.
void ExpectTurnsAnIntervalApart(const std::vector<Cardinal>& aTicks, Cardinal aSince) {
  Cardinal previous = aSince;
  for (const Cardinal tick : aTicks) {
    EXPECT_GE(tick - previous, TppMessagePump::cInterval);
    previous = tick;
  }
}

// Waits until the tick count is at least aMilliseconds past aSince.
void WaitTicks(Cardinal aSince, Cardinal aMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (GetTickCount() - aSince < aMilliseconds && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(GetTickCount() - aSince, aMilliseconds);
}

TEST(ppMessagePump, ABurstOfAsksRunsInputOnceAnInterval) {
  TCountingInterface ui;
  TppUserInterfaceScope scope(ui);
  TppMessagePump pump;
  EXPECT_TRUE(pump.Pump()) << "the first ask runs input at once";
  for (int i = 0; i < 5000; ++i) pump.Pump();
  ASSERT_GE(ui.turns, 1u);
  EXPECT_LT(ui.turns, 5001u) << "input ran at every ask";
  ExpectTurnsAnIntervalApart(std::vector<Cardinal>(ui.ticks.begin() + 1, ui.ticks.end()), ui.ticks.front());
}

TEST(ppMessagePump, InputRunsAgainOnceTheIntervalHasPassed) {
  TCountingInterface ui;
  TppUserInterfaceScope scope(ui);
  TppMessagePump pump;
  ASSERT_TRUE(pump.Pump());
  WaitTicks(GetTickCount(), TppMessagePump::cInterval);
  EXPECT_TRUE(pump.Pump());
  EXPECT_EQ(ui.turns, 2u);
}

TEST(ppMessagePump, DueTakesTheTurnAndLeavesTheInputToTheCaller) {
  TCountingInterface ui;
  TppUserInterfaceScope scope(ui);
  TppMessagePump pump;
  const Cardinal before = GetTickCount();
  EXPECT_TRUE(pump.Due());
  EXPECT_EQ(ui.turns, 0u) << "Due runs no input itself";
  for (int i = 0; i < 5000; ++i) pump.Pump();
  // Due's turn counts as one: the pump's own lie at least an interval after it.
  ExpectTurnsAnIntervalApart(ui.ticks, before);
  const Cardinal turns = ui.turns;
  WaitTicks(GetTickCount(), TppMessagePump::cInterval);
  EXPECT_TRUE(pump.Due()) << "due again an interval later";
  EXPECT_EQ(ui.turns, turns) << "without running input";
}

}  // namespace
