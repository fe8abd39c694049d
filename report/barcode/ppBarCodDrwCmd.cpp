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
FOLIAN_IMPLEMENT_CLASS(TppDrawBarCode, TppPictureDrawCommand, [](TClassBuilder<TppDrawBarCode>& b) {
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

TppDrawBarCode::TppDrawBarCode(TComponent* aOwner) : TppPictureDrawCommand(aOwner), font_(std::make_unique<TppFont>()) {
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

void TppDrawBarCode::BuildModuleStrings(const TPoint& aResolution) {
  const Integer along = IsHorizontal(orientation_) ? aResolution.X : aResolution.Y;
  BuildModuleString(along);
  BuildAddOnModuleString(along);
}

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
  BuildModuleStrings(resolution);
  canvas->Lock();
  const auto unlock = ScopeExit([canvas] { canvas->Unlock(); });
  Measure(canvas, resolution);
  SetWidth(ppToMMThousandths(utPrinterPixels, false, printer, static_cast<Single>(horizontal ? length_ : height_)));
  SetHeight(ppToMMThousandths(utPrinterPixels, true, printer, static_cast<Single>(horizontal ? height_ : length_)));
}

void TppDrawBarCode::MeasureOnCanvas(TCanvas* aCanvas) {
  if (!aCanvas) return;
  const TPoint resolution =
      ppBarCodeUsableResolution(TPoint{aCanvas->GetDeviceCaps(LOGPIXELSX), aCanvas->GetDeviceCaps(LOGPIXELSY)});
  BuildModuleString(resolution.X);
  BuildAddOnModuleString(resolution.X);
  Measure(aCanvas, resolution);
}

// ---- drawing ------------------------------------------------------------------------------

void TppDrawBarCode::Draw(IppDrawTarget* aDevice) {
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  inherited::Draw(aDevice);
}

void TppDrawBarCode::PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) {
  const auto restore = RestoreOnExit(printing_);
  printing_ = true;
  const TPoint resolution = ppBarCodePageResolution(aDevice, aCanvas);
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  BuildModuleStrings(resolution);
  Render(aCanvas, aRect.Left + offset.X, aRect.Top + offset.Y, resolution);
}

TppPictureScope TppDrawBarCode::BeginPicture() {
  const bool printing = printing_;
  printing_ = true;
  return TppPictureScope(nullptr, [this, printing](void*) { printing_ = printing; });
}

TppPictureFrame TppDrawBarCode::PictureFrame(TppPrinter* aPrinter, TCanvas* aReference) {
  TppPictureFrame frame = inherited::PictureFrame(aPrinter, aReference);
  // Measured at the resolution the command's box was measured at (the
  // picture printer's), so that the modules come out as wide as they were
  // counted there.
  const TPoint resolution = ppBarCodeUsableResolution(aPrinter->GetPixelsPerInch());
  BuildModuleStrings(resolution);
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  // The picture holds the whole symbol: one larger at this resolution than
  // the box it was measured for (a command measured elsewhere, a border
  // moving it) is shrunk into the command's rectangle with the picture
  // rather than cut off at its edge.
  Measure(aReference, resolution);
  const bool horizontal = IsHorizontal(orientation_);
  frame.Width = std::max(frame.Width, offset.X + (horizontal ? length_ : height_));
  frame.Height = std::max(frame.Height, offset.Y + (horizontal ? height_ : length_));
  return frame;
}

void TppDrawBarCode::PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                                  const TppPictureFrame& aFrame) {
  const TPoint resolution = ppBarCodeUsableResolution(aPrinter->GetPixelsPerInch());
  const TPoint offset = ppBarCodeBorderOffset(GetBorder(), resolution);
  TppMetaFileCanvas canvas(aPicture, aReference);
  const TRect whole = Rect(0, 0, aFrame.Width, aFrame.Height);
  canvas.SetClipRect(whole);
  if (!transparent_) {
    canvas.GetBrush()->SetStyle(bsSolid);
    canvas.GetBrush()->SetColor(color_);
    canvas.FillRect(whole);
  }
  Render(&canvas, offset.X, offset.Y, resolution);
  if (ppBarCodeBorderVisible(GetBorder())) GetBorder()->DrawOnCanvas(&canvas, whole);
}

