// The report's and the engine's paths for reports inside subreports: a child
// report's links to its main report, a cancel reaching the report that is
// generating, the outline parent of groups, a report printing as a
// subreport continuing its data from one page request to the next, and the
// pages of a section subreport (no page-top bands; no footer while its
// child produces).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/bands/ppBandsGroup.h"
#include "report/generation/bands/ppClassGroup.h"
#include "report/generation/printables/ppCtrls.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/DataLayoutSupport.h"

namespace {

class ChildReportPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDBMemo::StaticClass(),
                     TppDetailBand::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass()})
      (void)c;
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    if (report) report->Free();
    Application()->ProcessMessages();
    if (rows) {
      EXPECT_TRUE(NoBookmarkLeft({rows}));
    }
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
  }

  // aCount rows "r1".."rN", all of customer "A", read into the grouped-rows
  // layout (25 rows to a page).
  void ReadRows(int aCount) {
    std::vector<std::vector<Variant>> values;
    for (int i = 1; i <= aCount; ++i) values.push_back({Variant(std::string("A")), Variant("r" + std::to_string(i))});
    rows = NewDataPipeline(owner, "plRows", {{"Cust"}, {"Item"}}, values);
    report = ReadLayoutWithPipelines(TestDataText("generation/grouped-rows.txt"), {rows});
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TMemoryPipeline* rows = nullptr;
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
