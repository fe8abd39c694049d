// Groups: the report's group list and the group bands that follow the group
// index, break detection and the break value's sources, the page numbers of
// a run and the page records a run rewrites, keep-together snapshots and the
// roll back, the header's decision to print and to ask for a new page, the
// header and footer hooks, page records, streaming and conversion of older
// layouts, and the script bridges.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataReportTest.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

// An engine that counts traversals and bookmark restores and answers the
// keep-together group, the data end and the held-back step as set.
class TGroupEngine : public TTestEngine {
 public:
  explicit TGroupEngine(TComponent* aOwner) : TTestEngine(aOwner) {}
  void AfterTraversal() override { ++traversals; }
  void RestoreBookmarks() override { ++restores; }
  TppGroup* GetKeepTogetherGroup() const override { return keepTogetherGroup; }
  bool GetDataEnded() const override { return dataEnded; }
  bool GetAdvanceAfterColumn() const override { return advance; }
  void SetAdvanceAfterColumn(bool aValue) override { advance = aValue; }

  int traversals = 0;
  int restores = 0;
  TppGroup* keepTogetherGroup = nullptr;
  bool dataEnded = false;
  bool advance = false;
};

// Records the group event ids it hears, in order.
class TEventLog : public TppCommunicator {
 public:
  TEventLog() : TppCommunicator(nullptr) {
    SetEventSet(TppEventSet{evAfterGroupBreak, evBeforeGroupBreak, evBeforeGroupHeader, evBeforeGroupFooter,
                            evGetBreakValue, evDBCalcGroupBreak});
  }
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override {
    ids.push_back(aEventID);
    if (aEventID == evGetBreakValue && aParams && !suffix.empty()) {
      const TraValue value = aParams->FetchParamValue("BreakValue");
      aParams->StoreParamValue("BreakValue", TraValue(std::get<std::string>(value) + suffix));
    }
    TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
  }
  int Count(Integer aId) const { return static_cast<int>(std::count(ids.begin(), ids.end(), aId)); }

  std::vector<Integer> ids;
  std::string suffix;
};

class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    f = std::make_unique<TGenerationFixture>();
    engine = new TGroupEngine(nullptr);
    f->report->SetEngine(engine);
    f->engine = engine;
    log = new TEventLog;
  }
  void TearDown() override {
    log->Free();
    f.reset();
  }

  // A group of the fixture report with a header and a footer band.
  TppGroup* AddGroup(const std::string& aBreakName = "Cust") {
    auto* group = new TppGroup(f->owner);
    group->SetReport(f->report);
    (new TppGroupHeaderBand(f->owner))->SetGroup(group);
    (new TppGroupFooterBand(f->owner))->SetGroup(group);
    group->SetBreakName(aBreakName);
    group->AddEventNotify(log);
    return group;
  }
  TMemoryPipeline* Rows(const std::vector<std::string>& aCusts) {
    std::vector<std::vector<Variant>> rows;
    for (const std::string& c : aCusts) rows.push_back({Variant(c)});
    auto* pipeline = NewDataPipeline(f->owner, "plRows", {{"Cust"}}, rows);
    pipeline->SetUserName("plRows");
    return pipeline;
  }
  // Generates aBand once on page aPage at aTop with the group-band kinds due.
  void Generate(TppCustomBand* aBand, Integer aPage = 1, Integer aTop = 10000) {
    f->NewPage(aPage, aTop);
    engine->IncludePrintState(bfGroupHeader | bfGroupFooter);
    aBand->Generate();
  }

  std::unique_ptr<TGenerationFixture> f;
  TGroupEngine* engine = nullptr;
  TEventLog* log = nullptr;
};

bool EndsWith(const std::string& aText, const std::string& aEnd) {
  return aText.size() >= aEnd.size() && aText.compare(aText.size() - aEnd.size(), aEnd.size(), aEnd) == 0;
}

}  // namespace

// ---- the report's group list -------------------------------------------------------------------------

