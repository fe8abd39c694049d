// Colours, fonts, the canvas's pixel conventions and raster operations,
// bitmaps (.bmp files), icons, metafiles and pictures in component streams.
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

#include "platform/graphics/Bitmaps.h"
#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtti/ObjectText.h"
#include "platform/internal/CanvasQt.h"
#include "tests/TestSupport.h"

namespace {

// Checks the graphics layer by drawing on very small bitmaps, reading the result back through the
// same canvas and comparing it with pictures written as rows of characters. Text sizes are
// compared with numbers taken from the font file itself, and damaged image files are made in
// memory from good ones or byte by byte. The tests share a fixture that starts the GUI system
// before each test and puts the system colours back afterwards. A small component defined near the
// end carries a font and a picture through component streams, and its class registration stands
// between the two halves of the unnamed namespace.
std::string DataPath(const std::string& name) { return std::string(FOLIAN_TEST_DATA) + "/graphics/" + name; }

// A file that can't be opened gives an empty string rather than an error, so a lost fixture first
// shows up in whatever uses the bytes, such as the check that rgb24.bmp has 102 bytes.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A white 24-bit bitmap.
std::unique_ptr<TBitmap> WhiteBitmap(int w, int h, TPixelFormat f = pf24bit) {
  // Nothing is painted here: the white comes from SetSize, which makes new pixels white. Tests
  // that compare whole pictures with Art depend on that start.
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(f);
  b->SetSize(w, h);
  return b;
}

// The bitmap as rows of characters: '#' black, '.' white, 'r' red, 'b' blue,
// '?' anything else.
std::string Art(TBitmap& b) {
  // Colours must match exactly, so a pixel one step away from black or red turns into '?' and
  // fails the comparison. Each row ends with a line break, the last one too, as in Rows.
  std::string out;
  for (int y = 0; y < b.GetHeight(); ++y) {
    for (int x = 0; x < b.GetWidth(); ++x) {
      const TColor c = b.GetCanvas()->GetPixels(x, y);
      out += c == clBlack ? '#' : c == clWhite ? '.' : c == clRed ? 'r' : c == clBlue ? 'b' : '?';
    }
    out += '\n';
  }
  return out;
}

// Gives the text Art would give for the same picture: {"##", "rr"} becomes "##\nrr\n". Dropping
// the last line break here or in Art alone would make every comparison fail.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + "\n";
  return out;
}

class Graphics : public ::testing::Test {
 protected:
  // Runs before each test, so a test can make bitmaps and fonts straight away, also when it is run
  // on its own.
  void SetUp() override { EnsureGuiSystem(); }
  // System colours are shared by the whole process. Putting them back here, and not only at the
  // end of a test, keeps a changed colour from reaching the next test when an assertion ends the
  // body early.
  void TearDown() override { ResetSysColors(); }
};

// ---- colours ------------------------------------------------------------------------------

TEST_F(Graphics, NamedColoursHaveTheirValuesAndNames) {
  struct Case {
    TColor color;
    // Red is the lowest byte and blue the highest of the three: clMaroon, 0x000080, is red 128.
    // The system colours are 0x80000000 plus a table index, 15 for clBtnFace; such a literal is
    // unsigned and too large for Integer, so the brace initialisation needs the cast.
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
  // Names are found whatever their case, and clLtGray is a second name for clSilver. The way back
  // from clSilver gives "clSilver", as the table above checks.
  EXPECT_TRUE(IdentToColor("CLBTNFACE", v));
  EXPECT_EQ(v, clBtnFace);
  EXPECT_TRUE(IdentToColor("clLtGray", v));
  EXPECT_EQ(v, clSilver);
  // A colour without a name is written as '$' and eight hexadecimal digits, which StringToColor
  // reads back. It takes decimal numbers as well: 255 is 0x0000FF, which is clRed. Text that is
  // neither a name nor a number ends in the integer conversion's error.
  EXPECT_EQ(ColorToString(0x00FF8000), "$00FF8000");
  EXPECT_EQ(StringToColor("$00FF8000"), 0x00FF8000);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(MessageOf<EConvertError>([] { StringToColor("clChartreuse"); }),
            "'clChartreuse' is not a valid integer value");
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  EXPECT_EQ(GetRValue(0x030201), 1);
  EXPECT_EQ(GetGValue(0x030201), 2);
  EXPECT_EQ(GetBValue(0x030201), 3);
}

TEST_F(Graphics, SystemColoursResolveThroughTheReplaceableTable) {
  // The index is the low byte of the system colour: 15 is clBtnFace (0x8000000F) and 5 is clWindow
  // (0x80000005). Plain colours and clNone don't go through the table and come back unchanged.
  SetSysColor(15, RGB(1, 2, 3));
  SetSysColor(5, RGB(250, 251, 252));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(250, 251, 252));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // Drawing resolves them too.
  auto b = WhiteBitmap(2, 1);
  b->GetCanvas()->GetBrush()->SetColor(clBtnFace);
  b->GetCanvas()->FillRect(Rect(0, 0, 2, 1));
  EXPECT_EQ(b->GetCanvas()->GetPixels(1, 0), RGB(1, 2, 3));
  ResetSysColors();
  EXPECT_NE(ColorToRGB(clBtnFace), RGB(1, 2, 3));
}

// ---- fonts ---------------------------------------------------------------------------------

