// A barcode in every row printed to a PDF file: the device writes each
// symbol's picture as its page is finished and lets it go (memory stays flat
// however many rows the report has), and a spool that cannot be written
// fails the job with the cause, leaving no file behind.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/report/barcode/BarCodeRowsTesting.h"
#include "tests/TestSupport.h"

namespace {

// The bytes the process holds from the free store.
size_t HeldBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class BarCodeRowsPdf : public TBarCodeRowsTest {
 protected:
  // The most the process held while the report of aRows rows printed to a
  // PDF file, over what it held before the job (at the end of each page).
  size_t HeldWhilePrinting(int aRows) {
    ReadCodesReport(DistinctCodes(aRows));
    if (!report) return 0;
    size_t peak = 0;
    report->SetOnEndPage([&](TObject*) { peak = std::max(peak, HeldBytes()); });
    const size_t before = HeldBytes();
    PrintToPdf(Path("rows" + std::to_string(aRows) + ".pdf"));
    return peak > before ? peak - before : 0;
  }
};

// Each symbol's picture (a few kilobytes deflated, far more as pixels) is
// written once its page ends and nothing of it stays: at ten times the rows
// the memory held grows by what the document's index keeps of an object,
// not by pictures.
TEST_F(BarCodeRowsPdf, PicturesAreLetGoAsTheirPagesEnd) {
  const size_t hundred = HeldWhilePrinting(100);
  const size_t thousand = HeldWhilePrinting(1000);
  const double perRow = (static_cast<double>(thousand) - static_cast<double>(hundred)) / 900;
  EXPECT_LT(perRow, 1024) << "held " << hundred << " bytes at 100 rows, " << thousand << " at 1,000";
}

// The pictures wait in a spool in the temporary-files folder: a spool that
// cannot be written to its end (here the process's file-size limit stops it
// midway, as a full disk would) fails the job naming the user's PDF and the
// cause, and nothing is left, neither the PDF file nor the spool.
TEST_F(BarCodeRowsPdf, ASpoolThatFailsMidwayFailsTheJobAndLeavesNothing) {
  const std::string spool = Path("temp");
  std::filesystem::create_directories(spool);
  setenv("TMPDIR", spool.c_str(), 1);
  ReadCodesReport(DistinctCodes(60));
  ASSERT_NE(report, nullptr);
  report->SetDeviceType("PDF");
  report->SetTextFileName(Path("codes.pdf"));
  report->SetShowPrintDialog(false);
  report->SetShowCancelDialog(false);
  std::string message;
  {
    // Room for the file's opening and first pages, not for every picture.
    const TFileSizeLimit limit(8 * 1024);
    ASSERT_TRUE(limit.Set());
    message = MessageOf<Exception>([&] { report->PrintReport(); });
  }
  unsetenv("TMPDIR");
  // The user's file is named, not the spool they never saw; the cause says
  // where it lies.
  EXPECT_EQ(message, "Cannot generate report.\n\nUnable to write file: " + Path("codes.pdf") +
                         ". File too large (in the temporary folder " + spool + ")");
  EXPECT_FALSE(report->GetProducing());
  EXPECT_TRUE(std::filesystem::is_empty(spool));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"temp"});
}

}  // namespace
