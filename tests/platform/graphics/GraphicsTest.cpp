// Colours, fonts, text, the canvas's pixel conventions and raster operations.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/AngledText.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtti/ObjectText.h"
#include "platform/internal/CanvasQt.h"
#include "tests/TestSupport.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// ---- colours ------------------------------------------------------------------------------

TEST_F(Graphics, NamedColoursHaveTheirValuesAndNames) {
  // Values are laid out 0x00BBGGRR, so red is the low byte and clRed is 0x0000FF. System colours
  // set the top bit and keep a table index in the low byte: clBtnFace, 0x8000000F, is entry 15.
  // Those literals don't fit a signed Integer, hence the casts.
  struct Case {
    TColor color;
    Integer value;
    const char* name;
  } cases[] = {
      {clBlack, 0x000000, "clBlack"},       {clMaroon, 0x000080, "clMaroon"},
      {clGreen, 0x008000, "clGreen"},       {clOlive, 0x008080, "clOlive"},
      {clNavy, 0x800000, "clNavy"},         {clPurple, 0x800080, "clPurple"},
      {clTeal, 0x808000, "clTeal"},         {clGray, 0x808080, "clGray"},
      {clSilver, 0xC0C0C0, "clSilver"},     {clRed, 0x0000FF, "clRed"},
      {clLime, 0x00FF00, "clLime"},         {clYellow, 0x00FFFF, "clYellow"},
      {clBlue, 0xFF0000, "clBlue"},         {clFuchsia, 0xFF00FF, "clFuchsia"},
      {clAqua, 0xFFFF00, "clAqua"},         {clWhite, 0xFFFFFF, "clWhite"},
      {clMoneyGreen, 0xC0DCC0, "clMoneyGreen"}, {clSkyBlue, 0xF0CAA6, "clSkyBlue"},
      {clCream, 0xF0FBFF, "clCream"},       {clMedGray, 0xA4A0A0, "clMedGray"},
      {clNone, 0x1FFFFFFF, "clNone"},       {clDefault, 0x20000000, "clDefault"},
      {clScrollBar, static_cast<Integer>(0x80000000), "clScrollBar"},
      {clWindow, static_cast<Integer>(0x80000005), "clWindow"},
      {clWindowText, static_cast<Integer>(0x80000008), "clWindowText"},
      {clBtnFace, static_cast<Integer>(0x8000000F), "clBtnFace"},
      {clBtnShadow, static_cast<Integer>(0x80000010), "clBtnShadow"},
      {clInfoBk, static_cast<Integer>(0x80000018), "clInfoBk"},
      {clHotLight, static_cast<Integer>(0x8000001A), "clHotLight"},
      {clMenuBar, static_cast<Integer>(0x8000001E), "clMenuBar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.color, c.value);
    EXPECT_EQ(ColorToString(c.color), c.name);
    EXPECT_EQ(StringToColor(c.name), c.value);
  }
  Integer v = 0;
  // Names are matched without regard to case, and the colour comes back through the second
  // argument.
  EXPECT_TRUE(IdentToColor("CLBTNFACE", v));
  EXPECT_EQ(v, clBtnFace);
  // clLtGray is a second name for clSilver's value. Reading accepts both names, but writing gives
  // clSilver, as the table above pins.
  EXPECT_TRUE(IdentToColor("clLtGray", v));
  EXPECT_EQ(v, clSilver);
  // A colour without a name is written as a dollar sign and eight hex digits, a form that
  // StringToColor reads back.
  EXPECT_EQ(ColorToString(0x00FF8000), "$00FF8000");
  EXPECT_EQ(StringToColor("$00FF8000"), 0x00FF8000);
  // Plain decimal numbers are accepted too: 255 is 0x0000FF, which is red.
  EXPECT_EQ(StringToColor("255"), clRed);
  // Text that is not a known name is tried as a number, so the error speaks of an integer and not
  // of a colour.
  EXPECT_EQ(MessageOf<EConvertError>([] { StringToColor("clChartreuse"); }),
            "'clChartreuse' is not a valid integer value");
  // Red goes in the low byte, green in the next and blue in the third: 1 + 2 * 256 + 3 * 65536 =
  // 0x030201.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  EXPECT_EQ(GetRValue(0x030201), 1);
  EXPECT_EQ(GetGValue(0x030201), 2);
  EXPECT_EQ(GetBValue(0x030201), 3);
}

TEST_F(Graphics, SystemColoursResolveThroughTheReplaceableTable) {
  // The table is addressed by the low byte of the system colour: 15 is clBtnFace (0x8000000F) and
  // 5 is clWindow (0x80000005).
  SetSysColor(15, RGB(1, 2, 3));
  SetSysColor(5, RGB(250, 251, 252));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(250, 251, 252));
  // Neither clRed nor clNone has the system bit set, so both pass through unchanged.
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // Drawing resolves them too.
  auto b = WhiteBitmap(2, 1);
  b->GetCanvas()->GetBrush()->SetColor(clBtnFace);
  b->GetCanvas()->FillRect(Rect(0, 0, 2, 1));
  EXPECT_EQ(b->GetCanvas()->GetPixels(1, 0), RGB(1, 2, 3));
  // The expectations above don't end the test when they fail, so the reset is still reached. The
  // check after it proves that the override is gone.
  ResetSysColors();
  EXPECT_NE(ColorToRGB(clBtnFace), RGB(1, 2, 3));
}

// ---- fonts ---------------------------------------------------------------------------------

