// Background printing: jobs snapshotted on the main thread, printed by one
// worker at a time from a re-created report, and their errors reported on
// the main thread, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppASField.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "report/output/producer/ppBackgroundRTTI.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/report/BackgroundPrintSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

bool PdfChecks(const std::string& aFile, std::string& aReport) {
  return RunPdfTool("check '" + aFile + "'", aReport) == 0;
}

class BackgroundPrint : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    TRowsModule::Rows = 120;
    TRowsModule::DelayMs = 0;
    TRowsModule::Fail = false;
    TRowsModule::OwnCriteria = 0;
    TRowsModule::PagesEnded = 0;
    TModuleLog::Clear();
  }
  void TearDown() override {
    // Nothing of a test may still print when the next one starts.
    TRowsModule::ReleasePage();
    manager->Flush();
    EXPECT_TRUE(WaitForBackgroundIdle(manager));
    TRowsModule::DelayMs = 0;
    TRowsModule::Fail = false;
    TRowsModule::OwnCriteria = 0;
    TTempFolderTest::TearDown();
  }

  // A module on the main thread whose report prints to aFile in the
  // background.
  std::unique_ptr<TRowsModule> NewModule(const std::string& aFile) {
    auto module = std::make_unique<TRowsModule>(nullptr);
    TppReport* report = module->Report();
    report->SetTextFileName(aFile);
    report->GetBackgroundPrintSettings()->SetEnabled(true);
    report->GetBackgroundPrintSettings()->SetActive(true);
    return module;
  }

  // The same report printed in the foreground to aFile.
  std::vector<std::string> ForegroundPages(const std::string& aFile) {
    TRowsModule module(nullptr);
    module.Report()->SetTextFileName(aFile);
    module.Report()->Print();
    return PdfPageTexts(aFile);
  }

  TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
  TReportedErrors errors{manager};
};

// Two jobs queued at once: the queue holds both, the worker prints them one
// after the other (the second module is made only after the first is gone),
// off the main thread, and each file has the pages of a foreground print.
TEST_F(BackgroundPrint, TwoJobsQueuedAtOncePrintOneAfterTheOther) {
  const std::string first = Path("first.pdf"), second = Path("second.pdf");
  auto a = NewModule(first);
  auto b = NewModule(second);
  TModuleLog::Clear();
  a->Report()->Print();
  b->Report()->Print();
  EXPECT_EQ(manager->RequestCount(), 2);
  EXPECT_FALSE(std::filesystem::exists(second));
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});

  std::vector<TModuleEvent> log = TModuleLog::Events();
  std::erase_if(log, [](const TModuleEvent& e) { return e.what != "create" && e.what != "free"; });
  ASSERT_EQ(log.size(), 4u);
  const std::vector<std::string> order = {log[0].what, log[1].what, log[2].what, log[3].what};
  EXPECT_EQ(order, (std::vector<std::string>{"create", "free", "create", "free"}));
  for (const TModuleEvent& e : log) EXPECT_NE(e.thread, MainThreadID());
  EXPECT_EQ(log[0].thread, log[1].thread);
  EXPECT_EQ(log[2].thread, log[3].thread);
  EXPECT_LE(log[1].at, log[2].at);
  std::printf("worker threads: %u then %u (main %u)\n", log[0].thread, log[2].thread, MainThreadID());

  const std::vector<std::string> expected = ForegroundPages(Path("foreground.pdf"));
  ASSERT_GE(expected.size(), 2u);
  for (const std::string& file : {first, second}) {
    SCOPED_TRACE(file);
    std::string report;
    EXPECT_TRUE(PdfChecks(file, report)) << report;
    EXPECT_EQ(PdfPageTexts(file), expected);
  }
}

