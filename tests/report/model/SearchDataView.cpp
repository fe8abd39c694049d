// The class object of the tests' data view for auto-search criteria.
#include "tests/report/model/SearchDataView.h"

FOLIAN_IMPLEMENT_CLASS(TSearchDataView, TComponent, [](TClassBuilder<TSearchDataView>& b) {
  b.Property("Description", &TSearchDataView::GetDescription, &TSearchDataView::SetDescription);
  b.Property("AutoSearchTabOrder", &TSearchDataView::GetAutoSearchTabOrder, &TSearchDataView::SetAutoSearchTabOrder);
})
