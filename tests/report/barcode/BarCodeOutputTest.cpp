// A report with a data-aware Code 128 barcode in every row (60 rows of
// different values over three pages), printed to a PDF file and to an
// archive, must keep every byte of both files: how the PDF device keeps and
// writes its pictures may change, what it writes may not
// (tests/report/output/KeptOutput.h). A deliberate change of the output
// renews the kept files:
//   FOLIAN_RENEW_GOLDEN=1 build/tests/test_report_barcode --gtest_filter='BarCodeOutput.*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/barcode/BarCodeRowsTesting.h"
#include "tests/report/output/KeptOutput.h"

namespace {

constexpr int kKeptRows = 60;

class BarCodeOutput : public TBarCodeRowsTest {
 protected:
  // The rows report printed to aDeviceType into aFile; the file's bytes.
  std::string Print(const std::string& aDeviceType, const std::string& aFile) {
    ReadCodesReport(DistinctCodes(kKeptRows));
    if (!report) return "";
    const std::string file = Path(aFile);
    if (aDeviceType == "PDF") {
      PrintToPdf(file);
    } else {
      report->SetDeviceType(aDeviceType);
      report->SetArchiveFileName(file);
      report->SetShowPrintDialog(false);
      report->SetShowCancelDialog(false);
      report->PrintReport();
    }
    return ReadFileBytes(file);
  }

  void ExpectKept(const std::string& aName, const std::string& aBytes) {
    ::ExpectKept(aName, aBytes, Path("written-" + aName));
  }
};

TEST_F(BarCodeOutput, PdfKeepsEveryByte) {
  const std::string bytes = Print("PDF", "codes.pdf");
  EXPECT_EQ(PageCount(Path("codes.pdf")), 3);
  ExpectKept("barcode-rows.pdf", WithoutCreationDate(bytes));
}

// The archive holds the barcodes' draw commands, not their pictures.
TEST_F(BarCodeOutput, ArchiveKeepsEveryByte) {
  ExpectKept("barcode-rows.raf", WithoutPrintTime(Print("ArchiveFile", "codes.raf")));
}

}  // namespace
