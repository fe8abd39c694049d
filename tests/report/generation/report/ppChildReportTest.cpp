// The report's and the engine's paths for reports inside subreports: a child
// report's links to its main report and subreport (keys, names, cacheables,
// printer setup, transfer), a cancel reaching the report that is generating,
// the outline parent of groups, a report printing as a subreport continuing
// its data from one page request to the next (also inside a real subreport,
// longer than a page), and the pages of a section subreport (no page-top
// bands; no footer while its child produces).
#include <gtest/gtest.h>

#include <map>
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
#include "report/generation/report/ppOutline.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/report/generation/DataReportTest.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

class ChildReportPaths : public TDataReportTest {
 protected:
  void SetUp() override {
    TDataReportTest::SetUp();
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDBMemo::StaticClass(),
                     TppDetailBand::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass()})
      (void)c;
  }

  // aCount rows "r1".."rN", all of customer "A", read into the grouped-rows
  // layout (25 rows to a page).
  void ReadRows(int aCount) {
    std::vector<std::vector<Variant>> values;
    for (int i = 1; i <= aCount; ++i) values.push_back({Variant(std::string("A")), Variant("r" + std::to_string(i))});
    rows = NewDataPipeline(owner, "plRows", {{"Cust"}, {"Item"}}, values);
    report = ReadLayoutWithPipelines(TestDataText("generation/grouped-rows.txt"), {rows});
  }

};

// The texts of the commands of the component named aName, in page order.
std::vector<std::string> TextsOf(TppPage* aPage, const std::string& aName) {
  std::vector<std::string> texts;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i));
    auto* component = text ? dynamic_cast<TppComponent*>(text->GetClickComponent()) : nullptr;
    if (!component || component->GetName() != aName) continue;
    std::string line = text->GetText();
    if (TStrings* lines = text->GetWrappedText(); lines && lines->GetCount() > 0) line = lines->Get(0);
    texts.push_back(line);
  }
  return texts;
}

// A child report linked to its report by hand: the report is its main
// report, its reset is the main report's, and the run-state bits it sets
// reach the main report's engine. A cancel of the main report reaches the
// report generating at the moment (its active report).
TEST_F(ChildReportPaths, ChildReportDefersToItsMainReport) {
  ReadRows(3);
  TComponentPtr<TppChildReport> child(new TppChildReport(owner));
  TComponentPtr<TppChildReport> grandChild(new TppChildReport(owner));
  child->SetParentReport(report);
  grandChild->SetParentReport(child.get());
  EXPECT_EQ(child->GetMainReport(), report);
  EXPECT_EQ(grandChild->GetMainReport(), report);

  grandChild->IncludeEngineState(esSectionProducing);
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(grandChild.get()), static_cast<TppCustomReport*>(child.get()),
                             static_cast<TppCustomReport*>(report)})
    EXPECT_NE(r->GetEngine()->GetEngineState() & esSectionProducing, 0) << r->ClassName();
  grandChild->ExcludeEngineState(esSectionProducing);
  EXPECT_EQ(report->GetEngine()->GetEngineState() & esSectionProducing, 0);

  report->SetActiveReport(grandChild.get());
  report->Cancel();
  EXPECT_TRUE(grandChild->GetEngine()->GetCancelled());
  EXPECT_TRUE(report->GetEngine()->GetCancelled());
  report->SetActiveReport(nullptr);

  // Without a subreport there is no expansion key to add to, and nothing
  // to describe.
  std::string key = "k";
  grandChild->GetExpansionKey(key);
  EXPECT_EQ(key, "k");
  std::string description = "x";
  grandChild->GetDescription(description);
  EXPECT_EQ(description, "");
}

// A subreport named aUserName in aBand, with its child report.
TppSubReport* AddSubReport(TComponent* aOwner, TppBand* aBand, const std::string& aUserName) {
  auto* subReport = new TppSubReport(aOwner);
  subReport->SetBand(aBand);
  subReport->SetUserName(aUserName);
  subReport->CreateReport(aBand->GetReport());
  return subReport;
}

