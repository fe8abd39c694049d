// PDF417 symbols: the codewords of data of every kind, the sizes chosen,
// the settings refused, the check words, the pattern tables, and symbols
// painted at 300 dpi read back by ZXingReader.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "report/barcode/ppBarCodeTexts.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/barcode/ppQvPDF417Tables.h"
#include "tests/TestSupport.h"
#include "tests/report/barcode/BarCodeTestSupport.h"

using namespace std::string_literals;

namespace {

// The data codewords of the last encoding: those after the length
// descriptor, before the pads and check words.
std::vector<Integer> DataCodewords(const TppQvPDF417Barcode& aSymbol) {
  const std::vector<Integer>& all = aSymbol.GetCodewords();
  return std::vector<Integer>(all.begin() + 1, all.begin() + aSymbol.GetCodewordCount());
}

// Runs aAction and answers the message of the E2DBarcodeError it raised,
// "" when it raised none.
std::string ErrorOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const E2DBarcodeError& e) {
    return e.Message();
  }
  return "";
}

// The codeword polynomial (highest order first) at x, over GF(929).
Integer Evaluate(const std::vector<Integer>& aCodewords, Integer aX) {
  Int64 value = 0;
  for (Integer c : aCodewords) value = (value * aX + c) % 929;
  return static_cast<Integer>(value);
}

// aSymbol laid out just large enough and rendered at 300 dpi.
TPixels RenderPDF417(TppQvPDF417Barcode& aSymbol) {
  const Integer quiet = aSymbol.GetQuietZone();
  aSymbol.SetBounds(aSymbol.GetSymbolWidthFor(0) + 2 * quiet, aSymbol.GetSymbolHeightFor(0) + 2 * quiet);
  return RenderSymbol(aSymbol);
}

}  // namespace

// ---- encoding ---------------------------------------------------------------------------------

TEST(PDF417Encoding, AnEmptyCodeHoldsOnlyItsLengthDescriptor) {
  TppQvPDF417Barcode symbol(nullptr);
  EXPECT_EQ(symbol.GetCodewordCount(), 1);
  EXPECT_EQ(symbol.GetUsedLevel(), 2);
  Integer columns = 0, rows = 0;
  symbol.GetSize(columns, rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 5);
  const std::vector<Integer>& codewords = symbol.GetCodewords();
  ASSERT_EQ(codewords.size(), 10u);
  EXPECT_EQ(codewords[0], 2);
  EXPECT_EQ(codewords[1], 900);
}

TEST(PDF417Encoding, DataIsCompactedByKind) {
  struct Case {
    std::string code;
    std::vector<Integer> expected;  // the data codewords (or their start)
    bool whole;
  };
  const std::vector<Case> cases = {
      // A byte run, then text "DEF" (D E as 3 x 30 + 4, F padded with 29).
      {"ABC\xC8"
       "DEF",
       {901, 65, 66, 67, 200, 900, 94, 179},
       true},
      // GLI escapes as the whole code.
      {"\\G000003", {927, 3}, true},
      {"\\G810901", {925, 1}, true},
      {"\\G000900", {926, 0, 0}, true},
      // Six bytes go as five codewords after 924; the last byte of the data
      // makes a byte segment of its own.
      {"\x80\x81\x82\x83\x84\x85\x86", {924, 215, 318, 502, 193, 33, 901, 0x86}, true},
      {"\x80", {901, 0x80}, true},
      // Twenty digits, then text after a latch.
      {"12345678901234567890ABCDEF", {902}, false},
      // Raw codewords complete a half pair with 29.
      {"A\\C913B", {29, 913, 59}, true},
      // Two backslashes are one (Punctuation 5, shifted to from Alpha).
      {"\\\\", {29 * 30 + 5}, true},
  };
  for (const Case& c : cases) {
    TppQvPDF417Barcode symbol(nullptr);
    symbol.SetCode(c.code);
    const std::vector<Integer> data = DataCodewords(symbol);
    if (c.whole) {
      EXPECT_EQ(data, c.expected) << Printable(c.code);
    } else {
      ASSERT_GE(data.size(), c.expected.size()) << Printable(c.code);
      EXPECT_EQ(std::vector<Integer>(data.begin(), data.begin() + static_cast<long>(c.expected.size())), c.expected)
          << Printable(c.code);
    }
  }
}

