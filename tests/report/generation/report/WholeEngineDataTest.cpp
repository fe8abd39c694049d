// Data-driven reports end to end, from layouts in text form over in-memory
// pipelines: groups with footer sums, two passes with "Page N of M" and a
// look-ahead total in the title, keep-together runs that move whole to the
// next page, master and detail, two columns. Each is checked on the
// published pages' draw commands and, printed to a PDF file, on what
// pdftotext reads from every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

std::string Line(std::string aText) {
  while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r')) aText.pop_back();
  return aText;
}

class WholeEngineData : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDBText::StaticClass(),
                     TppDBCalc::StaticClass(), TppSystemVariable::StaticClass(), TppDBMemo::StaticClass(),
                     TppDetailBand::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass(),
                     TppPDFDevice::StaticClass()})
      (void)c;
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    if (device) device->Free();
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // plRows: Cust "g1", "g2" ... in runs of the given sizes; Item "r1", "r2"
  // ...; Amount half the row number.
  TMemoryPipeline* MakeRows(const std::vector<int>& aGroupSizes, TComponent* aOwner = nullptr) {
    std::vector<std::vector<Variant>> values;
    int row = 0;
    for (size_t g = 0; g < aGroupSizes.size(); ++g)
      for (int i = 0; i < aGroupSizes[g]; ++i) {
        ++row;
        values.push_back({Variant("g" + std::to_string(g + 1)), Variant("r" + std::to_string(row)), Variant(row * 0.5)});
      }
    return NewDataPipeline(aOwner ? aOwner : owner, "plRows", {{"Cust"}, {"Item"}, {"Amount", dtDouble}}, values);
  }

  const std::vector<TReceivedPage>& Request() {
    if (!device) {
      device = new TWholeEngineDevice(nullptr);
      device->SetPublisher(report->GetPublisher());
    }
    device->pages.clear();
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  // The report printed to a PDF file without dialogs: pdftotext's text of
  // each page.
  std::vector<std::string> PrintToPdf(const std::string& aName) {
    const std::string file = Path(aName);
    report->SetDeviceType("PDF");
    report->SetTextFileName(file);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->PrintReport();
    return PdfPageTexts(file);
  }

  // Every text of every page's commands is on the same page of the PDF.
  void ExpectPdfShowsThePages(const std::vector<TReceivedPage> aPages, const std::string& aName) {
    const std::vector<std::string> pdf = PrintToPdf(aName);
    ASSERT_EQ(pdf.size(), aPages.size());
    for (size_t p = 0; p < pdf.size(); ++p)
      for (const TCommand& c : aPages[p].commands) {
        const std::string text = Line(c.text);
        if (!text.empty()) {
          EXPECT_NE(pdf[p].find(text), std::string::npos) << "page " << p + 1 << ": " << c;
        }
      }
  }

  // "name:text" of the named components' commands, top to bottom.
  static std::vector<std::string> Body(const TReceivedPage& aPage, const std::vector<std::string>& aNames) {
    std::vector<TCommand> picked;
    for (const TCommand& c : aPage.commands)
      if (std::find(aNames.begin(), aNames.end(), c.name) != aNames.end()) picked.push_back(c);
    std::stable_sort(picked.begin(), picked.end(), [](const TCommand& a, const TCommand& b) { return a.top < b.top; });
    std::vector<std::string> texts;
    for (const TCommand& c : picked) texts.push_back(c.name + ":" + Line(c.text));
    return texts;
  }
  // The first text of the named component on a page ("" when none).
  static std::string TextOf(const TReceivedPage& aPage, const std::string& aName) {
    const auto found = aPage.Of(aName);
    return found.empty() ? "" : Line(found.front().text);
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TWholeEngineDevice* device = nullptr;
};

// Three groups of five rows on one page: each footer sums its own group,
// the summary sums all, and the title already shows the final total.
TEST_F(WholeEngineData, GroupFootersSumTheirGroups) {
  TMemoryPipeline* rows = MakeRows({5, 5, 5});
  report = ReadLayoutWithPipelines(TestDataText("generation/grouped-sums.txt"), {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> body = Body(pages[0], {"LookAheadTotal", "PageSet", "Cust", "GroupSum", "GrandSum"});
  EXPECT_EQ(body, (std::vector<std::string>{"LookAheadTotal:60.00", "PageSet:Page 1 of 1", "Cust:g1", "GroupSum:7.50",
                                            "Cust:g2", "GroupSum:20.00", "Cust:g3", "GroupSum:32.50",
                                            "GrandSum:60.00"}));
  EXPECT_EQ(pages[0].Of("Item").size(), 15u);
  ExpectPdfShowsThePages(pages, "sums.pdf");
}

// Sixty rows over three pages, two passes: every page says "Page n of 3",
// the title on page 1 shows the total known only at the end, the groups'
// headers repeat on the pages their runs continue on, and the sums hold.
TEST_F(WholeEngineData, TwoPassesNumberThePagesAndFillInTheTotalAhead) {
  TMemoryPipeline* rows = MakeRows({20, 20, 20});
  report = ReadLayoutWithPipelines(TestDataText("generation/grouped-sums.txt"), {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> sums;
  int items = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(TextOf(pages[p], "PageSet"), "Page " + std::to_string(p + 1) + " of 3");
    EXPECT_EQ(pages[p].absolutePageCount, 3);
    for (const std::string& s : Body(pages[p], {"GroupSum"})) sums.push_back(s.substr(9));
    items += static_cast<int>(pages[p].Of("Item").size());
    EXPECT_FALSE(pages[p].Of("Cust").empty());
  }
  EXPECT_EQ(TextOf(pages[0], "LookAheadTotal"), "915.00");
  EXPECT_EQ(TextOf(pages[2], "GrandSum"), "915.00");
  EXPECT_EQ(sums, (std::vector<std::string>{"105.00", "305.00", "505.00"}));
  EXPECT_EQ(items, 60);
  ExpectPdfShowsThePages(pages, "two-pass.pdf");
}

// Runs kept together: the second run (20 rows) does not fit below the first
// and moves whole to page 2; the third moves to page 3. Without the setting
// the second run starts on page 1.
TEST_F(WholeEngineData, KeepTogetherMovesARunWholeToTheNextPage) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept together" : "not kept");
    // Each run reads its layout into a form of its own.
    TComponent* form = new TComponent(nullptr);
    form->SetName(keep ? "Form2" : "Form3");
    TMemoryPipeline* rows = MakeRows({10, 20, 5}, form);
    report = ReadLayoutWithPipelines(TestDataText("generation/grouped-sums.txt"), {rows});
    report->GetGroup(0)->SetKeepTogether(keep);
    const std::vector<TReceivedPage> pages = Request();
    // The page each run's header and rows are on.
    auto pagesOf = [&](const std::string& aCust, int aFirst, int aLast) {
      std::vector<Integer> found;
      for (const TReceivedPage& page : pages) {
        bool here = false;
        for (const TCommand& c : page.commands)
          if ((c.name == "Cust" && Line(c.text) == aCust)) here = true;
        for (int r = aFirst; r <= aLast; ++r)
          for (const TCommand& c : page.Of("Item"))
            if (Line(c.text) == "r" + std::to_string(r)) here = true;
        if (here) found.push_back(page.absolutePageNo);
      }
      return found;
    };
    if (keep) {
      EXPECT_EQ(pagesOf("g1", 1, 10), (std::vector<Integer>{1}));
      EXPECT_EQ(pagesOf("g2", 11, 30), (std::vector<Integer>{2}));
      EXPECT_EQ(pagesOf("g3", 31, 35), (std::vector<Integer>{3}));
      ASSERT_EQ(pages.size(), 3u);
      ExpectPdfShowsThePages(pages, "kept.pdf");
    } else {
      EXPECT_EQ(pagesOf("g2", 11, 30), (std::vector<Integer>{1, 2}));
    }
    std::vector<std::string> sums;
    for (const TReceivedPage& page : pages)
      for (const std::string& s : Body(page, {"GroupSum"})) sums.push_back(s.substr(9));
    EXPECT_EQ(sums, (std::vector<std::string>{"27.50", "205.00", "82.50"}));
    device->Free();
    device = nullptr;
    report->Free();
    report = nullptr;
    (void)rows;
    form->Free();
  }
}

// Master and detail, and two columns: the pages the device receives are
// the pages of the PDF file.
TEST_F(WholeEngineData, MasterDetailAndColumnsPrintToPdfAsPublished) {
  auto* customers = NewDataPipeline(owner, "plCustomers", {{"CustNo", dtInteger}, {"Name"}},
                                    {{Variant(1), Variant(std::string("Alpha"))},
                                     {Variant(2), Variant(std::string("Beta"))}});
  auto* orders = NewDataPipeline(owner, "plOrders", {{"CustNo", dtInteger}, {"OrderNo"}},
                                 {{Variant(1), Variant(std::string("O1"))},
                                  {Variant(2), Variant(std::string("O2"))},
                                  {Variant(2), Variant(std::string("O3"))}});
  orders->AddLink(customers, "CustNo", "CustNo");
  report = ReadLayoutWithPipelines(TestDataText("generation/master-detail.txt"), {customers, orders});
  {
    const auto& pages = Request();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Of("OrderNo").size(), 3u);
    ExpectPdfShowsThePages(pages, "master-detail.pdf");
  }
  device->Free();
  device = nullptr;
  report->Free();
  report = nullptr;
  TComponent* form = new TComponent(nullptr);
  form->SetName("Form2");
  TComponentPtr<TComponent> formGuard(form);
  TMemoryPipeline* rows = MakeRows({60}, form);
  report = ReadLayoutWithPipelines(TestDataText("generation/two-columns.txt"), {rows});
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 2u);
  ExpectPdfShowsThePages(pages, "columns.pdf");
  device->Free();
  device = nullptr;
  report->Free();
  report = nullptr;
}

