// The drawing side of ppUtils: the border, the streamed font, the off-screen
// and metafile canvases and the routines that put bitmaps on devices.
#include <algorithm>
#include <cstdlib>

#include "platform/core/Conversions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Resources.h"
#include "report/model/ppComm.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"

// ---- TppBorder ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppBorder, TPersistent, [](TClassBuilder<TppBorder>& b) {
  // Setting BorderPositions also overwrites Visible, so the two have to be applied in this order
  // for a stored Visible of false to survive a non-empty set of sides.
  b.Property("BorderPositions", &TppBorder::GetBorderPositions, &TppBorder::SetBorderPositions);
  b.Property("Color", &TppBorder::GetColor, &TppBorder::SetColor).Type(ColorTypeInfo());
  b.Property("Style", &TppBorder::GetStyle, &TppBorder::SetStyle);
  b.Property("Visible", &TppBorder::GetVisible, &TppBorder::SetVisible);
  b.Property("Weight", &TppBorder::GetWeight, &TppBorder::SetWeight);
})

TppBorder::TppBorder(TComponent* aOwner) : owner_(aOwner) {}

// Reaches the designer only when the owner is a TppCommunicator; a null owner fails the cast and
// stays silent. The setters call this before they store the new value, so the border still holds
// the old one during the notice.
void TppBorder::Change(const char* aPropName) {
  if (auto* c = dynamic_cast<TppCommunicator*>(owner_)) c->NotifyDesignerProperty(aPropName);
}

// The old set is saved before the new one is stored, so an OnChange handler can compare the two.
// Going from [] to [bpLeft] leaves previous [] and Visible true; assigning [bpLeft] again makes
// both sets equal.
void TppBorder::SetBorderPositions(TppBorderPositionSet aValue) {
  Change("Border.Positions");
  previousPositions_ = positions_;
  positions_ = aValue;
  visible_ = !aValue.Empty();
  if (onChange_) onChange_(this);
}

void TppBorder::SetColor(TColor aValue) {
  Change("Border.Color");
  color_ = aValue;
  if (onChange_) onChange_(this);
}

void TppBorder::SetStyle(TPenStyle aValue) {
  Change("Border.Style");
  style_ = aValue;
  if (onChange_) onChange_(this);
}

// Leaves the sides alone, so a hidden border keeps its positions and shows the same ones when it
// is made visible again.
void TppBorder::SetVisible(bool aValue) {
  Change("Border.Visible");
  visible_ = aValue;
  if (onChange_) onChange_(this);
}

// Takes the value without a range check; the drawing and screen-weight routines apply their own
// minimum of one line or pixel.
void TppBorder::SetWeight(Single aValue) {
  Change("Border.Weight");
  weight_ = aValue;
  if (onChange_) onChange_(this);
}

// Each setter sends its own designer notice and OnChange, so one Assign can fire the handler five
// times, the first times with a half-copied border. Owner, handler and the source's previous set
// are not copied; the previous set becomes this border's own old one.
void TppBorder::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppBorder*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  SetBorderPositions(source->GetBorderPositions());
  SetColor(source->GetColor());
  SetStyle(source->GetStyle());
  SetVisible(source->GetVisible());
  SetWeight(source->GetWeight());
}

Integer TppBorder::GetmmWeight() const {
  // Points divided by 72 are inches: a weight of 1 is about 0.0139 inch, or roughly 353 microns.
  return ppToMMThousandths(utInches, false, nullptr, static_cast<Single>(static_cast<Extended>(weight_) / 72));
}

Integer TppBorder::GetScreenWeight() const {
  // At 96 pixels per inch a weight of 2.25 gives exactly 3, while 0.5 gives 0.67, cut to 0 and
  // then raised to 1. The upper limit is applied before the value is narrowed to 32 bits.
  const Int64 pixels = Trunc(static_cast<Extended>(ppScreenPixelsPerInch()) * weight_ / 72);
  return pixels < 1 ? 1 : static_cast<Integer>(std::min<Int64>(pixels, INT32_MAX));
}

namespace {

// Lines of a border side: Round(resolution * weight / 72), at least one and
// never more than the rectangle needs to be covered.
Integer LineCount(Integer aPixelsPerInch, Single aWeight, Integer aSpan) {
  // At 600 pixels per inch a weight of 1 is 8.33, so 8 lines. A span of 5 allows at most 6,
  // because both edge positions count; a span of 0 still allows 1, which keeps the clamp's bounds
  // in order.
  const Int64 n = Round(static_cast<Extended>(aPixelsPerInch) * aWeight / 72);
  const Int64 limit = Int64{std::abs(aSpan)} + 1;
  return static_cast<Integer>(std::clamp<Int64>(n, 1, limit));
}

}  // namespace

