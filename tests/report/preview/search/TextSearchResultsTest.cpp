// The search's results: the hits of a page in their order, and the moves of
// the current hit through the pages of a whole search.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchPage.h"
#include "report/preview/search/ppTextSearchPageList.h"

namespace {

std::unique_ptr<TppTextSearchOccurrence> Hit(Integer aDrawCommandIndex, Integer aTop = 0, Integer aLeft = 0) {
  auto hit = std::make_unique<TppTextSearchOccurrence>(nullptr);
  hit->SetDrawCommandIndex(aDrawCommandIndex);
  hit->SetSortTop(aTop);
  hit->SetSortLeft(aLeft);
  return hit;
}

// Result pages numbered as given, each with as many hits as given; hit j of
// page n has DrawCommandIndex n * 10 + j, so a hit names its place.
std::unique_ptr<TppTextSearchPageList> Results(const std::vector<std::pair<Integer, Integer>>& aPages) {
  auto list = std::make_unique<TppTextSearchPageList>(nullptr);
  for (const auto& [pageNo, hits] : aPages) {
    auto page = std::make_unique<TppTextSearchPage>(nullptr);
    page->SetPageNo(pageNo);
    for (Integer j = 0; j < hits; ++j) page->AddOccurrence(Hit(pageNo * 10 + j));
    list->AddPage(std::move(page));
  }
  return list;
}

// The place of a hit as the fixture numbers it; -1 for none.
Integer Place(const TppTextSearchOccurrence* aHit) { return aHit ? aHit->GetDrawCommandIndex() : -1; }

// ---- moves -----------------------------------------------------------------------------------

TEST(TextSearchPageList, MovesTheCurrentHitAcrossPages) {
  // Pages 2 (two hits), 5 (one hit), 7 (three hits).
  enum Move { Next, Prior, First, Last, Current };
  struct Case {
    const char* what;
    std::vector<Move> before;
    Move move;
    Integer place;         // of the hit answered
    Integer occurrenceNo;  // CurrentOccurrenceNo afterwards
    Integer pageNo;        // CurrentPageNo afterwards
  };
  const std::vector<Case> cases = {
      {"next right after a search is the first hit", {}, Next, 20, 0, 2},
      {"current without a current page is the first hit", {}, Current, 20, 0, 2},
      {"next within a page", {Next}, Next, 21, 1, 2},
      {"next across a page boundary", {Next, Next}, Next, 50, 2, 5},
      {"next onto the third page", {Next, Next, Next}, Next, 70, 3, 7},
      {"next after the last hit: none, no wrap", {Last}, Next, -1, -1, -1},
      {"prior from the first hit: none, no wrap", {First}, Prior, -1, -1, -1},
      {"prior across a page boundary to that page's last hit", {First, Next, Next}, Prior, 21, 1, 2},
      {"last", {}, Last, 72, 5, 7},
      {"first after moves", {Last, Prior}, First, 20, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Results({{2, 2}, {5, 1}, {7, 3}});
    auto apply = [&list](Move aMove) -> TppTextSearchOccurrence* {
      switch (aMove) {
        case Next: return list->NextOccurrence();
        case Prior: return list->PriorOccurrence();
        case First: return list->FirstOccurrence();
        case Last: return list->LastOccurrence();
        case Current: return list->CurrentOccurrence();
      }
      return nullptr;
    };
    for (Move m : c.before) apply(m);
    EXPECT_EQ(Place(apply(c.move)), c.place);
    EXPECT_EQ(list->CurrentOccurrenceNo(), c.occurrenceNo);
    EXPECT_EQ(list->CurrentPageNo(), c.pageNo);
    EXPECT_EQ(list->CurrentDrawCommandIndex(), c.place);
  }
}

TEST(TextSearchPageList, ResetSearchIndexPutsTheCurrentHitAnywhereInRange) {
  struct Case {
    Integer index;
    Integer pageNo;      // of the current page afterwards
    Integer nextPlace;   // the hit NextOccurrence moves to then
  };
  const std::vector<Case> cases = {
      {0, 2, 21},
      {1, 2, 50},  // the next hit is on the following page
      {2, 5, 70},
      {5, 7, -1},  // the last hit: nothing follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto list = Results({{2, 2}, {5, 1}, {7, 3}});
    list->ResetSearchIndex(c.index);
    EXPECT_EQ(list->CurrentPageNo(), c.pageNo);
    EXPECT_EQ(list->CurrentOccurrenceNo(), c.index);
    EXPECT_EQ(Place(list->NextOccurrence()), c.nextPlace);
  }
}

TEST(TextSearchPageList, RefusesWhatItCannotDo) {
  auto list = Results({{2, 2}, {5, 1}, {7, 3}});
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  auto empty = Results({});
  const std::vector<Case> cases = {
      {"an index at the total",
       [&] { list->ResetSearchIndex(6); },
       "TppTextSearchPageList.ResetSearchIndex: Cannot find the search index in the page range: 6"},
      {"the last page of an empty list",
       [&] { empty->LastTextSearchPage(); },
       "TppTextSearchPageList.LastTextSearchPage: Current page search object list is empty."},
      {"a hit outside a page",
       [&] { list->GetPage(0)->GetDrawCommandForIndex(2); },
       "TppTextSearchPage.GetDrawCommandForIndex: Must reference an index in range of DrawCommmandCount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const ESearchError& E) {
      EXPECT_EQ(E.Message(), c.message);
    }
  }
  // A failed reset leaves the current hit where it was.
  EXPECT_EQ(list->CurrentOccurrenceNo(), -1);
}

TEST(TextSearchPageList, GotoPageAndFindPageIndex) {
  auto list = Results({{2, 2}, {5, 1}, {7, 3}});
  list->GotoPage(5);
  EXPECT_EQ(Place(list->CurrentOccurrence()), 50);
  EXPECT_EQ(list->GetCurrentPageIndex(), 1);
  // A page without results raises nothing and keeps the page index.
  list->GotoPage(6);
  EXPECT_EQ(list->GetCurrentPageIndex(), 1);
  EXPECT_EQ(list->CurrentPageNo(), 5);
  EXPECT_EQ(list->CurrentOccurrenceNo(), 2);

  EXPECT_EQ(list->FindPageIndex(7), 2);
  EXPECT_EQ(list->GetCurrentPageIndex(), 2);
  EXPECT_EQ(list->FindPageIndex(3), -1);
  EXPECT_EQ(list->GetCurrentPageIndex(), 2);
  EXPECT_EQ(list->OccurrenceCount(), 6);
  EXPECT_EQ(list->GetPage(3), nullptr);

  list->Clear();
  EXPECT_EQ(list->PageCount(), 0);
  EXPECT_EQ(list->CurrentPageNo(), -1);
  EXPECT_EQ(list->CurrentOccurrenceNo(), -1);
  EXPECT_EQ(list->CurrentOccurrence(), nullptr);
}

// ---- order within a page -----------------------------------------------------------------------

TEST(TextSearchPage, SortsHitsTopToBottomThenLeftToRight) {
  struct Case {
    const char* what;
    std::vector<std::pair<Integer, Integer>> topLeft;  // in the order found
    std::vector<Integer> order;                        // indexes found, as sorted
  };
  const std::vector<Case> cases = {
      {"two hits in one line: left to right by their number in the line", {{5000, 20002}, {5000, 20001}}, {1, 0}},
      {"top before left", {{6000, 100}, {5000, 90000}}, {1, 0}},
      {"equal keys keep their order", {{5000, 7}, {5000, 7}, {4000, 7}}, {2, 0, 1}},
      // Only the last 8 digits of each number count.
      {"keys cut to 8 digits", {{123456789, 0}, {23456790, 0}}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppTextSearchPage page;
    for (size_t i = 0; i < c.topLeft.size(); ++i)
      page.AddOccurrence(Hit(static_cast<Integer>(i), c.topLeft[i].first, c.topLeft[i].second));
    page.SortOccurrences();
    std::vector<Integer> order;
    for (Integer i = 0; i < page.DrawCommandCount(); ++i)
      order.push_back(page.GetDrawCommandForIndex(i)->GetDrawCommandIndex());
    EXPECT_EQ(order, c.order);
  }
  EXPECT_EQ(TppTextSearchPage::PositionToText(5200, 20001), "0000520000020001");
}

TEST(TextSearchOccurrence, SavedBackColorTakesTheLegacyWindowColourAsWhite) {
  TppTextSearchOccurrence hit;
  EXPECT_EQ(hit.GetSavedBackColor(), -1);
  EXPECT_EQ(hit.GetSavedTextColor(), -1);
  EXPECT_EQ(hit.GetLineNo(), 1);
  hit.SetSavedBackColor(static_cast<TColor>(0x80000005u));
  EXPECT_EQ(hit.GetSavedBackColor(), 0xFFFFFF);
  hit.SetSavedBackColor(0x6A240A);
  EXPECT_EQ(hit.GetSavedBackColor(), 0x6A240A);
}

}  // namespace
