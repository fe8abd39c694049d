// Device context 3-D edges and frame controls, drawn pixel by pixel in the
// system colours so that their look is exact on every surface.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/window/DC.h"
#include "platform/internal/DCPrivate.h"

namespace {

// Rectangles of solid colour (logical coordinates), drawn in one go in order.
class Strokes {
 public:
  void Fill(const TRect& r, TColor c) {
    if (r.Right > r.Left && r.Bottom > r.Top && c != clNone)
      items_.emplace_back(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(c));
  }
  void Pixel(Integer x, Integer y, TColor c) { Fill(Rect(x, y, x + 1, y + 1), c); }
  void Draw(TDC& dc) {
    if (items_.empty()) return;
    std::vector<std::pair<QRect, QColor>> items = std::move(items_);
    items_.clear();
    CanvasPaint(dc, [items](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      for (const auto& [r, c] : items) p.fillRect(r, c);
    });
  }

 private:
  std::vector<std::pair<QRect, QColor>> items_;
};

// One border of an edge: the top-left colour on the top and left sides,
// then the bottom-right colour on the bottom and right sides (which so
// owns the top-right and bottom-left corners).
void Border(Strokes& s, const TRect& r, Cardinal sides, TColor topLeft, TColor bottomRight) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (sides & BF_TOP) s.Fill(Rect(r.Left, r.Top, r.Right, r.Top + 1), topLeft);
  if (sides & BF_LEFT) s.Fill(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), topLeft);
  if (sides & BF_BOTTOM) s.Fill(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), bottomRight);
  if (sides & BF_RIGHT) s.Fill(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), bottomRight);
}

void Shrink(TRect& r, Cardinal sides) {
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

// The edge into a batch; answers the rectangle inside it.
TRect EdgeInto(Strokes& s, TRect r, Cardinal edge, Cardinal flags) {
  const Cardinal sides = flags & BF_RECT;
  const bool soft = flags & BF_SOFT;
  const Cardinal outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (flags & (BF_MONO | BF_FLAT)) {
    const bool mono = flags & BF_MONO;
    if (outer) {
      const TColor c = mono ? clWindowFrame : clBtnShadow;
      Border(s, r, sides, c, c);
      Shrink(r, sides);
    }
    if (inner) {
      const TColor c = mono ? clWindow : clBtnFace;
      Border(s, r, sides, c, c);
      Shrink(r, sides);
    }
  } else {
    if (outer) {
      if (outer & BDR_RAISEDOUTER) Border(s, r, sides, soft ? clBtnHighlight : cl3DLight, cl3DDkShadow);
      else Border(s, r, sides, soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight);
      Shrink(r, sides);
    }
    if (inner) {
      if (inner & BDR_RAISEDINNER) Border(s, r, sides, soft ? cl3DLight : clBtnHighlight, clBtnShadow);
      else Border(s, r, sides, soft ? clBtnShadow : cl3DDkShadow, cl3DLight);
      Shrink(r, sides);
    }
  }
  if (flags & BF_MIDDLE) s.Fill(r, (flags & BF_MONO) ? clWindow : clBtnFace);
  return r;
}

TRect Normal(const TRect& r) {
  return Rect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
              std::max(r.Top, r.Bottom));
}

// ---- glyphs -------------------------------------------------------------------------------
// Each glyph is drawn centred in a box, in one colour, moved by (dx, dy).

enum class Dir { Up, Down, Left, Right };

// A filled triangle of n rows pointing in a direction: widths 1, 3, 5 ...
// (pointing up or down) or heights (pointing left or right).
void Triangle(Strokes& s, const TRect& box, Dir dir, Integer n, TColor c) {
  const bool vertical = dir == Dir::Up || dir == Dir::Down;
  const Integer across = 2 * n - 1;
  const Integer w = vertical ? across : n, h = vertical ? n : across;
  const Integer x0 = box.Left + (box.Width() - w) / 2, y0 = box.Top + (box.Height() - h) / 2;
  for (Integer i = 0; i < n; ++i) {
    // Row i counted from the tip.
    const Integer len = 2 * i + 1, off = n - 1 - i;
    switch (dir) {
      case Dir::Up: s.Fill(Rect(x0 + off, y0 + i, x0 + off + len, y0 + i + 1), c); break;
      case Dir::Down: s.Fill(Rect(x0 + off, y0 + n - 1 - i, x0 + off + len, y0 + n - i), c); break;
      case Dir::Left: s.Fill(Rect(x0 + i, y0 + off, x0 + i + 1, y0 + off + len), c); break;
      case Dir::Right: s.Fill(Rect(x0 + n - 1 - i, y0 + off, x0 + n - i, y0 + off + len), c); break;
    }
  }
}

