// The report component: the detail band made on demand, the print road's
// parameter and auto-search steps, page supply through a real publisher to
// a collecting device (all pages of a run, a page regenerated from the
// page-state cache), generation failures, CachePages held while generating
// and a child report deferring its reset to its main report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/forms/ppForms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppASField.h"
#include "report/model/ppParameter.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/model/MemoryPipeline.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

using TLog = std::vector<std::string>;
TLog* formLog = nullptr;
// How the test's auto-search dialog closes.
TModalResult searchDialogResult = mrOk;
// Called by the preview when its job is over; answering False stops the
// preview there (its report, and so the preview itself, is gone).
std::function<bool()> afterPreviewJob;

void Log(const std::string& aLine) {
  if (formLog) formLog->push_back(aLine);
}

// What a device received of one page it asked for.
struct TReceivedPage {
  Integer absolutePageNo = 0;
  Integer absolutePageCount = 0;
  bool firstPage = false;
  bool lastPage = false;
  // One line per draw command: "<class> <left>,<top> <width>x<height>".
  std::vector<std::string> commands;
};

// Collects the pages the device asked for, as they reach it.
class TCollectingDevice : public TppDevice {
  FOLIAN_CLASS(TCollectingDevice, TppDevice)

 public:
  explicit TCollectingDevice(TComponent* aOwner) : TppDevice(aOwner) {}

  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    if (!GetPageIsRequested() || GetPageIsPreliminary()) return;
    TReceivedPage page;
    page.absolutePageNo = aPage->GetAbsolutePageNo();
    page.absolutePageCount = aPage->GetAbsolutePageCount();
    page.firstPage = aPage->GetFirstPage();
    page.lastPage = aPage->GetLastPage();
    for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
      TppDrawCommand* c = aPage->DrawCommands(i);
      page.commands.push_back(c->ClassName() + " " + std::to_string(c->GetLeft()) + "," + std::to_string(c->GetTop()) + " " +
                              std::to_string(c->GetWidth()) + "x" + std::to_string(c->GetHeight()));
    }
    pages.push_back(page);
  }

  void EndJob() override {
    if (onEndJob) onEndJob();
    TppDevice::EndJob();
  }
  void CancelJob() override {
    if (onEndJob) onEndJob();
    TppDevice::CancelJob();
  }

  std::vector<TReceivedPage> pages;
  // Called when the job ends or is cancelled on the device.
  std::function<void()> onEndJob;
};

// The preview: shown modally it starts the job at once and is closed.
class TReportTestPreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TReportTestPreview, TppCustomPreviewer)

 public:
  explicit TReportTestPreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}
  TModalResult ShowModal() override {
    Log("preview shown");
    if (GetAfterActivate()) GetAfterActivate()(this);
    if (afterPreviewJob && !afterPreviewJob()) return mrOk;
    CloseQuery();
    Release();
    return mrOk;
  }
};

// The auto-search dialog: logs being made and shown; closes with OK.
class TReportTestAutoSearchDialog : public TppCustomAutoSearchDialog {
  FOLIAN_CLASS(TReportTestAutoSearchDialog, TppCustomAutoSearchDialog)

 public:
  explicit TReportTestAutoSearchDialog(TComponent* aOwner) : TppCustomAutoSearchDialog(aOwner) {
    Log("search dialog made");
  }
  void SetAutoSearchFields(TList*) override {}
  void Init() override {}
  TModalResult ShowModal() override {
    Log("search dialog shown");
    return searchDialogResult;
  }
};

// A form with the published save handler that old layouts name by
// identifier: it keeps the texts it is given and marks each one.
class TSaveHandlerForm : public TComponent {
  FOLIAN_CLASS(TSaveHandlerForm, TComponent)

 public:
  explicit TSaveHandlerForm(TComponent* aOwner) : TComponent(aOwner) {}
  void LabelSave(TObject* aSender, std::string& aText) {
    saved.push_back(aText);
    senders.push_back(aSender);
    aText = "<" + aText + ">";
  }
  std::vector<std::string> saved;
  std::vector<TObject*> senders;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TCollectingDevice, TppDevice, nullptr)
