#include "toolbar/themes/ppVexaNexus.h"

#include <algorithm>

#include "platform/window/WindowControl.h"
#include "toolbar/themes/ppVexaAluminumTheme.h"
#include "toolbar/themes/ppVexaDefaultTheme.h"
#include "toolbar/themes/ppVexaOffice2003Theme.h"
#include "toolbar/themes/ppVexaOfficeXPTheme.h"
#include "toolbar/themes/ppVexaWhidbeyTheme.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

TppVexaNexus* nexus = nullptr;
TppVexaTheme* activeTheme = nullptr;

void DispatchTo(TControl* Control, TMessage& Message) {
  if (auto* Windowed = dynamic_cast<TWindowedControl*>(Control))
    Windowed->WndProc(Message);
  else if (auto* Target = dynamic_cast<IppVexaThemedTarget*>(Control))
    Target->VexaThemeMessage(Message);
}

// Gives up the holder's reference to the current theme (none afterwards,
// whatever the count left).
void ReleaseActive() {
  TppVexaTheme* Old = activeTheme;
  activeTheme = nullptr;
  if (Old) ppReleaseTheme(Old);
}

}  // namespace

TppVexaNexus::TppVexaNexus(const std::string& ThemeName) {
  activeTheme = ppGetTheme(ThemeName);
  ppAddThemeNotification(this);
}

TppVexaNexus::~TppVexaNexus() {
  ppRemoveThemeNotification(this);
  ReleaseActive();
  controls_.clear();
}

void TppVexaNexus::AddControl(TControl* Control) {
  if (Control && std::find(controls_.begin(), controls_.end(), Control) == controls_.end())
    controls_.push_back(Control);
}

void TppVexaNexus::RemoveControl(TControl* Control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
}

void TppVexaNexus::SendToControls(Cardinal Msg, TWParam WParam, TLParam LParam) {
  // A handler may free or unregister other controls: walk a snapshot and
  // skip whatever left the list meanwhile.
  const std::vector<TControl*> Snapshot = controls_;
  for (TControl* Control : Snapshot) {
    if (std::find(controls_.begin(), controls_.end(), Control) == controls_.end()) continue;
    TMessage Message{Msg, WParam, LParam, 0};
    DispatchTo(Control, Message);
  }
}

void TppVexaNexus::ThemeMessage(TMessage& Message) {
  if (Message.Msg == WM_VEXATHEMENOTICE) SendToControls(ppVexaThemeRelayMsg, Message.WParam, 0);
}

// ---- start-up ------------------------------------------------------------------------------

void ppVexaNexusStartup() {
  if (nexus) return;
  activeTheme = nullptr;
  nexus = new TppVexaNexus("Default");
  // The preferred look; while it is not registered "Default" stays current.
  ppSetCurrentTheme("Office2003");
}

void ppVexaNexusShutdown() {
  delete nexus;
  nexus = nullptr;
}

void ppVexaStartup() {
  // Every step checks its own state, so a unit shut down by itself (the
  // theme registry in a test) is started again.
  ppVexaUtilsStartup();
  const bool freshRegistry = ppThemeManager() == nullptr;
  ppVexaThemesStartup();
  if (freshRegistry && nexus) {
    // The registry forgot the holder's theme: it is the holder's alone now.
    delete activeTheme;
    activeTheme = nullptr;
    ppVexaNexusShutdown();
  }
  if (!ppIsThemeRegistered("Default")) ppRegisterTheme("Default", ppVexaThemeClassOf<TppVexaDefaultTheme>());
  // The other themes' units register their names before the holder starts,
  // so that it finds "Office2003".
  ppRegisterAluminumTheme();
  ppRegisterOfficeXPTheme();
  ppRegisterOffice2003Theme();
  ppRegisterWhidbeyTheme();
  ppVexaNexusStartup();
}

void ppVexaShutdown() {
  ppVexaNexusShutdown();
  ppFreeDefaultCaptionFont();
  ppVexaThemesShutdown();
  ppVexaUtilsShutdown();
}

// ---- the current theme ------------------------------------------------------------------------

TppVexaTheme* ppActiveTheme() { return activeTheme; }

TppVexaNexus* ppVexaNexusInstance() { return nexus; }

void ppSetCurrentTheme(const std::string& Name) {
  if (!ppIsThemeRegistered(Name)) return;
  // Release first: switching to the current name makes a fresh instance.
  ReleaseActive();
  std::exception_ptr Failure;
  try {
    activeTheme = ppGetTheme(Name);
  } catch (...) {
    // A theme that cannot be made leaves "Default" current, never none.
    Failure = std::current_exception();
    activeTheme = ppGetTheme("Default");
  }
  if (nexus) {
    nexus->SendToControls(ppVexaThemeRelayMsg, tnBeforeChange, 1);
    nexus->SendToControls(ppVexaThemeRelayMsg, tnChange, 1);
    nexus->SendToControls(ppVexaThemeRelayMsg, tnAfterChange, 1);
  }
  if (Failure) std::rethrow_exception(Failure);
}

std::string ppGetCurrentThemeName() { return activeTheme ? activeTheme->Name() : std::string(); }

// ---- themed controls ----------------------------------------------------------------------------

void ppAddThemedControl(TControl* Control) {
  if (nexus) nexus->AddControl(Control);
}

void ppRemoveThemedControl(TControl* Control) {
  if (nexus) nexus->RemoveControl(Control);
}
