// Subreports: a child report printed inside a band of its parent, as rows
// below each master record (running over page ends), as fixed frames side by
// side, and as sections whose pages join the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppRegion.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/report/generation/LayoutPagesTest.h"
#include "tests/report/generation/report/SubReportLayouts.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/OutlineTestSupport.h"

namespace {

using namespace subreportlayouts;

// Keeps a copy of every final page it is sent, as the preview's screen
// device does: the copies' commands answer clicks as the page's did.
class TKeepingDevice : public TWholeEngineDevice {
 public:
  explicit TKeepingDevice(TComponent* aOwner) : TWholeEngineDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TWholeEngineDevice::ReceivePage(aPage);
    if (!GetPageIsRequested() || GetPageIsPreliminary()) return;
    kept.emplace_back(new TppPage(nullptr));
    kept.back()->Assign(aPage);
  }
  // What the preview does when asked for page aPageNo alone.
  void Show(Integer aPageNo) {
    GetPageRequest()->SetPageSetting(psSinglePage);
    GetPageRequest()->SetPageRequested(aPageNo);
    RequestPages();
  }
  std::vector<TComponentPtr<TppPage>> kept;
};

std::string Label(const std::string& aName, Integer aTop, Integer aLeft = 2000) {
  return "object pp" + aName + ": TppLabel\n  UserName = '" + aName + "'\n  AutoSize = False\n  Caption = '" + aName +
         "'\n  Font.Name = 'Arial'\n  Font.Size = 10\n  Transparent = True\n  mmHeight = 5000\n  mmLeft = " +
         std::to_string(aLeft) + "\n  mmTop = " + std::to_string(aTop) + "\n  mmWidth = 40000\nend\n";
}

// A stretching memo of aLines lines "<aName> n" (10 pt, about 4.5 mm each).
std::string Memo(const std::string& aName, Integer aTop, int aLines) {
  std::string lines;
  for (int i = 1; i <= aLines; ++i) lines += "    '" + aName + " " + std::to_string(i) + "'\n";
  return "object pp" + aName + ": TppMemo\n  UserName = '" + aName +
         "'\n  Font.Name = 'Arial'\n  Font.Size = 10\n  Lines.Strings = (\n" + lines +
         "  )\n  Stretch = True\n  Transparent = True\n  mmHeight = 5000\n  mmLeft = 2000\n  mmTop = " +
         std::to_string(aTop) + "\n  mmWidth = 80000\nend\n";
}

// A band of aClass aHeight high holding aContents.
std::string Band(const std::string& aClass, const std::string& aName, Integer aHeight, const std::string& aContents) {
  return "object pp" + aName + ": " + aClass + "\n  mmHeight = " + std::to_string(aHeight) + "\n" +
         Indent(aContents, 2) + "end\n";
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
    const TCustomerData data = MakeCustomerData(owner, aCustomers, aLines);
    customersPipeline = data.customers;
    linesPipeline = data.lines;
  }
  // aLayout printed over aPipelines to a device that keeps the pages.
  TKeepingDevice* GenerateKept(const std::string& aLayout, const std::vector<TppDataPipeline*>& aPipelines) {
    report = ReadLayoutWithPipelines(aLayout, aPipelines);
    auto* keeping = new TKeepingDevice(nullptr);
    device = keeping;
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return keeping;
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

  // The report printed to a PDF file without dialogs: pdftotext's text of
  // each page, each page's words joined by single spaces.
  std::vector<std::string> PrintToPdf() {
    const std::string file = pdfFolder.Path("report.pdf");
    report->SetDeviceType("PDF");
    report->SetTextFileName(file);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->PrintReport();
    std::vector<std::string> pages;
    for (const std::string& text : PdfPageTexts(file)) {
      std::string words;
      std::istringstream in(text);
      for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
      pages.push_back(words);
    }
    return pages;
  }

  TTempFolder pdfFolder;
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
  // The child's stored page stays as the layout has it.
  auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
  ASSERT_NE(lines, nullptr);
  const TppPageDef* def = lines->GetReport()->GetPrinterSetup()->GetPageDef();
  EXPECT_EQ(def->GetmmHeight(), 100000);
  EXPECT_EQ(def->GetmmMarginTop(), 10000);
  EXPECT_EQ(def->GetmmMarginLeft(), 10000);
  // The PDF shows the same pages.
  const std::vector<std::string> pdf = PrintToPdf();
  ASSERT_EQ(pdf.size(), 2u);
  EXPECT_EQ(pdf[0].substr(0, 19), "C1 L1.1 L1.2 C2 L2.");
  EXPECT_NE(pdf[1].find("L2.16 C3 L3.1"), std::string::npos) << pdf[1];
}

