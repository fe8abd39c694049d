// Drawing primitives, gradients and brushed metal of the theme utilities:
// pixel oracles worked out from the drawing rules (exclusive rectangles,
// lines without their end pixel, clNone draws nothing).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

// The three bytes differ, so an untouched pixel read back with red and blue swapped would not
// match.
constexpr TColor kBack = 0x123456;

// Fills the whole surface first, so a pixel the drawing code leaves alone has a known value. The
// caller owns the DC.
std::unique_ptr<TDC> Canvas(Integer w, Integer h) {
  auto dc = TDC::CreateMemoryDC(w, h);
  dc->FillRect(TRect{0, 0, w, h}, kBack);
  return dc;
}

// Every pixel of the DC against expected(x, y).
void ExpectPixels(TDC& dc, Integer w, Integer h, const std::function<TColor(Integer, Integer)>& expected) {
  // Counts every mismatch but reports the first five. The increment sits behind &&, so matching
  // pixels do not use up the quota, and ADD_FAILURE lets the scan go on.
  int wrong = 0;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const TColor got = dc.GetPixels(x, y), want = expected(x, y);
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << got << " want 0x" << want;
    }
}

// Pixels listed in a set take colour c, the rest stay as the background.
std::function<TColor(Integer, Integer)> Only(std::set<std::pair<Integer, Integer>> pts, TColor c) {
  // The set moves into the closure, so the returned function stays valid after the argument is
  // gone. An empty set expects background everywhere, whatever c is.
  return [pts = std::move(pts), c](Integer x, Integer y) { return pts.count({x, y}) ? c : kBack; };
}

TEST(ppVexaUtilsDraw, FillAndFrameSkipNoneAndResolveAtDrawTime) {
  TFixedSystemLook look;
  auto dc = Canvas(10, 8);
  EXPECT_FALSE(ppFillRectColor(*dc, TRect{0, 0, 10, 8}, clNone));
  ExpectPixels(*dc, 10, 8, [](Integer, Integer) { return kBack; });

  // The low byte of a system colour constant is its index, which is what SetSysColor takes.
  SetSysColor(clBtnFace & 0xFF, 0x0000C0);
  EXPECT_TRUE(ppFillRectColor(*dc, TRect{1, 1, 4, 3}, clBtnFace));
  EXPECT_EQ(dc->GetPixels(1, 1), 0x0000C0);
  EXPECT_EQ(dc->GetPixels(3, 2), 0x0000C0);
  EXPECT_EQ(dc->GetPixels(4, 2), kBack);  // right edge excluded
  EXPECT_EQ(dc->GetPixels(3, 3), kBack);  // bottom edge excluded
  // The same constant is filled again after a second change. A colour or brush remembered from the
  // first fill would leave (1, 1) at 0x0000C0.
  SetSysColor(clBtnFace & 0xFF, 0xC00000);
  ppFillRectColor(*dc, TRect{1, 1, 2, 2}, clBtnFace);
  EXPECT_EQ(dc->GetPixels(1, 1), 0xC00000);
}

TEST(ppVexaUtilsDraw, FrameRectShrinksEvenWhenNone) {
  auto dc = Canvas(10, 8);
  TRect r{1, 1, 7, 6};
  // The rectangle still moves in by one on each side when nothing is drawn, so frames nested
  // inside keep their place whether or not the outer one has a colour.
  EXPECT_FALSE(ppFrameRectColor(*dc, r, clNone, true));
  EXPECT_EQ(r, (TRect{2, 2, 6, 5}));
  ExpectPixels(*dc, 10, 8, [](Integer, Integer) { return kBack; });

  r = TRect{1, 1, 7, 6};
  EXPECT_TRUE(ppFrameRectColor(*dc, r, 0x0000FF, false));
  EXPECT_EQ(r, (TRect{1, 1, 7, 6}));
  ExpectPixels(*dc, 10, 8, [](Integer x, Integer y) {
    const bool inside = x >= 1 && x < 7 && y >= 1 && y < 6;
    const bool edge = x == 1 || x == 6 || y == 1 || y == 5;
    return inside && edge ? 0x0000FF : kBack;
  });
}