TEST_F(Graphics, FontSizeAndHeightFollowPixelsPerInch) {
  // Height is minus size * ppi / 72, rounded to the nearest pixel. 8 points at 96 dpi are 10.67,
  // so -11; 7 points are 9.33, so -9; 10 points at 600 dpi are 83.33, so -83. At 72 dpi a point is
  // a pixel.
  struct Case {
    Integer ppi, size, height;
  } sizeToHeight[] = {{96, 8, -11}, {96, 10, -13}, {96, 9, -12}, {96, 7, -9},
                      {600, 10, -83}, {600, 8, -67}, {600, 12, -100}, {72, 10, -10}};
  for (const Case& c : sizeToHeight) {
    SCOPED_TRACE(c.ppi * 1000 + c.size);
    TFont f;
    f.SetPixelsPerInch(c.ppi);
    f.SetSize(c.size);
    EXPECT_EQ(f.GetHeight(), c.height);
  }
  // The way back is -height * 72 / ppi, rounded: -13 at 96 dpi gives 9.75, so 10. The -14 row is
  // an exact half, 10.5, and goes up to 11. A positive height yields a negative size, 16 giving
  // -12.
  struct Back {
    Integer ppi, height, size;
  } heightToSize[] = {{96, -11, 8}, {96, -13, 10}, {96, -15, 11}, {96, -14, 11},
                      {600, -83, 10}, {600, -100, 12}, {96, 16, -12}};
  for (const Back& c : heightToSize) {
    // Packs the resolution and the height into one number for the trace: 96 dpi with -11 shows as
    // 96011.
    SCOPED_TRACE(c.ppi * 1000 - c.height);
    TFont f;
    f.SetPixelsPerInch(c.ppi);
    f.SetHeight(c.height);
    EXPECT_EQ(f.GetSize(), c.size);
  }
  TFont d;
  EXPECT_EQ(d.GetName(), "MS Sans Serif");
  EXPECT_EQ(d.GetPixelsPerInch(), 96);
  EXPECT_EQ(d.GetSize(), 8);
  EXPECT_EQ(d.GetHeight(), -11);
  EXPECT_EQ(d.GetColor(), clWindowText);
  EXPECT_EQ(d.GetCharset(), DEFAULT_CHARSET);
  EXPECT_TRUE(d.GetStyle().Empty());
  // Assigning between resolutions keeps the point size.
  TFont printer;
  // The resolution must be set before Assign, because the target's own resolution turns the point
  // size into pixels. The source is 10 points at 96 dpi, height -13; copying that height would
  // give about 1.6 points at 600 dpi, whereas keeping the size gives -83.
  printer.SetPixelsPerInch(600);
  d.SetSize(10);
  d.SetName("Arial");
  d.SetStyle({fsBold});
  printer.Assign(&d);
  EXPECT_EQ(printer.GetHeight(), -83);
  EXPECT_EQ(printer.GetName(), "Arial");
  EXPECT_TRUE(printer.GetStyle().Contains(fsBold));
}

// ---- text -----------------------------------------------------------------------------------

// Reads advance widths and vertical metrics straight from a TrueType file,
// so that the canvas's measurements are checked against the font itself.
class TrueTypeMetrics {
 public:
  // Walks the file's table directory: the number of tables is at byte 4, and 16-byte records
  // follow from byte 12, each with a four-letter tag and, 8 bytes in, the table's offset. Only the
  // offsets are kept, so later reads are relative to the start of the file. A table that isn't
  // there makes at() throw.
  explicit TrueTypeMetrics(const std::string& path) : data_(ReadFile(path)) {
    const int n = U16(4);
    for (int i = 0; i < n; ++i) {
      const size_t e = 12 + 16 * static_cast<size_t>(i);
      tables_[data_.substr(e, 4)] = U32(e + 8);
    }
    // The fixed offsets are those of the TrueType tables: units per em in head, the number of full
    // advance entries in hhea, and the Windows ascent and descent in OS/2.
    unitsPerEm_ = U16(tables_.at("head") + 18);
    const size_t hhea = tables_.at("hhea");
    numHMetrics_ = U16(hhea + 34);
    const size_t os2 = tables_.at("OS/2");
    winAscent_ = U16(os2 + 74);
    winDescent_ = U16(os2 + 76);
  }
  // The units per em are the divisor in Width and Height, so tests assert this before they call
  // either.
  bool Valid() const { return unitsPerEm_ > 0; }

  // Each advance at the pixel size rounded to whole pixels, summed.
  int Width(const std::string& text, int ppem) const {
    int w = 0;
    // Rounding comes before summing, as whole-pixel advances require; rounding the sum instead
    // could differ by some pixels on a long text. Bytes are taken as character codes, so the text
    // must be ASCII.
    for (unsigned char c : text) w += RoundHalfUp(Advance(Glyph(c)) * ppem, unitsPerEm_);
    return w;
  }
  int Height(int ppem) const {
    // Ascent and descent are rounded separately and then added, which can differ by a pixel from
    // rounding their sum.
    return RoundHalfUp(winAscent_ * ppem, unitsPerEm_) + RoundHalfUp(winDescent_ * ppem, unitsPerEm_);
  }