TEST_F(SubReportTest, SectionsMakeTheirOwnPagesNumberedPerSection) {
  MakeData(3, {3, 25, 1});
  const auto& pages = GenerateWith(SectionsLayout(), {customersPipeline, linesPipeline});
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
  // The PDF numbers the sections' pages alike.
  const std::vector<std::string> pdf = PrintToPdf();
  ASSERT_EQ(pdf.size(), 4u);
  for (size_t i = 0; i < pdf.size(); ++i) EXPECT_EQ(pdf[i].substr(0, 11), pageSets[i]) << pdf[i];
  // The subreport's 48-byte page record at the end of page 2 (the first
  // page of the second section), its count learnt when the section ended.
  auto* section = dynamic_cast<TppSubReport*>(owner->FindComponent("ppSection"));
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(section->GetCacheRecordSize(), 48);
  TppCacheRecord record(48);
  section->ReadCacheRecord(2, record);
  EXPECT_TRUE(record.GetBoolean(8));        // OverFlow
  EXPECT_TRUE(record.GetBoolean(10));       // section started
  EXPECT_EQ(record.GetInteger(12), 1);      // the second run
  EXPECT_FALSE(record.GetBoolean(16));      // no fresh run pending
  EXPECT_EQ(record.GetInteger(24), 1);      // the child's page at the overflow
  EXPECT_FALSE(record.GetBoolean(28));      // not complete
  EXPECT_EQ(record.GetInteger(32), 2);      // the child page to request next
  EXPECT_EQ(record.GetInteger(36), 2);      // the section's page count
  EXPECT_TRUE(record.GetBoolean(40));       // known
  // The child's runs keep their positions in the parent's page records only
  // as long as the report lives.
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({customersPipeline, linesPipeline}));
}

TEST_F(SubReportTest, KeptTogetherChildMovesWholeToTheNextPageAndShowsNoHeaderOrFooter) {
  MakeData(3, {2, 12, 1});
  const std::string childBands = Band("TppHeaderBand", "ChildHeaderBand", 5000, Label("ChildHeader", 0)) +
                                 Band("TppFooterBand", "ChildFooterBand", 5000, Label("ChildFooter", 0));
  const auto& pages = GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Lines", "KeepTogether = True\nmmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n",
                           "plLines", DBText("Item", "plLines", "Item", 0, 20000), childBands)),
      {customersPipeline, linesPipeline});
  ASSERT_EQ(pages.size(), 2u);
  // C2's twelve lines (60 mm) do not fit below it on the first page.
  EXPECT_EQ(PageTexts(pages[0]), (std::vector<std::string>{"C1", "L1.1", "L1.2", "C2"}));
  std::vector<std::string> second;
  for (int n = 1; n <= 12; ++n) second.push_back("L2." + std::to_string(n));
  second.push_back("C3");
  second.push_back("L3.1");
  EXPECT_EQ(PageTexts(pages[1]), second);
  EXPECT_EQ(pages[1].Of("Item")[0].top, 10000);
  const std::vector<std::string> pdf = PrintToPdf();
  ASSERT_EQ(pdf.size(), 2u);
  EXPECT_EQ(pdf[0], "C1 L1.1 L1.2 C2");
  EXPECT_EQ(pdf[1].substr(0, 10), "L2.1 L2.2 ");
}