// Everything a job needs is taken when it is queued: changes to the report
// afterwards do not reach the job.
TEST_F(BackgroundPrint, TheRequestIsASnapshot) {
  auto module = NewModule(Path("snapshot.pdf"));
  TppReport* report = module->Report();
  report->GetPrinterSetup()->SetDocumentName("Snapshot");
  auto* pageRequest = new TppPageRequest;
  const auto freeRequest = ScopeExit([pageRequest] { delete pageRequest; });
  pageRequest->SetPageSetting(psPageList);
  pageRequest->GetPageList()->Add("2");
  TppBackgroundPrintRequest request(report, Path("t.pdf"), Path("a.raf"), "PDF", pageRequest);
  pageRequest->SetPageSetting(psAll);
  report->GetPrinterSetup()->SetDocumentName("Changed");
  EXPECT_EQ(request.ProducerName, "ppReport1");
  EXPECT_EQ(request.OwnerClass, TRowsModule::StaticClass());
  EXPECT_EQ(request.ProducerClass, TppReport::StaticClass());
  EXPECT_EQ(request.DeviceType, "PDF");
  EXPECT_EQ(request.TextFileName, Path("t.pdf"));
  EXPECT_EQ(request.ArchiveFileName, Path("a.raf"));
  EXPECT_EQ(request.GetPageRequest()->GetPageSetting(), psPageList);
  EXPECT_EQ(request.GetPrinterSetup()->GetDocumentName(), "Snapshot");
  EXPECT_GT(request.GetTemplateStream()->GetSize(), 100);
  EXPECT_EQ(request.GetAutoSearchGroups()->GetGroupCount(), 0);
}

// The job prints only the pages asked for, and the worker's report takes
// the request's printer setup.
TEST_F(BackgroundPrint, APageListReachesTheWorkersDevice) {
  const std::string file = Path("page2.pdf");
  auto module = NewModule(file);
  TppPageRequest pages;
  pages.SetPageSetting(psPageList);
  pages.GetPageList()->Add("2");
  module->Report()->InternalPrintInBackground(&pages, "PDF", file, "");
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  const std::vector<std::string> all = ForegroundPages(Path("all.pdf"));
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(PdfPageTexts(file), std::vector<std::string>{all[1]});
}

// Misuse is refused before anything is queued, with the messages that say
// what is wrong.
TEST_F(BackgroundPrint, RequestsThatCannotBeMadeAreRefused) {
  auto module = NewModule(Path("x.pdf"));
  TppReport* report = module->Report();
  TppReport orphan(nullptr);
  TComponent notAProducer(nullptr);
  const struct {
    TObject* producer;
    std::string device;
    std::string message;
  } cases[] = {
      {nullptr, "PDF", "TppBackgroundPrintRequest.Create: Producer cannot be nil for background printing."},
      {&notAProducer, "PDF",
       "TppBackgroundPrintRequest.Create: Object passed as producer is not a TppProducer but rather a TComponent"},
      {&orphan, "PDF",
       "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing."},
      {report, "Screen",
       "TppBackgroundPrintRequest.Create: The producer's device cannot be a screen device for background "
       "printing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(MessageOf<EBackgroundPrintError>(
                  [&] { TppBackgroundPrintRequest request(c.producer, "", "", c.device, nullptr); }),
              c.message);
  }
  EXPECT_EQ(MessageOf<EBackgroundPrintError>([&] { report->InternalPrintInBackground(nullptr, "Screen", "", ""); }),
            "TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  EXPECT_EQ(MessageOf<EBackgroundPrintError>([&] { manager->Print(&notAProducer, nullptr, "", "", "PDF"); }),
            "TppBackgroundPrintManager.Print: Background printing not supported for TComponent");
  // A report without an owner: the request cannot be made; the user hears
  // why, and nothing is queued.
  manager->Print(&orphan, nullptr, Path("o.pdf"), "", "PDF");
  EXPECT_EQ(manager->RequestCount(), 0);
  EXPECT_EQ(errors.messages,
            std::vector<std::string>{
                "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing."});
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

