// Reading the screen's pixels under a rectangle.
#include "platform/window/ScreenGrab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

namespace wm {

// The top-left corner picks the screen, and the primary screen stands in when that corner lies on
// none. Every check that can fail comes before `into` is touched, so a false answer leaves the
// bitmap as it was.
bool GrabScreen(const TRect& screenRect, TBitmap& into) {
  const int w = screenRect.Width(), h = screenRect.Height();
  if (w <= 0 || h <= 0 || !QGuiApplication::instance()) return false;
  const QRect want(screenRect.Left, screenRect.Top, w, h);
  QScreen* screen = QGuiApplication::screenAt(want.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  // The screen's own coordinates start at its geometry's top-left.
  const QPoint at = want.topLeft() - screen->geometry().topLeft();
  const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), w, h);
  if (shot.isNull() || shot.width() < w || shot.height() < h) return false;
  const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
  into.SetPixelFormat(pf32bit);
  into.SetSize(w, h);
  // Rows are copied one at a time because the two images need not share a row stride; both hold 4
  // bytes per pixel.
  for (int y = 0; y < h; ++y)
    std::memcpy(into.ScanLine(y), image.constScanLine(y), static_cast<size_t>(w) * 4);
  into.NotifyChanged();
  return true;
}

}  // namespace wm
