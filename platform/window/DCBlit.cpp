// Device context fills and raster operations. Raster operations read the
// destination's pixels, compute the ternary operation bit by bit for every
// pixel, and write the result back through the DC's clip, so XOR and
// inversion are exact on every surface that keeps pixels.
#include <QPainter>
#include <algorithm>

#include "platform/internal/DCQt.h"
#include "platform/window/DC.h"
#include "platform/internal/DCPrivate.h"

// Fills areas and combines pixels by ternary raster operations. PatBlt, BitBlt and StretchBlt turn
// logical rectangles into device ones, then ApplyRop reads the destination if needed, combines it
// with brush and source words and writes the block back through the canvas. A source is first
// converted to the destination's kind of colour, so ApplyRop sees only 24-bit words. SurfacePixels
// is the common reader: it moves the rectangle by the device origin and gives an RGB32 copy, or a
// null image when the device keeps no pixels. Reading ignores the clip; writing obeys it.
QImage TDCAccess::SurfacePixels(TDC& dc, const QRect& deviceRect) {
  const QImage all = dc.device_->Pixels();
  if (all.isNull()) return all;
  const QRect src = deviceRect.translated(dc.deviceOrigin_.X, dc.deviceOrigin_.Y);
  QImage part = all.copy(src).convertToFormat(QImage::Format_RGB32);
  // Qt fills what lies outside with zeros; make that opaque black.
  const QRect inside = src.intersected(all.rect()).translated(-src.topLeft());
  // For a rectangle that starts 2 pixels left of the image, `inside` begins at x = 2, so columns 0
  // and 1 are rewritten.
  if (inside != part.rect()) {
    for (int y = 0; y < part.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x)
        if (!inside.contains(x, y)) row[x] = qRgb(0, 0, 0);
    }
  }
  return part;
}

namespace {

// Colours as 0x00RRGGBB words, the way the bitwise operations see them.
uint32_t Word(TColor c) { return ToQColor(c).rgb() & 0xFFFFFFu; }

// Weighs the channels by perceived brightness, with weights that add up to 100. Pure red gives
// 7650, below the limit of 12800, and is dark; pure green gives 15045 and is light.
bool IsDark(uint32_t w) {
  const int r = (w >> 16) & 0xFF, g = (w >> 8) & 0xFF, b = w & 0xFF;
  return r * 30 + g * 59 + b * 11 < 128 * 100;
}

// Each set bit of the index adds one combination of P, S and D, worked out for all 24 colour bits
// at once. Index 0xCC has bits 2, 3, 6 and 7 set, exactly those where S is 1, so the result is the
// source.
uint32_t Rop3(unsigned index, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((index >> i) & 1u) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFFu;
}

// An operand matters only if flipping it can change the result, so these tests compare the two
// halves of the table. For 0xF0 the halves for P = 1 and P = 0 are F and 0, so the pattern counts;
// for 0xCC both are C and it does not.
bool UsesPattern(unsigned index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }
// The mask 0x33 picks the entries with S = 0, and the shift by 2 brings those with S = 1 to the
// same places.
bool UsesSource(unsigned index) { return ((index >> 2) & 0x33) != (index & 0x33); }
// The same with neighbouring bits: 0x55 gives 0 against 0x55 and needs the destination, while 0xF0
// gives 0x50 twice and does not.
bool UsesDest(unsigned index) { return ((index >> 1) & 0x55) != (index & 0x55); }

// The brush as a tile of colour words: pixel (X, Y) of the device takes
// tile((X - org.X) mod w, (Y - org.Y) mod h).
struct Pattern {
  bool none = false;
  int w = 1, h = 1;
  // Starts with one black word, so a pattern the operation does not use can still be read.
  std::vector<uint32_t> px{0};
  uint32_t At(int x, int y, TPoint org) const {
    int tx = (x - org.X) % w, ty = (y - org.Y) % h;
    // The C++ remainder keeps the sign of the dividend: left of the origin, -3 % 8 is -3 and must
    // become 5 to stay inside the tile.
    if (tx < 0) tx += w;
    if (ty < 0) ty += h;
    return px[static_cast<size_t>(ty * w + tx)];
  }
};

// A bitmap that is not empty wins over the brush's style and colour. Otherwise a clear brush sets
// `none`, and other styles give a single word of the brush colour.
Pattern PatternOf(TDC& dc, bool monoDest) {
  Pattern pat;
  const TBrush& b = *dc.GetBrush();
  // On a monochrome destination each word becomes pure black or white, after the text and
  // background colours have been put in.
  auto toDest = [&](uint32_t w) { return monoDest ? (IsDark(w) ? 0u : 0xFFFFFFu) : w; };
  if (TBitmap* bmp = b.GetBitmap(); bmp && !bmp->GetEmpty()) {
    const QImage img = BitmapImage(*bmp).convertToFormat(QImage::Format_RGB32);
    const bool mono = bmp->GetMonochrome();
    const uint32_t fg = Word(dc.GetTextColor()), bg = Word(dc.GetBkColor());
    pat.w = img.width();
    pat.h = img.height();
    pat.px.assign(static_cast<size_t>(pat.w * pat.h), 0);
    for (int y = 0; y < pat.h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < pat.w; ++x) {
        uint32_t w = row[x] & 0xFFFFFFu;
        // A monochrome pattern draws its 0 bits in the text colour, its 1 bits in the background colour.
        if (mono) w = IsDark(w) ? fg : bg;
        pat.px[static_cast<size_t>(y * pat.w + x)] = toDest(w);
      }
    }
    return pat;
  }
  if (b.GetStyle() == bsClear) {
    pat.none = true;
    return pat;
  }
  pat.px[0] = toDest(Word(b.GetColor()));
  return pat;
}

