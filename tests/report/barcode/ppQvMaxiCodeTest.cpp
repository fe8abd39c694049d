// MaxiCode: the message codewords the encoder writes (code sets, shifts and
// latches, escapes, limits, padding), the carrier data of modes 2 and 3,
// the Reed-Solomon check words and the tables checked by their own
// properties, the setters' refusals and rollback, and symbols read back by
// a decoder we did not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/barcode/ppQvMaxiCodeTables.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

using TCodewords = std::vector<Integer>;

// The message codewords of a symbol in mode 4 or 6: codewords 1-9, then 20
// on (up to 84 of them, the encoder's limit).
TCodewords Message(const TppQvMaxiCodeBarcode& aSymbol, size_t aCount = 84) {
  const auto& cw = aSymbol.GetSymbolCodewords();
  TCodewords message;
  for (size_t i = 1; i <= 9 && message.size() < aCount; ++i) message.push_back(cw[i]);
  for (size_t i = 20; message.size() < aCount; ++i) message.push_back(cw[i]);
  return message;
}

// The first aCount message codewords of aCode in mode 4.
TCodewords Encoded(const std::string& aCode, size_t aCount) {
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.SetCode(aCode);
  return Message(symbol, aCount);
}

// The message of aCode up to its pads.
TCodewords EncodedUpToPad(const std::string& aCode) {
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.SetCode(aCode);
  TCodewords message = Message(symbol);
  message.resize(static_cast<size_t>(symbol.GetMessageCount()));
  return message;
}

std::string Refusal(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const E2DBarcodeError& e) {
    return e.Message();
  }
  return "(accepted)";
}

// ---- GF(64) by the polynomial itself, apart from the encoder's tables ------------------------

Integer GfMul(Integer a, Integer b) {
  Integer product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    a <<= 1;
    if (a & 64) a ^= 0x43;  // x^6 = x + 1
  }
  return product;
}

Integer GfPower(Integer a, Integer n) {
  Integer r = 1;
  for (Integer i = 0; i < n; ++i) r = GfMul(r, a);
  return r;
}

// The codeword polynomial (first codeword highest) at x.
Integer Evaluate(const std::vector<Integer>& aCodewords, Integer x) {
  Integer v = 0;
  for (Integer c : aCodewords) v = GfMul(v, x) ^ c;
  return v;
}

// Whether alpha^1 .. alpha^aCount are roots of data followed by its check words.
void ExpectRoots(const std::vector<Integer>& aData, const std::vector<Integer>& aChecks, Integer aCount) {
  ASSERT_EQ(aChecks.size(), static_cast<size_t>(aCount));
  std::vector<Integer> all = aData;
  all.insert(all.end(), aChecks.begin(), aChecks.end());
  for (Integer i = 1; i <= aCount; ++i) EXPECT_EQ(Evaluate(all, GfPower(2, i)), 0) << "root alpha^" << i;
}

}  // namespace

// ---- the message ------------------------------------------------------------------------------

