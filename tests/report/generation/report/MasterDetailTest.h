#pragma once
// A parameterised fixture over the ways a master/detail report prints its
// detail rows through a subreport: how the subreport prints (rows in the
// band, a fixed frame, a fixed frame over all its data, sections of their
// own), one or two passes, and the masters' detail counts (masters without
// rows, with one, with more than a page holds, in any order). The masters
// are the customers C1.. of SubReportLayouts.h, their rows L<c>.<n>.
//
//   class MyTest : public MasterDetailTest {};
//   TEST_P(MyTest, EveryRowPrints) {
//     EXPECT_TRUE(EveryRowOnceUnderItsMaster(Print()));
//   }
//   INSTANTIATE_TEST_SUITE_P(All, MyTest, ::testing::ValuesIn(MasterDetailSetups()), MasterDetailSetupName);
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/report/ppSubRpt.h"
#include "tests/report/generation/LayoutPagesTest.h"
#include "tests/report/generation/report/SubReportLayouts.h"

// How the detail rows print.
enum class TDetailPrint {
  Child,          // pbChild: rows below the master, running over page ends
  Fixed,          // pbFixed: a frame of 4 rows below the master
  FixedAllData,   // pbFixed with TraverseAllData: a frame of 4 rows a page until the rows are done
  Section,        // pbSection: each master's rows are pages of their own
};

struct TMasterDetailSetup {
  TDetailPrint print = TDetailPrint::Child;
  bool twoPass = false;
  std::vector<int> details;  // each master's row count, C1 first
};

// The detail counts every setup is tried with: a master without rows before
// and after others, masters of one row, and one of more rows than a page
// holds (80 mm of page, 5 mm rows).
inline const std::vector<std::vector<int>>& MasterDetailCounts() {
  static const std::vector<std::vector<int>> counts{{1, 0, 5}, {0, 0, 3}, {0}, {3, 0}, {20, 0, 1}, {0, 1, 0, 20, 2}};
  return counts;
}

// Every print kind x one and two passes x MasterDetailCounts.
inline std::vector<TMasterDetailSetup> MasterDetailSetups() {
  std::vector<TMasterDetailSetup> setups;
  for (TDetailPrint print : {TDetailPrint::Child, TDetailPrint::Fixed, TDetailPrint::FixedAllData, TDetailPrint::Section})
    for (bool twoPass : {false, true})
      for (const std::vector<int>& details : MasterDetailCounts()) setups.push_back({print, twoPass, details});
  return setups;
}

inline std::string MasterDetailSetupName(const ::testing::TestParamInfo<TMasterDetailSetup>& aInfo) {
  static const char* const kinds[] = {"Child", "Fixed", "FixedAllData", "Section"};
  std::string name = std::string(kinds[static_cast<int>(aInfo.param.print)]) +
                     (aInfo.param.twoPass ? "_TwoPass" : "_OnePass");
  for (int count : aInfo.param.details) name += "_" + std::to_string(count);
  return name;
}

// (gtest shows a setup by its name.)
inline void PrintTo(const TMasterDetailSetup& aSetup, std::ostream* aOut) {
  *aOut << MasterDetailSetupName(::testing::TestParamInfo<TMasterDetailSetup>(aSetup, 0));
}

// The layout of aSetup over plCustomers and plLines: the master's name
// "Name" and its rows "Item" (a section shows the name in its header band,
// on each of its pages). aReportSettings are further settings of the report.
inline std::string MasterDetailLayout(const TMasterDetailSetup& aSetup, const std::string& aReportSettings = "") {
  using namespace subreportlayouts;
  const std::string passes =
      (aSetup.twoPass ? "PassSetting = psTwoPass\n" : "PassSetting = psOnePass\n") + aReportSettings;
  const std::string name = DBText("Name", "plCustomers", "Name", 0);
  const std::string item = DBText("Item", "plLines", "Item", 0, 20000);
  const std::string place = "mmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n";
  switch (aSetup.print) {
    case TDetailPrint::Child:
      return Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
                    name + SubReport("Lines", "mmHeight = 5000\n" + place, "plLines", item), "", passes);
    case TDetailPrint::Fixed:
      return Report("mmHeight = 27000\n",
                    name + SubReport("Lines", "PrintBehavior = pbFixed\nmmHeight = 20000\n" + place, "plLines", item),
                    "", passes);
    case TDetailPrint::FixedAllData:
      return Report("mmHeight = 27000\n",
                    name + SubReport("Lines", "PrintBehavior = pbFixed\nTraverseAllData = True\nmmHeight = 20000\n" + place,
                                     "plLines", item),
                    "", passes);
    case TDetailPrint::Section:
      break;
  }
  const std::string header = "object ppSectionHeader: TppHeaderBand\n  mmHeight = 6000\n" + Indent(name, 2) + "end\n";
  return Report("mmHeight = 5000\n",
                SubReport("Lines", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n",
                          "plLines", item, header),
                "", passes);
}