// A check mark 7 pixels wide, three pixels thick.
void CheckMark(Strokes& s, const TRect& box, TColor c) {
  static const Integer tops[7] = {2, 3, 4, 3, 2, 1, 0};
  const Integer x0 = box.Left + (box.Width() - 7) / 2, y0 = box.Top + (box.Height() - 7) / 2;
  for (Integer i = 0; i < 7; ++i) s.Fill(Rect(x0 + i, y0 + tops[i], x0 + i + 1, y0 + tops[i] + 3), c);
}

// A disc of the given diameter.
void Disc(Strokes& s, const TRect& box, Integer d, TColor c) {
  const double cx = box.Left + box.Width() / 2.0, cy = box.Top + box.Height() / 2.0, r = d / 2.0;
  for (Integer y = box.Top; y < box.Bottom; ++y)
    for (Integer x = box.Left; x < box.Right; ++x) {
      const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
      if (ex * ex + ey * ey <= r * r) s.Pixel(x, y, c);
    }
}

// The caption-button glyphs, n pixels across.
void CaptionGlyph(Strokes& s, const TRect& box, Cardinal which, TColor c) {
  const Integer n = std::max<Integer>(4, std::min(box.Width(), box.Height()) - 4);
  const Integer x0 = box.Left + (box.Width() - n) / 2, y0 = box.Top + (box.Height() - n) / 2;
  switch (which) {
    case DFCS_CAPTIONCLOSE:
      if (n < 6) {
        // Too small for strokes two pixels wide: one-pixel diagonals.
        for (Integer i = 0; i < n; ++i) {
          s.Fill(Rect(x0 + i, y0 + i, x0 + i + 1, y0 + i + 1), c);
          s.Fill(Rect(x0 + n - 1 - i, y0 + i, x0 + n - i, y0 + i + 1), c);
        }
        break;
      }
      for (Integer i = 0; i < n - 1; ++i) {
        s.Fill(Rect(x0 + i, y0 + i, x0 + i + 2, y0 + i + 1), c);
        s.Fill(Rect(x0 + n - 2 - i, y0 + i, x0 + n - i, y0 + i + 1), c);
      }
      break;
    case DFCS_CAPTIONMIN: s.Fill(Rect(x0 + 1, y0 + n - 2, x0 + n - 1, y0 + n), c); break;
    case DFCS_CAPTIONMAX:
      s.Fill(Rect(x0, y0, x0 + n, y0 + 2), c);
      s.Fill(Rect(x0, y0, x0 + 1, y0 + n), c);
      s.Fill(Rect(x0 + n - 1, y0, x0 + n, y0 + n), c);
      s.Fill(Rect(x0, y0 + n - 1, x0 + n, y0 + n), c);
      break;
    case DFCS_CAPTIONRESTORE: {
      const Integer m = n * 2 / 3;
      for (const Integer off : {n - m, Integer{0}}) {
        const Integer bx = x0 + off, by = y0 + (n - m) - off;
        s.Fill(Rect(bx, by, bx + m, by + 2), c);
        s.Fill(Rect(bx, by, bx + 1, by + m), c);
        s.Fill(Rect(bx + m - 1, by, bx + m, by + m), c);
        s.Fill(Rect(bx, by + m - 1, bx + m, by + m), c);
      }
      break;
    }
    case DFCS_CAPTIONHELP: {
      // A question mark: hook, stem and dot.
      const Integer cx = x0 + n / 2;
      s.Fill(Rect(cx - 2, y0, cx + 2, y0 + 1), c);
      s.Fill(Rect(cx - 3, y0 + 1, cx - 1, y0 + 2), c);
      s.Fill(Rect(cx + 1, y0 + 1, cx + 3, y0 + 3), c);
      s.Fill(Rect(cx, y0 + 3, cx + 2, y0 + 4), c);
      s.Fill(Rect(cx - 1, y0 + 4, cx + 1, y0 + n - 3), c);
      s.Fill(Rect(cx - 1, y0 + n - 2, cx + 1, y0 + n), c);
      break;
    }
    default: break;
  }
}

// A glyph in its colour, or embossed (highlight moved by (1,1), then
// shadow) for an inactive control.
template <class F>
void GlyphLook(Strokes& s, const TRect& box, bool inactive, TColor c, F draw) {
  if (inactive) {
    TRect moved = box;
    OffsetRect(moved, 1, 1);
    draw(s, moved, clBtnHighlight);
    draw(s, box, clBtnShadow);
  } else {
    draw(s, box, c);
  }
}