TEST(MaxiCodeMessage, CodeSetsShiftsAndLatches) {
  struct TCase {
    const char* name;
    std::string code;
    TCodewords message;  // up to the pads
  } cases[] = {
      {"upper case and digits in set A", "AZ 09:", {1, 26, 32, 48, 57, 58}},
      // A lower-case letter between capitals: a shift when the character
      // two on is again in set A, else a latch.
      {"lower case letter shifted", "AbCD", {1, 59, 2, 3, 4}},
      {"lower case letter latched at the end", "AbC", {1, 63, 2, 63, 3}},
      // "!" has no value in set A: it goes through set B as 53, never 33.
      {"exclamation mark shifted", "A!BC", {1, 59, 53, 2, 3}},
      {"exclamation mark latched", "A!", {1, 63, 53}},
      // In set B "." is 49 and "/" 50; "-" is only in set A (45).
      {"set B punctuation", "abc.d/e-", {63, 1, 2, 3, 49, 4, 50, 5, 63, 45}},
      // Sets C, D and E: 60, 61, 62 once for one character, twice to stay;
      // back to A with 58, to B with 63.
      {"set C shifted", "A\xC0" "BC", {1, 60, 0, 2, 3}},
      {"set C latched and back to A", "\xC0\xC1\xC2" "A", {60, 60, 0, 1, 2, 58, 1}},
      {"set D latched and on to B", "\xE0\xE1" "ab", {61, 61, 0, 1, 63, 1, 2}},
      {"set E latched, then set C shifted", "\x01\x02\xC0\x03\x04", {62, 62, 1, 2, 60, 0, 3, 4}},
      // Carriage return is in set A only, FS, GS and RS in every set.
      {"carriage return from set E", "\x01\x02\x03\r\x04", {62, 62, 1, 2, 3, 58, 0, 62, 62, 4}},
      {"group separator in set B", "abc\x1D" "d", {63, 1, 2, 3, 29, 4}},
      {"group separator in set E", "\x01\x02\x1D", {62, 1, 62, 62, 2, 33}},
      {"space in set C", "\xC0\xC1\xC2 \xC3", {60, 60, 0, 1, 2, 59, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodedUpToPad(c.code), c.message);
  }
}

TEST(MaxiCodeMessage, Escapes) {
  struct TCase {
    const char* name;
    std::string code;
    TCodewords message;
  } cases[] = {
      {"three digits: a character", "\\065\\097", {1, 63, 1}},
      {"C and two digits: a codeword as it stands", "A\\C62\\c05", {1, 62, 5}},
      {"EOT", "\\EOT\\eot", {62, 62, 4, 4}},
      {"ECI of one codeword", "\\E000003A", {27, 3, 1}},
      {"ECI of two codewords", "\\E000100", {27, 32 | (100 >> 6), 100 & 63}},
      {"ECI of three codewords", "\\E020000", {27, 48 | (20000 >> 12), (20000 >> 6) & 63, 20000 & 63}},
      {"ECI of four codewords", "\\E999999",
       {27, 56 | (999999 >> 18), (999999 >> 12) & 63, (999999 >> 6) & 63, 999999 & 63}},
      {"E without six digits: the backslash itself", "\\E12", {59, 43, 5, 49, 50}},
      {"separators and the numeric shift", "\\FS\\gs\\Rs\\NS", {28, 29, 30, 31}},
      {"F without S: the backslash itself", "\\F", {63, 43, 63, 6}},
      {"X and two hexadecimal digits", "\\x41\\X2d", {1, 45}},
      {"two backslashes: one", "\\\\A", {63, 43, 63, 1}},
      {"a backslash at the end", "A\\", {1, 63, 43}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodedUpToPad(c.code), c.message);
  }
  // Escapes of a fixed length take their characters even when they do not
  // convert, and stand for 0.
  EXPECT_EQ(EncodedUpToPad("\\CxyA"), (TCodewords{0, 1}));
  EXPECT_EQ(EncodedUpToPad("\\XZZA"), EncodedUpToPad("\\000A"));
  EXPECT_EQ(EncodedUpToPad("\\1a2A"), EncodedUpToPad("\\000A"));
  // Escapes are read, never written back into Code.
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.SetCode("\\092065");
  symbol.SetMode(cmMode6);
  EXPECT_EQ(symbol.GetCode(), "\\092065");
  EXPECT_EQ(Message(symbol, 5), (TCodewords{59, 43, 48, 54, 53}));
}

TEST(MaxiCodeMessage, EscapesThatStandForNothingAreRefused) {
  for (const std::string code : {"\\C64", "\\256", "A\\999"}) {
    SCOPED_TRACE(code);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCode("KEPT");
    EXPECT_EQ(Refusal([&] { symbol.SetCode(code); }), ppBarCode2DText::InvalidCodeword);
    EXPECT_EQ(symbol.GetCode(), "KEPT");
    EXPECT_EQ(Message(symbol, 5), (TCodewords{11, 5, 16, 20, 33}));
  }
}

TEST(MaxiCodeMessage, LimitsAndPadding) {
  struct TCase {
    TQvMaxiCodeMode mode;
    size_t length;
    bool accepted;
  } cases[] = {
      {cmMode4, 84, true}, {cmMode4, 85, false}, {cmMode6, 85, false},
      {cmMode5, 68, true}, {cmMode5, 69, false}, {cmMode2, 84, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.length));
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetMode(c.mode);
    const std::string code(c.length, 'A');
    if (c.accepted) {
      symbol.SetCode(code);
      EXPECT_EQ(symbol.GetMessageCount(), static_cast<Integer>(c.length));
    } else {
      EXPECT_EQ(Refusal([&] { symbol.SetCode(code); }), ppBarCode2DText::CodeTooLarge);
      EXPECT_EQ(symbol.GetCode(), "");
    }
  }

  // An empty Code is all pads: codewords 1-9 and every data codeword of the
  // secondary message.
  for (TQvMaxiCodeMode mode : {cmMode4, cmMode6}) {
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetMode(mode);
    const auto& cw = symbol.GetSymbolCodewords();
    EXPECT_EQ(cw[0], mode == cmMode4 ? 4 : 6);
    for (size_t i = 1; i < 104; ++i) {
      if (i < 10 || i >= 20) {
        EXPECT_EQ(cw[i], 33) << "codeword " << i;
      }
    }
  }

  // A long Code that escapes bring below the capacity is padded to the end
  // all the same (160 characters, 40 codewords); after set C or D the pads
  // follow a latch to set A, in set E they are 28.
  std::string escaped;
  for (int i = 0; i < 40; ++i) escaped += "\\065";
  TCodewords padded = Encoded(escaped, 84);
  EXPECT_EQ(TCodewords(padded.begin() + 40, padded.end()), TCodewords(44, 33));
  EXPECT_EQ(Encoded("\xC0\xC1", 6), (TCodewords{60, 60, 0, 1, 58, 33}));
  EXPECT_EQ(Encoded("\x01\x02", 6), (TCodewords{62, 62, 1, 2, 28, 28}));
}

