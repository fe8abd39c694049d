// The desktop DC: outlines drawn over the whole screen while dragging.
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/internal/CanvasQt.h"
#include "platform/internal/WindowHost.h"
#include "platform/internal/WindowQueue.h"

namespace wm::internal {

// A topmost window over the whole screen that takes no input and shows a
// still picture of the screen with what was drawn on it.
class TDesktopOverlay : public QWidget {
 public:
  TDesktopOverlay()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QRect area(0, 0, 1024, 768);
    if (QScreen* primary = QGuiApplication::primaryScreen()) area = primary->virtualGeometry();
    Area = area;
    Image = QImage(area.size(), QImage::Format_RGB32);
    Image.fill(Qt::black);
    {
      QPainter p(&Image);
      for (QScreen* s : QGuiApplication::screens()) {
        const QPixmap shot = s->grabWindow(0);
        if (!shot.isNull()) p.drawPixmap(s->geometry().topLeft() - area.topLeft(), shot);
      }
    }
    setGeometry(area);
    // What the DC draws shows with the next refresh.
    auto* timer = new QTimer(this);
    timer->setInterval(15);
    QObject::connect(timer, &QTimer::timeout, this, [this] { update(); });
    timer->start();
    show();
  }
  QRect Area;
  QImage Image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, Image);
  }
};

bool IsDesktopOverlay(const QWidget* w) { return dynamic_cast<const TDesktopOverlay*>(w) != nullptr; }

namespace {

QPointer<TDesktopOverlay> gOverlay;

class TDesktopDC : public TDC {
 public:
  TDesktopDC(TDesktopOverlay* overlay, std::shared_ptr<TCanvasTarget> target)
      : TDC(std::move(target), TPoint{-overlay->Area.left(), -overlay->Area.top()}, nullptr), overlay_(overlay) {}
  ~TDesktopDC() override { delete overlay_.data(); }

 private:
  QPointer<TDesktopOverlay> overlay_;
};

}  // namespace

}  // namespace wm::internal

namespace wm {

std::unique_ptr<TDC> GetDesktopDC() {
  using namespace internal;
  if (!QGuiApplication::instance() || !IsGuiThread() || gOverlay) return nullptr;
  auto* overlay = new TDesktopOverlay;
  gOverlay = overlay;
  return std::make_unique<TDesktopDC>(overlay, MakeDeviceTarget(&overlay->Image));
}

}  // namespace wm
