#pragma once
// Draw commands without a PDF renderer of their own (rich text, barcodes ...)
// reach the page as pictures. TppPDFRendererGeneric rasterises the command
// as the preview shows it at 100 %, on a white page in screen pixels (or
// finer, at the resolution the command asks for: a barcode measured on a
// 600-dpi printer, whose modules a screen's pixels cannot hold), cuts the
// command's rectangle out and places that bitmap in the command's box
// through an image renderer, as image "ppGeneric0", "ppGeneric1" ... (one
// number per rasterised command over the whole document). With images
// re-used, a picture of the same pixels as one before is drawn as that one.
// A picture is let go as soon as its image object is encoded.
//
// TppRasterSurface is the device the command is drawn on: a white page
// bitmap in screen pixels, or in pixels of a resolution given to it (the
// screen's drawing zoomed by that resolution over the screen's). Like the
// screen device it gives every command its
// device rectangle (GetDrawRect) and draws the standard kinds (text, shape,
// line, image) itself; any other kind gets False from RenderCommand and
// draws itself on GetCanvas() within its GetDrawRect(), with DrawBorder for
// its border.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pdf/ppPDFRenderer.h"

class TBitmap;
class TppDrawCommand;
class TppDrawImage;
class TppPDFRendererImage;
class TppRasterRenderer;

class TppRasterSurface : public TppRasterDevice {
  FOLIAN_CLASS(TppRasterSurface, TppRasterDevice)

 public:
  explicit TppRasterSurface(TComponent* aOwner);
  ~TppRasterSurface() override;

  // The surface's pixels per inch: 0, the default, for the screen's.
  // Set before NewPage.
  Integer GetPixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(Integer aValue) { pixelsPerInch_ = aValue > 0 ? aValue : 0; }
  // Where the page's top-left corner lies on the bitmap (pixels; 0, 0
  // unless set).
  TPoint GetOrigin() const { return origin_; }
  void SetOrigin(const TPoint& aValue) { origin_ = aValue; }
  // A new bitmap reaching from the origin over a page aWidth x aHeight
  // microns (in the surface's pixels, truncated), filled with aColor.
  // EInvalidGraphic for a page too large for a bitmap.
  void NewPage(Integer aWidth, Integer aHeight, TColor aColor);

  // Sets the command's device rectangle, then draws the standard kinds;
  // False for other kinds, which draw themselves.
  bool RenderCommand(TppDrawCommand* aCommand) override;
  // The command's rectangle on the page (the surface's pixels).
  TRect CalcDrawCommandBounds(const TppDrawCommand* aCommand) const override;
  // The command's border around aRect.
  void DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) override;

  TBitmap* GetBitmap() const { return bitmap_.get(); }
  TCanvas* GetCanvas() const override;

 private:
  TppRasterRenderer Renderer() const;
  // Microns as the surface's pixels: the screen's unit conversion, or
  // rounded at the resolution set.
  Integer Pixels(Integer aMMThousandths) const;

  std::unique_ptr<TBitmap> bitmap_;
  TPoint origin_{0, 0};
  Integer pixelsPerInch_ = 0;
};

// The command drawn on a page filled with aBackground that reaches
// ppRasterizeMargin past the command's right and bottom edges: the command's
// rectangle of that page, as a 24-bit bitmap (empty for a command of no width
// or height). The page has the resolution the command asks for
// (GetPicturePixelsPerInch) up to aMaxPixelsPerInch, and the screen's when it
// asks for none or for less; at a finer resolution only the command's part
// of the page is drawn. The command's device rectangle is left as it was.
std::unique_ptr<TBitmap> ppRasterizeDrawCommand(TppDrawCommand* aCommand, TColor aBackground,
                                                Integer aMaxPixelsPerInch = 0);

// A quarter inch in microns.
inline constexpr Integer ppRasterizeMargin = 6350;

// Serves every draw command that has no renderer of its own.
class TppPDFRendererGeneric : public TppPDFRenderer {
 public:
  TppPDFRendererGeneric();
  ~TppPDFRendererGeneric() override;

  static TClass DrawCommandClass();
  // Rasterises the command and renders it as a new image.
  void Render() override;

  // The images made so far (the next one's number).
  Integer ImageCount() const { return imageCount_; }

 private:
  Integer imageCount_ = 0;
  std::unique_ptr<TppPDFRendererImage> imageRenderer_;
};