TEST_F(SubReportTest, FixedFramesSideBySidePrintWhatFitsTheirFirstPage) {
  MakeData(3, {2, 16, 1});
  std::vector<std::vector<Variant>> notes;
  for (int c = 1; c <= 3; ++c)
    for (int n = 1; n <= 6; ++n) notes.push_back({Variant(c), Variant("N" + std::to_string(c) + "." + std::to_string(n))});
  TMemoryPipeline* notesPipeline = NewDataPipeline(owner, "plNotes", {{"CustId"}, {"Note"}}, notes);
  notesPipeline->AddLink(customersPipeline, "Id", "CustId");
  const auto& pages = GenerateWith(
      Report("mmHeight = 25000\n",
             SubReport("Lines", "PrintBehavior = pbFixed\nmmHeight = 20000\nmmLeft = 0\nmmTop = 0\nmmWidth = 90000\n",
                       "plLines", DBText("Item", "plLines", "Item", 0)) +
                 SubReport("Notes",
                           "PrintBehavior = pbFixed\nmmHeight = 20000\nmmLeft = 100000\nmmTop = 0\nmmWidth = 90000\n",
                           "plNotes", DBText("Note", "plNotes", "Note", 0))),
      {customersPipeline, linesPipeline, notesPipeline});
  ASSERT_EQ(pages.size(), 1u);
  // 20 mm frames of 5 mm rows: four rows each, beside one another.
  EXPECT_EQ(Texts(pages, "Item")[0],
            (std::vector<std::string>{"L1.1", "L1.2", "L2.1", "L2.2", "L2.3", "L2.4", "L3.1"}));
  EXPECT_EQ(Texts(pages, "Note")[0].size(), 12u);
  const auto items = pages[0].Of("Item");
  const auto noteCommands = pages[0].Of("Note");
  EXPECT_EQ(items[2].top, 10000 + 25000);
  EXPECT_EQ(noteCommands[4].top, 10000 + 25000);
  EXPECT_EQ(items[2].left, 10000 + 2000);
  EXPECT_EQ(noteCommands[4].left, 10000 + 100000 + 2000);
  // A frame's commands are clipped to the frame where it stands on the page.
  EXPECT_EQ(noteCommands[4].area, (TRect{10000 + 100000, 10000 + 25000, 10000 + 190000, 10000 + 45000}));
  EXPECT_EQ(items[0].area, (TRect{10000, 10000, 10000 + 90000, 10000 + 20000}));
  // In the PDF the frames stand side by side: each line holds a line item
  // and a note.
  const std::vector<std::string> pdf = PrintToPdf();
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_NE(pdf[0].find("L2.1 N2.1 L2.2 N2.2 L2.3 N2.3 L2.4 N2.4 L3.1"), std::string::npos) << pdf[0];
}

TEST_F(SubReportTest, ChildDataFailingMidwayFailsTheReportCleanly) {
  MakeData(3, {2, 16, 1});
  linesPipeline->FailMoveOnto(10, "The line store went away.");
  report = ReadLayoutWithPipelines(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Lines", "mmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plLines",
                           DBText("Item", "plLines", "Item", 0, 20000))),
      {customersPipeline, linesPipeline});
  // A page-state callback of the child engine: detached for each of the
  // child's requests and put back, also when the request fails.
  auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
  ASSERT_NE(lines, nullptr);
  auto* child = dynamic_cast<TppEngine*>(lines->GetReport()->GetEngine());
  ASSERT_NE(child, nullptr);
  child->Callbacks().CachedPageCount = [] { return 42; };
  device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  device->GetPageRequest()->SetPageSetting(psAll);
  try {
    report->PrintToDevices();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("The line store went away."), std::string::npos) << e.Message();
  }
  ASSERT_TRUE(child->Callbacks().CachedPageCount);
  EXPECT_EQ(child->Callbacks().CachedPageCount(), 42);
  // Nothing is left generating: the next print can run.
  EXPECT_FALSE(child->GetGenerating());
  EXPECT_FALSE(report->GetPrinting());
}

