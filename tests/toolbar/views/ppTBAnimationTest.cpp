// The popup show animation: step pacing and slide geometry as tables, and the
// worker thread against real windows on the offscreen platform.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/views/ppTBAnimation.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

// An animation that cannot end by itself while a test runs: longer than the
// test's time limit (ten waits), so that only what the test does ends it.
Integer Endless() { return 10 * testkit::WaitLimitMs(); }

// A popup that behaves as the framework's popups do towards the animation:
// a real repaint stops it, steps and the end notice are counted.
class TAnimWindow : public TWindow {
 public:
  TAnimWindow(Integer x, Integer y) : TWindow(nullptr) { SetBounds(x, y, 80, 60); }
  ~TAnimWindow() override { DestroyHandle(); }
  int Done = 0;
  int Steps = 0;
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_PAINT:
      case WM_ERASEBKGND:
        ppHaltPopupAnimation(Handle());
        break;
      case WM_TB_ANIMATIONSTEP:
        ++Steps;
        ppPopupAnimationStep(m);
        return;
      case WM_TB_ANIMATIONDONE:
        ++Done;
        return;
      default:
        break;
    }
    TWindow::WndProc(m);
  }
  void DestroyWnd() override { ppHaltPopupAnimation(Handle()); }

 protected:
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.Topmost = true;
  }
  void Paint(TDC& dc) override { dc.FillRect(ClientRect(), clRed); }
};


class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    TSystemSettings s = SystemSettings();
    s.LayeredWindows = false;
    override_ = std::make_unique<TSystemSettingsOverride>(s);
    wm::inject::Mouse(wm::inject::maMove, TPoint{900, 700});
    testkit::RunWaitingMessages();
  }
  void TearDown() override {
    ppHaltPopupAnimation(NoWindow);
    ppTBFailAnimationThreadForTesting(false);
    override_.reset();
  }
  std::unique_ptr<TSystemSettingsOverride> override_;
};

}  // namespace

