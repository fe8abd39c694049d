#pragma once
// Real pointer and key input of an X server for the programs under X that
// drive themselves (xdotool, through the server's test extension), and the
// steps they run from a timer while a blocking loop runs.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"

extern char** environ;

namespace underx {

using Clock = std::chrono::steady_clock;

// Starts a program without waiting for it; answers its process id, 0 when
// it cannot be started.
inline pid_t Spawn(std::vector<std::string> aArgs) {
  std::vector<char*> argv;
  for (std::string& a : aArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

// Real pointer and key input of the X server, started without waiting for
// it: a menu loop or a modal form running meanwhile gets it as a user's.
// The pointer rests on its target a moment before the button goes down.
class TXInput {
 public:
  ~TXInput() {
    for (pid_t p : running_) waitpid(p, nullptr, 0);
  }
  void Click(TPoint p, int button = 1) {
    Run({"mousemove", std::to_string(p.X), std::to_string(p.Y), "sleep", "0.25", "click", std::to_string(button)});
  }
  // The pointer comes to rest at p, from a point well below it (so that
  // the window under it sees it arrive, wherever it rested before).
  void Move(TPoint p) {
    Run({"mousemove", std::to_string(p.X), std::to_string(p.Y + 40), "sleep", "0.1", "mousemove",
         std::to_string(p.X), std::to_string(p.Y)});
  }
  void Key(const std::string& key) { Run({"key", key}); }
  void KeyDown(const std::string& key) { Run({"keydown", key}); }
  void KeyUp(const std::string& key) { Run({"keyup", key}); }
  // Whether every input started has been sent, and a moment has passed for
  // the program to take it.
  bool Sent() {
    for (auto it = running_.begin(); it != running_.end();) {
      if (waitpid(*it, nullptr, WNOHANG) == 0) return false;
      it = running_.erase(it);
    }
    if (sentAt_ == Clock::time_point{}) sentAt_ = Clock::now();
    return Clock::now() - sentAt_ > std::chrono::milliseconds(400);
  }

 private:
  void Run(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const pid_t pid = Spawn(std::move(args));
    ASSERT_NE(pid, 0) << "xdotool is missing";
    running_.push_back(pid);
    sentAt_ = {};
  }
  std::vector<pid_t> running_;
  Clock::time_point sentAt_;
};

// Steps run one after another from a timer while a blocking loop (the modal
// preview, a menu) runs; a step answers True when it is done, else it is
// tried again at the next tick. Past the deadline (the tests' wait limit
// from the start) the script lets go of
// every capture and runs its rescue (closing what it opened) at each tick,
// so that a failing test ends.
class TSteps {
 public:
  TSteps(std::vector<std::pair<std::string, std::function<bool()>>> steps, std::function<void()> rescue)
      : steps_(std::move(steps)), rescue_(std::move(rescue)), start_(Clock::now()) {
    timer_->SetInterval(30);
    timer_->SetOnTimer([this](TObject*) { Tick(); });
    timer_->SetEnabled(true);
  }
  bool Finished() const { return next_ == steps_.size(); }
  // Runs what is left after the blocking loop has ended: the last step's
  // effect (the loop's end) is seen only then.
  bool Settle() {
    while (!Finished() && !timedOut_ && steps_[next_].second()) ++next_;
    return Finished() || timedOut_;
  }
  // The step that did not come true, empty when all did.
  std::string Stuck() const { return Finished() ? std::string() : steps_[next_].first; }

 private:
  void Tick() {
    if (Finished()) return;
    if (timedOut_ || Clock::now() - start_ > std::chrono::milliseconds(testkit::WaitLimitMs())) {
      timedOut_ = true;
      wm::ReleaseCapture();
      wm::Post(NoWindow, WM_NULL);  // a loop waiting for input looks at its capture again
      if (rescue_) rescue_();
      return;
    }
    if (steps_[next_].second()) ++next_;
  }
  std::vector<std::pair<std::string, std::function<bool()>>> steps_;
  std::function<void()> rescue_;
  Clock::time_point start_;
  TComponentPtr<TTimer> timer_{new TTimer(nullptr)};
  size_t next_ = 0;
  bool timedOut_ = false;
};

}  // namespace underx
