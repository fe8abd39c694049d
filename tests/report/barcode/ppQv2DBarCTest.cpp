// The 2D symbols' layout: quiet zone, caption bands and alignment around
// the symbol, and rendering at a resolution that gives every setting back.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/barcode/ppQv2DBarC.h"
#include "tests/report/barcode/BarCodeTestSupport.h"

namespace {

// The rows of aPicture inside aRect's columns that hold ink.
bool InkBetweenRows(const TPixels& aPicture, Integer aTop, Integer aBottom) {
  return aPicture.Crop(Rect(0, aTop, aPicture.width, aBottom)).HasInk();
}

}  // namespace

TEST(Symbol2DLayout, TheSymbolIsPlacedByAlignmentInsideTheQuietZone) {
  EnsureGuiSystem();
  TppQvPDF417Barcode symbol(nullptr);  // 273 x 81, 2 columns x 5 rows of 8
  const Integer w = symbol.GetBarCodeWidth();
  ASSERT_EQ(w, 206);
  struct Case {
    TAlignment alignment;
    Integer left;
  };
  for (const Case& c : {Case{taCenter, (273 - 206) / 2}, Case{taLeftJustify, 8}, Case{taRightJustify, 273 - 206 - 8}}) {
    symbol.SetAlignment(c.alignment);
    EXPECT_EQ(symbol.GetSymbolRect().Left, c.left) << c.alignment;
  }
  // Without a caption the spare height is shared above and below.
  EXPECT_EQ(symbol.GetSymbolRect().Top, 8 + (81 - 16 - 40) / 2);
  EXPECT_EQ(symbol.GetSymbolRect().Bottom, 81 - 8 - (81 - 16 - 40) / 2);
  // Wider than the room: the quiet zone on either side.
  symbol.SetBounds(150, 81);
  EXPECT_EQ(symbol.GetSymbolRect().Left, 8);
  EXPECT_EQ(symbol.GetSymbolRect().Right, 150 - 8);
}

TEST(Symbol2DLayout, TheCaptionHasABandAboveOrBelowTheSymbol) {
  EnsureGuiSystem();
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetBounds(273, 120);
  symbol.SetCaption("Caption Yg");
  struct Case {
    TTextLayout layout;
    bool inkAbove;
    bool inkBelow;
  };
  for (const Case& c : {Case{tlTop, true, false}, Case{tlBottom, false, true}}) {
    symbol.SetCaptionLayout(c.layout);
    const TRect rect = symbol.GetSymbolRect();
    const TPixels picture = PixelsOf(*symbol.GetBitmap());
    EXPECT_EQ(InkBetweenRows(picture, 0, rect.Top), c.inkAbove) << c.layout;
    EXPECT_EQ(InkBetweenRows(picture, rect.Top + 40, picture.height), c.inkBelow) << c.layout;
    EXPECT_TRUE(picture.Crop(rect).HasInk());
  }
}

TEST(Symbol2DLayout, RenderingAtAResolutionGivesEverySettingBack) {
  EnsureGuiSystem();
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("Render me");
  const TPoint own = symbol.GetOwnPixelsPerInch();
  ASSERT_GT(own.X, 0);
  TBitmap target;
  target.GetCanvas()->GetFont()->SetPixelsPerInch(3 * own.Y);
  symbol.RenderAtResolution(&target, 3 * own.X, 3 * own.Y);
  EXPECT_EQ(target.GetWidth(), 3 * 273);
  EXPECT_EQ(target.GetHeight(), 3 * 81);
  EXPECT_EQ(symbol.GetBarWidth(), 2);
  EXPECT_EQ(symbol.GetBarHeight(), 8);
  EXPECT_EQ(symbol.GetBitmap()->GetWidth(), 273);
  EXPECT_EQ(symbol.GetBitmap()->GetHeight(), 81);
  EXPECT_EQ(symbol.GetSymbolRect().Left, (273 - symbol.GetBarCodeWidth()) / 2);

  // A failure while rendering also gives the settings back.
  TppQvPDF417Barcode tall(nullptr);
  tall.SetBounds(20000, 81);
  TBitmap huge;
  EXPECT_ANY_THROW(tall.RenderAtResolution(&huge, 3 * own.X, 3 * own.Y));
  EXPECT_EQ(tall.GetBarWidth(), 2);
  EXPECT_EQ(tall.GetWidth(), 20000);
  EXPECT_EQ(tall.GetBitmap()->GetWidth(), 20000);
}