TEST(PDF417Encoding, TwentyDigitsThenTextLatchBackToText) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("12345678901234567890ABCDEF");
  const std::vector<Integer> data = DataCodewords(symbol);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.front(), 902);
  // "1" and twenty digits need 7 codewords of base 900.
  ASSERT_GT(data.size(), 9u);
  EXPECT_EQ(data[8], 900);
}

TEST(PDF417Encoding, FifteenDigitsAtTheEndAreNumericFourteenAreText) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("12345678901234");
  EXPECT_NE(DataCodewords(symbol).front(), 902);
  symbol.SetCode("123456789012345");
  EXPECT_EQ(DataCodewords(symbol).front(), 902);
}

TEST(PDF417Encoding, EscapesAreDecodedFromACopyOfTheCode) {
  // "\092" is a backslash, and "065" stays digits: read again (after another
  // setting changed) it must not turn into "A".
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("\\092065");
  const std::vector<Integer> first = DataCodewords(symbol);
  EXPECT_EQ(symbol.GetCode(), "\\092065");
  symbol.SetECCLevel(ecLevel4);
  EXPECT_EQ(DataCodewords(symbol), first);
  symbol.SetNumColumns(4);
  EXPECT_EQ(DataCodewords(symbol), first);
  EXPECT_EQ(symbol.GetCode(), "\\092065");

  TppQvPDF417Barcode plain(nullptr);
  plain.SetCode("\\\\065");
  EXPECT_EQ(DataCodewords(plain), first);
}

TEST(PDF417Encoding, AGLIValueOutOfRangeIsRefused) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("ABC");
  EXPECT_EQ(ErrorOf([&] { symbol.SetCode("\\G811800"); }), ppBarCode2DText::GLIOutOfRange);
  EXPECT_EQ(symbol.GetCode(), "ABC");
}

TEST(PDF417Encoding, ARawCodewordPastTheLastIsRefusedWhenPainted) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode("\\C928");
  EXPECT_EQ(DataCodewords(symbol), (std::vector<Integer>{928}));
  EXPECT_EQ(ErrorOf([&] { symbol.SetCode("\\C929"); }), ppBarCode2DText::InvalidCodeword);
  EXPECT_EQ(symbol.GetCode(), "\\C928");
}

TEST(PDF417Encoding, TheLevelFollowsTheCodewordCount) {
  // Capitals go two to a codeword: n letters make 1 + n / 2 codewords.
  struct Case {
    size_t letters;
    Integer level;
  };
  for (const Case& c : std::vector<Case>{{78, 2}, {80, 3}, {318, 3}, {320, 4}, {638, 4}, {640, 5}}) {
    TppQvPDF417Barcode symbol(nullptr);
    symbol.SetCode(std::string(c.letters, 'Q'));
    EXPECT_EQ(symbol.GetCodewordCount(), static_cast<Integer>(1 + c.letters / 2));
    EXPECT_EQ(symbol.GetUsedLevel(), c.level) << c.letters;
    EXPECT_EQ(symbol.GetECCLevel(), ecAuto);
  }
}

// ---- sizes and settings -----------------------------------------------------------------------

TEST(PDF417Settings, ColumnsAndRowsFollowTheFixedDimension) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode(std::string(50, 'A'));  // 25 codewords and the descriptor
  symbol.SetECCLevel(ecLevel1);        // 4 check words
  Integer c = 0, r = 0;
  symbol.SetNumColumns(5);
  symbol.GetSize(c, r);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(r, 7);  // 5 x 7 - 4 = 31 > 26; 5 x 6 - 4 = 26 is not
  symbol.SetNumColumns(0);
  symbol.SetNumRows(10);
  symbol.GetSize(c, r);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(c, 4);  // 4 x 10 - 4 = 36 > 26; 3 x 10 - 4 = 26 is not
  symbol.SetNumColumns(6);
  symbol.GetSize(c, r);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(symbol.GetCodewords().size(), 60u);
  EXPECT_EQ(symbol.GetCodewords()[0], 56);
}

