/*
 * Passes changes of colours, theme, screens and application activity on to the windows that
 * registered for them. Registering a window also creates a single watcher, once a GUI application
 * exists, which filters the application's events and listens to its screen signals. Colour, theme
 * and screen changes wait for a zero timer so that bursts merge, while activation goes out at
 * once; both paths end in SendSystemNotice, which walks the shared handle list. That list has no
 * lock, so its callers must share one thread.
 */
#include "platform/window/SystemNotices.h"

#include <QApplication>
#include <QEvent>
#include <QtGui/qevent.h>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

std::vector<TWndHandle> gNoticeWindows;
Integer gFixedColorBits = 0;

// Turns the window system's events into notices, one per kind and pass of
// the event loop.
class TSystemWatcher : public QObject {
 public:
  TSystemWatcher() {
    // A filter on the application object sees the events of every object in it, which is why some
    // cases below check `watched`.
    qApp->installEventFilter(this);
    auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
      WatchScreen(s);
      Later(WM_DISPLAYCHANGE);
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { Later(WM_DISPLAYCHANGE); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { Later(WM_DISPLAYCHANGE); });
    // Screens already present give no screenAdded signal, so they are hooked up here.
    for (QScreen* s : QGuiApplication::screens()) WatchScreen(s);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ApplicationPaletteChange:
        if (watched == QCoreApplication::instance()) Later(WM_SYSCOLORCHANGE);
        break;
      case QEvent::ThemeChange:
      case QEvent::StyleChange:
        // Many widgets may get this event for one change; Later folds them into one notice.
        Later(WM_THEMECHANGED);
        break;
      case QEvent::ApplicationStateChange:
        if (watched == QCoreApplication::instance()) {
          const bool active = static_cast<QApplicationStateChangeEvent*>(e)->applicationState() ==
                              Qt::ApplicationActive;
          // Sent directly, because merging could swallow a quick switch away and back.
          wm::SendSystemNotice(WM_ACTIVATEAPP, active ? 1 : 0, 0);
        }
        break;
      default:
        break;
    }
    // False lets the event go on to its receiver; the watcher only listens.
    return false;
  }

 private:
  void WatchScreen(QScreen* s) {
    connect(s, &QScreen::geometryChanged, this, [this](const QRect&) { Later(WM_DISPLAYCHANGE); });
  }

  void Later(Cardinal msg) {
    Pending* p = msg == WM_SYSCOLORCHANGE ? &colors_ : msg == WM_DISPLAYCHANGE ? &display_ : &theme_;
    if (p->pending) return;
    p->pending = true;
    QTimer::singleShot(0, this, [this, msg, p] {
      // Cleared before sending, so a change that happens while the windows handle this notice
      // queues another one.
      p->pending = false;
      // The colour table is reset first, so windows that read colours in their handler get the new
      // ones.
      if (msg == WM_SYSCOLORCHANGE) ResetSysColors();
      wm::SendSystemNotice(msg, 0, 0);
    });
  }

  struct Pending {
    bool pending = false;
  };
  Pending colors_, display_, theme_;
};

// Turns null when the application deletes its child, so a later application gets a watcher of its
// own.
QPointer<TSystemWatcher> gWatcher;

void EnsureWatcher() {
  if (gWatcher) return;
  EnsureGuiSystem();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  gWatcher = new TSystemWatcher();
  gWatcher->setParent(QCoreApplication::instance());
}

}  // namespace

namespace wm {

void AddSystemNoticeWindow(TWndHandle h) {
  if (h == NoWindow) return;
  EnsureWatcher();
  if (std::find(gNoticeWindows.begin(), gNoticeWindows.end(), h) == gNoticeWindows.end())
    gNoticeWindows.push_back(h);
}

void RemoveSystemNoticeWindow(TWndHandle h) {
  gNoticeWindows.erase(std::remove(gNoticeWindows.begin(), gNoticeWindows.end(), h), gNoticeWindows.end());
}

void SendSystemNotice(Cardinal msg, TWParam wParam, TLParam lParam) {
  // A window may leave (or a new one come) while the notice goes round.
  const std::vector<TWndHandle> targets = gNoticeWindows;
  for (TWndHandle h : targets) {
    // Skips a window that an earlier receiver removed; one added meanwhile waits for the next
    // notice.
    if (std::find(gNoticeWindows.begin(), gNoticeWindows.end(), h) == gNoticeWindows.end()) continue;
    if (IsWindow(h)) Send(h, msg, wParam, lParam);
  }
}

Integer ScreenColorBits() {
  if (gFixedColorBits > 0) return gFixedColorBits;
  EnsureGuiSystem();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 32;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->depth() : 32;
}

void SetScreenColorBits(Integer bits) { gFixedColorBits = bits > 0 ? bits : 0; }

}  // namespace wm