// Visible is not consulted here, so a caller that honours it has to test it first. The canvas pen
// keeps the border's style and colour afterwards.
void TppBorder::DrawOnCanvas(TCanvas* aCanvas, const TRect& aRect) const {
  if (!aCanvas) return;
  TPen* pen = aCanvas->GetPen();
  pen->SetStyle(style_);
  pen->SetColor(color_);
  const Integer n = LineCount(aCanvas->GetDeviceCaps(LOGPIXELSX), weight_, aRect.Width());
  // Thickness comes from repeated lines stepping inwards, not from the pen's width: with n = 3, a
  // left edge at 10 draws at 10, 11 and 12, a right edge at 100 draws at 100, 99 and 98.
  for (Integer i = 0; i < n; ++i) {
    if (positions_.Contains(bpLeft)) {
      aCanvas->MoveTo(aRect.Left + i, aRect.Top);
      aCanvas->LineTo(aRect.Left + i, aRect.Bottom);
    }
    if (positions_.Contains(bpRight)) {
      aCanvas->MoveTo(aRect.Right - i, aRect.Top);
      aCanvas->LineTo(aRect.Right - i, aRect.Bottom);
    }
  }
  // Horizontal sides are counted anew from the vertical resolution, since a device may differ by
  // axis: a weight of 6 at 600 x 300 gives 50 lines left and right but 25 at top and bottom.
  const Integer m = LineCount(aCanvas->GetDeviceCaps(LOGPIXELSY), weight_, aRect.Height());
  for (Integer i = 0; i < m; ++i) {
    if (positions_.Contains(bpTop)) {
      aCanvas->MoveTo(aRect.Left, aRect.Top + i);
      aCanvas->LineTo(aRect.Right, aRect.Top + i);
    }
    if (positions_.Contains(bpBottom)) {
      aCanvas->MoveTo(aRect.Left, aRect.Bottom - i);
      aCanvas->LineTo(aRect.Right, aRect.Bottom - i);
    }
  }
}

void TppBorder::AdjustRotatedOrigin(const TppBorder* aBorder, Integer aAngle, TPoint& aOrigin,
                                    TObject* aPrinter, Integer aX, Integer aY) {
  // Set before the border test, so without a border the anchor comes back unmoved.
  aOrigin = TPoint{aX, aY};
  if (!aBorder) return;
  Integer h, v;
  Integer printerX = 0;
  Integer printerY = 0;
  // Anything the printer layer does not know as a printer counts as the screen.
  if (ppPrinterPixelsPerInch(aPrinter, printerX, printerY)) {
    const Extended weight = aBorder->GetWeight();
    h = static_cast<Integer>(Round(static_cast<Extended>(printerX) * weight / 72));
    v = static_cast<Integer>(Round(static_cast<Extended>(printerY) * weight / 72));
  } else {
    h = v = aBorder->GetScreenWeight();
  }
  const TppBorderPositionSet sides = aBorder->GetBorderPositions();
  // The quarter of the angle picks the two sides the text is moved away from; an exact 90, 180 or
  // 270 belongs to the lower quarter, and 0 falls to the last branch. With left and bottom sides,
  // a weight of 3 at 600 pixels per inch and 45 degrees, (100, 100) becomes (125, 75).
  if (aAngle > 0 && aAngle <= 90) {
    if (sides.Contains(bpLeft)) aOrigin.X += h;
    if (sides.Contains(bpBottom)) aOrigin.Y -= v;
  } else if (aAngle > 90 && aAngle <= 180) {
    if (sides.Contains(bpRight)) aOrigin.X -= h;
    if (sides.Contains(bpBottom)) aOrigin.Y -= v;
  } else if (aAngle > 180 && aAngle <= 270) {
    if (sides.Contains(bpRight)) aOrigin.X -= h;
    if (sides.Contains(bpTop)) aOrigin.Y += v;
  } else {
    if (sides.Contains(bpLeft)) aOrigin.X += h;
    if (sides.Contains(bpTop)) aOrigin.Y += v;
  }
}

// ---- TppFont ------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppFont, TFont, [](TClassBuilder<TppFont>& b) {
  // Streams hold the point size; the pixel height follows the device.
  b.Property("Height", &TFont::GetHeight, &TFont::SetHeight).NotStored();
  b.Property("Size", &TFont::GetSize, &TFont::SetSize);
})