TEST(PDF417Settings, RefusedValuesKeepTheOldOnes) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetNumColumns(5);
  symbol.SetNumRows(10);
  struct Case {
    std::function<void()> set;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { symbol.SetNumColumns(31); }, ppBarCode2DText::InvalidColumns},
      {[&] { symbol.SetNumColumns(-1); }, ppBarCode2DText::InvalidColumns},
      {[&] { symbol.SetNumRows(91); }, ppBarCode2DText::InvalidRows},
      {[&] { symbol.SetNumRows(1); }, ppBarCode2DText::InvalidRows},
      {[&] { symbol.SetNumRows(2); }, ppBarCode2DText::InvalidRows},
      {[&] { symbol.SetBarWidth(0); }, ppBarCode2DText::BarWidthBelowOne},
      {[&] { symbol.SetBarHeight(0); }, ppBarCode2DText::HeightRequired},
      {[&] { symbol.SetQuietZone(-1); }, ppBarCode2DText::InvalidQuietZone},
      {[&] { symbol.SetBarHeightToWidth(-1); }, ppBarCode2DText::BarHeightToWidthBelowOne},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.set), c.message);
  EXPECT_EQ(symbol.GetNumColumns(), 5);
  EXPECT_EQ(symbol.GetNumRows(), 10);
  EXPECT_EQ(symbol.GetBarWidth(), 2);
  EXPECT_EQ(symbol.GetBarHeight(), 8);
  EXPECT_EQ(symbol.GetQuietZone(), 8);

  // With a height to width ratio, the bar height may be 0 but not below.
  symbol.SetBarHeightToWidth(3);
  symbol.SetBarHeight(0);
  EXPECT_EQ(ErrorOf([&] { symbol.SetBarHeight(-1); }), ppBarCode2DText::BarHeightBelowOne);
  EXPECT_EQ(ErrorOf([&] { symbol.SetBarHeightToWidth(0); }), ppBarCode2DText::HeightRequired);
  EXPECT_EQ(symbol.GetBarHeightToWidth(), 3);
}

TEST(PDF417Settings, TheSymbolSizeFollowsColumnsRowsAndModules) {
  TppQvPDF417Barcode symbol(nullptr);  // 2 columns, 5 rows
  EXPECT_EQ(symbol.GetBarCodeWidth(), 2 * (17 * 2 + 69));
  EXPECT_EQ(symbol.GetBarCodeHeight(), 5 * 8);
  symbol.SetTruncated(true);
  EXPECT_EQ(symbol.GetBarCodeWidth(), 2 * (17 * 2 + 35));
  symbol.SetBarHeightToWidth(3);
  EXPECT_EQ(symbol.GetBarCodeHeight(), 5 * 3 * 2);
  symbol.SetRelativeBarHeight(true);
  EXPECT_EQ(symbol.GetSymbolHeightFor(77), 77);
}

TEST(PDF417Settings, AbsurdSizesMeasureWithoutOverflow) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetCode(std::string(400, 'Z'));
  Integer c = 0, r = 0;
  symbol.GetSize(c, r);
  // Just past what 32 bits hold.
  symbol.SetBarWidth(static_cast<Integer>((Int64{1} << 31) / (17 * c + 69) + 1));
  EXPECT_GT(symbol.GetBarCodeWidth(), 0);
  symbol.SetBarWidth(2);
  symbol.SetBarHeight(static_cast<Integer>((Int64{1} << 31) / r + 1));
  EXPECT_GT(symbol.GetBarCodeHeight(), 0);
  symbol.SetBarHeight(8);
  symbol.SetQuietZone(2000000000);
  EXPECT_EQ(symbol.GetBitmap()->GetWidth(), 273);
  symbol.SetQuietZone(8);
  EXPECT_TRUE(PixelsOf(*symbol.GetBitmap()).HasInk());
}

