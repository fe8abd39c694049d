// The detail band's band engine: which engine a band gets, the print
// buckets and the z-order of the draw commands, overflow of a stretching
// component onto the next page, the detail band's page-state record through
// the engine, the band events, the print modes, records per band, the
// automatic stop and the static band that never fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "report/generation/core/ppBandEngine.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppHorizontalBandEngine.h"
#include "report/generation/core/ppStrtch.h"
#include "report/generation/report/ppEngine.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// The order in which components generate, by tag.
std::vector<Integer>* generationLog = nullptr;

// A fixed-height component: in a static band it always prints; in a dynamic
// band it prints when its bottom fits above PageBottom. Its draw command
// carries its tag and the top it printed at.
class TFixedPiece : public TppComponent {
 public:
  explicit TFixedPiece(TComponent* aOwner) : TppComponent(aOwner) { SetDrawCommandClass(TppDrawText::StaticClass()); }

  void GenerateOnPage() override {
    if (generationLog) generationLog->push_back(GetTag());
    auto* band = dynamic_cast<TppCustomBand*>(GetBand());
    // Like the controls: drawn again while the band continues an overflow.
    if (GetReprintOnOverFlow() && band->GetOverFlow()) EnableDrawing();
    const Integer top = band->GetPrintRect().Top + GetmmTop();
    const bool fits = band->GetPrintHeight() == phStatic || top + GetmmHeight() <= band->GetPageBottom();
    SetGenerationComplete(fits);
    SetSpaceUsed(fits ? GetmmHeight() : 0);
    SetPrintRect(TRect{0, top, 0, top + (fits ? GetmmHeight() : 0)});
  }

  void PropertiesToDrawCommand(TppDrawCommand* aCommand) override {
    TppComponent::PropertiesToDrawCommand(aCommand);
    aCommand->SetTop(GetPrintRect().Top);
    aCommand->SetTag(GetTag());
  }
};

// The stretching piece, its generation logged.
class TStretchPiece : public TStretchingPiece {
 public:
  using TStretchingPiece::TStretchingPiece;
  void GenerateOnPage() override {
    if (generationLog) generationLog->push_back(GetTag());
    TStretchingPiece::GenerateOnPage();
  }
};

// Counts the engine's traversal events, record steps and stops.
class TCountingEngine : public TTestEngine {
 public:
  using TTestEngine::TTestEngine;
  void Stop() override { ++stops; }
  void AfterTraversal() override { ++traversals; }
  void NextRecord() override { ++records; }
  int stops = 0;
  int traversals = 0;
  int records = 0;
};

// Turns the report's automatic stop off (a report with a pipeline does not
// stop after its first detail instance).
void TurnAutoStopOff(TppCustomReport* aReport, TComponent* aOwner) {
  aReport->SetDataPipeline(new TMemoryPipeline(aOwner));
}

class BandEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = new TCountingEngine(nullptr);
    f.report->SetEngine(engine);
    f.engine = engine;
    f.engine->pageBottom = 287000;
  }

  TppDetailBand* Detail(Integer aHeight = 10000) {
    auto* band = f.AddBand<TppDetailBand>();
    band->SetmmHeight(aHeight);
    return band;
  }
  template <class C = TFixedPiece>
  C* Piece(TppBand* aBand, Integer aTop, Integer aHeight, Integer aTag = 0) {
    C* c = f.AddComponent<C>(aBand);
    c->SetmmTop(aTop);
    c->SetmmHeight(aHeight);
    c->SetTag(aTag);
    return c;
  }
  void StartRun() {
    f.StartRun();
    f.engine->IncludePrintState(bfDetail);
  }
  void NewPage(Integer aPageNo, Integer aTop = 10000) { f.NewPage(aPageNo, aTop); }
  // The page's draw commands as (tag, top).
  std::vector<std::pair<Integer, Integer>> Drawn() const {
    std::vector<std::pair<Integer, Integer>> out;
    TppPage* page = f.engine->GetPage();
    for (Integer i = 0; i < page->DrawCommandCount(); ++i)
      out.emplace_back(page->DrawCommands(i)->GetTag(), page->DrawCommands(i)->GetTop());
    return out;
  }
  Integer PrintTop() const { return f.engine->GetPrintPosRect().Top; }
  static TppBandEngine* EngineOf(TppDetailBand* aBand) { return dynamic_cast<TppBandEngine*>(aBand->GetBandEngine()); }

  TGenerationFixture f;
  TCountingEngine* engine = nullptr;
};

