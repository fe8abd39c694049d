// A report's print run to the printer, end to end on the private CUPS server
// of tests/printing/private_cups.sh: Print with DeviceType "Printer" and no
// dialogs goes through the real printer device, and the queue (one with a
// driver, one without) receives one job with the generated pages in their
// order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Dialogs.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "tests/printing/PrivateCups.h"

namespace {

const char* const cPageWords[] = {"", "firstquotepage", "secondquotepage"};

// A report stand-in that generates two pages, each with one word.
class TTwoPageReport : public TppProducer {
 public:
  TTwoPageReport() : TppProducer(nullptr) {}

  void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aRequest) override {
    TppProducer::ProcessPageRequest(aPublisher, aRequest);
    for (Integer n = 1; n <= 2; ++n) {
      page->Clear();
      page->SetPrinterSetup(GetPrinterSetup());
      page->SetAbsolutePageNo(n);
      page->SetAbsolutePageCount(n);
      page->SetPageNo(n);
      page->SetPageCount(n);
      page->SetFirstPage(n == 1);
      page->SetLastPage(n == 2);
      page->SetFinal(true);
      auto* text = new TppDrawText(nullptr);
      text->SetLeft(20000);
      text->SetTop(30000);
      text->SetWidth(120000);
      text->SetHeight(10000);
      text->SetText(cPageWords[n]);
      text->GetFont()->SetName("Liberation Sans");
      text->GetFont()->SetSize(14);
      text->GetFont()->SetColor(clBlack);
      page->AddDrawCommand(text);
      GetPublisher()->PublishPage(page.get());
    }
  }

  TComponentPtr<TppPage> page{new TppPage(nullptr)};
};

// The PDF queue, and the raw queue the test program sets up (no driver: the
// locale's paper, 600 dpi).
TEST(ProducerOnCups, PrintToThePrinterDeviceSendsTheGeneratedPagesAsOneJob) {
  ASSERT_TRUE(UnderPrivateCups());
  // What the engine would tell the user instead of printing.
  std::vector<std::string> messages;
  const TMessageBoxHook previousHook = SetMessageBoxHook([&](const TMessageBoxRequest& aRequest) {
    messages.push_back(aRequest.Text);
    return mrOk;
  });
  const auto restoreHook = ScopeExit([&] { SetMessageBoxHook(previousHook); });
  for (const std::string queue : {"PDF", "Raw"}) {
    SCOPED_TRACE(queue);
    messages.clear();
    TComponentPtr<TTwoPageReport> report(new TTwoPageReport);
    report->SetDeviceType("Printer");
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->GetPrinterSetup()->SetPrinterName(queue);
    report->GetPrinterSetup()->SetDocumentName(UniqueTitle("ProducerJob"));
    std::vector<std::string> events;
    report->SetAfterPrint([&](TObject*) { events.push_back("AfterPrint"); });
    report->SetOnPrintingComplete([&](TObject*) { events.push_back("PrintingComplete"); });

    const int before = LastCompletedJob(queue);
    // cups-pdf also writes the job into the user's PDF folder, shortly after
    // the job completes; the test reads the spooled copy, so that file is
    // awaited and removed when the test ends.
    const std::set<fs::path> pdfsBefore = FilesIn(PdfFolder());
    const auto removeWritten = ScopeExit([&] {
      if (queue != "PDF") return;
      PollUntil(
          [&] {
            bool removed = false;
            for (const fs::path& f : OurPdfs(PdfFolder())) {
              std::error_code ec;
              if (!pdfsBefore.count(f) && f.filename().string().rfind("ProducerJob", 0) == 0)
                removed = fs::remove(f, ec) || removed;
            }
            return removed;
          });
    });
    report->Print();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(events, (std::vector<std::string>{"AfterPrint", "PrintingComplete"}));
    EXPECT_EQ(report->GetPrinterDevice(), nullptr);
    EXPECT_FALSE(report->GetProducing());

    int job = 0;
    PollUntil([&] {
      const int last = LastCompletedJob(queue);
      if (last != before) job = last;
      return job != 0;
    });
    ASSERT_NE(job, 0) << "the job did not complete";
    const auto attributes = JobAttributes(queue, job);
    EXPECT_EQ(attributes.count("job-name") ? attributes.at("job-name") : "",
              report->GetPrinterSetup()->GetDocumentName());
    const fs::path sent = SpooledDocument(job);
    ASSERT_TRUE(fs::exists(sent)) << sent;
    ASSERT_EQ(PdfValue(sent, "Pages:"), "2");
    for (int n = 1; n <= 2; ++n) {
      const std::string text = PageText(sent, n);
      EXPECT_NE(text.find(cPageWords[n]), std::string::npos) << "page " << n << " reads \"" << text << "\"";
    }
  }
}

}  // namespace