 private:
  // Integer form of floor(num / den + 1/2), for a num that isn't negative: 5 over 2 becomes (10 +
  // 2) / 4 = 3. Long arguments leave room for units times pixels.
  static int RoundHalfUp(long num, long den) { return static_cast<int>((2 * num + den) / (2 * den)); }
  uint32_t U16(size_t at) const {
    // TrueType numbers are big-endian. The casts keep bytes from 0x80 up from being sign-extended,
    // and at() throws on a read past the end of the file.
    return (static_cast<unsigned char>(data_.at(at)) << 8) | static_cast<unsigned char>(data_.at(at + 1));
  }
  uint32_t U32(size_t at) const { return (U16(at) << 16) | U16(at + 2); }
  int Advance(uint32_t glyph) const {
    const size_t hmtx = tables_.at("hmtx");
    // hmtx holds four bytes per entry, an advance and a side bearing, for the first numHMetrics_
    // glyphs only. Later glyphs share the last advance, as the many equally wide glyphs of a
    // monospaced font do.
    if (glyph >= numHMetrics_) glyph = numHMetrics_ - 1;
    return static_cast<int>(U16(hmtx + 4 * glyph));
  }
  // cmap format 4 of the Windows Unicode subtable.
  uint32_t Glyph(uint32_t code) const {
    const size_t cmap = tables_.at("cmap");
    const uint32_t n = U16(cmap + 2);
    for (uint32_t i = 0; i < n; ++i) {
      const size_t rec = cmap + 4 + 8 * i;
      // Platform 3 with encoding 1 is the Windows Unicode subtable. Other records are passed over
      // because their codes or layout may differ.
      if (U16(rec) != 3 || U16(rec + 2) != 1) continue;
      const size_t sub = cmap + U32(rec + 4);
      const uint32_t segs = U16(sub + 6) / 2;
      // Four parallel arrays of 16-bit values, one value per segment, follow a 14-byte header. The
      // extra 2 skips a padding word between the end codes and the start codes.
      const size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                   ranges = deltas + 2 * segs;
      for (uint32_t s = 0; s < segs; ++s) {
        // Segments are sorted by end code, so the first one whose end reaches the code is the only
        // one that can hold it. If that segment starts later, the code lies in a gap and gets
        // glyph 0, the missing glyph.
        if (code > U16(ends + 2 * s)) continue;
        const uint32_t start = U16(starts + 2 * s);
        if (code < start) return 0;
        const uint32_t delta = U16(deltas + 2 * s), range = U16(ranges + 2 * s);
        // Without a range offset the glyph is code plus delta modulo 65536, which lets a delta act
        // as negative: code 65 with delta 65507 gives 65572, so glyph 36.
        if (range == 0) return (code + delta) & 0xFFFF;
        // The range offset counts bytes from the place where it is itself stored, hence the
        // address of the entry plus its value. Two bytes per code follow from the segment's start.
        const uint32_t g = U16(ranges + 2 * s + range + 2 * (code - start));
        // A zero in the glyph array means the missing glyph and must not have the delta added.
        return g ? (g + delta) & 0xFFFF : 0;
      }
    }
    return 0;
  }

  std::string data_;
  std::map<std::string, size_t> tables_;
  uint32_t unitsPerEm_ = 0, numHMetrics_ = 0, winAscent_ = 0, winDescent_ = 0;
};

// Asks fontconfig which file it would use for a family. It answers with its closest match even
// when the family isn't installed, so a path alone doesn't prove that the family is there.
std::string FontFile(const std::string& family) {
  const std::string cmd = "fc-match -f '%{file}' '" + family + "'";
  std::string out;
  // If the command can't be started the result is an empty string. The format prints no newline,
  // so the path needs no trimming.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST_F(Graphics, TextIsMeasuredInWholePixelAdvancesOfTheFont) {
  // The canvas is asked for Arial but checked against the file of Liberation Sans, so the test
  // also relies on the one being drawn with the other.
  const TrueTypeMetrics liberation(FontFile("Liberation Sans"));
  ASSERT_TRUE(liberation.Valid());
  const std::string text = "Racun od:";
  // 96 dpi: a bitmap's canvas. 10 points are 13 pixels.
  auto b = WhiteBitmap(4, 4);
  TCanvas* c = b->GetCanvas();
  EXPECT_EQ(c->GetDeviceCaps(LOGPIXELSY), 96);
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(10);
  EXPECT_EQ(c->GetFont()->GetHeight(), -13);
  EXPECT_EQ(c->TextWidth(text), liberation.Width(text, 13));
  // The literal pins the number independently of the metrics reader, so a mistake shared by the
  // reader and the canvas would still show.
  EXPECT_EQ(c->TextWidth(text), 59);  // 59.19 unrounded
  EXPECT_EQ(c->TextHeight(text), liberation.Height(13));
  TTextMetric tm;
  c->GetTextMetrics(tm);
  EXPECT_EQ(tm.tmHeight, liberation.Height(13));
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  // A negative height sets the em and not the cell: the em is 13 pixels, and what the cell has
  // beyond that is the internal leading.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 13);
  // 600 dpi: a canvas standing for a printer selects the font at its resolution.
  TMetafile mf;
  TMetafileCanvas printer(&mf, 600, 600);
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
  EXPECT_EQ(printer.GetFont()->GetPixelsPerInch(), 600);
  printer.GetFont()->SetName("Arial");
  printer.GetFont()->SetSize(10);
  EXPECT_EQ(printer.GetFont()->GetHeight(), -83);
  EXPECT_EQ(printer.TextWidth(text), liberation.Width(text, 83));
  // Not the 96 dpi width scaled up: 59 * 600 / 96 would be about 369. The advances are rounded
  // anew at 83 pixels per em.
  EXPECT_EQ(printer.TextWidth(text), 378);
  EXPECT_EQ(printer.TextHeight(text), liberation.Height(83));
  EXPECT_EQ(printer.TextExtent("").cx, 0);
}

TEST_F(Graphics, WindowsFacesUseTheirMetricCompatibleFaces) {
  auto b = WhiteBitmap(4, 4);
  TCanvas* c = b->GetCanvas();
  // One long line serves as a fingerprint of the face: two faces with different advances are
  // unlikely to sum to the same width. Name and size are set on each call, so the order of the
  // calls doesn't matter.
  auto width = [&](const char* face) {
    c->GetFont()->SetName(face);
    c->GetFont()->SetSize(12);
    return c->TextWidth("The quick brown fox jumps over 1234567890");
  };
  struct Case {
    const char* face;
    const char* installed;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"MS Sans Serif", "Carlito"},
               {"Microsoft Sans Serif", "Carlito"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    EXPECT_EQ(width(k.face), width(k.installed));
  }
  // Guards the loop above against passing for the wrong reason: if unknown names all fell back to
  // one font, the widths would agree here too.
  EXPECT_NE(width("MS Sans Serif"), width("DejaVu Sans"));
}

