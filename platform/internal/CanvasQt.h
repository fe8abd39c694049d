#pragma once
// Platform-internal (only platform .cpp files include it): TCanvas over Qt.
//
// A canvas draws through a target. Each drawing operation becomes one
// closure over a QPainter that captures everything it needs (colours, font,
// glyph positions, pixels), so a target can run it at once (a bitmap, an
// image, a widget or printer being painted) or keep it and run it later (a
// metafile being recorded, replayed under a scaling transform).
//
//   - MakeDeviceTarget(device): a painter is opened on the device for each
//     operation (images; not for widgets or printers, which must be painted
//     through one active painter).
//   - MakePainterTarget(painter): operations go to a painter the caller has
//     begun and keeps active, e.g. in a widget's paint event or across the
//     pages of a printer job. The caller detaches the canvas
//     (SetCanvasTarget(canvas, nullptr)) before it ends the painter.
//
// SetCanvasTarget also sets the canvas font's PixelsPerInch to the target's
// vertical resolution keeping the point size, so a canvas over a 600 dpi
// printer selects its fonts at 600 dpi.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"

// What GetDeviceCaps answers for a target.
struct TDeviceCaps {
  Integer DpiX = 96;
  Integer DpiY = 96;
  Integer Width = 0;   // HORZRES: the drawable width in pixels
  Integer Height = 0;  // VERTRES
  Integer BitsPixel = 32;
  bool Printer = false;
  Integer PhysicalWidth = 0;    // the whole paper, printers only
  Integer PhysicalHeight = 0;
  Integer PhysicalOffsetX = 0;  // the unprintable margin at the left/top
  Integer PhysicalOffsetY = 0;
};

class TCanvasTarget {
 public:
  virtual ~TCanvasTarget() = default;
  // Runs `op` with a painter on the target, in device pixels.
  virtual void Paint(const std::function<void(QPainter&)>& op) = 0;
  virtual TDeviceCaps Caps() const = 0;
  // The target's pixels where it keeps them (images), else a null image.
  virtual QImage Pixels() const { return QImage(); }
};

std::shared_ptr<TCanvasTarget> MakeDeviceTarget(QPaintDevice* device);
// `caps` overrides what the painter's device reports (printers fill in the
// paper's physical size and offsets).
std::shared_ptr<TCanvasTarget> MakePainterTarget(QPainter* painter,
                                                 const std::optional<TDeviceCaps>& caps = std::nullopt);
// Binds the canvas to a target (nullptr: none; the canvas then raises
// "Canvas does not allow drawing" until CreateHandle binds one).
void SetCanvasTarget(TCanvas& canvas, std::shared_ptr<TCanvasTarget> target);
TCanvasTarget* GetCanvasTarget(const TCanvas& canvas);
TDeviceCaps DeviceCapsOf(const QPaintDevice* device);

// Runs one drawing operation on the canvas: makes sure it has a target,
// applies the clip rectangle, tells OnChanging/OnChange. `op` must capture
// by value whatever it uses.
void CanvasPaint(TCanvas& canvas, std::function<void(QPainter&)> op);
// The canvas target's pixels (see TCanvasTarget::Pixels).
QImage CanvasPixels(TCanvas& canvas);

// Colours: system colours resolved through the table; clNone is transparent.
QColor ToQColor(TColor color);
TColor FromQRgb(QRgb rgb);
// The QFont a TFont selects: its face (substituted as set up by
// EnsureGuiSystem), weight, slant, and its Height as the pixel size of the
// em (negative Height) or of the cell (positive Height). No kerning and no
// ligatures, as GDI draws text.
QFont ToQFont(const TFont& font);

// A line of text laid out the GDI way: glyphs placed at whole-pixel
// advances from x = 0 on the baseline y = 0.
struct TTextLine {
  std::vector<QGlyphRun> Runs;
  Integer Width = 0;
  // The x position where each character (UTF-16 unit) starts, plus the end.
  std::vector<Integer> CharX;
};
struct TFontMetricsQt {
  Integer Ascent = 0;
  Integer Descent = 0;
  Integer EmHeight = 0;
  Integer ExternalLeading = 0;
  Integer AveCharWidth = 0;
  Integer MaxCharWidth = 0;
  double UnderlinePos = 0;  // below the baseline
  double LineThickness = 1;
};
TTextLine LayoutTextLine(const QFont& font, const QString& text);
TFontMetricsQt FontMetricsOf(const QFont& font);

// How a font's lines are drawn: colour, cell height, and where its underline
// and strike-out lie (one place for every text path: straight, turned, and
// device-context text).
struct TTextStyle {
  QColor color;
  bool underline = false;
  bool strikeOut = false;
  Integer ascent = 0;
  Integer height = 0;
  Integer underlineY = 0;  // below the baseline, kept inside the descent
  Integer lineThickness = 1;
  Integer strikeY = 0;  // above the baseline
};
TTextStyle TextStyleOf(const TFont& font, const TFontMetricsQt& m, const QFont& qf);
// The painter settings text is drawn with (hinted, not smoothed shapes).
void PrepareText(QPainter& p);
// Draws a laid-out line whose cell's top-left is (x, y), with its underline
// and strike-out.
void DrawTextLine(QPainter& p, Integer x, Integer y, const TTextLine& line, const TTextStyle& st);

// Bitmap pixels for drawing: the bitmap's image as is (any QImage format),
// and replacing a bitmap's pixels by an image (converted to the bitmap's
// pixel format unless `adoptFormat`, which takes the image's format as the
// bitmap's: RGB32 -> pf32bit, BGR888 -> pf24bit, Indexed8 -> pf8bit, Mono ->
// pf1bit).
QImage BitmapImage(const TBitmap& bitmap);
void SetBitmapImage(TBitmap& bitmap, QImage image, bool adoptFormat);
// Draws `image` into `target` with a raster operation (CopyMode). On devices
// without raster operations (printers, PDF) the common ones are approximated:
// SRCAND draws the image with its white parts left out, SRCPAINT with its
// black parts left out; the others copy.
void DrawImageRop(QPainter& painter, const QRect& target, const QImage& image, TCopyMode rop,
                  const QColor& brushColor = QColor(Qt::black));
