// The page loop and page layout of the generation engine, driven through
// RequestPage with the pages collected from the page-ready callback: where
// the header, detail and footer bands land, a detail band continuing on the
// next page, page numbers and the page count shown by a regenerated page,
// which pages are drawn, and bands that can never fit ending the run with an
// error instead of generating pages forever; the report's part in a run (its
// events in order, the outline page, PageLimit, the report or a band freed
// by a handler mid-run) and an empty master pipeline under each no-data
// behaviour.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Streams.h"
#include "report/forms/ppForms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/report/ppEngine.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// Runs the common band generation once per call and then stops the data, as
// a detail band without a data pipeline does after its one record.
class TOneRecordBandEngine : public TCommonBandEngine {
 public:
  using TCommonBandEngine::TCommonBandEngine;
  void Generate() override {
    TCommonBandEngine::Generate();
    if (TppCustomEngine* engine = Band()->GetReport() ? Band()->GetReport()->GetEngine() : nullptr) engine->Stop();
  }
};

}  // namespace

class TEngineTestDetailBand : public TppDetailBand {
  FOLIAN_CLASS(TEngineTestDetailBand, TppDetailBand)

 public:
  explicit TEngineTestDetailBand(TComponent* aOwner) : TppDetailBand(aOwner) { SetPrintCount(1); }

 protected:
  std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType) override {
    return std::make_unique<TOneRecordBandEngine>(this);
  }
};

FOLIAN_IMPLEMENT_CLASS(TEngineTestDetailBand, TppDetailBand, nullptr)

namespace {

// What the report received for one hand-over of the page.
struct TDelivered {
  Integer absolutePageNo = 0;
  Integer absolutePageCount = 0;
  Integer pageNo = 0;
  Integer pageCount = 0;
  bool firstPage = false;
  bool lastPage = false;
  bool final = false;
  bool calculation = false;
  std::map<std::string, Integer> tops;  // component name -> top of its draw command
};

// A4 with quarter-inch margins.
const TTestPage kPage{210000, 297000, 6350, 6350, 6350, 6350};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetPrinterCanvasProvider(nullptr);
    fx.SetPage(kPage);
    engine = new TppEngine(nullptr);
    fx.report->SetEngine(engine);
    fx.engine = nullptr;  // replaced (and freed) by the report
    engine->Callbacks().ReportPageReady = [this](TppPage* aPage) { Deliver(aPage); };
  }

  void Deliver(TppPage* aPage) {
    TDelivered d;
    d.absolutePageNo = aPage->GetAbsolutePageNo();
    d.absolutePageCount = aPage->GetAbsolutePageCount();
    d.pageNo = aPage->GetPageNo();
    d.pageCount = aPage->GetPageCount();
    d.firstPage = aPage->GetFirstPage();
    d.lastPage = aPage->GetLastPage();
    d.final = aPage->GetFinal();
    d.calculation = aPage->GetCalculation();
    for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
      TppDrawCommand* command = aPage->DrawCommands(i);
      auto* component = dynamic_cast<TppComponent*>(command->GetClickComponent());
      if (component) d.tops[component->GetName()] = command->GetTop();
    }
    delivered.push_back(d);
    // Bounds every run: a loop that never ends fails instead of hanging.
    if (delivered.size() > 200) engine->SetCancelled(true);
  }

  // The hand-overs at page end (every page is handed over twice).
  std::vector<TDelivered> CompletedPages() const {
    std::vector<TDelivered> pages;
    for (size_t i = 1; i < delivered.size(); i += 2) pages.push_back(delivered[i]);
    return pages;
  }

  template <class B>
  B* Band(Integer aHeight, TppPrintHeightType aPrintHeight = phStatic) {
    B* band = fx.AddBand<B>();
    band->SetPrintHeight(aPrintHeight);
    band->SetmmHeight(aHeight);
    return band;
  }

  // A shape named aName at aTop in aBand.
  TppShape* Shape(TppBand* aBand, const std::string& aName, Integer aTop, Integer aHeight = 5000) {
    auto* shape = fx.AddComponent<TppShape>(aBand);
    shape->SetName(aName);
    shape->SetmmLeft(0);
    shape->SetmmWidth(10000);
    shape->SetmmTop(aTop);
    shape->SetmmHeight(aHeight);
    return shape;
  }

  void Request(TppPageSettingType aSetting = psAll, Integer aPage = 1) {
    TppPageRequest request;
    request.SetPageSetting(aSetting);
    request.SetPageRequested(aPage);
    engine->RequestPage(&request);
  }

  TGenerationFixture fx{kPage};
  TppEngine* engine = nullptr;
  std::vector<TDelivered> delivered;
};

