// System settings, monitors, mouse tracking and message-queue helpers of the
// toolbar framework, over the window layer.
#include <array>

#include "platform/core/Conversions.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"

// ---- system settings ----------------------------------------------------------------

Integer ppReadMenuShowDelay() {
  const TSystemSettings& s = SystemSettings();
  if (!s.StoredMenuShowDelayKeyExists || !s.StoredMenuShowDelayValueExists) return 400;
  if (!s.StoredMenuShowDelayIsText) return 0;
  // The value is read into a buffer of 32 bytes with its terminating zero;
  // a longer text does not fit and counts as a failed read.
  if (s.StoredMenuShowDelayText.size() >= 32) return 0;
  return StrToIntDef(s.StoredMenuShowDelayText, 0);
}

Integer ppMenuShowDelay() {
  // The settings table is read from the system once, so it already is the
  // per-process cache of the stored setting.
  const TSystemSettings& s = SystemSettings();
  const Integer delay = s.MenuShowDelayAvailable ? s.MenuShowDelay : ppReadMenuShowDelay();
  return delay < 0 ? 0 : delay;
}

bool ppIsNT51OrLater() { return true; }

bool ppFlatMenusEnabled() {
  const TSystemSettings& s = SystemSettings();
  return ppIsNT51OrLater() && s.FlatMenusAvailable && s.FlatMenus;
}

bool ppAccelUnderlinesShown() {
  const TSystemSettings& s = SystemSettings();
  return !s.KeyboardCuesAvailable || s.KeyboardCues;
}

bool ppSoundEventActive(const std::string& eventName) {
  const TSystemSettings& s = SystemSettings();
  return s.SoundEventActive ? s.SoundEventActive(eventName) : false;
}

namespace {

// The ANSI code pages keyboard layouts use.
constexpr std::array<Integer, 14> KnownCodePages = {874,  932,  936,  949,  950,  1250, 1251,
                                                    1252, 1253, 1254, 1255, 1256, 1257, 1258};

}  // namespace

Integer ppKeyboardCodePage() {
  const std::string& text = SystemSettings().KeyboardCodePageText;
  // The locale answers at most 16 characters (with the terminating zero).
  if (text.empty() || text.size() >= 16) return 0;
  Integer cp = 0;
  if (!TryStrToInt(text, cp)) return 0;
  for (Integer known : KnownCodePages)
    if (cp == known) return cp;
  return 0;
}

bool ppThreadHasActiveWindow() { return wm::ThreadHasActiveWindow(); }

// ---- monitors -----------------------------------------------------------------------

bool ppHasSeveralMonitors() {
  const Integer n = wm::MonitorCount();
  return n != 0 && n != 1;
}

bool ppBindMonitorFunctions() { return true; }

TRect ppGetPrimaryMonitorRect(bool WorkArea) { return wm::PrimaryMonitorRect(WorkArea); }

TRect ppMonitorRectForRect(const TRect& R, bool WorkArea) {
  if (ppHasSeveralMonitors() && ppBindMonitorFunctions()) return wm::MonitorRectFromRect(R, WorkArea);
  return ppGetPrimaryMonitorRect(WorkArea);
}

TRect ppMonitorRectForPoint(const TPoint& P, bool WorkArea) {
  if (ppHasSeveralMonitors() && ppBindMonitorFunctions()) return wm::MonitorRectFromPoint(P, WorkArea);
  return ppGetPrimaryMonitorRect(WorkArea);
}

// ---- mouse tracking -----------------------------------------------------------------

bool ppBindTrackMouseEvent() { return true; }

bool ppBeginMouseTracking(TWndHandle Wnd, Cardinal Flags) {
  if (!ppBindTrackMouseEvent()) return false;
  return wm::TrackMouseLeave(Wnd, Flags);
}

// ---- message queue ------------------------------------------------------------------

void ppFlushPaintMessages() { wm::FlushPaints(); }

void ppDiscardMessages(Cardinal First, Cardinal Last) { wm::Discard(First, Last); }
