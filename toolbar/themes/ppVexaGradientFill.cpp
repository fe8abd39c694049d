// Stepped two-colour gradients.
#include "toolbar/themes/ppVexaGradientFill.h"

namespace {

TColor Resolved(TColor c) { return ColorToRGB(c); }

Integer Channel(TColor c, int shift) { return (c >> shift) & 0xFF; }

}  // namespace

void ppFillRectGradient(TDC& dc, const TRect& r, TColor startColor, TColor endColor, bool vertical) {
  const Integer n = vertical ? r.Bottom - r.Top : r.Right - r.Left;
  // n measures only the gradient's direction, so both sides are tested to stop an inverted cross
  // side.
  if (n < 1 || r.Right <= r.Left || r.Bottom <= r.Top) return;
  const TColor a = Resolved(startColor), b = Resolved(endColor);
  for (Integer k = 1; k <= n; ++k) {
    TColor c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const Integer s = Channel(a, shift), e = Channel(b, shift);
      // The division truncates toward zero, for falling channels too: 200 to 0 over 3 lines gives
      // 134, 67, 0. Each result lies between s and e, so it never spills into the neighbouring
      // channel's bits.
      c |= (s + (e - s) * k / n) << shift;
    }
    const TRect line = vertical ? TRect{r.Left, r.Top + k - 1, r.Right, r.Top + k}
                                : TRect{r.Left + k - 1, r.Top, r.Left + k, r.Bottom};
    dc.FillRect(line, c);
  }
}
