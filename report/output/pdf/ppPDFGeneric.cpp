#include "report/output/pdf/ppPDFGeneric.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/devices/ppRasterRender.h"
#include "report/output/printers/ppPrinter.h"

FOLIAN_IMPLEMENT_CLASS(TppRasterSurface, TppRasterDevice, nullptr)


// ---- TppRasterSurface ------------------------------------------------------------------

TppRasterSurface::TppRasterSurface(TComponent* aOwner) : TppRasterDevice(aOwner), bitmap_(std::make_unique<TBitmap>()) {
  bitmap_->SetPixelFormat(pf24bit);
}

TppRasterSurface::~TppRasterSurface() = default;

TCanvas* TppRasterSurface::GetCanvas() const { return bitmap_->GetCanvas(); }

Integer TppRasterSurface::Pixels(Integer aMMThousandths) const {
  if (pixelsPerInch_ <= 0)
    return static_cast<Integer>(Trunc(ppFromMMThousandths(aMMThousandths, utScreenPixels, false, nullptr)));
  return static_cast<Integer>(Round(static_cast<Extended>(aMMThousandths) * pixelsPerInch_ / 25400));
}

void TppRasterSurface::NewPage(Integer aWidth, Integer aHeight, TColor aColor) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(std::max(0, origin_.X + Pixels(aWidth)), std::max(0, origin_.Y + Pixels(aHeight)));
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(aColor);
  canvas->FillRect(Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
  bitmap_ = std::move(bitmap);
}

TRect TppRasterSurface::CalcDrawCommandBounds(const TppDrawCommand* aCommand) const {
  const Integer left = origin_.X + Pixels(aCommand->GetLeft());
  const Integer top = origin_.Y + Pixels(aCommand->GetTop());
  return Rect(left, top, left + Pixels(aCommand->GetWidth()), top + Pixels(aCommand->GetHeight()));
}

TppRasterRenderer TppRasterSurface::Renderer() const {
  // The screen's drawing, at 100 % or zoomed to the surface's resolution.
  TppRasterScale scale;
  scale.Units = utScreenPixels;
  const Integer ppi = ppScreenPixelsPerInch();
  scale.PixelsPerInch = TPoint{ppi, ppi};
  if (pixelsPerInch_ > 0 && ppi > 0) scale.HScale = scale.VScale = static_cast<double>(pixelsPerInch_) / ppi;
  scale.ScaleFonts = true;
  scale.FitMemos = true;
  return TppRasterRenderer(GetCanvas(), scale);
}

bool TppRasterSurface::RenderCommand(TppDrawCommand* aCommand) {
  if (!aCommand) return false;
  aCommand->SetDrawRect(CalcDrawCommandBounds(aCommand));
  // The standard kinds as the screen draws them.
  return Renderer().DrawCommand(aCommand);
}

void TppRasterSurface::DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) {
  if (!aCommand) return;
  Renderer().DrawBorder(aCommand->GetBorder(), aRect);
}

// ---- rasterising -----------------------------------------------------------------------

