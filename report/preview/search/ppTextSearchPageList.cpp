/*
 * Walks the hits of a search across its pages, one step at a time or by a running number over all
 * pages. The state is a page pointer, a hit index within that page and a page index. The hit moves
 * fetch a new page through the page moves, then answer through OccurrenceAtIndex, which turns a
 * place without a hit into nullptr. The page moves change only the page index, so calling them
 * directly leaves the current hit where it was.
 */
#include "report/preview/search/ppTextSearchPageList.h"

#include <utility>

#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchPage.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchPageList, TppCommunicator, nullptr)

TppTextSearchPageList::TppTextSearchPageList(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppTextSearchPageList::~TppTextSearchPageList() = default;

void TppTextSearchPageList::Clear() {
  // Reset before the pages are freed, since this pointer refers to one of them. With both indexes
  // at -1, the next NextOccurrence starts at the first hit.
  currentSearchPage_ = nullptr;
  currentOccurrenceIndex_ = -1;
  currentPageIndex_ = -1;
  pages_.clear();
}

TppTextSearchPage* TppTextSearchPageList::GetPage(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(aIndex)].get();
}

void TppTextSearchPageList::AddPage(std::unique_ptr<TppTextSearchPage> aPage) {
  // Growth of the vector moves only the owning pointers, so the current page pointer stays valid
  // while pages are added.
  if (aPage) pages_.push_back(std::move(aPage));
}

TppTextSearchOccurrence* TppTextSearchPageList::OccurrenceAtIndex() const {
  // Tested first because GetDrawCommandForIndex throws outside its range, and the index can lie
  // there, as after GotoPage onto a page without hits.
  if (!currentSearchPage_ || currentOccurrenceIndex_ < 0 ||
      currentOccurrenceIndex_ >= currentSearchPage_->DrawCommandCount())
    return nullptr;
  return currentSearchPage_->GetDrawCommandForIndex(currentOccurrenceIndex_);
}

// ---- pages ---------------------------------------------------------------------------------

TppTextSearchPage* TppTextSearchPageList::NextTextSearchPage() {
  ++currentPageIndex_;
  if (currentPageIndex_ < PageCount()) return GetPage(currentPageIndex_);
  // Stepping back to the last index makes repeated calls at the end answer nullptr each time: with
  // 2 pages the index goes 1, 2 and back to 1.
  currentPageIndex_ = PageCount() - 1;
  return nullptr;
}

TppTextSearchPage* TppTextSearchPageList::PriorTextSearchPage() {
  --currentPageIndex_;
  if (currentPageIndex_ >= 0) return GetPage(currentPageIndex_);
  currentPageIndex_ = PageCount() - 1;
  return nullptr;
}

TppTextSearchPage* TppTextSearchPageList::FirstTextSearchPage() {
  currentPageIndex_ = 0;
  return GetPage(0);
}

TppTextSearchPage* TppTextSearchPageList::LastTextSearchPage() {
  if (pages_.empty())
    throw ESearchError("TppTextSearchPageList.LastTextSearchPage: Current page search object list is empty.");
  currentPageIndex_ = PageCount() - 1;
  return GetPage(currentPageIndex_);
}

// ---- hits ----------------------------------------------------------------------------------