// Module sizes, height ratios and quiet zones at the end of the integer
// range: the height is measured within the largest symbol, and a symbol
// pushed past any picture paints nothing; the old quiet zone paints again.
TEST(PDF417Settings, ExtremeSizesAndQuietZonesLayOutWithoutOverflow) {
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  struct Case {
    const char* what;
    Integer barWidth;
    Integer barHeightToWidth;
    Integer quietZone;
    Integer height;  // the symbol's height, 0: not checked
  };
  const Case cases[] = {
      {"the largest module times the largest height ratio", kMax, kMax, 8, 1 << 30},
      {"a quiet zone of 2^30", 2, 0, 1 << 30, 0},
      {"the largest quiet zone", 2, 0, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppQvPDF417Barcode symbol(nullptr);
    symbol.SetCode("ABC");
    symbol.SetNumRows(4);
    if (c.barHeightToWidth != 0) {
      EXPECT_NO_THROW(symbol.SetBarHeightToWidth(c.barHeightToWidth));
    }
    EXPECT_NO_THROW(symbol.SetBarWidth(c.barWidth));
    EXPECT_NO_THROW(symbol.SetQuietZone(c.quietZone));
    if (c.height != 0) {
      EXPECT_EQ(symbol.GetBarCodeHeight(), c.height);
    }
    EXPECT_EQ(symbol.GetBitmap()->GetWidth(), 273);
    if (c.quietZone > 8) {
      EXPECT_FALSE(PixelsOf(*symbol.GetBitmap()).HasInk());
      symbol.SetQuietZone(8);
      EXPECT_TRUE(PixelsOf(*symbol.GetBitmap()).HasInk());
    }
  }
}

// ---- capacity ---------------------------------------------------------------------------------

TEST(PDF417Capacity, DataPastTheSymbolsCapacityIsRefusedWhenEncoded) {
  // Per kind of data: the longest code that fits (found by bisection) makes
  // a symbol of at most 928 codewords; one character more is refused and
  // the symbol keeps its code. ZXingReader reads the largest back.
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    const char* name;
    char fill;
  };
  for (const Case& c : std::vector<Case>{{"numeric", '7'}, {"text", 'a'}, {"byte", '\xE9'}}) {
    TppQvPDF417Barcode symbol(nullptr);
    size_t fits = 0, refused = 4000;
    while (refused - fits > 1) {
      const size_t mid = (fits + refused) / 2;
      if (ErrorOf([&] { symbol.SetCode(std::string(mid, c.fill)); }).empty()) fits = mid;
      else refused = mid;
    }
    EXPECT_GT(fits, 500u) << c.name;
    symbol.SetCode(std::string(fits, c.fill));
    EXPECT_LE(symbol.GetCodewords().size(), 928u) << c.name;
    {
      TTempFolder temp;
      const std::string png = temp.Path("largest.png");
      symbol.SetBarWidth(1);
      symbol.SetBarHeight(3);
      ASSERT_TRUE(WritePng(RenderPDF417(symbol), png));
      const std::vector<TDecoded> read = ReadZXing(png, "PDF417");
      ASSERT_EQ(read.size(), 1u) << c.name << ": " << Describe(read);
      EXPECT_EQ(read[0].text, std::string(fits, c.fill)) << c.name;
    }
    EXPECT_EQ(ErrorOf([&] { symbol.SetCode(std::string(fits + 1, c.fill)); }), ppBarCode2DText::CodeTooLarge)
        << c.name;
    EXPECT_EQ(symbol.GetCode(), std::string(fits, c.fill)) << c.name;
  }
  // Far past it: refused, never stored past the end.
  TppQvPDF417Barcode symbol(nullptr);
  EXPECT_EQ(ErrorOf([&] { symbol.SetCode(std::string(100000, '\x01')); }), ppBarCode2DText::CodeTooLarge);
  EXPECT_EQ(symbol.GetCode(), "");
}

TEST(PDF417Capacity, FixedDimensionsTooSmallAreRefused) {
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetECCLevel(ecLevel0);
  symbol.SetNumColumns(1);
  symbol.SetNumRows(3);
  EXPECT_EQ(ErrorOf([&] { symbol.SetCode("ABCDEFGH"); }), ppBarCode2DText::CodeTooLarge);
  EXPECT_EQ(ErrorOf([&] { symbol.SetECCLevel(ecLevel2); }), ppBarCode2DText::CodeTooLarge);
  EXPECT_EQ(symbol.GetECCLevel(), ecLevel0);
  // 30 x 31 codewords are more than a symbol holds.
  symbol.SetNumColumns(30);
  EXPECT_EQ(ErrorOf([&] { symbol.SetNumRows(31); }), ppBarCode2DText::CodeTooLarge);
  EXPECT_EQ(symbol.GetNumRows(), 3);
  symbol.SetNumRows(30);
  EXPECT_EQ(symbol.GetCodewords().size(), 900u);
}

// ---- Reed-Solomon ---------------------------------------------------------------------------