std::unique_ptr<TBitmap> ppRasterizeDrawCommand(TppDrawCommand* aCommand, TColor aBackground,
                                                Integer aMaxPixelsPerInch) {
  auto cutOut = std::make_unique<TBitmap>();
  cutOut->SetPixelFormat(pf24bit);
  if (!aCommand) return cutOut;
  const TRect savedRect = aCommand->GetDrawRect();
  const auto restore = ScopeExit([&] { aCommand->SetDrawRect(savedRect); });

  TComponentPtr<TppRasterSurface> surface{new TppRasterSurface(nullptr)};
  Integer ppi = aCommand->GetPicturePixelsPerInch();
  if (aMaxPixelsPerInch > 0) ppi = std::min(ppi, aMaxPixelsPerInch);
  if (ppi > ppScreenPixelsPerInch()) surface->SetPixelsPerInch(ppi);
  // A command of no width or height (or a negative one) draws nothing.
  TRect r = surface->CalcDrawCommandBounds(aCommand);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return cutOut;
  // A command reaching past the page's left or top edge moves the page's
  // origin into the bitmap, so that all of it is drawn. At a finer
  // resolution than the screen's only the command's part of the page is
  // drawn, its rectangle at the bitmap's corner: a whole page at 600 dpi
  // would take hundreds of megabytes for every command on it.
  if (surface->GetPixelsPerInch() > 0)
    surface->SetOrigin(TPoint{-r.Left, -r.Top});
  else
    surface->SetOrigin(TPoint{std::max(0, -r.Left), std::max(0, -r.Top)});
  // Summed wide: a huge box gives a page too large for a bitmap, not a
  // wrapped-around size.
  const auto extent = [](Integer aStart, Integer aSize) {
    const Int64 end = Int64{aStart} + aSize + ppRasterizeMargin;
    return static_cast<Integer>(std::min<Int64>(end, std::numeric_limits<Integer>::max()));
  };
  surface->NewPage(extent(aCommand->GetLeft(), aCommand->GetWidth()),
                   extent(aCommand->GetTop(), aCommand->GetHeight()), aBackground);
  aCommand->Draw(surface.get());

  r = surface->CalcDrawCommandBounds(aCommand);
  TBitmap* page = surface->GetBitmap();
  if (r.Right > page->GetWidth() || r.Bottom > page->GetHeight()) return cutOut;
  cutOut->SetSize(r.Right - r.Left, r.Bottom - r.Top);
  cutOut->GetCanvas()->CopyRect(Rect(0, 0, cutOut->GetWidth(), cutOut->GetHeight()), page->GetCanvas(), r);
  return cutOut;
}

// ---- TppPDFRendererGeneric -------------------------------------------------------------

TppPDFRendererGeneric::TppPDFRendererGeneric() : imageRenderer_(std::make_unique<TppPDFRendererImage>()) {}

TppPDFRendererGeneric::~TppPDFRendererGeneric() = default;

TClass TppPDFRendererGeneric::DrawCommandClass() { return TppDrawCommand::StaticClass(); }

void TppPDFRendererGeneric::Render() {
  TppDrawCommand* command = GetDrawCommand();
  if (!command) return;
  // No finer than the resolution the document measures at.
  TppPrinter* printer = GetPrinter();
  const TPoint ppi = printer ? printer->GetPixelsPerInch() : TPoint{0, 0};
  const std::unique_ptr<TBitmap> bitmap = ppRasterizeDrawCommand(command, clWhite, std::max(ppi.X, ppi.Y));

  // The picture lives while it is drawn: its image object is encoded then.
  TComponentPtr<TppDrawImage> image{new TppDrawImage(nullptr)};
  image->GetPicture()->SetGraphic(bitmap.get());
  image->SetImageName("ppGeneric" + std::to_string(imageCount_++));
  image->SetLeft(command->GetLeft());
  image->SetTop(command->GetTop());
  image->SetWidth(command->GetWidth());
  image->SetHeight(command->GetHeight());

  TppDrawImage* drawn = image.get();
  // A picture finer than the screen's fills its box as it is: stretched
  // into it rather than shown at its screen size, and not reduced to that.
  TppPDFSettings fine;
  TppPDFSettings* settings = GetSettings();
  if (bitmap->GetWidth() > TppPDFUtils::MicronsToScreenPixels(command->GetWidth()) ||
      bitmap->GetHeight() > TppPDFUtils::MicronsToScreenPixels(command->GetHeight())) {
    drawn->SetStretch(true);
    if (settings) fine.Assign(settings);
    fine.SetScaleImages(false);
    settings = &fine;
  }
  imageRenderer_->SetSettings(settings);
  imageRenderer_->SetXref(GetXref());
  imageRenderer_->SetContentStream(GetContentStream());
  imageRenderer_->SetPageHeight(GetPageHeight());
  imageRenderer_->SetPrinter(GetPrinter());
  imageRenderer_->SetDrawCommand(drawn);
  imageRenderer_->SetShareEqualPictures(true);
  const auto forget = ScopeExit([&] { imageRenderer_->SetDrawCommand(nullptr); });
  imageRenderer_->Render();
}