TEST_F(Graphics, FontSizeAndHeightFollowPixelsPerInch) {
  // The height is the size times the resolution over 72, rounded and made negative: 8 points at 96
  // dpi are 10.67, so -11, and 10 points at 600 dpi are 83.33, so -83.
  struct Case {
    Integer ppi, size, height;
  } sizeToHeight[] = {{96, 8, -11}, {96, 10, -13}, {96, 9, -12}, {96, 7, -9},
                      {600, 10, -83}, {600, 8, -67}, {600, 12, -100}, {72, 10, -10}};
  for (const Case& c : sizeToHeight) {
    // Makes one number that names the case in a failure message: 96 dpi and 8 points give 96008.
    // The loop for the other direction does the same with the height.
    SCOPED_TRACE(c.ppi * 1000 + c.size);
    TFont f;
    f.SetPixelsPerInch(c.ppi);
    f.SetSize(c.size);
    EXPECT_EQ(f.GetHeight(), c.height);
  }
  // The way back is the height times 72 over the resolution, with the sign turned: -14 at 96 dpi
  // is 10.5 and rounds up to 11, the same size that -15 (11.25) gives. Several heights can
  // therefore share a size. A positive height keeps its meaning through a negative size: 16 gives
  // -12.
  struct Back {
    Integer ppi, height, size;
  } heightToSize[] = {{96, -11, 8}, {96, -13, 10}, {96, -15, 11}, {96, -14, 11},
                      {600, -83, 10}, {600, -100, 12}, {96, 16, -12}};
  for (const Back& c : heightToSize) {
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
  printer.SetPixelsPerInch(600);
  d.SetSize(10);
  d.SetName("Arial");
  d.SetStyle({fsBold});
  // At 96 dpi the source has height -13. Copied as it is to 600 dpi, that would be about 1.6
  // points; Assign has to work the height out again from 10 points, which gives -83.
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
  // Reads the table directory: the number of tables is at byte 4, and records of 16 bytes start at
  // byte 12, each with a four-letter tag first and the table's offset 8 bytes in. The reads check
  // their bounds and the table lookups use at(), so an empty or cut file, or one without a needed
  // table, throws std::out_of_range from the constructor.
  explicit TrueTypeMetrics(const std::string& path) : data_(ReadFile(path)) {
    const int n = U16(4);
    for (int i = 0; i < n; ++i) {
      const size_t e = 12 + 16 * static_cast<size_t>(i);
      tables_[data_.substr(e, 4)] = U32(e + 8);
    }
    unitsPerEm_ = U16(tables_.at("head") + 18);
    const size_t hhea = tables_.at("hhea");
    numHMetrics_ = U16(hhea + 34);
    const size_t os2 = tables_.at("OS/2");
    // Height builds on the Windows ascent and descent from the OS/2 table, not on the pair in
    // hhea, because the canvas's text height is compared with these.
    winAscent_ = U16(os2 + 74);
    winDescent_ = U16(os2 + 76);
  }
  bool Valid() const { return unitsPerEm_ > 0; }

  // Each advance at the pixel size rounded to whole pixels, summed.
  int Width(const std::string& text, int ppem) const {
    // Rounding each advance before adding matters: two advances of 7.4 pixels give 14, while
    // rounding their sum would give 15. Each byte is taken as one character code, so the text must
    // be plain ASCII or Latin-1. Kerning doesn't enter the sum.
    int w = 0;
    for (unsigned char c : text) w += RoundHalfUp(Advance(Glyph(c)) * ppem, unitsPerEm_);
    return w;
  }
  int Height(int ppem) const {
    // Ascent and descent are rounded one by one, so the result can differ by a pixel from rounding
    // their sum: 10.5 and 2.5 give 11 + 3 = 14, not 13.
    return RoundHalfUp(winAscent_ * ppem, unitsPerEm_) + RoundHalfUp(winDescent_ * ppem, unitsPerEm_);
  }

 private:
  // Adds a half before the division, all in integers: 5 over 2 becomes (10 + 2) / 4 = 3, and 7
  // over 5 becomes (14 + 5) / 10 = 1. Integer division cuts toward zero, so this holds for values
  // of zero and above only.
  static int RoundHalfUp(long num, long den) { return static_cast<int>((2 * num + den) / (2 * den)); }
  uint32_t U16(size_t at) const {
    // TrueType numbers have the high byte first. Without the casts to unsigned char, a byte of
    // 0x80 or more would be extended with its sign where char is signed and spoil the upper bits.
    return (static_cast<unsigned char>(data_.at(at)) << 8) | static_cast<unsigned char>(data_.at(at + 1));
  }
  uint32_t U32(size_t at) const { return (U16(at) << 16) | U16(at + 2); }
  int Advance(uint32_t glyph) const {
    const size_t hmtx = tables_.at("hmtx");
    // The metrics table may hold fewer full entries than the font has glyphs. The glyphs after the
    // last entry share its advance, so a higher index is brought back to that entry.
    if (glyph >= numHMetrics_) glyph = numHMetrics_ - 1;
    return static_cast<int>(U16(hmtx + 4 * glyph));
  }
  // cmap format 4 of the Windows Unicode subtable.
  uint32_t Glyph(uint32_t code) const {
    // Turns a character code into a glyph number, or 0 when the font has none. It looks for the
    // subtable with platform 3 and encoding 1, finds the segment that holds the code and then
    // applies one of the two ways a segment stores its glyphs.
    const size_t cmap = tables_.at("cmap");
    const uint32_t n = U16(cmap + 2);
    for (uint32_t i = 0; i < n; ++i) {
      const size_t rec = cmap + 4 + 8 * i;
      if (U16(rec) != 3 || U16(rec + 2) != 1) continue;
      const size_t sub = cmap + U32(rec + 4);
      const uint32_t segs = U16(sub + 6) / 2;
      // Four arrays of two-byte values follow each other, one value per segment in each. The extra
      // 2 after the end codes steps over a padding word; without it the other three arrays would
      // be read one place off.
      const size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                   ranges = deltas + 2 * segs;
      for (uint32_t s = 0; s < segs; ++s) {
        // Segments are sorted by their end code, so the first one whose end isn't below the code
        // is the only one that can hold it. If that one starts after the code, the code lies in a
        // gap and has no glyph.
        if (code > U16(ends + 2 * s)) continue;
        const uint32_t start = U16(starts + 2 * s);
        if (code < start) return 0;
        const uint32_t delta = U16(deltas + 2 * s), range = U16(ranges + 2 * s);
        // The sum is taken modulo 65536, which lets delta stand for a negative step: code 65 with
        // delta 65507 gives 65572, and the mask leaves glyph 36.
        if (range == 0) return (code + delta) & 0xFFFF;
        // The range value is a distance in bytes from its own place in the array, not from the
        // start of the table, so the address begins at ranges + 2 * s. A stored 0 means no glyph
        // and must stay 0; adding delta would turn it into some other glyph.
        const uint32_t g = U16(ranges + 2 * s + range + 2 * (code - start));
        return g ? (g + delta) & 0xFFFF : 0;
      }
    }
    return 0;
  }

  std::string data_;
  // Table tag to the table's offset from the start of the file, so the values can be used directly
  // as positions in data_.
  std::map<std::string, size_t> tables_;
  uint32_t unitsPerEm_ = 0, numHMetrics_ = 0, winAscent_ = 0, winDescent_ = 0;
};

std::string FontFile(const std::string& family) {
  // Asks fontconfig for the file of the best match. A family that isn't installed gives the file
  // of some other font and no error, so the fixed widths in the tests are what shows a missing
  // font. The format prints the path without a line break, so nothing has to be trimmed. If the
  // command can't be started, the result is empty.
  const std::string cmd = "fc-match -f '%{file}' '" + family + "'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST_F(Graphics, TextIsMeasuredInWholePixelAdvancesOfTheFont) {
  // The canvas is asked for Arial, but the numbers come from Liberation Sans, the face that stands
  // in for it. The test therefore needs that font installed.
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
  // The comparison above follows whatever font file was found; the fixed 59 ties the test to the
  // right one. It also shows the rounding of each advance.
  EXPECT_EQ(c->TextWidth(text), 59);  // 59.19 unrounded
  EXPECT_EQ(c->TextHeight(text), liberation.Height(13));
  TTextMetric tm;
  c->GetTextMetrics(tm);
  EXPECT_EQ(tm.tmHeight, liberation.Height(13));
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  // 13 is the em height in pixels for 10 points at 96 dpi. What the cell has beyond it is the
  // internal leading.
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
  // Stretching the screen width would give 59 * 600 / 96 = 368.75. The 378 can only come from
  // measuring with the font chosen at 83 pixels.
  EXPECT_EQ(printer.TextWidth(text), 378);
  EXPECT_EQ(printer.TextHeight(text), liberation.Height(83));
  EXPECT_EQ(printer.TextExtent("").cx, 0);
}

TEST_F(Graphics, WindowsFacesUseTheirMetricCompatibleFaces) {
  auto b = WhiteBitmap(4, 4);
  TCanvas* c = b->GetCanvas();
  // Equal widths for a long line with letters and digits are taken as a sign that both names lead
  // to the same face. The lambda leaves its font selected on the canvas, so each call sets both
  // name and size.
  auto width = [&](const char* face) {
    c->GetFont()->SetName(face);
    c->GetFont()->SetSize(12);
    return c->TextWidth("The quick brown fox jumps over 1234567890");
  };
  struct Case {
    const char* face;
    const char* installed;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"MS Sans Serif", "Liberation Sans"},
               {"Microsoft Sans Serif", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    EXPECT_EQ(width(k.face), width(k.installed));
  }
  // Without this check the test would also pass if every name, known or not, fell back to one and
  // the same font.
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
    // The box starts with no height, and DT_CALCRECT makes DrawText set its right and bottom
    // edges. A box width of -1 stands for the width of "one two", so the four words break into
    // "one two", "three" and "four". A width of 1 puts each word on its own line, and the box
    // grows to the widest, "three".
    TRect r = Rect(10, 20, 10 + (k.boxWidth < 0 ? c->TextWidth("one two") : k.boxWidth), 20);
    const Integer height = c->DrawText(k.text, r, k.flags | DT_CALCRECT);
    EXPECT_EQ(height, k.lines * h);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Bottom, 20 + k.lines * h);
    // With DT_SINGLELINE the line breaks stay in the one line. The width of that case isn't
    // compared; only its height and the edges that stay put are.
    if (std::string(k.widthOf).find('\n') == std::string::npos) {
      EXPECT_EQ(r.Right, 10 + c->TextWidth(k.widthOf));
    }
  }
}

