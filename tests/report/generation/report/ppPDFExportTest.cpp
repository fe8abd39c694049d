// A report printed to a PDF file by the producer with no dialogs: the layout
// (tests/data/generation/pdf-export.txt) names the device type "PDF"; the
// file is checked by qpdf and poppler (tests/report/output/pdf/pdf_tools.py).
// A file that cannot be made, a job cancelled after its first page and texts
// the file's single-byte encoding cannot hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

class PDFExport : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    // The classes the layout names.
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDetailBand::StaticClass()}) (void)c;
  }
  void TearDown() override {
    if (report) report->Free();
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // The layout read into its report, printing to aFile.
  TppReport* Read(const std::string& aFile) {
    report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(TestDataText("generation/pdf-export.txt")), nullptr));
    if (report) report->SetTextFileName(aFile);
    return report;
  }

  // pdfinfo's value of aKey ("Pages:", "Title:" ...), blanks trimmed.
  static std::string Info(const std::string& aFile, const std::string& aKey) {
    std::string out;
    if (RunPdfTool("info '" + aFile + "'", out) != 0) return "<pdfinfo failed>";
    out = "\n" + out;
    const size_t at = out.find("\n" + aKey);
    if (at == std::string::npos) return "<no " + aKey + ">";
    const size_t from = out.find_first_not_of(' ', at + 1 + aKey.size());
    return out.substr(from, out.find('\n', from) - from);
  }
  static bool Checked(const std::string& aFile, std::string& aReport) {
    return RunPdfTool("check '" + aFile + "'", aReport) == 0;
  }

  TppReport* report = nullptr;
};

// Any producer brings the PDF device into the registry, where the print
// dialog and the device type find it by name.
TEST(PDFExportRegistration, AProducerRegistersThePDFDevice) {
  ppUnRegisterDevice(TppPDFDevice::StaticClass());
  ASSERT_EQ(ppGetDeviceClass("PDF"), nullptr);
  TComponentPtr<TppReport> report(new TppReport(nullptr));
  EXPECT_EQ(ppGetDeviceClass("PDF"), TppPDFDevice::StaticClass());
}

// Three pages of A5 landscape (the page's width is written as a whole
// number of points), titled from the layout's PDF settings.
TEST_F(PDFExport, ALayoutPrintsToThePDFFileItNames) {
  const std::string file = Path("quote.pdf");
  ASSERT_TRUE(Read(file));
  ASSERT_EQ(report->GetDeviceType(), "PDF");
  ASSERT_EQ(report->GetVersion(), "10.09");
  report->PrintReport();
  EXPECT_FALSE(report->GetProducing());
  std::string qpdf;
  EXPECT_TRUE(Checked(file, qpdf)) << qpdf;
  EXPECT_EQ(Info(file, "Pages:"), "3");
  EXPECT_EQ(Info(file, "Page size:"), "595 x 419.528 pts");
  EXPECT_EQ(Info(file, "Title:"), "Stove quote 17");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"quote.pdf"});
}

// The captions come out as text on their own pages (the text renderer).
TEST_F(PDFExport, EachCaptionStandsOnItsPage) {
  const std::string file = Path("quote.pdf");
  ASSERT_TRUE(Read(file));
  report->PrintReport();
  const std::vector<std::string> pages = PdfPageTexts(file);
  ASSERT_EQ(pages.size(), 3u);
  const char* const captions[] = {"alphapage", "betapage", "gammapage"};
  for (size_t n = 0; n < pages.size(); ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_NE(pages[n].find("quoteheader"), std::string::npos) << pages[n];
    EXPECT_NE(pages[n].find("quotefooter"), std::string::npos) << pages[n];
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(pages[n].find(captions[c]) != std::string::npos, c == n) << pages[n];
  }
}

// A file that cannot be made stops the job with the file device's error,
// before any page; nothing is left in the folder.
TEST_F(PDFExport, AFileThatCannotBeMadeRaisesTheOpenErrorAndLeavesNothing) {
  WriteFileBytes(Path("plain"), "x");
  for (const auto& [file, reason] : {std::pair{Path("missing/quote.pdf"), "No such file or directory"},
                                     std::pair{Path("plain/quote.pdf"), "Not a directory"}}) {
    SCOPED_TRACE(file);
    if (report) report->Free();
    ASSERT_TRUE(Read(file));
    Integer pages = 0;
    report->SetOnEndPage([&](TObject*) { ++pages; });
    EXPECT_EQ(MessageOf<EPrintError>([&] { report->PrintReport(); }), "Unable to open file: " + file + ". " + reason);
    EXPECT_FALSE(report->GetProducing());
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"plain"});
    report->Free();
    report = nullptr;
  }
}

// Cancelled after its first page, the job leaves no file, partial or
// temporary, and an older file of that name as it was.
TEST_F(PDFExport, ACancelAfterTheFirstPageLeavesNoFile) {
  for (bool older : {false, true}) {
    SCOPED_TRACE(older);
    const std::string file = Path("quote.pdf");
    if (older) WriteFileBytes(file, "older");
    ASSERT_TRUE(Read(file));
    Integer pages = 0;
    report->SetOnEndPage([&](TObject*) {
      if (++pages == 1) report->Cancel();
    });
    report->PrintReport();
    EXPECT_FALSE(report->GetProducing());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(FolderNames(), older ? std::vector<std::string>{"quote.pdf"} : std::vector<std::string>{});
    if (older) {
      EXPECT_EQ(ReadFileBytes(file), "older");
    }
    report->Free();
    report = nullptr;
  }
}

// Characters the fonts' single-byte encoding lacks (a letter, ideographs,
// an emoji of four bytes) reach the file whole beside those it holds, and
// the file stays valid.
TEST_F(PDFExport, TextOutsideTheSingleByteEncodingKeepsTheFileValid) {
  const std::string file = Path("quote.pdf");
  ASSERT_TRUE(Read(file));
  auto* label = dynamic_cast<TppLabel*>(report->FindComponent("ppLabel2"));
  ASSERT_NE(label, nullptr);
  label->SetCaption("\xC4\x8D" "a\xC4\x8D" "ak \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80 caf\xC3\xA9 (1\\2)");
  report->PrintReport();
  std::string qpdf;
  EXPECT_TRUE(Checked(file, qpdf)) << qpdf;
  const std::vector<std::string> pages = PdfPageTexts(file);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("\xC4\x8D" "a\xC4\x8D" "ak \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80 caf\xC3\xA9 (1\\2)"),
            std::string::npos)
      << pages[0];
}

}  // namespace