// The group bands sort by the group index (headers outermost first, footers
// innermost first) and are found by type and index; removing a group takes
// its bands out and renumbers the bands of the others.
TEST_F(GroupTest, GroupBandsFollowTheGroupIndex) {
  auto* detail = f->AddBand<TppDetailBand>();
  TppGroup* outer = AddGroup("Region");
  TppGroup* inner = AddGroup("Cust");
  ASSERT_EQ(f->report->GetGroupCount(), 2);
  EXPECT_EQ(inner->GetGroupNo(), 1);
  EXPECT_EQ(inner->GetHeaderBand()->GetRank(), "       4       1");
  EXPECT_EQ(inner->GetFooterBand()->GetRank(), "       699999997");
  std::vector<TppBand*> order;
  for (Integer i = 0; i < f->report->GetBandCount(); ++i) order.push_back(f->report->GetBand(i));
  EXPECT_EQ(order, (std::vector<TppBand*>{outer->GetHeaderBand(), inner->GetHeaderBand(), detail,
                                          inner->GetFooterBand(), outer->GetFooterBand()}));
  EXPECT_EQ(f->report->GetBandOfType(btGroupFooter, 1), inner->GetFooterBand());
  EXPECT_EQ(f->report->GetBandOfType(btGroupHeader, 2), nullptr);
  EXPECT_TRUE(EndsWith(inner->GetHeaderBand()->GetCaption(), "[1]: Cust"));

  // Streaming order: bands that are no group bands, then the groups, each
  // with its header and its footer.
  std::vector<TComponent*> children;
  f->report->GetChildren([&](TComponent* c) { children.push_back(c); }, nullptr);
  EXPECT_EQ(children, (std::vector<TComponent*>{detail, outer, inner}));
  children.clear();
  inner->GetChildren([&](TComponent* c) { children.push_back(c); }, nullptr);
  EXPECT_EQ(children, (std::vector<TComponent*>{inner->GetHeaderBand(), inner->GetFooterBand()}));

  outer->Free();
  EXPECT_EQ(f->report->GetGroupCount(), 1);
  EXPECT_EQ(f->report->GetBandCount(), 3);
  EXPECT_EQ(inner->GetFooterBand()->GetRank(), "       699999998");
  EXPECT_TRUE(EndsWith(inner->GetHeaderBand()->GetCaption(), "[0]: Cust"));
  EXPECT_EQ(f->report->GetBand(0), inner->GetHeaderBand());

  // A band freed on its own leaves its group and the report.
  inner->GetFooterBand()->Free();
  EXPECT_EQ(inner->GetFooterBand(), nullptr);
  EXPECT_EQ(f->report->GetBandCount(), 2);
}

// A banded report makes the missing bands of its groups and hands them over.
TEST_F(GroupTest, CreateBandMakesGroupBandsForTheirGroup) {
  auto* report = new TppReport(f->owner);
  auto* group = new TppGroup(f->owner);
  group->SetReport(report);
  EXPECT_EQ(report->CreateBand(btGroupHeader, 1), nullptr);
  report->CreateDefaultBands();
  ASSERT_NE(group->GetHeaderBand(), nullptr);
  ASSERT_NE(group->GetFooterBand(), nullptr);
  EXPECT_EQ(report->GetGroupHeaderBand(0), group->GetHeaderBand());
  EXPECT_EQ(group->GetFooterBand()->GetReport(), report);
  EXPECT_EQ(report->CreateBand(btGroupFooter, 0), nullptr);
  report->Free();
  EXPECT_EQ(group->GetReport(), nullptr);
  EXPECT_EQ(group->GetHeaderBand()->GetReport(), nullptr);
}

// Taking over another report's layout moves its groups with their bands;
// the report's own groups go.
TEST_F(GroupTest, TransferMovesTheGroupsWithTheirBands) {
  AddGroup("Own");  // freed by the transfer
  auto* source = new TppCustomReport(f->owner);
  auto* moved = new TppGroup(f->owner);
  moved->SetReport(source);
  (new TppGroupHeaderBand(f->owner))->SetGroup(moved);
  f->report->Transfer(source);
  EXPECT_EQ(source->GetGroupCount(), 0);
  EXPECT_EQ(source->GetBandCount(), 0);
  ASSERT_EQ(f->report->GetGroupCount(), 1);
  EXPECT_EQ(f->report->GetGroup(0), moved);
  ASSERT_EQ(f->report->GetBandCount(), 1);
  EXPECT_EQ(f->report->GetBand(0), moved->GetHeaderBand());
  source->Free();
}

// ---- settings ------------------------------------------------------------------------------------------

// KeepTogether excludes NewPage and NewColumn; the break type changes only
// while the group has a report that does not print.
TEST_F(GroupTest, SetterRules) {
  TppGroup* group = AddGroup();
  group->SetNewPage(true);
  group->SetNewColumn(true);
  group->SetKeepTogether(true);
  EXPECT_FALSE(group->GetNewPage());
  EXPECT_FALSE(group->GetNewColumn());
  group->SetNewPage(true);
  EXPECT_FALSE(group->GetKeepTogether());
  group->SetKeepTogether(true);
  group->SetNewColumn(true);
  EXPECT_FALSE(group->GetKeepTogether());

  f->report->SetPrinting(true);
  group->SetBreakType(btCustomField);
  EXPECT_EQ(group->GetBreakType(), btDataField);
  f->report->SetPrinting(false);
  auto* loose = new TppGroup(f->owner);
  loose->SetBreakType(btCustomField);
  EXPECT_EQ(loose->GetBreakType(), btDataField);
  group->SetBreakType(btCustomField);
  EXPECT_EQ(group->GetBreakType(), btCustomField);

  // A custom break names a text of the report; an unknown name is cleared.
  auto* band = f->AddBand<TppDetailBand>();
  auto* label = f->AddComponent<TppLabel>(band);
  label->SetName("lblCust");
  group->SetBreakName("lblNone");
  EXPECT_EQ(group->GetBreakName(), "");
  group->SetBreakName("lblCust");
  EXPECT_EQ(group->GetBreakComponent(), label);
  EXPECT_EQ(label->GetBreakGroupCount(), 1);
  group->Free();
  EXPECT_EQ(label->GetBreakGroupCount(), 0);
}

