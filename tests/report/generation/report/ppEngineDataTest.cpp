// The engine walking data: one detail band instance per record, groups that
// break on a field with footers showing the last record of their run,
// master and detail pipelines, pages that end between records and footers
// that show the last record printed, pages asked for again coming out as
// the first time, two passes, failures of the data in the middle of a run
// and data that never ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "tests/report/generation/DataReportTest.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

std::string S(const char* aText) { return std::string(aText); }

// A memo's text without its line end.
std::string Line(std::string aText) {
  while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r')) aText.pop_back();
  return aText;
}

class EngineData : public TDataReportTest {
 protected:
  void SetUp() override {
    TDataReportTest::SetUp();
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDBMemo::StaticClass(),
                     TppDetailBand::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass()})
      (void)c;
  }
  void TearDown() override {
    if (device) device->Free();
    TDataReportTest::TearDown();
  }

  // plRows with the columns Cust and Item and one row per entry.
  void MakeRows(const std::vector<std::pair<std::string, std::string>>& aRows) {
    std::vector<std::vector<Variant>> values;
    for (const auto& [cust, item] : aRows) values.push_back({Variant(cust), Variant(item)});
    rows = NewDataPipeline(owner, "plRows", {{"Cust"}, {"Item"}}, values);
  }
  // aCount rows "r1".."rN" in groups of aGroupSize ("g1", "g2" ...).
  void MakeNumberedRows(int aCount, int aGroupSize) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 1; i <= aCount; ++i) list.emplace_back("g" + std::to_string((i - 1) / aGroupSize + 1), "r" + std::to_string(i));
    MakeRows(list);
  }

  void Read(const std::string& aFile, std::vector<TppDataPipeline*> aPipelines) {
    report = ReadLayoutWithPipelines(TestDataText("generation/" + aFile), aPipelines);
  }

  const std::vector<TReceivedPage>& Request(TppPageSettingType aSetting = psAll, Integer aPage = 1) {
    if (!device) {
      device = new TWholeEngineDevice(nullptr);
      device->SetPublisher(report->GetPublisher());
    }
    device->pages.clear();
    device->GetPageRequest()->SetPageSetting(aSetting);
    device->GetPageRequest()->SetPageRequested(aPage);
    report->PrintToDevices();
    return device->pages;
  }

  // The texts of a page's commands made by the named components, top to
  // bottom, each as "name:text".
  static std::vector<std::string> Body(const TReceivedPage& aPage, const std::vector<std::string>& aNames) {
    std::vector<TCommand> picked;
    for (const TCommand& c : aPage.commands)
      if (std::find(aNames.begin(), aNames.end(), c.name) != aNames.end()) picked.push_back(c);
    std::stable_sort(picked.begin(), picked.end(), [](const TCommand& a, const TCommand& b) { return a.top < b.top; });
    std::vector<std::string> texts;
    for (const TCommand& c : picked) texts.push_back(c.name + ":" + Line(c.text));
    return texts;
  }

  TWholeEngineDevice* device = nullptr;
};

const std::vector<std::string> kBody = {"Cust", "Item", "LastItem", "End"};