TEST(AnimationPacing, StepsAreMultiplesOf16AndEndInTime) {
  struct Case {
    Integer elapsed, duration, step;
  } cases[] = {
      {0, 150, 0},     {10, 150, 16},   {75, 150, 128},  {140, 150, 224}, {149, 150, 240},
      {150, 150, -1},  {400, 150, -1},  {0, 0, -1},      {10, 0, -1},     {5, -10, -1},
      {1, 1000, 0},    {63, 1000, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppAnimationStepAt(c.elapsed, c.duration), c.step) << c.elapsed << " of " << c.duration;
}

TEST(AnimationPacing, SlideOffsetsMoveTheSnapshotInFromTheOpenerSide) {
  struct Case {
    Integer dir, step;
    TPoint offset;
  } cases[] = {
      {4, 0, {0, -60}},   {4, 255, {0, 0}},    {4, 128, {0, -30}},  {8, 0, {0, 60}},
      {8, 128, {0, 30}},  {2, 64, {-60, 0}},   {1, 64, {60, 0}},    {1, 255, {0, 0}},
      {0, 16, {0, 0}},    {4 | 2, 0, {-80, -60}}, {8 | 1, 128, {40, 30}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppSlideOffset(c.dir, 80, 60, c.step), c.offset) << "dir " << c.dir << " step " << c.step;
}

TEST_F(AnimationTest, SlideRunsToTheEndAndShowsTheWindowItself) {
  TAnimWindow w(100, 100);
  ppBeginPopupAnimation(w.Handle(), 150, false, 4);
  EXPECT_TRUE(w.Visible());
  EXPECT_TRUE(w.HasOverlay());
  EXPECT_TRUE(ppPopupAnimationRunning(w.Handle()));
  ASSERT_TRUE(testkit::WaitUntil([&] { return w.Done > 0; })) << "the animation never ended; steps: " << w.Steps;
  EXPECT_EQ(w.Done, 1);
  // The end, after at most one step per 16 of 0 to 240 (how many of them
  // come depends on how often the worker gets the processor).
  EXPECT_GE(w.Steps, 1);
  EXPECT_LE(w.Steps, 17);
  EXPECT_FALSE(w.HasOverlay());
  EXPECT_FALSE(ppPopupAnimationRunning());
  EXPECT_TRUE(w.Visible());
}

TEST_F(AnimationTest, WorkerNeverWaitsForTheGuiThread) {
  TAnimWindow w(100, 100);
  ppBeginPopupAnimation(w.Handle(), 60, false, 2);
  // The GUI thread handles nothing while the worker runs (most likely to its
  // end); the worker's notifications must not wait for it, or the halt below
  // would wait for ever: a watchdog ends the program then, saying so.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  std::promise<void> halted;
  std::thread watchdog([done = halted.get_future()] {
    if (done.wait_for(std::chrono::milliseconds(testkit::WaitLimitMs())) == std::future_status::ready) return;
    std::fprintf(stderr, "halting the animation still waits for the GUI thread after the wait limit\n");
    std::abort();
  });
  ppHaltPopupAnimation(w.Handle());
  halted.set_value();
  watchdog.join();
  EXPECT_FALSE(w.HasOverlay());
  EXPECT_EQ(w.Done, 1);
  // The worker's late messages of the finished animation (all queued, as the
  // worker has ended) change nothing.
  testkit::Pump();
  EXPECT_EQ(w.Done, 1);
}

TEST_F(AnimationTest, MovingTheMouseIntoThePopupShowsItAtOnce) {
  TAnimWindow w(100, 100);
  ppBeginPopupAnimation(w.Handle(), 5000, false, 4);
  EXPECT_TRUE(ppPopupAnimationRunning(w.Handle()));
  wm::inject::Mouse(wm::inject::maMove, TPoint{120, 120});
  ASSERT_TRUE(testkit::WaitUntil([&] { return w.Done > 0; })) << "the animation never ended";
  // The worker sees the move when it wakes for its next step and ends there,
  // long before the 15 steps of the whole animation.
  EXPECT_LE(w.Steps, 3);
  EXPECT_EQ(w.Done, 1);
  EXPECT_FALSE(w.HasOverlay());
}

TEST_F(AnimationTest, RepaintDuringTheAnimationShowsTheFinalState) {
  TAnimWindow w(100, 100);
  ppBeginPopupAnimation(w.Handle(), Endless(), false, 8);
  testkit::Pump();  // what the shown window has waiting, its exposes among it
  // Exposes while the overlay is set do not stop it ...
  EXPECT_TRUE(ppPopupAnimationRunning(w.Handle()));
  // ... a real invalidation does.
  w.Invalidate();
  w.Update();
  EXPECT_FALSE(ppPopupAnimationRunning());
  EXPECT_FALSE(w.HasOverlay());
  EXPECT_EQ(w.Done, 1);
}

TEST_F(AnimationTest, ASecondAnimationFinishesTheFirst) {
  TAnimWindow a(100, 100), b(300, 100);
  ppBeginPopupAnimation(a.Handle(), Endless(), false, 1);
  ppBeginPopupAnimation(b.Handle(), Endless(), false, 2);
  EXPECT_EQ(a.Done, 1);
  EXPECT_FALSE(a.HasOverlay());
  EXPECT_TRUE(ppPopupAnimationRunning(b.Handle()));
  EXPECT_FALSE(ppPopupAnimationRunning(a.Handle()));
  // Halting for another window leaves it alone.
  ppHaltPopupAnimation(a.Handle());
  EXPECT_TRUE(ppPopupAnimationRunning(b.Handle()));
  ppHaltPopupAnimation(NoWindow);
  EXPECT_EQ(b.Done, 1);
}

TEST_F(AnimationTest, WithoutAWorkerThreadTheWindowShowsAtOnce) {
  ppTBFailAnimationThreadForTesting(true);
  TAnimWindow w(100, 100);
  ppBeginPopupAnimation(w.Handle(), 150, true, 4);
  EXPECT_TRUE(w.Visible());
  EXPECT_FALSE(w.HasOverlay());
  EXPECT_FALSE(ppPopupAnimationRunning());
  EXPECT_EQ(w.Done, 1);
}

TEST_F(AnimationTest, ZeroOrNegativeDurationEndsAtOnce) {
  for (Integer duration : {0, -5}) {
    TAnimWindow w(100, 100);
    ppBeginPopupAnimation(w.Handle(), duration, false, 4);
    EXPECT_TRUE(testkit::WaitUntil([&] { return w.Done > 0; })) << duration;
    EXPECT_EQ(w.Done, 1) << duration;
    EXPECT_EQ(w.Steps, 1) << duration;  // only the end
    EXPECT_FALSE(w.HasOverlay());
  }
}

TEST_F(AnimationTest, DestroyingTheWindowStopsItsAnimation) {
  auto w = std::make_unique<TAnimWindow>(100, 100);
  ppBeginPopupAnimation(w->Handle(), Endless(), true, 0);
  EXPECT_TRUE(ppPopupAnimationRunning());
  w.reset();
  EXPECT_FALSE(ppPopupAnimationRunning());
  testkit::Pump();  // the worker has ended: its late messages, all queued, reach nothing
}