FOLIAN_IMPLEMENT_CLASS(TSaveHandlerForm, TComponent, [](TClassBuilder<TSaveHandlerForm>& b) {
  b.Method("LabelSave", &TSaveHandlerForm::LabelSave);
})
FOLIAN_IMPLEMENT_CLASS(TReportTestPreview, TppCustomPreviewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TReportTestAutoSearchDialog, TppCustomAutoSearchDialog, nullptr)

namespace {

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    formLog = &log;
    NewForm();
  }
  // The form holding the report (and the layout the tests add to it).
  void NewForm() {
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    report = new TppReport(owner);
    report->SetName("ppReport1");
    // A4 with quarter-inch margins.
    TppPageDef* def = report->GetPrinterSetup()->GetPageDef();
    def->SetmmWidth(210000);
    def->SetmmHeight(297000);
    for (auto set : {&TppPageDef::SetmmMarginLeft, &TppPageDef::SetmmMarginRight, &TppPageDef::SetmmMarginTop,
                     &TppPageDef::SetmmMarginBottom})
      (def->*set)(6350);
  }
  void TearDown() override {
    if (device) device->Free();
    if (report) report->Free();
    if (owner) owner->Free();
    Application()->ProcessMessages();
    ppUnRegisterForm(TppCustomPreviewer::StaticClass());
    ppUnRegisterForm(TppCustomAutoSearchDialog::StaticClass());
    ppSetScreenResolutionProvider(nullptr);
    formLog = nullptr;
    afterPreviewJob = nullptr;
  }

  template <class B>
  B* Band(Integer aHeight, TppPrintHeightType aPrintHeight = phStatic) {
    B* band = new B(owner);
    band->SetReport(report);
    band->SetPrintHeight(aPrintHeight);
    band->SetmmHeight(aHeight);
    return band;
  }
  void Shape(TppBand* aBand, Integer aTop) {
    auto* shape = new TppShape(owner);
    shape->SetBand(aBand);
    shape->SetmmLeft(1000);
    shape->SetmmWidth(10000);
    shape->SetmmTop(aTop);
    shape->SetmmHeight(5000);
  }
  // Header, footer and a detail band that runs over three pages, with a
  // shape on each of them.
  void ThreePageLayout() {
    Shape(Band<TppHeaderBand>(22000), 0);
    TppBand* detail = Band<TppDetailBand>(600000, phDynamic);
    Shape(detail, 0);
    Shape(detail, 300000);
    Shape(detail, 560000);
    Shape(Band<TppFooterBand>(15000), 0);
  }
  // Sets aFreed when the report goes.
  TComponentPtr<TppCommunicator> WatchFreeing(bool& aFreed) {
    TComponentPtr<TppCommunicator> watcher(new TppCommunicator(nullptr));
    watcher->SetOnNotify([this, &aFreed](TObject*, TppCommunicator* aSender, TppNotifyOperation aOperation) {
      if (aSender == report && aOperation == noRemove) aFreed = true;
    });
    report->AddNotify(watcher.get());
    return watcher;
  }
  // A collecting device joined to the report's publisher, asking for aSetting.
  TCollectingDevice* Device(TppPageSettingType aSetting = psAll, Integer aPage = 1) {
    if (!device) {
      device = new TCollectingDevice(nullptr);
      device->SetPublisher(report->GetPublisher());
    }
    device->pages.clear();
    device->GetPageRequest()->SetPageSetting(aSetting);
    device->GetPageRequest()->SetPageRequested(aPage);
    return device;
  }

  TLog log;
  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TCollectingDevice* device = nullptr;
};

// ---- bands ---------------------------------------------------------------------------------------

TEST_F(ReportTest, GetDetailBandMakesExactlyOneDetailBand) {
  ASSERT_EQ(report->GetBandCount(), 0);
  TppDetailBand* detail = report->GetDetailBand();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->GetReport(), report);
  EXPECT_EQ(report->GetDetailBand(), detail);
  EXPECT_EQ(report->GetBandCount(), 1);
}

// ---- page supply ----------------------------------------------------------------------------------

