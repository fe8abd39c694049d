// What the canvas tells about a font beyond its sizes: pitch, family,
// TrueType outlines, the character range and the widths of the codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

constexpr Byte kVariable = TMPF_FIXED_PITCH;  // Windows' bit for a variable pitch
constexpr Byte kOutline = TMPF_VECTOR;

TTextMetric MetricsOf(TCanvas& c, const std::string& face, TFontStyles style = {}) {
  c.GetFont()->SetName(face);
  c.GetFont()->SetStyle(style);
  c.GetFont()->SetHeight(-1000);
  TTextMetric tm;
  c.GetTextMetrics(tm);
  return tm;
}

TEST_F(Graphics, PitchFamilyAndTrueTypeComeFromTheFace) {
  struct Case {
    const char* face;
    Byte pitchAndFamily;
  };
  const Case cases[] = {
      {"Arial", kOutline | TMPF_TRUETYPE | kVariable | FF_SWISS},
      {"Liberation Sans", kOutline | TMPF_TRUETYPE | kVariable | FF_SWISS},
      {"Times New Roman", kOutline | TMPF_TRUETYPE | kVariable | FF_ROMAN},
      {"Courier New", kOutline | TMPF_TRUETYPE | FF_MODERN},
      {"MS Sans Serif", kOutline | TMPF_TRUETYPE | kVariable | FF_SWISS},  // Carlito
      // URW faces have CFF outlines, and no family in their OS/2 table.
      {"Nimbus Roman", kOutline | kVariable | FF_DONTCARE},
      {"Nimbus Mono PS", kOutline | FF_MODERN},
      {"Standard Symbols PS", kOutline | kVariable | FF_DECORATIVE},
  };
  auto b = WhiteBitmap(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold, fsItalic}}) {
      const TTextMetric tm = MetricsOf(*b->GetCanvas(), c.face, style);
      EXPECT_EQ(static_cast<int>(tm.tmPitchAndFamily), static_cast<int>(c.pitchAndFamily));
    }
  }
}

TEST_F(Graphics, CharacterRangeAndAspect) {
  auto b = WhiteBitmap(4, 4);
  const TTextMetric tm = MetricsOf(*b->GetCanvas(), "Arial");
  EXPECT_EQ(tm.tmFirstChar, 0x20);
  EXPECT_EQ(tm.tmLastChar, 0xFF);
  EXPECT_EQ(tm.tmDefaultChar, '?');
  EXPECT_EQ(tm.tmBreakChar, ' ');
  EXPECT_EQ(tm.tmOverhang, 0);
  // A symbol face draws its glyphs at the codes, up to 0xFE only.
  const TTextMetric symbols = MetricsOf(*b->GetCanvas(), "Standard Symbols PS");
  EXPECT_EQ(symbols.tmFirstChar, 0x20);
  EXPECT_EQ(symbols.tmLastChar, 0xFE);
  EXPECT_EQ(tm.tmDigitizedAspectX, ScreenPixelsPerInch());
  EXPECT_EQ(tm.tmDigitizedAspectY, ScreenPixelsPerInch());
  TMetafile mf;
  TMetafileCanvas printer(&mf, 600, 300);
  const TTextMetric ptm = MetricsOf(printer, "Times New Roman");
  EXPECT_EQ(ptm.tmDigitizedAspectX, 600);
  EXPECT_EQ(ptm.tmDigitizedAspectY, 300);
}

// At an em of 1000 pixels the widths are the faces' widths per 1000 em.
TEST_F(Graphics, CharWidthsAtEm1000) {
  struct Case {
    const char* face;
    TFontStyles style;
    std::vector<std::pair<unsigned char, Integer>> widths;  // code, width
  };
  const Case cases[] = {
      {"Arial", {}, {{' ', 278}, {'A', 667}, {'W', 944}, {'i', 222}, {0x80, 556}, {0xE9, 556}, {0x81, 556}}},
      {"Arial", {fsBold}, {{' ', 278}, {'A', 722}, {'i', 278}}},
      {"Times New Roman", {}, {{' ', 250}, {'A', 722}, {'W', 944}, {0x97, 1000}}},
      {"Courier New", {}, {{' ', 600}, {'W', 600}, {0x80, 600}, {0xFF, 600}}},
  };
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = *b->GetCanvas();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    const TTextMetric tm = MetricsOf(c, k.face, k.style);
    std::vector<Integer> w;
    c.GetCharWidths(tm.tmFirstChar, tm.tmLastChar, w);
    ASSERT_EQ(w.size(), static_cast<size_t>(tm.tmLastChar - tm.tmFirstChar + 1));
    for (auto [code, width] : k.widths) {
      SCOPED_TRACE(static_cast<int>(code));
      EXPECT_EQ(w[code - tm.tmFirstChar], width);
    }
    // Each code as wide as TextWidth measures its character alone.
    for (int code = tm.tmFirstChar; code <= tm.tmLastChar; ++code) {
      const char32_t cp = Cp1252CodeToUnicode(static_cast<unsigned char>(code));
      if (cp == kNoCp1252Char || cp == 0x7F) continue;  // no character: the default's width
      std::string one;
      AppendUtf8(one, cp);
      SCOPED_TRACE(code);
      EXPECT_EQ(w[code - tm.tmFirstChar], c.TextWidth(one));
    }
  }
}

TEST_F(Graphics, CharWidthsRejectsABadRange) {
  auto b = WhiteBitmap(4, 4);
  std::vector<Integer> w{1, 2};
  for (auto [first, last] : {std::pair{-1, 10}, {0, 256}, {66, 65}}) {
    SCOPED_TRACE(first);
    EXPECT_THROW(b->GetCanvas()->GetCharWidths(first, last, w), ERangeError);
  }
  b->GetCanvas()->GetCharWidths(0, 255, w);
  EXPECT_EQ(w.size(), 256u);
}

}  // namespace