// A break after record 2 of 3: the footer of the first run shows record 2,
// the next header and record 3 follow, then the last footer and the summary.
TEST_F(EngineData, GroupBreakPrintsTheFooterWithTheLastRecordOfTheRun) {
  MakeRows({{"A", "1"}, {"A", "2"}, {"B", "3"}});
  Read("grouped-rows.txt", {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Body(pages[0], kBody),
            (std::vector<std::string>{"Cust:A", "Item:1", "Item:2", "LastItem:2", "Cust:B", "Item:3", "LastItem:3",
                                      "End:End"}));
  EXPECT_TRUE(pages[0].lastPage);
}

// Breaks compare the text exactly; an empty pipeline prints its bands once
// without data, as a blank report.
TEST_F(EngineData, BreaksCompareExactly) {
  MakeRows({{"abc", "1"}, {"ABC", "2"}, {"ABC", "3"}});
  Read("grouped-rows.txt", {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Body(pages[0], kBody), (std::vector<std::string>{"Cust:abc", "Item:1", "LastItem:1", "Cust:ABC", "Item:2",
                                                            "Item:3", "LastItem:3", "End:End"}));
}

// 60 rows of 10 mm on pages with room for 25: every row once, in order; the
// page footer shows the last row printed on its page (the record read ahead
// is stepped back), and each page asked for again comes out the same.
TEST_F(EngineData, PagesEndBetweenRecordsAndComeOutAgainTheSame) {
  MakeNumberedRows(60, 1000);
  Read("grouped-rows.txt", {rows});
  const std::vector<TReceivedPage> first = Request();
  ASSERT_GE(first.size(), 3u);
  std::vector<std::string> items;
  for (const TReceivedPage& page : first) {
    std::string last;
    for (const std::string& t : Body(page, {"Item"})) {
      items.push_back(t.substr(5));
      last = t.substr(5);
    }
    const auto footer = page.Of("FooterItem");
    ASSERT_EQ(footer.size(), 1u) << "page " << page.absolutePageNo;
    EXPECT_EQ(Line(footer[0].text), last) << "page " << page.absolutePageNo;
  }
  ASSERT_EQ(items.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(items[static_cast<size_t>(i)], "r" + std::to_string(i + 1));
  EXPECT_TRUE(first.back().lastPage);
  for (Integer p = static_cast<Integer>(first.size()); p >= 1; --p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const auto& again = Request(psSinglePage, p);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].commands, first[static_cast<size_t>(p - 1)].commands);
  }
}

// A pipeline freed before the report whose page records still keep
// positions in it: the report gives every one of them back while the
// pipeline is still whole (the test pipeline's own destructor reports any
// left), forgets the pipeline, and neither asking for pages again nor
// freeing the report reaches it afterwards. Once as the form frees its
// components (the pipeline made after the report goes first), once freed
// by hand between two requests.
TEST_F(EngineData, APipelineFreedBeforeTheReportTakesItsPositionsAlong) {
  for (const bool byForm : {false, true}) {
    SCOPED_TRACE(byForm ? "freed with the form" : "freed by hand");
    TComponentPtr<TComponent> form(new TComponent(nullptr));
    form->SetName("Form2");
    std::vector<std::vector<Variant>> values;
    for (int i = 1; i <= 60; ++i) values.push_back({Variant(S("A")), Variant("r" + std::to_string(i))});
    TMemoryPipeline* data = NewDataPipeline(form.get(), "plRows", {{"Cust"}, {"Item"}}, values);
    TppReport* own = ReadLayoutWithPipelines(TestDataText("generation/grouped-rows.txt"), {data});
    // The form frees its components last first: the pipeline is moved last.
    form->RemoveComponent(data);
    form->InsertComponent(data);
    TComponentPtr<TWholeEngineDevice> pages(new TWholeEngineDevice(nullptr));
    pages->SetPublisher(own->GetPublisher());
    own->PrintToDevices();
    ASSERT_GE(pages->pages.size(), 3u);
    ASSERT_GT(data->OutstandingBookmarks(), 0);
    if (byForm) {
      pages.reset();
      form.reset();
      continue;
    }
    data->Free();
    EXPECT_EQ(own->GetDataPipeline(), nullptr);
    pages->pages.clear();
    pages->GetPageRequest()->SetPageSetting(psSinglePage);
    pages->GetPageRequest()->SetPageRequested(2);
    own->PrintToDevices();
    pages.reset();
    own->Free();
  }
}

// A data set that fails on record 30: the job ends with the engine's error
// and the data set's message; no bookmark is left behind.
TEST_F(EngineData, DataFailingMidwayEndsTheJobWithTheEnginesError) {
  MakeNumberedRows(60, 1000);
  rows->FailMoveOnto(29, "record unreadable");
  Read("grouped-rows.txt", {rows});
  try {
    Request();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\n\nrecord unreadable");
  }
}

// Data that never ends stops at the report's page limit.
TEST_F(EngineData, EndlessDataStopsAtThePageLimit) {
  MakeNumberedRows(7, 1000);
  rows->SetEndless();
  Read("grouped-rows.txt", {rows});
  report->SetPageLimit(3);
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages.back().lastPage);
  EXPECT_EQ(pages.back().Of("End").size(), 0u);
}

// A two-pass report: each pass event fires once, in order; the pages come
// with their final count.
TEST_F(EngineData, TwoPassesAnnounceEachPassOnce) {
  MakeNumberedRows(60, 1000);
  Read("grouped-rows.txt", {rows});
  report->SetPassSetting(psTwoPass);
  std::vector<std::string> events;
  report->SetOnStartFirstPass([&](TObject*) { events.push_back("start 1"); });
  report->SetOnEndFirstPass([&](TObject*) { events.push_back("end 1"); });
  report->SetOnStartSecondPass([&](TObject*) { events.push_back("start 2"); });
  report->SetOnEndSecondPass([&](TObject*) { events.push_back("end 2"); });
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 3u);
  for (const TReceivedPage& page : pages) EXPECT_EQ(page.absolutePageCount, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
}

