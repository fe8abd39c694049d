// Runs end when something can end them, and only then: a first page on
// which nothing is placed and no record is read ends the run as its last
// page (a report with no bands of its own prints one empty page, to any
// device); a run that must reach its last page while nothing can end it
// (no data, no page limit, no handler) fails before its first page with an
// error naming the report and why; a component that places nothing on page
// after page fails naming it; label copies, child pages, a memo over many
// pages, page limits and handlers bound their runs as they ask; and sizes and
// counts beyond any real report are refused where the layout is read, naming
// the property.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"
#include "tests/report/generation/report/SubReportLayouts.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// A4 with quarter-inch margins: 284.3 mm to print on.
const std::string kPaper =
    "  PrinterSetup.mmMarginBottom = 6350\n  PrinterSetup.mmMarginLeft = 6350\n"
    "  PrinterSetup.mmMarginRight = 6350\n  PrinterSetup.mmMarginTop = 6350\n"
    "  PrinterSetup.mmPaperHeight = 297000\n  PrinterSetup.mmPaperWidth = 210000\n";

std::string Report(const std::string& aSettings, const std::string& aBands = "") {
  return "object ppReport1: TppReport\n" + kPaper + aSettings + "  Version = '10.09'\n" + aBands + "end\n";
}

std::string Band(const std::string& aObject, const std::string& aClass, Integer aHeight,
                 const std::string& aContent = "") {
  return "  object " + aObject + ": " + aClass + "\n    mmHeight = " + std::to_string(aHeight) + "\n" + aContent +
         "  end\n";
}

const std::string kLabel =
    "    object ppLabel1: TppLabel\n      UserName = 'Label1'\n      Caption = 'Shown'\n"
    "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";

// The report's publisher hands every page it makes to this device too: it
// counts them, and cancels the run once it has made kRunaway pages, so that
// a run that would never end fails the test instead of hanging it. (A
// handler of the report would not do: an assigned handler may stop a run,
// so a report with one is never judged endless.)
class TPageCounter : public TppDevice {
  FOLIAN_CLASS(TPageCounter, TppDevice)

 public:
  explicit TPageCounter(TComponent* aOwner) : TppDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    // A page is handed over as it starts and as it ends.
    if (aPage->GetAbsolutePageNo() != lastPageNo_) ++made;
    lastPageNo_ = aPage->GetAbsolutePageNo();
    if (GetPageIsRequested() && !GetPageIsPreliminary()) ++final;
    if (made >= kRunaway && report) report->GetEngine()->SetCancelled(true);
  }
  static constexpr Integer kRunaway = 5000;
  TppReport* report = nullptr;
  Integer made = 0;   // every page laid out, in every pass
  Integer final = 0;  // the pages of the finished document

 private:
  Integer lastPageNo_ = 0;
};
FOLIAN_IMPLEMENT_CLASS(TPageCounter, TppDevice, nullptr)

const std::string kPageNoHeader = Band("ppHeaderBand1", "TppHeaderBand", 10000,
                                       "    object ppPageNo: TppSystemVariable\n      UserName = 'PageNo'\n"
                                       "      VarType = vtPageNo\n      mmHeight = 5000\n      mmWidth = 30000\n"
                                       "    end\n");
const std::string kDetailLabel = "    object ppLabel1: TppLabel\n      UserName = 'Label1'\n      Caption = 'Again'\n"
                                 "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";
const std::string kItemText =
    "    object ppItem: TppDBText\n      UserName = 'Item'\n      DataField = 'Item'\n      DataPipeline = plRows\n"
    "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";
const std::string kCount =
    "    object ppCount: TppDBCalc\n      UserName = 'Count'\n      DBCalcType = dcCount\n"
    "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";

// What a run to a device came to.
struct TOutcome {
  std::string error;  // "" when none
  Integer made = 0, final = 0;
  std::vector<std::string> files;  // what the temporary folder holds afterwards
  Integer pdfPages = -1;           // the PDF's pages as qpdf counts them (-1: no PDF)
};

// A memo of aLines lines (Line 1 ..).
std::string Memo(Integer aLines) {
  std::string lines;
  for (Integer i = 1; i <= aLines; ++i) lines += "        'Line " + std::to_string(i) + "'\n";
  return "    object ppMemo1: TppMemo\n      UserName = 'Memo1'\n      Font.Name = 'Arial'\n      Font.Size = 10\n"
         "      Lines.Strings = (\n" + lines + "      )\n      Stretch = True\n      mmHeight = 5000\n"
         "      mmWidth = 100000\n    end\n";
}