TEST(ppVexaUtilsDraw, LinesAndPolylinesLeaveOutTheEndPixel) {
  {
    auto dc = Canvas(8, 8);
    ppLineColor(*dc, 2, 1, 6, 1, 0x0000FF);
    ExpectPixels(*dc, 8, 8, Only({{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0x0000FF));
  }
  {
    auto dc = Canvas(8, 8);
    // The missing pixel is the one at the second point, (1, 2), so swapping the two points would
    // change which end is drawn.
    ppLineColor(*dc, 5, 6, 1, 2, 0xFF0000);  // diagonal, drawn backwards
    ExpectPixels(*dc, 8, 8, Only({{5, 6}, {4, 5}, {3, 4}, {2, 3}}, 0xFF0000));
  }
  {
    auto dc = Canvas(8, 8);
    ppLineColor(*dc, 0, 0, 5, 0, clNone);
    ExpectPixels(*dc, 8, 8, Only({}, 0));
  }
  {
    auto dc = Canvas(8, 8);
    const TPoint pts[] = {{1, 5}, {1, 2}, {4, 2}, {6, 4}};
    // The 3 is the index of the last point, not the number of points. The segments give (1,5)
    // (1,4) (1,3), then (1,2) (2,2) (3,2), then (4,2) (5,3). Each corner is drawn by the segment
    // that starts there, and only the final point (6,4) stays out.
    ppPolylineColor(*dc, pts, 3, 0x00C000);
    ExpectPixels(*dc, 8, 8,
                 Only({{1, 5}, {1, 4}, {1, 3}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}}, 0x00C000));
  }
  {
    // Logical coordinates: the DC's window origin and clip apply.
    auto dc = Canvas(8, 8);
    // With this origin logical (10, 21) is pixel (0, 1). The clip is logical too and covers pixel
    // columns 0 to 3, so the line, which would run on to (5, 6), stops at (3, 4).
    dc->SetWindowOrg(TPoint{10, 20});
    dc->IntersectClipRect(TRect{10, 20, 14, 30});
    ppLineColor(*dc, 10, 21, 16, 27, 0x0000FF);
    // The origin goes back to zero because ExpectPixels counts from (0, 0); with the old origin it
    // would read other pixels.
    dc->SetWindowOrg(TPoint{0, 0});
    ExpectPixels(*dc, 8, 8, Only({{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0x0000FF));
  }
}

TEST(ppVexaUtilsDraw, PolygonFillsAndOutlinesEveryVertex) {
  auto dc = Canvas(8, 7);
  const TPoint pts[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  // As with the polyline, 3 is the last index. The outline also closes from the last vertex to the
  // first, which gives the left edge, and it includes column 5 and row 4.
  ppPolygonColor(*dc, pts, 3, 0xFF0000, 0x0000FF);
  ExpectPixels(*dc, 8, 7, [](Integer x, Integer y) -> TColor {
    if (x < 1 || x > 5 || y < 1 || y > 4) return kBack;
    if (x == 1 || x == 5 || y == 1 || y == 4) return 0x0000FF;
    return 0xFF0000;
  });
  auto none = Canvas(8, 7);
  ppPolygonColor(*none, pts, 3, clNone, clNone);
  ExpectPixels(*none, 8, 7, [](Integer, Integer) { return kBack; });
  // Fill only: the interior of the exclusive outline.
  auto fill = Canvas(8, 7);
  // Without an outline, column 5 and row 4 stay background, so the shape is one pixel smaller to
  // the right and below than the outlined one.
  ppPolygonColor(*fill, pts, 3, 0xFF0000, clNone);
  ExpectPixels(*fill, 8, 7, [](Integer x, Integer y) {
    return x >= 1 && x < 5 && y >= 1 && y < 4 ? 0xFF0000 : kBack;
  });
}

TEST(ppVexaUtilsDraw, Frame3DDrawsTwoPolylinesAndMovesTheRect) {
  for (bool shrinkTopLeft : {true, false}) {
    auto dc = Canvas(9, 8);
    TRect r{1, 1, 7, 6};
    ppFrame3D(*dc, r, 0x0000FF, 0xFF0000, shrinkTopLeft);
    // Right and bottom move in by 1 (6, 5); the first polyline runs
    // (1,5)->(1,1)->(6,1) without its end pixel, the second (6,1)->(6,5)->(0,5).
    ExpectPixels(*dc, 9, 8, [](Integer x, Integer y) -> TColor {
      // Tested first because the second polyline is drawn over the first: both cover (1, 5), and
      // the later colour stays. It also supplies (6, 1), which the first polyline leaves out as
      // its end pixel.
      if ((x == 6 && y >= 1 && y <= 5) || (y == 5 && x >= 1 && x <= 6)) return 0xFF0000;
      if ((x == 1 && y >= 1 && y <= 5) || (y == 1 && x >= 1 && x <= 5)) return 0x0000FF;
      return kBack;
    });
    // Both results are 4 by 3. The flag decides whether the top left moves in by one, or stays
    // while right and bottom move in by one more.
    EXPECT_EQ(r, shrinkTopLeft ? (TRect{2, 2, 6, 5}) : (TRect{1, 1, 5, 4}));
  }
}

TEST(ppVexaUtilsDraw, PatternIsCentredAndReadsTheFirstByte) {
  auto dc = Canvas(20, 11);
  // Bit 0x80 is the leftmost pixel. 0xCC is 11001100, so the first row paints columns 0, 1, 4 and
  // 5, which are x = 6, 7, 10 and 11.
  const Word chevron[] = {0xCC, 0x66, 0x33, 0x66, 0xCC};
  ppDrawPattern(*dc, TRect{0, 0, 20, 11}, 8, 0x0000FF, chevron, 5);
  // Top-left at ((0 + 20 - 8 + 1) div 2, (0 + 11 - 5 + 1) div 2) = (6, 3).
  ExpectPixels(*dc, 20, 11, [&](Integer x, Integer y) -> TColor {
    const Integer col = x - 6, row = y - 3;
    if (col < 0 || col >= 8 || row < 0 || row >= 5) return kBack;
    return (chevron[row] & (0x80 >> col)) ? 0x0000FF : kBack;
  });
  // Only the top-left width x height pixels count; high bytes are ignored.
  auto cut = Canvas(8, 8);
  // The low bytes are 0xFF and 0x00, so the first row paints three pixels at y = 3 and the second
  // paints none at y = 4.
  const Word rows[] = {0xFFFF, 0xFF00};
  ppDrawPattern(*cut, TRect{0, 0, 8, 8}, 3, 0x00FF00, rows, 2);
  ExpectPixels(*cut, 8, 8, [](Integer x, Integer y) {
    return y == 3 && x >= 3 && x < 6 ? 0x00FF00 : kBack;  // origin (3, 3)
  });
}

TEST(ppVexaUtilsDraw, GlyphBitsPaintTheImagesDarkPixels) {
  TImageList list(nullptr);
  list.SetWidth(4);
  list.SetHeight(3);
  TBitmap glyph;
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(4, 3);
  glyph.GetCanvas()->GetBrush()->SetColor(0x00FF00);  // transparent colour
  glyph.GetCanvas()->FillRect(TRect{0, 0, 4, 3});
  glyph.GetCanvas()->SetPixels(0, 0, 0x000000);
  glyph.GetCanvas()->SetPixels(3, 2, 0x0000C0);
  glyph.GetCanvas()->SetPixels(1, 1, 0xFFFFFF);  // white: not part of the glyph
  list.AddMasked(&glyph, 0x00FF00);
  auto dc = Canvas(10, 9);
  // Glyph pixels (0, 0) and (3, 2) land on (3, 3) and (6, 5). Both take the colour passed in,
  // although one is black and the other dark red in the image.
  ppPaintGlyphBitsCentered(*dc, TRect{0, 0, 10, 9}, &list, 0xFF0000, 0);
  // At ((10 - 4 + 1) div 2, (9 - 3 + 1) div 2) = (3, 3).
  ExpectPixels(*dc, 10, 9, Only({{3, 3}, {6, 5}}, 0xFF0000));
  // The glyph has a dark pixel at its own (0, 0), so this call would change the pixel read next if
  // clNone drew anything.
  ppPaintGlyphBits(*dc, 0, 0, clNone, 0, &list);
  EXPECT_EQ(dc->GetPixels(0, 0), kBack);
}

TEST(ppVexaUtilsDraw, DitheredFillIsACheckerboard) {
  auto dc = Canvas(8, 6);
  ppFillDithered(*dc, TRect{1, 1, 7, 5}, 0x0000FF, 0xFF0000);
  ExpectPixels(*dc, 8, 6, [](Integer x, Integer y) -> TColor {
    if (x < 1 || x >= 7 || y < 1 || y >= 5) return kBack;
    return (x + y) % 2 == 0 ? 0x0000FF : 0xFF0000;
  });
}

// ---- gradients ----

TEST(ppVexaUtilsGradient, GradientArraysTruncateTowardZero) {
  // The values fit start + (difference * i + 2) div 4 per channel. For the last red that is 255 +
  // (-1018 div 4) = 255 - 254 = 1, while a rising channel reaches its target: (512 + 2) div 4 =
  // 128. The last entry can therefore differ from the end colour.
  const std::vector<TColor> five = ppGetGradient(5, 0x0000FF, 0x804000);
  // Red falls by 255 over 4 steps with h = 2: 255, 192, 128, 65, 1 (not 0).
  EXPECT_EQ(five, (std::vector<TColor>{0x0000FF, 0x2010C0, 0x402080, 0x603041, 0x804001}));
  // One pixel: the midpoint.
  EXPECT_EQ(ppGetGradient(1, 0x0000FF, 0x804000), (std::vector<TColor>{0x402080}));
  EXPECT_EQ(ppGetGradient(2, 0x000000, 0x0A0B0C), (std::vector<TColor>{0x000000, 0x0A0B0C}));
}

TEST(ppVexaUtilsGradient, CacheKeepsSixteenArrays) {
  const std::vector<TColor>* first = &ppGetGradient(7, 0x010203, 0x2030F0);
  // Copied by value, because the calls below may replace the array that first points to.
  const std::vector<TColor> copy = *first;
  EXPECT_EQ(&ppGetGradient(7, 0x010203, 0x2030F0), first);
  // Sixteen other lengths, 20 to 35, use up every slot. From here on the test compares contents
  // and no longer relies on the old address.
  for (Integer i = 0; i < 16; ++i) ppGetGradient(20 + i, 0x000000, 0xFFFFFF);
  const std::vector<TColor>& again = ppGetGradient(7, 0x010203, 0x2030F0);
  EXPECT_EQ(again, copy);  // rebuilt after the ring came round, same values
}

TEST(ppVexaUtilsGradient, FillsLinesWithTheArrayColours) {
  TFixedSystemLook look;
  for (Integer dir : {0, 1}) {
    auto dc = Canvas(12, 10);
    const TRect r{1, 2, 11, 7};
    ppGradientFill(*dc, r, 0x0000FF, clWindow, dir);
    // The length is the rectangle's width of 10 or height of 5, depending on dir. The fill gets
    // clWindow but the array is asked for with white, so the fill has to resolve the system colour
    // first.
    const std::vector<TColor> colors = ppGetGradient(dir == 0 ? 10 : 5, 0x0000FF, 0xFFFFFF);
    ExpectPixels(*dc, 12, 10, [&](Integer x, Integer y) {
      if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return kBack;
      return colors[static_cast<size_t>(dir == 0 ? x - r.Left : y - r.Top)];
    });
  }
}

TEST(ppVexaUtilsGradient, OnlyLinesInsideTheClipAndNothingForEmptyRects) {
  auto dc = Canvas(12, 6);
  dc->IntersectClipRect(TRect{4, 0, 7, 6});
  ppGradientFill(*dc, TRect{0, 0, 12, 6}, 0x000000, 0x0000FF, 0);
  const std::vector<TColor> colors = ppGetGradient(12, 0x000000, 0x0000FF);
  // Colours are indexed from the rectangle's left edge, not from the clip's: column 4 takes
  // colors[4].
  ExpectPixels(*dc, 12, 6, [&](Integer x, Integer) { return x >= 4 && x < 7 ? colors[static_cast<size_t>(x)] : kBack; });

  // An inverted rectangle is visible to the clip test but has no lines.
  for (Integer dir : {0, 1}) {
    auto inv = Canvas(12, 6);
    // The width here is -7, and the height in the next call is -4. Running both directions puts
    // the negative size on the gradient axis and across it.
    ppGradientFill(*inv, TRect{9, 1, 2, 5}, 0x000000, 0x0000FF, dir);
    ppGradientFill(*inv, TRect{2, 5, 9, 1}, 0x000000, 0x0000FF, dir);
    ExpectPixels(*inv, 12, 6, [](Integer, Integer) { return kBack; });
  }
}

// ---- brushed metal ----

TEST(ppVexaUtilsMetal, NoiseTablesHaveTheRightStatistics) {
  // Fills the shared tables that the accessors below read, so it has to come first.
  ppMakeNoiseProfiles(12345);
  for (int p = 0; p < ppNoiseProfileCount; ++p) {
    const std::vector<Integer>& prof = ppNoiseProfile(p);
    EXPECT_GE(prof.size(), 100u);
    EXPECT_LE(prof.size(), 200u);
    EXPECT_EQ(prof.size() % 2, 0u);
    // A profile is a list of pairs, lower value first, hence the even length and the step of two.
    for (size_t j = 0; j + 1 < prof.size(); j += 2) {
      EXPECT_LE(prof[j], prof[j + 1]);
      EXPECT_GE(prof[j], -255);
      EXPECT_LE(prof[j + 1], 255);
      EXPECT_LE(prof[j + 1] - prof[j], 300);
    }
  }
  std::set<Integer> used;
  for (int row = 0; row < ppNoiseRowCount; ++row) {
    const Integer p = ppNoiseRowProfile(row);
    ASSERT_GE(p, 0);
    ASSERT_LT(p, ppNoiseProfileCount);
    used.insert(p);
    const Integer off = ppNoiseRowOffset(row);
    EXPECT_GE(off, 0);
    EXPECT_LT(off, static_cast<Integer>(ppNoiseProfile(p).size()));
    // Offset parity follows the row, so low and high values swap columns from one row to the next.
    // Even profile lengths keep this alternation intact where a tile repeats.
    EXPECT_EQ(off % 2, row % 2) << row;
  }
  EXPECT_EQ(used.size(), static_cast<size_t>(ppNoiseProfileCount));
  // A fixed seed gives the same tables.
  const std::vector<Integer> p0 = ppNoiseProfile(0);
  const Integer off7 = ppNoiseRowOffset(7);
  ppMakeNoiseProfiles(12345);
  EXPECT_EQ(ppNoiseProfile(0), p0);
  EXPECT_EQ(ppNoiseRowOffset(7), off7);
}

// The colour the texture gives a profile value (each channel capped at 239).
TColor MetalPixel(TColor c, Integer amplitude, Integer noise) {
  // Fixed point with eight fraction bits. Channel 112 with noise 100 and amplitude 12 gives 28672
  // + 1200 = 29872, and shifted by 8 that is 116. Negative sums must become 0 before the shift, or
  // their sign bits would spill into the other channels. The limit 61185 is 239 * 256 + 1.
  auto level = [&](Integer ch) {
    const Integer sum = ch * 256 + noise * amplitude;
    return sum < 0 ? 0 : sum >= 61185 ? 239 : sum >> 8;
  };
  return level(c & 0xFF) | (level((c >> 8) & 0xFF) << 8) | (level((c >> 16) & 0xFF) << 16);
}

// Expected pixel of the metal at (x, y) for a texture origin.
TColor MetalAt(TColor c, Integer amplitude, TPoint origin, Integer x, Integer y) {
  // % keeps the sign of the dividend, so rows above the origin give a negative remainder and need
  // one row count added.
  const Int64 k64 = (static_cast<Int64>(y) - origin.Y) % ppNoiseRowCount;
  const int k = static_cast<int>(k64 < 0 ? k64 + ppNoiseRowCount : k64);
  const std::vector<Integer>& prof = ppNoiseProfile(ppNoiseRowProfile(k));
  const Int64 len = static_cast<Int64>(prof.size());
  // The first tile starts at the origin minus the row's offset. With x = 2, origin 3, offset 0 and
  // length 100 the remainder is -1, which becomes entry 99.
  Int64 i = (static_cast<Int64>(x) - (origin.X - ppNoiseRowOffset(k))) % len;
  if (i < 0) i += len;
  return MetalPixel(c, amplitude, prof[static_cast<size_t>(i)]);
}

TEST(ppVexaUtilsMetal, TilesRowsFromTheOriginAndOffsets) {
  ppMakeNoiseProfiles(777);
  // Textures are built from the noise tables but cached by colour and amplitude only, so ones made
  // from earlier tables must go after reseeding.
  ppClearTextures();
  const TColor c = 0xD0A070;
  struct TCase {
    TPoint origin;
  };
  // Near origins, and origins so far away that y - Origin.Y is below -65536
  // or the first tile starts far to the left.
  const TCase cases[] = {{{0, 0}}, {{3, 5}}, {{-40, 1030}}, {{5, 200000}}, {{-1000000, -3}}, {{999999, -70000}}};
  for (const TCase& tc : cases) {
    // The rectangle is 253 pixels wide and a profile has at most 200 entries, so every row has to
    // repeat its tile.
    auto dc = Canvas(260, 8);
    const TRect r{2, 1, 255, 7};
    ppDrawBrushedMetal(*dc, &tc.origin, r, 12, c);
    ExpectPixels(*dc, 260, 8, [&](Integer x, Integer y) {
      if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return kBack;
      return MetalAt(c, 12, tc.origin, x, y);
    });
  }
  // clNone draws nothing; no origin means (0, 0).
  auto dc = Canvas(20, 4);
  ppDrawBrushedMetal(*dc, nullptr, TRect{0, 0, 20, 4}, 12, clNone);
  EXPECT_EQ(dc->GetPixels(5, 2), kBack);
  ppDrawBrushedMetal(*dc, nullptr, TRect{0, 0, 20, 4}, 12, c);
  EXPECT_EQ(dc->GetPixels(5, 2), MetalAt(c, 12, TPoint{0, 0}, 5, 2));
}

TEST(ppVexaUtilsMetal, TexturesAreCachedByColourAndAmplitude) {
  ppMakeNoiseProfiles(1);
  ppClearTextures();
  const TppMetalTexture* t = &ppGetTexture(0x808080, 8);
  EXPECT_EQ(&ppGetTexture(0x808080, 8), t);
  EXPECT_NE(&ppGetTexture(0x808080, 9), t);
  // Rows is indexed by profile, and each bitmap is exactly one profile wide.
  EXPECT_EQ(t->Rows[0]->GetWidth(), static_cast<Integer>(ppNoiseProfile(0).size()));
  // Bright colours stay at or below 239 per channel.
  const TppMetalTexture& bright = ppGetTexture(0xFFFFFF, 40);
  TDC rowDC(*bright.Rows[3]);
  for (Integer i = 0; i < bright.Rows[3]->GetWidth(); ++i) {
    const TColor px = rowDC.GetPixels(i, 0);
    // Channel 255 with amplitude 40 stays at the cap until the noise drops to -103, where 65280 -
    // 4120 = 61160 gives 238.
    EXPECT_EQ(px, MetalPixel(0xFFFFFF, 40, ppNoiseProfile(3)[static_cast<size_t>(i)]));
    EXPECT_LE(px & 0xFF, 239);
  }
  ppClearTextures();
  EXPECT_EQ(ppGetTexture(0x808080, 8).Color, 0x808080);
}

}  // namespace
