#pragma once
// The way out of a modal loop that a test's scripted input failed to end:
// while the watchdog lives, `end` runs once the wait limit has passed (from
// the event loop the modal runs). It goes with the test, so it never fires
// into a later one.
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

#include "platform/testkit/WindowTestKit.h"

namespace guitest {

class TModalWatchdog {
 public:
  explicit TModalWatchdog(std::function<void()> end) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [end = std::move(end)] { end(); });
    timer_.start(testkit::WaitLimitMs());
  }

 private:
  QTimer timer_;
};

}  // namespace guitest
