#pragma once
// Reports with a data-aware Code 128 barcode in every row: a detail band
// 10 mm high, 27 rows to an A4 page, each row's symbol the value of field
// "Code" of an in-memory pipeline.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/report/barcode/BarCodeLayouts.h"
#include "tests/report/barcode/BarCodeReportFixture.h"
#include "tests/report/generation/DataLayoutSupport.h"

// aRows codes, each different: "R0001", "R0002" ...
inline std::vector<std::string> DistinctCodes(int aRows) {
  std::vector<std::string> codes;
  char text[16];
  for (int i = 1; i <= aRows; ++i) {
    std::snprintf(text, sizeof text, "R%04d", i);
    codes.emplace_back(text);
  }
  return codes;
}

class TBarCodeRowsTest : public TBarCodeReportTest {
 protected:
  static constexpr Integer kRowHeight = 10000;

  // The report over a row for each of aCodes, in `report` (in place of the
  // one read before: a new form).
  void ReadCodesReport(const std::vector<std::string>& aCodes) {
    if (report) {
      report->Free();
      report = nullptr;
      owner->Free();
      owner = new TComponent(nullptr);
      owner->SetName("Form1");
    }
    std::vector<std::vector<Variant>> rows;
    for (const std::string& code : aCodes) rows.push_back({Variant(code)});
    TMemoryPipeline* pipeline = NewDataPipeline(owner, "plCodes", {{"Code"}}, rows);
    report = ReadLayoutWithPipelines(BarCodeDataLayout("plCodes", "bcCode128", kRowHeight), {pipeline});
    ASSERT_NE(report, nullptr);
  }
};
