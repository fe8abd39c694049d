// Shows a form read from a text form file and keeps it open, so that scripts
// can look at it from outside: take a screenshot of the X server, or read it
// through the accessibility bus.
//
//   ShowForm <form.dfm> [seconds]
//
// Prints "READY" on standard output once the window is on the screen and
// painted, then runs the event loop until the seconds (default 60) have
// passed or the process gets SIGTERM or SIGINT.
#include <QApplication>
#include <QElapsedTimer>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ShowForm <form.dfm> [seconds]\n");
    return 2;
  }
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 60;
  if (seconds <= 0 || seconds > 3600) {
    std::fprintf(stderr, "ShowForm: seconds must be 1..3600\n");
    return 2;
  }
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);

  try {
    Application()->Initialize();
    TComponentPtr<TCustomForm> form(testkit::CreateFormFromText(TForm::StaticClass(), ReadFile(argv[1])));
    form->Show();
    QWidget* window = form->Impl()->Widget();
    const bool exposed = RunUntil(testkit::WaitLimitMs(), [window] {
      return window->windowHandle() && window->windowHandle()->isExposed();
    });
    if (!exposed) {
      std::fprintf(stderr, "ShowForm: the window was not exposed within the wait limit (%d s, FOLIAN_TEST_WAIT)\n",
                   testkit::WaitLimitMs() / 1000);
      return 1;
    }
    // The layouts and paints the showing posted, then one whole paint now, so
    // that the screen shows the form's final state when READY is printed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
    std::printf("READY\n");
    std::fflush(stdout);
    RunUntil(seconds * 1000, [] { return false; });
  } catch (const Exception& e) {
    std::fprintf(stderr, "ShowForm: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
