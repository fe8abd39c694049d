// Image effects on image-list images. Each reads the canvas area under the
// image into a 32-bit scratch bitmap, draws the image into a second one
// (over the key colour where it must tell covered pixels from uncovered
// ones), combines the two row by row and copies the result back.
#include <algorithm>
#include <optional>

#include "platform/io/Resources.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

Integer Resolved(TColor c) { return c < 0 ? GetSysColor(c & 0xFF) : c; }

// The key colour in pixel order (0xRRGGBB).
constexpr Cardinal kKeyPixel = ((static_cast<Cardinal>(ppImageKeyColor) & 0xFFu) << 16) |
                               (static_cast<Cardinal>(ppImageKeyColor) & 0xFF00u) |
                               ((static_cast<Cardinal>(ppImageKeyColor) >> 16) & 0xFFu);

Cardinal Red(Cardinal p) { return (p >> 16) & 0xFF; }
Cardinal Green(Cardinal p) { return (p >> 8) & 0xFF; }
Cardinal Blue(Cardinal p) { return p & 0xFF; }
Cardinal Pixel(Cardinal r, Cardinal g, Cardinal b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// A DC over the canvas: the canvas itself when it is one.
class TCanvasDC {
 public:
  explicit TCanvasDC(TCanvas& canvas) {
    dc_ = dynamic_cast<TDC*>(&canvas);
    if (!dc_) {
      own_.emplace(canvas);
      dc_ = &*own_;
    }
  }
  TDC& operator*() { return *dc_; }

 private:
  TDC* dc_ = nullptr;
  std::optional<TDC> own_;
};

// The part of the image that is drawn: the image's size cut to r.
struct TArea {
  Integer X = 0, Y = 0, W = 0, H = 0;
};

bool AreaOf(const TRect& r, TCustomImageList* list, Integer index, TArea& area) {
  if (!list || index < 0 || index >= list->GetCount()) return false;
  area.X = r.Left;
  area.Y = r.Top;
  area.W = std::min(list->GetWidth(), r.Width());
  area.H = std::min(list->GetHeight(), r.Height());
  return area.W > 0 && area.H > 0;
}

Cardinal* Row(TBitmap* b, Integer y) { return static_cast<Cardinal*>(b->ScanLine(y)); }

void Resize(TBitmap* b, const TArea& a) {
  if (b->GetPixelFormat() != pf32bit) b->SetPixelFormat(pf32bit);
  b->SetSize(a.W, a.H);
}

// Copies the canvas area into the bitmap.
void ReadScreen(TDC& dc, TBitmap* b, const TArea& a) {
  Resize(b, a);
  TDC bdc(*b);
  bdc.BitBlt(0, 0, a.W, a.H, &dc, a.X, a.Y, SRCCOPY);
}

// Copies the bitmap back onto the canvas area.
void WriteScreen(TDC& dc, TBitmap* b, const TArea& a) {
  b->NotifyChanged();
  TDC bdc(*b);
  dc.BitBlt(a.X, a.Y, a.W, a.H, &bdc, 0, 0, SRCCOPY);
}

// Draws the image into the bitmap; over `background` first unless it is clNone
// (then over what the bitmap holds).
void DrawImage(TBitmap* b, const TArea& a, TCustomImageList* list, Integer index, TColor background) {
  if (background != clNone) {
    Resize(b, a);
    TDC bdc(*b);
    bdc.FillRect(TRect{0, 0, a.W, a.H}, background);
  }
  list->Draw(b->GetCanvas(), 0, 0, index, true);
}

bool IsKey(Cardinal p) { return (p & 0xFFFFFFu) == kKeyPixel; }

// Paints colour c over the canvas wherever `covered` says, leaving the rest.
template <class Covered>
void PaintWhere(TDC& dc, const TArea& a, TColor c, Covered covered) {
  const Integer col = Resolved(c);
  for (Integer y = 0; y < a.H; ++y) {
    Integer x = 0;
    while (x < a.W) {
      if (!covered(x, y)) {
        ++x;
        continue;
      }
      Integer end = x;
      while (end < a.W && covered(end, y)) ++end;
      dc.FillRect(TRect{a.X + x, a.Y + y, a.X + end, a.Y + y + 1}, col);
      x = end;
    }
  }
}

}  // namespace

void ppDrawImageContrast(TCanvas& canvas, const TRect& r, TCustomImageList* list, bool dark, Integer index) {
  if (!dark) {
    if (list) list->Draw(&canvas, r.Left, r.Top, index, true);
    return;
  }
  TArea a;
  if (!AreaOf(r, list, index, a)) return;
  TCanvasDC dc(canvas);
  TBitmap* scr = ppScratch32a();
  TBitmap* img = ppScratch32b();
  ReadScreen(*dc, scr, a);
  DrawImage(img, a, list, index, ppImageKeyColor);
  for (Integer y = 0; y < a.H; ++y) {
    Cardinal* s = Row(scr, y);
    const Cardinal* m = Row(img, y);
    for (Integer x = 0; x < a.W; ++x) {
      const Cardinal p = m[x];
      if (IsKey(p)) continue;
      const Cardinal weight = 76 * Red(p) + 150 * Green(p) + 29 * Blue(p);
      Cardinal q = p;
      if (weight > 0xFD00)
        q = 0;
      else if (weight < 0x6400)
        q = 0xFFFFFF;
      auto up = [](Cardinal ch) { return std::min<Cardinal>(ch + 32, 255); };
      s[x] = Pixel(up(Red(q)), up(Green(q)), up(Blue(q)));
    }
  }
  WriteScreen(*dc, scr, a);
}