// A worker whose owner cannot be made, or whose owner holds no producer of
// the name, prints nothing and says why when it ends; each error is told
// once, not again after later jobs.
TEST_F(BackgroundPrint, ContainerErrorsAreReportedOnceWhenTheWorkerEnds) {
  auto module = NewModule(Path("fails.pdf"));
  TRowsModule::Fail = true;
  module->Report()->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{"EFolianError: The module cannot open its data."});
  TRowsModule::Fail = false;

  // The producer's name is not in the re-created owner.
  TppReport* report = module->Report();
  report->SetName("ppRenamed");
  report->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  // A component of the producer's name that is no producer.
  module->FindComponent("plRows")->SetName("plData");
  report->SetName("plRows");
  report->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));

  // A good job afterwards reports nothing.
  auto good = NewModule(Path("good.pdf"));
  good->Report()->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages,
            (std::vector<std::string>{
                "EFolianError: The module cannot open its data.",
                "TppBackgroundContainerAdapter.CreateContainer: Cannot find producer in owner: ppRenamed",
                "TppBackgroundContainerAdapter.CreateContainer: Component found for plRows is not a TppProducer: "
                "TRowsPipeline"}));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"good.pdf"});
}

// Without a handler, the error is shown to the user in a warning box, through
// the engine's user interface.
TEST_F(BackgroundPrint, WithoutAHandlerTheErrorIsShownAsAWarning) {
  struct TShown : TppUserInterface {
    void ShowMessage(const std::string& aText, TMsgDlgType aKind) override {
      shown.push_back(aText);
      kinds.push_back(aKind);
    }
    std::vector<std::string> shown;
    std::vector<TMsgDlgType> kinds;
  } ui;
  TppUserInterfaceScope scope(ui);
  manager->OnException = nullptr;
  auto module = NewModule(Path("fails.pdf"));
  TRowsModule::Fail = true;
  module->Report()->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"EFolianError: The module cannot open its data."});
  EXPECT_EQ(ui.kinds, std::vector<TMsgDlgType>{mtWarning});
}