// The leftmost and rightmost columns with dark pixels in rows top..bottom-1.
std::pair<int, int> InkColumns(TBitmap& b, int top = 0, int bottom = -1) {
  // A negative bottom stands for the full height. A pixel is ink when its lowest byte, the red
  // channel, is under 128, so black counts but red and white don't. Without any ink the result is
  // {-1, -1}, which the lower bounds in the tests then reject.
  if (bottom < 0) bottom = b.GetHeight();
  int lo = -1, hi = -1;
  for (int x = 0; x < b.GetWidth(); ++x)
    for (int y = top; y < bottom; ++y)
      if ((b.GetCanvas()->GetPixels(x, y) & 0xFF) < 128) {
        if (lo < 0) lo = x;
        // Columns are visited from left to right, so lo keeps the first one with ink and hi ends
        // as the last. One dark pixel settles a column, hence the break.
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
  // The two checks above would also hold for a thin sliver of text. This one asks for ink over
  // more than half the width.
  EXPECT_GT(hi - lo, w / 2);
  // Right-aligned and clipped to a box narrower than the text.
  b->GetCanvas()->GetBrush()->SetStyle(bsSolid);
  // The colour set here stays white for the later wipes, which switch only the style. The brush
  // goes back to clear before each text, so that DrawText doesn't fill behind it.
  b->GetCanvas()->GetBrush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 200, 40));
  c->GetBrush()->SetStyle(bsClear);
  r = Rect(50, 0, 70, 20);
  c->DrawText("A long text that does not fit", r, DT_RIGHT | DT_SINGLELINE);
  std::tie(lo, hi) = InkColumns(*b);
  EXPECT_GE(lo, 50);
  EXPECT_LT(hi, 70);
  // Ellipsis: even unclipped, nothing is drawn past the box.
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(Rect(0, 0, 200, 40));
  c->GetBrush()->SetStyle(bsClear);
  r = Rect(10, 0, 60, 20);
  c->DrawText("A long text that does not fit", r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOCLIP);
  std::tie(lo, hi) = InkColumns(*b);
  EXPECT_GE(lo, 10);
  EXPECT_LT(hi, 60);
  // The text must reach close to the box's right edge, so cutting it far too early fails as well.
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
    // Looks for the underline row by row, from just below the baseline to a little past the cell.
    // None of the letters in "File" goes below the baseline, so ink there can only be the line.
    for (int y = tm.tmAscent + 1; y < tm.tmHeight + 2; ++y) {
      auto [a, z] = InkColumns(*b, y, y + 1);
      // The line has to start at column 0 and end about where the F's advance ends, within two
      // pixels. A line under the whole word would end much further right and isn't accepted.
      if (a == 0 && z >= wf - 2 && z < wf + 1) return true;
    }
    return false;
  };
  EXPECT_TRUE(underlined(0));
  EXPECT_FALSE(underlined(DT_HIDEPREFIX));
  EXPECT_FALSE(underlined(DT_NOPREFIX));
}

TEST_F(Graphics, TextOutFillsItsCellOnlyWithASolidBrush) {
  // The hatched brush is tried too: it has a colour, yet it must leave the cell as empty as the
  // clear one does.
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
    EXPECT_EQ(c->GetPenPos(), Point(5 + ext.cx, 5));
    // The cell's top corners hold background, not glyphs.
    const TColor expect = style == bsSolid ? clRed : clWhite;
    EXPECT_EQ(c->GetPixels(5, 5), expect);
    EXPECT_EQ(c->GetPixels(5 + ext.cx - 1, 5), expect);
    // The filled cell leaves out its right and bottom edges: for a width of ext.cx from 5, the
    // last red column is 5 + ext.cx - 1, and the next is still white.
    EXPECT_EQ(c->GetPixels(5 + ext.cx, 5), clWhite);
    EXPECT_EQ(c->GetPixels(5, 5 + ext.cy), clWhite);
  }
}

// ---- pixel conventions -----------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  // Runs on a fresh canvas each time, so it sets the pen and brush it depends on and leaves the
  // others at their defaults.
  std::function<void(TCanvas&)> draw;
  std::string expect;
};