void ppDrawImageTranslucent(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer alpha,
                            Integer index) {
  TArea a;
  if (!AreaOf(r, list, index, a)) return;
  TCanvasDC dc(canvas);
  TBitmap* scr = ppScratch32a();
  TBitmap* img = ppScratch32b();
  ReadScreen(*dc, scr, a);
  ReadScreen(*dc, img, a);
  DrawImage(img, a, list, index, clNone);
  const Cardinal wa = static_cast<Cardinal>(alpha), ws = 255u - static_cast<Cardinal>(alpha);
  for (Integer y = 0; y < a.H; ++y) {
    Cardinal* s = Row(scr, y);
    const Cardinal* m = Row(img, y);
    for (Integer x = 0; x < a.W; ++x) {
      if ((m[x] & 0xFFFFFFu) == (s[x] & 0xFFFFFFu)) continue;
      auto mix = [&](Cardinal i, Cardinal b) { return ((i * wa + b * ws) >> 8) & 0xFF; };
      s[x] = Pixel(mix(Red(m[x]), Red(s[x])), mix(Green(m[x]), Green(s[x])), mix(Blue(m[x]), Blue(s[x])));
    }
  }
  WriteScreen(*dc, scr, a);
}

void ppDrawImageTinted(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer alpha, TColor c,
                       Integer index) {
  TArea a;
  if (!AreaOf(r, list, index, a)) return;
  TCanvasDC dc(canvas);
  TBitmap* scr = ppScratch32a();
  TBitmap* img = ppScratch32b();
  ReadScreen(*dc, scr, a);
  DrawImage(img, a, list, index, ppImageKeyColor);
  const Cardinal tint = ppSwapRB(static_cast<Cardinal>(Resolved(c)));
  const Cardinal wa = static_cast<Cardinal>(alpha), wc = 255u - static_cast<Cardinal>(alpha);
  for (Integer y = 0; y < a.H; ++y) {
    Cardinal* s = Row(scr, y);
    const Cardinal* m = Row(img, y);
    for (Integer x = 0; x < a.W; ++x) {
      if (IsKey(m[x])) continue;
      auto mix = [&](Cardinal i, Cardinal t) { return ((i * wa + t * wc) >> 8) & 0xFF; };
      s[x] = Pixel(mix(Red(m[x]), Red(tint)), mix(Green(m[x]), Green(tint)), mix(Blue(m[x]), Blue(tint)));
    }
  }
  WriteScreen(*dc, scr, a);
}

void ppDrawImageShadow(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer kind, Integer index) {
  TArea a;
  if (!AreaOf(r, list, index, a)) return;
  static constexpr Cardinal kDiv[3] = {3, 8, 20}, kOff[3] = {170, 224, 243};
  const size_t k = static_cast<size_t>(std::clamp(kind, 0, 2));
  TCanvasDC dc(canvas);
  TBitmap* scr = ppScratch32a();
  TBitmap* img = ppScratch32b();
  ReadScreen(*dc, scr, a);
  ReadScreen(*dc, img, a);
  DrawImage(img, a, list, index, clNone);
  for (Integer y = 0; y < a.H; ++y) {
    Cardinal* s = Row(scr, y);
    const Cardinal* m = Row(img, y);
    for (Integer x = 0; x < a.W; ++x) {
      if ((m[x] & 0xFFFFFFu) == (s[x] & 0xFFFFFFu)) continue;
      // Red and blue weights are the other way round than in the contrast effect.
      const Cardinal f = ((29 * Red(m[x]) + 150 * Green(m[x]) + 76 * Blue(m[x])) >> 8) / kDiv[k] + kOff[k];
      s[x] = Pixel((Red(s[x]) * f) >> 8, (Green(s[x]) * f) >> 8, (Blue(s[x]) * f) >> 8);
    }
  }
  WriteScreen(*dc, scr, a);
}

void ppDrawImageThreshold(TCanvas& canvas, const TRect& r, TCustomImageList* list, TColor c, Integer index) {
  TArea a;
  if (c == clNone || !AreaOf(r, list, index, a)) return;
  TCanvasDC dc(canvas);
  TBitmap* img = ppScratch32b();
  DrawImage(img, a, list, index, clWhite);
  // Dark pixels (and black ones) take the colour; light ones and the white
  // background leave the canvas alone.
  PaintWhere(*dc, a, c, [&](Integer x, Integer y) {
    const Cardinal p = Row(img, y)[x] & 0xFFFFFFu;
    if (p == 0) return true;
    return 76 * Red(p) + 150 * Green(p) + 29 * Blue(p) < 46081;
  });
}

void ppDrawImageSilhouette(TCanvas& canvas, const TRect& r, TCustomImageList* list, TColor c, Integer index) {
  TArea a;
  if (c == clNone || !AreaOf(r, list, index, a)) return;
  TCanvasDC dc(canvas);
  TBitmap* img = ppScratch32b();
  DrawImage(img, a, list, index, ppImageKeyColor);
  PaintWhere(*dc, a, c, [&](Integer x, Integer y) { return !IsKey(Row(img, y)[x]); });
}

std::unique_ptr<TImageList> ppCreateGlyphList(const char* resourceName) {
  auto list = std::make_unique<TImageList>(nullptr);
  list->SetWidth(16);
  if (!FindResource(resourceName, "BMP")) return list;
  TResourceStream stream(resourceName, "BMP");
  TBitmap strip;
  strip.LoadFromStream(stream);
  // The images are as high as the strip.
  list->SetHeight(strip.GetHeight());
  list->AddStripMasked(&strip, clWhite);
  return list;
}