TEST_F(SubReportTest, PropertyWritersKeepSectionsOutOfRegions) {
  MakeData(1, {1});
  const std::string region =
      "object ppRegion1: TppRegion\n  UserName = 'Region1'\n  mmHeight = 20000\n  mmLeft = 0\n  mmTop = 0\n"
      "  mmWidth = 190000\n" +
      Indent(SubReport("Inner", "mmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 90000\n", "plLines",
                       DBText("Item", "plLines", "Item", 0)),
             2) +
      "end\n";
  GenerateWith(Report("mmHeight = 25000\n",
                      region + SubReport("Outer", "mmHeight = 5000\nmmLeft = 100000\nmmTop = 0\nmmWidth = 90000\n",
                                         "plLines", DBText("Item2", "plLines", "Item", 0))),
               {customersPipeline, linesPipeline});
  auto* inner = dynamic_cast<TppSubReport*>(owner->FindComponent("ppInner"));
  auto* outer = dynamic_cast<TppSubReport*>(owner->FindComponent("ppOuter"));
  ASSERT_TRUE(inner && outer);
  ASSERT_NE(inner->GetRegion(), nullptr);
  EXPECT_THROW(inner->SetPrintBehavior(pbSection), EInvalidPropertyError);
  EXPECT_EQ(inner->GetPrintBehavior(), pbChild);
  // A new print job would print sections: inside a region it changes nothing.
  inner->SetNewPrintJob(true);
  EXPECT_EQ(inner->GetPrintBehavior(), pbChild);
  // Outside it switches to sections straight away.
  EXPECT_TRUE(outer->GetStretch());
  outer->SetNewPrintJob(true);
  EXPECT_EQ(outer->GetPrintBehavior(), pbSection);
  EXPECT_FALSE(outer->GetStretch());
  outer->SetParentWidth(false);
  EXPECT_TRUE(outer->GetParentWidth());
  outer->SetResetPageNo(false);
  EXPECT_FALSE(outer->GetResetPageNo());
  EXPECT_THROW(outer->SetDrillDownComponent(inner), EInvalidPropertyError);
  // Moved into the region, a section subreport prints as a fixed frame.
  outer->SetRegion(inner->GetRegion());
  EXPECT_EQ(outer->GetPrintBehavior(), pbFixed);
  EXPECT_FALSE(outer->GetKeepTogether());
  inner->SetResetPageNo(false);
  EXPECT_TRUE(inner->GetResetPageNo());
}

TEST_F(SubReportTest, AChildReportCannotHoldTheSubreportItHangsUnder) {
  MakeData(1, {1});
  const std::string nested = SubReport("Inner", "mmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 90000\n",
                                       "plLines", DBText("Item", "plLines", "Item", 0));
  GenerateWith(Report("mmHeight = 25000\n",
                      SubReport("Outer", "mmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n", "plLines",
                                nested)),
               {customersPipeline, linesPipeline});
  auto* outer = dynamic_cast<TppSubReport*>(owner->FindComponent("ppOuter"));
  auto* inner = dynamic_cast<TppSubReport*>(owner->FindComponent("ppInner"));
  ASSERT_TRUE(outer && inner);
  TppChildReport* outerChild = outer->GetReport();
  ASSERT_EQ(inner->GetReport()->GetParentReport(), outerChild);
  // The outer child under the inner subreport would print itself for ever.
  EXPECT_ANY_THROW(outerChild->SetParent(inner));
  EXPECT_EQ(outer->GetReport(), outerChild);
  EXPECT_EQ(inner->GetReport()->GetParentReport(), outerChild);
}

TEST_F(SubReportTest, ARegionBesideASectionKeepsItsLaterObjects) {
  MakeData(2, {2, 2});
  // The region's first memo runs over the page end; its second memo comes
  // after it in the same bucket. While the section breaks the page off, the
  // region stops at the long memo and goes on after the section.
  const std::string region = "object ppRegion1: TppRegion\n  UserName = 'Region1'\n  Stretch = True\n"
                             "  mmHeight = 12000\n  mmLeft = 0\n  mmTop = 0\n  mmWidth = 190000\n" +
                             Indent(Memo("Long", 0, 25) + Memo("Tail", 6000, 1), 2) + "end\n";
  const auto& pages = GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 20000\n",
             region + SubReport("Section",
                                "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 14000\nmmWidth = 190000\n",
                                "plLines", DBText("Item", "plLines", "Item", 0, 20000))),
      {customersPipeline, linesPipeline});
  // Every line printed, in the document's order.
  std::vector<std::string> lines;
  for (const TReceivedPage& page : pages)
    for (const std::string& text : PageTexts(page)) {
      std::string line;
      for (char c : text + "\n")
        if (c != '\n') line += c;
        else if (!line.empty()) lines.push_back(std::exchange(line, {}));
    }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Tail 1"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Long 25"), 2);
  for (const char* item : {"L1.1", "L1.2", "L2.1", "L2.2"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), item), 1) << item;
  // Each customer's section comes before the rest of its region.
  const auto at = [&](const std::string& aLine, size_t aFrom = 0) {
    return std::find(lines.begin() + static_cast<std::ptrdiff_t>(aFrom), lines.end(), aLine) - lines.begin();
  };
  EXPECT_LT(at("L1.2"), at("Tail 1"));
  EXPECT_LT(at("Tail 1"), at("L2.1"));
}

