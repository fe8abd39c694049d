/*
 * Ends the generating band's page where the page break stands, in two passes of GenerateContents.
 * The first pass marks the band out of space and complete and raises OverFlow; the second, on the
 * new page, finds OverFlow set, clears it and returns without touching the band.
 */
#include "report/generation/printables/ppPageBreak.h"

#include "report/generation/core/ppBands.h"
#include "report/model/types/ppUtilsUnits.h"

FOLIAN_IMPLEMENT_CLASS(TppPageBreak, TppStretchable, [](TClassBuilder<TppPageBreak>& b) {
  using T = TppPageBreak;
  b.Property("ShiftRelativeTo", &T::GetShiftRelativeTo, [](T* t, TppStretchable* v) { t->SetShiftRelativeTo(v); });
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  // A view in Units; the stream carries mmTop.
  b.Property("Top", &T::GetTop, &T::SetTop).NotStored();
})

TppPageBreak::TppPageBreak(TComponent* aOwner) : TppStretchable(aOwner) {
  SetParentWidth(true);
  SetmmHeight(ppToMMThousandths(utScreenPixels, true, nullptr, 13));
  SetStretch(false);
}

void TppPageBreak::SetShiftRelativeTo(TppStretchable* aValue) {
  TppStretchable::SetShiftRelativeTo(aValue);
  SetStretch(aValue != nullptr);
}

void TppPageBreak::SetRegion(TppComponent*) {}

void TppPageBreak::GenerateOnPage() {
  // An OverFlow flag left set on a hidden page break would make its next visible pass take the
  // early return in GenerateContents, and that break would be skipped.
  if (!GetVisible() && GetOverFlow()) SetOverFlow(false);
  TppStretchable::GenerateOnPage();
}

void TppPageBreak::GenerateContents() {
  // Something on the page, so that the band sees content here.
  SetSpaceUsed(1);
  if (GetOverFlow()) {
    // The new page: the break was taken.
    SetOverFlow(false);
    return;
  }
  if (TppCustomBand* band = GetGeneratingBand()) {
    band->SetOutOfSpace(true);
    band->SetGenerationComplete(true);
  }
  SetOverFlow(true);
}
