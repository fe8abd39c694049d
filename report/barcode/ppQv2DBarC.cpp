/*
 * Keeps the settings and the private bitmap of a 2D symbol and turns them into a picture, leaving
 * encoding, symbol size and bar drawing to the subclass. The plain-field setters and SetFont go
 * through Change, which runs Refresh: Encode if needed, then Layout. Layout places the caption,
 * gets the symbol's rectangle from SymbolRectFor and calls PaintSymbol. Rendering at another
 * resolution borrows the same bitmap and measures, copies the picture out and puts them back, so
 * one object cannot serve two renderings at once. The constructor neither encodes nor lays out.
 */
#include "report/barcode/ppQv2DBarC.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/core/ScopeGuard.h"
#include "report/barcode/ppBarCodeTexts.h"

FOLIAN_IMPLEMENT_CLASS(TppQvCustom2DBarcode, TComponent, nullptr)

namespace {

// aValue x aScale without its fraction, kept within what a bitmap side may
// measure (larger pictures are refused by the bitmap itself).
Integer ScaledTrunc(Integer aValue, Extended aScale) {
  const Extended v = static_cast<Extended>(aValue) * aScale;
  // The tests are negated so that a NaN also ends at a limit, and no out-of-range value reaches
  // the cast, where the conversion would be undefined. The limit is one past MaxImageSide, so an
  // oversized result stays recognisable as too large.
  if (!(v < static_cast<Extended>(MaxImageSide) + 1)) return MaxImageSide + 1;
  if (!(v > -static_cast<Extended>(MaxImageSide) - 1)) return -MaxImageSide - 1;
  return static_cast<Integer>(v);
}

}  // namespace

// ---- TppQvCustom2DBarcode -------------------------------------------------------------------

TppQvCustom2DBarcode::TppQvCustom2DBarcode(TComponent* aOwner)
    : TComponent(aOwner), font_(std::make_unique<TFont>()), bitmap_(std::make_unique<TBitmap>()) {}

TppQvCustom2DBarcode::~TppQvCustom2DBarcode() = default;

void TppQvCustom2DBarcode::Refresh(bool aEncode) {
  if (aEncode) Encode();
  Layout(width_, height_);
}

void TppQvCustom2DBarcode::Change(const std::function<void()>& aApply, const std::function<void()>& aRestore,
                                  bool aEncode) {
  aApply();
  try {
    Refresh(aEncode);
  } catch (const E2DBarcodeError&) {
    aRestore();
    // The old state may be refused as well, so a second failure is dropped and the throw below
    // still raises the first error.
    try {
      Refresh(aEncode);
    } catch (const E2DBarcodeError&) {
    }
    throw;
  }
}

// A setter's store and its rollback for a plain field.
#define PP_CHANGE_FIELD(field, value, encode)                           \
  do {                                                                  \
    if ((field) == (value)) return;                                     \
    const auto old_ = (field);                                          \
    const auto new_ = (value);                                          \
    Change([&] { (field) = new_; }, [&] { (field) = old_; }, (encode)); \
  } while (false)

// An equal value returns from the macro at once, without a layout. Otherwise both values are
// copied before Change runs, so the rollback has its own copy of the old one.
void TppQvCustom2DBarcode::SetBarHeight(Integer aValue) { PP_CHANGE_FIELD(barHeight_, aValue, false); }

void TppQvCustom2DBarcode::SetBarHeightToWidth(Integer aValue) {
  // Zero, the default, is let through; a negative value is refused before anything is stored, so
  // no rollback is needed.
  if (aValue < 0) throw E2DBarcodeError(ppBarCode2DText::BarHeightToWidthBelowOne);
  PP_CHANGE_FIELD(barHeightToWidth_, aValue, false);
}

void TppQvCustom2DBarcode::SetBarWidth(Integer aValue) { PP_CHANGE_FIELD(barWidth_, aValue, false); }

void TppQvCustom2DBarcode::SetRelativeBarHeight(bool aValue) { PP_CHANGE_FIELD(relativeBarHeight_, aValue, false); }

