/*
 * Turns boxes given in microns into PDF path operators: the box's edges are converted to points
 * and flipped vertically, then width, dash and colour are written, then the path, then a painting
 * operator. The order matters, since PDF allows no state change between the start of a path and
 * its painting. The shape renderer settles the colours and the painting operator once and passes
 * them to one of three path builders. The border is a free function given its own box, so that a
 * text renderer can pass the one it measured.
 */
#include "report/output/pdf/ppPDFShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {

std::string Num(double aValue) { return TppPDFUtils::FormatNumber(aValue); }

std::string Point(double aX, double aY) { return Num(aX) + " " + Num(aY); }

double Pts(double aMicrons) { return TppPDFUtils::MicronsToPoints(aMicrons); }

// A pen's width (screen pixels) in points.
double PenWidthInPoints(const TPen* aPen) {
  return TppPDFUtils::PixelsToPoints(aPen->GetWidth(), ScreenPixelsPerInch());
}

}  // namespace

std::string ppPDFPenStyleToDash(TPenStyle aStyle) {
  switch (aStyle) {
    case psSolid:
      return "[] 0 d";
    case psDash:
      return "[ 10 4 ] 0 d";
    case psDot:
      return "[ 2 2 ] 0 d";
    case psDashDot:
      return "[ 8 3 2 3 ] 0 d";
    case psDashDotDot:
      return "[ 8 3 2 2 2 3 ] 0 d";
    case psClear:
    case psInsideFrame:
      break;
  }
  // An empty result sets no pattern, so the dash already in force goes on applying.
  return "";
}

void ppPDFDrawBorder(TStream& aStream, const TppDrawCommand* aCommand, double aLeft, double aHeight,
                     double aWidth, double aBottom, double aPageHeight) {
  const TppBorder* border = aCommand->GetBorder();
  // A clear border style draws nothing on paper; no dash pattern stands for
  // it, so it is left out here too rather than stroked solid.
  if (!border || border->GetStyle() == psClear) return;
  const double w = border->GetWeight();
  const double r = w / 2;
  const double x0 = Pts(aLeft);
  const double x1 = x0 + Pts(aWidth);
  // PDF counts upwards, so the lower edge is the page height less the distance down to it: on a
  // page 792 points high, a bottom at 25400 microns (one inch, 72 points) gives y0 = 720.
  const double y0 = aPageHeight - Pts(aBottom);
  const double y1 = y0 + Pts(aHeight);
  const TppBorderPositionSet sides = border->GetBorderPositions();

  std::string text;
  const auto line = [&text](const std::string& aLine) { text += aLine + ppPDFLineEnd; };
  line("q");
  // The name is looked up in the page's resources, which must list a graphics state called GS1.
  line("/GS1 gs");
  line(Num(w) + " w");
  line(ppPDFPenStyleToDash(border->GetStyle()));
  line(TppPDFUtils::ColorToPDF(border->GetColor()) + " RG");

  // Two sides meeting at a corner: square caps close the corner, and every
  // segment is inset by half the weight so that the caps stay in the box.
  const TppBorderPositionSet leftRight{bpLeft, bpRight};
  const TppBorderPositionSet topBottom{bpTop, bpBottom};
  int count = 0;
  for (TppBorderPositionType side : {bpLeft, bpTop, bpRight, bpBottom}) count += sides.Contains(side) ? 1 : 0;
  // Three or four sides always share a corner; two do unless they are left and right or top and
  // bottom. One side alone never does.
  const bool adjacent = count > 1 && !(sides == leftRight) && !(sides == topBottom);
  // With weight 2, r and s are 1: the left side runs from y0 + 1 to y1 - 1, and its caps add 1 at
  // each end, so the ink reaches the box's edges exactly.
  const double s = adjacent ? r : 0;
  if (adjacent) line("2 J");

  const auto segment = [&line](double aX0, double aY0, double aX1, double aY1) {
    line(Point(aX0, aY0) + " m");
    line(Point(aX1, aY1) + " l");
  };
  if (sides.Contains(bpLeft)) segment(x0 + r, y0 + s, x0 + r, y1 - s);
  if (sides.Contains(bpTop)) segment(x0 + s, y1 - r, x1 - s, y1 - r);
  if (sides.Contains(bpRight)) segment(x1 - r, y1 - s, x1 - r, y0 + s);
  if (sides.Contains(bpBottom)) segment(x1 - s, y0 + r, x0 + s, y0 + r);
  line("S");
  line("Q");
  TppPDFUtils::WriteText(aStream, text);
}

