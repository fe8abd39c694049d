// Master/detail reports through a subreport: every detail row of every
// master prints once, in order, below its master, however the subreport
// prints, in one pass and in two, whatever the masters' row counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppOutline.h"
#include "report/generation/report/ppOutlineNodeCreator.h"
#include "report/generation/report/ppReport.h"
#include "tests/report/generation/report/MasterDetailTest.h"

namespace {

class SubReportMasterDetail : public MasterDetailTest {};

TEST_P(SubReportMasterDetail, EveryRowPrintsOnceBelowItsMaster) {
  EXPECT_TRUE(EveryRowOnceUnderItsMaster(Print()));
}

// Each page asked for again comes from the page records and shows what it
// showed first, whatever page was asked for before it: first to last (as
// the preview shows the pages once more), last to first (as a preview
// without its page cache goes back) and scattered (last, first, middle, ...).
TEST_P(SubReportMasterDetail, APageShownAgainShowsTheSameRows) {
  const std::vector<TReceivedPage> first = Print();
  const size_t count = first.size();
  ASSERT_GT(count, 0u);
  std::vector<size_t> forward(count), backward(count), scattered;
  for (size_t n = 1; n <= count; ++n) forward[n - 1] = backward[count - n] = n;
  for (size_t n : {count, size_t{1}, (count + 1) / 2})
    if (std::find(scattered.begin(), scattered.end(), n) == scattered.end()) scattered.push_back(n);
  for (size_t low = 2, high = count - 1; low <= high; ++low, --high) {
    for (size_t n : {high, low})
      if (std::find(scattered.begin(), scattered.end(), n) == scattered.end()) scattered.push_back(n);
  }
  for (const auto& [order, pages] : {std::pair{"first to last", forward}, std::pair{"last to first", backward},
                                     std::pair{"scattered", scattered}}) {
    ASSERT_EQ(pages.size(), count) << order;
    for (size_t n : pages) {
      device->pages.clear();
      device->GetPageRequest()->SetPageSetting(psSinglePage);
      device->GetPageRequest()->SetPageRequested(static_cast<Integer>(n));
      device->RequestPages();
      ASSERT_EQ(device->pages.size(), 1u) << order << ", page " << n;
      EXPECT_EQ(NamesAndRows(device->pages), NamesAndRows({first[n - 1]})) << order << ", page " << n;
    }
  }
}

// Detail data that fails on the third row of a master ends the print with
// the data's error, and leaves nothing generating and no position held in
// the data; without such a master everything prints.
TEST_P(SubReportMasterDetail, FailingDetailDataEndsThePrintWithItsError) {
  const TMasterDetailSetup& setup = GetParam();
  data = subreportlayouts::MakeCustomerData(owner, static_cast<int>(setup.details.size()), setup.details);
  data.lines->FailMoveOnto(2, "The line store went away.");
  report = ReadLayoutWithPipelines(MasterDetailLayout(setup), {data.customers, data.lines});
  device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  device->GetPageRequest()->SetPageSetting(psAll);
  const bool fails = std::any_of(setup.details.begin(), setup.details.end(), [](int rows) { return rows >= 3; });
  std::string error;
  try {
    report->PrintToDevices();
  } catch (const Exception& e) {
    error = e.Message();
  }
  if (fails) {
    EXPECT_NE(error.find("The line store went away."), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
    EXPECT_TRUE(EveryRowOnceUnderItsMaster(device->pages));
  }
  EXPECT_FALSE(report->GetPrinting());
  auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
  ASSERT_NE(lines, nullptr);
  EXPECT_FALSE(lines->GetReport()->GetEngine()->GetGenerating());
}

INSTANTIATE_TEST_SUITE_P(All, SubReportMasterDetail, ::testing::ValuesIn(MasterDetailSetups()), MasterDetailSetupName);

}  // namespace

namespace {

// The page records of a section run's pages learn the run's page count as
// it grows; each record is brought up to date once, so that ten times the
// pages of a section, or ten times the sections, cost ten times the
// rewrites, not a hundred times.
class SectionRecordRewrites : public TMasterDetailFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // The records rewritten printing aDetails as sections.
  Int64 Rewrites(const std::vector<int>& aDetails) {
    Print({TDetailPrint::Section, GetParam(), aDetails});
    auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
    const Int64 count = lines ? lines->GetRecordsRewritten() : -1;
    Discard();
    return count;
  }
};

TEST_P(SectionRecordRewrites, GrowWithThePagesNotTheirSquare) {
  // 14 rows a page below the section's header.
  const Int64 tenPages = Rewrites({14 * 10});
  const Int64 hundredPages = Rewrites({14 * 100});
  EXPECT_GE(tenPages, 9);
  EXPECT_LE(hundredPages, 11 * tenPages) << tenPages << " rewrites for 10 pages";
  const Int64 tenSections = Rewrites(std::vector<int>(10, 1));
  const Int64 hundredSections = Rewrites(std::vector<int>(100, 1));
  EXPECT_GE(tenSections, 9);
  EXPECT_LE(hundredSections, 11 * tenSections) << tenSections << " rewrites for 10 sections";
}

INSTANTIATE_TEST_SUITE_P(Passes, SectionRecordRewrites, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) {
                           return std::string(aInfo.param ? "TwoPass" : "OnePass");
                         });

}  // namespace