// A subreport in the report's detail band whose child report holds another
// subreport: both child reports answer the report as their main report,
// describe themselves as their subreports do and build their drill-down
// keys from the innermost subreport's runs outwards; the report lists
// them, names a new subreport across the whole tree, and reaches the
// child reports' cacheables; a subreport shows its child's pipeline, and
// a child report's group hangs under its subreport in the outline.
TEST_F(ChildReportPaths, ChildReportsOfNestedSubReports) {
  ReadRows(3);
  TppSubReport* outer = AddSubReport(owner, report->GetDetailBand(), "SubReport1");
  TppChildReport* child = outer->GetReport();
  ASSERT_NE(child, nullptr);
  TppSubReport* inner = AddSubReport(owner, child->GetDetailBand(), "SubReport3");
  TppChildReport* grandChild = inner->GetReport();
  ASSERT_NE(grandChild, nullptr);

  EXPECT_EQ(child->GetMainReport(), report);
  EXPECT_EQ(grandChild->GetMainReport(), report);
  EXPECT_EQ(child->GetParentSubReport(), outer);
  std::string description;
  child->GetDescription(description);
  EXPECT_EQ(description, outer->GetDescription());
  std::string key;
  grandChild->GetExpansionKey(key);
  EXPECT_EQ(key, "       0|       0|");
  key.clear();
  report->GetExpansionKey(key);
  EXPECT_EQ(key, "");

  TStringList direct, all;
  report->GetChildReports(&direct);
  report->GetAllChildReports(&all);
  ASSERT_EQ(direct.GetCount(), 1);
  EXPECT_EQ(direct.Get(0), outer->GetCaption());
  EXPECT_EQ(direct.GetObject(0), static_cast<TppCustomReport*>(child));
  ASSERT_EQ(all.GetCount(), 2);
  EXPECT_EQ(all.GetObject(1), static_cast<TppCustomReport*>(grandChild));
  EXPECT_EQ(all.Get(1), inner->GetCaption());

  // "SubReport2" is free in the tree; a label is named within its report.
  TComponentPtr<TppSubReport> fresh(new TppSubReport(owner));
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(report), static_cast<TppCustomReport*>(grandChild)}) {
    std::string name;
    r->MakeUniqueUserName(fresh.get(), name);
    EXPECT_EQ(name, "SubReport2") << r->ClassName();
  }

  std::vector<TppCacheable*> cacheables;
  report->GetCacheables(cacheables);
  auto holds = [&](TppCacheable* aObject) {
    return std::find(cacheables.begin(), cacheables.end(), aObject) != cacheables.end();
  };
  EXPECT_TRUE(holds(outer));
  EXPECT_TRUE(holds(inner));
  EXPECT_TRUE(holds(child->GetEngine()));
  EXPECT_TRUE(holds(grandChild->GetEngine()));
  EXPECT_TRUE(holds(child->GetDetailBand()));

  // The subreport shows its child report's pipeline.
  child->SetDataPipeline(rows);
  EXPECT_EQ(outer->GetDataPipeline(), rows);

  // A child report's first group hangs under its subreport in the outline.
  auto* group = new TppGroup(owner);
  group->SetReport(child);
  EXPECT_EQ(group->GetOutlineParent(), static_cast<IppOutlineParticipant*>(outer));
}

// Before a job the report resets the engines of every child report down the
// tree, also those a subreport left guarded between its page requests.
TEST_F(ChildReportPaths, ChildEnginesResetBeforeAJob) {
  ReadRows(3);
  TppChildReport* child = AddSubReport(owner, report->GetDetailBand(), "SubReport1")->GetReport();
  TppChildReport* grandChild = AddSubReport(owner, child->GetDetailBand(), "SubReport2")->GetReport();
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(child), static_cast<TppCustomReport*>(grandChild)}) {
    r->GetEngine()->IncludeEngineState(esInitialized);
    r->GetEngine()->SetGenerating(true);
  }
  report->ResetChildEngines();
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(child), static_cast<TppCustomReport*>(grandChild)})
    EXPECT_EQ(r->GetEngine()->GetEngineState() & esInitialized, 0);
}