std::vector<ShapeCase> ShapeCases() {
  // The drawing functions copy this lambda with [=]. They run after ShapeCases has returned, so a
  // capture by reference would point at a local that is gone.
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
         // Covers columns 2 to 6 and rows 1 to 4; x2 = 7 and y2 = 5 are left out.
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
         pen(c, 1, psClear);
         c.GetBrush()->SetColor(clRed);
         // The same numbers without a pen fill columns 2 to 5 and rows 1 to 3, one less on each of
         // the two far sides than the framed version covers.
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
         c.GetBrush()->SetColor(clBlue);
         c.FrameRect(Rect(2, 1, 7, 5));
       },
       Rows({"..........", "..bbbbb...", "..b...b...", "..b...b...", "..bbbbb...", "..........",
             "..........", ".........."})},
      {"LineTo omits its last pixel",
       [=](TCanvas& c) {
         pen(c, 1);
         c.MoveTo(1, 1);
         // The end point isn't drawn: from (1, 1) to (8, 1) the line covers columns 1 to 7. The
         // diagonal below, from (3, 3) to (7, 7), ends in the same way at (6, 6).
         c.LineTo(8, 1);
         c.MoveTo(1, 3);
         c.LineTo(1, 7);
         c.MoveTo(3, 3);
         c.LineTo(7, 7);
       },
       Rows({"..........", ".#######..", "..........", ".#.#......", ".#..#.....", ".#...#....",
             ".#....#...", ".........."})},
      {"wide pens are centred on the outline",
       [=](TCanvas& c) {
         pen(c, 3);
         c.GetBrush()->SetStyle(bsClear);
         // The outline runs along columns 3 and 8 and rows 2 and 6. A pen of 3 adds one pixel on
         // either side, so the frame covers columns 2 to 4 and 7 to 9, and only columns 5 and 6 of
         // row 4 stay open.
         c.Rectangle(3, 2, 9, 7);
       },
       Rows({"..........", "..########", "..########", "..########", "..###..###", "..########",
             "..########", "..########"})},
      {"inside-frame pens stay inside the bounds",
       [=](TCanvas& c) {
         pen(c, 2, psInsideFrame);
         c.GetBrush()->SetColor(clRed);
         // The outer edge stays at columns 2 to 7 and rows 1 to 5, and the pen of 2 grows inward
         // from there. Two pixels in row 3 are left for the brush.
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
      // The recording canvas has its own block, so it is gone before the metafile is given a size
      // and replayed.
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
  // QImage takes dots per metre: 600 / 0.0254 is 23622.05.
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
  // The image is taken off the canvas before its pixels are read directly, so no canvas is still
  // attached to it by then.
  SetCanvasTarget(c, nullptr);
  // The limits start at the opposite ends, so the first black pixel sets all four. If nothing was
  // drawn, they stay as they are and the comparison below fails.
  int left = 40, top = 30, right = -1, bottom = -1, count = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (page.pixel(x, y) == qRgb(0, 0, 0)) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
        ++count;
      }
  EXPECT_EQ(std::make_tuple(left, top, right, bottom), std::make_tuple(10, 5, 29, 24));
  // Two full rows of 20 and two sides of 18, since the corners already belong to the rows: 76
  // pixels. A gap or a doubled line would change the count even if the outer limits were right.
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
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 0);
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALOFFSETX), 0);
  EXPECT_EQ(c->GetClipRect(), Rect(0, 0, 30, 20));
  c->SetClipRect(Rect(2, 2, 10, 10));
  // The two boxes share columns 5 to 9 and rows 2 to 7. The fill that follows covers the whole
  // bitmap, so the pixels on either side of that area show the clipping alone.
  c->IntersectClipRect(Rect(5, 0, 20, 8));
  EXPECT_EQ(c->GetClipRect(), Rect(5, 2, 10, 8));
  c->GetBrush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, 30, 20));
  EXPECT_EQ(c->GetPixels(4, 4), clWhite);
  EXPECT_EQ(c->GetPixels(5, 2), clBlack);
  EXPECT_EQ(c->GetPixels(9, 7), clBlack);
  EXPECT_EQ(c->GetPixels(10, 7), clWhite);
  c->ResetClipRect();
  // Reading outside the bitmap gives clNone instead of an error.
  EXPECT_EQ(c->GetPixels(99, 0), clNone);

  // A canvas without a target still answers questions and can be locked; only drawing raises an
  // error.
  TCanvas bare;
  EXPECT_FALSE(bare.HandleAllocated());
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { bare.Rectangle(0, 0, 5, 5); }), "Canvas does not allow drawing");
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { bare.TextOut(0, 0, "x"); }), "Canvas does not allow drawing");
  bare.Lock();
  EXPECT_EQ(bare.GetLockCount(), 1);
  bare.Unlock();
}

// ---- raster operations ---------------------------------------------------------------------

TEST_F(Graphics, CopyModesCombineSourceAndDestinationBitwise) {
  // White, black and two mixed values on each side, so that modes which agree on pure black and
  // white still differ in some pixel.
  const Integer src[4] = {0x00F00FAA, 0x00FFFFFF, 0x00000000, 0x00123456};
  const Integer dst[4] = {0x003C3C3C, 0x00808080, 0x00FFFFFF, 0x00A5A5A5};
  const Integer brush = 0x0000FF0F;
  struct Case {
    const char* name;
    TCopyMode mode;
    // Works out the expected pixel from source and destination. The modes that use ~ also set bits
    // above the 24 colour bits, which the mask in the comparison removes. SrcErase on the first
    // pixel, 0xF00FAA with 0x3C3C3C, gives 0xC00382.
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
      // The brush matters only to MergeCopy, PatCopy and PatInvert. It is set for all modes, which
      // also shows that the others ignore it.
      d->GetCanvas()->GetBrush()->SetColor(brush);
      d->GetCanvas()->SetCopyMode(k.mode);
      d->GetCanvas()->CopyRect(Rect(0, 0, 4, 1), s->GetCanvas(), Rect(0, 0, 4, 1));
      for (int x = 0; x < 4; ++x) EXPECT_EQ(d->GetCanvas()->GetPixels(x, 0), k.f(src[x], dst[x]) & 0xFFFFFF) << x;
    }
  }
  // Drawing a bitmap uses the canvas's copy mode as well; stretching repeats pixels.
  auto s = WhiteBitmap(2, 1), d = WhiteBitmap(4, 2);
  // The source is now one black and one white pixel. ANDed with the red ground, black stays black
  // and white becomes red, and the stretch makes each pixel a 2 x 2 block.
  s->GetCanvas()->SetPixels(0, 0, clBlack);
  d->GetCanvas()->GetBrush()->SetColor(clRed);
  d->GetCanvas()->FillRect(Rect(0, 0, 4, 2));
  d->GetCanvas()->SetCopyMode(cmSrcAnd);
  d->GetCanvas()->StretchDraw(Rect(0, 0, 4, 2), s.get());
  EXPECT_EQ(Art(*d), Rows({"##rr", "##rr"}));
}

// ---- bitmaps ------------------------------------------------------------------------------------

// The pixels of the 5 x 3 pattern the .bmp fixtures were made from.
const TColor kPattern[3][5] = {
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
    {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(128, 128, 128), RGB(64, 32, 16)},
    {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)},
};

int ChannelDiff(TColor a, TColor b) {
  int m = 0;
  // Gives the largest difference found in any one channel: (64, 32, 16) against (66, 32, 16) is 2.
  // Bits above the lowest 24 are left out.
  for (int s = 0; s < 24; s += 8) m = std::max(m, std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)));
  return m;
}