namespace {

// The data positions the engines keep for their page records: a reset for
// every master's run, the save of every page and a cut of the page cache
// look only at the positions they free or replace, so that ten times the
// masters cost ten times the visits, not a hundred times.
// Rows below each master and sections, one and two passes (the detail
// counts are the test's).
std::vector<TMasterDetailSetup> CountedKinds() {
  return {{TDetailPrint::Child, false, {}}, {TDetailPrint::Child, true, {}}, {TDetailPrint::Section, false, {}},
          {TDetailPrint::Section, true, {}}};
}

class BookmarkVisits : public TMasterDetailFixture, public ::testing::WithParamInterface<TMasterDetailSetup> {
 protected:
  // The bookmark entries the report's and the subreport's engines visited
  // printing aMasters masters of this setup's kind, 3 rows each.
  Int64 Visits(int aMasters) {
    TMasterDetailSetup setup = GetParam();
    setup.details.assign(static_cast<size_t>(aMasters), 3);
    Print(setup);
    auto* lines = dynamic_cast<TppSubReport*>(owner->FindComponent("ppLines"));
    auto* main = dynamic_cast<TppEngine*>(report->GetEngine());
    auto* child = lines ? dynamic_cast<TppEngine*>(lines->GetReport()->GetEngine()) : nullptr;
    const Int64 visits = main && child ? main->GetBookmarksVisited() + child->GetBookmarksVisited() : -1;
    Discard();
    return visits;
  }
};

// The outline's page nodes: at every page end a node that gets one asks
// whether a child still waits for its own, without looking at every earlier
// master's node.
class OutlineChildrenLookedAt : public BookmarkVisits {
 protected:
  Int64 LookedAt(int aMasters) {
    TMasterDetailSetup setup = GetParam();
    setup.details.assign(static_cast<size_t>(aMasters), 3);
    Print(setup);
    Int64 count = 0;
    std::vector<TppOutlineNodeCreator*> creators{dynamic_cast<TppReport*>(report)->GetOutline()->GetNodeCreator()};
    while (!creators.empty()) {
      TppOutlineNodeCreator* creator = creators.back();
      creators.pop_back();
      if (!creator) continue;
      count += creator->GetChildrenLookedAt();
      for (Integer i = 0; i < creator->GetCreatorCount(); ++i) creators.push_back(creator->GetCreator(i));
    }
    Discard();
    return count;
  }
};

TEST_P(OutlineChildrenLookedAt, GrowWithTheMastersNotTheirSquare) {
  const Int64 hundred = LookedAt(100);
  const Int64 thousand = LookedAt(1000);
  EXPECT_GT(hundred, 0);
  EXPECT_LE(thousand, 12 * hundred) << hundred << " children looked at for 100 masters";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutlineChildrenLookedAt,
                         ::testing::ValuesIn(CountedKinds()),
                         MasterDetailSetupName);

TEST_P(BookmarkVisits, GrowWithTheMastersNotTheirSquare) {
  const Int64 hundred = Visits(100);
  const Int64 thousand = Visits(1000);
  ASSERT_GE(hundred, 0);
  EXPECT_LE(thousand, 12 * std::max<Int64>(hundred, 1)) << hundred << " visits for 100 masters";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BookmarkVisits,
                         ::testing::ValuesIn(CountedKinds()),
                         MasterDetailSetupName);

}  // namespace
