// Device contexts: raster operations, monochrome conversions, mask blits and pattern brushes.
#include "DCTestSupport.h"

namespace {

// These tests blit between small memory contexts and compare what GetPixels reads back, mostly as
// text in which kLegend gives each colour its letter. The table-driven ones build new contexts for
// each case, so a brush, origin or colour set for one can't leak into the next. Expected pictures
// are worked out by hand from the bits, not from a second drawing path.
class DCBlitTest : public DCTestBase {};

// Pixels writes one letter per pixel and ends each row with a newline, as in "rbrb\n".
const std::map<TColor, char> kLegend = {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}};

// An 8 x 8 monochrome checkerboard (rows 0x55 and 0xAA).
std::unique_ptr<TBitmap> Checkerboard() { return CreateCheckerboardBitmap(clBlack, clWhite, true); }

// A DC with a different colour in every pixel.
std::unique_ptr<TDC> Colourful(Integer w, Integer h) {
  // Red grows by 20 per column and green by 30 per row, so no two pixels share a colour and one
  // that moved shows up as a difference. At 8 x 6 they reach 143 and 157; past 13 columns or 9
  // rows they would exceed 255.
  auto dc = WhiteDC(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) dc->SetPixels(x, y, RGB(x * 20 + 3, y * 30 + 7, (x * 7 + y * 11) & 0xFF));
  return dc;
}

// Goes row by row from the top left, so two snapshots of the same size compare with ==, a pixel at
// a time.
std::vector<TColor> AllPixels(TDC& dc, Integer w, Integer h) {
  std::vector<TColor> v;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) v.push_back(dc.GetPixels(x, y));
  return v;
}

TEST_F(DCBlitTest, TernaryOperationsCombinePatternSourceAndDestinationBitwise) {
  // The red bytes 0xF0, 0xCC and 0xAA hold all eight combinations of a pattern, source and
  // destination bit, so red alone is a full truth table. SRCINVERT, for example, gives 0xCC ^ 0xAA
  // = 0x66 there. Green and blue repeat the check with other bits.
  const Integer P = RGB(0xF0, 0x0F, 0x55), S = RGB(0xCC, 0x33, 0xAA), D = RGB(0xAA, 0x5A, 0x0F);
  // A complement also sets the byte above the three colour bytes. Without the mask those
  // expectations could not equal the RGB value read back.
  const auto m = [](Integer v) { return v & 0xFFFFFF; };
  const struct {
    const char* name;
    // The last two codes read as reverse Polish: DSPDxax is D ^ (S & (P ^ D)), which gives P where
    // S is 1 and D where it is 0. In red that is (0xCC & 0xF0) | (0x33 & 0xAA) = 0xE2. PSDPxax
    // swaps the roles of P and D and gives 0xB8.
    Cardinal rop;
    Integer expected;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, m(S & ~D)},
      {"NOTSRCCOPY", NOTSRCCOPY, m(~S)},
      {"NOTSRCERASE", NOTSRCERASE, m(~(S | D))},
      {"MERGECOPY", MERGECOPY, P & S},
      {"MERGEPAINT", MERGEPAINT, m(~S | D)},
      {"PATCOPY", PATCOPY, P},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, m(~D)},
      {"DSTCOPY", DSTCOPY, D},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
      {"brush where the source is 1", ROP_DSPDxax, (S & P) | (~S & D & 0xFFFFFF)},
      {"destination where the source is 1", ROP_PSDPxax, (S & D) | (~S & P & 0xFFFFFF)},
  };
  for (const auto& c : cases) {
    auto src = WhiteDC(2, 1);
    src->FillRect(Rect(0, 0, 2, 1), S);
    // Two pixels wide although one is blitted: the left one has to keep D, which shows that the
    // operation stays inside its rectangle.
    auto dst = WhiteDC(2, 1);
    dst->FillRect(Rect(0, 0, 2, 1), D);
    // The brush supplies P. The fill above names its colour itself, so the destination holds D
    // whatever the brush is.
    dst->GetBrush()->SetColor(P);
    EXPECT_TRUE(dst->BitBlt(1, 0, 1, 1, src.get(), 0, 0, c.rop)) << c.name;
    EXPECT_EQ(ColorToRGB(dst->GetPixels(1, 0)), c.expected) << c.name;
    EXPECT_EQ(ColorToRGB(dst->GetPixels(0, 0)), D) << c.name << " reached outside";
  }
}

