// A layout file printed end to end on the private CUPS server of
// tests/printing/private_cups.sh: the report read from its text form, with
// DeviceType "Printer", no print dialog and the PDF queue as its printer,
// generates its pages into exactly one job titled with the document name,
// each caption on its own page; a layout that cannot be generated, or a job
// the user cancels, leaves neither a job nor a job file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestData.h"
#include "tests/TestSupport.h"
#include "tests/printing/PrivateCups.h"

namespace {

// Our job files waiting in the temporary folder.
size_t JobTempFiles() {
  size_t n = 0;
  for (const auto& f : FilesIn(fs::temp_directory_path()))
    if (f.filename().string().starts_with("folian-print-")) ++n;
  return n;
}

class ReportPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    // The classes the layouts name.
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDetailBand::StaticClass()})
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

  // The report component of the layout file aFile (tests/data/generation).
  TppReport* Read(const std::string& aFile) {
    std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/generation/" + aFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(text.str()), nullptr));
    return report;
  }

  TppReport* report = nullptr;
  std::set<fs::path> pdfsBefore;
};

TEST_F(ReportPrint, LayoutPrintsAsOneJobWithEachCaptionOnItsPage) {
  ASSERT_TRUE(Read("three-page-print.txt"));
  ASSERT_EQ(report->GetDeviceType(), "Printer");
  ASSERT_FALSE(report->GetShowPrintDialog());
  ASSERT_EQ(report->GetPrinterSetup()->GetPrinterName(), "PDF");
  const std::string title = report->GetPrinterSetup()->GetDocumentName();
  ASSERT_EQ(title, "Whole engine print");

  const int lastBefore = LastCompletedJob("PDF");
  const size_t jobsBefore = JobCount("all");
  const size_t completedBefore = JobCount("completed");
  report->PrintReport();
  EXPECT_FALSE(report->GetProducing());
  EXPECT_EQ(report->GetPrinterDevice(), nullptr);

  const fs::path pdf = WaitForPrintedPdf(pdfsBefore, completedBefore);
  ASSERT_FALSE(pdf.empty()) << "the job did not complete";
  EXPECT_EQ(JobCount("all"), jobsBefore + 1) << "exactly one job";
  const int job = LastCompletedJob("PDF");
  ASSERT_GT(job, lastBefore);  // other queues number their jobs from the same count
  const auto attributes = JobAttributes("PDF", job);
  EXPECT_EQ(attributes.count("job-name") ? attributes.at("job-name") : "", title);

  ASSERT_EQ(PdfValue(pdf, "Pages:"), "3");
  // The text as the spooler received it (the queue's own rendering keeps the
  // glyphs but not their characters).
  const fs::path sent = SpooledDocument(job);
  ASSERT_TRUE(fs::exists(sent)) << sent;
  ASSERT_EQ(PdfValue(sent, "Pages:"), "3");
  const char* const captions[] = {"alphapage", "betapage", "gammapage"};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(testing::Message() << "page " << n);
    const std::string text = PageText(sent, n);
    EXPECT_NE(text.find("quoteheader"), std::string::npos) << text;
    EXPECT_NE(text.find("quotefooter"), std::string::npos) << text;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(text.find(captions[c]) != std::string::npos, c + 1 == n) << captions[c] << " in \"" << text << "\"";
  }
}

// A job that ends early, by the engine's error or by the user's cancel,
// leaves neither a job in the queue nor a job file behind.
TEST_F(ReportPrint, JobEndedEarlyLeavesNoJobAndNoJobFile) {
  struct Case {
    const char* layout;
    Integer cancelAtPage;  // 0: the layout fails by itself
    const char* error;
  };
  for (const Case& c : {Case{"static-too-tall.txt", 0, "Cannot generate report.\n\nStatic height detail band cannot fit on page"},
                        Case{"three-page-print.txt", 2, ""}}) {
    SCOPED_TRACE(c.layout);
    if (report) report->Free();
    ASSERT_TRUE(Read(c.layout));
    report->SetDeviceType("Printer");
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->GetPrinterSetup()->SetPrinterName("PDF");
    const std::string title = UniqueTitle("EndedEarly");
    report->GetPrinterSetup()->SetDocumentName(title);
    if (c.cancelAtPage > 0)
      report->SetOnEndPage([this, &c](TObject*) {
        if (report->GetAbsolutePageNo() == c.cancelAtPage) report->Cancel();
      });

    const size_t jobsBefore = JobCount("all");
    const size_t tempFiles = JobTempFiles();
    if (*c.error)
      EXPECT_EQ(MessageOf<EPrintError>([&] { report->PrintReport(); }), c.error);
    else
      report->PrintReport();
    EXPECT_FALSE(report->GetProducing());
    EXPECT_FALSE(report->GetEngine()->GetGenerating());
    EXPECT_EQ(report->GetPrinterDevice(), nullptr);
    EXPECT_EQ(JobTempFiles(), tempFiles) << "the job file was left behind";
    // No job shows in a span: a fixed one, as it shows that nothing comes.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(JobCount("all"), jobsBefore);
    // (The queue names its PDFs after the job's title.)
    for (const auto& f : FilesIn(PdfFolder()))
      EXPECT_EQ(f.filename().string().find(title), std::string::npos) << f << " was printed";
  }
}

// A queue set up after the program made its list of printers prints by its
// name without the print dialog, as the dialog itself would find it.
TEST_F(ReportPrint, AQueueAddedAfterTheListWasMadePrintsByItsName) {
  ASSERT_GT(ppGetPrinterList()->GetPrinterNames()->GetCount(), 0);
  ASSERT_EQ(ppGetPrinterList()->GetPrinterNames()->IndexOf("Later"), -1);
  AddPdfQueue("Later");
  ASSERT_TRUE(Read("three-page-print.txt"));
  report->GetPrinterSetup()->SetPrinterName("Later");
  EXPECT_EQ(report->GetPrinterSetup()->GetPrinterName(), "Later");
  const size_t completedBefore = JobCount("completed");
  report->PrintReport();
  const fs::path pdf = WaitForPrintedPdf(pdfsBefore, completedBefore);
  ASSERT_FALSE(pdf.empty()) << "the job did not complete";
  EXPECT_GT(LastCompletedJob("Later"), 0) << "the job went to another queue";
  EXPECT_EQ(PdfValue(pdf, "Pages:"), "3");
  RemoveQueue("Later");
}

}  // namespace