// A group breaking on a text follows the text's new name, and a text that is
// freed leaves the group with no break name (not one naming a freed text).
TEST_F(GroupTest, CustomBreakFollowsItsTextsRenameAndFree) {
  TppGroup* group = AddGroup();
  group->SetBreakType(btCustomField);
  auto* band = f->AddBand<TppDetailBand>();
  auto* label = f->AddComponent<TppLabel>(band);
  label->SetName("lblCust");
  group->SetBreakName("lblCust");
  label->SetName("lblCustomer");
  EXPECT_EQ(group->GetBreakName(), "lblCustomer");
  EXPECT_EQ(group->GetBreakComponent(), label);
  label->Free();
  EXPECT_EQ(group->GetBreakName(), "");
  EXPECT_EQ(group->GetBreakComponent(), nullptr);
}

// ---- breaks ---------------------------------------------------------------------------------------------

// Breaks compare exactly; event 68 goes out once at initialisation and once
// per break, also when the engine begins a break the group detected itself.
TEST_F(GroupTest, CheckBreakComparesExactlyAndAnnouncesEachBreakOnce) {
  TMemoryPipeline* rows = Rows({"abc", "abc", "ABC", "ABC"});
  TppGroup* group = AddGroup();
  group->SetDataPipeline(rows);
  rows->Open();
  group->InitializeBreak();
  EXPECT_EQ(group->GetBreakValue(), "abc");
  EXPECT_EQ(log->Count(evDBCalcGroupBreak), 1);
  group->GetHeaderBand()->SetGeneration(false);
  group->GetFooterBand()->SetGeneration(false);

  std::vector<bool> broke;
  for (int i = 0; i < 3; ++i) {
    rows->Next();
    broke.push_back(group->CheckBreak());
    if (broke.back()) group->BeginBreak();  // as the engine does for every breaking group
  }
  EXPECT_EQ(broke, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(group->GetPriorValue(), "ABC");
  EXPECT_EQ(log->Count(evDBCalcGroupBreak), 2);
  EXPECT_TRUE(group->GetBreaking());
  EXPECT_TRUE(group->GetHeaderBand()->GetGeneration());
  EXPECT_TRUE(group->GetFooterBand()->GetGeneration());
  EXPECT_EQ(group->GetBreakNo(), 0);
  group->EndBreak();
  EXPECT_EQ(group->GetBreakNo(), 1);
  EXPECT_EQ(log->Count(evAfterGroupBreak), 1);
}

// Where the break value comes from; a missing source keeps the stored value.
TEST_F(GroupTest, BreakValueSources) {
  TMemoryPipeline* rows = Rows({"a1"});
  TppGroup* group = AddGroup();
  auto* band = f->AddBand<TppDetailBand>();
  auto* label = f->AddComponent<TppLabel>(band);
  label->SetName("lblCust");
  label->SetCaption("from label");
  group->InitializeBreak();  // no pipeline: the stored (empty) value
  EXPECT_EQ(group->GetCurrentValue(), "");

  group->SetDataPipeline(rows);
  EXPECT_EQ(group->GetCurrentValue(), "");  // closed pipeline
  rows->Open();
  EXPECT_EQ(group->GetCurrentValue(), "a1");
  group->SetBreakName("Nope");  // not a field, outside generation
  EXPECT_EQ(group->GetCurrentValue(), "");

  group->SetBreakType(btCustomField);
  group->SetBreakName("lblCust");
  EXPECT_EQ(group->GetCurrentValue(), "from label");

  // The handler first, then the listeners of event 31 through the var parameter.
  group->SetOnGetBreakValue(TppGetBreakValueEvent([](TObject*, std::string& aValue) { aValue += "+h"; }));
  log->suffix = "+l";
  EXPECT_EQ(group->GetCurrentValue(), "from label+h+l");
}

// A pipeline without records breaks at every check.
TEST_F(GroupTest, EmptyPipelineBreaksAtEveryCheck) {
  TMemoryPipeline* rows = Rows({});
  TppGroup* group = AddGroup();
  group->SetDataPipeline(rows);
  rows->Open();
  ASSERT_TRUE(rows->GetNoRecords());
  group->InitializeBreak();
  EXPECT_TRUE(group->CheckBreak());
  EXPECT_TRUE(group->CheckBreak());
}

// While the report generates, a field group whose pipeline lists fields but
// not the break field fails generation with the names.
TEST_F(GroupTest, MissingBreakFieldFailsGeneration) {
  TMemoryPipeline* rows = Rows({"a"});
  TppGroup* group = AddGroup("Nope");
  group->SetDataPipeline(rows);
  rows->Open();
  EXPECT_NO_THROW(group->InitializeBreak());
  engine->SetGenerating(true);
  const std::string message = MessageOf<EPrintError>([&] { group->CheckBreak(); });
  EXPECT_EQ(message, "Cannot generate report.\n\nGroup break field Nope not found in plRows.");
  engine->SetGenerating(false);
}

// ---- page numbers ----------------------------------------------------------------------------------------

// The pages of a run learn its last page: the cached records of the run
// (same BreakNo) are rewritten from the last one back, an earlier run's not.
TEST_F(GroupTest, UpdateLastPageNoRewritesTheCachedRecordsOfTheRun) {
  TppGroup* group = AddGroup();
  auto* cache = new TppCacheManager(nullptr, f->report);
  cache->Reset();
  engine->SetAbsolutePageNo(1);
  cache->SaveToCache(1);  // run 0 on page 1
  group->EndBreak();
  group->SetFirstPageNo(2);
  for (Integer page : {2, 3}) {
    engine->SetAbsolutePageNo(page);
    group->UpdateLastPageNo();
    cache->SaveToCache(page);
  }
  engine->SetAbsolutePageNo(4);
  EXPECT_EQ(group->GetPageNo(), 3);
  group->UpdateLastPageNo();
  EXPECT_EQ(group->GetPageCount(), 3);

  struct Expected {
    Integer page, first, last, breakNo;
  };
  for (const Expected& e : {Expected{1, 1, 1, 0}, Expected{2, 2, 4, 1}, Expected{3, 2, 4, 1}}) {
    cache->RestoreFromCache(e.page);
    EXPECT_EQ(group->GetFirstPageNo(), e.first) << "page " << e.page;
    EXPECT_EQ(group->GetLastPageNo(), e.last) << "page " << e.page;
    EXPECT_EQ(group->GetBreakNo(), e.breakNo) << "page " << e.page;
  }
  cache->Free();
}

// ---- page records -----------------------------------------------------------------------------------------

TEST_F(GroupTest, PageRecordLayouts) {
  TppGroup* group = AddGroup();
  EXPECT_EQ(group->GetCacheRecordSize(), 24);
  EXPECT_EQ(group->GetHeaderBand()->GetCacheRecordSize(), 24);
  EXPECT_EQ(group->GetFooterBand()->GetCacheRecordSize(), 20);

  TMemoryStream stream;
  group->SetCacheStream(&stream);
  group->SetCacheCount(1);
  group->SetCachePosition(0);
  group->SetFirstPageNo(3);
  group->SetFirstColumn(2);
  group->SetBreakNo(7);
  group->SetBreaking(true);
  group->SetKeptTogether(true);
  group->SaveToCache(0);
  TppCacheRecord record(24);
  group->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetInteger(0), 3);
  EXPECT_EQ(record.GetInteger(4), 1);
  EXPECT_TRUE(record.GetBoolean(8));
  EXPECT_EQ(record.GetInteger(12), 7);
  EXPECT_EQ(record.GetInteger(16), 2);
  EXPECT_TRUE(record.GetBoolean(21));
  record.SetInteger(12, 9);
  record.SetBoolean(21, false);
  group->WriteCacheRecord(0, record);
  group->RestoreFromCache(0);
  EXPECT_EQ(group->GetBreakNo(), 9);
  EXPECT_FALSE(group->GetKeptTogether());
  group->SetKeptTogether(true);
  group->ClearCache(0);  // a cleared cache starts a fresh keep-together state
  EXPECT_FALSE(group->GetKeptTogether());
  group->SetCacheStream(nullptr);

  TppGroupHeaderBand* header = group->GetHeaderBand();
  header->SetGeneration(true);
  header->SetAlreadyColumnBreak(false);
  header->SetAlreadyPageBreak(true);
  TppCacheRecord bands(24);
  header->WritePageRecord(bands);
  EXPECT_TRUE(bands.GetBoolean(18));
  EXPECT_FALSE(bands.GetBoolean(19));
  EXPECT_TRUE(bands.GetBoolean(20));
  bands.SetBoolean(18, false);
  bands.SetBoolean(19, true);
  header->ReadPageRecord(bands);
  EXPECT_FALSE(header->GetGeneration());
  EXPECT_TRUE(header->GetAlreadyColumnBreak());
}

