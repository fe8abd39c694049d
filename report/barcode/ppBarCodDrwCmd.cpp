#include "report/barcode/ppBarCodDrwCmd.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextCodec.h"
#include "report/barcode/ppBarCodeDrawing.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

// Data carries bytes (Code 128's start, switch and function characters among
// them), while streams carry UTF-8 text: it is streamed as Windows-1252, which
// gives every byte string back unchanged.
FOLIAN_IMPLEMENT_CLASS(TppDrawBarCode, TppDrawCommand, [](TClassBuilder<TppDrawBarCode>& b) {
  using T = TppDrawBarCode;
  b.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  b.Property("AddOnCode", &T::GetAddOnCode, &T::SetAddOnCode);
  b.Property("AutoEncode", &T::GetAutoEncode, &T::SetAutoEncode).Default(0);
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(1);
  b.Property("AutoSizeFont", &T::GetAutoSizeFont, &T::SetAutoSizeFont).Default(1);
  b.Property("BarCodeType", &T::GetBarCodeType, &T::SetBarCodeType).Default(bcUPC_A);
  b.Property("BarColor", &T::GetBarColor, &T::SetBarColor).Type(ColorTypeInfo()).Default(0);
  b.Property("BarWidth", &T::GetBarWidth, &T::SetBarWidth).Default(0);
  b.Property("BearerBars", &T::GetBearerBars, &T::SetBearerBars).Default(0);
  b.Property("CalcCheckDigit", &T::GetCalcCheckDigit, &T::SetCalcCheckDigit).Default(1);
  b.Property("CodeOK", &T::GetCodeOK, &T::SetCodeOK).Default(1);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(0);
  b.Property(
      "Data", [](const T* t) { return Cp1252ToUtf8(t->GetData()); },
      [](T* t, const std::string& v) { t->SetData(Utf8ToCp1252(v)); });
  b.Property("Font", &T::GetFont, &T::SetFont);
  b.Property("Orientation", &T::GetOrientation, &T::SetOrientation).Default(orLeftToRight);
  b.Property("PrintHumanReadable", &T::GetPrintHumanReadable, &T::SetPrintHumanReadable).Default(1);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("WideBarRatio", &T::GetWideBarRatio, &T::SetWideBarRatio);
})

namespace {


// The longest side a symbol may measure, in device pixels: as long as the
// longest module string.
constexpr Int64 kMaxSymbolPixels = static_cast<Int64>(ppMaxModulePixels);

// aValue rounded, or -1 when it lies outside what a symbol may measure (a
// bar width or height from a damaged layout), so that nothing overflows.
Int64 RoundLength(Extended aValue) {
  if (!(aValue >= 0 && aValue <= static_cast<Extended>(kMaxSymbolPixels))) return -1;
  return static_cast<Int64>(Round(aValue));
}

// The largest point size the automatic font starts from: a taller symbol
// keeps this size (the search steps down one point at a time).
constexpr Integer kMaxAutoFontSize = 1000;

bool IsHorizontal(TppBarCodeOrientation aOrientation) {
  return aOrientation == orLeftToRight || aOrientation == orRightToLeft;
}


// aCount characters of aText from aStart (0-based); what there is of them.
std::string Mid(const std::string& aText, size_t aStart, size_t aCount) {
  return aStart < aText.size() ? aText.substr(aStart, aCount) : std::string();
}

std::string LastCharacter(const std::string& aText) {
  return aText.empty() ? std::string() : aText.substr(aText.size() - 1);
}

// The characters Code 128 data shows: the printable ASCII ones, without its
// start, switch and function bytes.
std::string Code128Text(const std::string& aData) {
  std::string text;
  for (const char c : aData) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) text += c;
  }
  return text;
}

bool SameFont(const TFont* a, const TFont* b) {
  if (!a || !b) return a == b;
  return a->GetName() == b->GetName() && a->GetSize() == b->GetSize() && a->GetStyle() == b->GetStyle() &&
         a->GetColor() == b->GetColor() && a->GetCharset() == b->GetCharset() && a->GetPitch() == b->GetPitch();
}


