// Barcodes printed through the printer device on the private CUPS server of
// tests/printing/private_cups.sh: drawn directly on the printer's page at
// its resolution, every symbology the decoders read, in the four
// orientations, reads back from the PDF the queue writes, rendered at 300
// dpi, as the data it was printed from.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/printing/PrivateCups.h"
#include "tests/report/barcode/BarCodeTestSupport.h"

namespace {

class BarCodePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    // The classes the layout names.
    for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppBarCode::StaticClass(),
                     TppDrawBarCode::StaticClass()})
      (void)c;
    pdfsBefore = FilesIn(PdfFolder());
  }
  void TearDown() override {
    if (report) report->Free();
    if (!PrivateCupsDir()) return;
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    RemoveOurNewPdfs(pdfsBefore);
  }

  TppReport* report = nullptr;
  std::set<fs::path> pdfsBefore;
};

TEST_F(BarCodePrint, EverySymbologyInFourOrientationsReadsFromThePrintedPage) {
  const std::string title = UniqueTitle("Barcodes");
  report = dynamic_cast<TppReport*>(ReadBinary(
      TextToBinary(BarCodeGridLayout("  DeviceType = 'Printer'\n"
                                     "  ShowCancelDialog = False\n"
                                     "  ShowPrintDialog = False\n"
                                     "  PrinterSetup.DocumentName = '" + title + "'\n"
                                     "  PrinterSetup.PrinterName = 'PDF'\n")),
      nullptr));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetPrinterSetup()->GetPrinterName(), "PDF");
  const size_t completedBefore = JobCount("completed");
  report->PrintReport();
  const fs::path pdf = WaitForPrintedPdf(pdfsBefore, completedBefore);
  ASSERT_FALSE(pdf.empty()) << "the job did not complete";
  ASSERT_EQ(PdfValue(pdf, "Pages:"), "1");

  TTempFolder temp;
  const TPixels page = RenderPdfPage(pdf.string(), 1, temp.Path("page"));
  ASSERT_GT(page.width, 0) << "the printed PDF was not rendered";
  ExpectBarCodeGridRead(page, temp);
}

}  // namespace
