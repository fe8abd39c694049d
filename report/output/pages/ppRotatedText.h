#pragma once
// Rotated text: the geometry of a text written at an angle inside a
// component's box - its measured size, the bounding box of the turned text,
// the start point from which it must be written to land in the box with its
// alignment, how an auto-sized box and that point move when the size changes
// - and the writing itself.
//
// Angles are whole degrees, counter-clockwise. Lengths are thousandths of a
// millimetre unless said otherwise. Alignment is 0 left, 1 right, 2 centre
// (any other value counts as left). Round goes to the nearest integer, ties
// to even; cos, sin and tan are taken to three decimals.
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pages/ppDrwCmd.h"  // TppDrawText, TppRotatedFont

class TppBorder;

// The text turned in its box: one computation's values.
struct TppRotatedBox {
  Extended BoxWidth = 0;    // the box, or the bounding box (plus the border) when auto-sized
  Extended BoxHeight = 0;
  Extended BaselineLength = 0;
  Extended TextHeight = 0;
  Integer BoundingWidth = 0;  // the turned text's extent
  Integer BoundingHeight = 0;
  Extended HeightCos = 0;  // text height x cos, text height x sin
  Extended HeightSin = 0;
  Extended P = 0;  // the baseline's horizontal and vertical projections
  Extended Q = 0;
  Extended RatioX = 0;  // |P| / baseline length, |Q| / baseline length
  Extended RatioY = 0;
};

class TppRotatedText {
 public:
  // The alignment of a draw text's TextAlignment (full justification as left).
  static Integer AlignmentOf(TppTextAlignment aTextAlignment);

  // Quadrants: 1 for 0 < angle <= 90, 2 up to 180, 3 up to 270, 4 for every
  // other angle; aZeroAsFirst counts 0 as quadrant 1 (the start point does).
  static Integer Quadrant(Integer aAngle, bool aZeroAsFirst = false);
  // Round(v / 0.001) x 0.001.
  static Extended RoundTo3(Extended aValue);

  // aFont turned by aAngle (ppCreateRotatedFont): height -Round(size x
  // aFont's pixels per inch / 72), so a screen font gives screen sizes.
  static TppRotatedFont CreateRotatedFont(TFont* aFont, Integer aAngle);

  // The unturned width and height of aText in aFont turned by aAngle,
  // measured on aCanvas (a bitmap's when nullptr) and taken as screen pixels.
  static TSize MeasureText(TCanvas* aCanvas, const std::string& aText, Integer aAlignment, Integer aAngle,
                           TFont* aFont);

  // The turned box of a text of aTextWidth x aTextHeight in a box of
  // aBoxWidth x aBoxHeight. aBorder may be nullptr.
  static TppRotatedBox CalcRotatedBox(Integer aTextWidth, Integer aTextHeight, Integer aBoxWidth,
                                      Integer aBoxHeight, Integer aAngle, bool aAutoSize, const TppBorder* aBorder);
  // The start point, relative to the box's top left, for a measured text.
  static TPoint CalcOriginOfSize(Integer aTextWidth, Integer aTextHeight, const TppBorder* aBorder,
                                 Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                 Integer aBoxWidth);
  // The turned text's extent (as a rectangle from its left and top) for a
  // measured text.
  static TRect CalcBoundsOfSize(Integer aTextWidth, Integer aTextHeight, const TppBorder* aBorder,
                                Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                Integer aBoxWidth, Integer aLeft, Integer aTop);

  // The same, measuring aText in aFont on aCanvas (MeasureText).
  static TPoint CalcOrigin(TCanvas* aCanvas, const std::string& aText, const TppBorder* aBorder, Integer aAlignment,
                           bool aAutoSize, Integer aAngle, Integer aBoxHeight, Integer aBoxWidth, TFont* aFont);
  // Without aAutoSize the box itself at (aLeft, aTop).
  static TRect CalcBounds(TCanvas* aCanvas, const std::string& aText, const TppBorder* aBorder, Integer aAlignment,
                          bool aAutoSize, Integer aAngle, Integer aBoxHeight, Integer aBoxWidth, Integer aLeft,
                          Integer aTop, TFont* aFont);

  // A device rectangle at (aLeft, aTop) re-anchored from the old to the new
  // size (device pixels), keeping the corner the angle and alignment hold.
  static TRect CalcAutoSizeRect(Integer aAngle, Integer aAlignment, Integer aLeft, Integer aTop, Integer aOldWidth,
                                Integer aOldHeight, Integer aNewWidth, Integer aNewHeight);
  static TRect CalcAutoSizeRect(const TppDrawText* aDrawText, Integer aLeft, Integer aTop, Integer aOldWidth,
                                Integer aOldHeight, Integer aNewWidth, Integer aNewHeight);
  // The start point moved by a growth in height and width (device pixels).
  static TPoint ShiftOrigin(TPoint aOrigin, Integer aAngle, Integer aAlignment, Integer aHeightGrowth,
                            Integer aWidthGrowth);
  static TPoint ShiftOrigin(TPoint aOrigin, const TppDrawText* aDrawText, Integer aHeightGrowth,
                            Integer aWidthGrowth);

  // Writes aText at (aX, aY) in aFont turned by aAngle, clipped to aClip,
  // with a clear brush meanwhile (the text keeps the canvas font's colour);
  // the canvas's font and brush style are put back afterwards.
  static void DrawText(TCanvas* aCanvas, TFont* aFont, const std::string& aText, Integer aAngle, Integer aX,
                       Integer aY, const TRect& aClip);
};