// Symbol space (x along the symbol from 0 to L, y across it from 0 to H,
// pixels) on the device: the origin and the extent there (L x H, or H x L
// for the vertical orientations). Each orientation turns the symbol's pixels
// exactly: pixel x of a reversed axis lands on pixel extent - 1 - x.
class TSymbolMapper {
 public:
  TSymbolMapper(TppBarCodeOrientation aOrientation, Integer aX0, Integer aY0, Integer aLength, Integer aHeight)
      : orientation_(aOrientation),
        x0_(aX0),
        y0_(aY0),
        ex_(IsHorizontal(aOrientation) ? aLength : aHeight),
        ey_(IsHorizontal(aOrientation) ? aHeight : aLength) {}

  TRect Extent() const { return Rect(x0_, y0_, x0_ + ex_, y0_ + ey_); }

  // The device rectangle covering the symbol's pixels (x1..x2-1, y1..y2-1).
  TRect MapRect(Integer x1, Integer y1, Integer x2, Integer y2) const {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    switch (orientation_) {
      case orRightToLeft:
        return Rect(x0_ + ex_ - x2, y0_ + ey_ - y2, x0_ + ex_ - x1, y0_ + ey_ - y1);
      case orTopToBottom:
        return Rect(x0_ + ex_ - y2, y0_ + x1, x0_ + ex_ - y1, y0_ + x2);
      case orBottomToTop:
        return Rect(x0_ + y1, y0_ + ey_ - x2, x0_ + y2, y0_ + ey_ - x1);
      default:
        return Rect(x0_ + x1, y0_ + y1, x0_ + x2, y0_ + y2);
    }
  }

  // Where text whose cell's top left lies at (x, y) in symbol space starts
  // on the device, and the angle it is turned by (degrees, anticlockwise).
  TPoint TextOrigin(Integer x, Integer y) const {
    switch (orientation_) {
      case orRightToLeft: return TPoint{x0_ + ex_ - x, y0_ + ey_ - y};
      case orTopToBottom: return TPoint{x0_ + ex_ - y, y0_ + x};
      case orBottomToTop: return TPoint{x0_ + y, y0_ + ey_ - x};
      default: return TPoint{x0_ + x, y0_ + y};
    }
  }

  Integer TextAngle() const {
    switch (orientation_) {
      case orRightToLeft: return 180;
      case orTopToBottom: return 270;
      case orBottomToTop: return 90;
      default: return 0;
    }
  }

 private:
  TppBarCodeOrientation orientation_;
  Integer x0_;
  Integer y0_;
  Integer ex_;
  Integer ey_;
};

// The canvas's font, pen and brush, given back when the scope ends.
class TCanvasStateKeeper {
 public:
  explicit TCanvasStateKeeper(TCanvas* aCanvas) : canvas_(aCanvas) {
    // An exact copy: the same resolution, so the same pixel height.
    font_.SetPixelsPerInch(aCanvas->GetFont()->GetPixelsPerInch());
    font_.Assign(aCanvas->GetFont());
    pen_.Assign(aCanvas->GetPen());
    brush_.Assign(aCanvas->GetBrush());
  }
  ~TCanvasStateKeeper() {
    try {
      canvas_->GetFont()->SetPixelsPerInch(font_.GetPixelsPerInch());
      canvas_->GetFont()->Assign(&font_);
      canvas_->GetPen()->Assign(&pen_);
      canvas_->GetBrush()->Assign(&brush_);
    } catch (...) {
    }
  }
  TCanvasStateKeeper(const TCanvasStateKeeper&) = delete;
  TCanvasStateKeeper& operator=(const TCanvasStateKeeper&) = delete;

 private:
  TCanvas* canvas_;
  TFont font_;
  TPen pen_;
  TBrush brush_;
};

// Registers the draw command once, however many registrars run; the last one
// out removes it.
int barCodeDrawCommandUnitCount = 0;

struct TppBarCodDrwCmdRegistration {
  TppBarCodDrwCmdRegistration() {
    if (barCodeDrawCommandUnitCount++ != 0) return;
    RegisterClasses({TppDrawBarCode::StaticClass()});
  }
  ~TppBarCodDrwCmdRegistration() {
    if (--barCodeDrawCommandUnitCount != 0) return;
    UnRegisterClass(TppDrawBarCode::StaticClass());
  }
} barCodeDrawCommandRegistration;

}  // namespace

// ---- construction, copies and comparisons -------------------------------------------------