namespace {
// Makes TppFont nameable in component streams for the life of the program.
struct TppFontRegistration {
  TppFontRegistration() { RegisterClass(TppFont::StaticClass()); }
  ~TppFontRegistration() { UnRegisterClass(TppFont::StaticClass()); }
} fontRegistration;

// Selects fonts at aPixelsPerInch with the point size kept.
void KeepPointSize(TFont* aFont, Integer aPixelsPerInch) {
  // A font already at the wanted resolution is left untouched, so this can run before every
  // drawing step at little cost.
  if (!aFont || aPixelsPerInch <= 0 || aFont->GetPixelsPerInch() == aPixelsPerInch) return;
  // The size must be read before the resolution changes, because it is derived from pixel height
  // and resolution: 16 pixels are 12 points at 96 per inch but under 2 at 600. Writing 12 back
  // afterwards gives 100 pixels.
  const Integer size = aFont->GetSize();
  aFont->SetPixelsPerInch(aPixelsPerInch);
  aFont->SetSize(size);
}

}  // namespace

// ---- TppDeviceCompatibleCanvas ----------------------------------------------------------

TppDeviceCompatibleCanvas::TppDeviceCompatibleCanvas(TCanvas* aReference, Integer aWidth,
                                                     Integer aHeight)
    : reference_(aReference), width_(aWidth), height_(aHeight), bitmap_(std::make_unique<TBitmap>()) {
  bitmap_->SetSize(aWidth, aHeight);  // new pixels are white
  const Integer dpi = aReference ? aReference->GetDeviceCaps(LOGPIXELSY) : ScreenPixelsPerInch();
  TCanvas* canvas = bitmap_->GetCanvas();
  // Done once at the start as well, so text measured before the first drawing already uses the
  // reference's resolution.
  KeepPointSize(canvas->GetFont(), dpi);
  // A font assigned later is moved to the reference's resolution before
  // the next drawing.
  canvas->SetOnChanging([canvas, dpi](TObject*) { KeepPointSize(canvas->GetFont(), dpi); });
}

TppDeviceCompatibleCanvas::~TppDeviceCompatibleCanvas() {
  // The handler holds a plain pointer to the bitmap's canvas, so it is detached before the bitmap
  // is destroyed.
  if (bitmap_) bitmap_->GetCanvas()->SetOnChanging(nullptr);
}

TCanvas* TppDeviceCompatibleCanvas::GetCanvas() const { return bitmap_->GetCanvas(); }

void TppDeviceCompatibleCanvas::RenderToDevice(const TRect& aRect, TCopyMode aRop) {
  if (!reference_) return;
  // The surface is copied unstretched from its top left corner.
  const Integer w = std::min(std::abs(aRect.Width()), width_);
  // The smaller extent wins on each axis: a 300 x 200 surface sent to a 250 x 400 rectangle copies
  // 250 x 200 pixels.
  const Integer h = std::min(std::abs(aRect.Height()), height_);
  if (w <= 0 || h <= 0) return;
  // The copy mode belongs to the caller's canvas, so it is put back on the normal path and when
  // the copy throws.
  const TCopyMode old = reference_->GetCopyMode();
  reference_->SetCopyMode(aRop);
  try {
    reference_->CopyRect(Bounds(aRect.Left, aRect.Top, w, h), GetCanvas(), Rect(0, 0, w, h));
  } catch (...) {
    reference_->SetCopyMode(old);
    throw;
  }
  reference_->SetCopyMode(old);
}

// ---- TppMetaFileCanvas --------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppMetaFileCanvas, TMetafileCanvas, nullptr)

TppMetaFileCanvas::TppMetaFileCanvas(TMetafile* aMetafile, TCanvas* aReference)
    : TppMetaFileCanvas(aMetafile,
                        aReference ? aReference->GetDeviceCaps(LOGPIXELSX) : ScreenPixelsPerInch(),
                        aReference ? aReference->GetDeviceCaps(LOGPIXELSY) : ScreenPixelsPerInch()) {}

// The public constructor delegates here so that the base class and the two fields receive the same
// resolutions. Only the vertical one governs the font size.
TppMetaFileCanvas::TppMetaFileCanvas(TMetafile* aMetafile, Integer aDpiX, Integer aDpiY)
    : TMetafileCanvas(aMetafile, aDpiX, aDpiY), dpiX_(aDpiX), dpiY_(aDpiY) {
  KeepPointSize(GetFont(), dpiY_);
}

void TppMetaFileCanvas::Changing() {
  // The font is corrected before the inherited notice runs, so a font assigned since the last
  // drawing is already at the right resolution there.
  KeepPointSize(GetFont(), dpiY_);
  TMetafileCanvas::Changing();
}

// ---- bitmaps on devices ------------------------------------------------------------------