TEST(PDF417CheckWords, EveryLevelMakesTheRootsOfItsGenerator) {
  // Data and check words together vanish at 3^1 .. 3^e.
  const std::vector<Integer> data = {16, 902, 1, 278, 827, 900, 295, 902, 2, 326, 823, 544, 900, 149, 900, 900};
  for (Integer level = 0; level <= 8; ++level) {
    const Integer e = 1 << (level + 1);
    std::vector<Integer> all = data;
    const std::vector<Integer> checks = ppPDF417CheckWords(data, e);
    ASSERT_EQ(static_cast<Integer>(checks.size()), e);
    all.insert(all.end(), checks.begin(), checks.end());
    Integer root = 1;
    for (Integer i = 1; i <= e; ++i) {
      root = root * 3 % 929;
      ASSERT_EQ(Evaluate(all, root), 0) << "level " << level << " root 3^" << i;
    }
  }
  // A small case by hand: with 2 check words, g = (x - 3)(x - 9) = x^2 - 12x
  // + 27; the data 1 leaves x^2 = 12x - 27, so the check words are -12 and
  // 27.
  EXPECT_EQ(ppPDF417CheckWords({1}, 2), (std::vector<Integer>{929 - 12, 27}));
}

// ---- tables -----------------------------------------------------------------------------------