std::unique_ptr<TBitmap> LoadBitmap(const std::string& bytes) {
  auto b = std::make_unique<TBitmap>();
  // Errors from the load pass on to the caller, which the tests of damaged files need. The bitmap
  // made before the error is freed by its unique_ptr.
  TStringStream s(bytes);
  b->LoadFromStream(s);
  return b;
}

TEST_F(Graphics, BitmapFilesOfEveryDepthLoad) {
  struct Case {
    const char* file;
    TPixelFormat format;
    // Sixteen-bit files keep only five or six bits per channel, so their colours come back a few
    // steps off. The other depths must match exactly.
    int tolerance;
  } cases[] = {{"rgb24.bmp", pf24bit, 0},  {"rgb32.bmp", pf32bit, 0}, {"rgba-v5.bmp", pf32bit, 0},
               {"pal4.bmp", pf4bit, 0},    {"rle8.bmp", pf8bit, 0},   {"rgb565.bmp", pf16bit, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromFile(DataPath(k.file)));
    EXPECT_EQ(b.GetPixelFormat(), k.format);
    ASSERT_EQ(b.GetWidth(), 5);
    ASSERT_EQ(b.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_LE(ChannelDiff(b.GetCanvas()->GetPixels(x, y), kPattern[y][x]), k.tolerance) << x << "," << y;
  }
  TBitmap mono;
  mono.LoadFromFile(DataPath("mono.bmp"));
  EXPECT_TRUE(mono.GetMonochrome());
  // The fixture has the light colours of kPattern as white and the dark ones as black.
  EXPECT_EQ(Art(mono), Rows({"#.#.#", "..#.#", "#.##."}));
  TBitmap gray;
  gray.LoadFromFile(DataPath("gray8.bmp"));
  EXPECT_EQ(gray.GetPixelFormat(), pf8bit);
  ASSERT_EQ(gray.GetWidth(), 17);
  for (int x = 0; x < 17; ++x) EXPECT_EQ(gray.GetCanvas()->GetPixels(x, 0), RGB(x * 15, x * 15, x * 15));
}

// A Windows bitmap file with a 40-byte header.
std::string MakeBmp(int w, int h, int bits, int compression, const std::vector<TColor>& palette,
                    const std::string& pixels) {
  std::string out;
  // These two append numbers with the low byte first. A negative width or height passed through
  // uint32_t keeps its two's complement bits, as the file format stores it.
  auto u16 = [&](uint32_t v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  // The pixels start after the 14-byte file header, the 40-byte info header and four bytes for
  // each palette colour: with four colours that is byte 70. The pixel bytes are appended as given,
  // so the caller supplies row order and padding.
  const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  out += "BM";
  u32(off + static_cast<uint32_t>(pixels.size()));
  u32(0);
  u32(off);
  u32(40);
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));
  u16(1);
  u16(static_cast<uint32_t>(bits));
  u32(static_cast<uint32_t>(compression));
  u32(static_cast<uint32_t>(pixels.size()));
  // Pixels per metre, across and down: 96 dpi is 96 / 0.0254, about 3780.
  u32(3780);
  u32(3780);
  u32(static_cast<uint32_t>(palette.size()));
  u32(0);
  for (TColor c : palette) {
    out += char(GetBValue(c));
    out += char(GetGValue(c));
    out += char(GetRValue(c));
    out += '\0';
  }
  return out + pixels;
}

std::string Bytes(std::initializer_list<int> b) {
  // Adds the values one at a time, so zero bytes are kept. A string literal without a length would
  // end at the first one.
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST_F(Graphics, RunLengthEncodedBitmapsDecodeAndDamagedRunsAreRefused) {
  const std::vector<TColor> pal = {clBlack, clRed, clBlue, clWhite};
  // RLE8, 4 x 3: a run and a pixel; an absolute run; a delta, then a run.
  const std::string rle8 = Bytes({3, 1, 1, 2, 0, 0, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1});
  auto b = LoadBitmap(MakeBmp(4, 3, 8, 1, pal, rle8));
  EXPECT_EQ(b->GetPixelFormat(), pf8bit);
  EXPECT_EQ(Art(*b), Rows({"##..", "brb#", "rrrb"}));
  // RLE4, 4 x 2: a run of alternating nibbles, then an absolute run.
  const std::string rle4 = Bytes({4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1});
  b = LoadBitmap(MakeBmp(4, 2, 4, 2, pal, rle4));
  EXPECT_EQ(b->GetPixelFormat(), pf4bit);
  EXPECT_EQ(Art(*b), Rows({".#r#", "rbrb"}));
  // Pixels past the end of a row are dropped, as encoders pad rows with them.
  b = LoadBitmap(MakeBmp(4, 2, 8, 1, pal, Bytes({6, 1, 0, 0, 0, 5, 2, 2, 2, 2, 3, 0, 0, 1})));
  // The bottom row had a run of six for four pixels, and the top one five single pixels, the last
  // of them white. The surplus must not spill into the next row.
  EXPECT_EQ(Art(*b), Rows({"bbbb", "rrrr"}));
  b = LoadBitmap(MakeBmp(4, 1, 4, 2, pal, Bytes({7, 0x13, 0, 1})));
  EXPECT_EQ(Art(*b), Rows({"r.r."}));
  struct Bad {
    const char* name;
    int bits, compression;
    std::string data;
  } bad[] = {
      {"rows past the image", 8, 1, Bytes({0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
      {"delta past the image", 8, 1, Bytes({0, 2, 0, 9, 0, 1})},
      {"no end mark", 8, 1, Bytes({2, 1, 0, 0})},
      {"cut in an absolute run", 8, 1, Bytes({0, 4, 1, 1})},
      {"RLE4 rows past the image", 4, 2, Bytes({0, 0, 0, 0, 0, 0, 2, 0x11, 0, 1})},
      {"RLE8 on 4 bits", 4, 1, rle8},
  };
  for (const Bad& k : bad) {
    SCOPED_TRACE(k.name);
    // All of these are read as 4 x 3 pictures with the same palette. Three line ends, for
    // instance, put the position above the last row, and the run that follows has no row to go to.
    // RLE8 data is also refused when the header says 4 bits, although the same bytes decode well
    // at 8.
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(MakeBmp(4, 3, k.bits, k.compression, pal, k.data)); }),
              "Bitmap image is not valid");
  }
}

TEST_F(Graphics, DamagedBitmapFilesAreRefused) {
  const std::string good = ReadFile(DataPath("rgb24.bmp"));
  // 54 bytes of headers and three rows of 16: five pixels of three bytes are 15, padded to a
  // multiple of four. The patches below write at fixed positions and rely on this layout: width at
  // 18, height at 22, bits at 28 and compression at 30.
  ASSERT_EQ(good.size(), 102u);
  // Works on a copy, so each case differs from the good file in its own bytes only. Numbers are
  // given low byte first: {0x40, 0x9C, 0, 0} is 40000.
  auto patch = [&](size_t at, std::initializer_list<int> bytes) {
    std::string s = good;
    size_t i = at;
    for (int v : bytes) s[i++] = static_cast<char>(v);
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"magic", patch(0, {'B', 'X'})},
      {"header size 41", patch(14, {41})},
      {"header size 2", patch(14, {2})},
      {"width 0", patch(18, {0, 0, 0, 0})},
      {"negative width", patch(18, {0xFB, 0xFF, 0xFF, 0xFF})},
      {"width 40000", patch(18, {0x40, 0x9C, 0, 0})},
      {"height 0", patch(22, {0, 0, 0, 0})},
      {"height -2^31", patch(22, {0, 0, 0, 0x80})},
      {"30000 x 30000", patch(18, {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0})},
      {"10000 x 10000 in 100 bytes", patch(18, {0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0})},
      {"planes 2", patch(26, {2})},
      {"7 bits a pixel", patch(28, {7})},
      {"compression 9", patch(30, {9})},
      {"RLE8 on 24 bits", patch(30, {1})},
      {"bit fields on 24 bits", patch(30, {3})},
      {"pixels past the end", patch(10, {0xFF, 0xFF, 0, 0})},
      {"pixels inside the header", patch(10, {20, 0, 0, 0})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(k.data); }), "Bitmap image is not valid");
  }
  const std::string pal4 = ReadFile(DataPath("pal4.bmp"));
  std::string manyColours = pal4;
  // Byte 46 begins the number of palette colours: 0x012C is 300, while four bits can name only 16.
  manyColours[46] = 0x2C;
  manyColours[47] = 0x01;  // 300 palette entries
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(manyColours); }), "Bitmap image is not valid");
  // Every cut short file.
  for (const std::string* file : {&good, &pal4}) {
    // Goes through every length from nothing to one byte short, so the headers, the palette and
    // the last row are all cut at each place.
    for (size_t n = 0; n < file->size(); ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(file->substr(0, n)); }), "Bitmap image is not valid");
    }
  }
  // A top-down file is the same picture.
  std::string topDown = patch(22, {0xFD, 0xFF, 0xFF, 0xFF});
  // The patched height is -3, which marks rows stored from the top. The three rows of 16 bytes are
  // put in reverse order to go with it, so the picture stays the same.
  for (int y = 0; y < 3; ++y) topDown.replace(54 + 16 * y, 16, good.substr(54 + 16 * (2 - y), 16));
  auto td = LoadBitmap(topDown);
  EXPECT_EQ(td->GetCanvas()->GetPixels(0, 0), kPattern[0][0]);
  EXPECT_EQ(td->GetCanvas()->GetPixels(4, 2), kPattern[2][4]);
}