void TppQvCustom2DBarcode::SetAlignment(TAlignment aValue) { PP_CHANGE_FIELD(alignment_, aValue, false); }

void TppQvCustom2DBarcode::SetBackgroundColor(TColor aValue) { PP_CHANGE_FIELD(backgroundColor_, aValue, false); }

void TppQvCustom2DBarcode::SetCaption(const std::string& aValue) { PP_CHANGE_FIELD(caption_, aValue, false); }

void TppQvCustom2DBarcode::SetCaptionLayout(TTextLayout aValue) { PP_CHANGE_FIELD(captionLayout_, aValue, false); }

// Code and ExtendedSyntax pass true because they decide the codewords; the other setters here just
// lay out again.
void TppQvCustom2DBarcode::SetCode(const std::string& aValue) { PP_CHANGE_FIELD(code_, aValue, true); }

void TppQvCustom2DBarcode::SetColor(TColor aValue) { PP_CHANGE_FIELD(color_, aValue, false); }

void TppQvCustom2DBarcode::SetExtendedSyntax(bool aValue) { PP_CHANGE_FIELD(extendedSyntax_, aValue, true); }

void TppQvCustom2DBarcode::SetQuietZone(Integer aValue) {
  if (aValue < 0) throw E2DBarcodeError(ppBarCode2DText::InvalidQuietZone);
  PP_CHANGE_FIELD(quietZone_, aValue, false);
}

#undef PP_CHANGE_FIELD

void TppQvCustom2DBarcode::SetFont(TFont* aValue) {
  if (aValue == nullptr) return;
  TFont old;
  // The snapshot takes the resolution of font_ before the copy, so saving and restoring both
  // happen at the same pixels per inch.
  old.SetPixelsPerInch(font_->GetPixelsPerInch());
  old.Assign(font_.get());
  Change([&] { font_->Assign(aValue); }, [&] { font_->Assign(&old); }, false);
}

void TppQvCustom2DBarcode::SetBitmap(TBitmap* aValue) {
  // The assigned picture lasts until the next Layout, which resizes and refills the bitmap.
  if (aValue != nullptr) bitmap_->Assign(aValue);
}

void TppQvCustom2DBarcode::SetBounds(Integer aWidth, Integer aHeight) {
  width_ = aWidth;
  height_ = aHeight;
  Layout(width_, height_);
}

Integer TppQvCustom2DBarcode::GetBarCodeWidth() { return GetSymbolWidthFor(width_); }

// Passes the full control height, whereas SymbolRectFor first takes off quiet zones and caption
// bands, so the two heights can differ.
Integer TppQvCustom2DBarcode::GetBarCodeHeight() { return GetSymbolHeightFor(height_); }

TPoint TppQvCustom2DBarcode::GetOwnPixelsPerInch() const {
  TCanvas* canvas = bitmap_->GetCanvas();
  return TPoint{canvas->GetDeviceCaps(LOGPIXELSX), canvas->GetDeviceCaps(LOGPIXELSY)};
}

namespace {

// Where the caption starts in a picture of aWidth x aHeight, and the bands it
// takes above and below the symbol.
struct TCaptionPlace {
  Integer X = 0;
  Integer Y = 0;
  Integer TopBand = 0;
  Integer BottomBand = 0;
};

TCaptionPlace PlaceCaption(TCanvas* aCanvas, const std::string& aCaption, TAlignment aAlignment,
                           TTextLayout aLayout, Integer aWidth, Integer aHeight) {
  // A fixed sample gives the line height, so the caption's position does not shift with its
  // letters.
  const Integer t = aCanvas->TextHeight("Yg0");
  const Integer c = aCaption.empty() ? 0 : aCanvas->TextWidth(aCaption);
  TCaptionPlace place;
  switch (aAlignment) {
    case taLeftJustify:
      place.X = 0;
      break;
    case taRightJustify:
      place.X = aWidth - c > 0 ? aWidth - c : 0;
      break;
    default:
      // A caption wider than the picture starts at 0. Otherwise width 273 and caption 100 give 136
      // - 50 = 86.
      place.X = aWidth - c > 0 ? aWidth / 2 - c / 2 : 0;
      break;
  }
  switch (aLayout) {
    case tlTop:
      place.Y = 0;
      if (!aCaption.empty()) place.TopBand = t + 4;
      break;
    case tlCenter:
      // A centred caption reserves no band and is written over the symbol.
      place.Y = aHeight - t > 0 ? aHeight / 2 - t / 2 : 0;
      break;
    default:
      // With height 81 and t = 13 the text starts at 66 and the band is 17, so the symbol's area
      // ends at 64 at the latest, leaving 2 pixels above and below the text.
      place.Y = std::max<Integer>(aHeight - 2 - t, 0);
      if (!aCaption.empty()) place.BottomBand = t + 4;
      break;
  }
  return place;
}

}  // namespace

