/*
 * Draws the two collation pictures with canvas calls. Render sizes and fills the bitmap, then
 * hands its canvas to the PaintContent of the picture class. Each picture paints its sheets first
 * and its digits last, as both share the canvas's one brush.
 */
#include "report/preview/dialogs/ppMetaBitmap.h"

namespace {

// Size of the collation pictures.
constexpr Integer kCollationWidth = 102;
constexpr Integer kCollationHeight = 53;
// The collated picture repeats its stack this far to the right.
constexpr Integer kCollatedRepeat = 57;
// The uncollated picture's stacks stand this far apart.
constexpr Integer kUncollatedStep = 36;

}  // namespace

void TppMetaBitmap::Render(TBitmap* aBitmap) {
  aBitmap->SetSize(width_, height_);
  TCanvas* canvas = aBitmap->GetCanvas();
  // Boxes include their last pixel, so a width of 102 is filled from 0 to 101.
  FillBox(canvas, 0, 0, width_ - 1, height_ - 1, backgroundColor_);
  PaintContent(canvas);
}

void TppMetaBitmap::FillBox(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                            TColor aColor) {
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->GetBrush()->SetColor(aColor);
  // FillRect leaves out the right and bottom edges, hence the added one: a sheet from 18 to 38
  // covers 21 pixels.
  aCanvas->FillRect(Rect(aLeft, aTop, aRight + 1, aBottom + 1));
}

void TppMetaBitmap::FrameBox(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                             TColor aColor) {
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->GetBrush()->SetColor(aColor);
  aCanvas->FrameRect(Rect(aLeft, aTop, aRight + 1, aBottom + 1));
}

void TppMetaBitmap::WriteText(TCanvas* aCanvas, Integer aX, Integer aY, const std::string& aText) {
  aCanvas->TextOut(aX - 1, aY - 2, aText);
}

TppCollationPicture::TppCollationPicture() {
  SetBackgroundColor(clBtnFace);
  SetSize(kCollationWidth, kCollationHeight);
}

void TppCollationPicture::Sheet(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom) {
  FillBox(aCanvas, aLeft, aTop, aRight, aBottom, clWindow);
  FrameBox(aCanvas, aLeft, aTop, aRight, aBottom, clBlack);
}

void TppCollationPicture::PrepareDigits(TCanvas* aCanvas) {
  TFont* font = aCanvas->GetFont();
  font->SetName("Small Fonts");
  font->SetSize(7);
  font->SetColor(clBlack);
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->GetBrush()->SetColor(clWindow);
}

void TppCollationBitmap::PaintContent(TCanvas* aCanvas) {
  for (Integer dx : {0, kCollatedRepeat}) {
    // Sheets go from back to front, each covering part of the one before; the bottom sheet is the
    // one numbered 1.
    Sheet(aCanvas, dx + 18, 0, dx + 38, 25);
    Sheet(aCanvas, dx + 11, 13, dx + 31, 38);
    Sheet(aCanvas, dx + 4, 26, dx + 24, 51);
  }
  // Needed after the sheets: FrameBox leaves the brush black, and the digits would stand on black
  // boxes.
  PrepareDigits(aCanvas);
  for (Integer dx : {0, kCollatedRepeat}) {
    WriteText(aCanvas, dx + 33, 15, "3");
    WriteText(aCanvas, dx + 26, 28, "2");
    WriteText(aCanvas, dx + 18, 41, "1");
  }
}

void TppNonCollationBitmap::PaintContent(TCanvas* aCanvas) {
  for (Integer i = 0; i <= 2; ++i) {
    // The third stack starts at 72, so its back sheet ends at 100, inside the picture's 102
    // pixels.
    const Integer a = kUncollatedStep * i;
    Sheet(aCanvas, a + 8, 7, a + 28, 32);
    Sheet(aCanvas, a + 1, 20, a + 21, 45);
  }
  PrepareDigits(aCanvas);
  // Each stack shows its digit on both sheets: the front one, then the back.
  const struct {
    const char* Text;
    Integer FrontX, FrontY, BackX, BackY;
  } digits[] = {{"1", 15, 35, 23, 22}, {"2", 52, 35, 59, 22}, {"3", 88, 35, 95, 22}};
  for (const auto& d : digits) {
    WriteText(aCanvas, d.FrontX, d.FrontY, d.Text);
    WriteText(aCanvas, d.BackX, d.BackY, d.Text);
  }
}