// ---- keep together ------------------------------------------------------------------------------------------

// A snapshot at a break is taken only when something printed on the page;
// the roll back restores every cacheable, the data positions and the page,
// once per run, and the report's page cache keeps its bindings.
TEST_F(GroupTest, KeepTogetherRollsTheRunBackOnce) {
  TppGroup* group = AddGroup();
  group->SetKeepTogether(true);
  engine->keepTogetherGroup = group;
  auto* pageCache = new TppCacheManager(nullptr, f->report);
  pageCache->Reset();
  TStream* pageStream = group->GetCacheStream();
  ASSERT_NE(pageStream, nullptr);
  f->report->InitializeObjects();
  ASSERT_NE(group->GetKeepTogetherCacheManager(), nullptr);
  EXPECT_EQ(group->GetCacheStream(), pageStream);

  engine->SetContentPrinted(false);
  group->SaveKeepTogetherState();  // top of the page: nothing to move
  EXPECT_TRUE(group->GetKeptTogether());
  group->RestoreKeepTogether();
  EXPECT_EQ(engine->restores, 0);

  group->EndBreak();
  EXPECT_FALSE(group->GetKeptTogether());
  engine->SetContentPrinted(true);
  group->SetFirstPageNo(2);
  auto* command = new TppDrawText(nullptr);
  command->SetPage(engine->GetPage());
  group->SaveKeepTogetherState();
  EXPECT_EQ(group->GetCacheStream(), pageStream);
  ASSERT_EQ(group->GetKeepTogetherPage()->DrawCommandCount(), 1);

  // The run goes on and then does not fit.
  group->SetFirstPageNo(5);
  group->GetHeaderBand()->SetGeneration(false);
  (new TppDrawText(nullptr))->SetPage(engine->GetPage());
  group->RestoreKeepTogether();
  EXPECT_EQ(engine->restores, 1);
  EXPECT_TRUE(group->GetKeptTogether());
  EXPECT_EQ(group->GetFirstPageNo(), 2);
  EXPECT_TRUE(group->GetHeaderBand()->GetGeneration());
  EXPECT_EQ(engine->GetPage()->DrawCommandCount(), 1);
  EXPECT_EQ(group->GetCacheStream(), pageStream);
  group->RestoreKeepTogether();  // moved once only
  EXPECT_EQ(engine->restores, 1);

  // Only the engine's keep-together group clears KeptTogether at its break end.
  engine->keepTogetherGroup = nullptr;
  group->EndBreak();
  EXPECT_TRUE(group->GetKeptTogether());
  pageCache->Free();
}