TEST_F(Graphics, DrawTextMeasuresLinesAndPrefixes) {
  auto b = WhiteBitmap(4, 4);
  TCanvas* c = b->GetCanvas();
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(10);
  const Integer h = c->TextHeight("X");
  struct Case {
    const char* text;
    Cardinal flags;
    // A negative value stands for the width of "one two", which is known only once the font is
    // selected.
    Integer boxWidth;
    const char* widthOf;  // the widest line
    Integer lines;
  } cases[] = {
      {"Hello", DT_SINGLELINE, 0, "Hello", 1},
      {"&File", DT_SINGLELINE, 0, "File", 1},
      {"&File", DT_SINGLELINE | DT_NOPREFIX, 0, "&File", 1},
      {"A&&B", 0, 0, "A&B", 1},
      {"a\r\nbb\nccc", 0, 0, "ccc", 3},
      {"a\r\nbb\nccc", DT_SINGLELINE, 0, "a\r\nbb\nccc", 1},
      {"", 0, 0, "", 0},
      {"one two three four", DT_WORDBREAK, -1, "one two", 3},
      {"one two three four", DT_WORDBREAK, 1, "three", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // The box starts with no height, its bottom equal to its top, so the bottom checked below must
    // have been written by DT_CALCRECT. In the last row the box is 1 pixel wide: each word takes a
    // line, and the right edge grows to the widest word, "three".
    TRect r = Rect(10, 20, 10 + (k.boxWidth < 0 ? c->TextWidth("one two") : k.boxWidth), 20);
    const Integer height = c->DrawText(k.text, r, k.flags | DT_CALCRECT);
    // The expected height is a whole number of lines. "\r\n" counts as one break like "\n", giving
    // three lines for "a\r\nbb\nccc", and an empty text has no lines and no height.
    EXPECT_EQ(height, k.lines * h);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Bottom, 20 + k.lines * h);
    // With DT_SINGLELINE the breaks stay in the text as characters, and their width is not pinned
    // here; that row checks only the height and the fixed edges.
    if (std::string(k.widthOf).find('\n') == std::string::npos) {
      EXPECT_EQ(r.Right, 10 + c->TextWidth(k.widthOf));
    }
  }
}

// The leftmost and rightmost columns with dark pixels in rows top..bottom-1.
std::pair<int, int> InkColumns(TBitmap& b, int top = 0, int bottom = -1) {
  if (bottom < 0) bottom = b.GetHeight();
  // Both stay -1 when there is no ink, so callers' lower bounds on the first column fail on a
  // blank picture. Ink is judged by the low byte, red: below 128 counts as dark, and a pure red
  // background doesn't count. One dark pixel settles a column.
  int lo = -1, hi = -1;
  for (int x = 0; x < b.GetWidth(); ++x)
    for (int y = top; y < bottom; ++y)
      if ((b.GetCanvas()->GetPixels(x, y) & 0xFF) < 128) {
        if (lo < 0) lo = x;
        hi = x;
        break;
      }
  return {lo, hi};
}

TEST_F(Graphics, DrawTextPlacesClipsAndMarksText) {
  auto b = WhiteBitmap(200, 40);
  TCanvas* c = b->GetCanvas();
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(10);
  c->GetFont()->SetColor(clBlack);
  c->GetBrush()->SetStyle(bsClear);
  const Integer w = c->TextWidth("Center");
  // Centred: the ink lies inside the centred cell.
  TRect r = Rect(0, 0, 200, 40);
  c->DrawText("Center", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  auto [lo, hi] = InkColumns(*b);
  EXPECT_GE(lo, (200 - w) / 2);
  EXPECT_LT(hi, (200 - w) / 2 + w);
  // The ink must span more than half the text's width, so a stray mark inside the cell is not
  // enough.
  EXPECT_GT(hi - lo, w / 2);
  // Right-aligned and clipped to a box narrower than the text.
  b->GetCanvas()->GetBrush()->SetStyle(bsSolid);
  // White stays the brush's colour for the rest of the test. The later switches between bsSolid
  // and bsClear rely on that: solid to wipe the bitmap, clear so that the text leaves the
  // background alone.
  b->GetCanvas()->GetBrush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 200, 40));
  c->GetBrush()->SetStyle(bsClear);
  r = Rect(50, 0, 70, 20);
  // The text is far wider than the 20-pixel box, and being right-aligned it would stick out on the
  // left. Ink from column 50 on therefore shows the clipping.
  c->DrawText("A long text that does not fit", r, DT_RIGHT | DT_SINGLELINE);
  std::tie(lo, hi) = InkColumns(*b);
  EXPECT_GE(lo, 50);
  EXPECT_LT(hi, 70);
  // Ellipsis: even unclipped, nothing is drawn past the box.
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(Rect(0, 0, 200, 40));
  c->GetBrush()->SetStyle(bsClear);
  r = Rect(10, 0, 60, 20);
  // DT_NOCLIP takes clipping away, so staying left of column 60 can come only from shortening the
  // text. Ink past column 40 shows that it wasn't cut more than needed.
  c->DrawText("A long text that does not fit", r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOCLIP);
  std::tie(lo, hi) = InkColumns(*b);
  EXPECT_GE(lo, 10);
  EXPECT_LT(hi, 60);
  EXPECT_GT(hi, 40);
  // A mnemonic underlines its character only; DT_HIDEPREFIX hides the mark.
  auto underlined = [&](Cardinal flags) {
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, 200, 40));
    c->GetBrush()->SetStyle(bsClear);
    TRect t = Rect(0, 0, 200, 40);
    c->DrawText("&File", t, flags | DT_SINGLELINE);
    TTextMetric tm;
    c->GetTextMetrics(tm);
    const Integer wf = c->TextWidth("F");
    // Searches the rows just below the baseline, where "File" has no descenders, for one whose ink
    // runs from column 0 to about the width of F. A line under the whole word would end further
    // right and be rejected.
    for (int y = tm.tmAscent + 1; y < tm.tmHeight + 2; ++y) {
      auto [a, z] = InkColumns(*b, y, y + 1);
      if (a == 0 && z >= wf - 2 && z < wf + 1) return true;
    }
    return false;
  };
  EXPECT_TRUE(underlined(0));
  EXPECT_FALSE(underlined(DT_HIDEPREFIX));
  EXPECT_FALSE(underlined(DT_NOPREFIX));
}