// ---- the symbol ---------------------------------------------------------------------------

// One measurement in symbol space at one resolution (device pixels): the
// narrow module m, the n modules of the main symbol, the quiet zone q, the
// length L, the height H (with the text band once the text is measured), the
// bars' bottom b and the add-on's modules.
struct TppDrawBarCode::TLayout {
  TPoint Resolution;
  bool Horizontal = true;
  Integer Along = 0;   // pixels per inch along the symbol
  Integer Across = 0;  // and across it
  Integer m = 0;
  Integer n = 0;
  Integer q = 0;
  Integer L = 0;
  Integer H = 0;
  Integer b = 0;
  Integer AddOnLength = 0;
  // Lengths are worked out wide and checked: a bar width or a height no
  // symbol can have (from a damaged layout or archive) makes the symbol
  // invalid and empty rather than overflowing.
  bool Measurable = true;
  Int64 Length(Extended aValue) {
    const Int64 value = RoundLength(aValue);
    if (value < 0) Measurable = false;
    return std::max<Int64>(0, value);
  }
};

// Draws in symbol space with the canvas's brush and font.
struct TppDrawBarCode::TPainter {
  TCanvas* Canvas;
  TSymbolMapper Map;

  // The symbol's pixels x1..x2-1, y1..y2-1 in the brush's colour.
  void Fill(Integer x1, Integer y1, Integer x2, Integer y2) const {
    if (x2 <= x1 || y2 <= y1) return;
    Canvas->FillRect(Map.MapRect(x1, y1, x2, y2));
  }
  // The same in aColor, solid.
  void Box(Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) const {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(aColor);
    Fill(x1, y1, x2, y2);
  }
  // Text whose cell's top left lies at (aX, aY), turned with the symbol.
  void Text(Integer aX, Integer aY, const std::string& aText) const {
    if (aText.empty()) return;
    const TPoint at = Map.TextOrigin(aX, aY);
    ppDrawRotatedText(Canvas, Canvas->GetFont(), at.X, aText, Map.TextAngle(), at.Y);
  }
};

void TppDrawBarCode::Measure(TCanvas* aCanvas, const TPoint& aResolution) {
  TLayout layout;
  if (!aCanvas || !LayOutSymbol(aResolution, layout)) return;
  TCanvasStateKeeper keep(aCanvas);
  MeasureText(aCanvas, layout);
}

void TppDrawBarCode::Render(TCanvas* aCanvas, Integer aX0, Integer aY0, const TPoint& aResolution) {
  TLayout layout;
  if (!aCanvas || !LayOutSymbol(aResolution, layout)) return;
  TCanvasStateKeeper keep(aCanvas);
  MeasureText(aCanvas, layout);
  const TPainter painter{aCanvas, TSymbolMapper(orientation_, aX0, aY0, layout.L, layout.H)};
  DrawBackground(painter);
  // An invalid symbol shows its background only.
  if (!symbol_.CodeOK) return;
  DrawBars(painter, layout);
  DrawBearerBars(painter, layout);
  DrawHumanReadable(painter, layout);
  DrawAddOn(painter, layout);
}