TppTextSearchOccurrence* TppTextSearchPageList::NextOccurrence() {
  ++currentOccurrenceIndex_;
  if (!currentSearchPage_) currentSearchPage_ = NextTextSearchPage();
  // A page without hits is passed over like one whose hits are used up.
  while (currentSearchPage_ && currentOccurrenceIndex_ >= currentSearchPage_->DrawCommandCount()) {
    currentSearchPage_ = NextTextSearchPage();
    currentOccurrenceIndex_ = 0;
  }
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::PriorOccurrence() {
  --currentOccurrenceIndex_;
  if (currentOccurrenceIndex_ < 0) {
    currentSearchPage_ = PriorTextSearchPage();
    // A page entered from behind starts at its last hit: with 3 hits the index becomes 2.
    currentOccurrenceIndex_ = currentSearchPage_ ? currentSearchPage_->DrawCommandCount() - 1 : 0;
  }
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::FirstOccurrence() {
  currentSearchPage_ = FirstTextSearchPage();
  currentOccurrenceIndex_ = 0;
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::LastOccurrence() {
  // On an empty list this throws before the current hit changes, whereas FirstOccurrence answers
  // nullptr.
  currentSearchPage_ = LastTextSearchPage();
  currentOccurrenceIndex_ = currentSearchPage_ ? currentSearchPage_->DrawCommandCount() - 1 : 0;
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::CurrentOccurrence() {
  // The page is also null once NextOccurrence has run past the last hit, so this call then moves
  // back to the first one.
  if (!currentSearchPage_) return FirstOccurrence();
  return OccurrenceAtIndex();
}

// ---- counts and positions --------------------------------------------------------------------

Integer TppTextSearchPageList::OccurrenceCount() const {
  Integer count = 0;
  for (const auto& page : pages_) count += page->DrawCommandCount();
  return count;
}

Integer TppTextSearchPageList::CurrentDrawCommandIndex() const {
  if (!currentSearchPage_) return -1;
  const TppTextSearchOccurrence* occurrence = OccurrenceAtIndex();
  return occurrence ? occurrence->GetDrawCommandIndex() : -1;
}

Integer TppTextSearchPageList::CurrentPageNo() const {
  return currentSearchPage_ ? currentSearchPage_->GetPageNo() : -1;
}

Integer TppTextSearchPageList::CurrentOccurrenceNo() const {
  if (!currentSearchPage_) return -1;
  Integer before = 0;
  for (const auto& page : pages_) {
    if (page.get() == currentSearchPage_) break;
    before += page->DrawCommandCount();
  }
  // Counts from 0: with pages of 3 and 2 hits, index 1 on the second page gives 3 + 1 = 4, the
  // number ResetSearchIndex turns back into the same hit.
  return before + currentOccurrenceIndex_;
}

void TppTextSearchPageList::GotoPage(Integer aPageNo) {
  const Integer index = IndexOfPage(aPageNo);
  if (index != -1) currentPageIndex_ = index;
  currentSearchPage_ = GetPage(currentPageIndex_);
  currentOccurrenceIndex_ = 0;
}

Integer TppTextSearchPageList::IndexOfPage(Integer aPageNo) const {
  for (Integer i = 0; i < PageCount(); ++i)
    if (pages_[static_cast<size_t>(i)]->GetPageNo() == aPageNo) return i;
  return -1;
}

Integer TppTextSearchPageList::FindPageIndex(Integer aPageNo) {
  const Integer index = IndexOfPage(aPageNo);
  // Only the page index moves; the current page and hit stay, and the next page step counts from
  // the page found.
  if (index != -1) currentPageIndex_ = index;
  return index;
}

void TppTextSearchPageList::ResetSearchIndex(Integer aIndex) {
  Integer before = 0;
  for (Integer i = 0; i < PageCount(); ++i) {
    TppTextSearchPage* page = GetPage(i);
    // Hit 4 in pages of 3 and 2 hits: 0 + 3 > 4 fails, then 3 + 2 > 4 holds and the index is 4 - 3
    // = 1. A negative number matches no page and reaches the throw with the current hit unchanged.
    if (before + page->DrawCommandCount() > aIndex && aIndex >= 0) {
      currentSearchPage_ = page;
      currentPageIndex_ = i;
      currentOccurrenceIndex_ = aIndex - before;
      return;
    }
    before += page->DrawCommandCount();
  }
  throw ESearchError("TppTextSearchPageList.ResetSearchIndex: Cannot find the search index in the page range: " +
                     std::to_string(aIndex));
}