// ---- TppPDFRendererLine ---------------------------------------------------------------------

TClass TppPDFRendererLine::DrawCommandClass() { return TppDrawLine::StaticClass(); }

void TppPDFRendererLine::Render() {
  auto* command = static_cast<TppDrawLine*>(GetDrawCommand());
  const double ph = GetPageHeight();
  const double w = command->GetWeight();
  const double h = w / 2;
  const double x0 = Pts(command->GetLeft());
  const double x1 = x0 + Pts(command->GetWidth());
  const double y0 = ph - Pts(static_cast<double>(command->GetTop()) + command->GetHeight());
  const double y1 = y0 + Pts(command->GetHeight());
  TPen* pen = command->GetPen();
  // A line with a clear pen is invisible on paper (see the border).
  if (pen->GetStyle() == psClear) return;

  WriteLine(Num(w) + " w");
  WriteLine(ppPDFPenStyleToDash(pen->GetStyle()));
  WriteLine(TppPDFUtils::ColorToPDF(pen->GetColor()) + " RG");

  // One segment at aOffset from the line's edge (inwards).
  const auto segment = [&](double aOffset) {
    switch (command->GetLinePosition()) {
      case lpTop:
        WriteLine(Point(x0, y1 - aOffset) + " m");
        WriteLine(Point(x1, y1 - aOffset) + " l");
        break;
      case lpBottom:
        WriteLine(Point(x0, y0 + aOffset) + " m");
        WriteLine(Point(x1, y0 + aOffset) + " l");
        break;
      case lpLeft:
        WriteLine(Point(x0 + aOffset, y0) + " m");
        WriteLine(Point(x0 + aOffset, y1) + " l");
        break;
      case lpRight:
        WriteLine(Point(x1 - aOffset, y0) + " m");
        WriteLine(Point(x1 - aOffset, y1) + " l");
        break;
    }
  };
  // A stroke spreads half its width to both sides of its path, so the centre goes half the weight
  // inside the edge: weight 2 puts it at 1 and covers 0 to 2.
  segment(h);
  // The second centre leaves a gap as wide as the line: weight 2 gives 2 * 2 + 1 = 5, covering 4
  // to 6, so a double line takes three weights of the box.
  if (command->GetLineStyle() == lsDouble) segment(2 * w + h);
  WriteLine("S");
}

// ---- TppPDFRendererShape --------------------------------------------------------------------

TClass TppPDFRendererShape::DrawCommandClass() { return TppDrawShape::StaticClass(); }

void TppPDFRendererShape::Render() {
  auto* command = static_cast<TppDrawShape*>(GetDrawCommand());
  TPen* pen = command->GetPen();
  TBrush* brush = command->GetBrush();
  // A clear pen outlines in the brush's colour; a clear brush only strokes;
  // both clear paint nothing (the path is only ended), as on paper.
  const std::string fill = TppPDFUtils::ColorToPDF(brush->GetColor());
  const bool clearPen = pen->GetStyle() == psClear;
  const std::string stroke = clearPen ? fill : TppPDFUtils::ColorToPDF(pen->GetColor());
  // B fills and strokes, S only strokes and n drops the path unpainted. The fill colour is still
  // written for a clear brush, but S does not use it.
  const std::string end = brush->GetStyle() != bsClear ? "B" : clearPen ? "n" : "S";
  switch (command->GetShapeType()) {
    case stRectangle:
    case stSquare:
      RenderRectangle(pen, stroke, fill, end);
      break;
    case stRoundRect:
    case stRoundSquare:
      RenderRoundRect(pen, stroke, fill, end);
      break;
    case stEllipse:
    case stCircle:
      RenderEllipse(pen, stroke, fill, end, command->GetShapeType() == stCircle);
      break;
  }
}

void TppPDFRendererShape::WriteStyle(double aLineWidth, TPenStyle aStyle, const std::string& aStroke,
                                     const std::string& aFill) {
  WriteLine(Num(aLineWidth) + " w");
  WriteLine(ppPDFPenStyleToDash(aStyle));
  WriteLine(aStroke + " RG");
  WriteLine(aFill + " rg");
}

