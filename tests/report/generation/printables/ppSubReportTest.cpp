// Subreports: a child report printed inside a band of its parent, as rows
// below each master record (running over page ends), as fixed frames side by
// side, and as sections whose pages join the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/generation/bands/ppBands.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppCtrls.h"
#include "report/generation/printables/ppSubRpt.h"
#include "report/generation/report/ppReport.h"
#include "tests/report/generation/LayoutPagesTest.h"

namespace {

std::string DBText(const std::string& aName, const std::string& aPipeline, const std::string& aField, Integer aTop,
                   Integer aLeft = 2000) {
  return "object pp" + aName + ": TppDBText\n  UserName = '" + aName + "'\n  DataField = '" + aField +
         "'\n  DataPipeline = " + aPipeline +
         "\n  Font.Name = 'Arial'\n  Font.Size = 10\n  Transparent = True\n  mmHeight = 5000\n  mmLeft = " +
         std::to_string(aLeft) + "\n  mmTop = " + std::to_string(aTop) + "\n  mmWidth = 40000\nend\n";
}

// Indents every line of aText by aSpaces.
std::string Indent(const std::string& aText, int aSpaces) {
  std::string out;
  const std::string pad(static_cast<size_t>(aSpaces), ' ');
  size_t start = 0;
  while (start < aText.size()) {
    const size_t end = aText.find('\n', start);
    out += pad + aText.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

const std::string kPage =
    "PrinterSetup.mmMarginBottom = 10000\nPrinterSetup.mmMarginLeft = 10000\nPrinterSetup.mmMarginRight = 10000\n"
    "PrinterSetup.mmMarginTop = 10000\nPrinterSetup.mmPaperHeight = 100000\nPrinterSetup.mmPaperWidth = 210000\n"
    "Units = utMillimeters\n";

// A subreport of aSettings whose child report walks aPipeline with a detail
// band of 5 mm holding aChildContents (and aChildBands before it).
std::string SubReport(const std::string& aName, const std::string& aSettings, const std::string& aPipeline,
                      const std::string& aChildContents, const std::string& aChildBands = "") {
  return "object pp" + aName + ": TppSubReport\n  UserName = '" + aName + "'\n" + Indent(aSettings, 2) +
         "  object pp" + aName + "Child: TppChildReport\n    AutoStop = False\n    Version = '10.09'\n    DataPipeline = " + aPipeline +
         "\n" + Indent(kPage, 4) + Indent(aChildBands, 4) + "    object pp" + aName +
         "Detail: TppDetailBand\n      mmHeight = 5000\n" + Indent(aChildContents, 6) + "    end\n  end\nend\n";
}

// A report over plCustomers whose detail band (aDetailSettings) holds aContents.
std::string Report(const std::string& aDetailSettings, const std::string& aContents,
                   const std::string& aBands = "") {
  return "object ppReport1: TppReport\n  AutoStop = False\n  DataPipeline = plCustomers\n  Version = '10.09'\n" +
         Indent(kPage, 2) +
         Indent(aBands, 2) + "  object ppDetailBand1: TppDetailBand\n" + Indent(aDetailSettings, 4) +
         Indent(aContents, 4) + "  end\nend\n";
}

class SubReportTest : public TLayoutPagesTest {
 protected:
  void SetUp() override {
    TLayoutPagesTest::SetUp();
    (void)TppSubReport::StaticClass();
    (void)TppDBText::StaticClass();
  }
  // aCustomers customers C1.. with aLines lines each (L<customer>.<n>).
  void MakeData(int aCustomers, const std::vector<int>& aLines) {
    std::vector<std::vector<Variant>> customers, lines;
    for (int c = 1; c <= aCustomers; ++c) {
      customers.push_back({Variant(c), Variant("C" + std::to_string(c))});
      for (int n = 1; n <= aLines[static_cast<size_t>(c - 1)]; ++n)
        lines.push_back({Variant(c), Variant("L" + std::to_string(c) + "." + std::to_string(n))});
    }
    customersPipeline = NewDataPipeline(owner, "plCustomers", {{"Id"}, {"Name"}}, customers);
    linesPipeline = NewDataPipeline(owner, "plLines", {{"CustId"}, {"Item"}}, lines);
    linesPipeline->AddLink(customersPipeline, "Id", "CustId");
  }
  // Every text of the page, top to bottom.
  static std::vector<std::string> PageTexts(const TReceivedPage& aPage) {
    std::vector<TCommand> commands = aPage.commands;
    std::stable_sort(commands.begin(), commands.end(),
                     [](const TCommand& a, const TCommand& b) { return a.top < b.top; });
    std::vector<std::string> texts;
    for (const TCommand& c : commands)
      if (!c.text.empty()) texts.push_back(c.text);
    return texts;
  }

  TMemoryPipeline* customersPipeline = nullptr;
  TMemoryPipeline* linesPipeline = nullptr;
};

TEST_F(SubReportTest, ChildRowsPrintBelowEachMasterRecordAndRunOverThePageEnd) {
  MakeData(3, {2, 16, 1});
  const auto& pages = GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Lines", "mmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plLines",
                           DBText("Item", "plLines", "Item", 0, 20000))),
      {customersPipeline, linesPipeline});
  std::vector<std::string> all;
  for (const TReceivedPage& page : pages)
    for (const std::string& text : PageTexts(page)) all.push_back(text);
  std::vector<std::string> expected{"C1", "L1.1", "L1.2", "C2"};
  for (int n = 1; n <= 16; ++n) expected.push_back("L2." + std::to_string(n));
  expected.push_back("C3");
  expected.push_back("L3.1");
  EXPECT_EQ(all, expected);
  ASSERT_EQ(pages.size(), 2u);
  // 80 mm of page: C1 and its 2 lines (6 + 10 mm, then the band's 12 mm
  // minimum), C2 at 26 mm and its lines from 32 mm, 5 mm each, up to 90 mm.
  const std::vector<TCommand> items = pages[0].Of("Item");
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].top, 10000 + 6000);
  EXPECT_EQ(items[1].top, 10000 + 6000 + 5000);
  EXPECT_EQ(items[0].left, 10000 + 20000);
}

