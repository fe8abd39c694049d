// Shows a form read from a text form file and keeps it open, so that scripts
// can look at it from outside: take a screenshot of the X server, or read it
// through the accessibility bus.
//
//   ShowForm <form.dfm> [seconds]
//
// Prints "READY" on standard output once the window is on the screen and
// has painted itself, then runs the event loop until the seconds (default
// 60) have passed or the process gets SIGTERM or SIGINT. Each wait for the
// window lasts at most the tests' wait limit (FOLIAN_TEST_WAIT).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/internal/ControlImpl.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

std::string ReadFile(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), file.GetSize());
  return text;
}

// Runs the event loop for up to `ms` milliseconds, or until `done` holds.
template <class Done>
bool RunUntil(int ms, Done done) {
  QElapsedTimer t;
  t.start();
  while (!stopRequested && t.elapsed() < ms) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents();
  }
  return done();
}

// Notes the window's first paint.
class TPaintSeen : public QObject {
 public:
  bool seen = false;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint) seen = true;
    return QObject::eventFilter(aWatched, aEvent);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ShowForm <form.dfm> [seconds]\n");
    return 2;
  }
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 60;
  if (seconds <= 0 || seconds > 86400) {
    std::fprintf(stderr, "ShowForm: seconds must be 1..86400\n");
    return 2;
  }
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);

  try {
    Application()->Initialize();
    TComponentPtr<TCustomForm> form(testkit::CreateFormFromText(TForm::StaticClass(), ReadFile(argv[1])));
    form->Show();
    QWidget* window = form->Impl()->Widget();
    TPaintSeen painted;
    window->installEventFilter(&painted);
    const int limit = testkit::WaitLimitMs();
    const bool exposed = RunUntil(limit, [window] {
      return window->windowHandle() && window->windowHandle()->isExposed();
    });
    if (!exposed) {
      std::fprintf(stderr, "ShowForm: the window was not exposed within %d ms\n", limit);
      return 1;
    }
    // The window paints itself and its controls in one pass and puts the
    // result on the screen before the event loop takes the next event.
    if (!RunUntil(limit, [&painted] { return painted.seen; })) {
      std::fprintf(stderr, "ShowForm: the window did not paint within %d ms\n", limit);
      return 1;
    }
    window->removeEventFilter(&painted);
    std::printf("READY\n");
    std::fflush(stdout);
    RunUntil(seconds * 1000, [] { return false; });
  } catch (const Exception& e) {
    std::fprintf(stderr, "ShowForm: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
