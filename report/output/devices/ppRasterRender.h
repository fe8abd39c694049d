#pragma once
// TppRasterRenderer: draws the standard draw-command kinds (text, rotated
// text, shape, line, image and their borders) on a canvas in device pixels.
// The printer device and the screen device both draw through it; what
// differs between them is only how thousandths of a millimetre, screen
// pixels and point weights become device pixels, which TppRasterScale holds:
// the printer converts at its own resolution, the screen converts to screen
// pixels at 100 % and multiplies by its zoom.
//
// Each command's device rectangle (GetDrawRect) must be set before it is
// drawn; auto-sized texts write back the rectangle they took.
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/model/types/ppTypes.h"

class TppBorder;
class TppDrawCommand;
class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppDrawText;
struct TppTextJustification;

struct TppRasterScale {
  // The unit of a device pixel at 100 % (utPrinterPixels or utScreenPixels)
  // and the printer object that gives utPrinterPixels its resolution.
  TppUnitType Units = utPrinterPixels;
  TObject* Printer = nullptr;
  // The device resolution, for weights in points.
  TPoint PixelsPerInch{96, 96};
  // The zoom on top of the unit (1 on the printer).
  double HScale = 1.0;
  double VScale = 1.0;
  // Font heights follow VScale and font names go through the device
  // substitutions (the screen's bitmap has no resolution of its own). A
  // font so scaled is whole pixels high and advances its glyphs by whole
  // pixels, so an auto-sized text can come out wider than on paper at the
  // zoom and run into the text the page places after it: its lines are
  // drawn no wider than on paper (see DrawnLineWidth).
  bool ScaleFonts = false;
  // A memo's font and leading shrink until its lines fit its box, and lines
  // that still do not fit are left out (the screen, whose zoom changes the
  // font's proportions to the box).
  bool FitMemos = false;
  // A text keeps the font height, line height and width it was drawn with
  // (the screen, whose texts are highlighted later at the same scale).
  bool RecordTextMetrics = false;
};

class TppRasterRenderer {
 public:
  TppRasterRenderer(TCanvas* aCanvas, const TppRasterScale& aScale) : canvas_(aCanvas), scale_(aScale) {}

  // Thousandths of a millimetre in device pixels: truncated in the unit, then
  // multiplied by the zoom and rounded.
  Integer ToPixels(Integer aMMThousandths, bool aVertical) const;
  // The same without the zoom.
  Integer UnscaledPixels(Integer aMMThousandths, bool aVertical) const;
  // Screen pixels (a picture's natural size, a pen width) in device pixels.
  Integer ScreenToPixels(Integer aScreenPixels, bool aVertical) const;
  // Round(resolution * weight / 72 * zoom): a weight in points as a pixel
  // count (not limited below).
  Integer WeightToPixels(Single aWeight, bool aVertical) const;

  // The width a line of aText takes when drawn in aCanvas's font: on a
  // device that scales its fonts, for an auto-sized text (not a memo, not
  // fully justified, the line without tabs) no more than the line's width
  // on paper at the zoom; its glyphs are drawn closer together then.
  static Integer DrawnLineWidth(TCanvas* aCanvas, const TppDrawText* aText, const std::string& aLine,
                                const TppRasterScale& aScale);

  // Draws a command of a standard kind (text, shape, line, image) in its
  // device rectangle and answers True; False, drawing nothing, for any other
  // kind (or none). Lines on the right and bottom edges are moved one pixel
  // inside first, the edges themselves lying just outside the box (the
  // screen's rule); the line keeps that rectangle.
  bool DrawCommand(TppDrawCommand* aCommand);
  void DrawBorder(const TppBorder* aBorder, const TRect& aRect);
  void DrawLine(TppDrawLine* aLine);
  void DrawShape(TppDrawShape* aShape);
  // A command without a picture, or a picture that holds no image (one that
  // could not be decoded), draws as its empty frame: only the border.
  void DrawImage(TppDrawImage* aImage);
  void DrawText(TppDrawText* aText);

 private:
  // The steps of DrawPlainText, in their order.
  struct PlainTextJob;
  void DrawPlainText(TppDrawText* aText);
  void ConvertTabStops(PlainTextJob& aJob) const;
  void SelectTextFont(TFont* aWanted);
  void ReadTextBorder(PlainTextJob& aJob) const;
  void LayOutTextLines(PlainTextJob& aJob);
  void MeasureTextLines(PlainTextJob& aJob);
  void FitFrameToText(PlainTextJob& aJob);
  void DrawTextLines(const PlainTextJob& aJob);
  void AlignTextLine(const PlainTextJob& aJob, size_t aIndex, const std::string& aMarker, std::string& aLine,
                     Integer& aX, TppTextJustification& aJustification);
  void FinishPlainText(const PlainTextJob& aJob);
  void DrawRotatedText(TppDrawText* aText);
  // Shrinks the canvas font and aLeading until aLines fit aBox; answers the
  // line height in aLineHeight and the index of the last line to draw.
  Integer FitMemo(const std::vector<std::string>& aLines, const TRect& aBox, const std::vector<Integer>& aTabStops,
                  Integer& aLeading, Integer& aLineHeight);
  void PlaceImage(TppDrawImage* aImage, TGraphic* aGraphic, TRect& aPlaced);
  // Font height scaled by VScale (0 becomes -1) and name substituted, when
  // the scale asks for it.
  void ScaleFont(TFont* aFont, const TFont* aSource) const;
  // Whether the text's lines are drawn no wider than on paper.
  static bool FitsLinesToPaper(const TppDrawText* aText, const TppRasterScale& aScale);

  TCanvas* canvas_;
  TppRasterScale scale_;
};