// Header 22 mm, detail 50 mm, footer 15 mm on A4 with 6.35 mm margins: the
// header starts at the top margin, the detail right below it, the footer
// ends at the bottom margin (297000 - 6350 - 15000).
TEST_F(EngineTest, OnePageLaysHeaderDetailAndFooterOut) {
  Shape(Band<TppHeaderBand>(22000), "Header", 0);
  Shape(Band<TEngineTestDetailBand>(50000), "Detail", 0);
  Shape(Band<TppFooterBand>(15000), "Footer", 0);
  Request();

  ASSERT_EQ(delivered.size(), 2u);
  // At page start the empty page is handed over as a calculation page.
  EXPECT_TRUE(delivered[0].tops.empty());
  EXPECT_TRUE(delivered[0].calculation);
  const TDelivered& page = delivered[1];
  EXPECT_EQ(page.tops.at("Header"), 6350);
  EXPECT_EQ(page.tops.at("Detail"), 28350);
  EXPECT_EQ(page.tops.at("Footer"), 275650);
  EXPECT_EQ(page.absolutePageNo, 1);
  EXPECT_EQ(page.absolutePageCount, 1);
  EXPECT_TRUE(page.firstPage);
  EXPECT_TRUE(page.lastPage);
  EXPECT_TRUE(page.final);
  EXPECT_FALSE(page.calculation);
  EXPECT_TRUE(engine->GetPageCountKnown());
  EXPECT_FALSE(engine->GetGenerating());
}

// The same with the detail band's own band engine.
TEST_F(EngineTest, OnePageWithTheDetailBandsOwnEngine) {
  Shape(Band<TppHeaderBand>(22000), "Header", 0);
  Shape(Band<TppDetailBand>(50000), "Detail", 0);
  Shape(Band<TppFooterBand>(15000), "Footer", 0);
  Request();
  const auto pages = CompletedPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].tops.at("Header"), 6350);
  EXPECT_EQ(pages[0].tops.at("Detail"), 28350);
  EXPECT_EQ(pages[0].tops.at("Footer"), 275650);
  EXPECT_TRUE(pages[0].lastPage);
}

// On page 1 the title comes before the header; later pages start with the
// header only.
TEST_F(EngineTest, TitlePrintsAboveTheHeaderOnTheFirstPageOnly) {
  Shape(Band<TppTitleBand>(10000), "Title", 0);
  Shape(Band<TppHeaderBand>(20000), "Header", 0);
  TppBand* detail = Band<TEngineTestDetailBand>(310000, phDynamic);
  Shape(detail, "First", 0);
  Shape(detail, "Detail", 300000);
  Request();

  const auto pages = CompletedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].tops.at("Title"), 6350);
  EXPECT_EQ(pages[0].tops.at("Header"), 16350);
  EXPECT_EQ(pages[1].tops.count("Title"), 0u);
  EXPECT_EQ(pages[1].tops.at("Header"), 6350);
  EXPECT_EQ(pages[1].tops.at("Detail"), 26350);
}

// A detail band taller than a page: what does not fit moves to the top of
// the next page's body; the footer prints on both; pages are numbered and
// the final count shows on a page generated again later.
TEST_F(EngineTest, TallDetailContinuesAndTheCountIsKnownAfterwards) {
  Shape(Band<TppHeaderBand>(22000), "Header", 0);
  TppBand* detail = Band<TEngineTestDetailBand>(400000, phDynamic);
  Shape(detail, "Top", 0);
  Shape(detail, "Bottom", 380000);
  Shape(Band<TppFooterBand>(15000), "Footer", 0);
  Request();

  auto pages = CompletedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].tops.at("Top"), 28350);
  EXPECT_EQ(pages[0].tops.count("Bottom"), 0u);
  EXPECT_EQ(pages[1].tops.count("Top"), 0u);
  EXPECT_EQ(pages[1].tops.at("Bottom"), 28350);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].tops.at("Footer"), 275650);
    EXPECT_EQ(pages[i].absolutePageNo, i + 1);
    EXPECT_EQ(pages[i].pageNo, i + 1);
    // While generating in order the count is the highest page so far.
    EXPECT_EQ(pages[i].absolutePageCount, i + 1);
    EXPECT_EQ(pages[i].firstPage, i == 0);
    EXPECT_EQ(pages[i].lastPage, i == 1);
  }
  EXPECT_TRUE(engine->GetPageCountKnown());
  EXPECT_EQ(engine->GetAbsolutePageCount(), 2);

  // Page 1 asked for again shows the known count and the same layout.
  delivered.clear();
  Request(psSinglePage, 1);
  pages = CompletedPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].absolutePageNo, 1);
  EXPECT_EQ(pages[0].absolutePageCount, 2);
  EXPECT_EQ(pages[0].pageCount, 2);
  EXPECT_FALSE(pages[0].lastPage);
  EXPECT_FALSE(pages[0].calculation);
  EXPECT_EQ(pages[0].tops.at("Top"), 28350);
}

