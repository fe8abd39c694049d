// Background printing end to end on the private CUPS server of
// tests/printing/private_cups.sh: jobs queued from the main thread reach the
// PDF queue and a PDF file from the worker, one after the other, with the
// pages a foreground print of the same report gives; a queue removed while
// the worker prints to it is reported once and nothing hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/printing/PrivateCups.h"
#include "tests/report/generation/report/BackgroundPrintSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

const char* const cGoing = "GoingAway";

class BackgroundPrintOnCups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    pdfsBefore = FilesIn(PdfFolder());
    TRowsModule::Rows = 300;
    TModuleLog::Clear();
  }
  void TearDown() override {
    if (!PrivateCupsDir()) return;
    manager->Flush();
    EXPECT_TRUE(WaitForBackgroundIdle(manager));
    RemoveOurNewPdfs(pdfsBefore);
  }

  // A module whose report prints to the queue aQueue (or, with aFile, to
  // that PDF file) without dialogs.
  std::unique_ptr<TRowsModule> NewModule(const std::string& aQueue, const std::string& aFile, bool aBackground) {
    auto module = std::make_unique<TRowsModule>(nullptr);
    TppReport* report = module->Report();
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    if (aFile.empty()) {
      report->SetDeviceType("Printer");
      report->GetPrinterSetup()->SetPrinterName(aQueue);
      report->GetPrinterSetup()->SetDocumentName(UniqueTitle("Background"));
    } else {
      report->SetTextFileName(aFile);
    }
    report->GetBackgroundPrintSettings()->SetEnabled(aBackground);
    report->GetBackgroundPrintSettings()->SetActive(aBackground);
    return module;
  }

  static std::vector<std::string> PagesOf(const fs::path& aPdf) {
    std::vector<std::string> pages;
    const int count = std::atoi(PdfValue(aPdf, "Pages:").c_str());
    for (int n = 1; n <= count; ++n) pages.push_back(PageText(aPdf, n));
    return pages;
  }

  TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
  TReportedErrors errors{manager};
  TTempFolder temp;
  std::set<fs::path> pdfsBefore;  // the PDF queue's folder before the test
};

TEST_F(BackgroundPrintOnCups, TwoJobsQueuedAtOnceReachThePrinterAndTheFileInTurn) {
  // The same report in the foreground, to the queue and to a file.
  std::set<fs::path> before = FilesIn(PdfFolder());
  size_t completed = JobCount("completed");
  NewModule("PDF", "", false)->Report()->Print();
  const fs::path foreground = WaitForPrintedPdf(before, completed);
  ASSERT_FALSE(foreground.empty()) << "the foreground job never arrived";
  NewModule("", temp.Path("foreground.pdf"), false)->Report()->Print();

  // Both in the background, queued at once.
  before = FilesIn(PdfFolder());
  completed = JobCount("completed");
  auto toPrinter = NewModule("PDF", "", true);
  auto toFile = NewModule("", temp.Path("background.pdf"), true);
  TModuleLog::Clear();
  toPrinter->Report()->Print();
  toFile->Report()->Print();
  EXPECT_EQ(manager->RequestCount(), 2);
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  const fs::path printed = WaitForPrintedPdf(before, completed);
  ASSERT_FALSE(printed.empty()) << "the background job never arrived";

  // One worker at a time, never the main thread.
  std::vector<TModuleEvent> log = TModuleLog::Events();
  std::erase_if(log, [](const TModuleEvent& e) { return e.what != "create" && e.what != "free"; });
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].what + " " + log[1].what + " " + log[2].what + " " + log[3].what, "create free create free");
  for (const TModuleEvent& e : log) EXPECT_NE(e.thread, MainThreadID());
  std::printf("worker threads: %u (printer), %u (file); main %u\n", log[0].thread, log[2].thread, MainThreadID());

  std::string report;
  for (const fs::path& pdf : {printed, fs::path(temp.Path("background.pdf"))}) {
    SCOPED_TRACE(pdf.string());
    EXPECT_EQ(RunCommand("qpdf --check " + Shell(pdf.string()), report), 0) << report;
  }
  const std::vector<std::string> pages = PagesOf(foreground);
  ASSERT_GE(pages.size(), 5u);
  EXPECT_EQ(PagesOf(printed), pages);
  EXPECT_EQ(PagesOf(temp.Path("background.pdf")), PagesOf(temp.Path("foreground.pdf")));
}

// The queue goes away while the worker prints to it: the job fails, the
// user hears of it once, and the next job prints.
TEST_F(BackgroundPrintOnCups, AQueueRemovedDuringTheJobIsReportedOnce) {
  AddPdfQueue(cGoing);
  ppGetPrinterList()->Refresh();
  TRowsModule::Rows = 40000;
  auto module = NewModule(cGoing, "", true);
  ASSERT_EQ(module->Report()->GetPrinterSetup()->GetPrinterName(), cGoing);
  // In one pass the pages go to the printer as they are made, from the
  // first on. (A first pass of two sends none: the queue would go while no
  // page is made and the job could only fail once the whole first pass of
  // the 40,000 rows was laid out, minutes under ThreadSanitizer.)
  module->Report()->SetPassSetting(psOnePass);
  TModuleLog::Clear();
  module->Report()->Print();
  TppBackgroundPrintThread* worker = manager->GetQueue()->GetCurrentThread();
  ASSERT_NE(worker, nullptr);
  // Once the worker's job has started on the queue and makes its pages,
  // the queue goes.
  const auto started = [] {
    for (const TModuleEvent& e : TModuleLog::Events())
      if (e.what.rfind("print:", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(PollUntil(started)) << "the worker's report never started to print";
  ASSERT_TRUE(worker->GetPrinting()) << "the job ended before the queue went";
  RemoveQueue(cGoing);
  ASSERT_TRUE(WaitForBackgroundIdle(manager))
      << "the job went on after its queue was removed (its next page should have ended it); requests left: "
      << manager->RequestCount() << ", errors reported: " << errors.messages.size();
  ASSERT_EQ(errors.messages.size(), 1u);
  std::printf("reported: %s\n", errors.messages[0].c_str());
  EXPECT_NE(errors.messages[0].find(cGoing), std::string::npos) << errors.messages[0];
  ppGetPrinterList()->Refresh();

  errors.messages.clear();
  TRowsModule::Rows = 100;
  NewModule("", temp.Path("after.pdf"), true)->Report()->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(temp.Path("after.pdf")));
}

}  // namespace
