#pragma once
// The auto-search report of the preview tests: twenty rows in the in-memory
// pipeline plRows ("Item n", a city of four in turn, quantity 5 n), printed
// by tests/data/preview/auto-search-rows.txt (one line per row: name, city,
// quantity), with two criteria the report asks the user for: the city "is
// equal to" and the quantity "between". The report's OnGetAutoSearchValues
// applies the criteria to the pipeline, as a query to a database would, so
// the pages show only the matching rows.
#include <string>
#include <vector>

#include "report/generation/core/ppBands.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppASField.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"

inline const char* const kSearchCities[] = {"Zagreb", "Split", "Osijek", "Rijeka"};

inline std::vector<std::vector<Variant>> SearchRows() {
  std::vector<std::vector<Variant>> rows;
  for (int n = 1; n <= 20; ++n)
    rows.push_back({Variant("Item " + std::to_string(n)), Variant(std::string(kSearchCities[(n - 1) % 4])),
                    Variant(5 * n)});
  return rows;
}

// Whether a row passes the report's criteria: a criterion that shows all
// values or has no value passes every row.
inline bool RowMatchesCriteria(const TppReport* aReport, const std::vector<Variant>& aRow) {
  for (Integer i = 0; i < aReport->GetAutoSearchFieldCount(); ++i) {
    const TppAutoSearchField* criterion = aReport->GetAutoSearchField(i);
    if (criterion->GetShowAllValues() || criterion->GetSearchExpression().empty()) continue;
    if (criterion->GetFieldName() == "City" &&
        !SameText(VarToStr(aRow[1]), criterion->GetSearchExpression()))
      return false;
    if (criterion->GetFieldName() == "Qty") {
      const Integer qty = aRow[2].AsInteger();
      if (qty < criterion->GetValues(0).AsInteger() || qty > criterion->GetValues(1).AsInteger()) return false;
    }
  }
  return true;
}

// The pipeline (owned by aOwner) and the report read from the layout, with
// its criteria and the handler that applies them.
inline TppReport* NewAutoSearchReport(TComponent* aOwner, TMemoryPipeline*& aRows) {
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppDBText::StaticClass()}) (void)c;
  aRows = NewDataPipeline(aOwner, "plRows", {{"Name"}, {"City"}, {"Qty", dtInteger}}, SearchRows());
  TppReport* report = ReadLayoutWithPipelines(TestDataText("preview/auto-search-rows.txt"), {aRows});
  report->CreateAutoSearchCriteria("plRows", "City", false, "", soEqual, dtString, "City");
  report->CreateAutoSearchCriteria("plRows", "Qty", false, "", soBetween, dtInteger, "Quantity");
  TMemoryPipeline* rows = aRows;
  report->SetOnGetAutoSearchValues(TNotifyEvent([report, rows](TObject*) {
    // The query runs again: the rows are read anew at the next open.
    rows->SetRowFilter([report](const std::vector<Variant>& aRow) { return RowMatchesCriteria(report, aRow); });
    rows->Close();
  }));
  return report;
}