// The report's print broadcasts reach every child report down the tree:
// BeforePrint and print starting; when the report goes, each child report
// sends its pending AfterPrint and its destroying first.
TEST_F(ChildReportPaths, PrintBroadcastsReachEveryChildReport) {
  ReadRows(3);
  TppChildReport* child = AddSubReport(owner, report->GetDetailBand(), "SubReport1")->GetReport();
  TppChildReport* grandChild = AddSubReport(owner, child->GetDetailBand(), "SubReport2")->GetReport();
  std::vector<std::string> heard;
  auto* listener = new TppCommunicator(owner);
  listener->SetEventSet({evAfterPrint, evBeforePrint, evPrintStarting, evProducerDestroying});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator* aSender, Integer aEventID, TraParamList*) {
    heard.push_back(std::string(aSender == report ? "report" : aSender == child ? "child" : "grandChild") + ":" +
                    std::to_string(aEventID));
  });
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(report), static_cast<TppCustomReport*>(child),
                             static_cast<TppCustomReport*>(grandChild)})
    r->AddEventNotify(listener);
  report->BroadcastBeforePrint();
  report->BroadcastPrintStarting();
  EXPECT_EQ(heard, (std::vector<std::string>{"report:1", "child:1", "grandChild:1", "report:70", "child:70",
                                             "grandChild:70"}));
  heard.clear();
  report->BroadcastDestroying();
  EXPECT_EQ(heard, (std::vector<std::string>{"child:0", "grandChild:0", "grandChild:71", "child:71", "report:0",
                                             "report:71"}));
  for (TppCustomReport* r : {static_cast<TppCustomReport*>(report), static_cast<TppCustomReport*>(child),
                             static_cast<TppCustomReport*>(grandChild)})
    r->RemoveEventNotify(listener);
}

// A drill-down subreport inside a child report, collapsed, leaves the
// outline the single node that says so; expanded by ExpandAll, the outline
// is built as usual.
TEST_F(ChildReportPaths, OutlineFindsACollapsedDrillDownInAChildReport) {
  ReadRows(3);
  TppChildReport* child = AddSubReport(owner, report->GetDetailBand(), "SubReport1")->GetReport();
  TppSubReport* drillDown = AddSubReport(owner, child->GetDetailBand(), "SubReport2");
  auto* label = new TppLabel(owner);
  label->SetBand(child->GetDetailBand());
  drillDown->SetDrillDownComponent(label);
  ASSERT_TRUE(drillDown->IsDrillDown());
  for (bool expandAll : {false, true}) {
    drillDown->SetExpandAll(expandAll);
    TComponentPtr<TppOutline> outline(new TppOutline(nullptr));
    outline->SetReport(report);
    outline->Initialize();
    EXPECT_EQ(outline->GetNoOutlineNode() != nullptr, !expandAll) << expandAll;
    EXPECT_EQ(outline->GetComplete(), !expandAll) << expandAll;
  }
}

// A subreport's child report takes its report's printer setup while the
// subreport's ParentPrinterSetup is on; a setup of the child's own that
// differs switches it off, and the report's later changes stay away.
TEST_F(ChildReportPaths, ChildReportFollowsTheParentPrinterSetupUntilItHasItsOwn) {
  ReadRows(3);
  TppSubReport* subReport = AddSubReport(owner, report->GetDetailBand(), "SubReport1");
  TppChildReport* child = subReport->GetReport();
  ASSERT_TRUE(subReport->GetParentPrinterSetup());
  report->GetPrinterSetup()->SetCopies(2);
  EXPECT_EQ(child->GetPrinterSetup()->GetCopies(), 2);
  EXPECT_TRUE(subReport->GetParentPrinterSetup());

  child->GetPrinterSetup()->SetCopies(3);
  EXPECT_FALSE(subReport->GetParentPrinterSetup());
  report->GetPrinterSetup()->SetCopies(4);
  EXPECT_EQ(child->GetPrinterSetup()->GetCopies(), 3);
}

// Taking over a report's layout takes over its subreports: their child
// reports answer the new report as their parent and main report.
TEST_F(ChildReportPaths, TransferredSubReportsChildReportsFollow) {
  ReadRows(3);
  TppSubReport* subReport = AddSubReport(owner, report->GetDetailBand(), "SubReport1");
  TppChildReport* child = subReport->GetReport();
  TComponentPtr<TppReport> other(new TppReport(owner));
  other->Transfer(report);
  EXPECT_EQ(child->GetParentReport(), other.get());
  EXPECT_EQ(child->GetMainReport(), other.get());
}