// Uses left plus width because QRect::right() is one less than the exclusive edge a TRect holds.
TRect ToTRect(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

QRect ToQRect(const TRect& r) {
  return QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
               QSize(std::abs(r.Width()), std::abs(r.Height())));
}

// Writes a block of device pixels through the DC (its clip applies).
void PutPixels(TDC& dc, const QRect& deviceRect, const QImage& img) {
  // Back to logical coordinates, because the DC's own target adds the shift again while painting.
  const TPoint lp = dc.DPtoLP(TPoint{deviceRect.left(), deviceRect.top()});
  CanvasPaint(dc, [img, lp](QPainter& p) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces the pixels; blending or smoothing would spoil exact results such as a
    // repeated XOR.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(lp.X, lp.Y), img);
  });
}

// Applies `rop` over the device rectangle `dr`; `source` (dr's size,
// colour words already converted for the destination) when the operation
// needs one.
bool ApplyRop(TDC& dc, const QRect& dr, const QImage* source, unsigned rop) {
  const unsigned index = (rop >> 16) & 0xFF;
  // The clip's bounding box only limits the work. Pixels inside the box but outside the region are
  // computed as well, and the clip drops them when the block is written.
  const TRect box = TDCAccess::Clip(dc).GetBox();
  const QRect area = dr.intersected(ToQRect(box));
  if (area.isEmpty()) return true;
  const bool monoDest = dc.IsMonochrome();
  const Pattern pat = UsesPattern(index) ? PatternOf(dc, monoDest) : Pattern{};
  if (pat.none) return true;  // a clear brush paints nothing
  // When the operation does not use the destination, the new image's pixels are not initialised.
  // They are read below as `d`, but by the UsesDest test they cannot alter the result. Plain
  // copies and pattern fills thus need no read from the device.
  QImage dest = UsesDest(index) ? TDCAccess::SurfacePixels(dc, area) : QImage(area.size(), QImage::Format_RGB32);
  if (dest.isNull()) {
    // The device keeps no pixels (a printer): copies and fills only.
    if (index == 0xCC && source) {
      PutPixels(dc, area, source->copy(area.translated(-dr.topLeft())));
    } else if (index == 0xF0 || index == 0x00 || index == 0xFF) {
      const uint32_t w = index == 0xF0 ? pat.px[0] : index == 0 ? 0u : 0xFFFFFFu;
      QImage fill(area.size(), QImage::Format_RGB32);
      fill.fill(QColor::fromRgb(w | 0xFF000000u));
      PutPixels(dc, area, fill);
    }
    return false;
  }
  const TPoint org = TDCAccess::BrushOrg(dc);
  for (int y = 0; y < area.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(dest.scanLine(y));
    // The source covers the whole of `dr`, while the loop covers only the visible part. If `dr`
    // starts at row 10 and the area at row 14, the first line reads source row 4.
    const QRgb* src = source ? reinterpret_cast<const QRgb*>(source->constScanLine(y + area.top() - dr.top())) +
                                   (area.left() - dr.left())
                             : nullptr;
    for (int x = 0; x < area.width(); ++x) {
      const uint32_t d = out[x] & 0xFFFFFFu;
      const uint32_t s = src ? (src[x] & 0xFFFFFFu) : 0u;
      // The tile is addressed by device position, not by position in the block, so neighbouring
      // fills join without a seam.
      const uint32_t p = pat.px.size() == 1 ? pat.px[0] : pat.At(area.left() + x, area.top() + y, org);
      out[x] = 0xFF000000u | Rop3(index, p, s, d);
    }
  }
  PutPixels(dc, area, dest);
  return true;
}