// A damaged template stream ends the job with the reader's error; no file
// is written.
TEST_F(BackgroundPrint, ADamagedTemplateIsReportedAndPrintsNothing) {
  auto module = NewModule(Path("damaged.pdf"));
  TppBackgroundPrintRequest request(module->Report(), Path("damaged.pdf"), "", "PDF", nullptr);
  TMemoryStream* stream = request.GetTemplateStream();
  // Cut the layout in the middle.
  stream->SetSize(stream->GetSize() / 2);
  TppBackgroundReportGenerator generator;
  bool created = false;
  generator.OnContainerCreated = [&](TObject*) { created = true; };
  generator.ProcessRequest(&request);
  EXPECT_TRUE(created);
  EXPECT_TRUE(generator.GetErrorOccurred());
  EXPECT_EQ(generator.GetErrorMessage(), "Stream read error");
  EXPECT_EQ(generator.GetAdapter(), nullptr);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

// A flush stops the running job and drops the queued one; the running
// request stays until its worker has ended (the worker may still read it),
// no half-written file is left and nothing is reported.
TEST_F(BackgroundPrint, AFlushCancelsTheRunningJobAndDropsTheQueuedOnes) {
  TRowsModule::Rows = 200000;
  auto a = NewModule(Path("long.pdf"));
  auto b = NewModule(Path("queued.pdf"));
  a->Report()->Print();
  b->Report()->Print();
  TppBackgroundPrintThread* worker = manager->GetQueue()->GetCurrentThread();
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(worker->GetContainerCreated());
  // Let it print its first pages.
  ASSERT_TRUE(testkit::WaitUntil([&] { return TRowsModule::PagesEnded >= 2 || worker->GetFinished(); }))
      << "the job ended no page; " << TRowsModule::PagesEnded << " pages";
  ASSERT_FALSE(worker->GetFinished()) << "the job of " << TRowsModule::Rows << " rows ended before the flush";
  manager->Flush();
  EXPECT_EQ(manager->RequestCount(), 1);
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(manager->RequestCount(), 0);
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

// The program closing while a job runs: the job is cancelled and the worker
// has ended when the shutdown returns.
TEST_F(BackgroundPrint, ShuttingDownWaitsForTheWorker) {
  TppBackgroundPrintManager local;
  TReportedErrors localErrors(&local);
  TRowsModule::Rows = 200000;
  auto a = NewModule(Path("long.pdf"));
  local.Print(a->Report(), nullptr, Path("long.pdf"), "", "PDF");
  local.Print(a->Report(), nullptr, Path("long.pdf"), "", "PDF");
  TppBackgroundPrintThread* worker = local.GetQueue()->GetCurrentThread();
  ASSERT_NE(worker, nullptr);
  while (!worker->GetPrinting() && !worker->GetFinished()) CheckSynchronize(10);
  local.Shutdown();
  EXPECT_EQ(local.GetQueue()->GetCurrentThread(), nullptr);
  EXPECT_EQ(local.RequestCount(), 0);
  EXPECT_EQ(localErrors.messages, std::vector<std::string>{});
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

// A report owned by a form: the form is never made on the worker; a
// container without windows holds a fresh report of the same class and name.
TEST_F(BackgroundPrint, AFormOwnerIsStoodInForByAContainer) {
  EXPECT_TRUE(ppIsWindowedClass(TForm::StaticClass()));
  EXPECT_FALSE(ppIsWindowedClass(TRowsModule::StaticClass()));
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("QuoteForm");
  auto* report = new TppReport(form.get());
  report->SetName("ppQuote");
  report->CreateDefaultBands();
  auto* label = new TppLabel(form.get());
  label->SetName("ppTitle");
  label->SetCaption("Backgroundlabel");
  label->SetBand(report->GetDetailBand());
  report->SetDeviceType("PDF");
  report->SetShowPrintDialog(false);
  report->SetShowCancelDialog(false);
  report->SetTextFileName(Path("form.pdf"));
  report->GetBackgroundPrintSettings()->SetEnabled(true);
  report->GetBackgroundPrintSettings()->SetActive(true);
  report->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  const std::vector<std::string> pages = PdfPageTexts(Path("form.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Backgroundlabel"), std::string::npos) << pages[0];

  // Data of the form would be missing on the worker: such a job is refused,
  // and the user hears why.
  TMemoryPipeline* data = NewDataPipeline(form.get(), "plData", {{"Name"}}, {{Variant("a")}});
  report->SetDataPipeline(data);
  report->SetTextFileName(Path("data.pdf"));
  report->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{"TppBackgroundPrintRequest.Create: ppQuote uses plData of "
                                                      "QuoteForm, which cannot be printed in the background."});
  EXPECT_FALSE(std::filesystem::exists(Path("data.pdf")));
}

// The report's criteria go with the job: the worker's report has the same
// criteria with the values the user gave, whether the worker's report had
// them already or makes them.
TEST_F(BackgroundPrint, TheCriteriaAndTheirValuesGoWithTheJob) {
  for (const int own : {0, 1}) {
    SCOPED_TRACE(own);
    TRowsModule::OwnCriteria = own;
    auto module = NewModule(Path("criteria" + std::to_string(own) + ".pdf"));
    TppReport* report = module->Report();
    if (own == 0) report->CreateAutoSearchCriteria("plRows", "Name", soEqual, "Item 1", false);
    ASSERT_EQ(report->GetAutoSearchFieldCount(), 1);
    report->GetAutoSearchField(0)->SetSearchExpression("Item 7");
    const std::string description = report->GetAutoSearchDescription();
    TModuleLog::Clear();
    report->Print();
    ASSERT_TRUE(WaitForBackgroundIdle(manager));
    EXPECT_EQ(errors.messages, std::vector<std::string>{});
    std::vector<std::string> printed;
    for (const TModuleEvent& e : TModuleLog::Events())
      if (e.what.rfind("print:", 0) == 0) printed.push_back(e.what);
    EXPECT_EQ(printed, std::vector<std::string>{"print: 1 " + description});
  }
}

// A worker's report whose criteria differ from the job's prints nothing,
// and the user hears why (the job does not end silently).
TEST_F(BackgroundPrint, CriteriaThatDoNotMatchTheWorkersReportAreReported) {
  TRowsModule::OwnCriteria = 2;
  auto module = NewModule(Path("mismatch.pdf"));
  TppReport* report = module->Report();
  // The job carries one criterion; the worker's report makes two.
  report->GetAutoSearchField(1)->Free();
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 1);
  report->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages,
            std::vector<std::string>{"TppAutoSearchRTTI.CopyAutoSearchFields: The report in the background thread "
                                     "has different autosearch fields than the request."});
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

// A Print clicked while the main thread waits for the worker's report (a
// slow owner) joins the queue behind the running job: no second worker, no
// deadlock, both print in turn.
TEST_F(BackgroundPrint, APrintDuringTheWaitIsQueuedBehindTheRunningJob) {
  TRowsModule::DelayMs = 600;
  auto a = NewModule(Path("a.pdf"));
  auto b = NewModule(Path("b.pdf"));
  struct TClicking : TppUserInterface {
    void ProcessMessages() override {
      ++pumps;
      if (second && pumps == 1) {
        second->Print();
        requestsAfter = manager->RequestCount();
        workerAfter = manager->GetQueue()->GetCurrentThread();
      }
    }
    TppReport* second = nullptr;
    TppBackgroundPrintManager* manager = nullptr;
    int pumps = 0;
    Integer requestsAfter = 0;
    TppBackgroundPrintThread* workerAfter = nullptr;
  } ui;
  ui.second = b->Report();
  ui.manager = manager;
  {
    TppUserInterfaceScope scope(ui);
    a->Report()->Print();
    TppBackgroundPrintThread* first = manager->GetQueue()->GetCurrentThread();
    EXPECT_GE(ui.pumps, 1);
    EXPECT_EQ(ui.requestsAfter, 2);
    EXPECT_EQ(ui.workerAfter, first);
  }
  TModuleLog::Clear();
  TRowsModule::DelayMs = 0;
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  std::string report;
  EXPECT_TRUE(PdfChecks(Path("a.pdf"), report)) << report;
  EXPECT_TRUE(PdfChecks(Path("b.pdf"), report)) << report;
}

// A job's end handled while the end of the job before it is still being
// handled (the warning about the first job handles input, the second job's
// end among it): the first worker is not freed while its handler is on the
// stack, both ends are handled once, and the second job prints.
TEST_F(BackgroundPrint, AJobEndingWhileTheLastEndIsToldIsHandledThere) {
  auto failing = NewModule(Path("fails.pdf"));
  auto next = NewModule(Path("next.pdf"));
  struct TPumpingWarning : TppUserInterface {
    void ShowMessage(const std::string& aText, TMsgDlgType) override {
      shown.push_back(aText);
      // As a message box does, input is handled until it is closed: here,
      // until the next job has ended.
      WaitForBackgroundIdle(manager);
      nestedEnds = ends;
    }
    TppBackgroundPrintManager* manager = nullptr;
    std::vector<std::string> shown;
    int ends = 0;
    int nestedEnds = 0;
  } ui;
  ui.manager = manager;
  manager->OnException = nullptr;
  manager->OnThreadTerminated = [&](TObject*) { ++ui.ends; };
  const auto unhook = ScopeExit([&] { manager->OnThreadTerminated = nullptr; });
  TppUserInterfaceScope scope(ui);
  TRowsModule::Fail = true;
  failing->Report()->Print();
  TRowsModule::Fail = false;
  next->Report()->Print();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"EFolianError: The module cannot open its data."});
  // The second end was handled inside the first one's message.
  EXPECT_EQ(ui.nestedEnds, 1);
  EXPECT_EQ(ui.ends, 2);
  std::string report;
  EXPECT_TRUE(PdfChecks(Path("next.pdf"), report)) << report;
  EXPECT_FALSE(std::filesystem::exists(Path("fails.pdf")));
}

