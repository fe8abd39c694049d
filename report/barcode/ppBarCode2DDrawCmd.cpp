#include "report/barcode/ppBarCode2DDrawCmd.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextCodec.h"
#include "report/barcode/ppBarCodeDrawing.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

// Data carries the encoder's bytes, while streams carry UTF-8 text: it is
// streamed as Windows-1252, which gives every byte string back unchanged.
FOLIAN_IMPLEMENT_CLASS(TppDraw2DBarCode, TppPictureDrawCommand, [](TClassBuilder<TppDraw2DBarCode>& b) {
  using T = TppDraw2DBarCode;
  b.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  b.Property("AutoScale", &T::GetAutoScale, &T::SetAutoScale).Default(1);
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(1);
  b.Property("BackgroundColor", &T::GetBackgroundColor, &T::SetBackgroundColor)
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("BarCodeType", &T::GetBarCodeType, &T::SetBarCodeType).Default(bcPDF417);
  b.Property("BarHeight", &T::GetBarHeight, &T::SetBarHeight).Default(8);
  b.Property("BarHeightToWidth", &T::GetBarHeightToWidth, &T::SetBarHeightToWidth).Default(0);
  b.Property("BarWidth", &T::GetBarWidth, &T::SetBarWidth).Default(2);
  b.Property("Caption", &T::GetCaption, &T::SetCaption);
  b.Property("CaptionLayout", &T::GetCaptionLayout, &T::SetCaptionLayout).Default(tlBottom);
  b.Property("CarrierCountryCode", &T::GetCarrierCountryCode, &T::SetCarrierCountryCode).Default(0);
  b.Property("CarrierPostalCode", &T::GetCarrierPostalCode, &T::SetCarrierPostalCode);
  b.Property("CarrierServiceClass", &T::GetCarrierServiceClass, &T::SetCarrierServiceClass).Default(0);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(0);
  b.Property(
      "Data", [](const T* t) { return Cp1252ToUtf8(t->GetData()); },
      [](T* t, const std::string& v) { t->SetData(Utf8ToCp1252(v)); });
  b.Property("ECCLevel", &T::GetECCLevel, &T::SetECCLevel).Default(ecAuto);
  b.Property("ExtendedSyntax", &T::GetExtendedSyntax, &T::SetExtendedSyntax).Default(1);
  b.Property("Font", &T::GetFont, &T::SetFont);
  b.Property("HorPixelsPerMM", &T::GetHorPixelsPerMM, &T::SetHorPixelsPerMM);
  b.Property("Mode", &T::GetMode, &T::SetMode).Default(cmMode4);
  b.Property("NumColumns", &T::GetNumColumns, &T::SetNumColumns).Default(0);
  b.Property("NumRows", &T::GetNumRows, &T::SetNumRows).Default(0);
  b.Property("QuietZone", &T::GetQuietZone, &T::SetQuietZone).Default(8);
  b.Property("RelativeBarHeight", &T::GetRelativeBarHeight, &T::SetRelativeBarHeight).Default(0);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("Truncated", &T::GetTruncated, &T::SetTruncated).Default(0);
  b.Property("VerPixelsPerMM", &T::GetVerPixelsPerMM, &T::SetVerPixelsPerMM);
})