// A drill-down subreport prints nothing until its drill-down component is
// clicked on a page: the click expands that one run (and only it), and the
// page asked for again shows it; a second click folds it again. ExpandAll
// shows every run. Both ways a report can cache its pages are covered: a
// two-pass report drops its pages, a one-pass report those from the clicked
// one on.
class DrillDownTest : public SubReportTest {
 protected:
  // Clicks the command of aName showing aText on the kept page aPage and,
  // when the click asks for it, has the pages of the report shown again
  // from the first.
  void Click(TppPage* aPage, const std::string& aName, const std::string& aText) {
    TppDrawCommand* target = nullptr;
    for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
      auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i));
      auto* component = text ? dynamic_cast<TppComponent*>(text->GetClickComponent()) : nullptr;
      if (component && component->GetUserName() == aName && text->GetText() == aText) target = text;
    }
    ASSERT_NE(target, nullptr) << aText;
    ASSERT_TRUE(target->GetClickable());
    target->Click();
    ASSERT_TRUE(target->GetRedrawPage());
    target->SetRedrawPage(false);
  }
  // The texts of the pages shown since aFrom, one page after the other.
  std::vector<std::string> Shown(size_t aFrom) const {
    std::vector<std::string> all;
    for (size_t i = aFrom; i < device->pages.size(); ++i)
      for (const std::string& text : PageTexts(device->pages[i])) all.push_back(text);
    return all;
  }
  TKeepingDevice* Print(const std::string& aSubReportSettings, const std::string& aReportSettings) {
    MakeData(3, {2, 20, 2});
    return GenerateKept(DrillDownLayout(aSubReportSettings, aReportSettings), {customersPipeline, linesPipeline});
  }
  std::vector<std::string> Lines(int aCustomer, int aCount) {
    std::vector<std::string> lines;
    for (int n = 1; n <= aCount; ++n) lines.push_back("L" + std::to_string(aCustomer) + "." + std::to_string(n));
    return lines;
  }
};