std::unique_ptr<TBitmap> PatternBitmap(TPixelFormat f) {
  auto b = WhiteBitmap(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b->GetCanvas()->SetPixels(x, y, kPattern[y][x]);
  // The pattern is painted at 24 bits and converted afterwards, so every caller gets the result of
  // the library's own conversion. At low depths the pixels are no longer those of kPattern.
  b->SetPixelFormat(f);
  return b;
}

TEST_F(Graphics, BitmapsRoundTripThroughFilesInEveryPixelFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    SCOPED_TRACE(static_cast<int>(f));
    auto b = PatternBitmap(f);
    TMemoryStream s;
    b->SaveToStream(s);
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    // The load must stop exactly at the end of the picture; in a larger stream other data may
    // follow.
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    EXPECT_EQ(back.GetPixelFormat(), f == pfDevice ? pf24bit : f);
    // Compared with the converted bitmap and not with kPattern, because the colours lost in the
    // conversion aren't the file's doing.
    EXPECT_EQ(Art(back), Art(*b));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetCanvas()->GetPixels(x, y), b->GetCanvas()->GetPixels(x, y));
  }
  // Conversions go to the nearest colour the format has.
  auto mono = PatternBitmap(pf1bit);
  EXPECT_EQ(mono->GetCanvas()->GetPixels(0, 0), clBlack);
  EXPECT_EQ(mono->GetCanvas()->GetPixels(3, 0), clWhite);
  auto vga = PatternBitmap(pf4bit);
  EXPECT_EQ(vga->GetCanvas()->GetPixels(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(vga->GetCanvas()->GetPixels(3, 1), RGB(128, 128, 128));
}

TEST_F(Graphics, ScanLinesAreLaidOutAsTheirPixelFormat) {
  auto b24 = PatternBitmap(pf24bit);
  // The pointer leads into the bitmap's own memory, so the write further down changes the picture.
  // The fifth pixel starts at byte 4 * 3 = 12 here, and at 4 * 4 = 16 in the 32-bit row below,
  // where a fourth byte of 255 follows the colours.
  auto* row = static_cast<unsigned char*>(b24->ScanLine(1));
  EXPECT_EQ(row[0], 0);  // yellow: blue, green, red
  EXPECT_EQ(row[1], 255);
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(row[12], 16);  // (64, 32, 16)
  EXPECT_EQ(row[13], 32);
  EXPECT_EQ(row[14], 64);
  row[0] = 200;  // writes show
  EXPECT_EQ(b24->GetCanvas()->GetPixels(0, 1), RGB(255, 255, 200));

  auto b32 = PatternBitmap(pf32bit);
  row = static_cast<unsigned char*>(b32->ScanLine(1));
  EXPECT_EQ(row[16], 16);
  EXPECT_EQ(row[17], 32);
  EXPECT_EQ(row[18], 64);
  EXPECT_EQ(row[19], 255);

  auto b4 = PatternBitmap(pf4bit);
  row = static_cast<unsigned char*>(b4->ScanLine(0));
  // Two pixels share a byte, the left one in the high half: red 9 and green 10 make 0x9A. The
  // fifth pixel has the high half of the third byte, so 0xF0 turns it white.
  EXPECT_EQ(row[0], 0x9A);  // VGA red 9, green 10, blue 12, white 15, black 0
  EXPECT_EQ(row[1], 0xCF);
  EXPECT_EQ(row[2], 0x00);
  row[2] = 0xF0;
  EXPECT_EQ(b4->GetCanvas()->GetPixels(4, 0), clWhite);

  auto b1 = PatternBitmap(pf1bit);
  row = static_cast<unsigned char*>(b1->ScanLine(0));
  // The first pixel is the top bit, and the mask drops the three bits beyond the fifth pixel. Only
  // the fourth pixel, white, is set. Green turns black in this conversion, unlike in the file
  // mono.bmp, where it is white.
  EXPECT_EQ(row[0] & 0xF8, 0x10);  // black, black? the red pixel is dark: 0 0 0 1 0
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { b1->ScanLine(3); }), "Scan line index out of range");
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { b1->ScanLine(-1); }), "Scan line index out of range");
}