void TppPDFRendererShape::RenderRectangle(TPen* aPen, const std::string& aStroke, const std::string& aFill,
                                          const std::string& aEnd) {
  const TppDrawCommand* command = GetDrawCommand();
  const double width = Pts(command->GetWidth());
  const double height = Pts(command->GetHeight());
  const double x0 = Pts(command->GetLeft());
  const double y0 = GetPageHeight() - Pts(static_cast<double>(command->GetTop()) + command->GetHeight());
  // Width 0 asks PDF for the thinnest line the device can draw, so with a clear pen the fill
  // barely grows past the box.
  WriteStyle(aPen->GetStyle() == psClear ? 0 : PenWidthInPoints(aPen), aPen->GetStyle(), aStroke, aFill);
  // The operator takes the lower left corner and the size, and closes the path itself. The stroke
  // is centred on the box's edge, so half the pen's width falls outside it, unlike lines and
  // borders.
  WriteLine(Point(x0, y0) + " " + Point(width, height) + " re");
  WriteLine(aEnd);
}

void TppPDFRendererShape::RenderRoundRect(TPen* aPen, const std::string& aStroke, const std::string& aFill,
                                          const std::string& aEnd) {
  const TppDrawCommand* command = GetDrawCommand();
  const double width = Pts(command->GetWidth());
  const double height = Pts(command->GetHeight());
  const double x0 = Pts(command->GetLeft());
  const double x1 = x0 + width;
  const double y0 = GetPageHeight() - Pts(static_cast<double>(command->GetTop()) + command->GetHeight());
  const double y1 = y0 + height;
  // The corners take an eighth of the shorter side: a box of 80 by 40 points gets k = 5.
  const double k = std::min(width, height) / 8;
  WriteStyle(PenWidthInPoints(aPen), aPen->GetStyle(), aStroke, aFill);
  WriteLine(Point(x0 + k, y0) + " m");
  WriteLine(Point(x1 - k, y0) + " l");
  // The v operator uses the current point as the first control point and the box's corner as the
  // second, which pulls the curve towards that corner. The path runs anticlockwise, and the last
  // curve ends where the first line began.
  WriteLine(Point(x1, y0) + " " + Point(x1, y0 + k) + " v");
  WriteLine(Point(x1, y1 - k) + " l");
  WriteLine(Point(x1, y1) + " " + Point(x1 - k, y1) + " v");
  WriteLine(Point(x0 + k, y1) + " l");
  WriteLine(Point(x0, y1) + " " + Point(x0, y1 - k) + " v");
  WriteLine(Point(x0, y0 + k) + " l");
  WriteLine(Point(x0, y0) + " " + Point(x0 + k, y0) + " v");
  WriteLine(aEnd);
}

void TppPDFRendererShape::RenderEllipse(TPen* aPen, const std::string& aStroke, const std::string& aFill,
                                        const std::string& aEnd, bool aCircle) {
  const TppDrawCommand* command = GetDrawCommand();
  const double width = Pts(command->GetWidth());
  const double height = Pts(command->GetHeight());
  const double cx = Pts(command->GetLeft()) + width / 2;
  const double cy = GetPageHeight() - Pts(command->GetTop()) - height / 2;
  double rx = width / 2;
  double ry = height / 2;
  // The centre stays in the middle of the box: 100 by 60 points gives a circle of radius 30 with
  // 20 points free on the left and right.
  if (aCircle) rx = ry = std::min(width, height) / 2;
  // Four cubic quarter arcs; the control points sit 4/3 tan(pi/8) of the
  // radius from the axis points.
  const double kx = TppPDFUtils::RoundTo(std::tan(std::numbers::pi / 8) * rx * 4 / 3, -2);
  // The factor comes to about 0.5523, so a radius of 30 puts the control points about 16.57 from
  // the axis points.
  const double ky = TppPDFUtils::RoundTo(std::tan(std::numbers::pi / 8) * ry * 4 / 3, -2);
  WriteStyle(PenWidthInPoints(aPen), aPen->GetStyle(), aStroke, aFill);
  WriteLine(Point(cx, cy - ry) + " m");
  WriteLine(Point(cx + kx, cy - ry) + " " + Point(cx + rx, cy - ky) + " " + Point(cx + rx, cy) + " c");
  WriteLine(Point(cx + rx, cy + ky) + " " + Point(cx + kx, cy + ry) + " " + Point(cx, cy + ry) + " c");
  WriteLine(Point(cx - kx, cy + ry) + " " + Point(cx - rx, cy + ky) + " " + Point(cx - rx, cy) + " c");
  WriteLine(Point(cx - rx, cy - ky) + " " + Point(cx - kx, cy - ry) + " " + Point(cx, cy - ry) + " c");
  WriteLine(aEnd);
}
