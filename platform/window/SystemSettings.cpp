// The system settings table and the monitor queries.
#include "platform/window/SystemSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <mutex>
#include <optional>

#include "platform/graphics/GuiSystem.h"

namespace {

std::mutex gMutex;
std::optional<TSystemSettings> gSettings;

// Without an application the defaults of TSystemSettings stand. The offscreen platform turns menu
// effects off whatever Qt says, and only xcb counts as having layered windows.
TSystemSettings FromPlatform() {
  TSystemSettings s;
  if (!QCoreApplication::instance()) return s;
  const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  s.MenuAnimation = !offscreen && QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
  s.MenuFade = !offscreen && QApplication::isEffectEnabled(Qt::UI_FadeMenu);
  s.LayeredWindows = QGuiApplication::platformName() == QLatin1String("xcb");
  if (QStyleHints* hints = QGuiApplication::styleHints()) {
    s.DoubleClickTime = hints->mouseDoubleClickInterval();
    s.KeyboardCues = hints->showShortcutsInContextMenus();
  }
  return s;
}

}  // namespace

const TSystemSettings& SystemSettings() {
  std::lock_guard lock(gMutex);
  // The platform is asked once; later changes there stay unseen until ReloadSystemSettings.
  if (!gSettings) gSettings = FromPlatform();
  // The reference leads to the shared table and outlives the lock, so a later SetSystemSettings
  // changes what it shows. Copy the settings to keep them.
  return *gSettings;
}

void SetSystemSettings(const TSystemSettings& settings) {
  std::lock_guard lock(gMutex);
  gSettings = settings;
}

void ReloadSystemSettings() {
  // Read before locking, so the mutex is held only for the assignment.
  TSystemSettings s = FromPlatform();
  std::lock_guard lock(gMutex);
  gSettings = s;
}

// previous_ is filled before the body runs and so holds the settings from before the override.
// Nested overrides must end in reverse order, or an outdated copy is put back.
TSystemSettingsOverride::TSystemSettingsOverride(const TSystemSettings& settings) : previous_(SystemSettings()) {
  SetSystemSettings(settings);
}

TSystemSettingsOverride::~TSystemSettingsOverride() { SetSystemSettings(previous_); }

namespace wm {

std::vector<TMonitorInfo> Monitors() {
  {
    const TSystemSettings& s = SystemSettings();
    // Monitors listed in the settings replace the real screens entirely.
    if (!s.Monitors.empty()) return s.Monitors;
  }
  std::vector<TMonitorInfo> out;
  if (QCoreApplication::instance()) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect g = screen->geometry();
      const QRect a = screen->availableGeometry();
      out.push_back(TMonitorInfo{Bounds(g.x(), g.y(), g.width(), g.height()),
                                 Bounds(a.x(), a.y(), a.width(), a.height()), screen == primary});
    }
  }
  // The list is never empty; the functions below call front() on it without checking.
  if (out.empty()) out.push_back(TMonitorInfo{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true});
  return out;
}

Integer MonitorCount() { return static_cast<Integer>(Monitors().size()); }

TRect PrimaryMonitorRect(bool workArea) {
  const auto all = Monitors();
  for (const auto& m : all)
    if (m.Primary) return workArea ? m.WorkArea : m.Bounds;
  // With no monitor marked primary, the first one stands in.
  return workArea ? all.front().WorkArea : all.front().Bounds;
}

namespace {
// Squared distance from a point to a rectangle (0 inside).
long long Distance2(const TRect& r, TPoint p) {
  // Right is exclusive, hence the + 1: with Right at 1024, x 1023 is inside and gives 0, while x
  // 1024 gives 1.
  const long long dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - r.Right + 1 : 0);
  const long long dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0);
  return dx * dx + dy * dy;
}
}  // namespace

// Finds the nearest monitor by its full bounds, even when the work area is wanted. A point inside
// a monitor has distance 0, and on a tie the earlier monitor stays.
TRect MonitorRectFromPoint(TPoint p, bool workArea) {
  const auto all = Monitors();
  const TMonitorInfo* best = &all.front();
  long long bestD = Distance2(best->Bounds, p);
  for (const auto& m : all) {
    const long long d = Distance2(m.Bounds, p);
    if (d < bestD) {
      best = &m;
      bestD = d;
    }
  }
  return workArea ? best->WorkArea : best->Bounds;
}

// Picks the monitor sharing the most pixels with r. For r spanning x 900 to 1100 over two monitors
// that meet at 1024, the left has 124 columns and the right 76, so at equal heights the left wins.
// Equal areas keep the earlier monitor.
TRect MonitorRectFromRect(const TRect& r, bool workArea) {
  const auto all = Monitors();
  const TMonitorInfo* best = nullptr;
  long long bestArea = 0;
  for (const auto& m : all) {
    TRect i;
    if (IntersectRect(i, m.Bounds, r)) {
      const long long area = static_cast<long long>(i.Width()) * i.Height();
      if (area > bestArea) {
        best = &m;
        bestArea = area;
      }
    }
  }
  if (best) return workArea ? best->WorkArea : best->Bounds;
  // Nothing overlaps, so the monitor nearest to the centre of r is used.
  return MonitorRectFromPoint(TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2}, workArea);
}

}  // namespace wm
