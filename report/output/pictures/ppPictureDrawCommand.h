#pragma once
// TppPictureDrawCommand: a draw command that paints itself at the device's
// own resolution on the printer's page and reaches every other raster device
// (the screen, the PDF writer's rasteriser) through a picture: laid out on a
// printer's reference canvas (the printer's own, or a one-pixel bitmap's
// where it has no device) and stretched into the command's rectangle there.
// The kinds (rich text, the barcodes) say what they paint, on which printer
// their picture is laid out, how large it is and how it is placed.
#include <memory>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "report/output/pages/ppDrawCommand.h"

class TppPrinter;
class TppPrinterDevice;
class TppRasterDevice;

// A picture's size in pixels of the printer it is laid out for, and the
// resolution it is recorded at.
struct TppPictureFrame {
  Integer Width = 0;
  Integer Height = 0;
  Integer PixelsPerInch = 0;
};

// What a kind holds while its picture is made; letting go of it gives back
// what the kind took (a lock, a flag).
using TppPictureScope = std::shared_ptr<void>;

class TppPictureDrawCommand : public TppDrawCommand {
  FOLIAN_CLASS(TppPictureDrawCommand, TppDrawCommand)

 public:
  explicit TppPictureDrawCommand(TComponent* aOwner);

  // A printer device: DrawOnPrinter; a raster device with a canvas (the
  // screen, the PDF writer's rasteriser): DrawOnScreen; nothing on others.
  void Draw(IppDrawTarget* aDevice) override;
  // PaintOnPage on the printer's page canvas in the command's rectangle
  // there (which becomes its draw rectangle), then the device's border.
  // False without a device or a page canvas.
  bool DrawOnPrinter(TppPrinterDevice* aDevice);
  // CreateMetafile's picture placed in the command's rectangle on the
  // device (which becomes its draw rectangle), then the device's border
  // unless the picture holds it. False without a canvas.
  bool DrawOnScreen(TppRasterDevice* aDevice);
  // The command painted into a picture (the caller owns it) on
  // PicturePrinter's reference canvas, under BeginPicture's scope.
  std::unique_ptr<TMetafile> CreateMetafile();

 protected:
  // ---- hooks ----------------------------------------------------------------------------
  // Paints on aCanvas, the printer's page canvas, in aRect (printer pixels).
  virtual void PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) = 0;
  // Taken before the printer is chosen and held until the picture is
  // complete. Nothing here.
  virtual TppPictureScope BeginPicture() { return nullptr; }
  // The printer the picture is laid out for. Here a private one named
  // "Screen", kept in aOwn, measuring at GetPicturePixelsPerInch (the
  // screen's for 0): the process-wide printer keeps its printer and the
  // resolution others measure with.
  virtual TppPrinter* PicturePrinter(std::unique_ptr<TppPrinter>& aOwn);
  // Here the command's Width and Height as aPrinter's pixels (rounded, never
  // below 0), recorded at aReference's vertical resolution.
  virtual TppPictureFrame PictureFrame(TppPrinter* aPrinter, TCanvas* aReference);
  // Paints into aPicture, framed by aFrame, with aReference as its
  // reference canvas.
  virtual void PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                            const TppPictureFrame& aFrame) = 0;
  // Puts aPicture into aRect of aCanvas: here stretched over it.
  virtual void PlacePicture(TCanvas* aCanvas, const TRect& aRect, TMetafile* aPicture);
  // Whether the picture holds the command's border; if not, the device
  // draws it around the placed picture. True here.
  virtual bool PictureHoldsBorder() const { return true; }

  // Whether the command has a border to draw.
  bool BorderVisible() const;
};
