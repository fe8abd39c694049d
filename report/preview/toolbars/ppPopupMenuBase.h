#pragma once
// TppPopupMenuBase: the themed popup menu the report windows build their
// context menus on. A descendant fills the menu in CreateItems; AddItem and
// AddSeparator append to the menu's root item.
#include "toolbar/themes/controls/ppVexaPopups.h"

class TppVexaItem;
class TppVexaSeparatorItem;

class TppPopupMenuBase : public TppVexaPopupMenu {
  FOLIAN_CLASS(TppPopupMenuBase, TppVexaPopupMenu)

 public:
  explicit TppPopupMenuBase(TComponent* aOwner);

  // A constructor cannot reach a descendant's hook, so descendants are made
  // through Create, which constructs the menu and then calls CreateItems.
  template <class T>
  static T* Create(TComponent* aOwner) {
    T* menu = new T(aOwner);
    static_cast<TppPopupMenuBase*>(menu)->CreateItems();
    return menu;
  }

  // A new themed item (without owner; the root item frees it) appended to
  // the menu.
  TppVexaItem* AddItem();
  // A themed separator with Tag -1 appended to the menu.
  TppVexaSeparatorItem* AddSeparator();

 protected:
  // Fills the menu (called by Create). Nothing here.
  virtual void CreateItems() {}
};
