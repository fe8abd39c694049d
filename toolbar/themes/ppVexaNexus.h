#pragma once
// The current theme and its holder. One process-wide holder owns a reference
// to the current theme (through the theme registry), switches it by name and
// relays every theme change to the themed controls registered with it
// (toolbars, docks, panels) as message ppVexaThemeRelayMsg:
//   WParam 1 before a change, 2 the change, 3 after it (re-measure and
//   repaint here), 4 application activated, 5 deactivated;
//   LParam 1 for a switch by name, 0 for a system change.
// A control does its colour- and size-dependent work on WParam 3 only: on a
// system change the holder relays WParam 2 before the theme has rebuilt its
// colours.
//
// Start-up is explicit code, in this order (ppVexaStartup): the theme
// registry and manager, the "Default" theme's registration, the holder, then
// the current theme "Office2003" (or "Default" while that is not
// registered). Never keep a theme pointer across a theme change: a switch,
// even to the same name, frees and recreates the instance. Ask
// ppActiveTheme() each time.
#include <string>
#include <vector>

#include "platform/window/Messages.h"
#include "toolbar/themes/ppVexaThemes.h"

class TControl;

// The relay message sent to registered controls.
inline constexpr Cardinal ppVexaThemeRelayMsg = WM_VEXATHEMECHANGE;

// A registered control that is not a windowed control (which receive the
// relay through their WndProc) gets it here.
class IppVexaThemedTarget {
 public:
  virtual void VexaThemeMessage(TMessage& Message) = 0;

 protected:
  ~IppVexaThemedTarget() = default;
};

class TppVexaNexus : public TppVexaThemeListener {
 public:
  // Gets the named theme as the current one and listens to the theme
  // manager.
  explicit TppVexaNexus(const std::string& ThemeName);
  // Leaves the manager's listeners and releases the current theme.
  ~TppVexaNexus() override;
  TppVexaNexus(const TppVexaNexus&) = delete;
  TppVexaNexus& operator=(const TppVexaNexus&) = delete;

  // Registration order, no duplicates.
  const std::vector<TControl*>& Controls() const { return controls_; }
  void AddControl(TControl* Control);
  void RemoveControl(TControl* Control);
  // Dispatches {Msg, WParam, LParam, 0} to every registered control in
  // registration order (a control unregistered by an earlier handler is
  // skipped).
  void SendToControls(Cardinal Msg, TWParam WParam, TLParam LParam);
  // The theme manager's notice: relayed with the same WParam and LParam 0.
  void ThemeMessage(TMessage& Message) override;

 private:
  std::vector<TControl*> controls_;
};

// ---- start-up ----------------------------------------------------------------------
// The whole themed layer in order (idempotent; every test fixture may call
// it). Shutdown undoes it in reverse.
void ppVexaStartup();
void ppVexaShutdown();
// The holder's own part of the start-up ("Default" must be registered).
void ppVexaNexusStartup();
void ppVexaNexusShutdown();

// ---- the current theme -------------------------------------------------------------
// The current theme instance; never nullptr after start-up.
TppVexaTheme* ppActiveTheme();
// The holder (nullptr before start-up).
TppVexaNexus* ppVexaNexusInstance();
// Switches to the named theme: an unregistered name changes nothing; else
// the old instance is released, the named one got (created when it had no
// holder; a failure falls back to "Default"), and the registered controls get
// the relay with WParam 1, 2, 3 and LParam 1.
void ppSetCurrentTheme(const std::string& Name);
// The current theme's name.
std::string ppGetCurrentThemeName();

// ---- themed controls ----------------------------------------------------------------
// Register in the constructor, unregister first thing in the destructor. A
// second registration changes nothing. Without a holder nothing happens.
void ppAddThemedControl(TControl* Control);
void ppRemoveThemedControl(TControl* Control);