// The face of a push button (caption and scroll buttons); answers the glyph box.
TRect ButtonFace(Strokes& s, const TRect& r, Cardinal state) {
  const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
  TRect in = r;
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    in = EdgeInto(s, r, BDR_OUTER, BF_RECT | BF_MIDDLE | ((state & DFCS_MONO) ? BF_MONO : BF_FLAT));
  } else if (pushed) {
    in = EdgeInto(s, r, BDR_SUNKENOUTER, BF_RECT);
    Border(s, in, BF_RECT, clBtnShadow, clBtnFace);
    Shrink(in, BF_RECT);
    s.Fill(in, clBtnFace);
  } else {
    in = EdgeInto(s, r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  if (pushed) OffsetRect(in, 1, 1);
  return in;
}

}  // namespace

bool TDC::DrawEdge(TRect& r, Cardinal edge, Cardinal flags) {
  Strokes s;
  const TRect inside = EdgeInto(s, Normal(r), edge, flags);
  s.Draw(*this);
  if (flags & BF_ADJUST) r = inside;
  return true;
}

bool TDC::DrawFrameControl(const TRect& rect, Cardinal kind, Cardinal state) {
  const TRect r = Normal(rect);
  const bool inactive = state & DFCS_INACTIVE;
  Strokes s;
  switch (kind) {
    case DFC_MENU: {
      // Black glyph on white, to be used as a mask.
      s.Fill(r, clWhite);
      const Integer side = std::min(r.Width(), r.Height());
      switch (state & 0xFF) {
        case DFCS_MENUARROW: Triangle(s, r, Dir::Right, std::max<Integer>(1, (side + 1) / 3), clBlack); break;
        case DFCS_MENUARROWRIGHT: Triangle(s, r, Dir::Left, std::max<Integer>(1, (side + 1) / 3), clBlack); break;
        case DFCS_MENUCHECK: CheckMark(s, r, clBlack); break;
        case DFCS_MENUBULLET: Disc(s, r, std::max<Integer>(2, side / 3 + 1), clBlack); break;
        default: return false;
      }
      break;
    }
    case DFC_CAPTION: {
      const Cardinal which = state & 0xFF;
      if (which > DFCS_CAPTIONHELP) return false;
      const TRect box = ButtonFace(s, r, state);
      GlyphLook(s, box, inactive, clBtnText,
                [which](Strokes& st, const TRect& b, TColor c) { CaptionGlyph(st, b, which, c); });
      break;
    }
    case DFC_SCROLL: {
      const Cardinal which = state & 0xFF;
      if (which > DFCS_SCROLLRIGHT) return false;
      const Dir dir = which == DFCS_SCROLLUP ? Dir::Up
                      : which == DFCS_SCROLLDOWN ? Dir::Down
                      : which == DFCS_SCROLLLEFT ? Dir::Left
                                                 : Dir::Right;
      const TRect box = ButtonFace(s, r, state);
      const Integer n = std::max<Integer>(1, std::min(box.Width(), box.Height()) / 3);
      GlyphLook(s, box, inactive, clBtnText,
                [dir, n](Strokes& st, const TRect& b, TColor c) { Triangle(st, b, dir, n, c); });
      break;
    }
    case DFC_BUTTON: {
      const bool checked = state & DFCS_CHECKED;
      const bool pushed = state & DFCS_PUSHED;
      const bool mixed = (state & DFCS_BUTTON3STATE) && checked;
      const Integer side = std::min(r.Width(), r.Height());
      const TRect box = Bounds(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2, side, side);
      const TColor face = (pushed || inactive) ? clBtnFace : clWindow;
      const TColor mark = inactive ? clGrayText : mixed ? clBtnShadow : clBtnText;
      if ((state & 0xFF & ~DFCS_BUTTON3STATE) == DFCS_BUTTONRADIO) {
        // Two rings (shadow and dark shadow above-left, highlight and light
        // below-right), the face inside and a dot when checked.
        const double c = side / 2.0, rad = side / 2.0;
        for (Integer y = 0; y < side; ++y)
          for (Integer x = 0; x < side; ++x) {
            const double ex = x + 0.5 - c, ey = y + 0.5 - c, d = std::sqrt(ex * ex + ey * ey);
            if (d > rad) continue;
            const bool upperLeft = ex + ey < 0;
            TColor col = face;
            if (d > rad - 1) col = upperLeft ? clBtnShadow : clBtnHighlight;
            else if (d > rad - 2) col = upperLeft ? cl3DDkShadow : cl3DLight;
            s.Pixel(box.Left + x, box.Top + y, col);
          }
        if (checked) Disc(s, box, std::max<Integer>(2, side / 3), mark);
      } else {
        const TRect in =
            EdgeInto(s, box, (state & DFCS_FLAT) ? BDR_OUTER : EDGE_SUNKEN,
                     BF_RECT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        s.Fill(in, face);
        if (checked) CheckMark(s, in, mark);
      }
      break;
    }
    default: return false;
  }
  s.Draw(*this);
  return true;
}
