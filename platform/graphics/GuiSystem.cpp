#include "platform/graphics/GuiSystem.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/core/Threads.h"

namespace {

// Windows faces and the installed faces with the same metrics, the first
// installed one of each list. "MS Sans Serif" (the dialog face forms are laid
// out for) has no metric twin; fontconfig would pick DejaVu Sans, far wider.
// Carlito is the closest in width that stays within it: at 8 pt every caption
// of a form designed for the Windows face fits its designed width, where
// Liberation Sans overflows the narrow bitmap face's upper case and long lines
// by up to 18 px. Liberation Sans stands in where Carlito is not installed.
void InstallFontSubstitutions() {
  struct Pair {
    const char* face;
    QStringList installed;
  };
  static const Pair pairs[] = {
      {"Arial", {"Liberation Sans"}},
      {"MS Sans Serif", {"Carlito", "Liberation Sans"}},
      {"Microsoft Sans Serif", {"Carlito", "Liberation Sans"}},
      {"Times New Roman", {"Liberation Serif"}},
      {"Courier New", {"Liberation Mono"}},
  };
  for (const Pair& p : pairs) {
    QFont::removeSubstitutions(QString::fromLatin1(p.face));
    QFont::insertSubstitutions(QString::fromLatin1(p.face), p.installed);
  }
}

std::atomic<int> screenDpi{0};
std::atomic<bool> guiReady{false};

}  // namespace

void EnsureGuiSystem() {
  if (guiReady.load(std::memory_order_acquire)) return;
  AssertMainThread("Setting up the GUI system");
  static std::once_flag once;
  std::call_once(once, [] {
    if (!QCoreApplication::instance()) {
      // Without a display to connect to, Qt would end the process: draw
      // off-screen instead.
      if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
      // Menus and floating toolbars place their windows at absolute screen
      // positions and grab the pointer, which a Wayland session does not
      // allow clients: under Wayland the program talks X11 (XWayland).
      if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 0);
      // The application object lives as long as the process.
      static int argc = 1;
      static char name[] = "folian";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    InstallFontSubstitutions();
  });
  guiReady.store(true, std::memory_order_release);
}

Integer ScreenPixelsPerInch() {
  int dpi = screenDpi.load();
  if (dpi > 0) return dpi;
  EnsureGuiSystem();
  dpi = 96;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const double v = s->logicalDotsPerInchY();
      if (v >= 24 && v <= 2400) dpi = static_cast<int>(std::lround(v));
    }
  }
  screenDpi.store(dpi);
  return dpi;
}