// ---- the header band -----------------------------------------------------------------------------------

// Whether the header prints in a Generate call.
TEST_F(GroupTest, HeaderPrintsAtBreaksOverflowsAndReprints) {
  TppGroup* group = AddGroup();
  TppGroupHeaderBand* header = group->GetHeaderBand();
  struct Case {
    const char* what;
    bool atBreak;
    Word due;
    Word state;
    bool reprint;
    Integer page;
    bool prints;
  } cases[] = {
      {"at a break", true, 0, 0, true, 1, true},
      {"no break", false, 0, 0, true, 1, false},
      {"new page of the run", false, bfHeader, 0, true, 2, true},
      {"new page, no reprint", false, bfHeader, 0, false, 2, false},
      {"new page before the run", false, bfHeader, 0, true, 0, false},
      {"break while the summary generates", true, 0, esSummaryGenerating, true, 1, false},
      {"break while the title generates", true, 0, esTitleGenerating, true, 1, false},
  };
  for (const Case& c : cases) {
    f->StartRun();
    group->SetFirstPageNo(1);
    group->SetReprintOnSubsequentPage(c.reprint);
    header->SetGeneration(c.atBreak);
    engine->ExcludePrintState(0xFFFF);
    engine->IncludePrintState(c.due);
    engine->ExcludeEngineState(0xFFFF);
    engine->IncludeEngineState(c.state);
    Generate(header, c.page);
    EXPECT_EQ(header->GetCount() == 1, c.prints) << c.what;
  }
}

// NewPage is served once per break and not for a first run on an empty
// page; a threshold asks for a new page when less space is left; a header
// that prints at its break records where the run starts.
TEST_F(GroupTest, HeaderAsksForANewPageOncePerBreak) {
  TppGroup* group = AddGroup();
  TppGroupHeaderBand* header = group->GetHeaderBand();
  group->SetNewPage(true);
  engine->SetContentPrinted(false);
  f->StartRun();
  EXPECT_TRUE(header->GetAlreadyPageBreak());
  Generate(header, 1);
  EXPECT_FALSE(header->GetOutOfSpace());
  EXPECT_EQ(engine->traversals, 1);
  EXPECT_FALSE(header->GetGeneration());  // the break is served

  group->BeginBreak();
  Generate(header, 1, 100000);
  EXPECT_TRUE(header->GetOutOfSpace());
  EXPECT_EQ(header->GetCount(), 0);
  EXPECT_TRUE(header->GetAlreadyPageBreak());
  Generate(header, 3);
  EXPECT_FALSE(header->GetOutOfSpace());
  EXPECT_EQ(group->GetFirstPageNo(), 3);
  EXPECT_EQ(engine->traversals, 2);

  // 50 mm threshold, 40 mm left (page bottom 287 mm).
  group->SetNewPage(false);
  group->SetmmNewPageThreshold(50000);
  group->BeginBreak();
  Generate(header, 3, 247000);
  EXPECT_TRUE(header->GetOutOfSpace());
  Generate(header, 4);
  EXPECT_FALSE(header->GetOutOfSpace());
  EXPECT_EQ(group->GetFirstPageNo(), 4);
}