namespace {

// The message's bytes read back from its codewords by the switch rules a
// reader follows: 59 shifts between A and B, 63 latches (to B from C, D
// and E), 58 latches to A; 60, 61, 62 shift to C, D, E and, read in the set
// they name, lock it in; reading stops at a pad.
std::string ReadMessage(const TCodewords& aMessage) {
  using S = TppMaxiCodeSet;
  S current = S::A;
  std::optional<S> shifted;
  std::string text;
  for (Integer v : aMessage) {
    const S s = shifted.value_or(current);
    const bool ab = s == S::A || s == S::B;
    if ((ab && v == 33) || (s == S::E && (v == 28 || v == 29))) break;
    if (ab && v == 59) {
      shifted = s == S::A ? S::B : S::A;
    } else if (v == 63) {
      current = s == S::B ? S::A : S::B;
      shifted.reset();
    } else if (!ab && v == 58) {
      current = S::A;
      shifted.reset();
    } else if (v >= 60 && v <= 62) {
      const S target = static_cast<S>(static_cast<int>(S::C) + (v - 60));
      if (target == s) {
        current = s;
        shifted.reset();
      } else {
        shifted = target;
      }
    } else {
      Integer found = -1;
      for (Integer b = 0; b < 256 && found < 0; ++b)
        if (ppMaxiCodeSetValue(s, static_cast<Byte>(b)) == v) found = b;
      if (found < 0) return text + "<no character " + std::to_string(v) + ">";
      text += static_cast<char>(found);
      shifted.reset();
    }
  }
  return text;
}

}  // namespace

