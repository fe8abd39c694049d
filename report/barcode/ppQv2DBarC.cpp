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

void TppQvCustom2DBarcode::SetBarHeight(Integer aValue) { PP_CHANGE_FIELD(barHeight_, aValue, false); }

void TppQvCustom2DBarcode::SetBarHeightToWidth(Integer aValue) {
  if (aValue < 0) throw E2DBarcodeError(ppBarCode2DText::BarHeightToWidthBelowOne);
  PP_CHANGE_FIELD(barHeightToWidth_, aValue, false);
}

void TppQvCustom2DBarcode::SetBarWidth(Integer aValue) { PP_CHANGE_FIELD(barWidth_, aValue, false); }

void TppQvCustom2DBarcode::SetRelativeBarHeight(bool aValue) { PP_CHANGE_FIELD(relativeBarHeight_, aValue, false); }

void TppQvCustom2DBarcode::SetAlignment(TAlignment aValue) { PP_CHANGE_FIELD(alignment_, aValue, false); }

void TppQvCustom2DBarcode::SetBackgroundColor(TColor aValue) { PP_CHANGE_FIELD(backgroundColor_, aValue, false); }

void TppQvCustom2DBarcode::SetCaption(const std::string& aValue) { PP_CHANGE_FIELD(caption_, aValue, false); }

void TppQvCustom2DBarcode::SetCaptionLayout(TTextLayout aValue) { PP_CHANGE_FIELD(captionLayout_, aValue, false); }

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
  old.SetPixelsPerInch(font_->GetPixelsPerInch());
  old.Assign(font_.get());
  Change([&] { font_->Assign(aValue); }, [&] { font_->Assign(&old); }, false);
}

void TppQvCustom2DBarcode::SetBitmap(TBitmap* aValue) {
  if (aValue != nullptr) bitmap_->Assign(aValue);
}

void TppQvCustom2DBarcode::SetBounds(Integer aWidth, Integer aHeight) {
  width_ = aWidth;
  height_ = aHeight;
  Layout(width_, height_);
}

Integer TppQvCustom2DBarcode::GetBarCodeWidth() { return GetSymbolWidthFor(width_); }

Integer TppQvCustom2DBarcode::GetBarCodeHeight() { return GetSymbolHeightFor(height_); }

TPoint TppQvCustom2DBarcode::GetOwnPixelsPerInch() const {
  TCanvas* canvas = bitmap_->GetCanvas();
  return TPoint{canvas->GetDeviceCaps(LOGPIXELSX), canvas->GetDeviceCaps(LOGPIXELSY)};
}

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
  canvas->SetFont(font_.get());

  const Integer t = canvas->TextHeight("Yg0");
  const Integer c = caption_.empty() ? 0 : canvas->TextWidth(caption_);
  Integer captionX = 0;
  switch (alignment_) {
    case taLeftJustify:
      captionX = 0;
      break;
    case taRightJustify:
      captionX = width - c > 0 ? width - c : 0;
      break;
    default:
      captionX = width - c > 0 ? width / 2 - c / 2 : 0;
      break;
  }
  Integer captionY = 0;
  Integer topBand = 0;
  Integer bottomBand = 0;
  switch (captionLayout_) {
    case tlTop:
      captionY = 0;
      if (!caption_.empty()) topBand = t + 4;
      break;
    case tlCenter:
      captionY = height - t > 0 ? height / 2 - t / 2 : 0;
      break;
    default:
      captionY = std::max<Integer>(height - 2 - t, 0);
      if (!caption_.empty()) bottomBand = t + 4;
      break;
  }

  // A quiet zone larger than the bitmap leaves no room (and no overflow).
  const Int64 room = static_cast<Int64>(height) - 2 * static_cast<Int64>(quietZone_) - topBand - bottomBand;
  const Integer available = static_cast<Integer>(std::max<Int64>(room, std::numeric_limits<Integer>::min() / 2));
  const Integer h = GetSymbolHeightFor(available);
  const Integer w = GetSymbolWidthFor(width);
  if (available > h) {
    topBand += static_cast<Integer>((static_cast<Int64>(available) - h) / 2);
    bottomBand += static_cast<Integer>((static_cast<Int64>(available) - h) / 2);
  }
  Integer left = quietZone_;
  Integer right = quietZone_;
  if (static_cast<Int64>(w) < static_cast<Int64>(width) - 2 * static_cast<Int64>(quietZone_)) {
    const Integer d = width - w;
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
  symbolRect_ = Rect(left, clampInt(static_cast<Int64>(quietZone_) + topBand),
                     clampInt(static_cast<Int64>(width) - right),
                     clampInt(static_cast<Int64>(height) - quietZone_ - bottomBand));
  PaintSymbol(canvas, symbolRect_);

  if (!caption_.empty()) {
    canvas->GetBrush()->SetColor(backgroundColor_);
    canvas->TextOut(captionX, captionY, caption_);
  }
}

void TppQvCustom2DBarcode::RenderAtResolution(TBitmap* aBitmap, Integer aXRes, Integer aYRes) {
  if (aBitmap == nullptr) return;
  TFont* canvasFont = bitmap_->GetCanvas()->GetFont();
  const Integer savedBarWidth = barWidth_;
  const Integer savedBarHeight = barHeight_;
  const Integer savedWidth = width_;
  const Integer savedHeight = height_;
  const Integer savedFontResolution = canvasFont->GetPixelsPerInch();
  // Every setting comes back, and the own picture is that of the control
  // size again, also when the rendering fails.
  auto restore = ScopeExit([&] {
    barWidth_ = savedBarWidth;
    barHeight_ = savedBarHeight;
    width_ = savedWidth;
    height_ = savedHeight;
    canvasFont->SetPixelsPerInch(savedFontResolution);
    Layout(width_, height_);
  });

  Integer width = width_;
  Integer height = height_;
  if (aXRes > 0 && aYRes > 0) {
    const TPoint own = GetOwnPixelsPerInch();
    const Extended sx = static_cast<Extended>(aXRes) / (own.X > 0 ? own.X : 96);
    const Extended sy = static_cast<Extended>(aYRes) / (own.Y > 0 ? own.Y : 96);
    barWidth_ = ScaledTrunc(barWidth_, sx);
    barHeight_ = ScaledTrunc(barHeight_, sy);
    width = ScaledTrunc(width_, sx);
    height = ScaledTrunc(height_, sy);
  }
  // The caption keeps its point size at the target's resolution.
  canvasFont->SetPixelsPerInch(aBitmap->GetCanvas()->GetFont()->GetPixelsPerInch());
  Layout(width, height);
  aBitmap->SetSize(bitmap_->GetWidth(), bitmap_->GetHeight());
  aBitmap->GetCanvas()->Draw(0, 0, bitmap_.get());
}

void TppQvCustom2DBarcode::DrawSymbolAtResolution(TCanvas* aCanvas, const TPoint& aPoint, Integer aXRes,
                                                  Integer aYRes) {
  if (aCanvas == nullptr) return;
  TBitmap picture;
  picture.GetCanvas()->GetFont()->SetPixelsPerInch(aYRes > 0 ? aYRes : 96);
  RenderAtResolution(&picture, aXRes, aYRes);
  aCanvas->Draw(aPoint.X, aPoint.Y, &picture);
}

void TppQvCustom2DBarcode::DrawSymbolOnCanvas(TCanvas* aCanvas, const TPoint& aPoint) {
  if (aCanvas == nullptr) return;
  DrawSymbolAtResolution(aCanvas, aPoint, aCanvas->GetDeviceCaps(LOGPIXELSX), aCanvas->GetDeviceCaps(LOGPIXELSY));
}