void TppQvCustom2DBarcode::Layout(Integer aWidth, Integer aHeight) {
  const Integer width = std::max<Integer>(aWidth, 0);
  const Integer height = std::max<Integer>(aHeight, 0);
  bitmap_->SetSize(width, height);
  TCanvas* canvas = bitmap_->GetCanvas();
  canvas->GetPen()->SetColor(color_);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(backgroundColor_);
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->GetBrush()->SetColor(color_);
  // The font must be set before PlaceCaption, which measures the caption with it.
  canvas->SetFont(font_.get());

  const TCaptionPlace caption = PlaceCaption(canvas, caption_, alignment_, captionLayout_, width, height);
  symbolRect_ = SymbolRectFor(width, height, caption.TopBand, caption.BottomBand);
  PaintSymbol(canvas, symbolRect_);

  if (!caption_.empty()) {
    // The brush was in the bar colour for PaintSymbol and goes back to the background before the
    // text is written.
    canvas->GetBrush()->SetColor(backgroundColor_);
    canvas->TextOut(caption.X, caption.Y, caption_);
  }
}

TRect TppQvCustom2DBarcode::SymbolRectFor(Integer aWidth, Integer aHeight, Integer aTopBand, Integer aBottomBand) {
  Integer topBand = aTopBand;
  Integer bottomBand = aBottomBand;
  // A quiet zone larger than the bitmap leaves no room (and no overflow).
  const Int64 room = static_cast<Int64>(aHeight) - 2 * static_cast<Int64>(quietZone_) - topBand - bottomBand;
  const Integer available = static_cast<Integer>(std::max<Int64>(room, std::numeric_limits<Integer>::min() / 2));
  const Integer h = GetSymbolHeightFor(available);
  const Integer w = GetSymbolWidthFor(aWidth);
  // Spare height is split evenly: room 48 and symbol 40 add 4 to each band. An odd remainder
  // leaves the rectangle one pixel taller than the symbol.
  if (available > h) {
    topBand += static_cast<Integer>((static_cast<Int64>(available) - h) / 2);
    bottomBand += static_cast<Integer>((static_cast<Int64>(available) - h) / 2);
  }
  Integer left = quietZone_;
  Integer right = quietZone_;
  // A symbol too wide for the room keeps both quiet zones and gets a narrower rectangle.
  // Otherwise, with width 273, quiet zone 8 and w = 201, d is 72: left-aligned it spans 8 to 209,
  // centred 36 to 237.
  if (static_cast<Int64>(w) < static_cast<Int64>(aWidth) - 2 * static_cast<Int64>(quietZone_)) {
    const Integer d = aWidth - w;
    switch (alignment_) {
      case taLeftJustify:
        right = d - quietZone_;
        break;
      case taRightJustify:
        left = d - quietZone_;
        break;
      default:
        left = d / 2;
        right = d / 2;
        break;
    }
  }
  const auto clampInt = [](Int64 v) {
    return static_cast<Integer>(
        std::clamp<Int64>(v, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  };
  return Rect(left, clampInt(static_cast<Int64>(quietZone_) + topBand), clampInt(static_cast<Int64>(aWidth) - right),
              clampInt(static_cast<Int64>(aHeight) - quietZone_ - bottomBand));
}

std::function<void()> TppQvCustom2DBarcode::KeepMeasures() {
  // The old values are captured by copy but the object by pointer, so the function must run while
  // the object lives.
  return [this, barWidth = barWidth_, barHeight = barHeight_] {
    barWidth_ = barWidth;
    barHeight_ = barHeight;
  };
}

void TppQvCustom2DBarcode::ScaleMeasures(Extended aScaleX, Extended aScaleY, Integer /*aXRes*/,
                                         Integer /*aYRes*/) {
  // Truncation loses the fraction (2 at 3.125 becomes 6), so dividing back would not be exact;
  // KeepMeasures restores the saved values instead.
  barWidth_ = ScaledTrunc(barWidth_, aScaleX);
  barHeight_ = ScaledTrunc(barHeight_, aScaleY);
}

void TppQvCustom2DBarcode::RenderAtResolution(TBitmap* aBitmap, Integer aXRes, Integer aYRes) {
  if (aBitmap == nullptr) return;
  TFont* canvasFont = bitmap_->GetCanvas()->GetFont();
  const Integer savedFontResolution = canvasFont->GetPixelsPerInch();
  const std::function<void()> restoreMeasures = KeepMeasures();
  // Every setting comes back, and the own picture is that of the control
  // size again, also when the rendering fails.
  auto restore = ScopeExit([&] {
    // Measures and font resolution come back first, because the Layout below reads them.
    restoreMeasures();
    canvasFont->SetPixelsPerInch(savedFontResolution);
    // This also runs while an error from the rendering is on its way out, when a second exception
    // leaving the guard would end the program.
    try {
      Layout(width_, height_);
    } catch (const E2DBarcodeError&) {
    }
  });

  Integer width = width_;
  Integer height = height_;
  if (aXRes > 0 && aYRes > 0) {
    const TPoint own = GetOwnPixelsPerInch();
    const Extended sx = static_cast<Extended>(aXRes) / (own.X > 0 ? own.X : 96);
    const Extended sy = static_cast<Extended>(aYRes) / (own.Y > 0 ? own.Y : 96);
    // Heights follow the vertical resolution, widths the horizontal one.
    ScaleMeasures(sx, sy, aXRes, aYRes);
    // Only the locals are scaled, so width_ and height_ still hold the control size for the
    // restoring Layout. At 300 over 96 a width of 273 becomes 853.
    width = ScaledTrunc(width_, sx);
    height = ScaledTrunc(height_, sy);
  }
  // The caption keeps its point size at the target's resolution.
  canvasFont->SetPixelsPerInch(aBitmap->GetCanvas()->GetFont()->GetPixelsPerInch());
  Layout(width, height);
  aBitmap->SetSize(bitmap_->GetWidth(), bitmap_->GetHeight());
  // The copy has to be made before the guard runs, since that lays bitmap_ out at control size
  // again.
  aBitmap->GetCanvas()->Draw(0, 0, bitmap_.get());
}

void TppQvCustom2DBarcode::DrawSymbolAtResolution(TCanvas* aCanvas, const TPoint& aPoint, Integer aXRes,
                                                  Integer aYRes) {
  if (aCanvas == nullptr) return;
  TBitmap picture;
  // RenderAtResolution reads the caption's resolution from the target's font, so it is set
  // beforehand, from the vertical value because it governs text height.
  picture.GetCanvas()->GetFont()->SetPixelsPerInch(aYRes > 0 ? aYRes : 96);
  RenderAtResolution(&picture, aXRes, aYRes);
  aCanvas->Draw(aPoint.X, aPoint.Y, &picture);
}

void TppQvCustom2DBarcode::DrawSymbolOnCanvas(TCanvas* aCanvas, const TPoint& aPoint) {
  if (aCanvas == nullptr) return;
  DrawSymbolAtResolution(aCanvas, aPoint, aCanvas->GetDeviceCaps(LOGPIXELSX), aCanvas->GetDeviceCaps(LOGPIXELSY));
}