// Header and footer bands that must not print on the last page are taken
// off it; the rest of the page moves up by the header's height.
TEST_F(EngineTest, LastPageLeavesOutHeaderAndFooterThatAskForIt) {
  auto* header = Band<TppHeaderBand>(22000);
  Shape(header, "Header", 0);
  TppBand* detail = Band<TEngineTestDetailBand>(400000, phDynamic);
  Shape(detail, "Top", 0);
  Shape(detail, "Bottom", 380000);
  auto* footer = Band<TppFooterBand>(15000);
  Shape(footer, "Footer", 0);
  header->SetPrintOnLastPage(false);
  footer->SetPrintOnLastPage(false);
  Request();

  const auto pages = CompletedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].tops.at("Header"), 6350);
  EXPECT_EQ(pages[0].tops.at("Footer"), 275650);
  EXPECT_EQ(pages[1].tops.count("Header"), 0u);
  EXPECT_EQ(pages[1].tops.count("Footer"), 0u);
  EXPECT_EQ(pages[1].tops.at("Bottom"), 6350);
  EXPECT_EQ(engine->GetPage()->DrawCommandCount(), 1);
}

// Which pages a request draws, with nothing kept between requests.
TEST_F(EngineTest, RequestsDrawOnlyTheirPages) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  // Four pages.
  for (Integer i = 0; i < 4; ++i) Shape(detail, "Part" + std::to_string(i), i * 290000);
  struct Case {
    TppPageSettingType setting;
    Integer page;
    std::vector<bool> drawn;  // per generated page, in order
  };
  const Case cases[] = {
      {psAll, 1, {true, true, true, true}},
      {psFirstPage, 1, {true}},
      {psSinglePage, 3, {false, false, true}},
      {psSinglePage, 9, {false, false, false, true}},
      {psPageRange, 1, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << " page " << c.page);
    engine->Reset();
    if (c.page == 9) Request();  // the page count becomes known first
    delivered.clear();
    Request(c.setting, c.page);
    const auto pages = CompletedPages();
    ASSERT_EQ(pages.size(), c.drawn.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].absolutePageNo, static_cast<Integer>(i) + 1);
      EXPECT_EQ(!pages[i].calculation, c.drawn[i]) << "page " << i + 1;
    }
  }
}

// A last-page request before the page count is known, without a page-state
// cache: the pages are laid out up to the last one as calculation pages,
// then the last page comes again, drawn, and the request ends. The same
// when PageLimit makes an earlier page the last one.
TEST_F(EngineTest, LastPageRequestDrawsTheLastPageAndEnds) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  for (Integer i = 0; i < 4; ++i) Shape(detail, "Part" + std::to_string(i), i * 290000);
  for (Integer limit : {0, 3}) {
    SCOPED_TRACE(limit);
    fx.report->SetPageLimit(limit);
    engine->Reset();
    delivered.clear();
    Request(psLastPage, 1);
    const Integer last = limit ? limit : 4;
    const auto pages = CompletedPages();
    ASSERT_FALSE(pages.empty());
    ASSERT_LT(pages.size(), 20u) << "the request did not end";
    for (size_t i = 0; i + 1 < pages.size(); ++i) EXPECT_TRUE(pages[i].calculation) << "hand-over " << i;
    EXPECT_FALSE(pages.back().calculation);
    EXPECT_EQ(pages.back().absolutePageNo, last);
    EXPECT_TRUE(pages.back().lastPage);
    EXPECT_EQ(engine->GetAbsolutePageCount(), last);
  }
}

