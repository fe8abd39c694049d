// TppPopupMenuBase: appends themed items and separators to its root item.
#include "report/preview/toolbars/ppPopupMenuBase.h"

#include "toolbar/themes/controls/ppVexaItems.h"

FOLIAN_IMPLEMENT_CLASS(TppPopupMenuBase, TppVexaPopupMenu, nullptr)

TppPopupMenuBase::TppPopupMenuBase(TComponent* aOwner) : TppVexaPopupMenu(aOwner) {}

// Each call makes another item, so the order of the calls in CreateItems is the order of the
// entries in the menu.
TppVexaItem* TppPopupMenuBase::AddItem() {
  auto* item = new TppVexaItem(nullptr);
  Items()->Add(item);
  return item;
}

TppVexaSeparatorItem* TppPopupMenuBase::AddSeparator() {
  auto* item = new TppVexaSeparatorItem(nullptr);
  // Set before the separator joins the menu.
  item->SetTag(-1);
  Items()->Add(item);
  return item;
}