TEST_F(DCBlitTest, MonochromeSourcesTakeTextAndBackgroundColours) {
  auto mono = TDC::CreateMemoryDC(4, 1, true);
  mono->SetPixels(0, 0, clBlack);
  mono->SetPixels(2, 0, clBlack);
  auto dst = WhiteDC(4, 1);
  // The destination's colours decide the conversion, not those of the monochrome source: black
  // bits take the text colour and white bits the background colour. Black at 0 and 2 gives r, the
  // untouched white at 1 and 3 gives b.
  dst->SetTextColor(clRed);
  dst->SetBkColor(clBlue);
  dst->BitBlt(0, 0, 4, 1, mono.get(), 0, 0, SRCCOPY);
  EXPECT_EQ(Pixels(*dst, kLegend), "rbrb\n");
}

TEST_F(DCBlitTest, ColourToMonochromeMakesTheSourceBackgroundWhite) {
  auto src = WhiteDC(4, 1);
  src->SetPixels(0, 0, clRed);
  src->SetPixels(1, 0, clBlue);
  src->SetPixels(3, 0, clRed);
  // In this direction the source's background colour decides: pixels equal to it turn white, all
  // others black. The white pixel at 2 therefore comes out black, which a conversion by brightness
  // would not do.
  src->SetBkColor(clRed);
  auto mono = TDC::CreateMemoryDC(4, 1, true);
  mono->BitBlt(0, 0, 4, 1, src.get(), 0, 0, SRCCOPY);
  EXPECT_EQ(Pixels(*mono, kLegend), ".##.\n");
}

TEST_F(DCBlitTest, MaskBlitPaintsTheBrushThroughAFrameControlGlyph) {
  auto mask = TDC::CreateMemoryDC(13, 13, true);
  mask->DrawFrameControl(Rect(0, 0, 13, 13), DFC_MENU, DFCS_MENUARROW);
  auto dst = WhiteDC(15, 13);
  // Lime is neither the brush colour nor one of the two conversion colours, so a g in the result
  // can only be a destination pixel that was kept.
  dst->FillRect(Rect(0, 0, 15, 13), clLime);
  dst->GetBrush()->SetColor(clRed);
  dst->SetTextColor(clWhite);  // the glyph's 0 bits become 1: brush there
  dst->SetBkColor(clBlack);    // the white around it becomes 0: destination kept
  // The glyph starts in column 4 of the mask and the blit begins at x = 2, so the red triangle
  // starts in column 6.
  dst->BitBlt(2, 0, 13, 13, mask.get(), 0, 0, ROP_DSPDxax);
  const std::string art = Pixels(*dst, kLegend);
  EXPECT_EQ(art, Lines({"ggggggggggggggg", "ggggggggggggggg", "ggggggggggggggg", "ggggggrgggggggg",
                        "ggggggrrggggggg", "ggggggrrrgggggg", "ggggggrrrrggggg", "ggggggrrrgggggg",
                        "ggggggrrggggggg", "ggggggrgggggggg", "ggggggggggggggg", "ggggggggggggggg",
                        "ggggggggggggggg"}));
}