// The slow cases, each a suite of its own so that they run beside the rest.
class BackgroundPrintTimeout : public BackgroundPrint {};
class BackgroundPrintResponsiveness : public BackgroundPrint {};

// A worker that takes longer than the wait to make its report: the main
// thread stops waiting after its forty steps (ten seconds), the job still
// prints, and the timeout is told once when the worker ends.
TEST_F(BackgroundPrintTimeout, AContainerTooSlowToMakeIsReportedAndTheJobGoesOn) {
  auto module = NewModule(Path("slow.pdf"));
  // The module is made only after the main thread has given up waiting:
  // once the worker holds the timeout's message, which the main thread
  // records as it gives up. (Making an owner holds the name space that the
  // job's clean-up on the main thread takes too, so the click returns once
  // it is made.)
  struct TCounting : TppUserInterface {
    void ProcessMessages() override {
      if (++pumps != 40) return;
      TppBackgroundPrintThread* worker = manager->GetQueue()->GetCurrentThread();
      releaser = std::thread([worker] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
        while (worker && !worker->GetErrorOccurred() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TRowsModule::Release();
      });
    }
    TppBackgroundPrintManager* manager = nullptr;
    int pumps = 0;
    std::thread releaser;
  } ui;
  ui.manager = manager;
  TRowsModule::Hold();
  const auto release = ScopeExit([&] {
    TRowsModule::Release();
    if (ui.releaser.joinable()) ui.releaser.join();
  });
  {
    TppUserInterfaceScope scope(ui);
    module->Report()->Print();
  }
  // Every step of the wait ran; none saw the report made (the message).
  EXPECT_EQ(ui.pumps, 40);
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages,
            std::vector<std::string>{"TppBackgroundPrintThread.PrintInBackground: 10 second timeout exceeded for "
                                     "background printing thread to create report container"});
  std::string report;
  EXPECT_TRUE(PdfChecks(Path("slow.pdf"), report)) << report;
}