namespace {



// The longest side a symbol may measure in screen pixels: the longest side
// of a picture.
constexpr Int64 kMaxSymbolScreenPixels = 32767;

// Screen pixels as thousandths of a millimetre, rounded. A symbol longer
// than any picture (absurd module sizes or quiet zones) is too large.
Integer ScreenPixelsToMicrons(Int64 aPixels, bool aVertical) {
  if (aPixels < 0 || aPixels > kMaxSymbolScreenPixels) throw E2DBarcodeError(ppBarCode2DText::CodeTooLarge);
  return ppBarCodeRound(ppFromScreenPixels(static_cast<Integer>(aPixels), utMMThousandths, aVertical, nullptr));
}

// Thousandths of a millimetre as screen pixels, truncated.
Integer MicronsToScreenPixels(Integer aMicrons, bool aVertical) {
  return std::max(0, ppToScreenPixels(utMMThousandths, aVertical, nullptr, static_cast<Single>(aMicrons)));
}

// Registers the draw command once, however many registrars run; the last one
// out removes it.
int draw2DBarCodeUnitCount = 0;

struct TppBarCode2DDrawCmdRegistration {
  TppBarCode2DDrawCmdRegistration() {
    if (draw2DBarCodeUnitCount++ != 0) return;
    RegisterClasses({TppDraw2DBarCode::StaticClass()});
  }
  ~TppBarCode2DDrawCmdRegistration() {
    if (--draw2DBarCodeUnitCount != 0) return;
    UnRegisterClass(TppDraw2DBarCode::StaticClass());
  }
} draw2DBarCodeRegistration;

}  // namespace

// ---- TppQuarvenBarCodeFactory -------------------------------------------------------------

std::unique_ptr<TppQvCustom2DBarcode> TppQuarvenBarCodeFactory::CreateBarcode(Tpp2DBarCodeType aType) {
  if (aType == bcMaxicode) return std::make_unique<TppQvMaxiCodeBarcode>(nullptr);
  return std::make_unique<TppQvPDF417Barcode>(nullptr);
}

// ---- construction and copies ----------------------------------------------------------------

TppDraw2DBarCode::TppDraw2DBarCode(TComponent* aOwner)
    : TppPictureDrawCommand(aOwner), font_(std::make_unique<TppFont>()) {}

TppDraw2DBarCode::~TppDraw2DBarCode() = default;

void TppDraw2DBarCode::SetFont(TFont* aFont) {
  if (aFont && aFont != font_.get()) font_->Assign(aFont);
}

void TppDraw2DBarCode::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDraw2DBarCode*>(aSource);
  if (!source || source == this) return;
  alignment_ = source->alignment_;
  autoScale_ = source->autoScale_;
  autoSize_ = source->autoSize_;
  backgroundColor_ = source->backgroundColor_;
  barCodeType_ = source->barCodeType_;
  barHeight_ = source->barHeight_;
  barWidth_ = source->barWidth_;
  caption_ = source->caption_;
  captionLayout_ = source->captionLayout_;
  carrierCountryCode_ = source->carrierCountryCode_;
  carrierPostalCode_ = source->carrierPostalCode_;
  carrierServiceClass_ = source->carrierServiceClass_;
  color_ = source->color_;
  data_ = source->data_;
  eccLevel_ = source->eccLevel_;
  extendedSyntax_ = source->extendedSyntax_;
  font_->Assign(source->font_.get());
  horPixelsPerMM_ = source->horPixelsPerMM_;
  mode_ = source->mode_;
  numColumns_ = source->numColumns_;
  numRows_ = source->numRows_;
  quietZone_ = source->quietZone_;
  relativeBarHeight_ = source->relativeBarHeight_;
  transparent_ = source->transparent_;
  truncated_ = source->truncated_;
  verPixelsPerMM_ = source->verPixelsPerMM_;
}

// ---- the symbol -----------------------------------------------------------------------------