TEST_F(Graphics, BitmapSizeMaskAndTransparency) {
  auto b = WhiteBitmap(3, 2);
  b->GetCanvas()->SetPixels(0, 0, clRed);
  b->SetSize(5, 3);  // keeps what stays inside, new pixels are white
  EXPECT_EQ(Art(*b), Rows({"r....", ".....", "....."}));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { b->SetSize(40000, 1); }), "Image is too large (40000 x 1)");
  // The refused size leaves the bitmap as it was.
  EXPECT_EQ(b->GetWidth(), 5);
  // Transparent drawing leaves the transparent colour's pixels alone.
  b->GetCanvas()->SetPixels(0, 2, clBlue);
  // Until a colour is set, the transparent colour follows the picture: painting the bottom-left
  // pixel blue has just changed it. Setting one makes it fixed.
  EXPECT_EQ(b->GetTransparentColor(), clBlue);  // the bottom-left pixel
  b->SetTransparentColor(clWhite);
  EXPECT_EQ(b->GetTransparentMode(), tmFixed);
  b->SetTransparent(true);
  auto d = WhiteBitmap(5, 3);
  d->GetCanvas()->GetBrush()->SetColor(clBlack);
  d->GetCanvas()->FillRect(Rect(0, 0, 5, 3));
  d->GetCanvas()->Draw(0, 0, b.get());
  EXPECT_EQ(Art(*d), Rows({"r####", "#####", "b####"}));
  // A mask: the colour white, every other black.
  b->Mask(clRed);
  EXPECT_TRUE(b->GetMonochrome());
  EXPECT_EQ(Art(*b), Rows({".####", "#####", "#####"}));
  TBitmap empty;
  EXPECT_TRUE(empty.GetEmpty());
  empty.GetCanvas()->Rectangle(0, 0, 4, 4);  // nothing to draw on: nothing happens
}

// ---- icons, metafiles, pictures --------------------------------------------------------------

TEST_F(Graphics, IconsDrawWithTheirTransparency) {
  TIcon icon;
  icon.LoadFromFile(DataPath("icon.ico"));
  EXPECT_EQ(icon.GetWidth(), 32);
  EXPECT_EQ(icon.GetHeight(), 32);
  auto b = WhiteBitmap(32, 32);
  b->GetCanvas()->Draw(0, 0, &icon);
  // The icon is transparent at this place, so the white of the bitmap shows through.
  EXPECT_EQ(b->GetCanvas()->GetPixels(1, 1), clWhite);
  EXPECT_EQ(b->GetCanvas()->GetPixels(6, 6), clRed);
  EXPECT_EQ(b->GetCanvas()->GetPixels(15, 15), clBlue);
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { icon.SetWidth(16); }), "Cannot change the size of an icon");
  const std::string file = ReadFile(DataPath("icon.ico"));
  // The lengths cut the file within the 6-byte header, right after it, after the first 16-byte
  // directory entry (6 + 16 = 22) and inside the image data.
  for (size_t n : {0, 5, 6, 22, 100, 1000}) {
    SCOPED_TRACE(n);
    TStringStream s(file.substr(0, n));
    TIcon cut;
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { cut.LoadFromStream(s); }), "Icon image is not valid");
  }
  TMemoryStream saved;
  icon.SaveToStream(saved);
  EXPECT_EQ(saved.GetSize(), static_cast<Int64>(file.size()));
}

TEST_F(Graphics, MetafilesReplayWhatWasDrawnScaled) {
  TMetafile mf;
  EXPECT_TRUE(mf.GetEmpty());
  {
    TMetafileCanvas c(&mf, nullptr);
    c.GetBrush()->SetColor(clRed);
    c.GetPen()->SetStyle(psClear);
    c.FillRect(Rect(0, 0, 2, 2));
    c.GetBrush()->SetColor(clBlue);
    c.FillRect(Rect(2, 2, 4, 4));
  }
  EXPECT_FALSE(mf.GetEmpty());
  EXPECT_EQ(mf.GetWidth(), 4);  // the extent of the drawing
  EXPECT_EQ(mf.GetHeight(), 4);
  auto b = WhiteBitmap(8, 8);
  // The 4 x 4 drawing is stretched to 8 x 8, so each 2 x 2 square becomes 4 x 4.
  b->GetCanvas()->StretchDraw(Rect(0, 0, 8, 8), &mf);
  EXPECT_EQ(Art(*b), Rows({"rrrr....", "rrrr....", "rrrr....", "rrrr....", "....bbbb", "....bbbb", "....bbbb",
                           "....bbbb"}));
  // Recording again continues the drawing.
  {
    // A second canvas on the same metafile adds to what is there: the earlier squares stay and one
    // black pixel joins them at the top right.
    TMetafileCanvas c(&mf, nullptr);
    c.GetBrush()->SetColor(clBlack);
    c.FillRect(Rect(3, 0, 4, 1));
  }
  auto b2 = WhiteBitmap(4, 4);
  b2->GetCanvas()->Draw(0, 0, &mf);
  EXPECT_EQ(Art(*b2), Rows({"rr.#", "rr..", "..bb", "..bb"}));
  // The length is given because the bytes contain zeros, at which the string would otherwise end.
  TStringStream wmf(std::string("\xD7\xCD\xC6\x9A\0\0", 6));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { mf.LoadFromStream(wmf); }), "Metafile is not valid");
}

// A component with a picture and a font, as forms and reports hold them.
class TGraphicsHolder : public TComponent {
  FOLIAN_CLASS(TGraphicsHolder, TComponent)

 public:
  explicit TGraphicsHolder(TComponent* owner) : TComponent(owner) {}
  TPicture* GetPicture() const { return picture_.get(); }
  // Copies the contents into the holder's own picture, so the caller keeps its object and pointers
  // from GetPicture stay good. SetFont works the same way.
  void SetPicture(TPicture* v) { picture_->Assign(v); }
  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }

 private:
  // Both objects are made together with the component and live as long as it does, so the getters
  // don't return null. An empty picture is a TPicture without a graphic.
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
  std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};

}  // namespace

// Stands outside the unnamed namespace, which is closed before it and opened again after it. The
// names given here are those that appear in the streams, as in "Font.Color" and "Picture.Data".
FOLIAN_IMPLEMENT_CLASS(TGraphicsHolder, TComponent, [](TClassBuilder<TGraphicsHolder>& b) {
  b.Property("Font", &TGraphicsHolder::GetFont, &TGraphicsHolder::SetFont);
  b.Property("Picture", &TGraphicsHolder::GetPicture, &TGraphicsHolder::SetPicture);
})