TppDIBHeader ppGetDIBHeader(TBitmap* aBitmap) {
  TppDIBHeader header;
  // Without a bitmap the defaults answer: header size 40, one plane and zero dimensions.
  if (!aBitmap) return header;
  header.Width = aBitmap->GetWidth();
  header.Height = aBitmap->GetHeight();
  Word bits = static_cast<Word>(header.Planes * PixelFormatBits(aBitmap->GetPixelFormat()));
  if (bits == 16 || bits == 32) bits = 24;
  header.BitCount = bits;
  // Rows are padded to whole 4-byte words: 10 pixels at 24 bits are 240 bits, rounded up to 8
  // words or 32 bytes. The 64-bit arithmetic keeps a wide row from overflowing before the
  // division.
  const Int64 rowBytes = (Int64{header.Width} * bits + 31) / 32 * 4;
  header.ImageSize = static_cast<Cardinal>(rowBytes * std::abs(Int64{header.Height}));
  header.ColorCount = bits <= 8 ? (Cardinal{1} << bits) : 0;
  return header;
}

// Answers nullptr for a missing or empty graphic, which the drawing routines here take as nothing
// to draw. The caller owns the copy.
std::unique_ptr<TBitmap> ppCreateDIBCopy(TGraphic* aGraphic) {
  if (!aGraphic || aGraphic->GetEmpty()) return nullptr;
  auto dib = std::make_unique<TBitmap>();
  if (auto* bitmap = dynamic_cast<TBitmap*>(aGraphic)) {
    dib->Assign(bitmap);
    // The copy takes over the source's transparency, which would leave pixels out when drawn; the
    // transparent routine turns it on again with its own colour.
    dib->SetTransparent(false);
    if (ppGetDIBHeader(bitmap).BitCount == 24) dib->SetPixelFormat(pf24bit);
  } else {
    // Other graphics are rendered onto white at their own size.
    dib->SetPixelFormat(pf24bit);
    dib->SetSize(aGraphic->GetWidth(), aGraphic->GetHeight());
    aGraphic->Draw(*dib->GetCanvas(), Rect(0, 0, dib->GetWidth(), dib->GetHeight()));
  }
  return dib;
}

void ppStretchDrawDIB(TCanvas* aCanvas, const TRect& aRect, TGraphic* aGraphic, TCopyMode aRop) {
  if (!aCanvas) return;
  std::unique_ptr<TBitmap> dib = ppCreateDIBCopy(aGraphic);
  if (!dib) return;
  const TCopyMode old = aCanvas->GetCopyMode();
  // The raster operation reaches the device through the canvas's copy mode, so it has to be set
  // before the stretch.
  aCanvas->SetCopyMode(aRop);
  try {
    aCanvas->StretchDraw(aRect, dib.get());
  } catch (...) {
    aCanvas->SetCopyMode(old);
    throw;
  }
  aCanvas->SetCopyMode(old);
}

void ppDrawGraphicTransparent(TCanvas* aCanvas, const TRect& aRect, TGraphic* aGraphic,
                              TCopyMode aRop) {
  if (!aCanvas) return;
  // aRop matters only on this fallback path; the transparent path below does not use it.
  if (!(aCanvas->GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT)) {
    ppStretchDrawDIB(aCanvas, aRect, aGraphic, aRop);
    return;
  }
  std::unique_ptr<TBitmap> dib = ppCreateDIBCopy(aGraphic);
  if (!dib) return;
  // White pixels are left out, so the target shows through them; this needs
  // no raster operations and so works on printers as on bitmaps.
  dib->SetTransparentColor(clWhite);
  dib->SetTransparent(true);
  aCanvas->StretchDraw(aRect, dib.get());
}

// The smaller ratio wins so that both sides fit: 400 x 200 in a 100 x 100 frame gives 0.25 and
// 0.5, so 0.25 and a 100 x 50 picture. Small pictures get a scale above 1.
Single ppAspectFitScale(Integer aWidth, Integer aHeight, Integer aFrameWidth, Integer aFrameHeight) {
  if (aWidth <= 0 || aHeight <= 0) return 0;
  const Extended sx = static_cast<Extended>(aFrameWidth) / aWidth;
  const Extended sy = static_cast<Extended>(aFrameHeight) / aHeight;
  return static_cast<Single>(std::min(sx, sy));
}

std::unique_ptr<TBitmap> ppLoadBitmap(const std::string& aName) {
  // Looked up first so that a missing name answers nullptr; errors while loading a resource that
  // exists pass through to the caller.
  if (!FindResource(aName, "BMP")) return nullptr;
  TResourceStream stream(aName, "BMP");
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}
