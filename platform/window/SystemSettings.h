#pragma once
// The system settings that shape menus and windows, in one replaceable table.
// Production fills it once from the window system (Qt's effects, style hints
// and screens); tests fix it with TSystemSettingsOverride. The table keeps the
// raw answers the way the system gives them (a query that may fail, a stored
// text that may not be a number) so that the code reading it decides what a
// failed or odd answer means.
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

// One monitor: the whole screen area and the part free of panels.
struct TMonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};

struct TSystemSettings {
  // The menu show delay query: whether it answered, and its value (may be
  // negative).
  bool MenuShowDelayAvailable = true;
  Integer MenuShowDelay = 400;
  // The stored "MenuShowDelay" setting read when the query fails: whether the
  // place exists, whether the value exists, whether it is a text, its text.
  bool StoredMenuShowDelayKeyExists = false;
  bool StoredMenuShowDelayValueExists = false;
  bool StoredMenuShowDelayIsText = true;
  std::string StoredMenuShowDelayText;

  // Menus open with an animation; fade (else slide) when they do.
  bool MenuAnimation = false;
  bool MenuFade = false;
  // Whether translucent (per-window alpha) windows work on this platform.
  bool LayeredWindows = false;
  // Flat menus.
  bool FlatMenusAvailable = true;
  bool FlatMenus = false;
  // Keyboard cues (accelerator underlines always shown): whether the query
  // answered, and its value.
  bool KeyboardCuesAvailable = true;
  bool KeyboardCues = true;
  // Drop-down menus align to the right of their opener.
  bool MenuDropAlignmentRight = false;
  // Whether a sound is assigned to a sound event ("MenuPopup",
  // "MenuCommand"); empty: none is (the answer here).
  std::function<bool(const std::string& eventName)> SoundEventActive;
  // The keyboard layout's default code page as text ("1252"); may be empty.
  std::string KeyboardCodePageText = "1252";

  // Mouse: the double-click time and the pointer's hover time.
  Integer DoubleClickTime = 500;
  Integer MouseHoverTime = 400;
  // Whole windows move while dragged (else an outline).
  bool DragFullWindows = true;
  // Captions are drawn with a gradient from the caption colour to its
  // gradient partner.
  bool GradientCaptions = true;

  // The monitors; empty: the window system's screens.
  std::vector<TMonitorInfo> Monitors;
};

// The current table (filled from the window system on first use).
const TSystemSettings& SystemSettings();
// Replaces the table (tests; a control panel change).
void SetSystemSettings(const TSystemSettings& settings);
// Reads the table from the window system again.
void ReloadSystemSettings();

// Fixes the table for a test's lifetime and restores the previous one.
class TSystemSettingsOverride {
 public:
  explicit TSystemSettingsOverride(const TSystemSettings& settings);
  ~TSystemSettingsOverride();
  TSystemSettingsOverride(const TSystemSettingsOverride&) = delete;
  TSystemSettingsOverride& operator=(const TSystemSettingsOverride&) = delete;

 private:
  TSystemSettings previous_;
};

namespace wm {
// Monitors from the table (the window system's screens when it lists none;
// one 1024 x 768 screen when there are none at all).
std::vector<TMonitorInfo> Monitors();
Integer MonitorCount();
// The primary monitor's rectangle, or its work area.
TRect PrimaryMonitorRect(bool workArea);
// The monitor nearest to a point / to a rectangle (the one it overlaps most;
// nearest when it overlaps none): its rectangle, or its work area.
TRect MonitorRectFromPoint(TPoint p, bool workArea);
TRect MonitorRectFromRect(const TRect& r, bool workArea);
}  // namespace wm
