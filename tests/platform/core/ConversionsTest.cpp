/*
 * Exercises conversion between text and floats, integers, currency amounts, dates and times,
 * mostly through tables of inputs and exact expected results. The float, Format and currency tests
 * pass their own TFormatSettings, built from the English ones. The LocaleSettings tests instead
 * set the environment through TLocaleEnv and must do so before they call GetLocaleFormatSettings,
 * whose result they then compare or use for a round trip. The last test runs a reader thread on
 * the shared settings while the main thread keeps switching the locale.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "tests/LocaleEnvironment.h"

namespace {

// Keeps the two separators different from each other: "." for decimals gets "," for thousands, and
// "," gets ".". The other fields stay English.
TFormatSettings WithSeparator(const char* sep) {
  TFormatSettings fs = TFormatSettings::English();
  fs.DecimalSeparator = sep;
  fs.ThousandSeparator = std::string(sep) == "," ? "." : ",";
  return fs;
}

// Writes `s` with "#" standing for the decimal separator of `fs`.
std::string Sep(const std::string& s, const TFormatSettings& fs) {
  // The separator is a string and goes in whole, so "-2#5" becomes "-2,5" under a comma; other
  // characters are copied unchanged.
  std::string out;
  for (char c : s) out += c == '#' ? fs.DecimalSeparator : std::string(1, c);
  return out;
}

// Holds no state; the parameter is the decimal separator that a test instance hands to
// WithSeparator.
class FloatTextBySeparator : public ::testing::TestWithParam<const char*> {};

// The text-to-number rules of the quantity fields, under either separator.
// "#" in a text stands for the locale's decimal separator.
TEST_P(FloatTextBySeparator, ParsesAndFormatsAsTheWizardNeeds) {
  const TFormatSettings fs = WithSeparator(GetParam());
  // Outer blanks are dropped, digits may be missing on either side of the separator or on both
  // ("#" reads as 0), and an exponent letter without digits counts as exponent 0, so "1E" is 1.
  struct Good { std::string text; Extended value; };
  const Good good[] = {
      {" 12 ", 12}, {"007", 7}, {"+5", 5}, {"#", 0}, {"1e3", 1000}, {"1E", 1},
      {"-2#5", -2.5L}, {"#5", 0.5L}, {"3#", 3}, {"1E-2", 0.01L}, {"  -7e+1  ", -70},
      {"1E4931", 1e4931L}, {"0E999", 0}, {"#E", 0},
  };
  for (const auto& g : good) {
    // No row expects -999, so a call that reports success without setting v is caught, even in the
    // rows whose value is 0.
    Extended v = -999;
    const std::string text = Sep(g.text, fs);
    ASSERT_TRUE(TextToFloat(text, v, fs)) << text;
    EXPECT_EQ(v, g.value) << text;
  }
  // Inner blanks, tabs, thousand separators, a second decimal separator and a sign after the
  // digits are all refused. The limit is that of the extended format, about 1.19E4932, so "1E4931"
  // above reads while "1E4933" does not.
  const char* bad[] = {"", "   ", "-", "+", "5-", "1 2", "E3", "1E5000", "1E4933",
                       "0x10", "1#2#3", "--1", "\t1", "1,000#5"};
  for (const char* b : bad) {
    const std::string text = Sep(b, fs);
    Extended v;
    EXPECT_FALSE(TextToFloat(text, v, fs)) << text;
    // StrToFloat reports the same refusal as an exception whose message quotes the text as it was
    // passed, blanks included.
    try {
      StrToFloat(text, fs);
      ADD_FAILURE() << "no exception for " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + text + "' is not a valid floating point value");
    }
  }

  // Output has at most 15 significant digits, which is why 0.1 + 0.2 gives 0.3. Exponent form
  // starts at 1E15 (999999999999999 is still plain) and is used for 0.00001 but not for 0.0001.
  // Negative zero loses its sign.
  struct Out { Extended value; std::string text; };
  const Out out[] = {
      {9000, "9000"}, {0, "0"}, {-0.0L, "0"}, {1e15L, "1E15"}, {0.0001L, "0#0001"},
      {0.00001L, "1E-5"}, {1e20L, "1E20"}, {1.5e-7L, "1#5E-7"},
      {ToDouble(1000.0L / 1.18L), "847#457627118644"}, {999999999999999.0L, "999999999999999"},
      {-52100, "-52100"}, {0.1L + 0.2L, "0#3"}, {123456789012345678.0L, "1#23456789012346E17"},
      // 17.5390871183846499548...: rounded once, not first to 18 digits and again.
      {17.53908711838465, "17#5390871183846"},
  };
  for (const auto& o : out) EXPECT_EQ(FloatToStr(o.value, fs), Sep(o.text, fs));

  // What one handler writes, another parses back under the same separator.
  Extended back;
  ASSERT_TRUE(TextToFloat(FloatToStr(ToDouble(1000.0L / 1.18L), fs), back, fs));
  // The text holds only 15 digits of 847.45762711864406..., so `back` may differ from the number
  // first written. What must hold is that formatting it again gives the same text.
  EXPECT_EQ(FloatToStr(back, fs), Sep("847#457627118644", fs));
}

// Runs the whole test once per decimal separator, so the "#" rows are checked as both "." and ",".
INSTANTIATE_TEST_SUITE_P(Separators, FloatTextBySeparator, ::testing::Values(".", ","));

TEST(FloatText, OtherSeparatorIsRejected) {
  // Under "." the comma is the thousand separator, which the parser does not accept either, so
  // "1,5" is refused rather than read as 15.
  Extended v;
  EXPECT_FALSE(TextToFloat("1,5", v, WithSeparator(".")));
  ASSERT_TRUE(TextToFloat("1,5", v, WithSeparator(",")));
  EXPECT_EQ(v, 1.5L);
  EXPECT_FALSE(TextToFloat("1.5", v, WithSeparator(",")));
}

TEST(FloatText, FloatToStrFFormats) {
  const TFormatSettings fs = TFormatSettings::English();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  // prec counts significant digits; digits counts decimals or, where an exponent is written, the
  // fewest exponent digits. Precision applies first: 1.23456789 with prec 4 rounds to 1.235, and
  // six decimals then pad it to 1.235000.
  struct Case { Extended v; TFloatFormat f; int prec, digits; const char* text; };
  const Case cases[] = {
      {1234.5678L, ffFixed, 15, 2, "1234.57"},
      {1234.5678L, ffNumber, 15, 2, "1,234.57"},
      {1234567.891L, ffNumber, 15, 0, "1,234,568"},
      {-1234.5678L, ffCurrency, 15, 2, "($1,234.57)"},
      {1234.5678L, ffCurrency, 15, 2, "$1,234.57"},
      {1234.5678L, ffExponent, 4, 2, "1.235E+03"},
      {-0.000123L, ffExponent, 3, 0, "-1.23E-4"},
      {1e20L, ffFixed, 15, 2, "1E20"},
      {0.5L, ffFixed, 15, 0, "1"},
      {2.5L, ffFixed, 15, 0, "3"},
      {-0.4L, ffFixed, 15, 0, "0"},
      {1.23456789L, ffFixed, 4, 6, "1.235000"},
      {999.999L, ffFixed, 15, 2, "1000.00"},
      {1e15L, ffGeneral, 15, 2, "1E15"},
      {1.5e-7L, ffGeneral, 15, 3, "1.5E-007"},
      {inf, ffGeneral, 15, 0, "INF"},
      {-inf, ffFixed, 15, 2, "-INF"},
      {std::numeric_limits<Extended>::quiet_NaN(), ffNumber, 15, 2, "NAN"},
  };
  // Ties go away from zero, 0.5 to 1 and 2.5 to 3. A value that rounds to zero loses its sign, as
  // -0.4 does, and 1e20 in ffFixed switches to exponent form because it needs more than 15 digits.
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits, fs), c.text) << c.text;

  TFormatSettings other = fs;
  // Format 3 puts the symbol after the amount with a blank between, and negative format 8 does the
  // same behind a leading minus, so the two results differ only in the sign.
  other.CurrencyString = "din.";
  other.CurrencyFormat = 3;
  other.NegCurrFormat = 8;
  other.DecimalSeparator = ",";
  other.ThousandSeparator = ".";
  EXPECT_EQ(FloatToStrF(1234.5L, ffCurrency, 15, 2, other), "1.234,50 din.");
  EXPECT_EQ(FloatToStrF(-1234.5L, ffCurrency, 15, 2, other), "-1.234,50 din.");
}

TEST(FloatText, FormatFloatPatterns) {
  const TFormatSettings fs = TFormatSettings::English();
  // Sections split at ";" serve positive, negative and zero values, and an empty negative section
  // falls back to the first, so "0;;\"zero\"" writes -3 as "-3". "0" forces a digit, "#" drops a
  // missing one, and a comma among the places turns on grouping.
  struct Case { const char* format; Extended v; const char* text; };
  const Case cases[] = {
      {"#,0.00", 1234.5L, "1,234.50"},
      {"#,0.00;(#,0.00)", -1234.5L, "(1,234.50)"},
      {"#,0;-#,0", -1234, "-1,234"},
      {"#,##0", 1234567, "1,234,567"},
      {"$#,0.00;($#,0.00)", -1234.4L, "($1,234.40)"},
      {"$#,0;($#,0)", 1234.4L, "$1,234"},
      {"0 %", -1234.4L, "-1234 %"},
      {"0.00 %", -1234.4L, "-1234.40 %"},
      {"0.00", 0.125L, "0.13"},
      {"0", 2.5L, "3"},
      {"0", -2.5L, "-3"},
      {"0.0", -0.04L, "0.0"},
      {"0.##", 1, "1"},
      {"0.##", 1.5L, "1.5"},
      {"#.00", 0.5L, ".50"},
      {"00000", 42, "00042"},
      {"0", 123456, "123456"},
      {"0.00E+00", 1234.5L, "1.23E+03"},
      {"0.###E-0", 0.00012L, "1.2E-4"},
      {"00.0E+0", 1234.5L, "12.3E+2"},
      {"'Total: '0", 5, "Total: 5"},
      {"\"x\"0\"y\"", 5, "x5y"},
      {"0;(0);\"zero\"", 0, "zero"},
      {"0;;\"zero\"", -3, "-3"},
      {"00-00", 1234, "12-34"},
      {"", 1.5L, "1.5"},
      {"0", 1e20L, "1E20"},
  };
  // Digits beyond the places are not cut off: "0" writes 123456 in full. Literals keep their
  // position among the digits, so "00-00" turns 1234 into 12-34. With an exponent, the places
  // before the point set the mantissa: "00.0E+0" makes 1234.5 into 12.3E+2.
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.v, fs), c.text) << c.format;
  // The scaled number counts ten-thousandths, so 12344000 stands for 1234.4.
  EXPECT_EQ(FormatCurr("#,0.00", Currency::FromScaled(12344000), fs), "1,234.40");
}

TEST(FloatText, FormatSpecifiers) {
  const TFormatSettings fs = TFormatSettings::English();
  // `got` is computed while the table is built, so an exception from one Format call ends the test
  // before any row is compared.
  struct Case { std::string got, want; };
  const Case cases[] = {
      {Format("%8d", {42}, fs), "      42"},
      {Format("%-8d|", {42}, fs), "42      |"},
      {Format("%.3d", {7}, fs), "007"},
      {Format("%.3d", {-7}, fs), "-007"},
      {Format("%d", {Int64(-9000000000)}, fs), "-9000000000"},
      {Format("%u", {-1}, fs), "4294967295"},
      {Format("%x", {255}, fs), "FF"},
      {Format("NBFloatingWindowParent_%.8x", {255}, fs), "NBFloatingWindowParent_000000FF"},
      {Format("%s on %s", {"a", std::string("b")}, fs), "a on b"},
      {Format("%1:s %0:s %s", {"a", "b"}, fs), "b a b"},
      {Format("%5.2s|", {"abc"}, fs), "   ab|"},
      {Format("%.2s", {"\xC4\x8D\xC4\x87x"}, fs), "\xC4\x8D\xC4\x87"},
      {Format("%*d", {5, 42}, fs), "   42"},
      {Format("%*:s|%*.*f|%1:s", {2, "a", "b", 6, 1, 2.25}, fs), "b|   2.3|a"},
      {Format("100%%", {}, fs), "100%"},
      {Format("%f", {1.5}, fs), "1.50"},
      {Format("%.0f", {2.5}, fs), "3"},
      {Format("%n", {1234567.891}, fs), "1,234,567.89"},
      {Format("%m", {1234.5}, fs), "$1,234.50"},
      {Format("%m", {-1234.5}, fs), "($1,234.50)"},
      {Format("%e", {1234.5}, fs), "1.23450000000000E+003"},
      {Format("%.3e", {1234.5}, fs), "1.23E+003"},
      {Format("%g", {1234.5}, fs), "1234.5"},
      {Format("%g", {Currency::FromScaled(15000)}, fs), "1.5"},
      {Format("0000000000%d", {12}, fs), "000000000012"},
      {Format("'%s' is not a valid integer value", {""}, fs), "'' is not a valid integer value"},
      {Format("%p", {static_cast<const void*>(nullptr)}, fs), std::string(sizeof(void*) * 2, '0')},
  };
  // An explicit index also moves the position for what follows: in "%1:s %0:s %s" the last one
  // takes argument 1. Each "*" reads a number from the arguments: in "%*:s|%*.*f|%1:s" the 2
  // selects "b", then 6 and 1 are width and precision for 2.25. "%.2s" counts characters, not
  // bytes, and keeps two 2-byte letters.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // args only refers to its values; they live as long as the table because the rows are
  // initialised in place, so a copied row must not outlive it.
  struct Bad { const char* format; std::initializer_list<TVarRec> args; const char* message; };
  const Bad bad[] = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
      {"abc%", {1}, "Format 'abc%' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%5:d", {1}, "No argument for format '%5:d'"},
      {"%*:d", {7, 1}, "No argument for format '%*:d'"},
      {"%*:d", {"x", 1}, "Format '%*:d' invalid or incompatible with argument"},
      {"%999999999d", {1}, "Format '%999999999d' invalid or incompatible with argument"},
  };
  // Two failures are told apart: an argument of the wrong kind, such as an integer for %f or %s,
  // and an argument that is not there, including an index from "*" beyond the end (7 with two
  // arguments). Both messages quote the whole format string, not just the specifier.
  for (const auto& b : bad) {
    try {
      Format(b.format, b.args, fs);
      ADD_FAILURE() << "no exception for " << b.format;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
  }
}

TEST(IntegerText, ParsesWithRangeAndErrors) {
  // Leading blanks are accepted but trailing ones are not, and "$" or "0x" introduces hexadecimal
  // digits. The value must fit 32 bits: 2147483647 reads, 2147483648 does not. Rows with ok false
  // ignore `value`.
  struct Case { const char* text; bool ok; Integer value; };
  const Case cases[] = {
      {"12", true, 12}, {" 12", true, 12}, {"-12", true, -12}, {"+7", true, 7},
      {"$FF", true, 255}, {"0x1f", true, 31}, {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX}, {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"", false, 0}, {" ", false, 0}, {"12 ", false, 0}, {"1.5", false, 0}, {"$", false, 0},
      {"99999999999999999999999", false, 0}, {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    Integer v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      // A text that TryStrToInt refuses must fail in both wrappers too: StrToIntDef returns its
      // default, StrToInt throws with the text quoted.
      EXPECT_EQ(StrToIntDef(c.text, -1), -1);
      try {
        StrToInt(c.text);
        ADD_FAILURE() << c.text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
      }
    }
  }
  // The lowest Int64 has no positive counterpart, so it can't be read by building
  // 9223372036854775808 as a signed number and negating it.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  // The second argument is the least number of digits: 255 is FF, filled up with zeros to 00FF.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
}

TEST(Rounding, TiesToEvenAndRangeChecks) {
  // Round takes ties to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike FloatToStrF, which
  // writes 2.5 without decimals as "3". Trunc cuts toward zero, so -2.6 gives -2.
  struct Case { Extended v; Int64 round, trunc; };
  const Case cases[] = {{2.5L, 2, 2}, {3.5L, 4, 3}, {-2.5L, -2, -2}, {-2.6L, -3, -2},
                        {0.49999999999999999L, 0, 0}, {1e18L, 1000000000000000000LL, 1000000000000000000LL}};
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.v), c.round);
    EXPECT_EQ(Trunc(c.v), c.trunc);
  }
  // 1e19 is above the Int64 limit of about 9.22e18 and a NaN has no integer value; both raise
  // instead of returning a number.
  EXPECT_THROW(Round(1e19L), EInvalidOp);
  EXPECT_THROW(Trunc(std::numeric_limits<Extended>::quiet_NaN()), EInvalidOp);

  // An extended result that does not fit a double overflows when stored.
  try {
    ToDouble(1e400L);
    ADD_FAILURE();
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.Message(), "Floating point overflow");
  }
  EXPECT_EQ(ToDouble(1e300L), 1e300);
  // Too small is no error: 1e-400 lies below the smallest double denormal, about 4.9e-324, and
  // becomes zero.
  EXPECT_EQ(ToDouble(1e-400L), 0.0);
}

TEST(CurrencyText, ParsesAndFormats) {
  const TFormatSettings fs = TFormatSettings::English();
  // Value is the amount in ten-thousandths: 1234.56 * 10000 = 12345600.
  EXPECT_EQ(StrToCurr("1234.56", fs).Value, 12345600);
  EXPECT_EQ(StrToCurr("0.00005", fs).Value, 0);  // ties to even at the fourth decimal
  // 0.00015 is 1.5 ten-thousandths, a tie between 1 and 2 that goes to the even 2; 0.00005 is 0.5
  // and goes to 0.
  EXPECT_EQ(StrToCurr("0.00015", fs).Value, 2);
  // An amount outside the range of about +/-922337203685477.58 raises the same exception as text
  // that is no number. FromExtended, which has no text to parse, raises EOverflow.
  EXPECT_THROW(StrToCurr("1e20", fs), EConvertError);
  EXPECT_THROW(StrToCurr("abc", fs), EConvertError);
  EXPECT_EQ(CurrToStr(Currency::FromScaled(12345600), fs), "1234.56");
  EXPECT_EQ(CurrToStr(Currency::FromScaled(-5), fs), "-0.0005");
  // All nineteen digits are written, where FloatToStr stops at fifteen.
  EXPECT_EQ(CurrToStr(Currency::FromScaled(1234567890123456789), fs), "123456789012345.6789");
  EXPECT_EQ(CurrToStr(Currency::FromScaled(INT64_MIN), fs), "-922337203685477.5808");
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(12344000), ffCurrency, 2, fs), "$1,234.40");
  EXPECT_THROW(Currency::FromExtended(1e16L), EOverflow);
}

// Amounts are read digit by digit: all nineteen digits of the largest ones
// count, so every amount CurrToStr writes reads back as itself, in any
// locale's decimal separator.
TEST(CurrencyText, EveryDigitOfLargeAmountsReadsBack) {
  TFormatSettings comma = TFormatSettings::English();
  comma.DecimalSeparator = ",";
  for (const TFormatSettings& fs : {TFormatSettings::English(), comma})
    for (Int64 scaled : {INT64_MAX, INT64_MIN, Int64{8749769967781872399}, Int64{-6727636073941130513},
                         Int64{5652972404058620159}, Int64{1}, Int64{-1}}) {
      // The large amounts have nineteen digits, more than a double can carry, so a detour through
      // double on either side would change them. For 1 the text is 0.0001 with the separator of
      // fs.
      const std::string text = CurrToStr(Currency::FromScaled(scaled), fs);
      SCOPED_TRACE(text);
      Currency back;
      ASSERT_TRUE(TextToFloat(text, back, fs));
      EXPECT_EQ(back.Value, scaled);
    }
  const TFormatSettings fs = TFormatSettings::English();
  // INT64_MIN + 1 can mark a refused text because no row expects that amount, whereas INT64_MIN
  // itself is a real result below.
  const struct {
    const char* text;
    Int64 scaled;  // INT64_MIN + 1 for a text that does not read
  } cases[] = {
      {"922337203685477.58065", INT64_MAX - 1},  // a tie goes to the even neighbour
      {"922337203685477.580651", INT64_MAX},
      {"922337203685477.58075", INT64_MIN + 1},  // rounds beyond the range
      {"-922337203685477.58085", INT64_MIN},
      {"9223372036854775807e-4", INT64_MAX},
      {"0.0000500000000000000000001", 1},
      {"1e-400", 0},
      {"1e15", INT64_MIN + 1},
  };
  // "922337203685477.58065" is 9223372036854775806.5 ten-thousandths, so the tie goes to the even
  // ...806; one more digit breaks it upward to ...807. With "...58075" the tie at ...807.5 goes to
  // ...808, one above INT64_MAX, and is refused, while "-...58085" rounds to exactly INT64_MIN.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Currency v;
    const bool ok = TextToFloat(c.text, v, fs);
    EXPECT_EQ(ok, c.scaled != INT64_MIN + 1);
    if (ok) {
      EXPECT_EQ(v.Value, c.scaled);
    }
  }
}

}  // namespace

namespace {

TEST(LocaleSettings, ReadFromTheUsersLocaleAndReadAgainOnChange) {
  // The same record is refilled under each locale, so a field that a call left alone would show
  // the previous locale's value, such as the German comma.
  TFormatSettings fs;
  {
    TLocaleEnv env(nullptr);
    GetLocaleFormatSettings(fs);
    EXPECT_EQ(fs.DecimalSeparator, ".");
    // Month names count from January at index 0, so index 2 is March; day names start with Sunday
    // at index 0.
    EXPECT_EQ(fs.ShortMonthNames[2], "Mar");
  }
  {
    TLocaleEnv env("de_DE.UTF-8");
    GetLocaleFormatSettings(fs);
    EXPECT_EQ(fs.DecimalSeparator, ",");
    EXPECT_EQ(fs.ThousandSeparator, ".");
    EXPECT_EQ(fs.DateSeparator, ".");
    EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yy");
    EXPECT_EQ(fs.LongDayNames[0], "Sonntag");
    // The locale's separator is what the parser then takes.
    EXPECT_EQ(StrToFloat("1,5", fs), 1.5L);
  }
  // Direction marks beside a locale's date separator are not the separator,
  // and a time zone in its time formats (which has no specifier) leaves no
  // blank or brackets behind.
  for (const char* name : {"ar_EG.UTF-8", "fa_IR.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(name);
    TLocaleEnv env(name);
    GetLocaleFormatSettings(fs);
    EXPECT_EQ(fs.DateSeparator, "/");
    for (const std::string& f : {fs.LongTimeFormat, fs.ShortTimeFormat}) {
      EXPECT_EQ(f.find_first_of("()"), std::string::npos) << f;
      EXPECT_NE(f.front(), ' ') << f;
      EXPECT_NE(f.back(), ' ') << f;
    }
  }
  TLocaleEnv env("C.UTF-8");
  GetLocaleFormatSettings(fs);
  EXPECT_EQ(fs.LongDayNames[0], "Sunday");
  EXPECT_EQ(fs.DecimalSeparator, ".");
}

// A locale name's modifier chooses the script of every field: Serbian with
// "@latin" writes Latin names, without it (or with "@cyrillic") Cyrillic, as
// each category's variable names it (LC_ALL, then LC_TIME or LC_NUMERIC, then
// LANG). Modifiers that name no script change nothing.
TEST(LocaleSettings, TheLocaleNamesModifierChoosesTheScript) {
  struct Case {
    // Rows list variables rather than one locale name because their precedence is tested: with
    // LC_ALL=sr_RS.UTF-8 and LC_TIME=sr_RS@latin the month is Cyrillic, since LC_ALL wins.
    TLocaleEnv::TValues env;
    const char* december;  // the short month name
    const char* decimal;
    const char* sunday;  // the long day name
    const char* shortDate;
  };
  const Case cases[] = {
      {{{"LANG", "sr_RS@latin"}}, "dec", ",", "nedelja", "d.m.yy."},
      {{{"LANG", "sr_RS.UTF-8@latin"}}, "dec", ",", "nedelja", "d.m.yy."},
      {{{"LC_ALL", "sr_RS@latin"}, {"LANG", "sr_RS.UTF-8"}}, "dec", ",", "nedelja", "d.m.yy."},
      {{{"LANG", "sr_RS.UTF-8"}}, "дец", ",", "недеља", "d.m.yy."},
      {{{"LANG", "sr_RS@cyrillic"}}, "дец", ",", "недеља", "d.m.yy."},
      {{{"LC_ALL", "sr_RS.UTF-8"}, {"LC_TIME", "sr_RS@latin"}}, "дец", ",", "недеља", "d.m.yy."},
      // Montenegro's Serbian is Latin unless the name says otherwise.
      {{{"LANG", "sr_ME.UTF-8"}}, "dec", ",", "nedjelja", "d.m.yy."},
      {{{"LANG", "sr_ME@cyrillic"}}, "дец", ",", "недјеља", "d.m.yy."},
      // The names follow LC_TIME, the separator LC_NUMERIC (here LANG).
      {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "sr_RS.UTF-8@latin"}}, "dec", ".", "nedelja", "d.m.yy."},
      {{{"LANG", "sr_RS.UTF-8@latin"}, {"LC_NUMERIC", "en_US.UTF-8"}}, "dec", ".", "nedelja", "d.m.yy."},
      {{{"LANG", "uz_UZ@cyrillic"}}, "дек", ",", "якшанба", "dd/mm/yy"},
      {{{"LANG", "uz_UZ.UTF-8"}}, "dek", ",", "yakshanba", "dd/mm/yy"},
      {{{"LANG", "ks_IN@devanagari"}}, "दसूमबर", ".", "आथवार", "d/m/yy"},
      {{{"LANG", "de_DE@euro"}}, "Dez.", ",", "Sonntag", "dd.mm.yy"},
      {{{"LANG", "de_DE"}}, "Dez.", ",", "Sonntag", "dd.mm.yy"},
      {{{"LANG", "en_US.UTF-8"}}, "Dec", ".", "Sunday", "m/d/yy"},
      {{{"LANG", "C"}}, "Dec", ".", "Sunday", "m/d/yyyy"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "sr_RS@latin"}}, "Dec", ".", "Sunday", "m/d/yyyy"},
      {{}, "Dec", ".", "Sunday", "m/d/yyyy"},
  };
  for (const Case& c : cases) {
    // Joins the row's variables into a text such as "LC_ALL=C.UTF-8 LANG=sr_RS@latin ", so a
    // failure names its row.
    std::string name;
    for (const auto& [var, value] : c.env) name += std::string(var) + "=" + value + " ";
    SCOPED_TRACE(name);
    TLocaleEnv env(c.env);
    TFormatSettings fs;
    GetLocaleFormatSettings(fs);
    EXPECT_EQ(fs.ShortMonthNames[11], c.december);
    EXPECT_EQ(fs.DecimalSeparator, c.decimal);
    EXPECT_EQ(fs.LongDayNames[0], c.sunday);
    EXPECT_EQ(fs.ShortDateFormat, c.shortDate);
  }
}

// Dates and times written under a locale read back under it: the locale's
// patterns turn into formats that hold only what the parser reads (no time
// zone, direction marks, day-period letters or words between the fields).
TEST(LocaleSettings, DatesAndTimesReadBackInTheirLocale) {
  // Day and month are both below 13 and differ, so reading them in the wrong order gives 3 July
  // instead of 7 March and fails.
  const TDateTime date = EncodeDate(2024, 3, 7);
  for (const char* name : {"en_US", "de_DE", "sr_RS", "fr_FR", "zh_TW", "zh_HK", "be_BY",
                           "sq_AL", "dz_BT", "ar_EG", "ar_SA", "ar_MA", "ar_DZ", "ar_AE"}) {
    TLocaleEnv env((std::string(name) + ".UTF-8").c_str());
    TFormatSettings fs;
    GetLocaleFormatSettings(fs);
    // One hour before noon and one after: a 12-hour format that lost its day-period marker would
    // read 14 back as 2.
    for (const Word hour : {9, 14}) {
      const TDateTime time = EncodeTime(hour, 35, 21, 0);
      SCOPED_TRACE(std::string(name) + " " + fs.ShortDateFormat + " | " + fs.LongTimeFormat +
                   " | " + fs.ShortTimeFormat);
      const std::string d = DateToStr(date, fs), t = TimeToStr(time, fs),
                        dt = DateTimeToStr(date + time, fs),
                        st = FormatDateTime(fs.ShortTimeFormat, time, fs);
      TDateTime v = 0;
      EXPECT_TRUE(TryStrToDate(d, v, fs) && v == date) << d;
      // Times are fractions of a day, so they are compared with a tolerance: 1e-9 of a day is
      // about 0.09 milliseconds, far below the one second that the text resolves.
      EXPECT_TRUE(TryStrToTime(t, v, fs) && std::abs(v - time) < 1e-9) << t;
      EXPECT_TRUE(TryStrToDateTime(dt, v, fs) && std::abs(v - (date + time)) < 1e-9) << dt;
      // The short time format is expected to carry no seconds, so 9:35:21 must read back as
      // 9:35:00.
      EXPECT_TRUE(TryStrToTime(st, v, fs) && std::abs(v - EncodeTime(hour, 35, 0, 0)) < 1e-9)
          << st;
    }
  }
}


// A thread formatting while the main thread switches the locale sees whole
// records only: never one locale's separators or formats mixed with the
// other's within one call.
TEST(LocaleSettings, ReadersSeeWholeRecordsWhileTheLocaleChanges) {
  TLocaleEnv env("en_US.UTF-8");
  // A copy by value, taken before the shared settings change; it is put back only after the reader
  // has been joined.
  const TFormatSettings saved = *FormatSettings();
  // Loads en_US into the shared settings before the reader starts; otherwise its first texts could
  // match neither expected locale and count as mixed.
  GetLocaleFormatSettings();
  const TDateTime when = EncodeDate(2024, 3, 7) + EncodeTime(14, 35, 21, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::string> mixed;  // the reader's alone until it is joined
  std::thread reader([&] {
    while (!stop.load()) {
      // "ddddd tt" needs the date format and the time format, and the number needs both
      // separators, so each call draws on several fields of one record. "3/7/24 14:35:21" would
      // mean that two records were mixed. The date and the number may show different locales,
      // since they come from separate calls.
      const std::string date = FormatDateTime("ddddd tt", when);
      const std::string number = FormatFloat("#,##0.00", 1234.5);
      if (date != "3/7/24 2:35:21 PM" && date != "07.03.24 14:35:21") mixed.push_back(date);
      if (number != "1,234.50" && number != "1.234,50") mixed.push_back(number);
      ++reads;
    }
  });
  // Makes at least 2000 switches and goes on until the reader has finished 100 passes, so a thread
  // that starts late still overlaps the changes.
  for (int i = 0; i < 2000 || reads.load() < 100; ++i) {
    // Even passes choose de_DE and odd ones en_US, so the locale changes on every pass, beginning
    // with the first.
    setenv("LC_ALL", i % 2 ? "en_US.UTF-8" : "de_DE.UTF-8", 1);
    GetLocaleFormatSettings();
  }
  stop = true;
  // The join must come before `mixed` is examined: the vector has no lock, and only the join makes
  // the reader's additions visible here.
  reader.join();
  SetFormatSettings(saved);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(mixed.empty()) << mixed.size() << " mixed, first: " << mixed.front();
}

}  // namespace