// Nested groups: the outer footer prints only when its own run ends, not at
// the inner group's breaks inside it, and each footer sums its own run.
TEST_F(WholeEngineData, NestedGroupsCloseOnlyTheirOwnRuns) {
  const char* rows[][3] = {{"N", "a", "r1"}, {"N", "a", "r2"}, {"N", "b", "r3"}, {"S", "c", "r4"}, {"S", "c", "r5"}};
  std::vector<std::vector<Variant>> values;
  for (size_t i = 0; i < std::size(rows); ++i)
    values.push_back({Variant(std::string(rows[i][0])), Variant(std::string(rows[i][1])),
                      Variant(std::string(rows[i][2])), Variant((static_cast<double>(i) + 1) * 0.5)});
  TMemoryPipeline* pipeline =
      NewDataPipeline(owner, "plRows", {{"Region"}, {"Cust"}, {"Item"}, {"Amount", dtDouble}}, values);
  report = ReadLayoutWithPipelines(TestDataText("generation/nested-groups.txt"), {pipeline});
  const std::vector<TReceivedPage> pages = Request();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Body(pages[0], {"RegionHead", "CustHead", "Item", "CustSum", "RegionSum", "GrandSum"}),
            (std::vector<std::string>{"RegionHead:N", "CustHead:a", "Item:r1", "Item:r2", "CustSum:1.50",
                                      "CustHead:b", "Item:r3", "CustSum:1.50", "RegionSum:3.00", "RegionHead:S",
                                      "CustHead:c", "Item:r4", "Item:r5", "CustSum:4.50", "RegionSum:4.50",
                                      "GrandSum:7.50"}));
  ExpectPdfShowsThePages(pages, "nested.pdf");
}

// Data that fails in the middle of a PDF job, or cannot be opened: the job
// ends with the engine's error and leaves no file behind.
TEST_F(WholeEngineData, DataFailingDuringAPdfJobLeavesNoFile) {
  for (bool atOpen : {false, true}) {
    SCOPED_TRACE(atOpen ? "at open" : "on record 40");
    TComponent* form = new TComponent(nullptr);
    form->SetName(atOpen ? "Form2" : "Form3");
    TComponentPtr<TComponent> formGuard(form);
    TMemoryPipeline* rows = MakeRows({20, 20, 20}, form);
    rows->SetUserName("plRows");
    if (atOpen) rows->FailOpen("disk gone");
    else rows->FailMoveOnto(39, "record unreadable");
    report = ReadLayoutWithPipelines(TestDataText("generation/grouped-sums.txt"), {rows});
    try {
      PrintToPdf("broken.pdf");
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), atOpen ? "Cannot generate report.\n\nplRows: Could not open DataSet.\n\ndisk gone"
                                     : "Cannot generate report.\n\nrecord unreadable");
    }
    EXPECT_EQ(FolderNames(), std::vector<std::string>{});
    report->Free();
    report = nullptr;
  }
}

}  // namespace