TEST_F(ReportTest, EveryPageOfTheRunReachesTheDevice) {
  ThreePageLayout();
  TCollectingDevice* d = Device();
  report->PrintToDevices();

  ASSERT_EQ(d->pages.size(), 3u);
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TReceivedPage& page = d->pages[static_cast<size_t>(i)];
    EXPECT_EQ(page.absolutePageNo, i + 1);
    EXPECT_EQ(page.firstPage, i == 0);
    EXPECT_EQ(page.lastPage, i == 2);
    // Header, one detail shape and footer on every page, and the outline
    // as it stands at the end of the page.
    Integer shapes = 0;
    Integer outlines = 0;
    for (const std::string& c : page.commands) {
      if (c.rfind("TppDrawShape ", 0) == 0) ++shapes;
      if (c.rfind("TppOutlineDrawCommand ", 0) == 0) ++outlines;
    }
    EXPECT_EQ(shapes, 3);
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(page.commands.size(), 4u);
  }
  EXPECT_EQ(d->pages[2].absolutePageCount, 3);
  EXPECT_FALSE(report->GetPrinting());
  EXPECT_FALSE(report->GetEngine()->GetGenerating());
}

// Page 2 asked for after the run is generated again on its own, from the
// state the page-state cache kept at the end of page 1, and comes out the
// same.
TEST_F(ReportTest, PageRequestedAgainIsRegeneratedFromThePageStateCache) {
  ThreePageLayout();
  Integer pagesStarted = 0;
  report->SetOnStartPage([&](TObject*) { ++pagesStarted; });
  report->PrintToDevices();
  ASSERT_EQ(pagesStarted, 3);
  TCollectingDevice* d = Device();
  report->PrintToDevices();
  ASSERT_EQ(d->pages.size(), 3u);
  const std::vector<std::string> firstTime = d->pages[1].commands;

  pagesStarted = 0;
  Device(psSinglePage, 2);
  report->PrintToDevices();
  ASSERT_EQ(d->pages.size(), 1u);
  EXPECT_EQ(pagesStarted, 1);
  EXPECT_EQ(d->pages[0].absolutePageNo, 2);
  EXPECT_EQ(d->pages[0].absolutePageCount, 3);
  EXPECT_EQ(d->pages[0].commands, firstTime);
}

// A failure while pages are generated leaves the engine reset and idle and
// reaches the caller as the report's generation error, wrapped once.
TEST_F(ReportTest, GenerationFailureResetsTheEngineAndIsWrappedOnce) {
  const std::string prefix = ppLoadStr(kStrCannotGenerateReport) + "\n\n";
  struct Case {
    const char* name;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"plain", [] { throw EFolianError("boom"); }},
      {"already wrapped", [&] { throw EPrintError(prefix + "boom"); }},
  };
  ThreePageLayout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report->Reset();
    report->SetOnStartPage([&](TObject*) {
      if (report->GetAbsolutePageNo() == 2) c.raise();
    });
    Device();
    EXPECT_EQ(MessageOf<EPrintError>([&] { report->PrintToDevices(); }), prefix + "boom");
    TppCustomEngine* engine = report->GetEngine();
    EXPECT_FALSE(engine->GetGenerating());
    EXPECT_EQ(engine->GetEngineState() & esInitialized, 0);
    EXPECT_EQ(engine->GetAbsolutePageNo(), 0);
    EXPECT_FALSE(report->GetPrinting());
  }
}

// A report whose master pipeline has no records and that asks for a blank
// page in that case produces no page: its job is cancelled.
TEST_F(ReportTest, ReportWithoutDataAndBlankPageCancelsItsJob) {
  ThreePageLayout();
  report->SetDataPipeline(new TMemoryPipeline(owner));
  ASSERT_TRUE(report->GetNoDataBehaviors().Contains(ndBlankPage));
  Integer cancels = 0;
  report->SetOnCancel([&](TObject*) { ++cancels; });
  TCollectingDevice* d = Device();
  report->PrintToDevices();
  EXPECT_TRUE(d->pages.empty());
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(report->GetPrinting());
}