// Cutting the page count (the page-state cache was truncated): a count
// above 0 becomes the page count, 0 ends the run; either way the count is
// no longer known, so the pages after it are generated again.
TEST_F(EngineTest, SettingThePageCountForgetsTheKnownCount) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  for (Integer i = 0; i < 4; ++i) Shape(detail, "Part" + std::to_string(i), i * 290000);
  for (Integer count : {2, 0}) {
    SCOPED_TRACE(count);
    engine->Reset();
    Request();
    ASSERT_TRUE(engine->GetPageCountKnown());
    engine->SetPageCount(count);
    EXPECT_FALSE(engine->GetPageCountKnown());
    EXPECT_EQ(engine->GetAbsolutePageCount(), count);
    EXPECT_EQ(engine->GetPageCount(), count);
    EXPECT_EQ(engine->GetPage()->DrawCommandCount(), 0);
    EXPECT_EQ(engine->GetEngineState() & esInitialized, count ? esInitialized : 0);
    delivered.clear();
    Request();
    EXPECT_EQ(CompletedPages().size(), 4u);
    EXPECT_TRUE(engine->GetPageCountKnown());
    EXPECT_EQ(engine->GetAbsolutePageCount(), 4);
  }
}

// Bands that cannot fit on any page end the run with the report's error
// instead of producing empty pages for ever.
TEST_F(EngineTest, BandThatNeverFitsEndsTheRunWithAnError) {
  struct Case {
    const char* what;
    int kind;  // 0 static detail, 1 static header, 2 component in a dynamic detail
  };
  const Case cases[] = {
      {"a static detail band taller than the printable height", 0},
      {"a static header band taller than the printable height", 1},
      {"a component taller than a page", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Integer i = fx.report->GetBandCount() - 1; i >= 0; --i) fx.report->GetBand(i)->SetReport(nullptr);
    engine->Reset();
    delivered.clear();
    if (c.kind == 0) Band<TEngineTestDetailBand>(300000);
    if (c.kind == 1) {
      Band<TppHeaderBand>(300000);
      Band<TEngineTestDetailBand>(10000);
    }
    if (c.kind == 2) Shape(Band<TEngineTestDetailBand>(0, phDynamic), "Giant", 0, 400000);
    std::string message;
    try {
      Request();
    } catch (const EPrintError& e) {
      message = e.Message();
    }
    EXPECT_EQ(message.rfind("Cannot generate report.\n\n", 0), 0u) << message;
    EXPECT_NE(message.find("cannot fit on page"), std::string::npos) << message;
    EXPECT_LE(delivered.size(), 12u);
    EXPECT_FALSE(engine->GetGenerating());
  }
}

// A run that failed on a band that never fits leaves nothing behind: the
// next request fails the same way, with the band engine's own error.
TEST_F(EngineTest, FailedRunFailsTheSameWayAgain) {
  Band<TppDetailBand>(300000);
  // Pages come back through the page-state cache (here: nothing to restore).
  engine->Callbacks().RestorePage = [] {};
  std::vector<std::string> messages;
  for (int run = 0; run < 2; ++run) {
    try {
      Request();
    } catch (const EPrintError& e) {
      messages.push_back(e.Message());
    }
  }
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Cannot generate report.\n\nStatic height detail band cannot fit on page");
  EXPECT_EQ(messages[1], messages[0]);
}

// Layouts whose sections generate nothing after the page-top bands end
// after one page.
TEST_F(EngineTest, LayoutWithoutBodyBandsMakesOnePage) {
  const struct {
    const char* what;
    bool header, detail, footer;
  } cases[] = {
      {"header and footer only", true, false, true},
      {"no band at all", false, false, false},
      {"an empty detail band", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (Integer i = fx.report->GetBandCount() - 1; i >= 0; --i) fx.report->GetBand(i)->SetReport(nullptr);
    engine->Reset();
    delivered.clear();
    if (c.header) Shape(Band<TppHeaderBand>(10000), std::string("H") + (c.footer ? "1" : "2"), 0);
    if (c.detail) Band<TppDetailBand>(0, phDynamic);
    if (c.footer) Band<TppFooterBand>(10000);
    Request();
    const auto pages = CompletedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].lastPage);
    EXPECT_TRUE(engine->GetPageCountKnown());
  }
}

