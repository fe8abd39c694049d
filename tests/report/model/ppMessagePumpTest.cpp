// A job's message pump: input runs through the user interface, at most once
// an interval however often the job asks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Threads.h"
#include "report/model/ppMessagePump.h"
#include "report/model/ppUserInterface.h"

namespace {

struct TCountingInterface : TppUserInterface {
  Cardinal turns = 0;
  void ProcessMessages() override { ++turns; }
};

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
  const Cardinal start = GetTickCount();
  EXPECT_TRUE(pump.Pump()) << "the first ask runs input at once";
  for (int i = 0; i < 5000; ++i) pump.Pump();
  const Cardinal elapsed = GetTickCount() - start;
  EXPECT_GE(ui.turns, 1u);
  // Turns lie at least an interval apart.
  EXPECT_LE(ui.turns, 1 + elapsed / TppMessagePump::cInterval) << elapsed << " ms";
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
  const Cardinal start = GetTickCount();
  EXPECT_TRUE(pump.Due());
  for (int i = 0; i < 5000; ++i) pump.Pump();
  const Cardinal elapsed = GetTickCount() - start;
  // Due's turn counts as one: the pump's own lie at least an interval after it.
  EXPECT_LE(ui.turns, elapsed / TppMessagePump::cInterval) << elapsed << " ms";
  const Cardinal turns = ui.turns;
  WaitTicks(GetTickCount(), TppMessagePump::cInterval);
  EXPECT_TRUE(pump.Due()) << "due again an interval later";
  EXPECT_EQ(ui.turns, turns) << "without running input";
}

}  // namespace