TppDrawBarCode::TppDrawBarCode(TComponent* aOwner) : TppDrawCommand(aOwner), font_(std::make_unique<TppFont>()) {
  symbol_.BarCodeType = bcUPC_A;
  symbol_.AutoEncode = false;
  symbol_.CalcCheckDigit = true;
  symbol_.BarWidth = 0;
  symbol_.WideBarRatio = 0;
  symbol_.CodeOK = true;
}

TppDrawBarCode::~TppDrawBarCode() = default;

void TppDrawBarCode::SetFont(TFont* aFont) {
  if (aFont && aFont != font_.get()) font_->Assign(aFont);
}

void TppDrawBarCode::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawBarCode*>(aSource);
  if (!source || source == this) return;
  symbol_ = source->symbol_;
  alignment_ = source->alignment_;
  autoSize_ = source->autoSize_;
  autoSizeFont_ = source->autoSizeFont_;
  barColor_ = source->barColor_;
  bearerBars_ = source->bearerBars_;
  color_ = source->color_;
  font_->Assign(source->font_.get());
  orientation_ = source->orientation_;
  printHumanReadable_ = source->printHumanReadable_;
  transparent_ = source->transparent_;
  measuredPixelsPerInch_ = source->measuredPixelsPerInch_;
}

bool TppDrawBarCode::IsEqual(const TppDrawCommand* aCommand) const {
  if (!TppDrawCommand::IsEqual(aCommand)) return false;
  const auto* other = dynamic_cast<const TppDrawBarCode*>(aCommand);
  if (!other) return false;
  const TppBarCodeSymbol& a = symbol_;
  const TppBarCodeSymbol& b = other->symbol_;
  return a.BarCodeType == b.BarCodeType && a.Data == b.Data && a.AddOnCode == b.AddOnCode &&
         a.AutoEncode == b.AutoEncode && a.CalcCheckDigit == b.CalcCheckDigit && a.BarWidth == b.BarWidth &&
         a.WideBarRatio == b.WideBarRatio && a.CodeOK == b.CodeOK && alignment_ == other->alignment_ &&
         autoSize_ == other->autoSize_ && autoSizeFont_ == other->autoSizeFont_ && barColor_ == other->barColor_ &&
         bearerBars_ == other->bearerBars_ && color_ == other->color_ && orientation_ == other->orientation_ &&
         printHumanReadable_ == other->printHumanReadable_ && transparent_ == other->transparent_ &&
         SameFont(font_.get(), other->font_.get());
}

// ---- module strings and messages ----------------------------------------------------------

void TppDrawBarCode::BuildModuleString(Integer aResolution) {
  // What identifies this symbol's encoding error: the encoders may rewrite
  // Data, so it is taken before they run.
  encoding_ = std::to_string(static_cast<int>(symbol_.BarCodeType)) + (symbol_.AutoEncode ? "A" : "-") + symbol_.Data;
  modules_ = ppBuildModuleString(symbol_, aResolution,
                                 [this](const std::string& aMessage) { ReportEncodeError(aMessage); });
}

void TppDrawBarCode::BuildAddOnModuleString(Integer aResolution) {
  addOnModules_ = ppBuildAddOnModuleString(symbol_, aResolution);
}

void TppDrawBarCode::ReportEncodeError(const std::string& aMessage) {
  // Never from drawing (painting code opens no message box), and once for
  // a symbol: every measure builds it again.
  if (printing_ || (errorReported_ && errorReportedFor_ == encoding_)) return;
  errorReported_ = true;
  errorReportedFor_ = encoding_;
  try {
    ppUserInterface().ShowMessage(aMessage, mtInformation);
  } catch (...) {
  }
}

// ---- measuring ----------------------------------------------------------------------------

void TppDrawBarCode::CalcSize(TppPrinter* aPrinter) {
  TppPrinter* printer = aPrinter ? aPrinter : ppGetPrinter();
  if (!printer) return;
  TCanvas* canvas = printer->GetCanvas();
  if (!canvas) return;
  const TPoint resolution = ppBarCodeUsableResolution(printer->GetPixelsPerInch());
  measuredPixelsPerInch_ = std::max(resolution.X, resolution.Y);
  const bool horizontal = IsHorizontal(orientation_);
  // Built before the canvas is taken: an encoding message may wait for the
  // user.
  const Integer along = horizontal ? resolution.X : resolution.Y;
  BuildModuleString(along);
  BuildAddOnModuleString(along);
  canvas->Lock();
  const auto unlock = ScopeExit([canvas] { canvas->Unlock(); });
  Render(canvas, 0, 0, resolution, false);
  SetWidth(ppToMMThousandths(utPrinterPixels, false, printer, static_cast<Single>(horizontal ? length_ : height_)));
  SetHeight(ppToMMThousandths(utPrinterPixels, true, printer, static_cast<Single>(horizontal ? height_ : length_)));
}