// Random bytes in every mode: each symbol either is refused as too large or
// holds a message that reads back as the bytes, with valid check words.
TEST(MaxiCodeMessage, RandomDataReadsBack) {
  std::mt19937 random(4646);
  const TQvMaxiCodeMode modes[] = {cmMode2, cmMode3, cmMode4, cmMode5, cmMode6};
  int accepted = 0;
  for (int round = 0; round < 600; ++round) {
    const TQvMaxiCodeMode mode = modes[random() % 5];
    std::string code(random() % 90, ' ');
    // Mostly from one or two sets, sometimes any byte; never a backslash.
    const int kind = static_cast<int>(random() % 3);
    for (char& c : code) {
      Byte b = 0;
      do {
        b = kind == 0 ? static_cast<Byte>(random() % 256)
            : kind == 1 ? static_cast<Byte>(0x20 + random() % 0x5F)
                        : static_cast<Byte>(random() % 2 ? 0xC0 + random() % 0x40 : 'A' + random() % 26);
      } while (b == '\\');
      c = static_cast<char>(b);
    }
    SCOPED_TRACE(Printable(code));
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCarrierPostalCode(random() % 2 ? "12345" : "AB1 2");
    symbol.SetMode(mode);
    try {
      symbol.SetCode(code);
    } catch (const E2DBarcodeError& e) {
      EXPECT_EQ(e.Message(), ppBarCode2DText::CodeTooLarge);
      EXPECT_EQ(symbol.GetCode(), "");
      continue;
    }
    ++accepted;
    const auto& cw = symbol.GetSymbolCodewords();
    TCodewords message;
    if (mode != cmMode2 && mode != cmMode3)
      for (size_t i = 1; i <= 9; ++i) message.push_back(cw[i]);
    const size_t data = mode == cmMode5 ? 68 : 84;
    for (size_t i = 20; i < 20 + data; ++i) message.push_back(cw[i]);
    EXPECT_EQ(Printable(ReadMessage(message)), Printable(code));
    for (Byte c : cw) ASSERT_LT(c, 64);
    ExpectRoots(TCodewords(cw.begin(), cw.begin() + 10), TCodewords(cw.begin() + 10, cw.begin() + 20), 10);
  }
  EXPECT_GT(accepted, 200);
}

// ---- carrier data --------------------------------------------------------------------------------

TEST(MaxiCodeCarrier, ModeFollowsThePostalCode) {
  struct TCase {
    TQvMaxiCodeMode mode;
    std::string postal;
    Integer expected;
  } cases[] = {
      {cmMode2, "123456789", 2}, {cmMode2, "ABC123", 3}, {cmMode3, "123456789", 2},
      {cmMode3, "ABC123", 3},    {cmMode4, "ABC123", 4}, {cmMode5, "1", 5},
      {cmMode6, "", 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.postal);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCarrierPostalCode(c.postal);
    symbol.SetMode(c.mode);
    EXPECT_EQ(symbol.GetSymbolCodewords()[0] & 15, c.expected);
  }
}

