// Left-to-right detail columns: the shared column position (positions list,
// column width, its two errors), the horizontal band engine filling the
// columns of a row and then the next row, the column headers before each
// column's first instance and the footers when no further row fits or at the
// page end, and a whole run through the page engine.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "report/generation/core/ppBandEngine.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppHorizontalBandEngine.h"
#include "report/generation/report/ppEngine.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// A fixed-size component that always fits; its draw command carries its
// tag and the page position it printed at.
class TColumnPiece : public TppComponent {
 public:
  explicit TColumnPiece(TComponent* aOwner) : TppComponent(aOwner) { SetDrawCommandClass(TppDrawText::StaticClass()); }

  void GenerateOnPage() override {
    auto* band = dynamic_cast<TppCustomBand*>(GetBand());
    const TRect rect = band->GetPrintRect();
    SetGenerationComplete(true);
    SetSpaceUsed(GetmmHeight());
    SetPrintRect(TRect{rect.Left + GetmmLeft(), rect.Top + GetmmTop(), rect.Left + GetmmLeft() + GetmmWidth(),
                       rect.Top + GetmmTop() + GetmmHeight()});
  }

  void PropertiesToDrawCommand(TppDrawCommand* aCommand) override {
    TppComponent::PropertiesToDrawCommand(aCommand);
    aCommand->SetLeft(GetPrintRect().Left);
    aCommand->SetTop(GetPrintRect().Top);
    aCommand->SetTag(GetTag());
  }
};

// An engine that keeps the per-column flags as the page engine does during
// a run (sized to the columns, cleared at every page top).
class TColumnEngine : public TTestEngine {
 public:
  using TTestEngine::TTestEngine;
  bool GetColumnHeaderDone(Integer aIndex) const override { return At(headers, aIndex); }
  void SetColumnHeaderDone(Integer aIndex, bool aValue) override { Put(headers, aIndex, aValue); }
  bool GetColumnFooterDone(Integer aIndex) const override { return At(footers, aIndex); }
  void SetColumnFooterDone(Integer aIndex, bool aValue) override { Put(footers, aIndex, aValue); }
  void AfterTraversal() override { ++traversals; }
  void NextRecord() override { ++records; }

  void ClearColumnFlags(Integer aColumns) {
    headers.assign(aColumns, false);
    footers.assign(aColumns, false);
  }

  std::vector<bool> headers;
  std::vector<bool> footers;
  int traversals = 0;
  int records = 0;

 private:
  static bool At(const std::vector<bool>& aList, Integer aIndex) {
    return aIndex >= 0 && aIndex < static_cast<Integer>(aList.size()) && aList[aIndex];
  }
  static void Put(std::vector<bool>& aList, Integer aIndex, bool aValue) {
    if (aIndex >= 0 && aIndex < static_cast<Integer>(aList.size())) aList[aIndex] = aValue;
  }
};

// Tags of the pieces in the three bands.
constexpr Integer kHeaderTag = 1;
constexpr Integer kDetailTag = 2;
constexpr Integer kFooterTag = 3;

using Drawn = std::vector<std::tuple<Integer, Integer, Integer>>;  // tag, left, top

Drawn DrawnOn(TppPage* aPage) {
  Drawn out;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    TppDrawCommand* c = aPage->DrawCommands(i);
    out.emplace_back(c->GetTag(), c->GetLeft(), c->GetTop());
  }
  return out;
}

// The message of a generation error raised through the report.
std::string GenerationError(const std::string& aText) { return ppLoadStr(kStrCannotGenerateReport) + "\n\n" + aText; }

// ---- the column position ---------------------------------------------------------------------

class ColumnLeftTest : public ::testing::Test {
 protected:
  TGenerationFixture f;  // A4, left margin 10 mm
};

TEST_F(ColumnLeftTest, WithoutPositionsColumnsFollowEachOtherAtTheColumnWidth) {
  f.report->SetColumns(3);
  f.report->SetmmColumnWidth(60000);
  for (Integer index = 0; index < 4; ++index) EXPECT_EQ(ppColumnLeft(f.report, index), 10000 + 60000 * index);
}

