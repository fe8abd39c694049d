// Rotated text: measuring in a turned font, the turned box, the start point,
// auto-size growth and writing.
#include "report/output/pages/ppRotatedText.h"

#include <cmath>
#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/AngledText.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"

namespace {

// Long double precision, to match the Extended arithmetic that turns degrees into radians.
constexpr Extended kPi = 3.141592653589793238462643383279502884L;

Integer RoundInt(Extended aValue) { return static_cast<Integer>(Round(aValue)); }

// Puts the canvas's font back as it was when the guard was made.
class TFontKeeper {
 public:
  explicit TFontKeeper(TCanvas* aCanvas) : canvas_(aCanvas) {
    // The copy takes the canvas font's pixels per inch before the assignment, so both this Assign
    // and the one in the destructor work between fonts of the same resolution.
    saved_.SetPixelsPerInch(aCanvas->GetFont()->GetPixelsPerInch());
    saved_.Assign(aCanvas->GetFont());
  }
  ~TFontKeeper() { canvas_->GetFont()->Assign(&saved_); }
  TFontKeeper(const TFontKeeper&) = delete;
  TFontKeeper& operator=(const TFontKeeper&) = delete;

 private:
  TCanvas* canvas_;
  TFont saved_;
};

// Makes the canvas's font the turned font (the colour stays the canvas's).
void SelectRotatedFont(TCanvas* aCanvas, const TppRotatedFont& aFont) {
  TFont* f = aCanvas->GetFont();
  f->SetName(aFont.FaceName);
  f->SetHeight(aFont.Height);
  TFontStyles style;
  if (aFont.Weight >= 700) style.Include(fsBold);
  if (aFont.Italic) style.Include(fsItalic);
  if (aFont.Underline) style.Include(fsUnderline);
  if (aFont.StrikeOut) style.Include(fsStrikeOut);
  f->SetStyle(style);
  f->SetCharset(aFont.CharSet);
  f->SetPitch(fpDefault);
}

// The corner an auto-sized box keeps while it grows by (aGrowX, aGrowY).
TPoint AnchoredTopLeft(Integer aAngle, Integer aAlignment, Integer aLeft, Integer aTop, Integer aGrowX,
                       Integer aGrowY) {
  // Centred boxes grow evenly about their middle at every angle. The integer division drops the
  // fraction, so a growth of 5 moves the corner by 2.
  if (aAlignment == 2) return TPoint{aLeft - aGrowX / 2, aTop - aGrowY / 2};
  const bool right = aAlignment == 1;
  switch (TppRotatedText::Quadrant(aAngle)) {
    case 1:
      return right ? TPoint{aLeft - aGrowX, aTop} : TPoint{aLeft, aTop - aGrowY};
    case 2:
      return right ? TPoint{aLeft, aTop} : TPoint{aLeft - aGrowX, aTop - aGrowY};
    case 3:
      return right ? TPoint{aLeft, aTop - aGrowY} : TPoint{aLeft - aGrowX, aTop};
    default:
      return right ? TPoint{aLeft - aGrowX, aTop - aGrowY} : TPoint{aLeft, aTop};
  }
}

}  // namespace

Integer TppRotatedText::AlignmentOf(TppTextAlignment aTextAlignment) {
  switch (aTextAlignment) {
    case taRightJustified:
      return 1;
    case taCentered:
      return 2;
    default:
      return 0;
  }
}

// Each quadrant includes its upper bound, so 90 is in 1 and 180 in 2. The angle is not reduced to
// a full turn: -45 and 315 both fall through to 4, as does 0 unless aZeroAsFirst is set.
Integer TppRotatedText::Quadrant(Integer aAngle, bool aZeroAsFirst) {
  if ((aZeroAsFirst ? 0 <= aAngle : 0 < aAngle) && aAngle <= 90) return 1;
  if (90 < aAngle && aAngle <= 180) return 2;
  if (180 < aAngle && aAngle <= 270) return 3;
  return 4;
}

// Rounding makes the near-zero cosine of 90 degrees exactly 0, which the comparisons with 0 in
// CalcRotatedBox depend on.
Extended TppRotatedText::RoundTo3(Extended aValue) {
  const Extended factor = 0.001L;
  return static_cast<Extended>(Round(aValue / factor)) * factor;
}

TppRotatedFont TppRotatedText::CreateRotatedFont(TFont* aFont, Integer aAngle) {
  return ppCreateRotatedFont(aFont, aAngle);
}