class BoundedRun : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    ppSetPrinterCanvasProvider(nullptr);
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDetailBand::StaticClass(),
                     TppTitleBand::StaticClass(), TppHeaderBand::StaticClass(), TppMemo::StaticClass(),
                     TppSubReport::StaticClass(), TppDBText::StaticClass(), TppSystemVariable::StaticClass()})
      (void)c;
  }
  void TearDown() override {
    Clear();
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // The form, with the report, its bands and the pipeline, goes.
  void Clear() {
    if (device) device->Free();
    if (owner) owner->Free();
    device = nullptr;
    owner = nullptr;
    report = nullptr;
  }

  // The layout read into a new form beside a pipeline plRows of aRows rows
  // (used when the layout names it).
  void Read(const std::string& aLayout, Integer aRows = 0) {
    Clear();
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    std::vector<std::vector<Variant>> rows;
    for (Integer i = 0; i < aRows; ++i)
      rows.push_back({Variant("North"), Variant("C" + std::to_string(i / 10 + 1)), Variant("r" + std::to_string(i + 1)),
                      Variant(static_cast<double>(i))});
    // The fields of the engine fuzz target's rows, whose kept inputs run here.
    TMemoryPipeline* pipeline =
        NewDataPipeline(owner, "plRows", {{"Region"}, {"Cust"}, {"Item"}, {"Amount", dtDouble}}, rows);
    report = ReadLayoutWithPipelines(aLayout, {pipeline});
  }

  const std::vector<TReceivedPage>& Request() {
    device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  // Prints the report to a file of aType ("report.<aType>" in the test's
  // temporary folder) without dialogs.
  TOutcome PrintTo(const std::string& aType) {
    const std::string file = Path("report." + aType);
    report->SetDeviceType(aType);
    report->SetTextFileName(file);
    report->SetArchiveFileName(file);
    report->SetAllowPrintToArchive(true);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    TComponentPtr<TPageCounter> counter(new TPageCounter(nullptr));
    counter->report = report;
    counter->SetPublisher(report->GetPublisher());
    TOutcome outcome;
    try {
      report->PrintReport();
    } catch (const Exception& e) {
      outcome.error = e.Message();
    }
    counter->SetPublisher(nullptr);
    outcome.made = counter->made;
    outcome.final = counter->final;
    outcome.files = FolderNames();
    std::string pages;
    if (aType == "PDF" && std::filesystem::exists(file) && RunCommand("qpdf --show-npages '" + file + "'", pages) == 0)
      outcome.pdfPages = std::stoi(pages);
    std::filesystem::remove(file);
    return outcome;
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TWholeEngineDevice* device = nullptr;
};

// Each case is run to its end: the pages it gives, the last one marked, or
// the engine's error.
TEST_F(BoundedRun, APageThatPlacesNothingAndReadsNoRecordIsTheLast) {
  struct Case {
    const char* what;
    std::string layout;
    Integer rows;
    size_t pages;
    const char* error;  // nullptr: none
    Integer labelPage;  // the page showing Label1 (0: none)
  };
  const std::string detail = Band("ppDetailBand1", "TppDetailBand", 10000);
  const Case cases[] = {
      {"no bands of its own", Report("  AutoStop = False\n"), 0, 1, nullptr, 0},
      {"no bands of its own, a page limit of 50", Report("  AutoStop = False\n  PageLimit = 50\n"), 0, 50, nullptr,
       0},
      {"an empty detail band without data that does not stop", Report("  AutoStop = False\n", detail), 0, 1,
       nullptr, 0},
      {"an empty detail band reading 60 records, 28 a page",
       Report("  AutoStop = False\n  DataPipeline = plRows\n", detail), 60, 3, nullptr, 0},
      {"an empty first page before the detail",
       Report("", Band("ppTitleBand1", "TppTitleBand", 284300) +
                                            Band("ppDetailBand1", "TppDetailBand", 10000, kLabel)),
       0, 2, nullptr, 2},
      {"a static detail band taller than the page",
       Report("  AutoStop = False\n", Band("ppHeaderBand1", "TppHeaderBand", 10000) +
                                         Band("ppDetailBand1", "TppDetailBand", 300000)),
       0, 4, "Static height detail band cannot fit on page", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_THROW(Read(c.layout, c.rows));
    std::string error;
    try {
      Request();
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
    const std::vector<TReceivedPage>& pages = device->pages;
    ASSERT_EQ(pages.size(), c.pages);
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(testing::Message() << "page " << p + 1);
      EXPECT_EQ(pages[p].absolutePageNo, static_cast<Integer>(p) + 1);
      if (!c.error) {
        EXPECT_EQ(pages[p].lastPage, p + 1 == pages.size());
      }
      EXPECT_EQ(pages[p].Of("Label1").size(), static_cast<Integer>(p) + 1 == c.labelPage ? 1u : 0u);
    }
    EXPECT_FALSE(report->GetEngine()->GetGenerating());
  }
}

// A run ends when something can end it: its data, its own page limit or
// that of the report it prints in, a handler that stops or cancels it; a
// label sheet's band copies, a child report's pages and a memo running over
// many pages are progress, however alike their pages look. A run that must
// reach its last page while nothing can end it fails at once, naming the
// report and why, before any page reaches a file; so does a component that
// cannot place anything on an empty page. Every case prints to a file, which
// is there with every page after a valid run and is not there (nor anything
// else in the temporary folder) after an endless one.
TEST_F(BoundedRun, ARunEndsWhenSomethingCanEndItAndFailsAtOnceWhenNothingCan) {
  using subreportlayouts::Indent;
  using subreportlayouts::SubReport;
  // A main report without data that prints its detail once, holding a
  // subreport of aSettings over aPipeline whose child (aChildSettings)
  // prints a label each time. A child stretches its band; sections take the
  // pages after it.
  auto withSubReport = [&](const std::string& aSettings, const std::string& aPipeline,
                           const std::string& aChildSettings = "", const std::string& aMainSettings = "") {
    const bool sections = aSettings.find("pbSection") != std::string::npos;
    return Report(aMainSettings, kPageNoHeader + "  object ppDetailBand1: TppDetailBand\n" +
                                     (sections ? "" : "    PrintHeight = phDynamic\n") + "    mmHeight = 10000\n" +
                                     Indent(SubReport("Lines", aSettings + "mmHeight = 5000\nmmWidth = 190000\n",
                                                      aPipeline, subreportlayouts::DBText("Item", "plRows", "Item", 0),
                                                      "", aChildSettings),
                                            4) +
                                     "  end\n");
  };
  // Labels of 27 mm below a 10 mm header: 10 a page. Each of the rows prints
  // aCopies labels.
  auto labelSheet = [&](Integer aCopies, const std::string& aSettings = "") {
    return Report("  AutoStop = False\n  DataPipeline = plRows\n" + aSettings,
                  kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 27000,
                                       "    BandsPerRecord = " + std::to_string(aCopies) + "\n" + kItemText));
  };
  auto fuzzInput = [](const std::string& aName) {
    std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/fuzz/engine/" + aName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string repeating = "  AutoStop = False\n";
  const std::string twoPass = "  PassSetting = psTwoPass\n";
  const std::string nothingStops = " has AutoStop off, no data pipeline and no page limit, and no event handler is "
                                   "assigned that could stop the run";
  const std::string mainNeverEnds = "Report ppReport1 never ends: it" + nothingStops;
  const std::string childNeverEnds = "Report ppReport1 never ends: its child report ppLinesChild" + nothingStops;
  struct Case {
    std::string what;
    std::string layout;
    Integer rows;
    Integer pages;      // the document's pages (when no error)
    std::string error;  // "" : none; else a part of the message
    std::vector<const char*> devices;
    Integer made;  // pages laid out in all passes (0: not checked)
  };
  const std::vector<const char*> pdf{"PDF"};
  const std::vector<const char*> everyFile{"PDF", "TextFile", "ReportTextFile", "ArchiveFile"};
  auto valid = [&](const std::string& aWhat, const std::string& aLayout, Integer aRows, Integer aPages,
                   const std::vector<const char*>& aDevices = {"PDF"}, Integer aMade = 0) {
    return Case{aWhat, aLayout, aRows, aPages, "", aDevices, aMade};
  };
  auto endless = [&](const std::string& aWhat, const std::string& aLayout, const std::string& aError,
                     const std::vector<const char*>& aDevices = {"PDF"}) {
    return Case{aWhat, aLayout, 0, 0, aError, aDevices, 0};
  };
  std::vector<Case> cases = {
      // Valid runs, which print every page.
      valid("a label sheet of 300 copies of 3 rows", labelSheet(300), 3, 90, everyFile),
      valid("a label sheet of 6,000 copies of 3 rows, in two passes", labelSheet(6000, twoPass), 3, 1800,
            {"ArchiveFile"}, 3600),
      valid("a detail reading 900 records",
            Report(repeating + "  DataPipeline = plRows\n",
                   kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kItemText)),
            900, 34),
      valid("a detail over an empty pipeline",
            Report(repeating + "  DataPipeline = plRows\n",
                   kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kItemText)),
            0, 0),
      valid("AutoStop on without a pipeline",
            Report("", kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)), 0, 1),
      valid("a repeating detail that the page limit ends at 30",
            Report(repeating + "  PageLimit = 30\n",
                   kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel + kCount)),
            0, 30),
      valid("a repeating detail that the page limit ends at 30, in two passes",
            Report(repeating + twoPass + "  PageLimit = 30\n",
                   kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)),
            0, 30, pdf, 60),
      valid("a repeating child that the main report's page limit ends at 5",
            withSubReport("", "plMissing", "", "  PageLimit = 5\n"), 0, 5),
      valid("a repeating child in a band of fixed height, which prints one frame of it", [&] {
              std::string layout = withSubReport("", "plMissing");
              layout.erase(layout.find("    PrintHeight = phDynamic\n"), 28);
              return layout;
            }(),
            0, 1),
      valid("a child reading 900 records", withSubReport("", "plRows"), 900, 17),
      valid("sections reading 900 records", withSubReport("PrintBehavior = pbSection\n", "plRows"), 900, 57),
      valid("a memo of 2000 lines",
            Report("", Band("ppDetailBand1", "TppDetailBand", 10000, "    PrintHeight = phDynamic\n" + Memo(2000))),
            0, 29),
      valid("a report without bands of its own", Report(repeating), 0, 1),
      // Endless runs, which fail before any page is made.
      endless("a detail that prints again without data",
              Report(repeating, kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)),
              mainNeverEnds, everyFile),
      endless("a count that changes on every page",
              Report(repeating, kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel + kCount)),
              mainNeverEnds),
      endless("the same in two passes",
              Report(repeating + twoPass,
                     kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel + kCount)),
              mainNeverEnds),
      endless("an old layout, read with AutoStop off",
              std::string("object ppReport1: TppReport\n") + kPaper + "  Version = '4.0'\n" +
                  Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel + kCount) + "end\n",
              mainNeverEnds),
      endless("a data pipeline the layout names but the form has not",
              Report(repeating + "  DataPipeline = plMissing\n",
                     Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)),
              mainNeverEnds),
      endless("a child report that prints again without data, as a child", withSubReport("", "plMissing"),
              childNeverEnds),
      endless("a child report that prints again without data, as sections",
              withSubReport("PrintBehavior = pbSection\n", "plMissing"), childNeverEnds),
      endless("the kept fuzz input of an unknown pipeline", fuzzInput("timeout-unknown-pipeline-autostop-off.txt"),
              mainNeverEnds),
      endless("the kept fuzz input of a pipeline without data", fuzzInput("timeout-no-data-autostop-off.txt"),
              mainNeverEnds),
      endless("the kept fuzz input of a memo that fits no line", fuzzInput("timeout-memo-stop-position.txt"),
              "Memo1 cannot fit on page"),
  };
  // A child report with a page limit of its own prints its pages, as a
  // child and as sections.
  for (Integer limit : {15, 21, 22, 30})
    for (const char* behavior : {"", "PrintBehavior = pbSection\n"})
      cases.push_back(valid("a child with a page limit of " + std::to_string(limit) +
                                (*behavior ? " as sections" : " as a child"),
                            withSubReport(behavior, "plMissing", "PageLimit = " + std::to_string(limit) + "\n"), 0,
                            limit));

  for (const Case& c : cases) {
    for (const char* type : c.devices) {
      SCOPED_TRACE(c.what + " to " + type);
      ASSERT_NO_THROW(Read(c.layout, c.rows));
      const TOutcome outcome = PrintTo(type);
      if (c.error.empty()) {
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.final, c.pages);
        if (c.made) {
          EXPECT_EQ(outcome.made, c.made);
        }
        if (std::string(type) == "PDF" && c.pages > 0) {
          EXPECT_EQ(outcome.pdfPages, c.pages);
        }
        EXPECT_EQ(outcome.files, c.pages > 0 ? std::vector<std::string>{std::string("report.") + type}
                                             : std::vector<std::string>{});
      } else {
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.files, std::vector<std::string>{});
        if (c.error.find("never ends") != std::string::npos) {
          EXPECT_EQ(outcome.made, 0);
        }
      }
      EXPECT_FALSE(report->GetEngine()->GetGenerating());
      EXPECT_FALSE(report->GetProducing());
    }
  }
}