void TppDrawBarCode::MeasureOnCanvas(TCanvas* aCanvas) {
  if (!aCanvas) return;
  const TPoint resolution =
      ppBarCodeUsableResolution(TPoint{aCanvas->GetDeviceCaps(LOGPIXELSX), aCanvas->GetDeviceCaps(LOGPIXELSY)});
  BuildModuleString(resolution.X);
  BuildAddOnModuleString(resolution.X);
  Render(aCanvas, 0, 0, resolution, false);
}

// ---- drawing ------------------------------------------------------------------------------

void TppDrawBarCode::Draw(IppDrawTarget* aDevice) {
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  if (auto* printer = dynamic_cast<TppPrinterDevice*>(aDevice)) {
    DrawOnPrinter(printer);
    return;
  }
  if (auto* raster = dynamic_cast<TppRasterDevice*>(aDevice); raster && raster->GetCanvas()) DrawOnScreen(raster);
}

bool TppDrawBarCode::DrawOnPrinter(TppPrinterDevice* aDevice) {
  if (!aDevice) return false;
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  TCanvas* canvas = aDevice->GetPageCanvas();
  if (!canvas) return false;
  TppPrinter* printer = aDevice->GetPrinter();
  const TPoint resolution =
      ppBarCodeUsableResolution(printer ? printer->GetPixelsPerInch()
                               : TPoint{canvas->GetDeviceCaps(LOGPIXELSX), canvas->GetDeviceCaps(LOGPIXELSY)});
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  SetDrawRect(aDevice->CalcDrawRect(this));
  const TRect rect = GetDrawRect();
  const Integer along = IsHorizontal(orientation_) ? resolution.X : resolution.Y;
  BuildModuleString(along);
  BuildAddOnModuleString(along);
  Render(canvas, rect.Left + offset.X, rect.Top + offset.Y, resolution, true);
  if (ppBarCodeBorderVisible(GetBorder())) aDevice->DrawBorder(this, rect);
  return true;
}

bool TppDrawBarCode::DrawOnScreen(TppRasterDevice* aDevice) {
  TCanvas* canvas = aDevice ? aDevice->GetCanvas() : nullptr;
  if (!canvas) return false;
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  const std::unique_ptr<TMetafile> metafile = CreateMetafile();
  const TRect rect = aDevice->CalcDrawCommandBounds(this);
  SetDrawRect(rect);
  canvas->StretchDraw(rect, metafile.get());
  return true;
}

std::unique_ptr<TMetafile> TppDrawBarCode::CreateMetafile() {
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  // A printer of its own: the process-wide one keeps the printer and the
  // resolution others measure with. It measures at the resolution the
  // command's box was measured at, so that the modules come out as wide as
  // they were counted there.
  TppPrinter printer;
  printer.SetPrinterName("Screen");
  printer.SetStandInPixelsPerInch(measuredPixelsPerInch_);
  std::unique_ptr<TBitmap> screen;
  TCanvas* reference = nullptr;
  if (printer.GetDeviceContext()) {
    reference = printer.GetCanvas();
  } else {
    screen = std::make_unique<TBitmap>();
    screen->SetSize(1, 1);
    reference = screen->GetCanvas();
  }
  const TPoint resolution = ppBarCodeUsableResolution(printer.GetPixelsPerInch());
  const Integer along = IsHorizontal(orientation_) ? resolution.X : resolution.Y;
  BuildModuleString(along);
  BuildAddOnModuleString(along);

  const Integer width =
      std::max(0, ppBarCodeRound(ppFromMMThousandths(GetWidth(), utPrinterPixels, false, &printer)));
  const Integer height =
      std::max(0, ppBarCodeRound(ppFromMMThousandths(GetHeight(), utPrinterPixels, true, &printer)));
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  // The picture holds the whole symbol: one larger at this resolution than
  // the box it was measured for (a command measured elsewhere, a border
  // moving it) is shrunk into the command's rectangle with the picture
  // rather than cut off at its edge.
  Render(reference, 0, 0, resolution, false);
  const bool horizontal = IsHorizontal(orientation_);
  const Integer frameWidth = std::max(width, offset.X + (horizontal ? length_ : height_));
  const Integer frameHeight = std::max(height, offset.Y + (horizontal ? height_ : length_));
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetFrame(frameWidth, frameHeight, reference->GetDeviceCaps(LOGPIXELSY));
  {
    TppMetaFileCanvas canvas(metafile.get(), reference);
    const TRect whole = Rect(0, 0, frameWidth, frameHeight);
    canvas.SetClipRect(whole);
    if (!transparent_) {
      canvas.GetBrush()->SetStyle(bsSolid);
      canvas.GetBrush()->SetColor(color_);
      canvas.FillRect(whole);
    }
    Render(&canvas, offset.X, offset.Y, resolution, true);
    if (ppBarCodeBorderVisible(GetBorder())) GetBorder()->DrawOnCanvas(&canvas, whole);
  }
  return metafile;
}

