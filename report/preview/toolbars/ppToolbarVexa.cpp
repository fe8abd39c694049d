#include "report/preview/toolbars/ppToolbarVexa.h"

#include "report/preview/toolbars/ppIniStorage.h"
#include "report/preview/toolbars/ppToolResources.h"
#include "toolbar/themes/ppVexaNexus.h"

FOLIAN_IMPLEMENT_CLASS(TppToolbar, TppVexaToolbar, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppDock, TppVexaDock, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppSubMenuItem, TppVexaSubmenuItem, nullptr)

namespace {

bool themeLoaded = false;

}  // namespace

// ---- toolbar ---------------------------------------------------------------------------

TComponent* TppToolbar::RestoreThemeOnce(TComponent* AOwner) {
  if (!themeLoaded) {
    themeLoaded = true;
    TppThemeManager::LoadTheme();
  }
  return AOwner;
}

// The saved theme is in force before the themed toolbar is made, so the
// first toolbar is measured and drawn in it.
TppToolbar::TppToolbar(TComponent* AOwner) : TppVexaToolbar(RestoreThemeOnce(AOwner)) {
  SetChevronPriorityForNewItems(tbcpLowest);
  SetUpdateActions(false);
  SetImages(ppGetToolImageList());
  SetShowHint(true);
}

void TppToolbar::SetToolbarParent(TWinControl* AParent) {
  SetParent(AParent);
  CreateItems();
}

void TppToolbar::LoadPositions(TppIniStorage& AStorage) {
  const std::string section = PositionSection();
  const TPoint position = GetFloatingPosition();
  const Integer x = AStorage.ReadInteger(section, "FloatingPositionX", position.X);
  const Integer y = AStorage.ReadInteger(section, "FloatingPositionY", position.Y);
  SetFloatingPosition(TPoint{x, y});
  SetDockPos(AStorage.ReadInteger(section, "DockPos", GetDockPos()));
  SetDockRow(AStorage.ReadInteger(section, "DockRow", GetDockRow()));
}

void TppToolbar::SavePositions(TppIniStorage& AStorage) {
  const std::string section = PositionSection();
  const TPoint position = GetFloatingPosition();
  AStorage.WriteInteger(section, "FloatingPositionX", position.X);
  AStorage.WriteInteger(section, "FloatingPositionY", position.Y);
  AStorage.WriteInteger(section, "DockPos", GetDockPos());
  AStorage.WriteInteger(section, "DockRow", GetDockRow());
}

TppVexaItem* TppToolbar::AddButton() {
  auto* item = new TppVexaItem(nullptr);
  Items()->Add(item);
  return item;
}

TppVexaEditItem* TppToolbar::AddEdit() {
  auto* item = new TppVexaEditItem(nullptr);
  Items()->Add(item);
  return item;
}

TppVexaItem* TppToolbar::AddSpacerWidth(Integer AWidth) {
  TppVexaItem* item = AddButton();
  item->SetEnabled(false);
  item->SetMinWidth(AWidth);
  return item;
}

// ---- submenu ---------------------------------------------------------------------------

TppVexaItem* TppSubMenuItem::AddItem() {
  auto* item = new TppVexaItem(nullptr);
  Add(item);
  return item;
}

TppVexaSeparatorItem* TppSubMenuItem::AddSeparator() {
  auto* item = new TppVexaSeparatorItem(nullptr);
  Add(item);
  return item;
}

// ---- saved theme -----------------------------------------------------------------------

std::string TppThemeManager::GetThemeName() { return ppGetCurrentThemeName(); }

void TppThemeManager::LoadTheme() {
  std::string name;
  try {
    auto storage = ppCreateIniStorage();
    name = storage->ReadString("ThemeInfo", "ThemeName", std::string());
  } catch (...) {
    // No settings to be had: the theme in force stays.
    return;
  }
  if (!name.empty()) SetTheme(name);
}

bool TppThemeManager::SaveTheme() {
  try {
    auto storage = ppCreateIniStorage();
    storage->WriteString("ThemeInfo", "ThemeName", GetThemeName());
    storage->Save();
    return true;
  } catch (...) {
    // A theme that cannot be saved is still the one in use.
    return false;
  }
}

void TppThemeManager::SetTheme(const std::string& Name) {
  if (Name == GetThemeName()) return;
  try {
    ppSetCurrentTheme(Name);
  } catch (...) {
    // The theme could not be made and the theme layer fell back to its
    // plain theme; the saved choice is kept for the next run.
    return;
  }
  SaveTheme();
}

bool TppThemeManager::GetThemeLoaded() { return themeLoaded; }

void TppThemeManager::SetThemeLoaded(bool Value) { themeLoaded = Value; }