// Two master records, each printing a child report of 40 rows of 10 mm in
// its subreport (longer than a page); the pages the report publishes.
class MasterWithChildRuns : public ChildReportPaths {
 protected:
  const std::vector<TReceivedPage>& Generate(TppPrintBehaviorType aBehavior, bool aOutline) {
    std::vector<std::vector<Variant>> values;
    for (int i = 1; i <= 40; ++i) values.push_back({Variant(std::string("A")), Variant("r" + std::to_string(i))});
    rows = NewDataPipeline(owner, "plRows", {{"Cust"}, {"Item"}}, values);
    TMemoryPipeline* masters =
        NewDataPipeline(owner, "plMasters", {{"Name"}}, {{Variant(std::string("m1"))}, {Variant(std::string("m2"))}});
    report = new TppReport(owner);
    report->SetName("ppReport1");
    report->SetDataPipeline(masters);
    report->SetAutoStop(false);
    report->SetPageLimit(20);  // bounds a run that would not end
    report->GetOutlineSettings()->SetEnabled(aOutline);
    TppDetailBand* detail = report->GetDetailBand();
    detail->SetmmHeight(10000);
    subReport = AddSubReport(owner, detail, "SubReport1");
    subReport->SetPrintBehavior(aBehavior);
    subReport->SetmmTop(0);
    subReport->SetmmHeight(5000);
    subReport->SetDataPipeline(rows);
    TppChildReport* child = subReport->GetReport();
    child->SetAutoStop(false);
    TppDetailBand* childDetail = child->GetDetailBand();
    childDetail->SetmmHeight(10000);
    item = new TppDBMemo(owner);
    item->SetName("ppItem");
    item->SetBand(childDetail);
    item->SetDataPipeline(rows);
    item->SetDataField("Item");
    item->SetmmTop(0);
    item->SetmmHeight(5000);
    item->SetmmWidth(40000);
    device.reset(new TWholeEngineDevice(nullptr));
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }
  void TearDown() override {
    if (device) device->SetPublisher(nullptr);
    device.reset();
    TDataReportTest::TearDown();
  }
  // Every row printed, in page order.
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (const TReceivedPage& page : device->pages)
      for (const TCommand& c : page.commands)
        if (c.name == item->GetUserName()) items.push_back(c.text.substr(0, c.text.find('\n')));
    return items;
  }

  TppSubReport* subReport = nullptr;
  TppDBMemo* item = nullptr;
  TComponentPtr<TWholeEngineDevice> device;
};

// Every child run prints all its rows once and in order, the second from its
// first row again, continuing over the pages (each page of the main report
// puts the child's data back where the page before left it, and the child's
// next page request goes on from there).
TEST_F(MasterWithChildRuns, ChildRunsLongerThanAPageContinueTheirData) {
  EXPECT_GE(Generate(pbChild, false).size(), 3u);
  const std::vector<std::string> items = Items();
  ASSERT_EQ(items.size(), 80u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], "r" + std::to_string(i % 40 + 1)) << i;
}

// Printed as sections, each child run gets a subreport node in the outline,
// under the report's node, referring to the page its section starts on.
TEST_F(MasterWithChildRuns, SectionRunsGetSubReportNodes) {
  const auto& pages = Generate(pbSection, true);
  ASSERT_GE(pages.size(), 3u);
  TppOutlineNode* root = report->GetOutline()->GetRootNode();
  ASSERT_EQ(root->GetChildCount(), 1);
  TppOutlineNode* main = root->OutlineChild(0);
  EXPECT_EQ(main->GetNodeType(), ntReport);
  std::vector<std::pair<std::string, Integer>> sections;
  for (Integer i = 0; i < main->GetChildCount(); ++i) {
    TppOutlineNode* node = main->OutlineChild(i);
    if (node->GetNodeType() == ntSubReport) sections.emplace_back(node->GetCaption(), node->GetPageReference());
  }
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].first, "SubReport1");
  EXPECT_LT(sections[0].second, sections[1].second);
  EXPECT_EQ(Items().size(), 80u);
}

// Groups hang under one another, the first under its report; the search
// answers nothing for a participant that is not in the tree.
TEST_F(ChildReportPaths, OutlineParentsOfGroups) {
  ReadRows(3);
  ASSERT_EQ(report->GetGroupCount(), 1);
  TppGroup* outer = report->GetGroup(0);
  auto* inner = new TppGroup(owner);
  inner->SetReport(report);
  ASSERT_EQ(report->GetGroupCount(), 2);
  IppOutlineParticipant* root = report;
  EXPECT_EQ(TppCustomReport::FindOutlineParent(root, outer), root);
  EXPECT_EQ(TppCustomReport::FindOutlineParent(root, inner), static_cast<IppOutlineParticipant*>(outer));
  EXPECT_EQ(outer->GetOutlineParent(), root);
  EXPECT_EQ(inner->GetOutlineParent(), static_cast<IppOutlineParticipant*>(outer));
  EXPECT_EQ(TppCustomReport::FindOutlineParent(root, root), nullptr);
  EXPECT_EQ(TppCustomReport::FindOutlineParent(root, nullptr), nullptr);
}

