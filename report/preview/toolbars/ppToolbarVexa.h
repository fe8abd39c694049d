#pragma once
// The report windows' toolbars, docks and submenus over the themed toolbar
// classes: the report library's defaults (the shared tool glyph list, hints,
// new items clipped first), one-call item creation, toolbar positions kept
// in the settings storage on request, and the theme manager that restores
// the last-used toolbar theme at the first toolbar and saves every switch.
#include <string>

#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/controls/ppVexaToolbar.h"

class TppIniStorage;

class TppToolbar : public TppVexaToolbar {
  FOLIAN_CLASS(TppToolbar, TppVexaToolbar)

 public:
  // The first toolbar of the process restores the saved theme before it is
  // made (TppThemeManager::LoadTheme); every toolbar takes the tool glyph
  // list, shows hints, puts new items first in line for the chevron and
  // leaves action updates off.
  explicit TppToolbar(TComponent* AOwner);

  // Hooks for descendants; nothing here.
  virtual void CreateItems() {}
  virtual void LanguageChanged() {}
  // Sets the parent control, then builds the items (CreateItems).
  virtual void SetToolbarParent(TWinControl* AParent);
  // The floating position, DockPos and DockRow from section "Toolbar" +
  // Name; a missing or unreadable value keeps the current one.
  virtual void LoadPositions(TppIniStorage& AStorage);
  // Writes the same four values under the same names.
  virtual void SavePositions(TppIniStorage& AStorage);

  // Items without owner, appended to the toolbar's items, which free them.
  TppVexaItem* AddButton();
  TppVexaEditItem* AddEdit();
  // A disabled item at least 16 (AWidth) pixels wide.
  TppVexaItem* AddSpacer() { return AddSpacerWidth(16); }
  TppVexaItem* AddSpacerWidth(Integer AWidth);

  std::string PositionSection() const { return "Toolbar" + GetName(); }

 private:
  static TComponent* RestoreThemeOnce(TComponent* AOwner);
};

class TppDock : public TppVexaDock {
  FOLIAN_CLASS(TppDock, TppVexaDock)

 public:
  explicit TppDock(TComponent* AOwner) : TppVexaDock(AOwner) {}
};

// A submenu whose descendants build their items in CreateItems. A
// constructor cannot reach a descendant's hook, so descendants are made
// through Create, which constructs and then calls CreateItems.
class TppSubMenuItem : public TppVexaSubmenuItem {
  FOLIAN_CLASS(TppSubMenuItem, TppVexaSubmenuItem)

 public:
  explicit TppSubMenuItem(TComponent* AOwner) : TppVexaSubmenuItem(AOwner) {}

  template <class T>
  static T* Create(TComponent* AOwner) {
    T* item = new T(AOwner);
    item->CreateItems();
    return item;
  }

  // Hooks for descendants; nothing here.
  virtual void CreateItems() {}
  virtual void LanguageChanged() {}

  // Items without owner, appended to this submenu, which frees them.
  TppVexaItem* AddItem();
  TppVexaSeparatorItem* AddSeparator();
};

// The saved toolbar theme: section "ThemeInfo", name "ThemeName" of the
// settings storage. Nothing here raises: settings that cannot be read leave
// the theme in force, and a save that fails is dropped.
class TppThemeManager {
 public:
  static std::string GetThemeName();
  // Reads the saved name; a non-empty one goes to SetTheme.
  static void LoadTheme();
  // Writes the current theme's name and saves; false when it could not.
  static bool SaveTheme();
  // Switches and saves when Name differs (with case) from the current name.
  // An unregistered name leaves the theme, and the current name is saved; a
  // theme that cannot be made leaves the theme layer's fallback in force and
  // saves nothing.
  static void SetTheme(const std::string& Name);

  // Whether the saved theme was loaded in this process (by the first
  // toolbar); set False to have the next toolbar load it again.
  static bool GetThemeLoaded();
  static void SetThemeLoaded(bool Value);
};
