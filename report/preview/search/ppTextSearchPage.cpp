/*
 * Holds the hits of one report page through owning pointers, hands them out by index and sorts
 * them by a text key built from each hit's top and left position.
 */
#include "report/preview/search/ppTextSearchPage.h"

#include <algorithm>
#include <utility>

#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchPage, TppCommunicator, nullptr)

TppTextSearchPage::TppTextSearchPage(TComponent* aOwner) : TppCommunicator(aOwner) {}

// Defined here, where the hit class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete a hit.
TppTextSearchPage::~TppTextSearchPage() = default;

void TppTextSearchPage::AddOccurrence(std::unique_ptr<TppTextSearchOccurrence> aOccurrence) {
  if (aOccurrence) occurrences_.push_back(std::move(aOccurrence));
}

TppTextSearchOccurrence* TppTextSearchPage::GetDrawCommandForIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= DrawCommandCount())
    throw ESearchError(
        "TppTextSearchPage.GetDrawCommandForIndex: Must reference an index in range of DrawCommmandCount");
  return occurrences_[static_cast<size_t>(aIndex)].get();
}

namespace {
// The fixed width makes text order match number order for 0 to 99999999: 950 gives 00000950, which
// sorts before 00001200 for 1200.
std::string LastEight(Integer aValue) {
  const std::string text = "0000000000" + std::to_string(aValue);
  return text.substr(text.size() - 8);
}
}  // namespace

std::string TppTextSearchPage::PositionToText(Integer aTop, Integer aLeft) {
  return LastEight(aTop) + LastEight(aLeft);
}

void TppTextSearchPage::SortOccurrences() {
  std::vector<std::pair<std::string, std::unique_ptr<TppTextSearchOccurrence>>> keyed;
  keyed.reserve(occurrences_.size());
  for (auto& occurrence : occurrences_) {
    // Must be built before the next step, which moves the hit into keyed and leaves occurrence
    // null.
    std::string key = PositionToText(occurrence->GetSortTop(), occurrence->GetSortLeft());
    keyed.emplace_back(std::move(key), std::move(occurrence));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  occurrences_.clear();
  for (auto& entry : keyed) occurrences_.push_back(std::move(entry.second));
}
