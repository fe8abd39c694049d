#pragma once
// The theme gallery's scene, shared by the gallery program (screenshots under
// a real X server) and the golden pictures of the themes (offscreen): a form
// with a themed dock and toolbar (plain, checked and disabled buttons, a
// separator, a submenu button with a nested submenu, and an edit item), and a
// floating toolbar (with a disabled edit item). The form owns everything.
#include <string>

#include "platform/gui/Forms.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/controls/ppVexaToolbar.h"

namespace themetest {

struct TThemeGalleryScene {
  TForm* Form = nullptr;
  TppVexaDock* Dock = nullptr;
  TppVexaToolbar* Bar = nullptr;       // docked at the top
  TppVexaToolbar* Floating = nullptr;  // floating below the form
  TppVexaSubmenuItem* Menu = nullptr;  // the bar's submenu button
  TppVexaSubmenuItem* More = nullptr;  // the submenu inside it
};

inline TppVexaItem* NewGalleryItem(TComponent* owner, const std::string& caption) {
  auto* item = new TppVexaItem(owner);
  item->SetCaption(caption);
  return item;
}

// Makes the scene, shows the form and floats the second toolbar.
inline TThemeGalleryScene BuildThemeGallery() {
  TThemeGalleryScene s;
  auto* form = new TForm(nullptr);
  s.Form = form;
  form->SetCaption("ThemeGallery");
  form->SetBounds(40, 40, 720, 300);
  s.Dock = new TppVexaDock(form);
  s.Dock->SetName("top");
  s.Dock->SetPosition(dpTop);
  s.Dock->SetParent(form);

  auto* bar = new TppVexaToolbar(form);
  s.Bar = bar;
  bar->SetName("Bar");
  bar->SetCaption("Bar");
  bar->SetHideWhenInactive(false);
  for (const char* caption : {"Normal", "Hot", "Pressed"}) bar->Items()->Add(NewGalleryItem(form, caption));
  TppVexaItem* checked = NewGalleryItem(form, "Checked");
  checked->SetChecked(true);
  bar->Items()->Add(checked);
  TppVexaItem* disabled = NewGalleryItem(form, "Disabled");
  disabled->SetEnabled(false);
  bar->Items()->Add(disabled);
  bar->Items()->Add(new TppVexaSeparatorItem(form));
  auto* menu = new TppVexaSubmenuItem(form);
  s.Menu = menu;
  menu->SetCaption("Menu");
  menu->Add(NewGalleryItem(form, "Plain"));
  TppVexaItem* ticked = NewGalleryItem(form, "Ticked");
  ticked->SetChecked(true);
  menu->Add(ticked);
  menu->Add(new TppVexaSeparatorItem(form));
  auto* more = new TppVexaSubmenuItem(form);
  s.More = more;
  more->SetCaption("More");
  more->Add(NewGalleryItem(form, "Inner one"));
  more->Add(NewGalleryItem(form, "Inner two"));
  TppVexaItem* off = NewGalleryItem(form, "Off");
  off->SetEnabled(false);
  more->Add(off);
  menu->Add(more);
  bar->Items()->Add(menu);
  auto* edit = new TppVexaEditItem(form);
  edit->SetCaption("Edit");
  edit->SetEditCaption("Edit");
  edit->SetEditWidth(70);
  bar->Items()->Add(edit);
  bar->SetDockPos(0);
  bar->SetCurrentDock(s.Dock);

  auto* floating = new TppVexaToolbar(form);
  s.Floating = floating;
  floating->SetName("Float");
  floating->SetCaption("Float");
  floating->SetHideWhenInactive(false);
  for (const char* caption : {"One", "Two"}) floating->Items()->Add(NewGalleryItem(form, caption));
  floating->Items()->Add(new TppVexaSeparatorItem(form));
  floating->Items()->Add(NewGalleryItem(form, "Three"));
  auto* offEdit = new TppVexaEditItem(form);
  offEdit->SetCaption("Off edit");
  offEdit->SetEditWidth(50);
  offEdit->SetEnabled(false);
  floating->Items()->Add(offEdit);
  floating->SetDockPos(500);
  floating->SetCurrentDock(s.Dock);
  form->Show();
  floating->SetFloatingPosition(TPoint{200, 420});
  floating->SetFloating(true);
  return s;
}

}  // namespace themetest