class DrillDownClick : public DrillDownTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DrillDownClick, ExpandsThatRunAloneAndASecondClickFoldsIt) {
  {
    TKeepingDevice* shown = Print("", GetParam());
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"C1", "C2", "C3"}));
    ASSERT_EQ(shown->kept.size(), 1u);
    // The drill-down key of a run: the report's key (none in the main
    // report) and the run's number.
    auto* sub = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
    ASSERT_NE(sub, nullptr);
    std::vector<std::string> keys;
    TppPage* page = shown->kept[0].get();
    for (Integer i = 0; i < page->DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i)); text && text->GetText().starts_with("C"))
        keys.push_back(text->GetExpansionKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"       0", "       1", "       2"}));

    Click(page, "Name", "C2");
    EXPECT_EQ(sub->GetExpansionCount(), 1);
    EXPECT_EQ(sub->GetExpansion(0), "       1");
    size_t from = shown->pages.size();
    shown->Show(1);
    shown->Show(2);
    std::vector<std::string> expected{"C1", "C2"};
    for (const std::string& line : Lines(2, 20)) expected.push_back(line);
    expected.push_back("C3");
    EXPECT_EQ(Shown(from), expected);
    ASSERT_EQ(shown->pages.size(), from + 2);
    EXPECT_EQ(shown->pages[from + 1].absolutePageNo, 2);

    // The regenerated page's C2 folds the run again.
    Click(shown->kept[from].get(), "Name", "C2");
    EXPECT_EQ(sub->GetExpansionCount(), 0);
    from = shown->pages.size();
    shown->Show(1);
    EXPECT_EQ(Shown(from), (std::vector<std::string>{"C1", "C2", "C3"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, DrillDownClick,
                         ::testing::Values("PassSetting = psOnePass\n", "PassSetting = psTwoPass\n"));

TEST_F(DrillDownTest, ExpandAllShowsEveryRunAndTakesNoClicks) {
  TKeepingDevice* shown = Print("ExpandAll = True\n", "");
  std::vector<std::string> expected;
  for (int c = 1; c <= 3; ++c) {
    expected.push_back("C" + std::to_string(c));
    for (const std::string& line : Lines(c, c == 2 ? 20 : 2)) expected.push_back(line);
  }
  EXPECT_EQ(Shown(0), expected);
  for (const TComponentPtr<TppPage>& page : shown->kept)
    for (Integer i = 0; i < page->DrawCommandCount(); ++i) EXPECT_FALSE(page->DrawCommands(i)->GetClickable());
}

// The outline of a report with subreports: each section run gets a node of
// the subreport (captioned by its description before the colon) under the
// report's, with the document's pages under it; a drill-down that is not
// expanded leaves no outline but the one notice. Each page carries the
// outline (complete: the first pass of a two-pass report has built it all).
class SubReportOutline : public SubReportTest {
 protected:
  const std::string outline =
      "OutlineSettings.CreateNode = True\nOutlineSettings.CreatePageNodes = True\nOutlineSettings.Enabled = True\n";
  std::vector<std::string> Outlines(const std::string& aLayout) {
    MakeData(3, {3, 25, 1});
    TKeepingDevice* keeping = GenerateKept(aLayout, {customersPipeline, linesPipeline});
    std::vector<std::string> trees;
    for (const TComponentPtr<TppPage>& page : keeping->kept) {
      auto* command = dynamic_cast<TppOutlineDrawCommand*>(page->GetOutlineDrawCommand());
      trees.push_back(!command ? "<no outline>" : Shape(command->GetTree()) + (command->GetCompleted() ? "" : "..."));
    }
    return trees;
  }
};

TEST_F(SubReportOutline, EachSectionRunHasItsNodeWithItsPages) {
  const std::string tree = "(Main(Section(Page 1#1), Section(Page 2#2, Page 3#3), Section(Page 4#4)))";
  EXPECT_EQ(Outlines(SectionsLayout("PassSetting = psTwoPass\n" + outline)), std::vector<std::string>(4, tree));
}

TEST_F(SubReportOutline, OnePassPagesCarryTheOutlineSoFar) {
  EXPECT_EQ(Outlines(SectionsLayout("PassSetting = psOnePass\n" + outline)),
            (std::vector<std::string>{"(Main(Section(Page 1#1)))...",
                                      "(Main(Section(Page 1#1), Section(Page 2#2)))...",
                                      "(Main(Section(Page 1#1), Section(Page 2#2, Page 3#3)))...",
                                      "(Main(Section(Page 1#1), Section(Page 2#2, Page 3#3), Section(Page 4#4)))"}));
}

TEST_F(SubReportOutline, ACollapsedDrillDownLeavesTheNoticeAlone) {
  EXPECT_EQ(Outlines(DrillDownLayout("", outline)), std::vector<std::string>{"(NoOutline: DrillDown not supported)"});
}

// NewPrintJob makes a subreport print as sections, but never one inside a
// region, where sections cannot print: read from a layout, it keeps printing
// its child rows in the band.
TEST_F(SubReportTest, NewPrintJobInsideARegionKeepsTheChildRows) {
  (void)TppRegion::StaticClass();
  MakeData(2, {2, 3});
  const auto& pages = GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 "object ppRegion1: TppRegion\n  UserName = 'Region1'\n  Stretch = True\n  mmHeight = 6000\n"
                 "  mmLeft = 0\n  mmTop = 6000\n  mmWidth = 190000\n" +
                 Indent(SubReport("Lines",
                                  "NewPrintJob = True\nmmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n",
                                  "plLines", DBText("Item", "plLines", "Item", 0, 20000)),
                        2) +
                 "end\n"),
      {customersPipeline, linesPipeline});
  auto* sub = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->GetRegion(), nullptr);
  EXPECT_TRUE(sub->GetNewPrintJob());
  EXPECT_EQ(sub->GetPrintBehavior(), pbChild);
  std::vector<std::string> all;
  for (const TReceivedPage& page : pages)
    for (const std::string& text : PageTexts(page)) all.push_back(text);
  EXPECT_EQ(all, (std::vector<std::string>{"C1", "L1.1", "L1.2", "C2", "L2.1", "L2.2", "L2.3"}));
}