TEST_F(Graphics, TextOutFillsItsCellOnlyWithASolidBrush) {
  for (TBrushStyle style : {bsSolid, bsClear, bsCross}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto b = WhiteBitmap(100, 30);
    TCanvas* c = b->GetCanvas();
    c->GetFont()->SetName("Arial");
    c->GetFont()->SetSize(10);
    c->GetBrush()->SetColor(clRed);
    c->GetBrush()->SetStyle(style);
    c->TextOut(5, 5, "Hi");
    const TSize ext = c->TextExtent("Hi");
    // TextOut leaves the pen at the right end of the text on the same y, so a following call can
    // continue there.
    EXPECT_EQ(c->GetPenPos(), Point(5 + ext.cx, 5));
    // The cell's top corners hold background, not glyphs.
    const TColor expect = style == bsSolid ? clRed : clWhite;
    EXPECT_EQ(c->GetPixels(5, 5), expect);
    EXPECT_EQ(c->GetPixels(5 + ext.cx - 1, 5), expect);
    EXPECT_EQ(c->GetPixels(5 + ext.cx, 5), clWhite);
    EXPECT_EQ(c->GetPixels(5, 5 + ext.cy), clWhite);
  }
}

TEST_F(Graphics, UnturnedAngledTextMatchesTextRectWithItsLines) {
  // Turned text shares the straight text's look: at no angle, plain,
  // underlined and struck-out text land on the same pixels.
  const TFontStyles plain;
  for (const TFontStyles& style : {plain, TFontStyles{fsUnderline}, TFontStyles{fsStrikeOut},
                                   TFontStyles{fsUnderline, fsStrikeOut}}) {
    SCOPED_TRACE(style.Bits());
    std::unique_ptr<TBitmap> images[2];
    // Each way of drawing gets its own fresh bitmap and the same settings, so a differing pixel
    // can come only from the call.
    for (int i = 0; i < 2; ++i) {
      images[i] = WhiteBitmap(100, 30);
      TCanvas* c = images[i]->GetCanvas();
      c->GetFont()->SetName("Arial");
      c->GetFont()->SetSize(12);
      c->GetFont()->SetStyle(style);
      c->GetBrush()->SetStyle(bsClear);
      const TRect box{2, 2, 98, 28};
      if (i == 0) c->TextRect(box, 5, 4, "Quote");
      else TextRectAngled(*c, box, 5, 4, "Quote", 0);
    }
    EXPECT_EQ(BitmapImage(*images[0]), BitmapImage(*images[1]));
  }
}

// TextRectWithin: a text no wider than the width given, and a single glyph,
// come out as TextRect draws them; a wider text starts where TextRect starts
// it, inks nothing past the width and keeps every glyph's shape (as much ink
// in all as TextRect's).
TEST_F(Graphics, TextRectWithinDrawsAWiderTextCloserTogether) {
  struct Case {
    const char* text;
    int narrower;  // pixels the width given falls short of the text's
  };
  // The first three rows must match TextRect exactly: the full width, 4 pixels to spare, and a
  // single glyph, which has no neighbour to move closer to even when 3 pixels are missing. The
  // other rows are really narrowed.
  const Case cases[] = {{"5018.64406779661", 0}, {"5018.64406779661", -4}, {"W", 3},
                        {"5018.64406779661", 5}, {"5018.64406779661", 11}, {"Stove quote", 4}};
  // Sums darkness, 0 for white up to 255 for black, so antialiased edges count by their share. It
  // also reports the first and last inked columns; a blank image gives the image's width and -1.
  const auto inkOf = [](const QImage& aImage, int& aFirst, int& aLast) {
    long ink = 0;
    aFirst = aImage.width();
    aLast = -1;
    for (int x = 0; x < aImage.width(); ++x)
      for (int y = 0; y < aImage.height(); ++y) {
        const int dark = 255 - qGray(aImage.pixel(x, y));
        if (dark == 0) continue;
        ink += dark;
        aFirst = std::min(aFirst, x);
        aLast = x;
      }
    return ink;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.narrower));
    QImage images[2];
    Integer width = 0;
    for (int i = 0; i < 2; ++i) {
      auto bitmap = WhiteBitmap(200, 30);
      TCanvas* canvas = bitmap->GetCanvas();
      canvas->GetFont()->SetName("Arial");
      canvas->GetFont()->SetSize(9);
      canvas->GetBrush()->SetStyle(bsClear);
      const TRect box{2, 2, 198, 28};
      // Subtracting a negative value widens: -4 gives the text 4 pixels more than it needs. Both
      // passes compute the same number, which the checks after the loop use.
      width = canvas->TextWidth(c.text) - c.narrower;
      if (i == 0) canvas->TextRect(box, 5, 4, c.text);
      else canvas->TextRectWithin(box, 5, 4, c.text, width);
      images[i] = BitmapImage(*bitmap);
    }
    if (c.narrower <= 0 || std::string(c.text).size() == 1) {
      EXPECT_EQ(images[0], images[1]);
      continue;
    }
    int first[2], last[2];
    const long ink[2] = {inkOf(images[0], first[0], last[0]), inkOf(images[1], first[1], last[1])};
    EXPECT_EQ(first[1], first[0]);
    // The text starts at x = 5, so the given width ends just before column 5 + width.
    EXPECT_LT(last[1], 5 + width);
    EXPECT_LT(last[1], last[0]);
    // Antialiasing changes slightly when glyphs move, hence the 3 percent. Squeezed, dropped or
    // cut-off glyphs would change the ink by more.
    EXPECT_NEAR(static_cast<double>(ink[1]) / ink[0], 1.0, 0.03);
  }
}