// A handler may stop or cancel a report after any number of pages alike;
// pages are made only as they are asked for, one at a time, as a preview
// asks for them.
TEST_F(BoundedRun, HandlersAndSinglePagesBoundARunThatNothingElseEnds) {
  const std::string layout =
      Report("  AutoStop = False\n", kPageNoHeader + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel));
  struct Case {
    const char* what;
    std::function<void(TppReport*)> startPage, endPage;  // the handlers of OnStartPage and OnEndPage
    size_t pages;
  };
  const Case cases[] = {
      {"a handler stops it on page 12",
       [](TppReport* aReport) {
         if (aReport->GetAbsolutePageNo() == 12) aReport->Stop();
       },
       nullptr, 12},
      {"a handler cancels it on page 12", nullptr,
       [](TppReport* aReport) {
         if (aReport->GetAbsolutePageNo() == 12) aReport->GetEngine()->SetCancelled(true);
       },
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_THROW(Read(layout));
    if (c.startPage) report->SetOnStartPage([this, &c](TObject*) { c.startPage(report); });
    if (c.endPage) report->SetOnEndPage([this, &c](TObject*) { c.endPage(report); });
    EXPECT_NO_THROW(Request());
    EXPECT_EQ(device->pages.size(), c.pages);
    EXPECT_FALSE(report->GetEngine()->GetGenerating());
  }
  // Page 40 alone, as a preview asks for it, and then page 41.
  ASSERT_NO_THROW(Read(layout));
  device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  for (Integer page : {40, 41}) {
    device->GetPageRequest()->SetPageSetting(psSinglePage);
    device->GetPageRequest()->SetPageRequested(page);
    ASSERT_NO_THROW(report->PrintToDevices());
    ASSERT_FALSE(device->pages.empty());
    EXPECT_EQ(device->pages.back().absolutePageNo, page);
    EXPECT_EQ(device->pages.back().Of("PageNo").at(0).text, std::to_string(page));
  }
}

