// The rows report of 2,000 rows (38 pages, groups with sums, "Page N of M")
// written to each file device must keep every byte: the engine's speed work
// changes how pages are made, never what they hold (tests/report/output/
// KeptOutput.h). A deliberate change of the output renews the kept files:
//   FOLIAN_RENEW_GOLDEN=1 build/tests/test_report_generation --gtest_filter='RowsReportOutput.*'
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/KeptOutput.h"

namespace {

class RowsReportOutput : public TTempFolderTest {
 protected:
  // The 2,000-row report printed to aDeviceType; its file's bytes.
  std::string Print(const std::string& aDeviceType, const std::string& aFile) {
    EnsureGuiSystem();
    ppPDFStartup();
    TComponent form(nullptr);
    TppReport* report = ReadRowsReport(form, 2000, aDeviceType);
    EXPECT_NE(report, nullptr);
    if (!report) return "";
    const std::string file = Path(aFile);
    report->SetTextFileName(file);
    report->SetArchiveFileName(file);
    report->PrintReport();
    report->Free();
    return ReadFileBytes(file);
  }

  // Compares aBytes with the kept file aName (or renews it).
  void ExpectKept(const std::string& aName, const std::string& aBytes) {
    ::ExpectKept(aName, aBytes, Path("written-" + aName));
  }
};

TEST_F(RowsReportOutput, PdfKeepsEveryByte) {
  ExpectKept("rows-2000.pdf", WithoutCreationDate(Print("PDF", "rows.pdf")));
}

// The archive holds every page's draw commands, and the last page's outline.
TEST_F(RowsReportOutput, ArchiveKeepsEveryByte) { ExpectKept("rows-2000.raf", WithoutPrintTime(Print("ArchiveFile", "rows.raf"))); }

TEST_F(RowsReportOutput, ReportTextKeepsEveryByte) {
  ExpectKept("rows-2000.txt", Print("ReportTextFile", "rows.txt"));
}

}  // namespace