// The rows of master aMaster (1 first) the layout of aSetup shows: all of
// them, but for a fixed frame the 4 that fit it.
inline int ShownRows(const TMasterDetailSetup& aSetup, int aMaster) {
  const int rows = aSetup.details[static_cast<size_t>(aMaster - 1)];
  return aSetup.print == TDetailPrint::Fixed ? std::min(rows, 4) : rows;
}

// The master/detail reports of any setup (MasterDetailTest below tries
// each of them).
class TMasterDetailFixture : public TLayoutPagesTest {
 protected:
  void SetUp() override {
    TLayoutPagesTest::SetUp();
    (void)TppSubReport::StaticClass();
    (void)TppDBText::StaticClass();
  }
  void TearDown() override {
    Discard();
    TLayoutPagesTest::TearDown();
  }

  // The report, its pages and its data go (so that the test can print
  // another); the child's runs keep their positions in the data only as long
  // as the report lives.
  void Discard() {
    if (report) report->Free();
    report = nullptr;
    if (device) device->Free();
    device = nullptr;
    if (data.customers) {
      EXPECT_TRUE(NoBookmarkLeft({data.customers, data.lines}));
    }
    // The layout's components and the pipelines belong to the form.
    owner->Free();
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    data = {};
  }

  // The pages the layout of aSetup publishes.
  const std::vector<TReceivedPage>& Print(const TMasterDetailSetup& aSetup) {
    data = subreportlayouts::MakeCustomerData(owner, static_cast<int>(aSetup.details.size()), aSetup.details);
    return GenerateWith(MasterDetailLayout(aSetup), {data.customers, data.lines});
  }

  // Every master name and row on aPages, page after page, top to bottom.
  static std::vector<std::string> NamesAndRows(const std::vector<TReceivedPage>& aPages) {
    std::vector<std::string> texts;
    for (const TReceivedPage& page : aPages) {
      std::vector<TCommand> commands;
      for (const TCommand& c : page.commands)
        if (c.name == "Name" || c.name == "Item") commands.push_back(c);
      std::stable_sort(commands.begin(), commands.end(),
                       [](const TCommand& a, const TCommand& b) { return a.top < b.top; });
      for (const TCommand& c : commands) texts.push_back(c.text);
    }
    return texts;
  }

  // Succeeds when aPages show the rows ShownRows gives for each master
  // exactly once, in order, each below its own master's name, and the
  // masters in order (a section of no rows may show none); else shows the
  // texts.
  ::testing::AssertionResult EveryRowOnceUnderItsMaster(const std::vector<TReceivedPage>& aPages,
                                                        const TMasterDetailSetup& aSetup) const {
    const std::vector<std::string> texts = NamesAndRows(aPages);
    std::vector<std::string> rows, expectedRows, masters, expectedMasters;
    std::string fault;
    std::string master;
    for (const std::string& text : texts) {
      if (text.starts_with("C")) {
        master = text;
        if (masters.empty() || masters.back() != text) masters.push_back(text);
        continue;
      }
      rows.push_back(text);
      const std::string owner = "C" + text.substr(1, text.find('.') - 1);
      if (fault.empty() && master != owner) fault = text + " is below " + (master.empty() ? "no master" : master);
    }
    for (int c = 1; c <= static_cast<int>(aSetup.details.size()); ++c) {
      if (aSetup.print != TDetailPrint::Section || ShownRows(aSetup, c) > 0)
        expectedMasters.push_back("C" + std::to_string(c));
      for (int n = 1; n <= ShownRows(aSetup, c); ++n)
        expectedRows.push_back("L" + std::to_string(c) + "." + std::to_string(n));
    }
    if (aSetup.print == TDetailPrint::Section)
      std::erase_if(masters, [&](const std::string& m) {
        return std::find(expectedMasters.begin(), expectedMasters.end(), m) == expectedMasters.end();
      });
    if (fault.empty() && rows != expectedRows) fault = "the rows differ from " + ::testing::PrintToString(expectedRows);
    if (fault.empty() && masters != expectedMasters)
      fault = "the masters differ from " + ::testing::PrintToString(expectedMasters);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault << "; printed: " << ::testing::PrintToString(texts);
  }

  subreportlayouts::TCustomerData data;
};

// Tried with each setup of MasterDetailSetups.
class MasterDetailTest : public TMasterDetailFixture, public ::testing::WithParamInterface<TMasterDetailSetup> {
 protected:
  using TMasterDetailFixture::EveryRowOnceUnderItsMaster;
  using TMasterDetailFixture::Print;
  const std::vector<TReceivedPage>& Print() { return Print(GetParam()); }
  ::testing::AssertionResult EveryRowOnceUnderItsMaster(const std::vector<TReceivedPage>& aPages) const {
    return EveryRowOnceUnderItsMaster(aPages, GetParam());
  }
};