// The engine's page state goes into a 68-byte record and comes back: the
// state at the end of page 1 of a two-page run, restored after the run
// ended, stands where page 2 begins.
TEST_F(EngineTest, PageStateRecordRoundTrips) {
  EXPECT_EQ(engine->GetCacheRecordSize(), 68);
  TppBand* detail = Band<TEngineTestDetailBand>(400000, phDynamic);
  Shape(detail, "Top", 0);
  Shape(detail, "Bottom", 380000);
  TMemoryStream stream;
  engine->SetCacheStream(&stream);
  engine->SetCacheCount(1);
  struct Saved {
    bool dataEnded;
    Integer section, index, bands;
    Word engineState, printState;
  };
  std::vector<Saved> saved;
  engine->Callbacks().SavePage = [&] {
    engine->SaveToCache(engine->GetAbsolutePageNo());
    saved.push_back({engine->GetDataEnded(), engine->GetWalkSection(), engine->GetWalkBandIndex(),
                     engine->GetReportBandCount(), engine->GetEngineState(), engine->GetPrintState()});
  };
  Request();
  ASSERT_EQ(saved.size(), 3u);  // the run's start, pages 1 and 2
  EXPECT_EQ(stream.GetSize(), 3 * 68);
  for (Integer page : {1, 0}) {
    SCOPED_TRACE(page);
    engine->RestoreFromCache(page);
    const Saved& s = saved[page];
    EXPECT_EQ(engine->GetDataEnded(), s.dataEnded);
    EXPECT_EQ(engine->GetWalkSection(), s.section);
    EXPECT_EQ(engine->GetWalkBandIndex(), s.index);
    EXPECT_EQ(engine->GetReportBandCount(), s.bands);
    EXPECT_EQ(engine->GetPrintState(), s.printState);
    EXPECT_EQ(engine->GetEngineState() & ~esFirstPass, s.engineState & ~esFirstPass);
  }
  EXPECT_TRUE(saved[1].dataEnded);
  EXPECT_EQ(saved[1].section, psecDetail);
  EXPECT_FALSE(saved[0].dataEnded);
  EXPECT_EQ(saved[0].printState, bfTitle | bfGroupHeader);
  engine->SetCacheStream(nullptr);
}

// What the report may do from its end-of-page hook on page 2 of a four-page
// layout: cancel (the loop ends before the next page), reach the page limit
// (page 2 becomes the last page) or reset (ignored while generating).
TEST_F(EngineTest, EndOfPageHookCancelsLimitsOrResets) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  for (Integer i = 0; i < 4; ++i) Shape(detail, "Part" + std::to_string(i), i * 290000);
  enum Action { kCancel, kLimit, kReset };
  const struct {
    Action action;
    size_t pages;
    bool lastPage, countKnown;
  } cases[] = {
      {kCancel, 2, false, false},
      {kLimit, 2, true, true},
      {kReset, 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    engine->Reset();
    delivered.clear();
    engine->Callbacks().ReportEndPage = [&] {
      if (engine->GetAbsolutePageNo() != 2) return;
      if (c.action == kCancel) engine->SetCancelled(true);
      if (c.action == kLimit) engine->PageLimitReached();
      if (c.action == kReset) fx.report->Reset();
    };
    Request();
    const auto pages = CompletedPages();
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(pages.back().lastPage, c.lastPage);
    EXPECT_EQ(engine->GetPageCountKnown(), c.countKnown);
    EXPECT_FALSE(engine->GetGenerating());
  }
  // A cancelled run goes on with the next request.
  engine->Callbacks().ReportEndPage = nullptr;
  engine->Reset();
  engine->SetCancelled(true);
  delivered.clear();
  Request();
  EXPECT_EQ(CompletedPages().size(), 4u);
}

// A request that arrives while generating returns at once.
TEST_F(EngineTest, NestedRequestReturnsAtOnce) {
  Band<TEngineTestDetailBand>(10000);
  int nested = 0;
  engine->Callbacks().PageComplete = [&] {
    const size_t before = delivered.size();
    Request();
    nested += delivered.size() != before;
  };
  Request();
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(CompletedPages().size(), 1u);
}

// ---- the report's part in a run ------------------------------------------------------------------

// Records the report's and the engine's run events, and the two page
// handlers, in the order they come.
class TRunLog : public TppCommunicator {
 public:
  TRunLog() : TppCommunicator(nullptr) {
    SetEventSet(TppEventSet{evReportStart, evReportEnd, evEndFirstPass, evEndPage, evStartFirstPass, evStartPage,
                            evEndSecondPass, evStartSecondPass, evNoData, evEnginePageFinished,
                            evGenerationStart});
  }
  void EventNotify(TppCommunicator*, Integer aEventID, TraParamList*) override { Add(std::to_string(aEventID)); }
  void Add(const std::string& aEntry) { text += (text.empty() ? "" : " ") + aEntry; }
  std::string Take() { return std::exchange(text, std::string()); }
  std::string text;
};