TEST(PDF417Tables, EveryPatternIsACodewordOfItsCluster) {
  for (Integer cluster : {0, 3, 6}) {
    std::set<Integer> seen;
    for (Integer codeword = 0; codeword < 929; ++codeword) {
      const Integer pattern = ppPDF417Pattern(cluster, codeword);
      ASSERT_TRUE(seen.insert(pattern).second) << cluster << "/" << codeword;
      // 17 modules, a bar first and a space last, 4 bars and 4 spaces of 1 to 6.
      ASSERT_EQ(pattern >> 16, 1) << cluster << "/" << codeword;
      ASSERT_EQ(pattern & 1, 0) << cluster << "/" << codeword;
      std::vector<Integer> widths;
      for (Integer bit = 16; bit >= 0; --bit) {
        const Integer value = (pattern >> bit) & 1;
        if (bit == 16 || value != ((pattern >> (bit + 1)) & 1)) widths.push_back(0);
        ++widths.back();
      }
      ASSERT_EQ(widths.size(), 8u) << cluster << "/" << codeword;
      for (Integer w : widths) ASSERT_TRUE(w >= 1 && w <= 6) << cluster << "/" << codeword;
      EXPECT_EQ((widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9, cluster) << codeword;
    }
  }
  EXPECT_EQ(ppPDF417Pattern(1, 0), 0);
  EXPECT_EQ(ppPDF417Pattern(0, 929), 0);
  EXPECT_EQ(ppPDF417Pattern(0, -1), 0);
}

TEST(PDF417Tables, EveryTextSubModeHasItsCharactersOnce) {
  // Alpha and Lower: 26 letters and the space; Mixed: ten digits and 15
  // signs and the space; Punctuation: 29 signs. No value twice in one.
  const std::vector<std::pair<Integer, Integer>> modes = {
      {smAlpha, 27}, {smLower, 27}, {smMixed, 26}, {smPunctuation, 29}};
  for (const auto& [mode, count] : modes) {
    std::set<Integer> values;
    Integer n = 0;
    for (Integer code = 0; code < 128; ++code) {
      const TppPDF417TextEntry entry = ppPDF417TextEntry(code);
      if ((entry.subModes & mode) == 0) continue;
      ++n;
      EXPECT_TRUE(values.insert(entry.value).second) << mode << ": " << code;
      EXPECT_LT(entry.value, 30);
    }
    EXPECT_EQ(n, count) << mode;
  }
  EXPECT_EQ(ppPDF417TextEntry('A').value, 0);
  EXPECT_EQ(ppPDF417TextEntry(' ').subModes, smAlpha | smLower | smMixed);
  EXPECT_EQ(ppPDF417TextEntry('\\').value, 5);
  EXPECT_EQ(ppPDF417TextEntry(0).subModes, 0);
  EXPECT_EQ(ppPDF417TextEntry(200).value, -1);
}

// ---- symbols read back ------------------------------------------------------------------------

namespace {

// The picture turned clockwise by aQuarters quarter turns.
TPixels Turned(const TPixels& aPicture, int aQuarters) {
  TPixels out = aPicture;
  for (int q = 0; q < aQuarters; ++q) {
    TPixels next;
    next.width = out.height;
    next.height = out.width;
    next.pixels.resize(out.pixels.size());
    for (Integer y = 0; y < out.height; ++y)
      for (Integer x = 0; x < out.width; ++x)
        next.pixels[static_cast<size_t>(x * next.width + (out.height - 1 - y))] = out.At(x, y);
    out = next;
  }
  return out;
}

std::string Mixed(size_t aLength) {
  static const std::string kPieces[] = {"Invoice 2026-12/", "1234567890123456", "\xE4\xF6\xFC\xDF", "a@b.c; ",
                                        "#42", "\x01\x02", "Line\r\n", "{x|y}", "~`^"};
  std::string out;
  for (size_t i = 0; out.size() < aLength; ++i) out += kPieces[i % std::size(kPieces)];
  out.resize(aLength);
  return out;
}

}  // namespace

TEST(PDF417Decoding, SymbolsReadBackAsTheirData) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    std::string code;
    Integer level;  // -1 automatic
    bool truncated;
    Integer columns;
  };
  std::vector<Case> cases;
  // Every level, full and compact.
  for (Integer level = 0; level <= 8; ++level)
    cases.push_back({"PDF417 level " + std::to_string(level), level, level % 2 == 1, level == 8 ? 20 : 0});
  // Each kind of data, small and near capacity.
  cases.push_back({"A", -1, false, 0});
  cases.push_back({"314159265358979323846264338327950288419716939937510", -1, false, 0});
  cases.push_back({std::string(1500, '7'), -1, false, 0});
  cases.push_back({"Hello, World! lower UPPER mixed 12:34 #1 (ok) {a|b}", -1, true, 0});
  cases.push_back({std::string(700, 'x') + "Y", -1, false, 0});
  cases.push_back({"\x80\x81\xFE\xFF\x00\x10 bytes"s, -1, false, 0});
  cases.push_back({std::string(600, '\xC9'), -1, false, 0});
  cases.push_back({Mixed(120), -1, false, 6});
  cases.push_back({Mixed(500), -1, true, 0});
  cases.push_back({"Hex \\xC8\\x41 end", -1, false, 0});
  cases.push_back({"Back\\\\slash \\092065 \\x41\\C900", -1, false, 0});

  TTempFolder temp;
  std::vector<TDecodeJob> jobs;
  std::vector<std::string> expected;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    TppQvPDF417Barcode symbol(nullptr);
    symbol.SetBarWidth(1);
    symbol.SetBarHeight(3);
    symbol.SetCode(c.code);
    if (c.level >= 0) symbol.SetECCLevel(static_cast<TQvPDF417ECCLevels>(ecLevel0 + c.level));
    symbol.SetTruncated(c.truncated);
    if (c.columns > 0) symbol.SetNumColumns(c.columns);
    const std::string png = temp.Path("pdf417-" + std::to_string(i) + ".png");
    ASSERT_TRUE(WritePng(RenderPDF417(symbol), png));
    jobs.push_back({png, TDecoder::ZXing, {"PDF417"}});
    expected.push_back(c.code);
  }
  // The escapes read as what they stand for.
  expected[expected.size() - 2] = "Hex \xC8" "A end";
  expected.back() = "Back\\slash \\065 A";
  const std::vector<std::vector<TDecoded>> read = DecodeAll(jobs);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(read[i].size(), 1u) << i << ": " << Describe(read[i]);
    EXPECT_EQ(read[i][0].format, "PDF417") << i;
    EXPECT_EQ(read[i][0].text, expected[i]) << i << ": " << Printable(read[i][0].text);
  }
  KeepPictures(temp);
}

TEST(PDF417Decoding, ATurnedSymbolReadsToo) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  TppQvPDF417Barcode symbol(nullptr);
  symbol.SetBarWidth(1);
  symbol.SetBarHeight(3);
  symbol.SetCode("Turned 90, 180 and 270 degrees");
  const TPixels picture = RenderPDF417(symbol);
  TTempFolder temp;
  for (int quarters = 1; quarters <= 3; ++quarters) {
    const std::string png = temp.Path("turned-" + std::to_string(quarters) + ".png");
    ASSERT_TRUE(WritePng(Turned(picture, quarters), png));
    const std::vector<TDecoded> read = ReadZXing(png, "PDF417");
    ASSERT_EQ(read.size(), 1u) << quarters << ": " << Describe(read);
    EXPECT_EQ(read[0].text, "Turned 90, 180 and 270 degrees") << quarters;
  }
}
