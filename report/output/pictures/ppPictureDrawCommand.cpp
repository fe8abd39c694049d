/*
 * Paints a draw command straight onto a printer's page, or onto another raster device's canvas by
 * way of a metafile. Draw picks the route from the device's type, and both routes store the target
 * rectangle as the draw rectangle before anything is painted. On the picture route CreateMetafile
 * calls the hooks in a fixed order (scope, printer, frame, painting), and PlacePicture then fits
 * the result into the rectangle.
 */
#include "report/output/pictures/ppPictureDrawCommand.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

FOLIAN_IMPLEMENT_CLASS(TppPictureDrawCommand, TppDrawCommand, nullptr)

TppPictureDrawCommand::TppPictureDrawCommand(TComponent* aOwner) : TppDrawCommand(aOwner) {}

void TppPictureDrawCommand::Draw(IppDrawTarget* aDevice) {
  // A printer device is itself a raster device, so this test must come first; the other way round,
  // a printer with a canvas would get the stretched picture.
  if (auto* printer = dynamic_cast<TppPrinterDevice*>(aDevice)) {
    DrawOnPrinter(printer);
    return;
  }
  if (auto* raster = dynamic_cast<TppRasterDevice*>(aDevice); raster && raster->GetCanvas()) DrawOnScreen(raster);
}

bool TppPictureDrawCommand::DrawOnPrinter(TppPrinterDevice* aDevice) {
  if (!aDevice) return false;
  TCanvas* canvas = aDevice->GetPageCanvas();
  if (!canvas) return false;
  SetDrawRect(aDevice->CalcDrawRect(this));
  const TRect rect = GetDrawRect();
  PaintOnPage(aDevice, canvas, rect);
  if (BorderVisible()) aDevice->DrawBorder(this, rect);
  return true;
}

bool TppPictureDrawCommand::DrawOnScreen(TppRasterDevice* aDevice) {
  TCanvas* canvas = aDevice ? aDevice->GetCanvas() : nullptr;
  if (!canvas) return false;
  const TRect rect = aDevice->CalcDrawCommandBounds(this);
  SetDrawRect(rect);
  const std::unique_ptr<TMetafile> picture = CreateMetafile();
  PlacePicture(canvas, rect, picture.get());
  if (!PictureHoldsBorder() && BorderVisible()) aDevice->DrawBorder(this, rect);
  return true;
}

std::unique_ptr<TMetafile> TppPictureDrawCommand::CreateMetafile() {
  // Declared first so that it is destroyed last: what the kind holds is given back only after the
  // private printer and the reference bitmap are gone.
  const TppPictureScope scope = BeginPicture();
  std::unique_ptr<TppPrinter> own;
  TppPrinter* printer = PicturePrinter(own);
  // Lives until the function returns, because the reference canvas may belong to this bitmap while
  // PaintPicture uses it.
  std::unique_ptr<TBitmap> screen;
  TCanvas* reference = nullptr;
  if (printer->GetDeviceContext()) {
    reference = printer->GetCanvas();
  } else {
    screen = std::make_unique<TBitmap>();
    screen->SetSize(1, 1);
    reference = screen->GetCanvas();
  }
  const TppPictureFrame frame = PictureFrame(printer, reference);
  auto picture = std::make_unique<TMetafile>();
  picture->SetFrame(frame.Width, frame.Height, frame.PixelsPerInch);
  PaintPicture(picture.get(), reference, printer, frame);
  return picture;
}

TppPrinter* TppPictureDrawCommand::PicturePrinter(std::unique_ptr<TppPrinter>& aOwn) {
  aOwn = std::make_unique<TppPrinter>();
  aOwn->SetPrinterName("Screen");
  aOwn->SetStandInPixelsPerInch(GetPicturePixelsPerInch());
  return aOwn.get();
}

TppPictureFrame TppPictureDrawCommand::PictureFrame(TppPrinter* aPrinter, TCanvas* aReference) {
  const auto pixels = [aPrinter](Integer aValue, bool aVertical) {
    const Extended value = ppFromMMThousandths(aValue, utPrinterPixels, aVertical, aPrinter);
    return std::max(0, static_cast<Integer>(Round(value)));
  };
  return TppPictureFrame{pixels(GetWidth(), false), pixels(GetHeight(), true), aReference->GetDeviceCaps(LOGPIXELSY)};
}

void TppPictureDrawCommand::PlacePicture(TCanvas* aCanvas, const TRect& aRect, TMetafile* aPicture) {
  aCanvas->StretchDraw(aRect, aPicture);
}

bool TppPictureDrawCommand::BorderVisible() const { return GetBorder() && GetBorder()->GetVisible(); }