// A report printing as a subreport is asked for one page at a time, as a
// subreport asks its child, with the data already open and standing on its
// first record (a later run of the child): each page continues the data
// where the previous one stopped, and between requests the data stands where
// the request found it.
TEST_F(ChildReportPaths, ReportPrintingAsSubReportContinuesItsDataFromRequestToRequest) {
  ReadRows(60);
  report->SetPrintingAsSubReport(true);
  auto* engine = static_cast<TppEngine*>(report->GetEngine());
  // The page-state cache is not the child's (a subreport detaches it).
  engine->Callbacks().RestorePage = nullptr;
  engine->Callbacks().CacheReset = nullptr;
  engine->Callbacks().SavePage = nullptr;
  engine->Callbacks().CachedPageCount = nullptr;
  std::map<Integer, std::vector<std::string>> items;
  engine->Callbacks().ReportPageReady = [&](TppPage* aPage) { items[aPage->GetAbsolutePageNo()] = TextsOf(aPage, "ppItem"); };
  rows->Open();
  rows->First();
  const Integer start = rows->CurrentRow();

  for (Integer page = 1; page <= 3; ++page) {
    TppPageRequest request;
    request.SetPageSetting(psSinglePage);
    request.SetPageRequested(page);
    engine->RequestPage(&request);
    EXPECT_EQ(rows->CurrentRow(), start) << "after page " << page;
  }
  std::vector<std::string> all;
  for (Integer page = 1; page <= 3; ++page) {
    ASSERT_FALSE(items[page].empty()) << "page " << page;
    all.insert(all.end(), items[page].begin(), items[page].end());
  }
  ASSERT_EQ(all.size(), 60u);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], "r" + std::to_string(i + 1));
  engine->Reset();
  rows->Close();
}

// While a section subreport's child produces pages (run state 128), or a
// section waits for a fresh page (64), a page is the section's: no header
// band prints on it and the walk goes on where it stood; the footer stays
// off while the child produces. The next page starts normally again.
class SectionPages : public ChildReportPaths {
 protected:
  void Check(Word aState, bool aFooter) {
    ReadRows(60);
    auto* engine = static_cast<TppEngine*>(report->GetEngine());
    engine->Callbacks().RestorePage = nullptr;
    engine->Callbacks().CacheReset = nullptr;
    engine->Callbacks().SavePage = nullptr;
    engine->Callbacks().CachedPageCount = nullptr;
    struct TPage {
      std::vector<std::string> header, items, footer;
    };
    std::map<Integer, TPage> pages;
    engine->Callbacks().ReportPageReady = [&](TppPage* aPage) {
      pages[aPage->GetAbsolutePageNo()] = {TextsOf(aPage, "ppHeader"), TextsOf(aPage, "ppItem"),
                                           TextsOf(aPage, "ppFooterItem")};
    };
    report->SetOnEndPage([&](TObject*) {
      // Page 1 hands page 2 to a section; page 2 ends it.
      if (engine->GetAbsolutePageNo() == 1) report->IncludeEngineState(aState);
      else report->ExcludeEngineState(aState);
    });
    TppPageRequest request;
    request.SetPageSetting(psAll);
    engine->RequestPage(&request);

    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].header, std::vector<std::string>{"Header"});
    EXPECT_EQ(pages[1].footer.size(), 1u);
    EXPECT_TRUE(pages[2].header.empty());
    EXPECT_EQ(pages[2].footer.size(), aFooter ? 1u : 0u);
    EXPECT_EQ(pages[3].header, std::vector<std::string>{"Header"});
    EXPECT_EQ(pages[3].footer.size(), 1u);
    // Every row once, in order: the section's page goes on from page 1.
    std::vector<std::string> all;
    for (auto& [no, page] : pages) {
      EXPECT_FALSE(page.items.empty()) << "page " << no;
      all.insert(all.end(), page.items.begin(), page.items.end());
    }
    ASSERT_EQ(all.size(), 60u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], "r" + std::to_string(i + 1));
    engine->Reset();
  }
};

TEST_F(SectionPages, ChildProducing) { Check(esSectionProducing, false); }
TEST_F(SectionPages, SectionWaitingForAFreshPage) { Check(esSectionWaiting, true); }

}  // namespace