TSize TppRotatedText::MeasureText(TCanvas* aCanvas, const std::string& aText, Integer aAlignment, Integer aAngle,
                                  TFont* aFont) {
  // Declared at function level so that the substitute canvas outlives the font guard that refers
  // to it.
  std::unique_ptr<TBitmap> bitmap;
  if (!aCanvas) {
    bitmap = std::make_unique<TBitmap>();
    aCanvas = bitmap->GetCanvas();
  }
  const TppRotatedFont rotated = CreateRotatedFont(aFont, aAngle);
  TRect r{0, 0, 0, 0};
  {
    TFontKeeper keep(aCanvas);
    SelectRotatedFont(aCanvas, rotated);
    const Cardinal align = aAlignment == 1 ? DT_RIGHT : aAlignment == 2 ? DT_CENTER : DT_LEFT;
    // DT_CALCRECT makes the call fill r with the text's extent instead of drawing. Without a
    // word-break flag the empty starting rectangle does not cause wrapping, and DT_NOPREFIX makes
    // an ampersand count as an ordinary character.
    aCanvas->DrawText(aText, r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | align);
  }
  return TSize{ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(r.Width())),
               ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(r.Height()))};
}

TppRotatedBox TppRotatedText::CalcRotatedBox(Integer aTextWidth, Integer aTextHeight, Integer aBoxWidth,
                                             Integer aBoxHeight, Integer aAngle, bool aAutoSize,
                                             const TppBorder* aBorder) {
  TppRotatedBox b;
  const Extended radians = static_cast<Extended>(aAngle) * kPi / 180;
  const Extended c = RoundTo3(std::cos(radians));
  const Extended s = RoundTo3(std::sin(radians));
  // Both horizontal and vertical text give t = 0, the latter to avoid an unbounded tangent. The
  // branches below therefore look at s or c to tell the two apart before dividing by t.
  const Extended t = c == 0 ? 0 : RoundTo3(std::tan(radians));
  const Extended W = aTextWidth;
  const Extended H = aTextHeight;
  const Extended BW = aBoxWidth;
  const Extended BH = aBoxHeight;

  b.TextHeight = H;
  b.HeightCos = c * H;
  b.HeightSin = H * s;
  const Extended hc = std::fabs(b.HeightCos);
  const Extended hs = std::fabs(b.HeightSin);
  Extended p = 0;
  Extended q = 0;
  // An auto-sized box follows the text. With a 1000 x 200 text at 30 degrees, p is 866 and q is
  // 500; the height adds 100 across and 173.2 down, so the bounding box becomes 966 x 673.
  if (aAutoSize) {
    b.BaselineLength = W;
    p = c * W;
    q = s * W;
  } else {
    // The baseline is fitted to the box.
    if (BH < BW) {
      q = BH - hc;
      if (t != 0) {
        p = q / t;
      } else if (s != 0) {
        p = 0;
      } else {
        p = BW;
        q = 0;
      }
      // If the height-fitted baseline is too wide, the width decides instead. In a 600 x 500 box
      // the 766.5 above does not fit, so p = 550 and q = 317.35. Rounding before comparing keeps a
      // fraction below half a unit from triggering the refit.
      if (BW < Round(std::fabs(p) + hs)) {
        p = BW - hs;
        q = t * p;
      }
    } else {
      // A tall or square box is fitted by width first, and by height only if that overflows.
      // Vertical text has no horizontal projection, so it takes the whole box height at once.
      if (c != 0) {
        p = BW - hs;
        q = t * p;
      } else {
        p = 0;
        q = BH;
      }
      if (BH < Round(hc + std::fabs(q))) {
        q = BH - hc;
        p = t != 0 ? q / t : 0;
      }
    }
    b.BaselineLength = static_cast<Extended>(Round(std::sqrt(p * p + q * q)));
  }
  // In a fitted box the signs of p and q depend on the tangent and not on the quadrant, so the
  // extents here and CalcOriginOfSize use absolute values and leave direction to Quadrant.
  b.P = p;
  b.Q = q;
  b.BoundingWidth = RoundInt(std::fabs(p) + hs);
  b.BoundingHeight = RoundInt(hc + std::fabs(q));
  b.BoxWidth = BW;
  b.BoxHeight = BH;
  if (aAutoSize) {
    b.BoxWidth = b.BoundingWidth;
    b.BoxHeight = b.BoundingHeight;
    // A visible border adds its weight on both sides: weight 10 turns 966 x 673 into 986 x 693.
    // BoundingWidth and BoundingHeight stay without it.
    if (aBorder && aBorder->GetVisible()) {
      b.BoxWidth += 2 * static_cast<Extended>(aBorder->GetmmWeight());
      b.BoxHeight += 2 * static_cast<Extended>(aBorder->GetmmWeight());
    }
  }
  // Keeps the divisor below from being zero for an empty auto-sized text. At angle 0 without a
  // border the box width is 0 as well, and the ratios then keep their default of 0.
  if (b.BaselineLength == 0) b.BaselineLength = b.BoxWidth;
  // A text with no extent in a box with none has no direction to speak of.
  if (b.BaselineLength != 0) {
    b.RatioX = std::fabs(p) / b.BaselineLength;
    b.RatioY = std::fabs(q) / b.BaselineLength;
  }
  return b;
}