// Two pages: pass start, generation start, report start before the first
// page start, each page start and end (handler before event), report end,
// pass end. A second request is a new page loop of the same run: the pass
// events do not come again.
TEST_F(EngineTest, ReportHearsTheRunInOrder) {
  TppBand* detail = Band<TEngineTestDetailBand>(400000, phDynamic);
  Shape(detail, "Top", 0);
  Shape(detail, "Bottom", 380000);
  TRunLog log;
  fx.report->AddEventNotify(&log);
  engine->AddEventNotify(&log);
  fx.report->SetOnStartPage(TNotifyEvent([&](TObject*) { log.Add("h21"); }));
  fx.report->SetOnEndPage(TNotifyEvent([&](TObject*) { log.Add("h17"); }));
  Request();
  EXPECT_EQ(log.Take(), "20 91 13 h21 21 h17 17 90 h21 21 h17 17 14 90 16");
  Request(psSinglePage, 2);
  EXPECT_EQ(log.Take(), "91 13 h21 21 h17 17 90 h21 21 h17 17 14 90");
  engine->RemoveEventNotify(&log);
  fx.report->RemoveEventNotify(&log);
}

// The first page loop of a run opens the data: event 134 from the engine,
// the report's BeforePrint broadcast (event 1), the master opened, event
// 135; later loops of the run do not repeat them. Resetting the engine ends
// the run and sends the report's pending AfterPrint (event 0) once.
TEST_F(EngineTest, RunOpensTheDataOnceAndItsResetEndsThePrint) {
  Shape(Band<TEngineTestDetailBand>(10000), "Row", 0);
  auto* pipeline = new TMemoryPipeline(fx.owner);
  pipeline->AddColumn("Name");
  pipeline->AddRow({Variant(std::string("Stove"))});
  fx.report->SetDataPipeline(pipeline);
  TRunLog log;
  log.SetEventSet(TppEventSet{evBeforePrint, evAfterPrint, evBeforeOpenDataPipelines, evAfterOpenDataPipelines,
                              evGenerationStart});
  fx.report->AddEventNotify(&log);
  engine->AddEventNotify(&log);
  pipeline->SetAfterOpen([&](TObject*) { log.Add("open"); });
  Request();
  EXPECT_EQ(log.Take(), "134 1 open 135 91");
  Request(psSinglePage, 1);
  EXPECT_EQ(log.Take(), "91");
  engine->Reset();
  engine->Reset();
  EXPECT_EQ(log.Take(), "0");
  Request();
  EXPECT_EQ(log.Take(), "134 1 135 91");
  engine->RemoveEventNotify(&log);
  fx.report->RemoveEventNotify(&log);
  fx.report->SetDataPipeline(nullptr);
}

// A report component records every page of a main report in its outline,
// after OnEndPage; a report printing as a subreport does not.
TEST_F(EngineTest, OutlinePageAfterTheEndOfEveryPage) {
  class TOutlineReport : public TppCustomReport {
   public:
    using TppCustomReport::TppCustomReport;
    void AddOutlinePage() override { log.push_back("outline " + std::to_string(GetAbsolutePageNo())); }
    std::vector<std::string> log;
  };
  for (bool subReport : {false, true}) {
    SCOPED_TRACE(subReport);
    auto* report = new TOutlineReport(fx.owner);
    report->SetOnEndPage(
        TNotifyEvent([&](TObject*) { report->log.push_back("end " + std::to_string(report->GetAbsolutePageNo())); }));
    auto* band = new TEngineTestDetailBand(fx.owner);
    band->SetPrintHeight(phDynamic);
    band->SetmmHeight(400000);
    band->SetReport(report);
    for (Integer top : {0, 380000}) {
      auto* shape = new TppShape(fx.owner);
      shape->SetBand(band);
      shape->SetmmTop(top);
      shape->SetmmHeight(5000);
    }
    report->SetPrintingAsSubReport(subReport);
    TppPageRequest request;
    static_cast<TppEngine*>(report->GetEngine())->RequestPage(&request);
    const std::vector<std::string> expected =
        subReport ? std::vector<std::string>{"end 1", "end 2"}
                  : std::vector<std::string>{"end 1", "outline 1", "end 2", "outline 2"};
    EXPECT_EQ(report->log, expected);
    report->Free();
    band->Free();
  }
}