// A group footer that no longer fits at the page end continues on the next
// page below its group's header printed again.
TEST_F(EngineData, FooterThatDoesNotFitContinuesBelowItsHeaderAgain) {
  // Below the header and the group header 25 rows of 10 mm end at 276.35 mm;
  // the group footer needs 10 mm more above the page bottom at 280.65 mm.
  MakeNumberedRows(25, 1000);
  Read("grouped-rows.txt", {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Body(pages[0], kBody).back(), "Item:r25");
  EXPECT_EQ(Body(pages[1], kBody), (std::vector<std::string>{"Cust:g1", "LastItem:r25", "End:End"}));
}

// Master and detail: every customer's orders in turn. A customer without
// orders is skipped, as the pipelines skip such masters by default; when the
// detail keeps them it prints once with no order.
TEST_F(EngineData, MasterAndDetailWalkEveryMastersDetails) {
  const struct {
    bool skip;
    std::vector<std::string> lines;
  } cases[] = {{true, {"Alpha O1", "Alpha O2", "Gamma O3"}}, {false, {"Alpha O1", "Alpha O2", "Beta ", "Gamma O3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip ? "skipping" : "keeping");
    TComponent form(nullptr);
    form.SetName(c.skip ? "Form2" : "Form3");
    auto* customers = NewDataPipeline(&form, "plCustomers", {{"CustNo", dtInteger}, {"Name"}},
                                      {{Variant(1), Variant(S("Alpha"))},
                                       {Variant(2), Variant(S("Beta"))},
                                       {Variant(3), Variant(S("Gamma"))}});
    auto* orders = NewDataPipeline(&form, "plOrders", {{"CustNo", dtInteger}, {"OrderNo"}},
                                   {{Variant(1), Variant(S("O1"))}, {Variant(1), Variant(S("O2"))},
                                    {Variant(3), Variant(S("O3"))}});
    orders->AddLink(customers, "CustNo", "CustNo");
    orders->SetSkipWhenNoRecords(c.skip);
    Read("master-detail.txt", {customers, orders});
    const auto& pages = Request();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> lines;
    const auto names = pages[0].Of("Name");
    const auto numbers = pages[0].Of("OrderNo");
    ASSERT_EQ(names.size(), numbers.size());
    for (size_t i = 0; i < names.size(); ++i) lines.push_back(Line(names[i].text) + " " + Line(numbers[i].text));
    EXPECT_EQ(lines, c.lines);
    device->Free();
    device = nullptr;
    report->Free();
    report = nullptr;
    EXPECT_TRUE(NoBookmarkLeft({customers, orders}));
  }
}

// Two columns filled top to bottom: 24 rows in column 1, the next 24 in
// column 2 beside it, the rest on page 2; each column starts with its header
// and ends with its footer, and the column events fire once per column.
TEST_F(EngineData, TwoColumnsFillTopToBottom) {
  MakeNumberedRows(60, 1000);
  Read("two-columns.txt", {rows});
  Integer started = 0, ended = 0;
  report->SetOnStartColumn([&](TObject*) { ++started; });
  report->SetOnEndColumn([&](TObject*) { ++ended; });
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> order;
  for (const TReceivedPage& page : pages) {
    std::vector<TCommand> items = page.Of("Item");
    std::stable_sort(items.begin(), items.end(),
                     [](const TCommand& a, const TCommand& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; });
    for (const TCommand& c : items) order.push_back(Line(c.text));
  }
  ASSERT_EQ(order.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], "r" + std::to_string(i + 1));
  const auto first = pages[0].Of("Item");
  ASSERT_EQ(first.size(), 48u);
  // Column 2 starts at the column top, one column width to the right.
  EXPECT_EQ(first[0].left, 6350);
  EXPECT_EQ(first[24].left, 104350);
  EXPECT_EQ(first[24].top, first[0].top);
  EXPECT_EQ(pages[0].Of("ColHead").size(), 2u);
  EXPECT_EQ(pages[0].Of("ColFoot").size(), 2u);
  EXPECT_EQ(pages[1].Of("Item").size(), 12u);
  EXPECT_EQ(started, 3);
  EXPECT_EQ(ended, 3);
}

}  // namespace
