// Drawing primitives in colours that may be system colours (resolved when
// drawn) or clNone (nothing drawn), with the pixel rules the themes' formulas
// assume: rectangles exclude right and bottom, lines and polylines leave out
// their end pixel, polygon outlines include every vertex. Lines and polygons
// are rasterised here pixel by pixel and filled as runs, so they do not
// depend on a painter's antialiasing or line caps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "toolbar/themes/ppVexaUtils.h"

namespace {

Integer Resolved(TColor c) { return c < 0 ? GetSysColor(c & 0xFF) : c; }

// Collects pixels of one colour and fills them as horizontal runs.
class TPixelRuns {
 public:
  void Add(Integer x, Integer y) { pts_.push_back(TPoint{x, y}); }
  void Fill(TDC& dc, TColor c) {
    std::sort(pts_.begin(), pts_.end(),
              [](const TPoint& a, const TPoint& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    size_t i = 0;
    while (i < pts_.size()) {
      size_t j = i + 1;
      Integer right = pts_[i].X + 1;
      while (j < pts_.size() && pts_[j].Y == pts_[i].Y && pts_[j].X <= right) {
        right = std::max(right, pts_[j].X + 1);
        ++j;
      }
      dc.FillRect(TRect{pts_[i].X, pts_[i].Y, right, pts_[i].Y + 1}, c);
      i = j;
    }
    pts_.clear();
  }

 private:
  std::vector<TPoint> pts_;
};

// The pixels of a line from (x1, y1) towards (x2, y2), the end point left out.
void LinePixels(TPixelRuns& runs, Integer x1, Integer y1, Integer x2, Integer y2) {
  const Integer dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const Integer sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  if (dx >= dy) {
    Integer err = dx / 2;
    Integer y = y1;
    for (Integer x = x1; x != x2; x += sx) {
      runs.Add(x, y);
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    Integer err = dy / 2;
    Integer x = x1;
    for (Integer y = y1; y != y2; y += sy) {
      runs.Add(x, y);
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

// Replaces every pixel of the w x h area at (x, y) whose mask entry is set
// with colour c; the other pixels stay as they are.
void PaintMask(TDC& dc, Integer x, Integer y, Integer w, Integer h, const std::vector<bool>& mask, TColor c) {
  for (Integer row = 0; row < h; ++row) {
    Integer col = 0;
    while (col < w) {
      if (!mask[static_cast<size_t>(row * w + col)]) {
        ++col;
        continue;
      }
      Integer end = col;
      while (end < w && mask[static_cast<size_t>(row * w + end)]) ++end;
      dc.FillRect(TRect{x + col, y + row, x + end, y + row + 1}, c);
      col = end;
    }
  }
}

}  // namespace

std::unique_ptr<TPen> ppCreatePenEx(TColor c) {
  auto pen = std::make_unique<TPen>();
  if (c == clNone) {
    pen->SetStyle(psClear);
  } else {
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetColor(Resolved(c));
  }
  return pen;
}

std::unique_ptr<TBrush> ppCreateBrushEx(TColor c) {
  auto brush = std::make_unique<TBrush>();
  if (c == clNone) {
    brush->SetStyle(bsClear);
  } else {
    brush->SetColor(c);  // a system colour stays one and is looked up when drawn
    brush->SetStyle(bsSolid);
  }
  return brush;
}

bool ppFillRectColor(TDC& dc, const TRect& r, TColor c) {
  if (c == clNone) return false;
  dc.FillRect(r, Resolved(c));
  return true;
}

bool ppFrameRectColor(TDC& dc, TRect& r, TColor c, bool shrink) {
  const bool drew = c != clNone;
  if (drew && !IsRectEmpty(r)) {
    const TColor col = Resolved(c);
    dc.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1}, col);
    if (r.Height() > 1) dc.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, col);
    if (r.Height() > 2) {
      dc.FillRect(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, col);
      if (r.Width() > 1) dc.FillRect(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, col);
    }
  }
  if (shrink) InflateRect(r, -1, -1);
  return drew;
}

void ppLineColor(TDC& dc, Integer x1, Integer y1, Integer x2, Integer y2, TColor c) {
  if (c == clNone) return;
  TPixelRuns runs;
  LinePixels(runs, x1, y1, x2, y2);
  runs.Fill(dc, Resolved(c));
}

void ppPolylineColor(TDC& dc, const TPoint* points, Integer lastIndex, TColor c) {
  if (c == clNone || !points || lastIndex < 1) return;
  TPixelRuns runs;
  for (Integer i = 0; i < lastIndex; ++i)
    LinePixels(runs, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
  runs.Fill(dc, Resolved(c));
}

void ppPolygonColor(TDC& dc, const TPoint* points, Integer lastIndex, TColor fill, TColor outline) {
  if ((fill == clNone && outline == clNone) || !points || lastIndex < 0) return;
  const Integer n = lastIndex + 1;
  if (fill != clNone && n >= 3) {
    // Even-odd fill of the pixels whose top-left corner lies inside, edges
    // counted from their upper end (inclusive) to their lower end (exclusive).
    Integer top = points[0].Y, bottom = points[0].Y;
    for (Integer i = 1; i < n; ++i) {
      top = std::min(top, points[i].Y);
      bottom = std::max(bottom, points[i].Y);
    }
    TPixelRuns runs;
    std::vector<double> xs;
    for (Integer y = top; y < bottom; ++y) {
      xs.clear();
      for (Integer i = 0; i < n; ++i) {
        const TPoint a = points[i], b = points[(i + 1) % n];
        if (a.Y == b.Y) continue;
        const TPoint& lo = a.Y < b.Y ? a : b;
        const TPoint& hi = a.Y < b.Y ? b : a;
        if (y < lo.Y || y >= hi.Y) continue;
        xs.push_back(lo.X + static_cast<double>(y - lo.Y) * (hi.X - lo.X) / (hi.Y - lo.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const auto x0 = static_cast<Integer>(std::ceil(xs[k]));
        const auto x1 = static_cast<Integer>(std::ceil(xs[k + 1]));
        for (Integer x = x0; x < x1; ++x) runs.Add(x, y);
      }
    }
    runs.Fill(dc, Resolved(fill));
  }
  if (outline != clNone) {
    TPixelRuns runs;
    for (Integer i = 0; i < n; ++i) {
      const TPoint a = points[i], b = points[(i + 1) % n];
      if (a == b)
        runs.Add(a.X, a.Y);
      else
        LinePixels(runs, a.X, a.Y, b.X, b.Y);
    }
    runs.Fill(dc, Resolved(outline));
  }
}

void ppDrawArrow(TDC& dc, const TPoint (&points)[3], TColor c, TPoint offset) {
  const TPoint moved[3] = {{points[0].X + offset.X, points[0].Y + offset.Y},
                           {points[1].X + offset.X, points[1].Y + offset.Y},
                           {points[2].X + offset.X, points[2].Y + offset.Y}};
  ppPolygonColor(dc, moved, 2, c, c);
}

std::unique_ptr<TBrush> ppCreateDitherBrush(TColor c1, TColor c2) {
  auto brush = std::make_unique<TBrush>();
  std::unique_ptr<TBitmap> pattern = CreateCheckerboardBitmap(Resolved(c1), Resolved(c2));
  brush->SetBitmap(pattern.get());
  return brush;
}

void ppFillDithered(TDC& dc, const TRect& r, TColor c1, TColor c2) {
  std::unique_ptr<TBrush> brush = ppCreateDitherBrush(c1, c2);
  TBrush saved;
  saved.Assign(dc.GetBrush());
  dc.GetBrush()->Assign(brush.get());
  dc.FillRect(r);
  dc.GetBrush()->Assign(&saved);
}

void ppFrame3D(TDC& dc, TRect& r, TColor topLeft, TColor bottomRight, bool shrinkTopLeft) {
  --r.Right;
  --r.Bottom;
  const TPoint tl[3] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
  ppPolylineColor(dc, tl, 2, topLeft);
  const TPoint br[3] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}};
  ppPolylineColor(dc, br, 2, bottomRight);
  if (shrinkTopLeft) {
    ++r.Left;
    ++r.Top;
  } else {
    --r.Right;
    --r.Bottom;
  }
}

void ppPaintGlyphBits(TDC& dc, Integer x, Integer y, TColor c, Integer index, TCustomImageList* list) {
  if (c == clNone || !list || index < 0 || index >= list->GetCount()) return;
  const Integer w = list->GetWidth(), h = list->GetHeight();
  if (w <= 0 || h <= 0) return;
  // The image over white, read as black-and-white: every pixel that is not
  // white belongs to the glyph.
  TBitmap image;
  image.SetPixelFormat(pf32bit);
  image.SetSize(w, h);
  list->GetBitmap(index, &image);
  std::vector<bool> mask(static_cast<size_t>(w * h));
  for (Integer row = 0; row < h; ++row) {
    const auto* line = static_cast<const Cardinal*>(image.ScanLine(row));
    for (Integer col = 0; col < w; ++col)
      mask[static_cast<size_t>(row * w + col)] = (line[col] & 0xFFFFFFu) != 0xFFFFFFu;
  }
  PaintMask(dc, x, y, w, h, mask, Resolved(c));
}

void ppPaintGlyphBitsCentered(TDC& dc, const TRect& r, TCustomImageList* list, TColor c, Integer index) {
  if (!list) return;
  ppPaintGlyphBits(dc, (r.Left + r.Right - list->GetWidth() + 1) / 2,
                   (r.Top + r.Bottom - list->GetHeight() + 1) / 2, c, index, list);
}

void ppDrawPattern(TDC& dc, const TRect& r, Integer width, TColor c, const Word* bits, Integer height) {
  if (c == clNone || !bits) return;
  width = std::clamp(width, 0, 8);
  height = std::clamp(height, 0, 8);
  if (width == 0 || height == 0) return;
  std::vector<bool> mask(static_cast<size_t>(width * height));
  for (Integer row = 0; row < height; ++row) {
    const Integer byte = bits[row] & 0xFF;  // the row's first byte in memory
    for (Integer col = 0; col < width; ++col)
      mask[static_cast<size_t>(row * width + col)] = (byte & (0x80 >> col)) != 0;
  }
  PaintMask(dc, (r.Left + r.Right - width + 1) / 2, (r.Top + r.Bottom - height + 1) / 2, width, height, mask,
            Resolved(c));
}