// A drill-down inside a child report: its keys lead with the keys of the
// reports around it, innermost first, so that a click on a line of the 2nd
// customer expands that line's notes and not those of the same line number
// of another customer. Expanded, the notes of every line print below it,
// lines without notes between them.
class NestedDrillDownTest : public DrillDownTest {
 protected:
  TKeepingDevice* PrintNested(const std::string& aNotesSettings) {
    MakeData(2, {2, 3});
    TMemoryPipeline* notes = NewDataPipeline(owner, "plNotes", {{"Item"}, {"Note"}},
                                             {{Variant("L1.2"), Variant("N1.2")},
                                              {Variant("L2.2"), Variant("N2.2a")},
                                              {Variant("L2.2"), Variant("N2.2b")}});
    notes->AddLink(linesPipeline, "Item", "Item");
    return GenerateKept(
        Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
               DBText("Name", "plCustomers", "Name", 0) +
                   SubReport("Lines", "mmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plLines",
                             DBText("Item", "plLines", "Item", 0, 20000) +
                                 SubReport("Notes",
                                           "DrillDownComponent = ppItem\nmmHeight = 5000\nmmLeft = 0\nmmTop = 5000\n"
                                           "mmWidth = 190000\n" + aNotesSettings,
                                           "plNotes", DBText("Note", "plNotes", "Note", 0, 40000)),
                             "", "", "PrintHeight = phDynamic\n")),
        {customersPipeline, linesPipeline, notes});
  }
};

TEST_F(NestedDrillDownTest, KeysTellTheOuterRunsApart) {
  TKeepingDevice* shown = PrintNested("");
  EXPECT_EQ(Shown(0), (std::vector<std::string>{"C1", "L1.1", "L1.2", "C2", "L2.1", "L2.2", "L2.3"}));
  ASSERT_EQ(shown->kept.size(), 1u);
  std::vector<std::string> keys;
  TppPage* page = shown->kept[0].get();
  for (Integer i = 0; i < page->DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i)); text && text->GetText().starts_with("L"))
      keys.push_back(text->GetText() + "=" + text->GetExpansionKey());
  EXPECT_EQ(keys, (std::vector<std::string>{"L1.1=       0|       0", "L1.2=       0|       1",
                                            "L2.1=       1|       0", "L2.2=       1|       1",
                                            "L2.3=       1|       2"}));
  Click(page, "Item", "L2.2");
  const size_t from = shown->pages.size();
  shown->Show(1);
  EXPECT_EQ(Shown(from),
            (std::vector<std::string>{"C1", "L1.1", "L1.2", "C2", "L2.1", "L2.2", "N2.2a", "N2.2b", "L2.3"}));
}

TEST_F(NestedDrillDownTest, ExpandAllPrintsEveryLinesNotes) {
  PrintNested("ExpandAll = True\n");
  EXPECT_EQ(Shown(0), (std::vector<std::string>{"C1", "L1.1", "L1.2", "N1.2", "C2", "L2.1", "L2.2", "N2.2a",
                                                "N2.2b", "L2.3"}));
}

}  // namespace

namespace {

// A fixed frame taller than a page waits for the next page once, then
// prints what fits there (instead of waiting for ever).
TEST_F(SubReportTest, AFixedFrameTallerThanThePagePrintsWhatFitsAfterWaitingOnce) {
  MakeData(1, {30});
  const auto& pages = GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Lines",
                           "PrintBehavior = pbFixed\nmmHeight = 90000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n",
                           "plLines", DBText("Item", "plLines", "Item", 0, 20000)),
             "", "PageLimit = 30\n"),
      {customersPipeline, linesPipeline});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].Of("Item").empty());
  // 80 mm of the fresh page: 16 rows of 5 mm.
  const auto items = Texts(pages, "Item")[1];
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items.front(), "L1.1");
  EXPECT_EQ(items.back(), "L1.16");
}