// The source's pixels for a blit, as colour words of the destination.
QImage SourceFor(TDC& dest, TDC& source, const QRect& sourceDeviceRect) {
  QImage img = TDCAccess::SurfacePixels(source, sourceDeviceRect);
  if (img.isNull()) return img;
  const bool monoSrc = source.IsMonochrome(), monoDest = dest.IsMonochrome();
  // With equal kinds the words already fit the destination, and the text and background colours
  // play no part.
  if (monoSrc == monoDest) return img;
  const uint32_t fg = Word(dest.GetTextColor()), bg = Word(dest.GetBkColor());
  // The background colour that decides what becomes 1 comes from the source DC, while the two
  // colours for expanding monochrome pixels come from the destination.
  const uint32_t srcBk = Word(source.GetBkColor());
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t w = row[x] & 0xFFFFFFu;
      // Monochrome to colour: 0 bits take the text colour, 1 bits the
      // background colour. Colour to monochrome: the source's background
      // colour becomes 1, everything else 0.
      const uint32_t out = monoSrc ? (IsDark(w) ? fg : bg) : (w == srcBk ? 0xFFFFFFu : 0u);
      row[x] = 0xFF000000u | out;
    }
  }
  return img;
}

}  // namespace

// Pixel (0,0) takes `even` and (1,0) takes `odd`. As the side is an even number, the checks
// continue unbroken when the tile repeats.
std::unique_ptr<TBitmap> CreateCheckerboardBitmap(TColor even, TColor odd, bool monochrome) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(monochrome ? pf1bit : pf32bit);
  b->SetSize(8, 8);
  QImage img(8, 8, QImage::Format_RGB32);
  const QRgb e = ToQColor(even).rgb(), o = ToQColor(odd).rgb();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) img.setPixel(x, y, (x + y) % 2 ? o : e);
  SetBitmapImage(*b, std::move(img), false);
  return b;
}

void TDC::FillRect(const TRect& r) {
  const TBitmap* pattern = GetBrush()->GetBitmap();
  // Only a monochrome pattern needs the DC's text and background colours, which the inherited fill
  // does not receive; solid brushes and colour patterns go there.
  if (!pattern || !pattern->GetMonochrome()) {
    TCanvas::FillRect(r);
    return;
  }
  const TRect n = DPtoLP(ToTRect(ToQRect(LPtoDP(r))));
  PatBlt(n.Left, n.Top, n.Width(), n.Height(), PATCOPY);
}

// Works in logical coordinates, since the painter it receives is already shifted and clipped by
// the DC's target.
void TDC::FillRect(const TRect& r, TColor color) {
  if (color == clNone) return;
  const QColor c = ToQColor(color);
  const QRect q = ToQRect(r);
  CanvasPaint(*this, [c, q](QPainter& p) {
    if (q.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(q, c);
  });
}

void TDC::FillRgn(const TRegion& rgn, TColor color) {
  if (color == clNone || rgn.IsEmpty()) return;
  const QColor c = ToQColor(color);
  TRegion logical = rgn;
  // Device point (0,0) in logical terms is the distance the region must move. With window origin
  // (5,0) a rectangle at device x = 10 moves to 15, and the painter's shift brings it back to 10.
  const TPoint o = DPtoLP(TPoint{0, 0});
  logical.Offset(o.X, o.Y);
  const QRegion q = ToQRegion(logical);
  CanvasPaint(*this, [c, q](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : q) p.fillRect(r, c);
  });
}