namespace {

std::string Text(TMemoryStream& binary) {
  // Writing leaves the position at the end, so it has to go back before the conversion. The
  // conversion moves it again, and a caller that wants to read the same stream must rewind it once
  // more.
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  return std::string(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
}

TEST_F(Graphics, FontsAndPicturesTravelInComponentStreams) {
  RegisterClass(TGraphicsHolder::StaticClass());
  TComponentPtr<TGraphicsHolder> h(new TGraphicsHolder(nullptr));
  h->SetName("Holder");
  h->GetFont()->SetName("Arial");
  h->GetFont()->SetSize(10);
  h->GetFont()->SetColor(clRed);
  h->GetFont()->SetStyle({fsBold, fsItalic});
  h->GetFont()->SetCharset(EASTEUROPE_CHARSET);

  struct Case {
    const char* name;
    // The bitmap cases hand over a temporary that is destroyed right after the call. The picture
    // must therefore make its own copy, which the later comparison reads.
    std::function<void(TPicture&)> fill;
    // Null stands for a picture without a graphic: no data may be written, and nothing may be
    // there after reading.
    const char* className;
  } cases[] = {
      {"bitmap", [](TPicture& p) { p.SetGraphic(PatternBitmap(pf24bit).get()); }, "TBitmap"},
      {"4-bit bitmap", [](TPicture& p) { p.SetGraphic(PatternBitmap(pf4bit).get()); }, "TBitmap"},
      {"JPEG", [](TPicture& p) { p.LoadFromFile(DataPath("gray.jpg")); }, "TJPEGImage"},
      {"icon", [](TPicture& p) { p.LoadFromFile(DataPath("icon.ico")); }, "TIcon"},
      {"empty", [](TPicture& p) { p.Assign(nullptr); }, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.fill(*h->GetPicture());
    TMemoryStream s;
    WriteComponent(s, h.get());
    const std::string text = Text(s);
    EXPECT_NE(text.find("Font.Color = clRed"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Height = -13"), std::string::npos);
    EXPECT_NE(text.find("Font.Name = 'Arial'"), std::string::npos);
    EXPECT_NE(text.find("Font.Style = [fsBold, fsItalic]"), std::string::npos);
    EXPECT_NE(text.find("Font.Charset = EASTEUROPE_CHARSET"), std::string::npos);
    // The size can be worked out from the height, so only the height is stored.
    EXPECT_EQ(text.find("Font.Size"), std::string::npos);
    EXPECT_EQ(text.find("Picture.Data") != std::string::npos, k.className != nullptr);

    TComponentPtr<TGraphicsHolder> back(new TGraphicsHolder(nullptr));
    // A picture already there shows that reading replaces it, whatever its class. The empty case
    // starts without one, because its stream has no picture data that could replace anything.
    if (k.className) back->GetPicture()->LoadFromFile(DataPath("rgb24.bmp"));  // replaced by the read
    s.SetPosition(0);
    ReadComponent(s, back.get());
    EXPECT_EQ(back->GetFont()->GetHeight(), -13);
    EXPECT_EQ(back->GetFont()->GetColor(), clRed);
    EXPECT_EQ(back->GetFont()->GetCharset(), EASTEUROPE_CHARSET);
    TGraphic* g = back->GetPicture()->GetGraphic();
    if (!k.className) {
      EXPECT_EQ(g, nullptr);
      continue;
    }
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ClassName(), k.className);
    EXPECT_EQ(g->GetWidth(), h->GetPicture()->GetWidth());
    TMemoryStream a, b;
    // Both graphics are saved again and compared byte for byte, which covers the pixel format and
    // palette as well as the colours.
    h->GetPicture()->GetGraphic()->SaveToStream(a);
    g->SaveToStream(b);
    EXPECT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(std::memcmp(a.GetMemory(), b.GetMemory(), static_cast<size_t>(a.GetSize())), 0);
  }
}

TEST_F(Graphics, DamagedPictureDataIsRefused) {
  TComponentPtr<TGraphicsHolder> h(new TGraphicsHolder(nullptr));
  h->SetName("Holder");
  h->GetPicture()->SetGraphic(PatternBitmap(pf24bit).get());
  TMemoryStream s;
  WriteComponent(s, h.get());
  const std::string good(static_cast<const char*>(s.GetMemory()), static_cast<size_t>(s.GetSize()));
  // The cases below find their bytes from the class name: its length is in the byte before it, a
  // four-byte data size follows its seven letters, and the bitmap file starts at cls + 11.
  // "TBogus!" has seven characters too, so nothing after it moves.
  const size_t cls = good.find("TBitmap");
  ASSERT_NE(cls, std::string::npos);
  auto read = [&](const std::string& bytes) {
    TStringStream in(bytes);
    TComponentPtr<TGraphicsHolder> back(new TGraphicsHolder(nullptr));
    ReadComponent(in, back.get());
  };
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"unknown class", std::string(good).replace(cls, 7, "TBogus!"), "Unknown picture format (TBogus!)"},
      {"not a bitmap", std::string(good).replace(cls + 11, 2, "XX"), "Bitmap image is not valid"},
      {"size beyond the data", std::string(good).replace(cls + 7, 4, "\xFF\xFF\x00\x00", 4), "Bitmap image is not valid"},
      {"class name longer than the data", std::string(good).replace(cls - 1, 1, "\xF0", 1), "Picture data is not valid"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Through a component stream the graphics error arrives as an EReadError with more text around
    // it, so the message is searched for and not compared whole.
    const std::string m = MessageOf<EReadError>([&] { read(k.data); });
    EXPECT_NE(m.find(k.message), std::string::npos) << m;
  }
  // Read directly, the picture raises the graphics error itself.
  TPicture p;
  // A name length of 4, then the name. No class is registered under it, so the read stops there.
  TStringStream unknown(std::string("\x04TFoo", 5));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { p.ReadData(unknown); }), "Unknown picture format (TFoo)");
}

TEST_F(Graphics, PicturesLoadFilesByExtension) {
  struct Case {
    const char* file;
    const char* className;
    Integer width;
  } cases[] = {{"rgb24.bmp", "TBitmap", 5}, {"progressive.jpg", "TJPEGImage", 914}, {"icon.ico", "TIcon", 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    TPicture p;
    p.LoadFromFile(DataPath(k.file));
    ASSERT_NE(p.GetGraphic(), nullptr);
    EXPECT_EQ(p.GetGraphic()->ClassName(), k.className);
    EXPECT_EQ(p.GetWidth(), k.width);
  }
  TPicture p;
  // The extension alone decides, so the error is the same whether or not such a file exists, and
  // the picture stays empty.
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { p.LoadFromFile("/tmp/picture.xyz"); }),
            "Unknown picture file extension (.xyz)");
  EXPECT_EQ(p.GetGraphic(), nullptr);
  // The extension is given without its dot and is found in upper case too.
  EXPECT_EQ(TPicture::GraphicClassOfExtension("JPEG"), TJPEGImage::StaticClass());
  EXPECT_EQ(TPicture::GraphicClassNamed("TJPEGImage"), TJPEGImage::StaticClass());
  // GetBitmap turns any other graphic into a bitmap.
  p.LoadFromFile(DataPath("icon.ico"));
  EXPECT_EQ(p.GetBitmap()->ClassName(), "TBitmap");
}

}  // namespace