// TextOffsetWithin: where TextRectWithin puts each character. A text that
// fits keeps TextRect's places (the width of the text before it); a
// narrowed one starts at 0, ends at the width given and moves every
// character toward the start, keeping their order.
TEST_F(Graphics, TextOffsetWithinFollowsTheNarrowedPlaces) {
  auto bitmap = WhiteBitmap(10, 10);
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetFont()->SetName("Arial");
  canvas->GetFont()->SetSize(9);
  const std::string text = "5018.64406779661";
  const Integer natural = canvas->TextWidth(text);
  for (const Integer width : {natural + 3, natural, natural - 5}) {
    SCOPED_TRACE(width);
    // Starts below 0 so that the first offset, 0, passes the strictly growing check.
    Integer previous = -1;
    // The index runs to the text's size inclusive, since the position after the last character is
    // a valid question too.
    for (size_t i = 0; i <= text.size(); ++i) {
      const Integer at = canvas->TextOffsetWithin(text, width, i);
      const Integer before = canvas->TextWidth(text.substr(0, i));
      if (width >= natural) {
        EXPECT_EQ(at, before) << i;
      } else {
        // Not strictly less, because at index 0 both are 0.
        EXPECT_LE(at, before) << i;
        EXPECT_GT(at, previous) << i;
      }
      previous = at;
    }
    EXPECT_EQ(canvas->TextOffsetWithin(text, width, 0), 0);
    EXPECT_EQ(canvas->TextOffsetWithin(text, width, text.size()), std::min(width, natural));
  }
}

// ---- pixel conventions -----------------------------------------------------------------------

struct ShapeCase {
  // The expected picture has one letter per pixel, 10 across and 8 down: # is black, r red, b blue
  // and a dot white. The drawing is a function of the canvas, so the same case can run on a bitmap
  // and on a metafile.
  const char* name;
  std::function<void(TCanvas&)> draw;
  std::string expect;
};

std::vector<ShapeCase> ShapeCases() {
  // The drawing functions outlive this call, so they capture the helper by value.
  auto pen = [](TCanvas& c, int width, TPenStyle style = psSolid) {
    c.GetPen()->SetColor(clBlack);
    c.GetPen()->SetWidth(width);
    c.GetPen()->SetStyle(style);
  };
  return {
      {"one-pixel Rectangle covers x1..x2-1",
       [=](TCanvas& c) {
         pen(c, 1);
         c.GetBrush()->SetStyle(bsClear);
         c.Rectangle(2, 1, 7, 5);
       },
       Rows({"..........", "..#####...", "..#...#...", "..#...#...", "..#####...", "..........",
             "..........", ".........."})},
      {"Rectangle fills inside the frame with the brush",
       [=](TCanvas& c) {
         pen(c, 1);
         c.GetBrush()->SetColor(clRed);
         c.Rectangle(2, 1, 7, 5);
       },
       Rows({"..........", "..#####...", "..#rrr#...", "..#rrr#...", "..#####...", "..........",
             "..........", ".........."})},
      {"Rectangle without pen is one pixel smaller",
       [=](TCanvas& c) {
         // The invisible pen still takes up the outline's place on the right and bottom: the fill
         // covers x 2..5 and y 1..3, where the frame would have reached 6 and 4.
         pen(c, 1, psClear);
         c.GetBrush()->SetColor(clRed);
         c.Rectangle(2, 1, 7, 5);
       },
       Rows({"..........", "..rrrr....", "..rrrr....", "..rrrr....", "..........", "..........",
             "..........", ".........."})},
      {"FillRect leaves out the right and bottom edges",
       [=](TCanvas& c) {
         c.GetBrush()->SetColor(clBlack);
         c.FillRect(Rect(2, 1, 7, 5));
       },
       Rows({"..........", "..#####...", "..#####...", "..#####...", "..#####...", "..........",
             "..........", ".........."})},
      {"FrameRect",
       [=](TCanvas& c) {
         // FrameRect draws with the brush and not the pen, one pixel wide, just inside the right
         // and bottom edges.
         c.GetBrush()->SetColor(clBlue);
         c.FrameRect(Rect(2, 1, 7, 5));
       },
       Rows({"..........", "..bbbbb...", "..b...b...", "..b...b...", "..bbbbb...", "..........",
             "..........", ".........."})},
      {"LineTo omits its last pixel",
       [=](TCanvas& c) {
         pen(c, 1);
         c.MoveTo(1, 1);
         c.LineTo(8, 1);
         c.MoveTo(1, 3);
         c.LineTo(1, 7);
         c.MoveTo(3, 3);
         // The diagonal stops at (6, 6); its end point (7, 7) stays white, as with the straight
         // lines.
         c.LineTo(7, 7);
       },
       Rows({"..........", ".#######..", "..........", ".#.#......", ".#..#.....", ".#...#....",
             ".#....#...", ".........."})},
      {"wide pens are centred on the outline",
       [=](TCanvas& c) {
         // The outline itself lies on x 3..8 and y 2..6. Three pixels of pen reach one further on
         // each side, covering x 2..9 and y 1..7, and leave open only pixels 5 and 6 of row 4.
         pen(c, 3);
         c.GetBrush()->SetStyle(bsClear);
         c.Rectangle(3, 2, 9, 7);
       },
       Rows({"..........", "..########", "..########", "..########", "..###..###", "..########",
             "..########", "..########"})},
      {"inside-frame pens stay inside the bounds",
       [=](TCanvas& c) {
         // The 2-pixel frame grows inwards only: x 2..7 and y 1..5 are covered, which leaves two
         // red pixels in row 3.
         pen(c, 2, psInsideFrame);
         c.GetBrush()->SetColor(clRed);
         c.Rectangle(2, 1, 8, 6);
       },
       Rows({"..........", "..######..", "..######..", "..##rr##..", "..######..", "..######..",
             "..........", ".........."})},
      {"Pixels",
       [=](TCanvas& c) {
         c.SetPixels(0, 0, clBlack);
         c.SetPixels(9, 7, clRed);
       },
       Rows({"#.........", "..........", "..........", "..........", "..........", "..........",
             "..........", ".........r"})},
  };
}