// While a job prints, the main thread goes on handling its events: the
// click that queues the job returns while the worker is still at its first
// pages, and a timer fires on the main thread while the worker is held at
// page 2 (so the job has provably not ended, however long it takes). How
// long the main thread is held at most, beside a foreground print of 500
// pages, is measured by bench/BackgroundPrintBench.
TEST_F(BackgroundPrintResponsiveness, TheMainThreadHandlesEventsDuringALongJob) {
  TRowsModule::Rows = 1100;  // over 20 pages
  TRowsModule::HoldAfterPage(2);
  const std::string file = Path("long.pdf");
  auto module = NewModule(file);
  const auto unhold = ScopeExit([] { TRowsModule::ReleasePage(); });
  module->Report()->Print();
  const int pagesAtClick = TRowsModule::PagesEnded;
  ASSERT_TRUE(manager->RequestCount() > 0 || manager->GetQueue()->GetCurrentThread() != nullptr)
      << "the click printed the job itself";
  EXPECT_LE(pagesAtClick, 2);
  ASSERT_TRUE(testkit::WaitUntil([] { return TRowsModule::PageHeld.load(); }))
      << "the worker did not reach page 2; " << TRowsModule::PagesEnded << " pages ended";

  bool ticked = false, heldAtTick = false;
  int pagesAtTick = -1;
  TComponentPtr<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) {
    timer->SetEnabled(false);
    ticked = true;
    heldAtTick = TRowsModule::PageHeld;
    pagesAtTick = TRowsModule::PagesEnded;
  });
  timer->SetEnabled(true);
  ASSERT_TRUE(testkit::WaitUntil([&] { return ticked; })) << "the main thread's timer never fired during the job";
  EXPECT_TRUE(heldAtTick);
  EXPECT_EQ(pagesAtTick, 2);

  TRowsModule::ReleasePage();
  ASSERT_TRUE(WaitForBackgroundIdle(manager));
  EXPECT_EQ(errors.messages, std::vector<std::string>{});
  EXPECT_GE(TRowsModule::PagesEnded, 20);
  std::string info;
  ASSERT_EQ(RunPdfTool("info '" + file + "'", info), 0) << info;
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_GE(std::stoi(info.substr(at + 6)), 20) << info;
}

}  // namespace