void TDC::InvertRect(const TRect& r) {
  const TRect n = DPtoLP(LPtoDP(r));
  // The inversion goes through PatBlt because DSTINVERT needs neither source nor pattern, so the
  // current brush has no effect, not even a clear one.
  PatBlt(std::min(n.Left, n.Right), std::min(n.Top, n.Bottom), std::abs(n.Width()), std::abs(n.Height()), DSTINVERT);
}

void TDC::PatBlt(Integer x, Integer y, Integer width, Integer height, Cardinal rop) {
  RequireDeviceForBlit();
  const QRect dr = ToQRect(LPtoDP(Rect(x, y, x + width, y + height)));
  if (dr.isEmpty()) return;
  const unsigned index = (rop >> 16) & 0xFF;
  if (UsesSource(index)) return;  // a source operation without a source does nothing
  ApplyRop(*this, dr, nullptr, rop);
}

bool TDC::BitBlt(Integer x, Integer y, Integer width, Integer height, TDC* source, Integer sx, Integer sy,
                 Cardinal rop) {
  RequireDeviceForBlit();
  const unsigned index = (rop >> 16) & 0xFF;
  const QRect dr = ToQRect(LPtoDP(Rect(x, y, x + width, y + height)));
  if (dr.isEmpty()) return true;
  // An operation that ignores the source runs without one, so `source` may be null here.
  if (!UsesSource(index)) return ApplyRop(*this, dr, nullptr, rop);
  if (!source) return false;
  // The source point goes through the source DC's own mapping, while the size comes from the
  // destination, so pixels are copied one to one.
  const TPoint s = source->LPtoDP(TPoint{sx, sy});
  // The source is copied in full before anything is written, so a DC can blit onto an overlapping
  // part of itself.
  const QImage src = SourceFor(*this, *source, QRect(QPoint(s.X, s.Y), dr.size()));
  if (src.isNull()) return false;
  return ApplyRop(*this, dr, &src, rop);
}

bool TDC::StretchBlt(const TRect& dest, TDC* source, const TRect& sourceRect, Cardinal rop) {
  RequireDeviceForBlit();
  const unsigned index = (rop >> 16) & 0xFF;
  const QRect dr = ToQRect(LPtoDP(dest));
  if (dr.isEmpty()) return true;
  if (!UsesSource(index)) return ApplyRop(*this, dr, nullptr, rop);
  if (!source) return false;
  const QRect sr = ToQRect(source->LPtoDP(sourceRect));
  if (sr.isEmpty()) return true;
  QImage src = SourceFor(*this, *source, sr);
  if (src.isNull()) return false;
  // Mirrors only if exactly one of the two rectangles is reversed on that axis; two reversals
  // cancel out, and ToQRect has already lost the direction.
  const bool mirrorX = (dest.Right < dest.Left) != (sourceRect.Right < sourceRect.Left);
  const bool mirrorY = (dest.Bottom < dest.Top) != (sourceRect.Bottom < sourceRect.Top);
  if (mirrorX || mirrorY) src = src.mirrored(mirrorX, mirrorY);
  // Fast scaling repeats or drops whole pixels. Smooth scaling would mix colours that a monochrome
  // target or a bitwise operation cannot use.
  if (src.size() != dr.size()) src = src.scaled(dr.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return ApplyRop(*this, dr, &src, rop);
}

TColor TDC::GetPixels(Integer x, Integer y) {
  RequireDeviceForBlit();
  const TPoint d = LPtoDP(TPoint{x, y});
  const TSize size = GetDeviceSize();
  // The size is already reduced by the origin: with origin x = 30 on a 100 pixel wide surface,
  // device x from -30 to 69 is accepted. The clip plays no part in reading.
  if (d.X < -deviceOrigin_.X || d.Y < -deviceOrigin_.Y || d.X >= size.cx || d.Y >= size.cy) return clNone;
  const QImage px = TDCAccess::SurfacePixels(*this, QRect(d.X, d.Y, 1, 1));
  if (px.isNull()) return clNone;
  return FromQRgb(px.pixel(0, 0));
}

// Results are written through the canvas's target, so that has to be attached before a blit
// starts.
void TDC::RequireDeviceForBlit() {
  if (!HandleAllocated()) CreateHandle();
}
