// Device contexts: DrawText flags (prefixes, ellipsis, placing, measuring) and turned text.
#include <cstring>

#include "DCTestSupport.h"

namespace {

// Checks text drawing mostly by comparing two memory DCs: one is drawn with the feature under
// test, the other with plain TextOut at a worked-out position, and their snapshots must match
// pixel for pixel. Expected positions come from the DC's own widths and metrics, so the tests fix
// no glyph sizes. Where plain text has no equal, as with turned text, or where nothing may be
// drawn, the box of the ink is checked instead. The base fixture sets up the GUI system and the
// fixed look before a test body makes its DCs.
class DCTextTest : public DCTestBase {};

// Snapshot reads exactly this area and InkBox does so by default, so a DC of another size must
// pass its own w and h to InkBox.
constexpr Integer W = 120, H = 30;

std::unique_ptr<TDC> TextDC() {
  auto dc = WhiteDC(W, H);
  dc->GetFont()->SetName("Arial");
  dc->GetFont()->SetSize(10);
  dc->GetFont()->SetColor(clBlack);
  dc->GetBrush()->SetStyle(bsClear);
  return dc;
}

// Pixels go in row by row, so index i is the pixel (i % W, i / W): 245 is x 5, y 2. The prefix
// test relies on this order to turn an index back into a place.
std::vector<TColor> Snapshot(TDC& dc) {
  std::vector<TColor> v;
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) v.push_back(dc.GetPixels(x, y));
  return v;
}

// The box of every pixel that is not white ((0,0,0,0) when none).
TRect InkBox(TDC& dc, Integer w = W, Integer h = H) {
  // Starts inside out, so that the first ink pixel sets all four sides. Right and Bottom are
  // exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}.
  TRect b{w, h, 0, 0};
  bool any = false;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      if (dc.GetPixels(x, y) != clWhite) {
        any = true;
        b.Left = std::min(b.Left, x);
        b.Top = std::min(b.Top, y);
        b.Right = std::max(b.Right, x + 1);
        b.Bottom = std::max(b.Bottom, y + 1);
      }
  // Without ink the box is still {w, h, 0, 0}, which must not get out as a result.
  return any ? b : TRect{};
}

TEST_F(DCTextTest, PrefixesUnderlineTheMarkedCharacterUnlessHiddenOrOff) {
  // Each case draws like TextOut of the shown text, plus an underline below
  // the marked character when one is expected.
  const struct {
    // A doubled & shows one ampersand and a single & marks the next character, so "Save &&&as"
    // shows "Save &as" with the 'a' underlined.
    const char* text;
    Cardinal flags;
    const char* shown;
    const char* before;  // text before the underlined character, nullptr for none
  } cases[] = {
      {"&File", 0, "File", ""},
      {"Sa&ve as", 0, "Save as", "Sa"},
      {"&File", DT_HIDEPREFIX, "File", nullptr},
      {"&File", DT_NOPREFIX, "&File", nullptr},
      {"A&&B", 0, "A&B", nullptr},
      {"Save &&&as", 0, "Save &as", "Save &"},
  };
  for (const auto& c : cases) {
    auto drawn = TextDC();
    TRect r = Rect(2, 3, W, H);
    drawn->DrawText(c.text, r, c.flags | DT_SINGLELINE);
    auto plain = TextDC();
    plain->TextOut(2, 3, c.shown);
    const auto a = Snapshot(*drawn), b = Snapshot(*plain);
    // Tests the pointer, not the length: "" means that the first character is underlined and goes
    // on to the band checks.
    if (!c.before) {
      EXPECT_EQ(a, b) << c.text << " " << c.flags;
      continue;
    }
    // The difference is one horizontal band under the marked character.
    TTextMetric tm;
    plain->GetTextMetrics(tm);
    const Integer x0 = 2 + plain->TextWidth(c.before);
    // Measures the text up to and including the marked character: for "Sa&ve as" x0 lies after
    // "Sa" and x1 after "Sav".
    const Integer x1 = 2 + plain->TextWidth(std::string(c.shown).substr(0, std::strlen(c.before) + 1));
    // If no underline is drawn, this stays {120, 30, 0, 0} and the check of Left fails.
    TRect diff{W, H, 0, 0};
    for (Integer i = 0; i < W * H; ++i)
      if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)]) {
        diff.Left = std::min(diff.Left, i % W);
        diff.Right = std::max(diff.Right, i % W + 1);
        diff.Top = std::min(diff.Top, i / W);
        diff.Bottom = std::max(diff.Bottom, i / W + 1);
      }
    EXPECT_EQ(diff.Left, x0) << c.text;
    EXPECT_EQ(diff.Right, x1) << c.text;
    // The band may start at row 3 + tmAscent, the first one below the baseline, but no higher.
    EXPECT_GT(diff.Top, 3 + tm.tmAscent - 1) << c.text;
    EXPECT_LE(diff.Bottom, 3 + tm.tmHeight) << c.text;
    EXPECT_LE(diff.Height(), 2) << c.text;
  }
}