TEST_F(Graphics, ShapesFollowTheGdiPixelRules) {
  for (const ShapeCase& k : ShapeCases()) {
    SCOPED_TRACE(k.name);
    auto b = WhiteBitmap(10, 8);
    k.draw(*b->GetCanvas());
    EXPECT_EQ(Art(*b), k.expect);
  }
}

TEST_F(Graphics, ShapesFollowTheSameRulesOnA600DpiCanvas) {
  for (const ShapeCase& k : ShapeCases()) {
    if (std::string(k.name) == "Pixels") continue;  // a metafile keeps no pixels to read
    SCOPED_TRACE(k.name);
    TMetafile mf;
    {
      // The inner scope destroys the canvas before the metafile is given its size and played.
      TMetafileCanvas c(&mf, 600, 600);
      k.draw(c);
    }
    // A 10 x 8 pixel frame at 600 dpi, replayed one to one.
    mf.SetMMWidth(42);
    mf.SetMMHeight(34);
    auto b = WhiteBitmap(10, 8);
    b->GetCanvas()->StretchDraw(Rect(0, 0, 10, 8), &mf);
    EXPECT_EQ(Art(*b), k.expect);
  }
}

// A canvas over an image that reports 600 dpi, as a printer page does: its
// font is selected at 600 dpi and the pixel rules hold in its own pixels.
TEST_F(Graphics, ACanvasOverA600DpiImageMeasuresAndDrawsInItsOwnPixels) {
  const TrueTypeMetrics liberation(FontFile("Liberation Sans"));
  ASSERT_TRUE(liberation.Valid());
  QImage page(40, 30, QImage::Format_RGB32);
  // Qt keeps the resolution in dots per metre: 600 / 0.0254 is 23622 when rounded.
  page.setDotsPerMeterX(23622);  // 600 dpi
  page.setDotsPerMeterY(23622);
  page.fill(Qt::white);
  TCanvas c;
  SetCanvasTarget(c, MakeDeviceTarget(&page));
  EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSY), 600);
  c.GetFont()->SetName("Arial");
  c.GetFont()->SetSize(10);
  EXPECT_EQ(c.GetFont()->GetHeight(), -83);
  EXPECT_EQ(c.TextWidth("Racun od:"), liberation.Width("Racun od:", 83));
  EXPECT_EQ(c.TextHeight("Racun od:"), liberation.Height(83));
  // A 1-pixel frame of (10, 5)-(30, 25) covers x 10..29 and y 5..24.
  c.GetPen()->SetColor(clBlack);
  c.GetPen()->SetWidth(1);
  c.GetBrush()->SetStyle(bsClear);
  c.Rectangle(10, 5, 30, 25);
  // Detaches the canvas before the image is read, and before the image, declared first, goes out
  // of use.
  SetCanvasTarget(c, nullptr);
  // The bounds start inside out, so a blank page would come out as (40, 30, -1, -1) and fail the
  // comparison.
  int left = 40, top = 30, right = -1, bottom = -1, count = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (page.pixel(x, y) == qRgb(0, 0, 0)) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
        ++count;
      }
  EXPECT_EQ(std::make_tuple(left, top, right, bottom), std::make_tuple(10, 5, 29, 24));
  // Two rows of 20 and two columns of 18, the corners counted once: 76 pixels. Only exact black
  // counts, so a blurred or doubled line would change the number.
  EXPECT_EQ(count, 2 * 20 + 2 * 18);  // one pixel wide all round
}

