#include "report/preview/search/ppTextSearchOccurrence.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchOccurrence, TppCommunicator, nullptr)

namespace {
// The window background as older layouts stored it: a rich-text highlight
// restores it as plain white.
constexpr TColor cLegacyWindowColor = static_cast<TColor>(0x80000005u);
constexpr TColor cWhite = 0xFFFFFF;
}  // namespace

void TppTextSearchOccurrence::SetSavedBackColor(TColor aValue) {
  savedBackColor_ = aValue == cLegacyWindowColor ? cWhite : aValue;
}
