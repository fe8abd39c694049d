#pragma once
// TppTextSearchPage: the hits of one report page, in the order
// SortOccurrences leaves them (top to bottom, then left to right).
//
// The page owns its hits; they go with the page (or with Clear of the result
// list that owns the page) and nothing else frees them.
#include <memory>
#include <string>
#include <vector>

#include "report/model/ppComm.h"

class TppTextSearchOccurrence;

class TppTextSearchPage : public TppCommunicator {
  FOLIAN_CLASS(TppTextSearchPage, TppCommunicator)

 public:
  explicit TppTextSearchPage(TComponent* aOwner = nullptr);
  ~TppTextSearchPage() override;

  // The AbsolutePageNo of the report page.
  Integer GetPageNo() const { return pageNo_; }
  void SetPageNo(Integer aValue) { pageNo_ = aValue; }

  // Takes aOccurrence over (nothing for nullptr) and appends it.
  void AddOccurrence(std::unique_ptr<TppTextSearchOccurrence> aOccurrence);
  Integer DrawCommandCount() const { return static_cast<Integer>(occurrences_.size()); }
  // ESearchError outside 0 .. DrawCommandCount - 1.
  TppTextSearchOccurrence* GetDrawCommandForIndex(Integer aIndex) const;
  // Orders the hits by PositionToText(SortTop, SortLeft); hits of equal keys
  // keep their order.
  void SortOccurrences();
  // The sort key of a hit: each number as "0000000000<n>" cut to its last 8
  // characters, the top first.
  static std::string PositionToText(Integer aTop, Integer aLeft);

 private:
  Integer pageNo_ = 0;
  std::vector<std::unique_ptr<TppTextSearchOccurrence>> occurrences_;
};
