// Layouts that would keep the engine busy for ever end in bounded work: a
// first page on which nothing is placed and no record is read ends the run
// as its last page (a report with no bands of its own prints one empty page,
// to any device), and pages that repeat the one before them without reading
// a record, the report's own or a child report's, end the run with an error
// naming the report; while pages that read records, a body that goes on
// over pages, a band that cannot fit, and runs a page limit or a handler
// bounds, go on as before; and sizes and counts beyond any real report are
// refused where the layout is read, naming the property.
#include <gtest/gtest.h>

#include <functional>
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
    for (Integer i = 0; i < aRows; ++i) rows.push_back({Variant("r" + std::to_string(i + 1))});
    TMemoryPipeline* pipeline = NewDataPipeline(owner, "plRows", {{"Item"}}, rows);
    report = ReadLayoutWithPipelines(aLayout, {pipeline});
  }

  const std::vector<TReceivedPage>& Request() {
    device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  // Request() to its end: the engine's error ("" when none). A run past
  // kRunaway pages is cancelled, so that a run that never ends fails.
  std::string RequestBounded() {
    const TNotifyEvent handler = report->GetOnEndPage();
    report->SetOnEndPage([this, handler](TObject* aSender) {
      if (handler) handler(aSender);
      if (report->GetAbsolutePageNo() >= kRunaway) report->GetEngine()->SetCancelled(true);
    });
    try {
      Request();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }
  static constexpr Integer kRunaway = 400;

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

// The detail band's label, and a memo of aLines lines (Line 1 ..).
const std::string kDetailLabel = "    object ppLabel1: TppLabel\n      UserName = 'Label1'\n      Caption = 'Again'\n"
                                 "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";
std::string Memo(Integer aLines) {
  std::string lines;
  for (Integer i = 1; i <= aLines; ++i) lines += "        'Line " + std::to_string(i) + "'\n";
  return "    object ppMemo1: TppMemo\n      UserName = 'Memo1'\n      Font.Name = 'Arial'\n      Font.Size = 10\n"
         "      Lines.Strings = (\n" + lines + "      )\n      Stretch = True\n      mmHeight = 5000\n"
         "      mmWidth = 100000\n    end\n";
}

// A report whose pages repeat the page before them and read no record ends
// with an error naming it, after a bounded number of pages: a detail band
// that prints again and again without data, and a subreport whose child
// report does so (AutoStop off, a pipeline it cannot read) below a main
// report that would end by itself, as a child and as sections. Pages that
// move on go on: records read, by the report or by a child report, a memo
// running over many pages; and runs a page limit, a Stop or a cancel from
// a handler bound end as those ask.
TEST_F(BoundedRun, PagesThatRepeatWithoutReadingARecordEndWithAnError) {
  using subreportlayouts::Indent;
  using subreportlayouts::SubReport;
  const std::string header = Band("ppHeaderBand1", "TppHeaderBand", 10000,
                                  "    object ppPageNo: TppSystemVariable\n      UserName = 'PageNo'\n"
                                  "      VarType = vtPageNo\n      mmHeight = 5000\n      mmWidth = 30000\n    end\n");
  // A main report without data that prints its detail once, holding a
  // subreport of aSettings over aPipeline whose child prints aContents.
  // (A child stretches its band; sections take the pages after it.)
  auto withSubReport = [&](const std::string& aSettings, const std::string& aPipeline) {
    const bool sections = aSettings.find("pbSection") != std::string::npos;
    return Report("", header + "  object ppDetailBand1: TppDetailBand\n" +
                          (sections ? "" : "    PrintHeight = phDynamic\n") + "    mmHeight = 10000\n" +
                          Indent(SubReport("Lines", aSettings + "mmHeight = 5000\nmmWidth = 190000\n", aPipeline,
                                           subreportlayouts::DBText("Item", "plRows", "Item", 0)),
                                 4) +
                          "  end\n");
  };
  struct Case {
    const char* what;
    std::string layout;
    Integer rows;
    std::function<void(TppReport*)> startPage, endPage;  // the handlers of OnStartPage and OnEndPage
    size_t pages;
    std::string error;  // "" : none
  };
  const std::string repeating = "  AutoStop = False\n";
  const std::string neverEnds =
      "Report ppReport1 never ends: 20 pages in a row repeat the one before them and read no record";
  const Case cases[] = {
      {"a detail that prints again without data",
       Report(repeating, header + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)),
       0, nullptr, nullptr, 20, neverEnds + " (it has AutoStop off and no data pipeline)"},
      {"a child report that prints again without data, as a child", withSubReport("", "plMissing"), 0, nullptr,
       nullptr, 20,
       neverEnds + " (ppLinesChild has AutoStop off and no data pipeline)"},
      {"a child report that prints again without data, as sections",
       withSubReport("PrintBehavior = pbSection\n", "plMissing"), 0, nullptr, nullptr, 20,
       neverEnds + " (ppLinesChild has AutoStop off and no data pipeline)"},
      {"a child report reading 900 records", withSubReport("", "plRows"), 900, nullptr, nullptr, 17, ""},
      {"sections reading 900 records", withSubReport("PrintBehavior = pbSection\n", "plRows"), 900, nullptr,
       nullptr, 57, ""},
      {"a detail reading 900 records",
       Report(repeating + "  DataPipeline = plRows\n",
              header + Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)),
       900, nullptr, nullptr, 34, ""},
      {"a memo of 2000 lines",
       Report("", Band("ppDetailBand1", "TppDetailBand", 10000, "    PrintHeight = phDynamic\n" + Memo(2000))), 0,
       nullptr, nullptr, 29, ""},
      {"a repeating detail that a page limit of 30 ends",
       Report(repeating + "  PageLimit = 30\n", Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)), 0,
       nullptr, nullptr, 30, ""},
      {"a repeating detail that a handler stops on page 12",
       Report(repeating, Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)), 0,
       [](TppReport* aReport) {
         if (aReport->GetAbsolutePageNo() == 12) aReport->Stop();
       },
       nullptr, 12, ""},
      {"a repeating detail that a handler cancels on page 12",
       Report(repeating, Band("ppDetailBand1", "TppDetailBand", 10000, kDetailLabel)), 0, nullptr,
       [](TppReport* aReport) {
         if (aReport->GetAbsolutePageNo() == 12) aReport->GetEngine()->SetCancelled(true);
       },
       12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_THROW(Read(c.layout, c.rows));
    if (c.startPage) report->SetOnStartPage([this, &c](TObject*) { c.startPage(report); });
    if (c.endPage) report->SetOnEndPage([this, &c](TObject*) { c.endPage(report); });
    const std::string error = RequestBounded();
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(device->pages.size(), c.pages);
    EXPECT_FALSE(report->GetEngine()->GetGenerating());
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