// The start point is the corner where the unturned text has its top left, so each quadrant first
// leaves room for the turned text height (C down, S across). Right alignment then moves along the
// baseline by the unused length, P - U and Q - V, and centring by half of it. An auto-sized
// baseline is as long as the text, so nothing is left to move.
TPoint TppRotatedText::CalcOriginOfSize(Integer aTextWidth, Integer aTextHeight, const TppBorder* aBorder,
                                        Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                        Integer aBoxWidth) {
  const TppRotatedBox b =
      CalcRotatedBox(aTextWidth, aTextHeight, aBoxWidth, aBoxHeight, aAngle, aAutoSize, aBorder);
  const Integer X0 = aAutoSize ? aBoxWidth - b.BoundingWidth : 0;
  const Integer Y0 = aAutoSize ? aBoxHeight - b.BoundingHeight : 0;
  const Extended W = aTextWidth;
  const Integer P = RoundInt(std::fabs(b.P));
  const Integer Q = RoundInt(std::fabs(b.Q));
  const Integer C = RoundInt(std::fabs(b.HeightCos));
  const Integer S = RoundInt(std::fabs(b.HeightSin));
  const Integer U = RoundInt(W * b.RatioX);
  const Integer V = RoundInt(W * b.RatioY);
  const Integer P2 = RoundInt(std::fabs(b.P) / 2);
  const Integer Q2 = RoundInt(std::fabs(b.Q) / 2);
  const Integer U2 = RoundInt(W * b.RatioX / 2);
  const Integer V2 = RoundInt(W * b.RatioY / 2);
  const Integer Bx = RoundInt(b.BoxWidth);
  const Integer By = RoundInt(b.BoxHeight);
  const bool right = aAlignment == 1;
  const bool centre = aAlignment == 2;
  // Counting 0 as quadrant 1 puts level text at the bottom of a fixed box: a text 200 high in a
  // box 500 high starts at y = 300.
  switch (Quadrant(aAngle, true)) {
    case 1:
      // For a 600 x 100 text at 30 degrees in a fixed 1000 x 500 box, P = 716, Q = 413, U = 520, V
      // = 300 and C = 87. Left alignment starts at (0, 413), right at (196, 300) and centred at
      // (98, 356).
      if (right) return TPoint{X0 + P - U, By + Y0 + V - Q - C};
      if (centre) return TPoint{X0 + P2 - U2, By + Y0 + V2 - Q2 - C};
      return TPoint{X0, By + Y0 - C};
    case 2:
      if (right) return TPoint{Bx + X0 - S + U - P, By + Y0 + V - Q};
      if (centre) return TPoint{Bx + X0 - S + U2 - P2, By + Y0 + V2 - Q2};
      return TPoint{Bx + X0 - S, By + Y0};
    case 3:
      if (right) return TPoint{Bx + X0 + U - P, Y0 + C + Q - V};
      if (centre) return TPoint{Bx + X0 + U2 - P2, Y0 + C + Q2 - V2};
      return TPoint{Bx + X0, Y0 + C};
    default:
      if (right) return TPoint{X0 + S + P - U, Y0 + Q - V};
      if (centre) return TPoint{X0 + S + P2 - U2, Y0 + Q2 - V2};
      return TPoint{X0 + S, Y0};
  }
}

TRect TppRotatedText::CalcBoundsOfSize(Integer aTextWidth, Integer aTextHeight, const TppBorder* aBorder,
                                       Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                       Integer aBoxWidth, Integer aLeft, Integer aTop) {
  if (!aAutoSize) return Bounds(aLeft, aTop, aBoxWidth, aBoxHeight);
  const TppRotatedBox b =
      CalcRotatedBox(aTextWidth, aTextHeight, aBoxWidth, aBoxHeight, aAngle, aAutoSize, aBorder);
  // The growth is the bounding size less the old box size, without the border, so the result
  // encloses only the turned text.
  const TPoint at = AnchoredTopLeft(aAngle, aAlignment, aLeft, aTop, b.BoundingWidth - aBoxWidth,
                                    b.BoundingHeight - aBoxHeight);
  return Bounds(at.X, at.Y, b.BoundingWidth, b.BoundingHeight);
}