TEST_F(DCBlitTest, PatternBrushesAlignToTheBrushOriginInDeviceCoordinates) {
  const auto board = Checkerboard();
  const struct {
    // Pattern pixel (0, 0) falls on this device position and the pattern repeats from there. An
    // origin of 9 therefore looks like an origin of 1.
    TPoint brushOrg;
    TPoint windowOrg;
    std::string art;
  } cases[] = {
      {{0, 0}, {0, 0}, Lines({"r.r.r", ".r.r.", "r.r.r"})},
      {{1, 0}, {0, 0}, Lines({".r.r.", "r.r.r", ".r.r."})},
      {{0, 1}, {0, 0}, Lines({".r.r.", "r.r.r", ".r.r."})},
      {{1, 1}, {0, 0}, Lines({"r.r.r", ".r.r.", "r.r.r"})},
      {{9, 0}, {0, 0}, Lines({".r.r.", "r.r.r", ".r.r."})},
      {{0, 0}, {1, 0}, Lines({"r.r.r", ".r.r.", "r.r.r"})},  // the window origin does not move it
  };
  for (const auto& c : cases) {
    // PatBlt and a FillRect with the context's brush have to place the pattern alike, so both are
    // held to the same picture.
    for (const bool viaPatBlt : {true, false}) {
      auto dc = WhiteDC(5, 3);
      dc->GetBrush()->SetBitmap(board.get());
      dc->SetTextColor(clRed);  // the pattern's 0 bits
      dc->SetBkColor(clWhite);
      dc->SetBrushOrg(c.brushOrg);
      dc->SetWindowOrg(c.windowOrg);
      // Offsetting the rectangle by the window origin keeps it on device pixels (0,0)-(5,3). With
      // origin (1,0) logical column 1 is device column 0, and the pattern still starts there with
      // r; aligned to logical coordinates it would start with a dot.
      const TPoint o = c.windowOrg;
      if (viaPatBlt) dc->PatBlt(o.X, o.Y, 5, 3, PATCOPY);
      else dc->FillRect(Rect(o.X, o.Y, o.X + 5, o.Y + 3));
      // Back to zero before reading, so that the logical coordinates of the read are device
      // coordinates again.
      dc->SetWindowOrg(TPoint{});
      const std::string art = Pixels(*dc, kLegend);
      EXPECT_EQ(art, c.art) << c.brushOrg.X << "," << c.brushOrg.Y << " window " << c.windowOrg.X
                            << (viaPatBlt ? " PatBlt" : " FillRect");
    }
  }
}

TEST_F(DCBlitTest, ColourPatternBrushesFillWithTheirOwnColoursFromTheBrushOrigin) {
  const auto dither = CreateCheckerboardBitmap(clRed, clBlue);
  const struct {
    // A checkerboard shows only whether X + Y is odd: 3 + 2 = 5 is, so {3, 2} gives the same
    // picture as {1, 0}. Text and background colours are left unset, since a colour pattern brings
    // its own.
    TPoint brushOrg;
    std::string art;
  } cases[] = {
      {{0, 0}, Lines({"rbrb", "brbr"})},
      {{1, 0}, Lines({"brbr", "rbrb"})},
      {{3, 2}, Lines({"brbr", "rbrb"})},
  };
  for (const auto& c : cases) {
    auto dc = WhiteDC(4, 2);
    dc->GetBrush()->SetBitmap(dither.get());
    dc->SetBrushOrg(c.brushOrg);
    dc->FillRect(Rect(0, 0, 4, 2));
    EXPECT_EQ(Pixels(*dc, kLegend), c.art) << c.brushOrg.X << "," << c.brushOrg.Y;
  }
}