// PageLimit 3 on a four-page layout: OnEndPage for pages 1 to 3, and page 3
// is the last one; 0 is no limit.
TEST_F(EngineTest, PageLimitEndsTheRunAfterItsPage) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  for (Integer i = 0; i < 4; ++i) Shape(detail, "Part" + std::to_string(i), i * 290000);
  Shape(Band<TppFooterBand>(10000), "Foot", 0);
  Shape(Band<TppSummaryBand>(10000), "Sum", 0);
  const struct {
    Integer limit;
    std::vector<Integer> endPages;
  } cases[] = {{3, {1, 2, 3}}, {0, {1, 2, 3, 4}}, {1, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    fx.report->SetPageLimit(c.limit);
    delivered.clear();
    std::vector<Integer> endPages;
    fx.report->SetOnEndPage(TNotifyEvent([&](TObject*) { endPages.push_back(engine->GetAbsolutePageNo()); }));
    Request();
    EXPECT_EQ(endPages, c.endPages);
    const auto pages = CompletedPages();
    ASSERT_EQ(pages.size(), c.endPages.size());
    EXPECT_TRUE(pages.back().lastPage);
    // The limit page still prints its footer; the summary only ends a
    // report whose data ran out.
    for (const auto& page : pages) EXPECT_EQ(page.tops.count("Foot"), 1u) << page.absolutePageNo;
    EXPECT_EQ(pages.back().tops.count("Sum"), c.limit == 0 ? 1u : 0u);
  }
}

// A handler that frees the report in the middle of a run: the report stays
// until the request has unwound, no further page is made, and then it goes.
TEST_F(EngineTest, ReportFreedByAHandlerGoesWhenTheRunHasUnwound) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  Shape(detail, "Part", 0);
  struct TWatcher : TppCommunicator {
    TWatcher() : TppCommunicator(nullptr) {}
    void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override {
      if (aOperation == noRemove) gone = true;
      TppCommunicator::Notify(aCommunicator, aOperation);
    }
    bool gone = false;
  } watcher;
  watcher.AddNotify(fx.report);
  for (const char* when : {"start page", "end page"}) {
    SCOPED_TRACE(when);
    bool goneInHandler = true;
    TNotifyEvent freeIt([&](TObject*) {
      if (engine->GetAbsolutePageNo() != 1) return;
      fx.report->Free();
      goneInHandler = watcher.gone;
    });
    if (std::string(when) == "start page") fx.report->SetOnStartPage(freeIt);
    else fx.report->SetOnEndPage(freeIt);
    ASSERT_FALSE(watcher.gone) << "the report of this case is already gone";
    Request();
    EXPECT_FALSE(goneInHandler);
    EXPECT_TRUE(watcher.gone);
    EXPECT_LE(CompletedPages().size(), 1u);
    // The fixture must not free it again; a new report for the next case.
    fx.report = new TppCustomReport(fx.owner);
    engine = new TppEngine(nullptr);
    fx.report->SetEngine(engine);
    engine->Callbacks().ReportPageReady = [this](TppPage* aPage) { Deliver(aPage); };
    detail->SetReport(fx.report);
    watcher.gone = false;
    watcher.AddNotify(fx.report);
    delivered.clear();
  }
  watcher.RemoveNotify(fx.report);
}

// A band a handler takes out of the report during the run (at the start of
// page 2) is not generated again, also when it is freed.
TEST_F(EngineTest, BandLeavingTheReportMidRunIsDropped) {
  TppBand* detail = Band<TEngineTestDetailBand>(880000, phDynamic);
  Shape(detail, "Part0", 0);
  Shape(detail, "Part1", 290000);
  for (bool freeIt : {false, true}) {
    SCOPED_TRACE(freeIt);
    engine->Reset();
    delivered.clear();
    TppBand* footer = Band<TppFooterBand>(10000);
    const std::string foot = freeIt ? "FootFreed" : "FootRemoved";
    Shape(footer, foot, 0);
    fx.report->SetOnStartPage(TNotifyEvent([&](TObject*) {
      if (engine->GetAbsolutePageNo() != 2 || !footer) return;
      if (freeIt) footer->Free();
      else footer->SetReport(nullptr);
      footer = nullptr;
    }));
    Request();
    const auto pages = CompletedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].tops.count(foot), 1u);
    EXPECT_EQ(pages[1].tops.count(foot), 0u);
  }
}

