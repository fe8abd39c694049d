/*
 * Settles the resolution a barcode is drawn at and turns a visible border's weight into a pixel
 * offset for the symbol's origin. Printer and canvas resolutions pass through one fallback, so
 * page drawing scales by positive values.
 */
#include "report/barcode/ppBarCodeDrawing.h"

#include "platform/core/Conversions.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

Integer ppBarCodeRound(Extended aValue) { return static_cast<Integer>(Round(aValue)); }

bool ppBarCodeBorderVisible(const TppBorder* aBorder) { return aBorder && aBorder->GetVisible(); }

TPoint ppBarCodeBorderOffset(const TppBorder* aBorder, const TPoint& aResolution) {
  TPoint offset;
  if (!ppBarCodeBorderVisible(aBorder)) return offset;
  const Extended weight = aBorder->GetWeight();
  const TppBorderPositionSet sides = aBorder->GetBorderPositions();
  // The product is Extended, so the fraction lasts until the rounding: 600 x 1.5 / 72 is 12.5,
  // which becomes 12.
  if (sides.Contains(bpLeft)) offset.X = ppBarCodeRound(aResolution.X * weight / 72);
  if (sides.Contains(bpTop)) offset.Y = ppBarCodeRound(aResolution.Y * weight / 72);
  return offset;
}

Integer ppBarCodeScreenResolution() { return ppScreenPixelsPerInch() > 0 ? ppScreenPixelsPerInch() : 96; }

TPoint ppBarCodeUsableResolution(const TPoint& aResolution) {
  const Integer screen = ppBarCodeScreenResolution();
  // Each axis falls back on its own: (0, 300) with a 96 screen gives (96, 300).
  return TPoint{aResolution.X > 0 ? aResolution.X : screen, aResolution.Y > 0 ? aResolution.Y : screen};
}

TPoint ppBarCodePageResolution(TppPrinterDevice* aDevice, TCanvas* aCanvas) {
  // aDevice must not be null; aCanvas is read only when there is no printer.
  TppPrinter* printer = aDevice->GetPrinter();
  return ppBarCodeUsableResolution(printer ? printer->GetPixelsPerInch()
                                           : TPoint{aCanvas->GetDeviceCaps(LOGPIXELSX),
                                                    aCanvas->GetDeviceCaps(LOGPIXELSY)});
}