// A handler that frees the report while pages are generated: the report
// stays until the job is over, then goes.
TEST_F(ReportTest, ReportFreedByAHandlerGoesWhenTheJobIsOver) {
  ThreePageLayout();
  bool freed = false;
  TComponentPtr<TppCommunicator> watcher = WatchFreeing(freed);
  report->SetOnStartPage([&](TObject*) {
    if (report->GetAbsolutePageNo() == 2) report->Free();
  });
  std::vector<bool> freedAtEndJob;
  Device()->onEndJob = [&] { freedAtEndJob.push_back(freed); };
  report->PrintToDevices();
  EXPECT_EQ(freedAtEndJob, std::vector<bool>{false});
  EXPECT_TRUE(freed);
  report = nullptr;
}

// The same when input the window system handles meanwhile frees it: the
// pump is the one place that guards against that, whatever loop asked for
// the input.
TEST_F(ReportTest, ReportFreedByInputDuringThePumpGoesWhenTheJobIsOver) {
  ThreePageLayout();
  bool freed = false;
  TComponentPtr<TppCommunicator> watcher = WatchFreeing(freed);
  struct TFreeingInput : TppUserInterface {
    std::function<void()> input;
    Integer pumps = 0;
    void ProcessMessages() override {
      if (++pumps == 1) input();
    }
  } ui;
  ui.input = [&] { report->Free(); };
  TppUserInterfaceScope scope(ui);
  std::vector<bool> freedAtEndJob;
  Device()->onEndJob = [&] { freedAtEndJob.push_back(freed); };
  report->PrintToDevices();
  EXPECT_GE(ui.pumps, 1);
  EXPECT_EQ(freedAtEndJob, std::vector<bool>{false});
  EXPECT_TRUE(freed);
  report = nullptr;
}

// The same on the print road: freed while its preview generates, the
// report stays until Print is over (the preview closes on a live report);
// freed in the parameter step, it prints nothing; either way it goes once
// Print is over.
TEST_F(ReportTest, ReportFreedDuringPrintGoesWhenPrintIsOver) {
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TReportTestPreview::StaticClass());
  struct Case {
    const char* name;
    bool inParameterStep;
    TLog expected;
  };
  for (const Case& c : {Case{"while generating", false, {"preview shown", "report there"}},
                        Case{"in the parameter step", true, {}}}) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (!report) report = new TppReport(owner);
    ThreePageLayout();
    bool freed = false;
    TComponentPtr<TppCommunicator> watcher = WatchFreeing(freed);
    if (c.inParameterStep) {
      report->SetOnInitializeParameters([&](TObject*, bool&) { report->Free(); });
    } else {
      report->SetOnStartPage([&](TObject*) {
        if (report->GetAbsolutePageNo() == 2) report->Free();
      });
    }
    afterPreviewJob = [&] {
      log.push_back(freed ? "report gone" : "report there");
      return !freed;
    };
    report->PrintReport();
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(freed);
    report = nullptr;
  }
}

// A band event that frees the form holding the report, its bands and their
// components while that band generates: all of it stays until the job is
// over, no page after the one under way is made, and then it goes.
TEST_F(ReportTest, FormFreedByABandEventGoesWhenTheJobIsOver) {
  using TSetter = void (TppBand::*)(const TNotifyEvent&);
  struct Case {
    const char* name;
    TSetter setEvent;
  };
  for (const Case& c : {Case{"BeforeGenerate", &TppBand::SetBeforeGenerate},
                        Case{"BeforePrint", &TppBand::SetBeforePrint},
                        Case{"AfterPrint", &TppBand::SetAfterPrint},
                        Case{"AfterGenerate", &TppBand::SetAfterGenerate}}) {
    SCOPED_TRACE(c.name);
    if (!owner) NewForm();
    ThreePageLayout();
    bool freed = false;
    TComponentPtr<TppCommunicator> watcher = WatchFreeing(freed);
    Integer freedOnPage = 0;
    (report->GetDetailBand()->*c.setEvent)([&](TObject*) {
      if (!owner) return;
      freedOnPage = report->GetAbsolutePageNo();
      std::exchange(owner, nullptr)->Free();
    });
    std::vector<bool> freedAtEndJob;
    Device()->onEndJob = [&] { freedAtEndJob.push_back(freed); };
    report->PrintToDevices();
    ASSERT_EQ(owner, nullptr) << "the event was not fired";
    EXPECT_EQ(freedAtEndJob, std::vector<bool>{false});
    EXPECT_TRUE(freed);
    for (const TReceivedPage& page : device->pages) EXPECT_LE(page.absolutePageNo, freedOnPage);
    report = nullptr;
    // The next case's device joins the next report.
    std::exchange(device, nullptr)->Free();
  }
}