TEST_F(DCBlitTest, InvertingTwiceRestoresEveryPixel) {
  const auto board = Checkerboard();
  const struct {
    const char* name;
    // Run twice on the same context, so each operation sets whatever brush and origin it needs
    // itself and the second run XORs with the same values as the first.
    std::function<void(TDC&)> op;
  } ops[] = {
      {"InvertRect", [](TDC& dc) { dc.InvertRect(Rect(1, 1, 7, 5)); }},
      {"DSTINVERT", [](TDC& dc) { dc.PatBlt(0, 0, 8, 6, DSTINVERT); }},
      {"PATINVERT checkerboard",
       [&](TDC& dc) {
         dc.GetBrush()->SetBitmap(board.get());
         dc.SetBrushOrg(TPoint{1, 0});
         dc.PatBlt(0, 0, 8, 6, PATINVERT);
       }},
      {"PATINVERT colour",
       [](TDC& dc) {
         dc.GetBrush()->SetColor(RGB(0x5A, 0xC3, 0x0F));
         dc.PatBlt(2, 0, 5, 6, PATINVERT);
       }},
  };
  for (const auto& o : ops) {
    auto dc = Colourful(8, 6);
    const auto before = AllPixels(*dc, 8, 6);
    o.op(*dc);
    // Guards the check below: an operation that did nothing would also leave the pixels as they
    // were.
    EXPECT_NE(AllPixels(*dc, 8, 6), before) << o.name;
    o.op(*dc);
    EXPECT_EQ(AllPixels(*dc, 8, 6), before) << o.name;
  }
}

TEST_F(DCBlitTest, InvertingThroughAnXorRegionTouchesOnlyTheSymmetricDifference) {
  // Two one-pixel outlines; the pattern blit over the clip box inverts only
  // where exactly one of them lies.
  auto outline = [](const TRect& r) {
    // The rectangle less itself shrunk by one on each side leaves a frame one pixel thick.
    TRect in = r;
    InflateRect(in, -1, -1);
    return TRegion(r).Subtracted(TRegion(in));
  };
  const TRegion a = outline(Rect(1, 1, 7, 5)), b = outline(Rect(2, 1, 8, 5));
  // The frames cover columns 1 to 6 and 2 to 7 of the same rows. Their top and bottom edges cancel
  // in columns 2 to 6, leaving 1 and 7, while the rows between keep columns 1, 2, 6 and 7.
  const TRegion diff = a.Xored(b);
  auto dc = WhiteDC(9, 6);
  // XOR with white inverts every bit, so white turns black and the second blit turns it back.
  dc->GetBrush()->SetColor(clWhite);
  dc->SelectClipRgn(&diff);
  TRect box;
  dc->GetClipBox(box);
  dc->PatBlt(box.Left, box.Top, box.Width(), box.Height(), PATINVERT);
  EXPECT_EQ(Pixels(*dc, kLegend), Lines({".........", ".#.....#.", ".##...##.", ".##...##.", ".#.....#.", "........."}));
  dc->PatBlt(box.Left, box.Top, box.Width(), box.Height(), PATINVERT);
  EXPECT_EQ(Pixels(*dc, kLegend), Lines({".........", ".........", ".........", ".........", ".........", "........."}));
}

TEST_F(DCBlitTest, StretchBltScalesAndBlitsReadOutsideTheSourceAsBlack) {
  auto src = WhiteDC(2, 1);
  src->SetPixels(0, 0, clRed);
  src->SetPixels(1, 0, clBlue);
  auto dst = WhiteDC(6, 2);
  // Two source pixels over four columns and two rows make a 2 x 2 block of each colour.
  dst->StretchBlt(Rect(0, 0, 4, 2), src.get(), Rect(0, 0, 2, 1), SRCCOPY);
  // Column 4 gets source pixel 1, blue. Column 5 asks for source column 2, which doesn't exist,
  // and turns black. The second row of these columns isn't covered and stays white.
  dst->BitBlt(4, 0, 2, 1, src.get(), 1, 0, SRCCOPY);
  EXPECT_EQ(Pixels(*dst, kLegend), Lines({"rrbbb#", "rrbb.."}));
}

TEST_F(DCBlitTest, BlitsWithASourceNeedOne) {
  auto dst = WhiteDC(2, 2);
  EXPECT_FALSE(dst->BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  dst->PatBlt(0, 0, 2, 2, SRCCOPY);  // ignored
  // Read after both calls, so the white pixels show that neither drew anything.
  EXPECT_EQ(Pixels(*dst, kLegend), Lines({"..", ".."}));
}

}  // namespace
