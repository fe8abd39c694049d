#pragma once
// TppPageBreak: forces a new page at its place in a band. What the band
// holds below it continues at the top of the next page, shifted up by the
// page break's top. It draws nothing; it remembers in its OverFlow flag that
// its break has been taken, so that on the new page it completes at once.
#include "report/generation/core/ppStrtch.h"

class TppPageBreak : public TppStretchable {
  FOLIAN_CLASS(TppPageBreak, TppStretchable)

 public:
  // As wide as its band, 13 screen pixels high, not stretching.
  explicit TppPageBreak(TComponent* aOwner);

  // It stretches only while it follows another stretchable.
  void SetShiftRelativeTo(TppStretchable* aValue) override;
  // A page break is never part of a region.
  void SetRegion(TppComponent* aRegion) override;
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  // An invisible page break forgets a break it had pending.
  void GenerateOnPage() override;

 protected:
  // The break: the first time the band ends its page here; on the new page
  // the page break completes.
  void GenerateContents() override;
};