// A page request that arrives while pages are generated leaves the run
// alone: it is still printing afterwards and ends with all its pages.
TEST_F(ReportTest, RequestArrivingWhileGeneratingLeavesTheRunAlone) {
  ThreePageLayout();
  std::vector<bool> printingAfter;
  report->SetOnStartPage([&](TObject*) {
    if (report->GetAbsolutePageNo() != 2) return;
    TppPageRequest request;
    request.SetPageSetting(psSinglePage);
    request.SetPageRequested(1);
    report->ProcessPageRequest(report->GetPublisher(), &request);
    printingAfter.push_back(report->GetPrinting());
  });
  TCollectingDevice* d = Device();
  report->PrintToDevices();
  EXPECT_EQ(printingAfter, std::vector<bool>{true});
  EXPECT_EQ(d->pages.size(), 3u);
  EXPECT_FALSE(report->GetPrinting());
}

TEST_F(ReportTest, CachePagesCannotChangeWhilePagesAreGenerated) {
  ThreePageLayout();
  report->SetOnStartPage([&](TObject*) { report->SetCachePages(true); });
  report->PrintToDevices();
  EXPECT_FALSE(report->GetCachePages());
  report->SetOnStartPage(nullptr);
  report->SetCachePages(true);
  EXPECT_TRUE(report->GetCachePages());
}

// ---- the print road --------------------------------------------------------------------------------

// Print goes on to the preview only when no one cancels the parameter step:
// the handler or a script listener (through the var parameter "aCancel").
TEST_F(ReportTest, InitializeParametersCanEndPrintSilently) {
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TReportTestPreview::StaticClass());
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  listener->SetEventSet(TppEventSet{evInitializeParameters});
  report->AddEventNotify(listener.get());
  struct Case {
    const char* name;
    bool handlerCancels;
    bool listenerCancels;
    bool printed;
  };
  for (const Case& c : {Case{"nobody", false, false, true}, Case{"handler", true, false, false},
                        Case{"script", false, true, false}}) {
    SCOPED_TRACE(c.name);
    log.clear();
    Integer beforePrint = 0;
    report->SetBeforePrint([&](TObject*) { ++beforePrint; });
    report->SetOnInitializeParameters([&](TObject*, bool& aCancel) { aCancel = c.handlerCancels; });
    listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList* aParams) {
      if (c.listenerCancels) aParams->StoreParamValue("aCancel", TraValue(true));
    });
    report->PrintReport();
    EXPECT_EQ(log, c.printed ? TLog{"preview shown"} : TLog{});
    EXPECT_EQ(beforePrint, c.printed ? 1 : 0);
    EXPECT_FALSE(report->GetProducing());
  }
}

// With ShowAutoSearchDialog and no criteria there is nothing to ask: the
// dialog is made but not shown, and printing goes on.
TEST_F(ReportTest, AutoSearchWithoutCriteriaPrintsWithoutShowingTheDialog) {
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TReportTestPreview::StaticClass());
  ppRegisterForm(TppCustomAutoSearchDialog::StaticClass(), TReportTestAutoSearchDialog::StaticClass());
  report->SetShowAutoSearchDialog(true);
  report->PrintReport();
  EXPECT_EQ(log, (TLog{"search dialog made", "preview shown"}));
  EXPECT_EQ(report->GetAutoSearchDialog(), nullptr);
}

// With criteria the dialog is shown; only OK goes on to print, after the
// search values were asked for once.
TEST_F(ReportTest, AutoSearchDialogDecidesWhetherPrintingGoesOn) {
  ppRegisterForm(TppCustomPreviewer::StaticClass(), TReportTestPreview::StaticClass());
  ppRegisterForm(TppCustomAutoSearchDialog::StaticClass(), TReportTestAutoSearchDialog::StaticClass());
  report->SetShowAutoSearchDialog(true);
  report->CreateAutoSearchCriteria("Customers", "City", soEqual, "Zagreb", false);
  report->SetOnGetAutoSearchValues([&](TObject*) { log.push_back("search values"); });
  struct Case {
    TModalResult result;
    TLog expected;
  };
  for (const Case& c : {Case{mrOk, {"search dialog made", "search dialog shown", "search values", "preview shown"}},
                        Case{mrCancel, {"search dialog made", "search dialog shown"}}}) {
    SCOPED_TRACE(c.result);
    log.clear();
    searchDialogResult = c.result;
    report->PrintReport();
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(report->GetAutoSearchDialog(), nullptr);
  }
  searchDialogResult = mrOk;
}