TEST_F(DCTextTest, SingleLinesArePlacedByTheAlignmentFlags) {
  auto probe = TextDC();
  const std::string text = "Fit";
  const Integer tw = probe->TextWidth(text), th = probe->TextHeight(text);
  // The box is 80 wide and 24 high, the numbers used in the cases. Halves are cut off: a text 17
  // wide would be centred at 10 + 63 / 2 = 41.
  const TRect box = Rect(10, 4, 90, 28);
  const struct {
    Cardinal flags;
    Integer x, y;
  } cases[] = {
      {DT_SINGLELINE, 10, 4},
      {DT_SINGLELINE | DT_RIGHT, 90 - tw, 4},
      {DT_SINGLELINE | DT_CENTER, 10 + (80 - tw) / 2, 4},
      {DT_SINGLELINE | DT_VCENTER, 10, 4 + (24 - th) / 2},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 90 - tw, 28 - th},
      {DT_SINGLELINE | DT_VCENTER | DT_CENTER, 10 + (80 - tw) / 2, 4 + (24 - th) / 2},
  };
  for (const auto& c : cases) {
    auto drawn = TextDC();
    TRect r = box;
    drawn->DrawText(text, r, c.flags);
    auto plain = TextDC();
    plain->TextOut(c.x, c.y, text);
    EXPECT_EQ(Snapshot(*drawn), Snapshot(*plain)) << c.flags;
  }
}

TEST_F(DCTextTest, CalcRectMeasuresWithoutDrawing) {
  auto dc = TextDC();
  const Integer th = dc->TextHeight("Xg");
  const struct {
    const char* text;
    Cardinal flags;
    // A width of 0 with DT_WORDBREAK puts each word on its own line, and the rectangle then widens
    // to the longest word.
    Integer width;  // of the rectangle given
    Integer lines;
    const char* widest;
  } cases[] = {
      {"Open file", DT_SINGLELINE, 10, 1, "Open file"},
      {"one\ntwo three", 0, 10, 2, "two three"},
      {"one two three", DT_WORDBREAK, 0, 3, "three"},
      {"&Open", DT_SINGLELINE, 10, 1, "Open"},
      {"&Open", DT_SINGLELINE | DT_NOPREFIX, 10, 1, "&Open"},
  };
  for (const auto& c : cases) {
    // Too small on purpose: Right and Bottom must be rewritten to the measured size while Left and
    // Top stay.
    TRect r = Rect(5, 6, 5 + c.width, 7);
    const Integer h = dc->DrawText(c.text, r, c.flags | DT_CALCRECT);
    EXPECT_EQ(h, c.lines * th) << c.text;
    EXPECT_EQ(r, Rect(5, 6, 5 + dc->TextWidth(c.widest), 6 + c.lines * th)) << c.text;
  }
  // All cases share this DC, so one look at the end shows that none of them drew.
  EXPECT_EQ(InkBox(*dc), TRect{});
}