// Positions are read in the report's units (in any locale) and snap to what
// the unit can express.
TEST_F(ColumnLeftTest, PositionsAreReadInTheReportsUnits) {
  const struct {
    TppUnitType units;
    std::vector<const char*> positions;
    std::vector<Integer> lefts;
  } cases[] = {
      {utInches, {"0.5", "3", "5.25"}, {12700, 76200, 133350}},
      {utMillimeters, {"12.5", "80"}, {12500, 80000}},
      {utMMThousandths, {"12345", "0"}, {12345, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    TGenerationFixture g;
    g.report->SetUnits(c.units);
    TStringList list;
    for (const char* p : c.positions) list.Add(p);
    g.report->SetColumnPositions(&list);
    for (Integer i = 0; i < static_cast<Integer>(c.lefts.size()); ++i) EXPECT_EQ(ppColumnLeft(g.report, i), c.lefts[i]);
  }
  // A decimal comma in the user's settings changes nothing.
  TGenerationFixture g;
  g.report->SetUnits(utInches);
  TStringList list;
  list.Add("0.5");
  g.report->SetColumnPositions(&list);
  const TFormatSettings saved = *FormatSettings();
  ChangeFormatSettings([](TFormatSettings& s) {
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
  });
  Integer left = 0;
  EXPECT_NO_THROW(left = ppColumnLeft(g.report, 0));
  SetFormatSettings(saved);
  EXPECT_EQ(left, 12700);
}

TEST_F(ColumnLeftTest, AMissingOrUnreadablePositionFailsThroughTheReport) {
  f.report->SetUnits(utMillimeters);
  TStringList list;
  list.Add("10");
  list.Add("70");
  f.report->SetColumnPositions(&list);
  f.report->GetStoredColumnPositions()->Add("7O");  // a layout that carries a letter
  const struct {
    Integer index;
    const char* message;
  } cases[] = {
      {3, "Unable to find position for column 4.."},
      {-1, "Unable to find position for column 0.."},
      {2, "Unable to convert position for column 3.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    f.engine->SetCancelled(false);
    f.engine->SetGenerating(true);
    try {
      ppColumnLeft(f.report, c.index);
      ADD_FAILURE() << "no error";
    } catch (const EPrintError& e) {
      EXPECT_EQ(e.Message(), GenerationError(c.message));
    }
    EXPECT_TRUE(f.engine->GetCancelled()) << "the report's error handling stops the run";
  }
  EXPECT_EQ(ppColumnLeft(f.report, 1), 70000);
}

// ---- the horizontal engine ---------------------------------------------------------------------

// Three columns 60 mm wide; a 5 mm column header, a 10 mm detail and a 4 mm
// column footer, each with one piece at its top left.
class HorizontalEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = new TColumnEngine(nullptr);
    f.report->SetEngine(engine);
    f.engine = engine;
    f.report->SetAutoStop(false);
    f.report->SetColumns(3);
    f.report->SetmmColumnWidth(60000);
    header = f.AddBand<TppColumnHeaderBand>();
    header->SetmmHeight(5000);
    Piece(header, 5000, kHeaderTag);
    detail = f.AddBand<TppDetailBand>();
    detail->SetmmHeight(10000);
    detail->SetColumnTraversal(ctLeftToRight);
    Piece(detail, 10000, kDetailTag);
    footer = f.AddBand<TppColumnFooterBand>();
    footer->SetmmHeight(4000);
    Piece(footer, 4000, kFooterTag);
    f.report->SetOnStartColumn(TNotifyEvent([this](TObject*) { log.push_back("start " + Column()); }));
    f.report->SetOnEndColumn(TNotifyEvent([this](TObject*) { log.push_back("end " + Column()); }));
  }

  void Piece(TppBand* aBand, Integer aHeight, Integer aTag) {
    auto* piece = f.AddComponent<TColumnPiece>(aBand);
    piece->SetmmHeight(aHeight);
    piece->SetmmWidth(20000);
    piece->SetTag(aTag);
  }
  std::string Column() const { return std::to_string(engine->GetCurrentColumn()); }

  void StartRun() {
    f.StartRun();
    engine->IncludePrintState(bfDetail);
  }
  // A page: flags cleared as the page engine does at the page top.
  void NewPage(Integer aPageNo, Integer aTop = 10000) {
    f.NewPage(aPageNo, aTop);
    engine->SetCurrentColumn(0);
    engine->ClearColumnFlags(3);
  }
  Drawn Page() const { return DrawnOn(engine->GetPage()); }

  TGenerationFixture f;
  TColumnEngine* engine = nullptr;
  TppColumnHeaderBand* header = nullptr;
  TppDetailBand* detail = nullptr;
  TppColumnFooterBand* footer = nullptr;
  std::vector<std::string> log;
};

TEST_F(HorizontalEngineTest, LeftToRightInTwoOrMoreColumnsGetsTheHorizontalEngine) {
  StartRun();
  EXPECT_NE(dynamic_cast<TppHorizontalBandEngine*>(detail->GetBandEngine()), nullptr);
  f.report->SetColumns(1);
  detail->ResetGenerationState();
  EXPECT_EQ(dynamic_cast<TppHorizontalBandEngine*>(detail->GetBandEngine()), nullptr);
  EXPECT_NE(dynamic_cast<TppVerticalBandEngine*>(detail->GetBandEngine()), nullptr);
}

// Columns 1, 2, 3 of a row, then the next row below: the headers print
// above each column's first instance, the rows follow each other at the
// band's height (the first below the headers), and the footers print at the
// page bottom once no further row fits.
TEST_F(HorizontalEngineTest, InstancesFillTheColumnsOfARowThenTheNextRow) {
  engine->pageBottom = 45000;  // three rows below the headers
  StartRun();
  NewPage(1);
  detail->Generate();

  const Integer l0 = 10000, l1 = 70000, l2 = 130000;
  const Drawn expected = {
      {kHeaderTag, l0, 10000}, {kDetailTag, l0, 15000},  // row 1 with the headers
      {kHeaderTag, l1, 10000}, {kDetailTag, l1, 15000},
      {kHeaderTag, l2, 10000}, {kDetailTag, l2, 15000},
      {kDetailTag, l0, 25000}, {kDetailTag, l1, 25000}, {kDetailTag, l2, 25000},  // row 2
      {kFooterTag, l0, 45000}, {kDetailTag, l0, 35000},  // row 3: no row 4 fits
      {kFooterTag, l1, 45000}, {kDetailTag, l1, 35000},
      {kFooterTag, l2, 45000}, {kDetailTag, l2, 35000},
  };
  EXPECT_EQ(Page(), expected);
  EXPECT_EQ(detail->GetCount(), 9);
  EXPECT_TRUE(detail->GetOutOfSpace());
  EXPECT_EQ(log, (std::vector<std::string>{"start 0", "start 1", "start 2", "end 0", "end 1", "end 2"}));
  EXPECT_EQ(engine->records, 9);
  // Below the last row, at the left the call began with; each row counted once.
  EXPECT_EQ(engine->GetPrintPosRect(), (TRect{10000, 45000, 200000, 45000}));
  EXPECT_EQ(engine->GetMaxBottom(), 10000 + 3 * 10000);

  // The page end has nothing left to close.
  detail->PageEnded();
  EXPECT_EQ(Page().size(), expected.size());

  // The next page starts again at the first column with its header.
  NewPage(2);
  log.clear();
  detail->SetPrintCount(1);
  detail->Generate();
  EXPECT_EQ(Page(), (Drawn{{kHeaderTag, l0, 10000}, {kDetailTag, l0, 15000}}));
  EXPECT_EQ(log, (std::vector<std::string>{"start 0"}));
}

// A page that ends in the middle of a row: the page end prints the footer
// of every column that has none yet, also of the columns the last row left
// empty; each footer and its event see their own column as the current one.
TEST_F(HorizontalEngineTest, ThePageEndPrintsTheMissingFooters) {
  engine->pageBottom = 200000;
  detail->SetPrintCount(4);
  StartRun();
  NewPage(1);
  detail->Generate();
  EXPECT_EQ(detail->GetCount(), 4);
  const Drawn beforeEnd = Page();
  ASSERT_EQ(beforeEnd.size(), 3u + 4u) << "three headers, four instances, no footer yet";
  EXPECT_EQ(std::get<2>(beforeEnd.back()), 25000) << "the fourth instance opens row 2";

  detail->PageEnded();
  const Drawn all = Page();
  ASSERT_EQ(all.size(), beforeEnd.size() + 3);
  EXPECT_EQ((Drawn(all.end() - 3, all.end())),
            (Drawn{{kFooterTag, 10000, 200000}, {kFooterTag, 70000, 200000}, {kFooterTag, 130000, 200000}}));
  EXPECT_EQ(log, (std::vector<std::string>{"start 0", "start 1", "start 2", "end 0", "end 1", "end 2"}));
  EXPECT_EQ(engine->GetCurrentColumn(), 0) << "the column being filled stays current";
  // Column footers print once a page.
  detail->PageEnded();
  EXPECT_EQ(Page().size(), all.size());
}

// A page that the title or the summary fills before any instance gets no
// column footers.
TEST_F(HorizontalEngineTest, NoFootersOnAPageWithoutInstancesWhileTitleOrSummaryGenerate) {
  for (Word state : {esTitleGenerating, esSummaryGenerating}) {
    SCOPED_TRACE(state);
    StartRun();
    NewPage(1);
    engine->IncludeEngineState(state);
    detail->PageEnded();
    EXPECT_TRUE(Page().empty());
    engine->ExcludeEngineState(state);
  }
  detail->PageEnded();
  EXPECT_EQ(Page().size(), 3u) << "otherwise every column gets its footer";
}

// An invisible detail band takes no column, prints no column header and
// leaves the print position where it was (the group footers that follow
// print there); the data still moves on.
TEST_F(HorizontalEngineTest, AnInvisibleBandTakesNoColumnAndKeepsThePrintPosition) {
  detail->SetVisible(false);
  StartRun();
  NewPage(1, 30000);
  const TRect before = engine->GetPrintPosRect();
  detail->Generate();
  detail->Generate();
  EXPECT_TRUE(Page().empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine->GetPrintPosRect(), before);
  EXPECT_EQ(engine->traversals, 2);
}

// A call that starts no instance because the page is full leaves the print
// position alone as well.
TEST_F(HorizontalEngineTest, ACallThatFitsNothingKeepsThePrintPosition) {
  engine->pageBottom = 45000;
  StartRun();
  NewPage(1, 40000);
  const TRect before = engine->GetPrintPosRect();
  detail->Generate();
  EXPECT_EQ(detail->GetCount(), 0);
  EXPECT_TRUE(detail->GetOutOfSpace());
  EXPECT_EQ(engine->GetPrintPosRect(), before);
}

// A second call on the same page (after a group's footers, say) continues
// in the next column at the print position.
TEST_F(HorizontalEngineTest, ALaterCallContinuesInTheNextColumn) {
  engine->pageBottom = 200000;
  detail->SetPrintCount(2);
  StartRun();
  NewPage(1);
  detail->Generate();
  EXPECT_EQ(engine->GetCurrentColumn(), 1);
  EXPECT_EQ(engine->GetPrintPosRect().Top, 25000);
  engine->SetPrintPosition(10000, 40000, 200000, 40000);  // a footer printed meanwhile
  detail->SetPrintCount(1);
  detail->Generate();
  const Drawn page = Page();
  EXPECT_EQ((Drawn(page.end() - 2, page.end())), (Drawn{{kHeaderTag, 130000, 40000}, {kDetailTag, 130000, 45000}}));
  EXPECT_EQ(engine->GetCurrentColumn(), 2);
}

// ---- a whole run -----------------------------------------------------------------------------------

// A detail piece whose draw command carries the "N" of the record it printed.
class TRecordPiece : public TColumnPiece {
 public:
  using TColumnPiece::TColumnPiece;
  void GenerateOnPage() override {
    TColumnPiece::GenerateOnPage();
    Variant value;
    GetReport()->GetDataPipeline()->GetFieldValue("N", value);
    SetTag(value.AsInteger());
  }
};

// A three-column report over records 1..aRecords on pages aPageHeight
// high, with a 5 mm column header (tag 50), a 10 mm detail (the record's
// number as its tag) and a 4 mm column footer (tag 100); answers the
// finished pages. Without records (kNoData): no pipeline, AutoStop off and
// a page limit of aPageLimit, the detail's tag 0.
constexpr int kNoData = -1;
std::vector<Drawn> RunRecords(int aRecords, Integer aPageHeight, Integer aPageLimit = 0) {
  TTestPage size;
  size.height = aPageHeight;
  TGenerationFixture g(size);
  auto* pageEngine = new TppEngine(nullptr);
  g.report->SetEngine(pageEngine);
  g.engine = nullptr;  // replaced (and freed) by the report
  if (aRecords != kNoData) {
    auto* rows = new TMemoryPipeline(g.owner);
    rows->SetName("plRows");
    rows->AddColumn("N", dtInteger);
    for (int n = 1; n <= aRecords; ++n) rows->AddRow({Variant(n)});
    rows->CreateFields();
    g.report->SetDataPipeline(rows);
  }
  g.report->SetAutoStop(false);
  g.report->SetPageLimit(aPageLimit);
  g.report->SetColumns(3);
  g.report->SetmmColumnWidth(60000);
  auto piece = [&](TppBand* aBand, TColumnPiece* aPiece, Integer aHeight, Integer aTag) {
    aBand->SetmmHeight(aHeight);
    aPiece->SetBand(aBand);
    aPiece->SetmmHeight(aHeight);
    aPiece->SetTag(aTag);
  };
  piece(g.AddBand<TppColumnHeaderBand>(), new TColumnPiece(g.owner), 5000, 50);
  auto* detail = g.AddBand<TppDetailBand>();
  detail->SetColumnTraversal(ctLeftToRight);
  piece(detail, aRecords == kNoData ? new TColumnPiece(g.owner) : new TRecordPiece(g.owner), 10000, 0);
  piece(g.AddBand<TppColumnFooterBand>(), new TColumnPiece(g.owner), 4000, 100);

  std::vector<Drawn> pages;
  pageEngine->Callbacks().ReportPageReady = [&](TppPage* aPage) {
    if (aPage->DrawCommandCount() > 0) pages.push_back(DrawnOn(aPage));
    if (pages.size() > 10) pageEngine->SetCancelled(true);  // bounds a run that would not end
  };
  TppPageRequest request;
  request.SetPageSetting(psAll);
  request.SetPageRequested(1);
  pageEngine->RequestPage(&request);
  return pages;
}

// Without data the detail prints until the page is full: each row fills
// columns 1, 2, 3 and the next row starts below; the headers stand over the
// first row, the footers at the page bottom.
TEST(HorizontalEngineRun, AThreeColumnReportWithoutDataFillsRowsLeftToRight) {
  const std::vector<Drawn> pages = RunRecords(kNoData, 297000, 1);
  ASSERT_EQ(pages.size(), 1u) << "the page limit ends the run";
  // 297 mm less 10 mm margins and the column footer's 4 mm: 26 rows below the headers.
  const Integer bottom = 297000 - 10000 - 4000;
  Drawn expected;
  for (Integer row = 0; row < 26; ++row)
    for (Integer column = 0; column < 3; ++column) {
      const Integer left = 10000 + 60000 * column;
      const Integer top = 15000 + 10000 * row;
      if (row == 0) expected.emplace_back(50, left, 10000);
      if (row == 25) expected.emplace_back(100, left, bottom);  // no further row fits
      expected.emplace_back(0, left, top);
    }
  EXPECT_EQ(pages[0], expected);
}

// Records 1 to 7: 1, 2, 3 in the first row under the headers, 4, 5, 6 in
// the second, 7 alone in the third; every column gets its footer at the
// page end.
TEST(HorizontalEngineRun, RecordsFillTheRowsInOrder) {
  const std::vector<Drawn> pages = RunRecords(7, 297000);
  ASSERT_EQ(pages.size(), 1u);
  const Integer bottom = 297000 - 10000 - 4000;
  EXPECT_EQ(pages[0], (Drawn{{50, 10000, 10000},
                             {1, 10000, 15000},
                             {50, 70000, 10000},
                             {2, 70000, 15000},
                             {50, 130000, 10000},
                             {3, 130000, 15000},
                             {4, 10000, 25000},
                             {5, 70000, 25000},
                             {6, 130000, 25000},
                             {7, 10000, 35000},
                             {100, 10000, bottom},
                             {100, 70000, bottom},
                             {100, 130000, bottom}}));
}

// Pages with room for three rows: nine records a page, each page with the
// headers of the columns it uses and the footers of all three; no record
// is lost or repeated at the page ends.
TEST(HorizontalEngineRun, EveryPageStartsAtTheFirstColumnUnderItsHeaders) {
  const std::vector<Drawn> pages = RunRecords(20, 60000);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<int> records;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    int headers = 0;
    std::vector<Integer> footerLefts;
    for (const auto& [tag, left, top] : pages[p]) {
      if (tag == 50) {
        ++headers;
      } else if (tag == 100) {
        footerLefts.push_back(left);
        EXPECT_EQ(top, 60000 - 10000 - 4000);
      } else {
        const int index = static_cast<int>(records.size()) % 9;  // place on its page
        EXPECT_EQ(left, 10000 + 60000 * (index % 3)) << "record " << tag;
        EXPECT_EQ(top, 15000 + 10000 * (index / 3)) << "record " << tag;
        records.push_back(tag);
      }
    }
    EXPECT_EQ(headers, p < 2 ? 3 : 2) << "the last page uses two columns";
    EXPECT_EQ(footerLefts, (std::vector<Integer>{10000, 70000, 130000}));
  }
  std::vector<int> expected;
  for (int n = 1; n <= 20; ++n) expected.push_back(n);
  EXPECT_EQ(records, expected);
}

}  // namespace