// The report with no bands of its own printed to each file device: the job
// ends after its one page.
TEST_F(BoundedRun, AReportWithoutBandsPrintsOnePageToEveryDevice) {
  for (const char* type : {"PDF", "TextFile", "ReportTextFile", "ArchiveFile"}) {
    SCOPED_TRACE(type);
    Read(Report("  AutoStop = False\n"));
    const std::string file = Path(std::string(type) + ".out");
    report->SetDeviceType(type);
    report->SetTextFileName(file);
    report->SetArchiveFileName(file);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    Integer pages = 0;
    report->SetOnEndPage([&](TObject*) { ++pages; });
    ASSERT_NO_THROW(report->PrintReport());
    EXPECT_FALSE(report->GetProducing());
    EXPECT_EQ(pages, 1);
    if (std::string(type) == "PDF") {
      std::string info;
      ASSERT_EQ(RunPdfTool("info '" + file + "'", info), 0) << info;
      const size_t at = info.find("Pages:");
      ASSERT_NE(at, std::string::npos) << info;
      const std::string line = info.substr(at, info.find('\n', at) - at);
      EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), "1") << line;
    }
  }
}

// A count or size beyond the limit is refused where the layout is read, with
// the reader's error naming the property; the limit itself reads.
TEST_F(BoundedRun, StoredSizesAndCountsBeyondTheirLimitsAreRefused) {
  struct Case {
    const char* property;
    const char* setting;  // as the layout writes it, before its value
    Integer limit;
    Integer beyond;
  };
  const Case cases[] = {
      {"BandsPerRecord", "BandsPerRecord", kMaxStoredBandsPerRecord, 100000000},
      {"Columns", "Columns", kMaxStoredColumns, 2000000000},
      {"Copies", "PrinterSetup.Copies", kMaxStoredCopies, 2147483647},
      {"mmPaperWidth", "PrinterSetup.mmPaperWidth", kMaxStoredPaperLength, 2000000000},
      {"mmPaperHeight", "PrinterSetup.mmPaperHeight", kMaxStoredPaperLength, 2000000000},
      {"mmMarginTop", "PrinterSetup.mmMarginTop", kMaxStoredPaperLength, kMaxStoredPaperLength + 1},
  };
  // The detail band's setting in the band, the others in the report (after
  // the paper, which they override).
  auto layout = [](const Case& c, Integer aValue) {
    const std::string line = std::string(c.setting) + " = " + std::to_string(aValue) + "\n";
    if (std::string(c.property) == "BandsPerRecord")
      return Report("", Band("ppDetailBand1", "TppDetailBand", 10000, "    " + line));
    return Report("  " + line);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    ASSERT_NO_THROW(Read(layout(c, c.limit)));
    const std::string message = MessageOf<EReadError>([&] { Read(layout(c, c.beyond)); });
    EXPECT_TRUE(message.ends_with("Invalid property value " + std::to_string(c.beyond) + " for " + c.property))
        << message;
  }
}

}  // namespace