TEST_F(Graphics, CanvasesAnswerTheirDeviceAndRefuseToDrawWithoutOne) {
  auto b = WhiteBitmap(30, 20, pf24bit);
  TCanvas* c = b->GetCanvas();
  EXPECT_EQ(c->GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(c->GetDeviceCaps(HORZRES), 30);
  EXPECT_EQ(c->GetDeviceCaps(VERTRES), 20);
  EXPECT_EQ(c->GetDeviceCaps(BITSPIXEL), 24);
  EXPECT_EQ(c->GetDeviceCaps(PLANES), 1);
  EXPECT_TRUE(c->GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT);
  // A bitmap has no physical page, so the printer measures answer 0.
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 0);
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALOFFSETX), 0);
  EXPECT_EQ(c->GetClipRect(), Rect(0, 0, 30, 20));
  c->SetClipRect(Rect(2, 2, 10, 10));
  // Narrows the region already set instead of replacing it: (2, 2, 10, 10) with (5, 0, 20, 8)
  // leaves (5, 2, 10, 8). The fill below covers the whole bitmap but may change only that part,
  // right and bottom edges excluded.
  c->IntersectClipRect(Rect(5, 0, 20, 8));
  EXPECT_EQ(c->GetClipRect(), Rect(5, 2, 10, 8));
  c->GetBrush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, 30, 20));
  EXPECT_EQ(c->GetPixels(4, 4), clWhite);
  EXPECT_EQ(c->GetPixels(5, 2), clBlack);
  EXPECT_EQ(c->GetPixels(9, 7), clBlack);
  EXPECT_EQ(c->GetPixels(10, 7), clWhite);
  c->ResetClipRect();
  // Reading outside the bitmap gives clNone and raises nothing.
  EXPECT_EQ(c->GetPixels(99, 0), clNone);

  TCanvas bare;
  EXPECT_FALSE(bare.HandleAllocated());
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { bare.Rectangle(0, 0, 5, 5); }), "Canvas does not allow drawing");
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { bare.TextOut(0, 0, "x"); }), "Canvas does not allow drawing");
  // Locking needs no device, unlike drawing.
  bare.Lock();
  EXPECT_EQ(bare.GetLockCount(), 1);
  bare.Unlock();
}

// ---- raster operations ---------------------------------------------------------------------

TEST_F(Graphics, CopyModesCombineSourceAndDestinationBitwise) {
  // The four pixels pair mixed bits with mixed bits, white with grey, black with white and one
  // uneven colour with another, so modes that agree on one pair differ on others.
  const Integer src[4] = {0x00F00FAA, 0x00FFFFFF, 0x00000000, 0x00123456};
  const Integer dst[4] = {0x003C3C3C, 0x00808080, 0x00FFFFFF, 0x00A5A5A5};
  const Integer brush = 0x0000FF0F;
  struct Case {
    const char* name;
    TCopyMode mode;
    // Computes the expected pixel from source and destination. SrcErase on the first pair is
    // 0xF00FAA & ~0x3C3C3C = 0xC00382.
    std::function<Integer(Integer, Integer)> f;
  } cases[] = {
      {"SrcCopy", cmSrcCopy, [](Integer s, Integer) { return s; }},
      {"SrcAnd", cmSrcAnd, [](Integer s, Integer d) { return s & d; }},
      {"SrcPaint", cmSrcPaint, [](Integer s, Integer d) { return s | d; }},
      {"SrcInvert", cmSrcInvert, [](Integer s, Integer d) { return s ^ d; }},
      {"SrcErase", cmSrcErase, [](Integer s, Integer d) { return s & ~d; }},
      {"NotSrcCopy", cmNotSrcCopy, [](Integer s, Integer) { return ~s; }},
      {"NotSrcErase", cmNotSrcErase, [](Integer s, Integer d) { return ~(s | d); }},
      {"MergePaint", cmMergePaint, [](Integer s, Integer d) { return ~s | d; }},
      {"MergeCopy", cmMergeCopy, [=](Integer s, Integer) { return s & brush; }},
      {"DstInvert", cmDstInvert, [](Integer, Integer d) { return ~d; }},
      {"PatCopy", cmPatCopy, [=](Integer, Integer) { return brush; }},
      {"PatInvert", cmPatInvert, [=](Integer, Integer d) { return brush ^ d; }},
      {"Blackness", cmBlackness, [](Integer, Integer) { return 0; }},
      {"Whiteness", cmWhiteness, [](Integer, Integer) { return 0xFFFFFF; }},
  };
  for (TPixelFormat f : {pf24bit, pf32bit}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (f == pf24bit ? " 24" : " 32"));
      auto s = WhiteBitmap(4, 1, f), d = WhiteBitmap(4, 1, f);
      for (int x = 0; x < 4; ++x) {
        s->GetCanvas()->SetPixels(x, 0, src[x]);
        d->GetCanvas()->SetPixels(x, 0, dst[x]);
      }
      // The brush takes part in MergeCopy, PatCopy and PatInvert, so the destination's brush must
      // be set before copying.
      d->GetCanvas()->GetBrush()->SetColor(brush);
      d->GetCanvas()->SetCopyMode(k.mode);
      d->GetCanvas()->CopyRect(Rect(0, 0, 4, 1), s->GetCanvas(), Rect(0, 0, 4, 1));
      // The complements set the high byte as well; the mask drops it, because a pixel holds only
      // 24 bits of colour.
      for (int x = 0; x < 4; ++x) EXPECT_EQ(d->GetCanvas()->GetPixels(x, 0), k.f(src[x], dst[x]) & 0xFFFFFF) << x;
    }
  }
  // Drawing a bitmap uses the canvas's copy mode as well; stretching repeats pixels.
  auto s = WhiteBitmap(2, 1), d = WhiteBitmap(4, 2);
  s->GetCanvas()->SetPixels(0, 0, clBlack);
  d->GetCanvas()->GetBrush()->SetColor(clRed);
  d->GetCanvas()->FillRect(Rect(0, 0, 4, 2));
  // With AND, black over red stays black and white over red leaves red. The 2 x 1 source is
  // doubled both ways, so each of its pixels becomes a 2 x 2 block.
  d->GetCanvas()->SetCopyMode(cmSrcAnd);
  d->GetCanvas()->StretchDraw(Rect(0, 0, 4, 2), s.get());
  EXPECT_EQ(Art(*d), Rows({"##rr", "##rr"}));
}

}  // namespace