bool TppDrawBarCode::LayOutSymbol(const TPoint& aResolution, TLayout& aLayout) {
  TLayout& y = aLayout;
  y.Resolution = ppBarCodeUsableResolution(aResolution);
  y.Horizontal = IsHorizontal(orientation_);
  y.Along = y.Horizontal ? y.Resolution.X : y.Resolution.Y;
  y.Across = y.Horizontal ? y.Resolution.Y : y.Resolution.X;
  const TppBarCodeType type = symbol_.BarCodeType;
  const Single w = ppMMThousandthsToInches(symbol_.BarWidth);
  const Single s = w * static_cast<Single>(y.Along);
  const Int64 n64 = static_cast<Int64>(modules_.size());
  const Int64 addOnLength64 = static_cast<Int64>(addOnModules_.size());
  const Int64 m64 = y.Length(s);

  // The quiet zone on either side.
  Int64 q64 = 0;
  if (ppIsUPCEANType(type))
    q64 = y.Length(static_cast<Extended>(w) * 9 * y.Along);
  else if (type == bcInt2of5)
    q64 = y.Length(0.03L * n64);

  // The length.
  Int64 L64 = type == bcPostnet ? n64 : n64 + 2 * q64;
  if (addOnLength64 > 0) L64 += addOnLength64 + 9 * m64;

  const Int64 H64 = SymbolHeight(y, m64, n64, L64);
  if (!y.Measurable || L64 > kMaxSymbolPixels || H64 > kMaxSymbolPixels) {
    symbol_.CodeOK = false;
    modules_.clear();
    addOnModules_.clear();
    length_ = 0;
    height_ = 0;
    quietZone_ = 0;
    return false;
  }
  y.m = static_cast<Integer>(m64);
  y.n = static_cast<Integer>(n64);
  y.q = static_cast<Integer>(q64);
  y.AddOnLength = static_cast<Integer>(addOnLength64);
  y.L = static_cast<Integer>(L64);
  y.H = static_cast<Integer>(H64);
  return true;
}

Int64 TppDrawBarCode::SymbolHeight(TLayout& aLayout, Int64 m64, Int64 n64, Int64 L64) const {
  TLayout& y = aLayout;
  if (!autoSize_) {
    const Integer size = y.Horizontal ? GetHeight() : GetWidth();
    // A negative size (from a damaged archive) is no height at all.
    return y.Length(std::max<Extended>(0, static_cast<Extended>(ppMMThousandthsToInches(size)) * y.Across));
  }
  const TPoint& resolution = y.Resolution;
  const Int64 d = y.Length(0.25L * y.Along);
  Int64 H64 = 0;
  switch (symbol_.BarCodeType) {
    case bcUPC_A:
    case bcUPC_E: {
      const Int64 microns = y.Length(static_cast<Extended>(symbol_.BarWidth) * 73.85L);
      if (microns > std::numeric_limits<Integer>::max()) y.Measurable = false;
      else
        H64 = y.Length(static_cast<Extended>(ppMMThousandthsToInches(static_cast<Integer>(microns))) *
                       resolution.X);
      break;
    }
    case bcEAN_13:
    case bcEAN_8: H64 = y.Length(0.85L * n64); break;
    case bcInt2of5: H64 = y.Length(0.6L * L64); break;
    case bcCode128: H64 = std::max(d, y.Length(0.15L * L64)); break;
    case bcCode39:
    case bcCodabar: H64 = y.Length(0.25L * L64); break;
    case bcMSI: H64 = y.Length(0.2L * L64); break;
    case bcPostnet: H64 = y.Length(0.125L * resolution.Y); break;
    case bcFIM: H64 = 20 * m64; break;
  }
  return std::max<Int64>(5, H64);
}

void TppDrawBarCode::MeasureText(TCanvas* aCanvas, TLayout& aLayout) {
  TFont* font = aCanvas->GetFont();
  // Text is measured and written at the resolution the symbol is laid out at.
  font->SetPixelsPerInch(aLayout.Resolution.Y);
  font->Assign(font_.get());
  if (autoSizeFont_ && symbol_.CodeOK && symbol_.BarCodeType != bcFIM) FitFont(aCanvas, aLayout);

  // The band of human-readable text under the bars.
  aLayout.b = aLayout.H;
  if (printHumanReadable_) {
    const Integer t = aCanvas->TextHeight("0");
    if (autoSize_) {
      aLayout.H += t;
      aLayout.H += t / 4;
    } else {
      // The given height holds the text: the bars end one text height above
      // its bottom.
      aLayout.b = std::max(0, aLayout.H - t);
    }
  }
  length_ = aLayout.L;
  height_ = aLayout.H;
  quietZone_ = aLayout.q;
}