TEST_F(DCTextTest, EndEllipsisCutsTheTextToFitWithThreeDots) {
  auto probe = TextDC();
  const std::string text = "Preview the whole report";
  for (const Integer width : {30, 55, 80}) {
    // The longest start of the text that fits together with the dots.
    std::string expected;
    // Counts down from the whole text, so the first fit is the longest one. Start and dots are
    // measured as one string.
    for (size_t n = text.size(); n > 0; --n)
      if (probe->TextWidth(text.substr(0, n) + "...") <= width) {
        expected = text.substr(0, n) + "...";
        break;
      }
    auto drawn = TextDC();
    TRect r = Rect(3, 2, 3 + width, 20);
    drawn->DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    auto plain = TextDC();
    plain->TextOut(3, 2, expected);
    EXPECT_EQ(Snapshot(*drawn), Snapshot(*plain)) << width;
    // The fit above goes by the measured width; this also holds the ink itself within the
    // rectangle.
    EXPECT_LE(InkBox(*drawn).Right, 3 + width) << width;
  }
  // A text that fits stays whole.
  auto drawn = TextDC();
  TRect r = Rect(0, 0, W, 20);
  drawn->DrawText("Short", r, DT_SINGLELINE | DT_END_ELLIPSIS);
  auto plain = TextDC();
  plain->TextOut(0, 0, "Short");
  EXPECT_EQ(Snapshot(*drawn), Snapshot(*plain));
}

TEST_F(DCTextTest, TextAlignmentPlacesTheReferencePoint) {
  auto probe = TextDC();
  TTextMetric tm;
  probe->GetTextMetrics(tm);
  const std::string text = "Mg";
  const Integer tw = probe->TextWidth(text);
  const struct {
    // The horizontal and vertical flags act apart. With an ascent of 12, TA_BASELINE at y 20
    // matches default text drawn from y 8.
    Cardinal align;
    Integer x, y;  // where TextOut with the default alignment draws the same
  } cases[] = {
      {TA_RIGHT, 60 - tw, 20},
      {TA_CENTER, 60 - tw / 2, 20},
      {TA_BOTTOM, 60, 20 - tm.tmHeight},
      {TA_BASELINE | TA_RIGHT, 60 - tw, 20 - tm.tmAscent},
  };
  // Underline and strike-out go with the text wherever the reference point puts it.
  const TFontStyles plain;
  for (const TFontStyles& style : {plain, TFontStyles{fsUnderline, fsStrikeOut}})
    for (const auto& c : cases) {
      auto a = TextDC();
      a->GetFont()->SetStyle(style);
      a->SetTextAlign(c.align);
      a->TextOut(60, 20, text);
      auto b = TextDC();
      // tw was measured without a style, so the expected x also relies on these styles leaving the
      // text width alone.
      b->GetFont()->SetStyle(style);
      b->TextOut(c.x, c.y, text);
      EXPECT_EQ(Snapshot(*a), Snapshot(*b)) << c.align << " style " << style.Bits();
    }
}

TEST_F(DCTextTest, VerticalTextRunsDownwardsRightOfItsBottomReference) {
  const Integer w = 30, h = 80;
  auto dc = WhiteDC(w, h);
  dc->GetFont()->SetName("Arial");
  dc->GetFont()->SetSize(10);
  dc->GetFont()->SetColor(clBlack);
  dc->GetBrush()->SetStyle(bsClear);
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  const std::string text = "Toolbar";
  // Measured before the font is turned: tw becomes the expected run down the DC, and tmHeight the
  // expected spread across it.
  const Integer tw = dc->TextWidth(text);
  // Tenths of a degree, counterclockwise: 270 degrees points the text down.
  dc->SetFontEscapement(2700);
  // The bottom of the turned text faces left, so its cell reaches from x 8 to the right and starts
  // at y 5.
  dc->SetTextAlign(TA_BOTTOM);
  dc->TextOut(8, 5, text);
  const TRect ink = InkBox(*dc, w, h);
  EXPECT_GE(ink.Left, 8);
  EXPECT_LE(ink.Right, 8 + tm.tmHeight);
  EXPECT_GE(ink.Top, 5);
  EXPECT_LE(ink.Bottom, 5 + tw + 1);  // a glyph's smoothed edge may pass its advance
  EXPECT_GT(ink.Height(), tw - 4);  // it runs down, not across
  EXPECT_LT(ink.Width(), tm.tmHeight + 1);
}

TEST_F(DCTextTest, MetricsHoldTogether) {
  auto dc = TextDC();
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmExternalLeading, 0);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  // The extent's height is that of the whole text cell, not of the ink of these two letters.
  EXPECT_EQ(dc->TextExtent("Wg").cy, tm.tmHeight);
}

}  // namespace