// ---- streaming -------------------------------------------------------------------------------------

// The report's own and the producer's published settings travel with the
// layout (only where they differ from their defaults), and so do the
// auto-search criteria and the parameter list; legacy properties are read.
TEST_F(ReportTest, SettingsCriteriaAndParametersStreamWithTheLayout) {
  report->SetCachePages(true);
  report->SetShowAutoSearchDialog(true);
  report->SetShowPrintDialog(false);
  report->SetModalPreview(false);
  report->SetAllowPrintToFile(true);
  report->SetTextFileName("quote.txt");
  TppAutoSearchField* city = report->CreateAutoSearchCriteria("Customers", "City", soEqual, "Zagreb", true);
  EXPECT_EQ(report->AutoSearchCriteriaByName("customers", "CITY"), city);
  EXPECT_EQ(report->AutoSearchCriteriaByName("Customers", "Town"), nullptr);
  report->GetParameters()->AddName("Customer");
  const std::string text = BinaryToText(BinaryOf(report));
  for (const char* line : {"CachePages = True", "ShowAutoSearchDialog = True", "ShowPrintDialog = False",
                           "ModalPreview = False", "AllowPrintToFile = True", "TextFileName = 'quote.txt'",
                           ": TppAutoSearchField", ": TppParameterList"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* name : {"ModalCancelDialog", "ShowCancelDialog", "AllowPrintToArchive", "ParametersEditor"})
    EXPECT_EQ(text.find(name), std::string::npos) << name;

  // Read back, with two properties of old layouts added.
  std::string old = text;
  old.insert(old.find("\n") + 1, "  NoDataPages = 3\n  DataSource = Table1\n");
  TComponentPtr<TComponent> form(new TComponent(nullptr));
  TComponentPtr<TppReport> again(new TppReport(form.get()));
  ReadBinary(TextToBinary(old), again.get());
  EXPECT_TRUE(again->GetCachePages());
  EXPECT_TRUE(again->GetShowAutoSearchDialog());
  EXPECT_FALSE(again->GetShowPrintDialog());
  EXPECT_FALSE(again->GetModalPreview());
  EXPECT_TRUE(again->GetModalCancelDialog());
  EXPECT_EQ(again->GetTextFileName(), "quote.txt");
  EXPECT_EQ(again->GetPageLimit(), 3);
  EXPECT_EQ(again->GetLegacyDataSourceName(), "Table1");
  ASSERT_EQ(again->GetAutoSearchFieldCount(), 1);
  EXPECT_EQ(again->GetAutoSearchField(0)->GetFieldName(), "City");
  ASSERT_NE(again->GetParameterList(), nullptr);
  EXPECT_TRUE(again->GetParameterList()->InList("Customer"));
}

// An old layout's row spacing becomes its detail band's bottom offset: a
// value that is no length is refused while reading, naming the property.
TEST_F(ReportTest, OldRowSpacingThatIsNoLengthIsRefusedWhileReading) {
  struct Case {
    const char* value;
    const char* error;  // nullptr: read
    Single rowSpacing;
  };
  const char* const refused = "Error reading ppReport1.RowSpacing: Invalid property value";
  for (const Case& c : {Case{"2", nullptr, 2}, Case{"1e30", refused, 0}, Case{"1e300", refused, 0}}) {
    SCOPED_TRACE(c.value);
    const std::string text = std::string("object ppReport1: TppReport\n  Version = '2.0'\n  RowSpacing = ") + c.value +
                             "\n  object ppDetailBand1: TppDetailBand\n    mmHeight = 5000\n  end\nend\n";
    TComponentPtr<TComponent> form(new TComponent(nullptr));
    TComponentPtr<TppReport> again(new TppReport(form.get()));
    std::string error;
    try {
      ReadBinary(TextToBinary(text), again.get());
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error ? c.error : "");
    EXPECT_EQ(again->GetLegacyRowSpacing(), c.rowSpacing);
  }
}

// A layout older than 3.1 names its saved text's handler on the text; read
// into a form, the handler becomes the report's OnSaveText, bound to the
// form's published method of that name, so a delimited text export passes
// each saved text through it and writes what it makes of it. A newer layout,
// or a name the form does not publish, binds nothing (the text is written
// as it is), as with a band's old print handler.
TEST_F(ReportTest, OldLayoutsBindTheirTextsSaveHandlerToTheReport) {
  struct Case {
    const char* version;
    const char* handler;
    bool bound;
  };
  for (const Case& c : {Case{"3.09", "LabelSave", true}, Case{"3.0", "LabelSave", true},
                        Case{"3.1", "LabelSave", false}, Case{"3.09", "MissingSave", false}}) {
    SCOPED_TRACE(std::string(c.version) + " " + c.handler);
    TRecordingUserInterface ui;
    TppUserInterfaceScope scope(ui);
    TTempFolder folder;
    const std::string file = folder.Path("quote.txt");
    const std::string text = std::string("object Form2: TSaveHandlerForm\n") +
                             "  object ppReport2: TppReport\n"
                             "    DeviceType = 'TextFile'\n"
                             "    ShowCancelDialog = False\n"
                             "    ShowPrintDialog = False\n"
                             "    TextFileName = '" + file + "'\n"
                             "    Version = '" + c.version + "'\n"
                             "    object ppDetailBand2: TppDetailBand\n"
                             "      Save = True\n"
                             "      mmHeight = 10000\n"
                             "      object ppLabel2: TppLabel\n"
                             "        Caption = 'stove'\n"
                             + (*c.handler ? "        OnSave = " + std::string(c.handler) + "\n" : std::string()) +
                             "        Save = True\n"
                             "        mmHeight = 5000\n"
                             "        mmWidth = 30000\n"
                             "      end\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    TComponentPtr<TSaveHandlerForm> form(new TSaveHandlerForm(nullptr));
    ReadBinary(TextToBinary(text), form.get());
    auto* old = dynamic_cast<TppReport*>(form->FindComponent("ppReport2"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(static_cast<bool>(old->GetOnSaveText()), c.bound);
    // Layouts that old do not stop by themselves: this one has no data.
    old->SetAutoStop(true);
    old->PrintReport();
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(form->saved, c.bound ? TLog{"stove"} : TLog{});
    EXPECT_EQ(form->senders, c.bound ? std::vector<TObject*>{old} : std::vector<TObject*>{});
    EXPECT_NE(written.find(c.bound ? "<stove>" : "stove"), std::string::npos) << written;
    EXPECT_EQ(written.find('<') != std::string::npos, c.bound) << written;
  }
}

// ---- outline ------------------------------------------------------------------------------------------

// Script listeners hear of a new outline node before the handler, and what
// they decide about it is what the handler sees.
TEST_F(ReportTest, OutlineNodeCreationTellsListenersBeforeTheHandler) {
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  listener->SetEventSet(TppEventSet{evOutlineNodeCreate});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList* aParams) {
    log.push_back("event");
    aParams->StoreParamValue("Accept", TraValue(false));
  });
  report->AddEventNotify(listener.get());
  report->SetOnOutlineNodeCreate([&](TObject* aNodeCreator, TppOutlineNode*, bool& aAccept) {
    log.push_back(std::string("handler ") + (aAccept ? "accepts" : "refuses") +
                  (aNodeCreator == report ? " report" : ""));
  });
  bool accept = true;
  report->DoOnOutlineNodeCreate(report, nullptr, accept);
  EXPECT_EQ(log, (TLog{"event", "handler refuses report"}));
  EXPECT_FALSE(accept);
}

// ---- script bridge -------------------------------------------------------------------------------------

TEST_F(ReportTest, ScriptBridgeReachesBandsCriteriaAndEvents) {
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppReport::StaticClass());
  ASSERT_NE(dynamic_cast<const TraTppReportRTTI*>(bridge), nullptr);
  TraValue value;
  // Reading the detail band makes it; both spellings answer the same band.
  for (const char* name : {"Detail", "DetailBand"}) {
    ASSERT_TRUE(bridge->ReadPropertyValue(report, name, value)) << name;
    EXPECT_EQ(std::get<TObject*>(value), report->GetDetailBand()) << name;
  }
  EXPECT_EQ(report->GetBandCount(), 1);
  ASSERT_TRUE(bridge->ReadPropertyValue(report, "HeaderBand", value));
  EXPECT_EQ(std::get<TObject*>(value), nullptr);
  EXPECT_FALSE(bridge->WritePropertyValue(report, "Detail", TraValue(static_cast<TObject*>(nullptr))));

  ASSERT_TRUE(bridge->WritePropertyValue(report, "CachePages", TraValue(true)));
  EXPECT_TRUE(report->GetCachePages());

  std::unique_ptr<TraParamList> params = bridge->CreateParamList("CreateAutoSearchCriteria");
  std::string pipeline = "Customers", field = "City", expression = "Split";
  TppSearchOperatorType op = soNotEqual;
  bool mandatory = false;
  TObject* result = nullptr;
  params->BindParam(0, &pipeline);
  params->BindParam(1, &field);
  params->BindParam(2, &op);
  params->BindParam(3, &expression);
  params->BindParam(4, &mandatory);
  params->BindParam(5, &result);
  ASSERT_TRUE(bridge->InvokeMethod(report, "CreateAutoSearchCriteria", params.get()));
  ASSERT_EQ(report->GetAutoSearchFieldCount(), 1);
  EXPECT_EQ(result, report->GetAutoSearchField(0));
  EXPECT_EQ(report->GetAutoSearchField(0)->GetSearchOperator(), soNotEqual);

  TraMemberDescriptor desc;
  ASSERT_TRUE(bridge->DescribeMember(TppReport::StaticClass(), "OnInitializeParameters", desc));
  EXPECT_EQ(desc.EventId, evInitializeParameters);
  ASSERT_NE(desc.Params, nullptr);
  EXPECT_TRUE(desc.Params->GetParamDescriptor(0).IsVar);
}

