#pragma once
// TppTextSearchPageList: the hits of a whole search, one TppTextSearchPage
// per report page with hits, in the order the pages were searched
// (ascending page number), and the current hit in it.
//
// The current hit is the pair (CurrentSearchPage, CurrentOccurrenceIndex);
// CurrentPageIndex is the index of that page in the list, or -1 / the last
// index when there is none. The moves answer the hit they land on, nullptr
// when there is none (no wrap from the last hit to the first or back).
//
// The list owns its pages; Clear frees them, and nothing else does.
#include <memory>
#include <vector>

#include "report/model/ppComm.h"

class TppTextSearchOccurrence;
class TppTextSearchPage;

class TppTextSearchPageList : public TppCommunicator {
  FOLIAN_CLASS(TppTextSearchPageList, TppCommunicator)

 public:
  explicit TppTextSearchPageList(TComponent* aOwner = nullptr);
  ~TppTextSearchPageList() override;

  // Frees every page; no current page or hit afterwards.
  void Clear();
  Integer PageCount() const { return static_cast<Integer>(pages_.size()); }
  // nullptr outside the range.
  TppTextSearchPage* GetPage(Integer aIndex) const;
  // Takes aPage over (nothing for nullptr) and appends it.
  void AddPage(std::unique_ptr<TppTextSearchPage> aPage);

  TppTextSearchOccurrence* NextOccurrence();
  TppTextSearchOccurrence* PriorOccurrence();
  TppTextSearchOccurrence* FirstOccurrence();
  TppTextSearchOccurrence* LastOccurrence();
  TppTextSearchPage* NextTextSearchPage();
  TppTextSearchPage* PriorTextSearchPage();
  TppTextSearchPage* FirstTextSearchPage();
  // ESearchError for an empty list.
  TppTextSearchPage* LastTextSearchPage();
  // The hit at the index on the current page; without a current page, the
  // first hit.
  TppTextSearchOccurrence* CurrentOccurrence();

  // The hits of all pages.
  Integer OccurrenceCount() const;
  // DrawCommandIndex of the current hit; -1 without a current page.
  Integer CurrentDrawCommandIndex() const;
  // PageNo of the current page; -1 without one.
  Integer CurrentPageNo() const;
  // The hits of the pages before the current one plus the index; negative
  // without a current hit.
  Integer CurrentOccurrenceNo() const;
  // The first page numbered aPageNo becomes current, index 0. Without such a
  // page the page at CurrentPageIndex (nullptr out of range) becomes current.
  void GotoPage(Integer aPageNo);
  // The index of the page numbered aPageNo, which also becomes
  // CurrentPageIndex; -1 when none (CurrentPageIndex unchanged).
  Integer FindPageIndex(Integer aPageNo);
  // The index of the page numbered aPageNo; -1 when none. Moves nothing.
  Integer IndexOfPage(Integer aPageNo) const;
  // Hit aIndex (0-based over all pages) becomes current; ESearchError when
  // the pages hold aIndex or fewer hits.
  void ResetSearchIndex(Integer aIndex);

  TppTextSearchPage* GetCurrentSearchPage() const { return currentSearchPage_; }
  Integer GetCurrentOccurrenceIndex() const { return currentOccurrenceIndex_; }
  Integer GetCurrentPageIndex() const { return currentPageIndex_; }

 private:
  // The hit at the index on the current page; nullptr without one.
  TppTextSearchOccurrence* OccurrenceAtIndex() const;

  TppTextSearchPage* currentSearchPage_ = nullptr;
  Integer currentOccurrenceIndex_ = -1;
  Integer currentPageIndex_ = -1;
  std::vector<std::unique_ptr<TppTextSearchPage>> pages_;
};