TPoint TppRotatedText::CalcOrigin(TCanvas* aCanvas, const std::string& aText, const TppBorder* aBorder,
                                  Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                  Integer aBoxWidth, TFont* aFont) {
  const TSize size = MeasureText(aCanvas, aText, aAlignment, aAngle, aFont);
  return CalcOriginOfSize(size.cx, size.cy, aBorder, aAlignment, aAutoSize, aAngle, aBoxHeight, aBoxWidth);
}

TRect TppRotatedText::CalcBounds(TCanvas* aCanvas, const std::string& aText, const TppBorder* aBorder,
                                 Integer aAlignment, bool aAutoSize, Integer aAngle, Integer aBoxHeight,
                                 Integer aBoxWidth, Integer aLeft, Integer aTop, TFont* aFont) {
  // A fixed box needs no measuring, so the canvas and font are not touched on this path.
  if (!aAutoSize) return Bounds(aLeft, aTop, aBoxWidth, aBoxHeight);
  const TSize size = MeasureText(aCanvas, aText, aAlignment, aAngle, aFont);
  return CalcBoundsOfSize(size.cx, size.cy, aBorder, aAlignment, aAutoSize, aAngle, aBoxHeight, aBoxWidth, aLeft,
                          aTop);
}

TRect TppRotatedText::CalcAutoSizeRect(Integer aAngle, Integer aAlignment, Integer aLeft, Integer aTop,
                                       Integer aOldWidth, Integer aOldHeight, Integer aNewWidth,
                                       Integer aNewHeight) {
  // At 45 degrees, left-aligned, a 40 x 20 rectangle at (10, 50) growing to 60 x 30 moves to (10,
  // 40), which leaves its bottom at 70.
  const TPoint at =
      AnchoredTopLeft(aAngle, aAlignment, aLeft, aTop, aNewWidth - aOldWidth, aNewHeight - aOldHeight);
  return Bounds(at.X, at.Y, aNewWidth, aNewHeight);
}

TRect TppRotatedText::CalcAutoSizeRect(const TppDrawText* aDrawText, Integer aLeft, Integer aTop,
                                       Integer aOldWidth, Integer aOldHeight, Integer aNewWidth,
                                       Integer aNewHeight) {
  return CalcAutoSizeRect(aDrawText->GetAngle(), AlignmentOf(aDrawText->GetTextAlignment()), aLeft, aTop,
                          aOldWidth, aOldHeight, aNewWidth, aNewHeight);
}

TPoint TppRotatedText::ShiftOrigin(TPoint aOrigin, Integer aAngle, Integer aAlignment, Integer aHeightGrowth,
                                   Integer aWidthGrowth) {
  // Left and right alignment take the full growth and only centring halves it. The division is in
  // floating point and ties round to even, so 5 gives 2 and 7 gives 4.
  const Extended d = aAlignment == 2 ? 2 : 1;
  const Integer dx = RoundInt(aWidthGrowth / d);
  const Integer dy = RoundInt(aHeightGrowth / d);
  switch (Quadrant(aAngle)) {
    case 1:
      return TPoint{aOrigin.X - dx, aOrigin.Y + dy};
    case 2:
      return TPoint{aOrigin.X + dx, aOrigin.Y + dy};
    case 3:
      return TPoint{aOrigin.X + dx, aOrigin.Y - dy};
    default:
      return TPoint{aOrigin.X - dx, aOrigin.Y - dy};
  }
}

TPoint TppRotatedText::ShiftOrigin(TPoint aOrigin, const TppDrawText* aDrawText, Integer aHeightGrowth,
                                   Integer aWidthGrowth) {
  return ShiftOrigin(aOrigin, aDrawText->GetAngle(), AlignmentOf(aDrawText->GetTextAlignment()), aHeightGrowth,
                     aWidthGrowth);
}

void TppRotatedText::DrawText(TCanvas* aCanvas, TFont* aFont, const std::string& aText, Integer aAngle, Integer aX,
                              Integer aY, const TRect& aClip) {
  // The turned font is worked out before the canvas changes, so the result is right even if aFont
  // is the canvas's own font.
  const TppRotatedFont rotated = CreateRotatedFont(aFont, aAngle);
  TBrush* brush = aCanvas->GetBrush();
  const TBrushStyle brushStyle = brush->GetStyle();
  // Both guards also run if writing throws; the font is put back first, then the brush style.
  ScopeExit restoreBrush([brush, brushStyle] { brush->SetStyle(brushStyle); });
  brush->SetStyle(bsClear);
  TFontKeeper keep(aCanvas);
  SelectRotatedFont(aCanvas, rotated);
  TextRectAngled(*aCanvas, aClip, aX, aY, aText, rotated.Escapement);
}