// Each band name answers with and without the suffix; the dialogs describe
// with the dialog classes the forms made known.
TEST_F(ReportTest, ScriptBridgeDescribesBandsAndDialogs) {
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppReport::StaticClass());
  struct Case {
    const char* name;
    TraRTTIKind kind;
    TClass classType;
  };
  const Case cases[] = {
      {"Detail", rkObject, TppDetailBand::StaticClass()},
      {"ColumnFooterBand", rkObject, TppColumnFooterBand::StaticClass()},
      {"GroupHeader", rkMethod, TppBand::StaticClass()},
      {"GroupFooterBand", rkMethod, TppBand::StaticClass()},
      {"PreviewForm", rkObject, ppDialogClass(ppPreviewerClass)},
      {"AutoSearchDialog", rkObject, ppDialogClass(ppAutoSearchDialogClass)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(bridge->DescribeMember(TppReport::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.Name, c.name);
    EXPECT_EQ(desc.DataType, c.kind);
    EXPECT_EQ(desc.ClassType, c.classType);
    EXPECT_TRUE(desc.ReadOnly);
  }
  EXPECT_EQ(ppDialogClass(ppPreviewerClass), TppCustomPreviewer::StaticClass());
}

// ---- child report -----------------------------------------------------------------------------------

TEST_F(ReportTest, ChildReportResetResetsItsMainReport) {
  ThreePageLayout();
  report->PrintToDevices();
  ASSERT_NE(report->GetEngine()->GetEngineState() & esInitialized, 0);
  ASSERT_TRUE(report->GetPrimed());

  TComponentPtr<TppChildReport> child(new TppChildReport(owner));
  child->SetParentReport(report);
  EXPECT_EQ(child->GetMainReport(), report);
  child->GetEngine()->IncludeEngineState(esInitialized);
  child->Reset();
  EXPECT_EQ(report->GetEngine()->GetEngineState() & esInitialized, 0);
  EXPECT_FALSE(report->GetPrimed());
  EXPECT_NE(child->GetEngine()->GetEngineState() & esInitialized, 0);
}

}  // namespace