// A detail band that prints several instances a call ends every page on an
// instance that did not fit; the page still holds content, so a long run is
// no band that never fits.
TEST_F(EngineTest, DetailRepeatingOverManyPagesIsNoStuckBand) {
  TppBand* detail = Band<TppDetailBand>(10000);
  Shape(detail, "Row", 0);
  fx.report->SetAutoStop(false);
  fx.report->SetPageLimit(7);
  try {
    Request();
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(CompletedPages().size(), 7u);
}

// ---- no data ---------------------------------------------------------------------------------------

class TCountingNoDataDialog : public TppCustomNoDataDialog {
  FOLIAN_CLASS(TCountingNoDataDialog, TppCustomNoDataDialog)

 public:
  explicit TCountingNoDataDialog(TComponent* aOwner) : TppCustomNoDataDialog(aOwner) {}
  TModalResult ShowModal() override {
    ++shown;
    return mrOk;
  }
  static inline int shown = 0;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TCountingNoDataDialog, TppCustomNoDataDialog, nullptr)

namespace {

// A master pipeline that opens without records: with ndBlankPage nothing is
// generated; with ndBlankReport the page bands print and, with
// ndMessageOnPage, the page carries the message centred in the printable
// width. OnNoData always hears of it; the dialog shows when asked for.
TEST_F(EngineTest, EmptyMasterFollowsTheNoDataBehaviors) {
  using S = TppNoDataBehaviors;
  ppRegisterForm(TppCustomNoDataDialog::StaticClass(), TCountingNoDataDialog::StaticClass());
  const struct {
    const char* what;
    S behaviors;
    bool rows;
    size_t pages;
    int noData, dialogs;
    bool message;
  } cases[] = {
      {"blank page", S{ndBlankPage}, false, 0, 1, 0, false},
      {"blank page, dialog", S{ndBlankPage, ndMessageDialog}, false, 0, 1, 1, false},
      {"blank report", S{ndBlankReport}, false, 1, 1, 0, false},
      {"blank report, message", S{ndBlankReport, ndMessageOnPage}, false, 1, 1, 0, true},
      {"data", S{ndBlankReport, ndMessageOnPage}, true, 1, 0, 0, false},
  };
  Shape(Band<TppHeaderBand>(10000), "Head", 0);
  Band<TEngineTestDetailBand>(10000);
  Shape(Band<TppFooterBand>(10000), "Foot", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* pipeline = new TMemoryPipeline(fx.owner);
    pipeline->AddColumn("Name");
    if (c.rows) pipeline->AddRow({Variant(std::string("Stove"))});
    fx.report->SetDataPipeline(pipeline);
    fx.report->SetNoDataBehaviors(S{ndBlankPage});
    fx.report->SetNoDataBehaviors(c.behaviors);
    int noData = 0;
    fx.report->SetOnNoData(TppNoDataEvent([&](TObject*, TObject* aDialog, bool& aShow, TObject*, bool&) {
      ++noData;
      EXPECT_TRUE(aShow);
      EXPECT_EQ(aDialog != nullptr, c.behaviors.Contains(ndMessageDialog));
    }));
    TCountingNoDataDialog::shown = 0;
    delivered.clear();
    std::string message;
    Integer messageLeft = -1;
    engine->Callbacks().ReportPageReady = [&](TppPage* aPage) {
      Deliver(aPage);
      for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
        if (auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i))) {
          message = text->GetText() + " " + text->GetFont()->GetName() + " " +
                    std::to_string(text->GetFont()->GetSize());
          messageLeft = text->GetLeft();
        }
    };
    Request();
    EXPECT_EQ(CompletedPages().size(), c.pages);
    EXPECT_EQ(noData, c.noData);
    EXPECT_EQ(TCountingNoDataDialog::shown, c.dialogs);
    EXPECT_EQ(message, c.message ? "No Data Found Arial 12" : "");
    // 110 screen pixels at 96 dpi are 29104 thousandths; printable width 197300.
    if (c.message) {
      EXPECT_EQ(messageLeft, (197300 - 29104) / 2);
    }
    if (!c.rows && c.behaviors.Contains(ndBlankPage)) {
      EXPECT_EQ(engine->GetAbsolutePageCount(), 0);
    }
    fx.report->SetDataPipeline(nullptr);
    pipeline->Free();
  }
  ppUnRegisterForm(TppCustomNoDataDialog::StaticClass());
}

// ndBlankReport with an empty master and a detail band that would repeat
// while there are records: the detail prints once and the report ends.
TEST_F(EngineTest, EmptyMasterPrintsTheDetailOnce) {
  Shape(Band<TppDetailBand>(10000), "Row", 0);
  auto* pipeline = new TMemoryPipeline(fx.owner);
  pipeline->AddColumn("Name");
  fx.report->SetDataPipeline(pipeline);
  fx.report->SetNoDataBehaviors(TppNoDataBehaviors{ndBlankReport});
  fx.report->SetPageLimit(3);  // bounds the run should the detail repeat
  Request();
  const auto pages = CompletedPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].tops.count("Row"), 1u);
  EXPECT_TRUE(pages[0].lastPage);
  fx.report->SetDataPipeline(nullptr);
}

}  // namespace
