#pragma once
// Small pictures drawn by code: the print dialog's collation pictures.
//
// A TppMetaBitmap has a background colour and a size. RenderBitmap sizes a
// bitmap, fills it with the background and lets an instance of the class
// paint its content. The drawing helpers work in GDI terms: boxes are given
// by their inclusive left, top, right and bottom pixels.
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/Component.h"

class TppMetaBitmap : public TObject {
 public:
  TppMetaBitmap() = default;
  ~TppMetaBitmap() override = default;

  // Sizes aBitmap to the picture's width x height, fills it with the
  // background colour and paints the picture of class P on it.
  template <class P>
  static void RenderBitmap(TBitmap* aBitmap) {
    P picture;
    static_cast<TppMetaBitmap&>(picture).Render(aBitmap);
  }

  TColor GetBackgroundColor() const { return backgroundColor_; }
  Integer GetWidth() const { return width_; }
  Integer GetHeight() const { return height_; }

 protected:
  // Paints the content on aCanvas; the background is filled already.
  virtual void PaintContent(TCanvas* aCanvas) = 0;

  void SetBackgroundColor(TColor aValue) { backgroundColor_ = aValue; }
  void SetSize(Integer aWidth, Integer aHeight) {
    width_ = aWidth;
    height_ = aHeight;
  }

  // Fills the box (right and bottom included) with aColor.
  static void FillBox(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                      TColor aColor);
  // Draws the one-pixel outline of the box (right and bottom included).
  static void FrameBox(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                       TColor aColor);
  // Writes aText with its top left one pixel left of and two pixels above
  // (aX, aY), in the canvas's font and brush.
  static void WriteText(TCanvas* aCanvas, Integer aX, Integer aY, const std::string& aText);

 private:
  void Render(TBitmap* aBitmap);

  TColor backgroundColor_ = clWhite;
  Integer width_ = 0;
  Integer height_ = 0;
};

// The shared look of the two collation pictures: 102 x 53 on clBtnFace,
// sheets filled with clWindow and framed in black, digits in "Small Fonts"
// 7 point, black on clWindow.
class TppCollationPicture : public TppMetaBitmap {
 public:
  TppCollationPicture();

 protected:
  // A sheet with the box (left, top, right, bottom).
  static void Sheet(TCanvas* aCanvas, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom);
  // Sets the digits' font and brush on aCanvas.
  static void PrepareDigits(TCanvas* aCanvas);
};

// Two stacks of sheets 3, 2, 1 side by side.
class TppCollationBitmap : public TppCollationPicture {
 protected:
  void PaintContent(TCanvas* aCanvas) override;
};

// Three stacks 1 1, 2 2, 3 3.
class TppNonCollationBitmap : public TppCollationPicture {
 protected:
  void PaintContent(TCanvas* aCanvas) override;
};