// The header and footer hooks at a break: BeforeGroupBreak and BeforeHeader,
// the break flags cleared after the header; BeforeFooter, AfterGroupBreak and
// the break count after the footer; the outermost footer holds the record
// step back while data remains.
TEST_F(GroupTest, HeaderAndFooterHooksAtABreak) {
  TppGroup* outer = AddGroup();
  TppGroup* inner = AddGroup();
  int beforeBreak = 0;
  outer->SetBeforeGroupBreak(TNotifyEvent([&](TObject*) { ++beforeBreak; }));
  f->StartRun();
  outer->BeginBreak();
  log->ids.clear();
  Generate(outer->GetHeaderBand());
  EXPECT_EQ(log->ids, (std::vector<Integer>{evBeforeGroupBreak, evBeforeGroupHeader}));
  EXPECT_EQ(beforeBreak, 1);
  EXPECT_FALSE(outer->GetBreaking());
  EXPECT_FALSE(outer->GetHeaderBand()->GetGeneration());

  log->ids.clear();
  Generate(outer->GetHeaderBand());  // no break, no overflow: skipped
  EXPECT_TRUE(log->ids.empty());

  Generate(outer->GetFooterBand());
  EXPECT_EQ(log->ids, (std::vector<Integer>{evBeforeGroupFooter, evAfterGroupBreak}));
  EXPECT_EQ(outer->GetBreakNo(), 1);
  EXPECT_FALSE(outer->GetFooterBand()->GetGeneration());
  EXPECT_TRUE(engine->advance);

  engine->advance = false;
  Generate(inner->GetFooterBand());  // not the outermost group
  EXPECT_FALSE(engine->advance);
  engine->dataEnded = true;
  outer->BeginBreak();
  Generate(outer->GetFooterBand());
  EXPECT_FALSE(engine->advance);

  // At the end of the report every footer prints, without ending a break.
  inner->GetFooterBand()->SetGeneration(false);
  const Integer breaks = inner->GetBreakNo();
  engine->IncludePrintState(bfSummary);
  Generate(inner->GetFooterBand());
  EXPECT_EQ(inner->GetFooterBand()->GetCount(), 1);
  EXPECT_EQ(inner->GetBreakNo(), breaks);
}

// ---- streaming and conversion ---------------------------------------------------------------------------

namespace {
const char* const kGroupLayout = R"(object ppReport1: TppReport
  AutoStop = False
  DataPipeline = plRows
  Units = utMillimeters
  Version = '10.09'
  object ppDetailBand1: TppDetailBand
    mmHeight = 10000
  end
  object ppGroup1: TppGroup
    BreakName = 'Cust'
    DataPipelineName = 'plRows'
    KeepTogether = True
    ReprintOnSubsequentPage = False
    UserName = 'Group1'
    mmNewColumnThreshold = 0
    mmNewPageThreshold = 12700
    object ppGroupHeaderBand1: TppGroupHeaderBand
      mmHeight = 8000
    end
    object ppGroupFooterBand1: TppGroupFooterBand
      mmHeight = 6000
    end
  end
end
)";
}  // namespace

// A group streams with its two bands; its pipeline resolves by name, and it
// is written back after the other bands.
TEST_F(GroupTest, GroupStreamsWithItsBands) {
  auto* form = new TComponent(nullptr);
  TMemoryPipeline* rows = NewDataPipeline(form, "plRows", {{"Cust"}});
  TppReport* report = ReadLayoutWithPipelines(kGroupLayout, {rows});
  ASSERT_EQ(report->GetGroupCount(), 1);
  TppGroup* group = report->GetGroup(0);
  EXPECT_EQ(group->GetDataPipeline(), rows);
  EXPECT_EQ(group->GetBreakName(), "Cust");
  EXPECT_TRUE(group->GetKeepTogether());
  EXPECT_FALSE(group->GetReprintOnSubsequentPage());
  EXPECT_EQ(group->GetmmNewPageThreshold(), 12700);
  EXPECT_FLOAT_EQ(group->GetNewPageThreshold(), 12.7f);
  ASSERT_NE(group->GetHeaderBand(), nullptr);
  ASSERT_NE(group->GetFooterBand(), nullptr);
  EXPECT_EQ(group->GetHeaderBand()->GetmmHeight(), 8000);
  EXPECT_EQ(group->GetFooterBand()->GetGroup(), group);
  EXPECT_EQ(report->GetBandCount(), 3);
  EXPECT_EQ(report->GetBand(0), group->GetHeaderBand());
  EXPECT_EQ(report->FindUserName("group1"), group);

  const std::string text = BinaryToText(BinaryOf(report));
  const size_t detailAt = text.find("object ppDetailBand1");
  const size_t groupAt = text.find("object ppGroup1: TppGroup");
  ASSERT_NE(groupAt, std::string::npos) << text;
  EXPECT_LT(detailAt, groupAt);
  EXPECT_LT(groupAt, text.find("object ppGroupHeaderBand1"));
  EXPECT_LT(text.find("object ppGroupHeaderBand1"), text.find("object ppGroupFooterBand1"));
  EXPECT_NE(text.find("DataPipelineName = 'plRows'"), std::string::npos);
  EXPECT_NE(text.find("mmNewPageThreshold = 12700"), std::string::npos);
  report->Free();
  form->Free();
}