TEST_F(SubReportTest, SectionsMakeTheirOwnPagesNumberedPerSection) {
  MakeData(3, {3, 25, 1});
  const std::string header =
      "object ppSectionHeader: TppHeaderBand\n  mmHeight = 5000\n"
      "  object ppPageSet: TppSystemVariable\n    UserName = 'PageSet'\n    VarType = vtPageSetDesc\n"
      "    Font.Name = 'Arial'\n    Font.Size = 10\n    Transparent = True\n    mmHeight = 5000\n"
      "    mmLeft = 100000\n    mmTop = 0\n    mmWidth = 50000\n  end\nend\n";
  const auto& pages = GenerateWith(
      Report("mmHeight = 5000\n",
             SubReport("Section", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n",
                       "plLines", DBText("Item", "plLines", "Item", 0, 20000), header),
             "PassSetting = psTwoPass\n"),
      {customersPipeline, linesPipeline});
  // 80 mm a page: the header and 15 lines.
  ASSERT_EQ(pages.size(), 4u);
  std::vector<std::string> pageSets;
  std::vector<size_t> items;
  for (const TReceivedPage& page : pages) {
    const auto set = page.Of("PageSet");
    pageSets.push_back(set.empty() ? "" : set[0].text);
    items.push_back(page.Of("Item").size());
  }
  EXPECT_EQ(pageSets, (std::vector<std::string>{"Page 1 of 1", "Page 1 of 2", "Page 2 of 2", "Page 1 of 1"}));
  EXPECT_EQ(items, (std::vector<size_t>{3, 15, 10, 1}));
  EXPECT_EQ(pages[3].Of("Item")[0].text, "L3.1");
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].absolutePageNo, static_cast<Integer>(i + 1));
  // The child's runs keep their positions in the parent's page records only
  // as long as the report lives.
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({customersPipeline, linesPipeline}));
}

}  // namespace