// ---- the symbol ---------------------------------------------------------------------------

void TppDrawBarCode::Render(TCanvas* aCanvas, Integer aX0, Integer aY0, const TPoint& aResolution, bool aDraw) {
  if (!aCanvas) return;
  const TPoint resolution = ppBarCodeUsableResolution(aResolution);
  const bool horizontal = IsHorizontal(orientation_);
  // Along the symbol and across it.
  const Integer along = horizontal ? resolution.X : resolution.Y;
  const Integer across = horizontal ? resolution.Y : resolution.X;
  const TppBarCodeType type = symbol_.BarCodeType;

  const Single w = ppMMThousandthsToInches(symbol_.BarWidth);
  const Single s = w * static_cast<Single>(along);
  const Int64 n64 = static_cast<Int64>(modules_.size());
  const Int64 addOnLength64 = static_cast<Int64>(addOnModules_.size());
  // Lengths are worked out wide and checked: a bar width or a height no
  // symbol can have (from a damaged layout or archive) makes the symbol
  // invalid and empty rather than overflowing.
  bool measurable = true;
  const auto length = [&measurable](Extended aValue) {
    const Int64 value = RoundLength(aValue);
    if (value < 0) measurable = false;
    return std::max<Int64>(0, value);
  };
  const Int64 m64 = length(s);

  // 1. The quiet zone on either side.
  Int64 q64 = 0;
  if (ppIsUPCEANType(type))
    q64 = length(static_cast<Extended>(w) * 9 * along);
  else if (type == bcInt2of5)
    q64 = length(0.03L * n64);

  // 2. The length.
  Int64 L64 = type == bcPostnet ? n64 : n64 + 2 * q64;
  if (addOnLength64 > 0) L64 += addOnLength64 + 9 * m64;

  // 3. The height.
  Int64 H64 = 0;
  if (autoSize_) {
    const Int64 d = length(0.25L * (horizontal ? resolution.X : resolution.Y));
    switch (type) {
      case bcUPC_A:
      case bcUPC_E: {
        const Int64 microns = length(static_cast<Extended>(symbol_.BarWidth) * 73.85L);
        if (microns > std::numeric_limits<Integer>::max()) measurable = false;
        else
          H64 = length(static_cast<Extended>(ppMMThousandthsToInches(static_cast<Integer>(microns))) *
                       resolution.X);
        break;
      }
      case bcEAN_13:
      case bcEAN_8: H64 = length(0.85L * n64); break;
      case bcInt2of5: H64 = length(0.6L * L64); break;
      case bcCode128: H64 = std::max(d, length(0.15L * L64)); break;
      case bcCode39:
      case bcCodabar: H64 = length(0.25L * L64); break;
      case bcMSI: H64 = length(0.2L * L64); break;
      case bcPostnet: H64 = length(0.125L * resolution.Y); break;
      case bcFIM: H64 = 20 * m64; break;
    }
    H64 = std::max<Int64>(5, H64);
  } else {
    const Integer size = horizontal ? GetHeight() : GetWidth();
    // A negative size (from a damaged archive) is no height at all.
    H64 = length(std::max<Extended>(0, static_cast<Extended>(ppMMThousandthsToInches(size)) * across));
  }
  if (!measurable || L64 > kMaxSymbolPixels || H64 > kMaxSymbolPixels) {
    symbol_.CodeOK = false;
    modules_.clear();
    addOnModules_.clear();
    length_ = 0;
    height_ = 0;
    quietZone_ = 0;
    return;
  }
  const Integer m = static_cast<Integer>(m64);
  const Integer n = static_cast<Integer>(n64);
  const Integer q = static_cast<Integer>(q64);
  const Integer addOnLength = static_cast<Integer>(addOnLength64);
  Integer L = static_cast<Integer>(L64);
  Integer H = static_cast<Integer>(H64);

  TCanvasStateKeeper keep(aCanvas);
  TFont* font = aCanvas->GetFont();
  // Text is measured and written at the resolution the symbol is laid out at.
  font->SetPixelsPerInch(resolution.Y);

  // 4. The font.
  font->Assign(font_.get());
  if (autoSizeFont_ && symbol_.CodeOK && type != bcFIM) {
    const Integer screen = ppBarCodeScreenResolution();
    const Integer sh = ppBarCodeRound(static_cast<Extended>(screen) / across * H);
    const Extended dataLength = static_cast<Extended>(symbol_.Data.size());
    Integer start = 0;
    std::function<bool()> fits;
    switch (type) {
      case bcUPC_A:
        start = ppBarCodeRound(0.2L * sh);
        fits = [&] { return 5 * aCanvas->TextWidth("0") <= 36 * m; };
        break;
      case bcUPC_E:
        start = ppBarCodeRound(0.2L * sh);
        fits = [&] { return 6 * aCanvas->TextWidth("0") <= 42 * m; };
        break;
      case bcEAN_13:
        start = ppBarCodeRound(0.2L * sh);
        fits = [&] { return aCanvas->TextWidth("000000") <= 42 * m; };
        break;
      case bcEAN_8:
        start = ppBarCodeRound(0.2L * sh);
        fits = [&] { return aCanvas->TextWidth("0000") <= 28 * m; };
        break;
      case bcInt2of5:
        start = ppBarCodeRound(0.15L * sh);
        fits = [&] { return aCanvas->TextWidth("0") * dataLength <= L; };
        break;
      case bcPostnet: start = sh / 2; break;
      default:
        start = ppBarCodeRound(0.25L * sh);
        fits = [&] { return aCanvas->TextWidth("0") * dataLength <= L; };
        break;
    }
    // A symbol too small for any text still gets a font of one point; a
    // huge one starts from the largest size the search steps down from.
    Integer size = std::clamp(start, 1, kMaxAutoFontSize);
    font->SetSize(size);
    if (fits) {
      while (size > 1 && !fits()) font->SetSize(--size);
    }
    font_->Assign(font);
  }

  // 5. The band of human-readable text under the bars.
  Integer b = H;
  if (printHumanReadable_) {
    const Integer t = aCanvas->TextHeight("0");
    if (autoSize_) {
      b = H;
      H += t;
      H += t / 4;
    } else {
      // The given height holds the text: the bars end one text height above
      // its bottom.
      b = std::max(0, H - t);
    }
  }

  length_ = L;
  height_ = H;
  quietZone_ = q;

  // 6. Measuring ends here.
  if (!aDraw) return;

  const TSymbolMapper map(orientation_, aX0, aY0, L, H);
  TBrush* brush = aCanvas->GetBrush();
  TPen* pen = aCanvas->GetPen();

  // 7. The background.
  if (!transparent_) {
    brush->SetStyle(bsSolid);
    brush->SetColor(color_);
    aCanvas->FillRect(map.Extent());
  }

  // 8. An invalid symbol shows its background only.
  if (!symbol_.CodeOK) return;

  // 9. Bars, lines and text in the bar colour.
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  pen->SetColor(barColor_);
  font->SetColor(barColor_);
  brush->SetStyle(bsSolid);
  brush->SetColor(barColor_);
  const auto fillBar = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
    if (x2 <= x1 || y2 <= y1) return;
    aCanvas->FillRect(map.MapRect(x1, y1, x2, y2));
  };

  // 10. The bars: one rectangle per run of equal module characters.
  const Integer barBottom = ppIsUPCEANType(type) ? b - m + ((H - b) / 2) : b;
  const Integer shortBar = ppBarCodeRound(b * 0.4L);
  Integer x = q;
  for (size_t i = 0; i < modules_.size() && x <= L;) {
    const char c = modules_[i];
    size_t j = i;
    while (j < modules_.size() && modules_[j] == c) ++j;
    const Integer run = static_cast<Integer>(j - i);
    if (type == bcPostnet) {
      if (c == '2')
        fillBar(x, 0, x + run, b);
      else if (c == '1')
        fillBar(x, b - shortBar, x + run, b);
    } else if (c == '1') {
      fillBar(x, 0, x + run, barBottom);
    }
    x += run;
    i = j;
  }

  // 11. Bearer bars along the top and along the bars' bottom.
  brush->SetColor(color_);
  if (bearerBars_) {
    brush->SetColor(barColor_);
    fillBar(0, 0, L, 3 * m);
    fillBar(0, b - 3 * m, L, b);
    brush->SetColor(color_);
  }

  // 12. The human-readable text and the add-on.
  const auto text = [&](Integer aX, Integer aY, const std::string& aText) {
    if (aText.empty()) return;
    const TPoint at = map.TextOrigin(aX, aY);
    ppDrawRotatedText(aCanvas, font, at.X, aText, map.TextAngle(), at.Y);
  };
  // A box in the background colour: it cuts the data bars back to b.
  const auto box = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
    brush->SetStyle(bsSolid);
    brush->SetColor(color_);
    fillBar(x1, y1, x2, y2);
  };
  // The outer digits of UPC-A and UPC-E, two points smaller.
  const auto outerDigits = [&](const std::string& aFirst, const std::string& aLast) {
    const Integer size = font->GetSize();
    font->SetSize(std::max(1, size - 2));
    const Integer y = b + std::abs(font->GetHeight()) / 2;
    text(1, y, aFirst);
    text(L - 1 - aCanvas->TextWidth("0"), y, aLast);
    font->SetSize(size);
  };

  const std::string& data = symbol_.Data;
  if (printHumanReadable_) {
    const Integer t5 = aCanvas->TextHeight("5");
    switch (type) {
      case bcUPC_A:
        box(q + 10 * m, b, q + 45 * m, b + t5);
        text(q + 10 * m, b + m, Mid(data, 1, 5));
        box(q + 50 * m, b, q + 85 * m, b + t5);
        text(q + 50 * m, b + m, Mid(data, 6, 5));
        outerDigits(Mid(data, 0, 1), LastCharacter(data));
        break;
      case bcUPC_E:
        box(q + 3 * m, b, q + 45 * m, b + t5);
        text(q + 3 * m, b + m, Mid(data, 0, 6));
        outerDigits("0", LastCharacter(data));
        break;
      case bcEAN_13:
        box(q + 3 * m, b, q + 45 * m, b + t5);
        text(q + 3 * m, b, Mid(data, 1, 6));
        box(q + 50 * m, b, q + 92 * m, b + t5);
        text(q + 50 * m, b, Mid(data, 7, 6));
        text(1, b, Mid(data, 0, 1));
        break;
      case bcEAN_8:
        box(q + 3 * m, b, q + 31 * m, b + t5);
        text(q + 3 * m, b, Mid(data, 0, 4));
        box(q + 36 * m, b, q + 64 * m, b + t5);
        text(q + 36 * m, b, Mid(data, 4, 4));
        break;
      case bcFIM: break;
      default: {
        const std::string line = type == bcCode128 ? Code128Text(data) : data;
        const Integer width = aCanvas->TextWidth(line);
        Integer at = 0;
        if (alignment_ == taRightJustify)
          at = L - width;
        else if (alignment_ == taCenter)
          at = (L - width) / 2;
        text(at, b, line);
        break;
      }
    }
  }

  if (addOnLength > 0) {
    // Nine modules after the main symbol; the right quiet zone follows it.
    const Integer xa = q + n + 9 * m;
    const Integer top = aCanvas->TextHeight("0");
    // Each line one pixel wide, filled as the bars are: a picture stretched
    // onto a finer device (the zoomed screen) widens it with the module
    // instead of keeping a hairline.
    brush->SetStyle(bsSolid);
    brush->SetColor(barColor_);
    for (Integer i = 0; i < addOnLength; ++i) {
      if (addOnModules_[static_cast<size_t>(i)] != '1' || top >= b) continue;
      fillBar(xa + i, top, xa + i + 1, b);
    }
    brush->SetColor(color_);
    if (printHumanReadable_) {
      const std::string& code = symbol_.AddOnCode;
      text(xa + addOnLength - aCanvas->TextWidth(code), 0, code);
    }
  }
}