// Older layouts: the legacy field name, reprint flag and threshold.
TEST_F(GroupTest, ConvertVersionTakesTheLegacyValues) {
  const std::string legacy = R"(object ppReport1: TppReport
  Units = utMillimeters
  Version = '10.09'
  object ppGroup1: TppGroup
    FieldName = 'OldField'
    NewPage = True
    NewPageThreshold = 20
    ReprintOnSubsequent = True
    Left = 4
    Top = 5
  end
end
)";
  auto* form = new TComponent(nullptr);
  TppReport* report = ReadLayoutWithPipelines(legacy, {NewDataPipeline(form, "plRows", {{"Cust"}})});
  TppGroup* group = report->GetGroup(0);
  group->ConvertVersion(1000);
  EXPECT_EQ(group->GetBreakName(), "OldField");
  EXPECT_TRUE(group->GetNewColumn());
  EXPECT_TRUE(group->GetReprintOnSubsequentPage());
  EXPECT_TRUE(group->GetReprintOnSubsequentColumn());
  EXPECT_EQ(group->GetmmNewPageThreshold(), 20000);
  EXPECT_EQ(group->GetmmNewColumnThreshold(), 20000);
  report->Free();
  form->Free();

  // Without the legacy reprint value both reprint flags go off.
  auto* plain = new TppGroup(f->owner);
  plain->SetReport(f->report);
  plain->ConvertVersion(2000);
  EXPECT_FALSE(plain->GetReprintOnSubsequentPage());
  EXPECT_FALSE(plain->GetReprintOnSubsequentColumn());
  plain->ConvertVersion(3000);  // newer layouts keep their values
  plain->SetReprintOnSubsequentPage(true);
  plain->ConvertVersion(3000);
  EXPECT_TRUE(plain->GetReprintOnSubsequentPage());
}

// ---- script bridges ------------------------------------------------------------------------------------

TEST_F(GroupTest, ScriptBridgesReadAndWriteThroughTheSetters) {
  TppGroup* group = AddGroup();
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppGroup::StaticClass());
  ASSERT_NE(bridge, nullptr);
  group->SetNewPage(true);
  ASSERT_TRUE(bridge->WritePropertyValue(group, "KeepTogether", TraValue(true)));
  EXPECT_FALSE(group->GetNewPage());
  EXPECT_FALSE(bridge->WritePropertyValue(group, "BreakNo", TraValue(Integer{3})));
  TraValue value;
  ASSERT_TRUE(bridge->ReadPropertyValue(group, "Position", value));
  EXPECT_EQ(std::get<Integer>(value), 0);
  ASSERT_TRUE(bridge->ReadPropertyValue(group, "HeaderBand", value));
  EXPECT_EQ(std::get<TObject*>(value), group->GetHeaderBand());
  std::unique_ptr<TraParamList> params = bridge->CreateParamList("OnGetBreakValue");
  ASSERT_NE(params, nullptr);
  EXPECT_TRUE(params->GetParamDescriptor(params->IndexOfParam("BreakValue")).IsVar);

  const TraRTTI* bandBridge = TraRTTIClassRegistry::FindRTTIClass(TppGroupHeaderBand::StaticClass());
  ASSERT_NE(bandBridge, nullptr);
  TppGroup* other = AddGroup("Other");
  TppGroupHeaderBand* header = group->GetHeaderBand();
  ASSERT_TRUE(bandBridge->WritePropertyValue(header, "Group", TraValue(static_cast<TObject*>(other))));
  EXPECT_EQ(other->GetHeaderBand(), header);
  EXPECT_EQ(group->GetHeaderBand(), nullptr);
  ASSERT_TRUE(bandBridge->ReadPropertyValue(header, "AlreadyPageBreak", value));
  EXPECT_FALSE(bandBridge->WritePropertyValue(header, "Generation", TraValue(true)));
}

// ---- whole reports ---------------------------------------------------------------------------------------

namespace {

// "Caption(child, ...)" of an outline tree.
std::string Shape(const TppOutlineNode* aNode) {
  if (!aNode) return "<none>";
  std::string s = aNode->GetCaption();
  if (aNode->GetChildCount() == 0) return s;
  s += "(";
  for (Integer i = 0; i < aNode->GetChildCount(); ++i) s += (i ? ", " : "") + Shape(aNode->OutlineChild(i));
  return s + ")";
}

// Also keeps the outline the last page carries.
class TGroupReportDevice : public TWholeEngineDevice {
 public:
  explicit TGroupReportDevice(TComponent* aOwner) : TWholeEngineDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TWholeEngineDevice::ReceivePage(aPage);
    if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(aPage->GetOutlineDrawCommand()))
      outline = Shape(command->GetTree());
  }
  std::string outline;
};