// ---- which engine -----------------------------------------------------------------------------

TEST_F(BandEngineTest, TheBandGetsTheVerticalEngineExceptLeftToRightInColumns) {
  const struct {
    Integer columns;
    TppColumnTraversalType traversal;
    bool vertical;
  } cases[] = {
      {1, ctTopToBottom, true},
      {1, ctLeftToRight, true},  // one column: left to right counts as top to bottom
      {2, ctTopToBottom, true},
      {2, ctLeftToRight, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, traversal " << c.traversal);
    TGenerationFixture g;
    auto* band = g.AddBand<TppDetailBand>();
    g.report->SetColumns(c.columns);
    band->SetColumnTraversal(c.traversal);
    band->ResetGenerationState();
    EXPECT_EQ(dynamic_cast<TppVerticalBandEngine*>(band->GetBandEngine()) != nullptr, c.vertical);
    EXPECT_EQ(dynamic_cast<TppHorizontalBandEngine*>(band->GetBandEngine()) != nullptr, !c.vertical);
  }
}

// Counts its per-run resets.
class TResetCountingPiece : public TFixedPiece {
 public:
  using TFixedPiece::TFixedPiece;
  void ResetGenerationState() override {
    TFixedPiece::ResetGenerationState();
    ++resets;
  }
  int resets = 0;
};

// A new run gives the band a new engine, which resets each component once
// (a reset is an event that variables act on).
TEST_F(BandEngineTest, EachRunResetsTheComponentsOnce) {
  auto* band = Detail();
  auto* piece = f.AddComponent<TResetCountingPiece>(band);
  for (int run = 1; run <= 2; ++run) {
    band->ResetGenerationState();
    EXPECT_EQ(piece->resets, run);
  }
}

TEST_F(BandEngineTest, OnlyADetailBandCanBeGivenToADetailEngine) {
  auto* title = f.AddBand<TppTitleBand>();
  try {
    TppVerticalBandEngine engine(title);
    FAIL() << "no error";
  } catch (const EFolianError& e) {
    EXPECT_EQ(e.Message(), "TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  }
  auto* detail = Detail();
  TppVerticalBandEngine engine(detail);
  EXPECT_EQ(engine.GetBand(), detail);
  EXPECT_TRUE(engine.IsDetailEngine());
}

// ---- buckets and z-order ------------------------------------------------------------------------

// Buckets generate in the order static, stretching, stretch-with-parent,
// bottom-anchored; a component shifting relative to another joins none; the
// draw commands follow band order (the z-order).
TEST_F(BandEngineTest, BucketsGenerateInTheirOrderAndDrawInBandOrder) {
  auto* band = Detail(40000);
  band->SetPrintHeight(phDynamic);
  auto* stretch = Piece<TStretchPiece>(band, 0, 5000, 1);
  stretch->remaining = 5000;
  auto* withParent = Piece(band, 6000, 2000, 2);
  withParent->SetStretchWithParent(true);
  auto* atFoot = Piece(band, 30000, 2000, 3);
  atFoot->SetAnchors(TppAnchors{atLeft, atBottom});
  Piece(band, 10000, 2000, 4);
  auto* follower = Piece<TStretchPiece>(band, 20000, 2000, 5);
  follower->SetShiftRelativeTo(stretch);
  StartRun();

  TppBandEngine* e = EngineOf(band);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetBucketCount(), 4);
  const std::pair<const char*, TppComponent*> buckets[] = {
      {"1", band->GetObject(3)}, {"2", stretch}, {"3", withParent}, {"4", atFoot}};
  for (Integer b = 0; b < 4; ++b) {
    EXPECT_EQ(e->GetBucketKey(b), buckets[b].first);
    ASSERT_EQ(e->GetBucketObjectCount(b), 1);
    EXPECT_EQ(e->GetBucketObject(b, 0), buckets[b].second);
  }

  std::vector<Integer> log;
  generationLog = &log;
  NewPage(1);
  band->Generate();
  generationLog = nullptr;
  EXPECT_EQ(log, (std::vector<Integer>{4, 1, 2, 3}));
  std::vector<Integer> tags;
  for (const auto& [tag, top] : Drawn()) tags.push_back(tag);
  EXPECT_EQ(tags, (std::vector<Integer>{1, 2, 3, 4}));
}

// ---- overflow and the page-state record -----------------------------------------------------------

// A stretching component taller than the room overflows: the instance ends
// the page; on the next page it continues at the band's top, the static
// components generate again (the one that reprints on overflow is drawn
// again), and the instance completes there.
TEST_F(BandEngineTest, AStretchingComponentOverflowsOntoTheNextPage) {
  auto* band = Detail(20000);
  band->SetPrintHeight(phDynamic);
  Piece(band, 0, 5000, 1)->SetReprintOnOverFlow(true);
  Piece(band, 0, 3000, 3);
  auto* stretch = Piece<TStretchPiece>(band, 5000, 1000, 2);
  stretch->remaining = 150000;
  f.engine->pageBottom = 100000;
  StartRun();

  NewPage(1);
  band->Generate();
  EXPECT_TRUE(band->GetOverFlow());
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_FALSE(band->GetPartialGeneration());
  EXPECT_EQ(band->GetCurrentBucket(), 1);
  EXPECT_EQ(band->GetCurrentObjectIndex(), 0);
  EXPECT_EQ(Drawn(), (std::vector<std::pair<Integer, Integer>>{{1, 10000}, {3, 10000}, {2, 15000}}));
  EXPECT_EQ(PrintTop(), 100000);
  EXPECT_EQ(engine->stops, 0) << "an overflowing instance does not stop the report";

  NewPage(2);
  band->Generate();
  EXPECT_FALSE(band->GetOverFlow());
  EXPECT_EQ(Drawn(), (std::vector<std::pair<Integer, Integer>>{{1, 10000}, {2, 10000}}));
  EXPECT_EQ(PrintTop(), 10000 + 65000);
  EXPECT_TRUE(band->GetGenerationComplete());
  EXPECT_EQ(engine->stops, 1);
}

// The 24-byte record written after the overflow page lets a new run
// continue that instance exactly as the uninterrupted run did.
TEST_F(BandEngineTest, TheDetailRecordCarriesTheOverflowIntoANewRun) {
  auto* band = Detail(20000);
  band->SetPrintHeight(phDynamic);
  band->SetBandsPerRecord(3);
  Piece(band, 0, 5000, 1);
  auto* stretch = Piece<TStretchPiece>(band, 5000, 1000, 2);
  stretch->remaining = 150000;
  f.engine->pageBottom = 100000;
  StartRun();
  NewPage(1);
  band->Generate();
  ASSERT_EQ(band->GetCacheRecordSize(), TppDetailBand::DetailRecordSize);
  TppCacheRecord record(TppDetailBand::DetailRecordSize);
  band->WritePageRecord(record);
  EXPECT_EQ(record.GetInteger(0), 1);    // resume bucket
  EXPECT_EQ(record.GetInteger(4), 0);    // resume object
  EXPECT_TRUE(record.GetBoolean(8));     // overflow
  EXPECT_FALSE(record.GetBoolean(9));    // not cut
  EXPECT_EQ(record.GetInteger(12), 20000);
  EXPECT_EQ(record.GetInteger(20), 1);   // copies of the record printed

  NewPage(2);
  band->Generate();
  const auto uninterrupted = Drawn();
  const Integer uninterruptedTop = PrintTop();

  // A new run from the record: the stretch is put back where it stood.
  stretch->remaining = 65000;
  stretch->continuing = true;
  stretch->EnableDrawing();
  StartRun();
  band->ReadPageRecord(record);
  EXPECT_TRUE(band->GetOverFlow());
  EXPECT_EQ(band->GetBandsPerRecordCount(), 1);
  NewPage(2);
  band->Generate();
  EXPECT_EQ(Drawn(), uninterrupted);
  EXPECT_EQ(PrintTop(), uninterruptedTop);
}

// A component freed between two pages of an overflowing instance leaves the
// engine's buckets: the next page neither generates nor draws it.
TEST_F(BandEngineTest, AComponentFreedDuringTheRunLeavesTheBuckets) {
  auto* band = Detail(20000);
  band->SetPrintHeight(phDynamic);
  auto* gone = Piece(band, 0, 5000, 1);
  gone->SetReprintOnOverFlow(true);
  auto* stretch = Piece<TStretchPiece>(band, 5000, 1000, 2);
  stretch->remaining = 150000;
  f.engine->pageBottom = 100000;
  StartRun();
  NewPage(1);
  band->Generate();
  ASSERT_EQ(EngineOf(band)->GetBucketObjectCount(0), 1);

  gone->Free();
  EXPECT_EQ(EngineOf(band)->GetBucketObjectCount(0), 0);
  NewPage(2);
  band->Generate();
  EXPECT_EQ(Drawn(), (std::vector<std::pair<Integer, Integer>>{{2, 10000}}));
}

// ---- band events ---------------------------------------------------------------------------------

TEST_F(BandEngineTest, TheBandEventsAreTheEnginesCallbacks) {
  auto* band = Detail(20000);
  Piece(band, 0, 5000);
  std::vector<std::string> log;
  band->SetBeforePrint(TNotifyEvent([&](TObject*) { log.push_back("BeforePrint"); }));
  band->SetBeforeGenerate(TNotifyEvent([&](TObject*) { log.push_back("BeforeGenerate"); }));
  band->SetAfterGenerate(TNotifyEvent([&](TObject*) { log.push_back("AfterGenerate"); }));
  band->SetAfterPrint(TNotifyEvent([&](TObject*) { log.push_back("AfterPrint"); }));
  StartRun();

  NewPage(1);
  band->Generate();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforePrint", "BeforeGenerate", "AfterGenerate", "AfterPrint"}));
  EXPECT_TRUE(f.engine->GetContentPrinted());

  // No room: the instance is not generated and has not printed.
  log.clear();
  StartRun();
  NewPage(2, 280000);
  band->Generate();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforePrint"}));
  EXPECT_TRUE(band->GetOutOfSpace());
}

// ---- the detail rules ------------------------------------------------------------------------------

TEST_F(BandEngineTest, PrintModesRecordsPerBandAndAutoStop) {
  // The band is 10 mm high; the page leaves room for 9 instances.
  const struct {
    const char* what;
    bool visible;
    bool autoStop;
    Integer printCount;
    Integer bandsPerRecord;
    Integer count;
    bool outOfSpace;
    bool complete;
    int stops;
    int traversals;
    int records;  // record steps
    Integer bandsPerRecordCount;
    Integer printTop;
  } cases[] = {
      {"invisible: the data still moves on", false, true, 0, 1, 0, false, true, 0, 1, 1, 1, 10000},
      {"AutoStop: one instance", true, true, 0, 1, 1, false, true, 1, 1, 1, 1, 20000},
      {"AutoStop off: the page fills", true, false, 0, 1, 9, true, false, 0, 9, 9, 1, 100000},
      {"PrintCount 5 ends the page", true, false, 5, 1, 5, true, false, 0, 5, 5, 1, 60000},
      {"two bands a record, 3 printed", true, false, 3, 2, 3, true, false, 0, 3, 1, 2, 40000},
      {"two bands a record, 4 printed", true, false, 4, 2, 4, true, false, 0, 4, 2, 1, 50000},
      {"three bands a record, 7 printed", true, false, 7, 3, 7, true, false, 0, 7, 2, 2, 80000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture g;
    auto* counting = new TCountingEngine(nullptr);
    g.report->SetEngine(counting);
    g.engine = counting;
    counting->pageBottom = 105000;
    if (!c.autoStop) TurnAutoStopOff(g.report, g.owner);
    auto* band = g.AddBand<TppDetailBand>();
    band->SetmmHeight(10000);
    g.AddComponent<TFixedPiece>(band)->SetmmHeight(10000);
    band->SetVisible(c.visible);
    band->SetPrintCount(c.printCount);
    band->SetBandsPerRecord(c.bandsPerRecord);
    band->ResetGenerationState();
    band->SetDrawPage(true);
    counting->SetGenerating(true);
    counting->IncludePrintState(bfDetail);
    counting->SetAbsolutePageNo(1);
    counting->SetPrintPosition(10000, 10000, 200000, 10000);

    band->Generate();
    EXPECT_EQ(band->GetCount(), c.count);
    EXPECT_EQ(band->GetOutOfSpace(), c.outOfSpace);
    EXPECT_EQ(band->GetGenerationComplete(), c.complete);
    EXPECT_EQ(counting->stops, c.stops);
    EXPECT_EQ(counting->traversals, c.traversals);
    EXPECT_EQ(counting->records, c.records);
    EXPECT_EQ(band->GetBandsPerRecordCount(), c.bandsPerRecordCount);
    EXPECT_EQ(counting->GetPrintPosRect().Top, c.printTop);
    EXPECT_EQ(counting->GetPage()->DrawCommandCount(), c.count);
    EXPECT_FALSE(band->GetGenerating());
  }
}

// An engine whose record steps end the data, or break a group, at a given step.
class TSteppingEngine : public TCountingEngine {
 public:
  using TCountingEngine::TCountingEngine;
  void NextRecord() override {
    ++records;
    if (records == endAt) dataEnded = true;
    if (records == breakAt) IncludePrintState(bfGroupFooter);
  }
  bool GetDataEnded() const override { return dataEnded; }
  int endAt = 0;
  int breakAt = 0;
  bool dataEnded = false;
};

// The band stops after the record step that ends the data or makes the
// group footers due; a record's further copies wait for its last one.
TEST_F(BandEngineTest, TheRecordStepThatEndsTheDataOrBreaksAGroupCompletesTheBand) {
  const struct {
    const char* what;
    int endAt;
    int breakAt;
    Integer bandsPerRecord;
    Integer count;
  } cases[] = {
      {"the data ends at the third record", 3, 0, 1, 3},
      {"a group breaks at the second record", 0, 2, 1, 2},
      {"two copies a record, the data ends at the second", 2, 0, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture g;
    auto* stepping = new TSteppingEngine(nullptr);
    g.report->SetEngine(stepping);
    g.engine = stepping;
    stepping->pageBottom = 287000;
    stepping->endAt = c.endAt;
    stepping->breakAt = c.breakAt;
    TurnAutoStopOff(g.report, g.owner);
    auto* band = g.AddBand<TppDetailBand>();
    band->SetmmHeight(10000);
    band->SetBandsPerRecord(c.bandsPerRecord);
    g.AddComponent<TFixedPiece>(band)->SetmmHeight(10000);
    band->ResetGenerationState();
    band->SetDrawPage(true);
    stepping->SetGenerating(true);
    stepping->IncludePrintState(bfDetail);
    stepping->SetAbsolutePageNo(1);
    stepping->SetPrintPosition(10000, 10000, 200000, 10000);
    band->Generate();
    EXPECT_EQ(band->GetCount(), c.count);
    EXPECT_TRUE(band->GetGenerationComplete());
    EXPECT_FALSE(band->GetOutOfSpace());
    EXPECT_EQ(band->GetBandsPerRecordCount(), 1);
  }
}

// A static band taller than any page starts no instance; the fifth page
// after its last page printed (or after the run's first call) fails.
TEST_F(BandEngineTest, AStaticBandThatNeverFitsFailsOnTheFifthPageWithout) {
  const std::string expected = ppLoadStr(kStrCannotGenerateReport) + "\n\n" + TppBandEngine::StaticHeightError;
  const struct {
    const char* what;
    Integer fittingPage;  // 0: none
    Integer failingPage;
  } cases[] = {
      {"never fits", 0, 5},
      {"fits on page 2 only", 2, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture g;
    auto* band = g.AddBand<TppDetailBand>();
    band->SetmmHeight(300000);
    g.AddComponent<TFixedPiece>(band)->SetmmHeight(5000);
    band->ResetGenerationState();
    g.engine->SetGenerating(true);
    g.engine->IncludePrintState(bfDetail);
    for (Integer page = 1; page <= c.failingPage; ++page) {
      SCOPED_TRACE(page);
      g.engine->SetAbsolutePageNo(page);
      g.engine->SetPrintPosition(10000, 10000, 200000, 10000);
      g.engine->pageBottom = page == c.fittingPage ? 400000 : 287000;
      if (page < c.failingPage) {
        EXPECT_NO_THROW(band->Generate());
        EXPECT_EQ(band->GetCount(), page == c.fittingPage ? 1 : 0);
        continue;
      }
      try {
        band->Generate();
        ADD_FAILURE() << "no error";
      } catch (const EPrintError& e) {
        EXPECT_EQ(e.Message(), expected);
      }
      EXPECT_TRUE(g.engine->GetCancelled());
      EXPECT_FALSE(band->GetGenerating());
    }
  }
}

// Through the page loop: pages 1 to 4 carry the header and footer but no
// detail; generating page 5 fails with the static band's error.
TEST_F(BandEngineTest, TheEngineRunOfAStaticBandTallerThanThePageFailsOnPage5) {
  TGenerationFixture g;
  auto* pageEngine = new TppEngine(nullptr);
  g.report->SetEngine(pageEngine);
  g.engine = nullptr;  // replaced (and freed) by the report
  std::vector<Integer> completed;
  Integer handedOver = 0;
  pageEngine->Callbacks().ReportPageReady = [&](TppPage* aPage) {
    if (++handedOver % 2 == 0) completed.push_back(aPage->DrawCommandCount());
    if (handedOver > 40) pageEngine->SetCancelled(true);  // bounds a run that would not end
  };
  g.AddComponent<TFixedPiece>(g.AddBand<TppHeaderBand>())->SetmmHeight(5000);
  auto* detail = g.AddBand<TppDetailBand>();
  detail->SetmmHeight(300000);
  g.AddComponent<TFixedPiece>(detail)->SetmmHeight(5000);
  g.AddComponent<TFixedPiece>(g.AddBand<TppFooterBand>())->SetmmHeight(5000);

  TppPageRequest request;
  request.SetPageSetting(psAll);
  request.SetPageRequested(1);
  try {
    pageEngine->RequestPage(&request);
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), ppLoadStr(kStrCannotGenerateReport) + "\n\n" + TppBandEngine::StaticHeightError);
  }
  EXPECT_EQ(completed, (std::vector<Integer>{2, 2, 2, 2})) << "header and footer only";
}

TEST_F(BandEngineTest, AnInvisibleStaticBandNeverFails) {
  auto* band = Detail(300000);
  band->SetVisible(false);
  StartRun();
  for (Integer page = 1; page <= 8; ++page) {
    NewPage(page);
    EXPECT_NO_THROW(band->Generate());
  }
  EXPECT_EQ(engine->traversals, 8);
}

// A fixed print position places the page's first detail instance only; the
// following instances of the page continue below it.
TEST_F(BandEngineTest, AFixedPrintPositionPlacesTheFirstInstanceOfThePage) {
  TurnAutoStopOff(f.report, f.owner);
  auto* band = Detail(10000);
  Piece(band, 0, 10000, 1);
  band->SetmmPrintPosition(50000);
  band->SetPrintCount(3);
  StartRun();
  for (Integer page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    NewPage(page);
    band->Generate();
    EXPECT_EQ(Drawn(), (std::vector<std::pair<Integer, Integer>>{{1, 50000}, {1, 60000}, {1, 70000}}));
    EXPECT_FALSE(band->GetPrintPositionBreak());
  }
}

// Records the ids the engine sends.
class TEngineListener : public TppCommunicator {
 public:
  TEngineListener() : TppCommunicator(nullptr) { SetEventSet(TppEventSet({139})); }
  void EventNotify(TppCommunicator*, Integer aEventID, TraParamList*) override { events.push_back(aEventID); }
  std::vector<Integer> events;
};

// Only a dynamic band that ran out of space without using any makes the
// engine announce it (event 139: page-footer totals take the record back).
TEST_F(BandEngineTest, ADynamicBandOutOfSpaceWithNothingPrintedIsAnnounced) {
  const struct {
    const char* what;
    TppPrintHeightType height;
    Integer printTop;
    size_t events;
  } cases[] = {
      {"dynamic, nothing fits", phDynamic, 280000, 1},
      {"dynamic, it fits", phDynamic, 10000, 0},
      {"static, nothing fits", phStatic, 280000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture g;
    g.engine->pageBottom = 287000;
    auto* band = g.AddBand<TppDetailBand>();
    band->SetmmHeight(20000);
    band->SetPrintHeight(c.height);
    g.AddComponent<TFixedPiece>(band)->SetmmHeight(20000);
    TEngineListener listener;
    g.engine->AddEventNotify(&listener);
    band->ResetGenerationState();
    g.engine->SetGenerating(true);
    g.engine->IncludePrintState(bfDetail);
    g.engine->SetAbsolutePageNo(1);
    g.engine->SetPrintPosition(10000, c.printTop, 200000, c.printTop);
    band->Generate();
    EXPECT_TRUE(band->GetOutOfSpace() || c.events == 0);
    EXPECT_EQ(listener.events.size(), c.events);
  }
}

// A fixed print position at or below the page bottom is refused.
TEST_F(BandEngineTest, APrintPositionBelowThePageBottomFails) {
  auto* band = Detail(10000);
  band->SetmmPrintPosition(290000);
  StartRun();
  NewPage(1);
  EXPECT_THROW(band->Generate(), EPrintError);
  EXPECT_FALSE(band->GetGenerating());
}

}  // namespace