void TppDraw2DBarCode::ApplyTo(TppQvCustom2DBarcode* aSymbol) const {
  if (!aSymbol) return;
  TppQvCustom2DBarcode* s = aSymbol;
  std::vector<std::function<void()>> steps = {
      [=, this] { s->SetAlignment(alignment_); },
      [=, this] { s->SetBackgroundColor(backgroundColor_); },
      [=, this] { s->SetBarHeight(barHeight_); },
      [=, this] { s->SetBarWidth(barWidth_); },
      [=, this] { s->SetCaptionLayout(captionLayout_); },
      [=, this] { s->SetCode(data_); },
      [=, this] { s->SetExtendedSyntax(extendedSyntax_); },
      [=, this] { s->SetRelativeBarHeight(relativeBarHeight_); },
      [=, this] { s->SetQuietZone(quietZone_); },
      [=, this] { s->SetCaption(caption_); },
      [=, this] { s->SetColor(color_); },
      [=, this] { s->SetFont(font_.get()); },
  };
  if (auto* pdf = dynamic_cast<TppQvPDF417Barcode*>(aSymbol)) {
    steps.push_back([=, this] { pdf->SetECCLevel(eccLevel_); });
    steps.push_back([=, this] { pdf->SetNumColumns(numColumns_); });
    steps.push_back([=, this] { pdf->SetNumRows(numRows_); });
    steps.push_back([=, this] { pdf->SetTruncated(truncated_); });
  } else if (auto* maxi = dynamic_cast<TppQvMaxiCodeBarcode*>(aSymbol)) {
    steps.push_back([=, this] { maxi->SetAutoScale(autoScale_); });
    steps.push_back([=, this] { maxi->SetCarrierCountryCode(carrierCountryCode_); });
    steps.push_back([=, this] { maxi->SetCarrierPostalCode(carrierPostalCode_); });
    steps.push_back([=, this] { maxi->SetCarrierServiceClass(carrierServiceClass_); });
    steps.push_back([=, this] { maxi->SetHorPixelsPerMM(horPixelsPerMM_); });
    steps.push_back([=, this] { maxi->SetMode(mode_); });
    steps.push_back([=, this] { maxi->SetVerPixelsPerMM(verPixelsPerMM_); });
  }
  // A symbol checks every setting against those it holds: data that fits
  // only at the level, columns or rows that follow it, or a scale turned
  // off before its sizes arrive, is refused on the way. Refused settings
  // are handed over again once the others are in, as long as that brings
  // one more in; what is still refused then is refused for good.
  while (!steps.empty()) {
    std::vector<std::function<void()>> refused;
    for (auto& step : steps) {
      try {
        step();
      } catch (const E2DBarcodeError&) {
        refused.push_back(std::move(step));
      }
    }
    if (refused.size() == steps.size()) {
      // No progress: the first refusal is the answer (or, should it pass
      // now, the rest go round again without it).
      refused.front()();
      refused.erase(refused.begin());
    }
    steps = std::move(refused);
  }
}

void TppDraw2DBarCode::CalcSize() {
  const std::unique_ptr<TppQvCustom2DBarcode> symbol = TppQuarvenBarCodeFactory::CreateBarcode(barCodeType_);
  ApplyTo(symbol.get());
  if (barCodeType_ == bcMaxicode) {
    SetWidth(ScreenPixelsToMicrons(symbol->GetWidth(), false));
    SetHeight(ScreenPixelsToMicrons(symbol->GetHeight(), true));
    return;
  }
  // The caption's height in the symbol's font; an empty caption measures
  // nothing, and the quiet zone stands in for it.
  Integer t = 0;
  {
    TBitmap bitmap;
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetFont()->Assign(symbol->GetFont());
    if (!caption_.empty()) t = canvas->TextHeight(caption_);
  }
  if (t == 0) t = quietZone_;
  const Integer quiet = symbol->GetQuietZone();
  SetWidth(ScreenPixelsToMicrons(Int64{symbol->GetBarCodeWidth()} + 2 * Int64{quiet}, false));
  SetHeight(ScreenPixelsToMicrons(Int64{t} + symbol->GetBarCodeHeight() + 2 * Int64{quiet}, true));
}

bool TppDraw2DBarCode::Measure() {
  try {
    CalcSize();
    return true;
  } catch (const Exception& e) {
    // The symbol's refusal, or a picture too large for its sizes.
    ReportError(e.Message());
    return false;
  }
}