TEST(MaxiCodeCarrier, PostalCodesTheMessageCannotCarryAreRefused) {
  struct TCase {
    const char* name;
    std::string postal;
  } cases[] = {
      {"ten digits: more than thirty bits", "1234567890"},
      {"no digits at all in mode 2", ""},
      {"seven characters in mode 3", "ABCDEFG"},
      {"a character outside set A", "AB!12"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCarrierPostalCode("12345");
    symbol.SetMode(cmMode2);
    EXPECT_EQ(Refusal([&] { symbol.SetCarrierPostalCode(c.postal); }), ppBarCode2DText::InvalidPostalCode);
    EXPECT_EQ(symbol.GetCarrierPostalCode(), "12345");
    // Outside modes 2 and 3 the postal code is only stored; the mode that
    // would carry it is refused and the old one kept.
    symbol.SetMode(cmMode4);
    symbol.SetCarrierPostalCode(c.postal);
    EXPECT_EQ(Refusal([&] { symbol.SetMode(cmMode3); }), ppBarCode2DText::InvalidPostalCode);
    EXPECT_EQ(symbol.GetMode(), cmMode4);
    EXPECT_EQ(symbol.GetSymbolCodewords()[0], 4);
  }
}

// ---- Reed-Solomon and the tables ------------------------------------------------------------------

TEST(MaxiCodeCorrection, CheckWordsMakeTheRootsOfTheGenerator) {
  std::mt19937 random(46);
  for (Integer count : {10, 20, 28}) {
    std::vector<Byte> data(static_cast<size_t>(count == 10 ? 10 : count == 20 ? 42 : 34));
    for (Byte& d : data) d = static_cast<Byte>(random() % 64);
    const std::vector<Byte> checks = ppMaxiCodeCheckWords(data, count);
    ExpectRoots(TCodewords(data.begin(), data.end()), TCodewords(checks.begin(), checks.end()), count);
  }
  // In the symbol: the primary message and both halves of the secondary
  // one, standard (20 check words a half) and enhanced (28).
  for (TQvMaxiCodeMode mode : {cmMode4, cmMode5}) {
    SCOPED_TRACE(mode);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetMode(mode);
    symbol.SetCode("Check words over GF(64): \xC0\xE0\x01 0123456789");
    const auto& cw = symbol.GetSymbolCodewords();
    ExpectRoots(TCodewords(cw.begin(), cw.begin() + 10), TCodewords(cw.begin() + 10, cw.begin() + 20), 10);
    const size_t data = mode == cmMode5 ? 68 : 84;
    const Integer checks = mode == cmMode5 ? 28 : 20;
    for (size_t half = 0; half < 2; ++half) {
      TCodewords d, c;
      for (size_t i = 20 + half; i < 20 + data; i += 2) d.push_back(cw[i]);
      for (size_t i = 20 + data + half; i < 144; i += 2) c.push_back(cw[i]);
      ExpectRoots(d, c, checks);
    }
  }
}

TEST(MaxiCodeTables, GridPlacesEveryBitOnce) {
  std::vector<int> seen(865, 0);
  int fixed = 0, blank = 0;
  for (Integer row = 0; row < 33; ++row)
    for (Integer column = 0; column < 30; ++column) {
      const Integer p = ppMaxiCodeGrid(row, column);
      ASSERT_GE(p, -1);
      ASSERT_LE(p, 864);
      if (p > 0) ++seen[static_cast<size_t>(p)];
      fixed += p == -1;
      blank += p == 0;
    }
  for (Integer p = 1; p <= 864; ++p) EXPECT_EQ(seen[static_cast<size_t>(p)], 1) << "bit " << p;
  EXPECT_EQ(fixed, 13);
  EXPECT_EQ(blank, 33 * 30 - 864 - 13);
}

TEST(MaxiCodeTables, CodeSets) {
  const TppMaxiCodeSet sets[] = {TppMaxiCodeSet::A, TppMaxiCodeSet::B, TppMaxiCodeSet::C, TppMaxiCodeSet::D,
                                 TppMaxiCodeSet::E};
  for (Integer b = 0; b < 256; ++b) {
    int found = 0;
    for (TppMaxiCodeSet s : sets) {
      const Integer v = ppMaxiCodeSetValue(s, static_cast<Byte>(b));
      EXPECT_GE(v, -1);
      EXPECT_LT(v, 64);
      // Never a value that stands for no character.
      EXPECT_TRUE(v != 27 && v != 31) << "byte " << b;
      found += v >= 0;
    }
    EXPECT_GE(found, 1) << "byte " << b;
  }
  // Every set gives each value to one byte at most.
  for (TppMaxiCodeSet s : sets) {
    std::vector<int> used(64, 0);
    for (Integer b = 0; b < 256; ++b)
      if (const Integer v = ppMaxiCodeSetValue(s, static_cast<Byte>(b)); v >= 0) ++used[static_cast<size_t>(v)];
    for (Integer v = 0; v < 64; ++v) EXPECT_LE(used[static_cast<size_t>(v)], 1) << "value " << v;
  }
  struct TCase {
    Byte byte;
    Integer a, b, c, d, e;
  } cases[] = {
      {'\r', 0, -1, -1, -1, -1},      {0x1C, 28, 28, 28, 28, 32},     {0x1D, 29, 29, 29, 29, 33},
      {0x1E, 30, 30, 30, 30, 34},     {' ', 32, 47, 59, 59, 59},     {'!', -1, 53, -1, -1, -1},
      {'.', 46, 49, -1, -1, -1},      {'/', 47, 50, -1, -1, -1},     {'-', 45, -1, -1, -1, -1},
      {'A', 1, -1, -1, -1, -1},       {'a', -1, 1, -1, -1, -1},      {0xC0, -1, -1, 0, -1, -1},
      {0xE0, -1, -1, -1, 0, -1},      {0x00, -1, -1, -1, -1, 0},     {0x1B, -1, -1, -1, -1, 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(ppMaxiCodeSetValue(TppMaxiCodeSet::A, c.byte), c.a);
    EXPECT_EQ(ppMaxiCodeSetValue(TppMaxiCodeSet::B, c.byte), c.b);
    EXPECT_EQ(ppMaxiCodeSetValue(TppMaxiCodeSet::C, c.byte), c.c);
    EXPECT_EQ(ppMaxiCodeSetValue(TppMaxiCodeSet::D, c.byte), c.d);
    EXPECT_EQ(ppMaxiCodeSetValue(TppMaxiCodeSet::E, c.byte), c.e);
  }
}

// ---- scale and setters -----------------------------------------------------------------------------

TEST(MaxiCodeScale, SizesFromTheResolutionOrTheModule) {
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.ApplyScale(300, 300);
  EXPECT_NEAR(static_cast<double>(symbol.GetHexWidth()), 300 * 1.003937 / 29, 1e-9);
  EXPECT_NEAR(static_cast<double>(symbol.GetRowHeight()), 300 * 0.959449 / 29, 1e-9);
  EXPECT_EQ(symbol.GetSymbolWidthFor(0), 317);  // Round(30.5 W)

  symbol.SetHorPixelsPerMM(29);
  symbol.SetVerPixelsPerMM(29);
  symbol.SetAutoScale(false);
  EXPECT_NEAR(static_cast<double>(symbol.GetHexWidth()), 27, 1e-9);
  EXPECT_NEAR(static_cast<double>(symbol.GetRowHeight()), 25, 1e-9);
  symbol.SetBarWidth(12);
  symbol.SetBarHeight(10);
  EXPECT_NEAR(static_cast<double>(symbol.GetHexWidth()), 12, 1e-9);
  EXPECT_NEAR(static_cast<double>(symbol.GetRowHeight()), 10, 1e-9);
  EXPECT_EQ(symbol.GetSymbolWidthFor(0), 366);
}

TEST(MaxiCodeScale, SizeSettingsThatLeaveNoSizeAreRefused) {
  struct TCase {
    const char* name;
    std::function<void(TppQvMaxiCodeBarcode&)> setUp;
    std::function<void(TppQvMaxiCodeBarcode&)> change;
    const char* message;
  } cases[] = {
      {"AutoScale off without a width", nullptr, [](auto& s) { s.SetAutoScale(false); },
       ppBarCode2DText::HorizontalSize},
      {"AutoScale off without a height", [](auto& s) { s.SetBarWidth(10); }, [](auto& s) { s.SetAutoScale(false); },
       ppBarCode2DText::VerticalSize},
      {"BarWidth 0 without HorPixelsPerMM",
       [](auto& s) {
         s.SetBarWidth(10);
         s.SetBarHeight(10);
         s.SetAutoScale(false);
       },
       [](auto& s) { s.SetBarWidth(0); }, ppBarCode2DText::HorizontalSize},
      {"BarHeight 0 without VerPixelsPerMM",
       [](auto& s) {
         s.SetBarWidth(10);
         s.SetBarHeight(10);
         s.SetAutoScale(false);
       },
       [](auto& s) { s.SetBarHeight(0); }, ppBarCode2DText::VerticalSize},
      {"HorPixelsPerMM 0 without BarWidth",
       [](auto& s) {
         s.SetHorPixelsPerMM(10);
         s.SetVerPixelsPerMM(10);
         s.SetAutoScale(false);
       },
       [](auto& s) { s.SetHorPixelsPerMM(0); }, ppBarCode2DText::HorizontalSize},
      {"VerPixelsPerMM 0 without BarHeight",
       [](auto& s) {
         s.SetHorPixelsPerMM(10);
         s.SetVerPixelsPerMM(10);
         s.SetAutoScale(false);
       },
       [](auto& s) { s.SetVerPixelsPerMM(0); }, ppBarCode2DText::VerticalSize},
      {"a negative module width", nullptr, [](auto& s) { s.SetBarWidth(-3); }, ppBarCode2DText::BarWidthBelowOne},
      {"a negative row height", nullptr, [](auto& s) { s.SetBarHeight(-3); }, ppBarCode2DText::BarHeightBelowOne},
      {"a negative density", nullptr, [](auto& s) { s.SetVerPixelsPerMM(-1); }, ppBarCode2DText::VerticalSize},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TppQvMaxiCodeBarcode symbol(nullptr);
    if (c.setUp) c.setUp(symbol);
    const Extended w = symbol.GetHexWidth(), h = symbol.GetRowHeight();
    const bool autoScale = symbol.GetAutoScale();
    EXPECT_EQ(Refusal([&] { c.change(symbol); }), c.message);
    EXPECT_EQ(symbol.GetAutoScale(), autoScale);
    EXPECT_EQ(symbol.GetHexWidth(), w);
    EXPECT_EQ(symbol.GetRowHeight(), h);
  }
}

namespace {

// The rows from the first to the last with a dark pixel, and the columns.
TRect InkBounds(const TPixels& aPicture) {
  TRect r{aPicture.width, aPicture.height, -1, -1};
  for (Integer y = 0; y < aPicture.height; ++y)
    for (Integer x = 0; x < aPicture.width; ++x)
      if ((aPicture.At(x, y) & 0xFF) < 0x80) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

}  // namespace

// Widths follow the horizontal resolution and heights the vertical one, and
// every setting comes back afterwards.
TEST(MaxiCodeScale, RenderingAtAResolution) {
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.SetCode("Resolution");
  symbol.SetBarWidth(3);
  symbol.SetBarHeight(3);
  symbol.SetAutoScale(false);
  const TRect square = InkBounds(RenderSymbol(symbol, 300));
  EnsureGuiSystem();
  TBitmap bitmap;
  bitmap.GetCanvas()->GetFont()->SetPixelsPerInch(600);
  symbol.RenderAtResolution(&bitmap, 300, 600);
  const TRect tall = InkBounds(PixelsOf(bitmap));
  EXPECT_EQ(tall.Right - tall.Left, square.Right - square.Left);
  EXPECT_NEAR(tall.Bottom - tall.Top, 2 * (square.Bottom - square.Top), 4);

  EXPECT_EQ(symbol.GetBarWidth(), 3);
  EXPECT_EQ(symbol.GetBarHeight(), 3);
  EXPECT_EQ(symbol.GetHexWidth(), 3);
  EXPECT_EQ(symbol.GetRowHeight(), 3);
  EXPECT_EQ(symbol.GetBitmap()->GetWidth(), symbol.GetWidth());
  EXPECT_EQ(symbol.GetBitmap()->GetHeight(), symbol.GetHeight());
}

// Sizes beyond any bitmap paint what fits instead of failing.
TEST(MaxiCodeScale, HugeSizesStillPaint) {
  TppQvMaxiCodeBarcode symbol(nullptr);
  symbol.SetCode("Huge");
  symbol.SetHorPixelsPerMM(1e30L);
  symbol.SetVerPixelsPerMM(1e30L);
  EXPECT_NO_THROW(symbol.SetAutoScale(false));
  EXPECT_NO_THROW(RenderSymbol(symbol, 1200));
  symbol.SetBarWidth(2000000000);
  EXPECT_NO_THROW(RenderSymbol(symbol, 1200));
}

// A quiet zone that pushes the symbol past any picture paints nothing of
// it; the old quiet zone paints it again.
TEST(MaxiCodeScale, ExtremeQuietZonesPaintNothing) {
  for (Integer quietZone : {1 << 30, std::numeric_limits<Integer>::max()}) {
    SCOPED_TRACE(quietZone);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCode("Quiet");
    EXPECT_NO_THROW(symbol.SetQuietZone(quietZone));
    EXPECT_EQ(symbol.GetBitmap()->GetWidth(), 121);
    EXPECT_FALSE(PixelsOf(*symbol.GetBitmap()).HasInk());
    symbol.SetQuietZone(8);
    EXPECT_TRUE(PixelsOf(*symbol.GetBitmap()).HasInk());
  }
}

// ---- painting ------------------------------------------------------------------------------------

// The rows run a little past 27.5 row heights; the symbol rectangle holds
// all of them, so that nothing is cut and the caption stays clear.
// The symbol measures 33 rows less their overlap; its rows run about a row
// further, and are painted whole.
TEST(MaxiCodePainting, TheRowsArePaintedWholePastTheSymbolHeight) {
  for (Integer resolution : {96, 300, 600}) {
    SCOPED_TRACE(resolution);
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCode(std::string(83, '\x7F'));  // set B's DEL
    symbol.ApplyScale(resolution, resolution);
    const Extended h = symbol.GetRowHeight();
    EXPECT_EQ(symbol.GetSymbolHeightFor(0), static_cast<Integer>(Round(33 * h + 33 * (-h / 6))));
    const Integer size = symbol.GetSymbolWidthFor(0);
    symbol.Layout(size + 40, 2 * size);
    const TRect r = symbol.GetSymbolRect();
    const TPixels picture = PixelsOf(*symbol.GetBitmap());
    // Nothing above the rectangle; below it the last rows, not cut off,
    // and nothing further than the last row's end.
    EXPECT_FALSE(picture.Crop(TRect{0, 0, picture.width, r.Top}).HasInk());
    const Integer lastRowEnd = r.Top + static_cast<Integer>(Round(32 * h * 0.8660254)) + static_cast<Integer>(h) + 2;
    EXPECT_TRUE(picture.Crop(TRect{0, r.Bottom, picture.width, lastRowEnd}).HasInk());
    EXPECT_FALSE(picture.Crop(TRect{0, lastRowEnd, picture.width, picture.height}).HasInk());
  }
}

// ---- read back ---------------------------------------------------------------------------------------

TEST(MaxiCodeDecode, EveryModeReadsAsItsData) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  const std::string gs = "\x1D";
  struct TCase {
    const char* name;
    TQvMaxiCodeMode mode;
    std::string code;
    std::string expected;
    std::string postal = "000000000";
    Integer country = 0;
    Integer serviceClass = 0;
    Integer resolution = 300;
  } cases[] = {
      // Modes 2 and 3: postal code, country and class come first, each
      // followed by a group separator.
      {"mode 2", cmMode2, "Shipment 17", "123456789" + gs + "840" + gs + "001" + gs + "Shipment 17", "123456789",
       840, 1},
      {"mode 2, leading zeros", cmMode2, "X", "00501" + gs + "276" + gs + "999" + gs + "X", "00501", 276, 999},
      {"mode 3", cmMode3, "Parcel", "AB12C " + gs + "826" + gs + "042" + gs + "Parcel", "ab12c", 826, 42},
      {"mode 4, all five sets", cmMode4, "Ab \xC0\xC1\xC2 \xE9\xE8 \x01\x02 x!y.z/-END",
       "Ab \xC0\xC1\xC2 \xE9\xE8 \x01\x02 x!y.z/-END"},
      {"mode 4, digits and punctuation", cmMode4, "0123456789 +-*/ (1,2) $3.50 #7 100%",
       "0123456789 +-*/ (1,2) $3.50 #7 100%"},
      {"mode 4, full", cmMode4, std::string(84, 'Q'), std::string(84, 'Q')},
      {"mode 4, escaped characters padded to the end", cmMode4,
       [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "\\065";
         return s;
       }(),
       std::string(40, 'A')},
      {"mode 5", cmMode5, "Enhanced correction", "Enhanced correction"},
      {"mode 5, full", cmMode5, std::string(68, '7'), std::string(68, '7')},
      {"mode 6", cmMode6, "Reader programming", "Reader programming"},
      {"separators by escapes", cmMode4, "[)>\\RS01\\GS96X\\FSY", "[)>\x1E" "01\x1D" "96X\x1CY"},
      // The ECI codewords carry no data of their own.
      {"ECI", cmMode4, "\\E000003caf\xE9 \\E000007\xE9", "caf\xE9 \xE9"},
      {"mode 4 at 600 dpi", cmMode4, "Fine print", "Fine print", "000000000", 0, 0, 600},
  };
  TTempFolder temp;
  std::vector<TDecodeJob> jobs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    TppQvMaxiCodeBarcode symbol(nullptr);
    symbol.SetCode(c.code);
    symbol.SetCarrierPostalCode(c.postal);
    symbol.SetCarrierCountryCode(c.country);
    symbol.SetCarrierServiceClass(c.serviceClass);
    symbol.SetMode(c.mode);
    const std::string file = temp.Path("maxicode" + std::to_string(i) + ".png");
    EXPECT_TRUE(WritePng(RenderSymbol(symbol, c.resolution), file)) << c.name;
    jobs.push_back({file, TDecoder::ZXing, {"MaxiCode"}});
  }
  const std::vector<std::vector<TDecoded>> read = DecodeAll(jobs);
  KeepPictures(temp);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_EQ(read[i].size(), 1u) << Describe(read[i]);
    EXPECT_EQ(read[i][0].format, "MaxiCode");
    EXPECT_EQ(Printable(read[i][0].text), Printable(cases[i].expected));
  }
}
