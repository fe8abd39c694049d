// The work the rows report does per row must not depend on how long the
// report is: counted at two lengths ten times apart, never timed.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/printers/ppPrinter.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

class RowsReportWork : public TTempFolderTest {
 protected:
  // How often the printer the report measures on compared a setup with the
  // one it serves, from the end of the first page to the end of the last,
  // while the report of aRows rows was printed to PDF.
  Integer SetupComparisons(int aRows) {
    EnsureGuiSystem();
    ppPDFStartup();
    TComponent form(nullptr);
    TppReport* report = ReadRowsReport(form, aRows);
    EXPECT_NE(report, nullptr);
    if (!report) return -1;
    report->SetTextFileName(Path("rows-" + std::to_string(aRows) + ".pdf"));
    TppPrinter* printer = nullptr;
    Integer first = 0;
    Integer last = 0;
    report->SetOnEndPage([&](TObject*) {
      TppPrinter* now = report->GetPrinter();
      if (!printer) {
        printer = now;
        first = now->GetSetupComparisons();
      }
      EXPECT_EQ(now, printer);
      last = now->GetSetupComparisons();
    });
    report->PrintReport();
    report->Free();
    return last - first;
  }
};

// Every text measured asks for the report's printer with its setup; the
// setup is compared when it (or the printer) changed, not once per text.
TEST_F(RowsReportWork, ThePrinterSetupIsComparedPerChangeNotPerText) {
  const Integer small = SetupComparisons(100);
  const Integer large = SetupComparisons(1000);
  EXPECT_GE(small, 0);
  EXPECT_LE(large, small + 2) << "100 rows: " << small << " comparisons, 1,000 rows: " << large;
}

}  // namespace
