#include "platform/graphics/GuiSystem.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// Windows faces and the installed faces with the same metrics. "MS Sans
// Serif" has no metric twin; fontconfig would pick DejaVu Sans, which is much
// wider than the Windows face and breaks fixed dialog layouts, so it maps to
// Liberation Sans like Arial.
void InstallFontSubstitutions() {
  struct Pair {
    const char* face;
    const char* installed;
  };
  static const Pair pairs[] = {
      {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Microsoft Sans Serif", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const Pair& p : pairs) {
    QFont::removeSubstitutions(QString::fromLatin1(p.face));
    QFont::insertSubstitution(QString::fromLatin1(p.face), QString::fromLatin1(p.installed));
  }
}

std::atomic<int> screenDpi{0};

}  // namespace

void EnsureGuiSystem() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!QCoreApplication::instance()) {
      // Without a display to connect to, Qt would end the process: draw
      // off-screen instead.
      if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
      // The application object lives as long as the process.
      static int argc = 1;
      static char name[] = "folian";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    InstallFontSubstitutions();
  });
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
