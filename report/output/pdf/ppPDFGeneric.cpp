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
#include "report/output/devices/ppRasterRender.h"

FOLIAN_IMPLEMENT_CLASS(TppRasterSurface, TppRasterDevice, nullptr)

namespace {
// Thousandths of a millimetre in screen pixels at 100 %, truncated.
Integer ScreenPixels(Integer aMMThousandths, bool aVertical) {
  return static_cast<Integer>(Trunc(ppFromMMThousandths(aMMThousandths, utScreenPixels, aVertical, nullptr)));
}
}  // namespace

// ---- TppRasterSurface ------------------------------------------------------------------

TppRasterSurface::TppRasterSurface(TComponent* aOwner) : TppRasterDevice(aOwner), bitmap_(std::make_unique<TBitmap>()) {
  bitmap_->SetPixelFormat(pf24bit);
}

TppRasterSurface::~TppRasterSurface() = default;

TCanvas* TppRasterSurface::GetCanvas() const { return bitmap_->GetCanvas(); }

void TppRasterSurface::NewPage(Integer aWidth, Integer aHeight, TColor aColor) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(std::max(0, origin_.X + ScreenPixels(aWidth, false)),
                  std::max(0, origin_.Y + ScreenPixels(aHeight, true)));
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(aColor);
  canvas->FillRect(Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
  bitmap_ = std::move(bitmap);
}

TRect TppRasterSurface::CalcDrawCommandBounds(const TppDrawCommand* aCommand) const {
  const Integer left = origin_.X + ScreenPixels(aCommand->GetLeft(), false);
  const Integer top = origin_.Y + ScreenPixels(aCommand->GetTop(), true);
  return Rect(left, top, left + ScreenPixels(aCommand->GetWidth(), false),
              top + ScreenPixels(aCommand->GetHeight(), true));
}

TppRasterRenderer TppRasterSurface::Renderer() const {
  // The screen's drawing at 100 %.
  TppRasterScale scale;
  scale.Units = utScreenPixels;
  const Integer ppi = ppScreenPixelsPerInch();
  scale.PixelsPerInch = TPoint{ppi, ppi};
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

std::unique_ptr<TBitmap> ppRasterizeDrawCommand(TppDrawCommand* aCommand, TColor aBackground) {
  auto cutOut = std::make_unique<TBitmap>();
  cutOut->SetPixelFormat(pf24bit);
  if (!aCommand) return cutOut;
  const TRect savedRect = aCommand->GetDrawRect();
  const auto restore = ScopeExit([&] { aCommand->SetDrawRect(savedRect); });

  TComponentPtr<TppRasterSurface> surface{new TppRasterSurface(nullptr)};
  // A command of no width or height (or a negative one) draws nothing.
  TRect r = surface->CalcDrawCommandBounds(aCommand);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return cutOut;
  // A command reaching past the page's left or top edge moves the page's
  // origin into the bitmap, so that all of it is drawn.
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
  const std::unique_ptr<TBitmap> bitmap = ppRasterizeDrawCommand(command, clWhite);

  TComponentPtr<TppDrawImage> image{new TppDrawImage(nullptr)};
  image->GetPicture()->SetGraphic(bitmap.get());
  image->SetImageName("ppGeneric" + std::to_string(images_.size()));
  image->SetLeft(command->GetLeft());
  image->SetTop(command->GetTop());
  image->SetWidth(command->GetWidth());
  image->SetHeight(command->GetHeight());
  images_.push_back(std::move(image));

  TppDrawImage* drawn = images_.back().get();
  imageRenderer_->SetSettings(GetSettings());
  imageRenderer_->SetXref(GetXref());
  imageRenderer_->SetContentStream(GetContentStream());
  imageRenderer_->SetPageHeight(GetPageHeight());
  imageRenderer_->SetPrinter(GetPrinter());
  imageRenderer_->SetDrawCommand(drawn);
  imageRenderer_->Render();
}