void TppDraw2DBarCode::PaintSymbol(TCanvas* aCanvas, Integer aX, Integer aY) {
  if (!aCanvas) return;
  const std::unique_ptr<TppQvCustom2DBarcode> symbol = TppQuarvenBarCodeFactory::CreateBarcode(barCodeType_);
  symbol->SetBounds(MicronsToScreenPixels(GetWidth(), false), MicronsToScreenPixels(GetHeight(), true));
  ApplyTo(symbol.get());
  symbol->DrawSymbolOnCanvas(aCanvas, TPoint{aX, aY});
}

void TppDraw2DBarCode::PaintOrBackground(TCanvas* aCanvas, Integer aX, Integer aY) {
  if (!aCanvas) return;
  try {
    PaintSymbol(aCanvas, aX, aY);
  } catch (const Exception&) {
    // The symbol's refusal, or a picture too large at this resolution.
    // The command's rectangle at the canvas's resolution, in the symbol's
    // background colour.
    const TPoint resolution =
        ppBarCodeUsableResolution(TPoint{aCanvas->GetDeviceCaps(LOGPIXELSX), aCanvas->GetDeviceCaps(LOGPIXELSY)});
    const auto pixels = [](Integer aMicrons, Integer aResolution) {
      return ppBarCodeRound(static_cast<Extended>(std::max(0, aMicrons)) * aResolution / 25400);
    };
    TBrush* brush = aCanvas->GetBrush();
    const TColor color = brush->GetColor();
    const TBrushStyle style = brush->GetStyle();
    brush->SetStyle(bsSolid);
    brush->SetColor(backgroundColor_);
    aCanvas->FillRect(
        Rect(aX, aY, aX + pixels(GetWidth(), resolution.X), aY + pixels(GetHeight(), resolution.Y)));
    brush->SetColor(color);
    brush->SetStyle(style);
  }
}

// ---- messages -------------------------------------------------------------------------------

std::string TppDraw2DBarCode::Fingerprint() const {
  std::string text = std::to_string(static_cast<int>(barCodeType_));
  for (const Integer v : {barHeight_, barWidth_, quietZone_, numColumns_, numRows_, carrierCountryCode_,
                          carrierServiceClass_, static_cast<Integer>(eccLevel_), static_cast<Integer>(mode_),
                          static_cast<Integer>(relativeBarHeight_), static_cast<Integer>(autoScale_),
                          static_cast<Integer>(truncated_)})
    text += "," + std::to_string(v);
  text += "," + std::to_string(static_cast<double>(horPixelsPerMM_)) + "," +
          std::to_string(static_cast<double>(verPixelsPerMM_));
  text += '\n' + carrierPostalCode_ + '\n' + data_;
  return text;
}

void TppDraw2DBarCode::ReportError(const std::string& aMessage) {
  if (printing_) return;
  const std::string key = aMessage + '\n' + Fingerprint();
  if (key == errorReportedFor_) return;
  errorReportedFor_ = key;
  try {
    ppUserInterface().ShowMessage(aMessage, mtInformation);
  } catch (...) {
    // A message that cannot be shown is not the caller's failure.
  }
}

// ---- drawing --------------------------------------------------------------------------------

void TppDraw2DBarCode::Draw(IppDrawTarget* aDevice) {
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  inherited::Draw(aDevice);
}

void TppDraw2DBarCode::PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) {
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), ppBarCodePageResolution(aDevice, aCanvas));
  PaintOrBackground(aCanvas, aRect.Left + offset.X, aRect.Top + offset.Y);
}

void TppDraw2DBarCode::PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                                    const TppPictureFrame& aFrame) {
  const TPoint resolution = ppBarCodeUsableResolution(aPrinter->GetPixelsPerInch());
  // No background of its own: the symbol's picture brings its colour.
  TppMetaFileCanvas canvas(aPicture, aReference);
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  PaintOrBackground(&canvas, offset.X, offset.Y);
  if (ppBarCodeBorderVisible(GetBorder())) GetBorder()->DrawOnCanvas(&canvas, Rect(0, 0, aFrame.Width, aFrame.Height));
}