// Printing leaves the stored layout as it was: the child's pass setting and
// its header band's visibility; the band of a fixed frame over all its data
// keeps its static height.
TEST_F(SubReportTest, PrintingLeavesTheStoredLayoutAlone) {
  MakeData(2, {2, 12});
  const std::string childBands = Band("TppHeaderBand", "ChildHeaderBand", 5000, Label("ChildHeader", 0));
  GenerateWith(
      Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Lines", "mmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plLines",
                           DBText("Item", "plLines", "Item", 0, 20000), childBands, "PassSetting = psTwoPass\n")),
      {customersPipeline, linesPipeline});
  auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->GetReport()->GetPassSetting(), psTwoPass);
  EXPECT_TRUE(lines->GetReport()->GetBandOfType(0)->GetVisible());
  EXPECT_TRUE(device->pages[0].Of("ChildHeader").empty());
}

TEST_F(SubReportTest, AFixedFrameOverAllItsDataKeepsItsBandStatic) {
  MakeData(1, {12});
  GenerateWith(Report("mmHeight = 30000\n",
                      SubReport("Frame",
                                "PrintBehavior = pbFixed\nTraverseAllData = True\nmmHeight = 20000\nmmLeft = 0\n"
                                "mmTop = 0\nmmWidth = 90000\n",
                                "plLines", DBText("Line", "plLines", "Item", 0))),
               {customersPipeline, linesPipeline});
  auto* frame = dynamic_cast<TppSubReport*>(owner->FindComponent("ppFrame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetBand()->GetPrintHeight(), phStatic);
}

// A child report freed after a preview: the subreport prints nothing, and
// the pages asked for again come without it.
TEST_F(SubReportTest, AChildFreedAfterAPreviewLeavesTheSubreportEmpty) {
  MakeData(3, {3, 25, 1});
  TKeepingDevice* shown = GenerateKept(SectionsLayout("PassSetting = psOnePass\n"), {customersPipeline, linesPipeline});
  auto* section = dynamic_cast<TppSubReport*>(owner->FindComponent("ppSection"));
  ASSERT_NE(section, nullptr);
  section->GetReport()->Free();
  EXPECT_EQ(section->GetReport(), nullptr);
  shown->pages.clear();
  shown->Show(2);
  report->PrintToDevices();
  ASSERT_FALSE(shown->pages.empty());
  for (const TReceivedPage& page : shown->pages) EXPECT_TRUE(page.Of("Item").empty());
}

// A section hidden while it waits for a fresh page gives the pages back to
// its parent: the report goes on and ends.
TEST_F(SubReportTest, ASectionHiddenWhileItWaitsGivesThePagesBack) {
  MakeData(3, {3, 25, 1});
  report = ReadLayoutWithPipelines(
      Report("mmHeight = 12000\n",
             DBText("Name", "plCustomers", "Name", 0) +
                 SubReport("Section", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n",
                           "plLines", DBText("Item", "plLines", "Item", 0, 20000))),
      {customersPipeline, linesPipeline});
  auto* section = dynamic_cast<TppSubReport*>(owner->FindComponent("ppSection"));
  ASSERT_NE(section, nullptr);
  TppCustomEngine* engine = report->GetEngine();
  report->SetOnEndPage([&](TObject*) {
    if (engine->GetAbsolutePageNo() == 1) section->SetVisible(false);
  });
  device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  device->GetPageRequest()->SetPageSetting(psAll);
  report->SetPageLimit(10);
  report->PrintToDevices();
  ASSERT_LT(device->pages.size(), 10u);
  std::vector<std::string> names;
  for (const TReceivedPage& page : device->pages)
    for (const TCommand& c : page.Of("Name")) names.push_back(c.text);
  EXPECT_EQ(names, (std::vector<std::string>{"C1", "C2", "C3"}));
  EXPECT_EQ(engine->GetEngineState() & (esSectionWaiting | esSectionProducing | esSectionFinished), 0);
}

}  // namespace