class GroupReport : public TDataReportTest {
 protected:
  void TearDown() override {
    if (device) device->Free();
    TDataReportTest::TearDown();
  }
  // Runs of aRuns[i] rows for customer "c<i+1>", items numbered through;
  // the grouped-rows layout (group on Cust, 10 mm bands, 26 fit a page).
  void Read(const std::vector<int>& aRuns) {
    std::vector<std::vector<Variant>> values;
    int item = 0;
    for (size_t r = 0; r < aRuns.size(); ++r)
      for (int i = 0; i < aRuns[r]; ++i)
        values.push_back({Variant("c" + std::to_string(r + 1)), Variant(std::to_string(++item))});
    rows = NewDataPipeline(owner, "plRows", {{"Cust"}, {"Item"}}, values);
    report = ReadLayoutWithPipelines(TestDataText("generation/grouped-rows.txt"), {rows});
  }
  std::vector<TReceivedPage> Print() {
    device = new TGroupReportDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    report->PrintToDevices();
    return device->pages;
  }
  // The first and last group texts (header "Cust", footer "LastItem") of a page.
  static std::vector<std::string> Frames(const TReceivedPage& aPage) {
    std::vector<TCommand> picked;
    for (const TCommand& c : aPage.commands)
      if (c.name == "Cust" || c.name == "LastItem") picked.push_back(c);
    std::stable_sort(picked.begin(), picked.end(), [](const TCommand& a, const TCommand& b) { return a.top < b.top; });
    std::vector<std::string> texts;
    for (const TCommand& c : picked) texts.push_back(c.name + ":" + c.text.substr(0, c.text.find('\n')));
    return texts;
  }

  TGroupReportDevice* device = nullptr;
};

}  // namespace

// Each run starts a page; the first run, on an empty page, makes no empty
// page. The outline gets one node per run under the report's node.
TEST_F(GroupReport, NewPageStartsEachRunWithoutAnEmptyFirstPage) {
  Read({2, 1});
  report->GetGroup(0)->SetNewPage(true);
  report->GetOutlineSettings()->SetCreatePageNodes(false);
  const std::vector<TReceivedPage> pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Frames(pages[0]), (std::vector<std::string>{"Cust:c1", "LastItem:2"}));
  EXPECT_EQ(Frames(pages[1]), (std::vector<std::string>{"Cust:c2", "LastItem:3"}));
  EXPECT_EQ(device->outline, "(Main(c1, c2))");
}

// A run that does not fit the rest of the page moves whole to the next page.
TEST_F(GroupReport, KeepTogetherMovesARunThatDoesNotFit) {
  Read({10, 15});
  report->GetGroup(0)->SetKeepTogether(true);
  const std::vector<TReceivedPage> pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Frames(pages[0]), (std::vector<std::string>{"Cust:c1", "LastItem:10"}));
  EXPECT_EQ(Frames(pages[1]), (std::vector<std::string>{"Cust:c2", "LastItem:25"}));
}

// A background print and the main thread may each print a report whose
// runs are kept together at once: a run moved on one thread is no business
// of the other's groups, and both print as either would alone.
class GroupReportThreads : public GroupReport {};

TEST_F(GroupReportThreads, KeepTogetherOnTwoThreadsAtOnce) {
  const std::vector<std::string> first{"Cust:c1", "LastItem:10"}, second{"Cust:c2", "LastItem:25"};
  // The other thread's report, with data of its own.
  TComponentPtr<TComponent> otherOwner(new TComponent(nullptr));
  otherOwner->SetName("Form2");
  std::vector<std::vector<Variant>> values;
  for (int i = 1; i <= 25; ++i) values.push_back({Variant(i <= 10 ? "c1" : "c2"), Variant(std::to_string(i))});
  TMemoryPipeline* otherRows = NewDataPipeline(otherOwner.get(), "plRows", {{"Cust"}, {"Item"}}, values);
  TppReport* other = ReadLayoutWithPipelines(TestDataText("generation/grouped-rows.txt"), {otherRows});
  ASSERT_NE(other, nullptr);
  other->GetGroup(0)->SetKeepTogether(true);
  other->SetEnableProcessMessages(false);
  TComponentPtr<TGroupReportDevice> otherDevice(new TGroupReportDevice(nullptr));
  otherDevice->SetPublisher(other->GetPublisher());
  Read({10, 15});
  report->GetGroup(0)->SetKeepTogether(true);
  report->SetEnableProcessMessages(false);

  constexpr int kRuns = 5;
  auto elsewhere = std::async(std::launch::async, [&] {
    std::vector<std::vector<std::string>> frames;
    for (int run = 0; run < kRuns; ++run) {
      otherDevice->pages.clear();
      other->PrintToDevices();
      for (const TReceivedPage& page : otherDevice->pages) frames.push_back(Frames(page));
    }
    return frames;
  });
  std::vector<std::vector<std::string>> here;
  for (int run = 0; run < kRuns; ++run) {
    for (const TReceivedPage& page : Print()) here.push_back(Frames(page));
    device->Free();
    device = nullptr;
  }
  const std::vector<std::vector<std::string>> there = elsewhere.get();
  std::vector<std::vector<std::string>> expected;
  for (int run = 0; run < kRuns; ++run) {
    expected.push_back(first);
    expected.push_back(second);
  }
  EXPECT_EQ(here, expected);
  EXPECT_EQ(there, expected);
  otherDevice->SetPublisher(nullptr);
  other->Free();
}