void TppDrawBarCode::FitFont(TCanvas* aCanvas, const TLayout& aLayout) {
  const Integer m = aLayout.m;
  const Integer L = aLayout.L;
  const Integer screen = ppBarCodeScreenResolution();
  const Integer sh = ppBarCodeRound(static_cast<Extended>(screen) / aLayout.Across * aLayout.H);
  const Extended dataLength = static_cast<Extended>(symbol_.Data.size());
  Integer start = 0;
  std::function<bool()> fits;
  switch (symbol_.BarCodeType) {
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
  TFont* font = aCanvas->GetFont();
  Integer size = std::clamp(start, 1, kMaxAutoFontSize);
  font->SetSize(size);
  if (fits) {
    while (size > 1 && !fits()) font->SetSize(--size);
  }
  font_->Assign(font);
}

void TppDrawBarCode::DrawBackground(const TPainter& aPainter) const {
  if (transparent_) return;
  aPainter.Canvas->GetBrush()->SetStyle(bsSolid);
  aPainter.Canvas->GetBrush()->SetColor(color_);
  aPainter.Canvas->FillRect(aPainter.Map.Extent());
}

// One rectangle in the bar colour per run of equal module characters.
void TppDrawBarCode::DrawBars(const TPainter& aPainter, const TLayout& aLayout) const {
  TCanvas* canvas = aPainter.Canvas;
  // Bars, lines and text in the bar colour.
  canvas->GetPen()->SetWidth(1);
  canvas->GetPen()->SetStyle(psSolid);
  canvas->GetPen()->SetColor(barColor_);
  canvas->GetFont()->SetColor(barColor_);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(barColor_);

  const TppBarCodeType type = symbol_.BarCodeType;
  const Integer b = aLayout.b;
  const Integer barBottom = ppIsUPCEANType(type) ? b - aLayout.m + ((aLayout.H - b) / 2) : b;
  const Integer shortBar = ppBarCodeRound(b * 0.4L);
  Integer x = aLayout.q;
  for (size_t i = 0; i < modules_.size() && x <= aLayout.L;) {
    const char c = modules_[i];
    size_t j = i;
    while (j < modules_.size() && modules_[j] == c) ++j;
    const Integer run = static_cast<Integer>(j - i);
    if (type == bcPostnet) {
      if (c == '2')
        aPainter.Fill(x, 0, x + run, b);
      else if (c == '1')
        aPainter.Fill(x, b - shortBar, x + run, b);
    } else if (c == '1') {
      aPainter.Fill(x, 0, x + run, barBottom);
    }
    x += run;
    i = j;
  }
}

// Along the top and along the bars' bottom.
void TppDrawBarCode::DrawBearerBars(const TPainter& aPainter, const TLayout& aLayout) const {
  TBrush* brush = aPainter.Canvas->GetBrush();
  brush->SetColor(color_);
  if (!bearerBars_) return;
  const Integer m = aLayout.m;
  brush->SetColor(barColor_);
  aPainter.Fill(0, 0, aLayout.L, 3 * m);
  aPainter.Fill(0, aLayout.b - 3 * m, aLayout.L, aLayout.b);
  brush->SetColor(color_);
}

void TppDrawBarCode::DrawHumanReadable(const TPainter& aPainter, const TLayout& aLayout) const {
  if (!printHumanReadable_) return;
  TCanvas* canvas = aPainter.Canvas;
  const Integer m = aLayout.m;
  const Integer q = aLayout.q;
  const Integer b = aLayout.b;
  const Integer L = aLayout.L;
  // A box in the background colour cuts the data bars back to b.
  const auto box = [&](Integer x1, Integer y1, Integer x2, Integer y2) { aPainter.Box(x1, y1, x2, y2, color_); };
  // The outer digits of UPC-A and UPC-E, two points smaller.
  const auto outerDigits = [&](const std::string& aFirst, const std::string& aLast) {
    TFont* font = canvas->GetFont();
    const Integer size = font->GetSize();
    font->SetSize(std::max(1, size - 2));
    const Integer y = b + std::abs(font->GetHeight()) / 2;
    aPainter.Text(1, y, aFirst);
    aPainter.Text(L - 1 - canvas->TextWidth("0"), y, aLast);
    font->SetSize(size);
  };
  const std::string& data = symbol_.Data;
  const Integer t5 = canvas->TextHeight("5");
  switch (symbol_.BarCodeType) {
    case bcUPC_A:
      box(q + 10 * m, b, q + 45 * m, b + t5);
      aPainter.Text(q + 10 * m, b + m, Mid(data, 1, 5));
      box(q + 50 * m, b, q + 85 * m, b + t5);
      aPainter.Text(q + 50 * m, b + m, Mid(data, 6, 5));
      outerDigits(Mid(data, 0, 1), LastCharacter(data));
      break;
    case bcUPC_E:
      box(q + 3 * m, b, q + 45 * m, b + t5);
      aPainter.Text(q + 3 * m, b + m, Mid(data, 0, 6));
      outerDigits("0", LastCharacter(data));
      break;
    case bcEAN_13:
      box(q + 3 * m, b, q + 45 * m, b + t5);
      aPainter.Text(q + 3 * m, b, Mid(data, 1, 6));
      box(q + 50 * m, b, q + 92 * m, b + t5);
      aPainter.Text(q + 50 * m, b, Mid(data, 7, 6));
      aPainter.Text(1, b, Mid(data, 0, 1));
      break;
    case bcEAN_8:
      box(q + 3 * m, b, q + 31 * m, b + t5);
      aPainter.Text(q + 3 * m, b, Mid(data, 0, 4));
      box(q + 36 * m, b, q + 64 * m, b + t5);
      aPainter.Text(q + 36 * m, b, Mid(data, 4, 4));
      break;
    case bcFIM: break;
    default: {
      const std::string line = symbol_.BarCodeType == bcCode128 ? Code128Text(data) : data;
      const Integer width = canvas->TextWidth(line);
      Integer at = 0;
      if (alignment_ == taRightJustify)
        at = L - width;
      else if (alignment_ == taCenter)
        at = (L - width) / 2;
      aPainter.Text(at, b, line);
      break;
    }
  }
}

// Nine modules after the main symbol; the right quiet zone follows it.
void TppDrawBarCode::DrawAddOn(const TPainter& aPainter, const TLayout& aLayout) const {
  if (aLayout.AddOnLength <= 0) return;
  TCanvas* canvas = aPainter.Canvas;
  const Integer xa = aLayout.q + aLayout.n + 9 * aLayout.m;
  const Integer top = canvas->TextHeight("0");
  // Each line one pixel wide, filled as the bars are: a picture stretched
  // onto a finer device (the zoomed screen) widens it with the module
  // instead of keeping a hairline.
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(barColor_);
  for (Integer i = 0; i < aLayout.AddOnLength; ++i) {
    if (addOnModules_[static_cast<size_t>(i)] != '1' || top >= aLayout.b) continue;
    aPainter.Fill(xa + i, top, xa + i + 1, aLayout.b);
  }
  canvas->GetBrush()->SetColor(color_);
  if (printHumanReadable_) {
    const std::string& code = symbol_.AddOnCode;
    aPainter.Text(xa + aLayout.AddOnLength - canvas->TextWidth(code), 0, code);
  }
}
