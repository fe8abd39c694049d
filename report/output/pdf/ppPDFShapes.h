#pragma once
// Lines, shapes and borders as PDF page-content operators.
//
// Geometry arrives in microns measured down from the page's top; PDF user
// space is in points measured up from the bottom. For a box at Left, Top,
// Width, Height and a page PH points high: x0 = pts(Left), x1 = x0 +
// pts(Width), y0 = PH - pts(Top + Height), y1 = y0 + pts(Height). Lines and
// shapes are written without "q"/"Q", so their width, dash and colours stay
// set for the operators that follow; a border saves and restores the state.
#include <string>

#include "platform/graphics/Graphics.h"
#include "report/output/pdf/ppPDFRenderer.h"

class TStream;
class TppDrawCommand;

// The dash operator line of a pen style: psSolid "[] 0 d", psDash
// "[ 10 4 ] 0 d", psDot "[ 2 2 ] 0 d", psDashDot "[ 8 3 2 3 ] 0 d",
// psDashDotDot "[ 8 3 2 2 2 3 ] 0 d"; psClear and psInsideFrame "" (the
// caller still writes the line end, so an empty line stands in its place).
std::string ppPDFPenStyleToDash(TPenStyle aStyle);

// Draws aCommand's border (whatever its Visible says; callers check it)
// around the box given by aLeft, aHeight, aWidth and aBottom (= Top + Height)
// in microns on a page aPageHeight points high. Two adjacent sides get
// projecting square caps and segments inset by half the weight; otherwise
// each side spans the box with butt caps. Sides in the order left, top,
// right, bottom.
void ppPDFDrawBorder(TStream& aStream, const TppDrawCommand* aCommand, double aLeft, double aHeight,
                     double aWidth, double aBottom, double aPageHeight);

// TppDrawLine: a single or double line at one edge of the command's box,
// Weight points thick, inside the box.
class TppPDFRendererLine : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass();
  void Render() override;
};

// TppDrawShape: rectangle (also for a square), rounded rectangle (also for a
// round square) or ellipse (a circle made round) over the command's box.
class TppPDFRendererShape : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass();
  void Render() override;

 private:
  void RenderRectangle(TPen* aPen, const std::string& aStroke, const std::string& aFill, const std::string& aEnd);
  void RenderRoundRect(TPen* aPen, const std::string& aStroke, const std::string& aFill, const std::string& aEnd);
  void RenderEllipse(TPen* aPen, const std::string& aStroke, const std::string& aFill, const std::string& aEnd,
                     bool aCircle);
  // Width, dash, stroke and fill colour lines.
  void WriteStyle(double aLineWidth, TPenStyle aStyle, const std::string& aStroke, const std::string& aFill);
};
