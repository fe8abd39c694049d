#pragma once
// A data view as the auto-search criteria groups read it: any component
// publishing "Description" (the group, one tab of the search dialog) and
// "AutoSearchTabOrder" (the place of that tab). Its class object is in
// SearchDataView.cpp, which every test program using it compiles.
#include <string>

#include "platform/rtti/Component.h"

class TSearchDataView : public TComponent {
  FOLIAN_CLASS(TSearchDataView, TComponent)

 public:
  explicit TSearchDataView(TComponent* aOwner) : TComponent(aOwner) {}
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v; }
  Integer GetAutoSearchTabOrder() const { return tabOrder; }
  void SetAutoSearchTabOrder(Integer v) { tabOrder = v; }

  std::string description;
  Integer tabOrder = 0;
};
