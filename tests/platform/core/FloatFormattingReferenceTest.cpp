// The float formatting against an oracle built on the C library's own
// decimal digits: every pattern the program and its tests use and a wide
// table of values (edge cases, ties, huge and tiny values, NaN and
// infinities, random doubles) under several format settings.
//
// The rules the oracle states: a value is taken to 40 significant digits as
// printf prints them (correctly rounded), then rounded half away from zero
// where the output cuts it (at most 18 significant digits); a pattern is
// read as a list of parts (literals, integer and fraction places, the
// point, the exponent) and the rounded digits are written into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"

namespace oracle {

constexpr int kMaxDigits = 18;

// A value in decimal: 0.Digits x 10^Point; no digits is zero.
struct Decimal {
  bool Nan = false;
  bool Inf = false;
  bool Negative = false;
  std::string Digits;
  int Point = 0;
};

// The value's first 40 significant digits, as the C library prints them.
Decimal Printed(Extended v) {
  Decimal d;
  if (std::isnan(v)) {
    d.Nan = true;
    return d;
  }
  d.Negative = std::signbit(v);
  if (std::isinf(v)) {
    d.Inf = true;
    return d;
  }
  if (v == 0) {
    d.Negative = false;
    return d;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%.39Le", std::fabs(v));
  const std::string printed = text;  // "d.ddd...de+x"
  const size_t e = printed.find('e');
  d.Digits = printed.substr(0, 1) + printed.substr(2, e - 2);
  d.Point = std::atoi(printed.c_str() + e + 1) + 1;
  return d;
}

// `d` with its first `keep` significant digits only: five is added at the
// first digit dropped (half away from zero) and the rest cut off. Trailing
// zeros go; nothing left is an unsigned zero.
Decimal Rounded(Decimal d, long long keep) {
  if (d.Nan || d.Inf || d.Digits.empty()) return d;
  if (keep < 0) {
    d.Digits.clear();
  } else if (keep < static_cast<long long>(d.Digits.size())) {
    std::string sum = "0" + d.Digits.substr(0, static_cast<size_t>(keep) + 1);
    int carry = 5;
    for (size_t i = sum.size(); i-- > 0 && carry;) {
      const int digit = sum[i] - '0' + carry;
      sum[i] = static_cast<char>('0' + digit % 10);
      carry = digit / 10;
    }
    sum.pop_back();
    if (sum[0] == '1') ++d.Point;
    else sum.erase(0, 1);
    d.Digits = sum;
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Negative = false;
    d.Point = 0;
  }
  return d;
}

// Significant digit number i (0 first), zero outside the digits.
char At(const Decimal& d, long long i) {
  return i >= 0 && i < static_cast<long long>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0';
}

std::string Exponent(int e, int minDigits, bool plus) {
  std::string digits = std::to_string(std::abs(e));
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  return (e < 0 ? "-" : plus ? "+" : "") + digits;
}

std::string Special(const Decimal& d) { return d.Nan ? "NAN" : d.Negative ? "-INF" : "INF"; }

// Digits of a whole number with `sep` before every group of three from the
// right.
std::string Grouped(const std::string& whole, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += sep;
    out += whole[i];
  }
  return out;
}

// The shortest text of a rounded value: positional while its point lies
// within the precision and not more than three zeros after the decimal
// point, else one digit, the rest and an unsigned-positive exponent.
std::string General(const Decimal& r, int precision, int expDigits, const TFormatSettings& fs) {
  if (r.Digits.empty()) return "0";
  const std::string sign = r.Negative ? "-" : "";
  const std::string& d = r.Digits;
  if (r.Point > precision || r.Point < -3) {
    const std::string rest = d.size() > 1 ? fs.DecimalSeparator + d.substr(1) : "";
    return sign + d.substr(0, 1) + rest + "E" + Exponent(r.Point - 1, expDigits, false);
  }
  if (r.Point <= 0) return sign + "0" + fs.DecimalSeparator + std::string(static_cast<size_t>(-r.Point), '0') + d;
  std::string whole;
  for (int i = 0; i < r.Point; ++i) whole += At(r, i);
  const std::string frac = static_cast<int>(d.size()) > r.Point ? d.substr(static_cast<size_t>(r.Point)) : "";
  return sign + whole + (frac.empty() ? "" : fs.DecimalSeparator + frac);
}

// The amount placed into the settings' currency layout: '$' stands for the
// currency string, '1' for the amount.
std::string Currency(const std::string& amount, bool negative, const TFormatSettings& fs) {
  static const char* const kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static const char* const kNegative[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                          "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
  const bool known = negative ? fs.NegCurrFormat >= 0 && fs.NegCurrFormat < 16
                              : fs.CurrencyFormat >= 0 && fs.CurrencyFormat < 4;
  const int format = known ? (negative ? fs.NegCurrFormat : fs.CurrencyFormat) : 0;
  std::string out;
  for (const char* c = negative ? kNegative[format] : kPositive[format]; *c; ++c)
    out += *c == '$' ? fs.CurrencyString : *c == '1' ? amount : std::string(1, *c);
  return out;
}

std::string FloatToStrF(const Decimal& x, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, kMaxDigits);
  if (format == ffGeneral || format == ffExponent) {
    const Decimal r = Rounded(x, precision);
    if (r.Nan || r.Inf) return Special(r);
    if (format == ffGeneral) return General(r, precision, std::clamp(digits, 0, 4), fs);
    std::string out = r.Negative ? "-" : "";
    out += At(r, 0);
    if (precision > 1) out += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) out += At(r, i);
    return out + "E" + Exponent(r.Digits.empty() ? 0 : r.Point - 1, std::clamp(digits, 0, 4), true);
  }
  digits = std::clamp(digits, 0, kMaxDigits);
  const Decimal r = Rounded(x, std::min<long long>(precision, static_cast<long long>(x.Point) + digits));
  if (r.Nan || r.Inf) return Special(r);
  if (r.Point > precision) return General(r, precision, 0, fs);
  std::string whole;
  for (int i = 0; i < r.Point; ++i) whole += At(r, i);
  if (whole.empty()) whole = "0";
  if (format != ffFixed) whole = Grouped(whole, fs.ThousandSeparator);
  std::string amount = whole;
  if (digits > 0) amount += fs.DecimalSeparator;
  for (int i = 0; i < digits; ++i) amount += At(r, r.Point + i);
  if (format == ffCurrency) return Currency(amount, r.Negative, fs);
  return (r.Negative ? "-" : "") + amount;
}

// ---- patterns -------------------------------------------------------------------

// A pattern's sections, split at semicolons outside quotes.
std::vector<std::string> Sections(const std::string& pattern) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (const char c : pattern) {
    if (!quote && c == ';') {
      out.emplace_back();
      continue;
    }
    if (quote && c == quote) quote = 0;
    else if (!quote && (c == '"' || c == '\'')) quote = c;
    out.back() += c;
  }
  return out;
}

// One part of a section.
struct Part {
  enum Kind { Text, Whole, Point, Fraction, Exp } What = Text;
  std::string Literal;  // Text
  char Letter = 'E';    // Exp: as written, with its sign rule and digits
  bool Plus = false;
  int MinDigits = 0;
};

// A section read into its parts. A '0' or '#' is an integer place before
// the first point, a fraction place after it; "E+" or "E-" (either case,
// the first only) is the exponent with up to four zeros of minimum digits,
// and places after it are dropped, as are further points and every comma
// (which asks for grouping). Quoted text and every other character are
// written as they stand.
struct Section {
  std::vector<Part> Parts;
  int WholePlaces = 0, FracPlaces = 0;
  int MinWhole = 0, MinFrac = 0;
  bool Grouping = false, Scientific = false;
  bool Blank = false;  // nothing written in the pattern
};

Section Read(const std::string& s) {
  Section sec;
  sec.Blank = s.empty();
  bool point = false;
  int firstZero = -1;
  auto text = [&](char c) {
    if (sec.Parts.empty() || sec.Parts.back().What != Part::Text) sec.Parts.push_back(Part{});
    sec.Parts.back().Literal += c;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == std::string::npos ? s.size() : close;
      for (size_t k = i + 1; k < end; ++k) text(s[k]);
      i = end;
    } else if (c == '0' || c == '#') {
      if (sec.Scientific) continue;
      Part p;
      if (!point) {
        if (c == '0' && firstZero < 0) firstZero = sec.WholePlaces;
        ++sec.WholePlaces;
        p.What = Part::Whole;
      } else {
        ++sec.FracPlaces;
        if (c == '0') sec.MinFrac = sec.FracPlaces;
        p.What = Part::Fraction;
      }
      sec.Parts.push_back(p);
    } else if (c == '.') {
      if (point || sec.Scientific) continue;
      point = true;
      Part p;
      p.What = Part::Point;
      sec.Parts.push_back(p);
    } else if (c == ',') {
      sec.Grouping = true;
    } else if ((c == 'E' || c == 'e') && !sec.Scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      Part p;
      p.What = Part::Exp;
      p.Letter = c;
      p.Plus = s[++i] == '+';
      while (i + 1 < s.size() && s[i + 1] == '0' && p.MinDigits < 4) {
        ++p.MinDigits;
        ++i;
      }
      sec.Scientific = true;
      sec.Parts.push_back(p);
    } else {
      text(c);
    }
  }
  sec.MinWhole = firstZero < 0 ? 0 : sec.WholePlaces - firstZero;
  return sec;
}

// Writes the value through a section.
std::string Write(const Section& sec, const Decimal& x, bool minus, const TFormatSettings& fs) {
  std::string whole, frac;
  int exponent = 0;
  bool negative = false;
  if (sec.Scientific) {
    // As many significant digits as the section has places; the integer
    // places take the first of them (one at least).
    const Decimal r = Rounded(x, std::max(1, sec.WholePlaces + sec.FracPlaces));
    negative = r.Negative;
    const int lead = std::max(1, sec.WholePlaces);
    exponent = r.Digits.empty() ? 0 : r.Point - lead;
    for (int i = 0; i < lead; ++i) whole += At(r, i);
    while (whole.size() > 1 && whole[0] == '0' && static_cast<int>(whole.size()) > sec.MinWhole) whole.erase(0, 1);
    if (whole == "0" && sec.MinWhole == 0) whole.clear();
    for (int i = 0; i < sec.FracPlaces; ++i) frac += At(r, lead + i);
  } else {
    const Decimal r = Rounded(x, std::min<long long>(kMaxDigits, static_cast<long long>(x.Point) + sec.FracPlaces));
    negative = r.Negative;
    for (int i = 0; i < r.Point; ++i) whole += At(r, i);
    for (int i = 0; i < sec.FracPlaces; ++i) frac += At(r, r.Point + i);
  }
  while (static_cast<int>(whole.size()) < sec.MinWhole) whole.insert(whole.begin(), '0');
  while (static_cast<int>(frac.size()) > sec.MinFrac && frac.back() == '0') frac.pop_back();

  // The integer digits: the first place also takes every digit the places
  // cannot hold, and a point or exponent with no place before it takes all.
  std::string out = negative && minus ? "-" : "";
  int wholeSeen = 0, fracSeen = 0;
  size_t written = 0;  // integer digits written so far
  auto writeWholeUpTo = [&](long long count) {
    for (; static_cast<long long>(written) < count; ++written) {
      out += whole[written];
      const size_t rest = whole.size() - 1 - written;
      if (sec.Grouping && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
    }
  };
  bool before = true;  // no place, point or exponent yet
  for (const Part& p : sec.Parts) {
    switch (p.What) {
      case Part::Text:
        out += p.Literal;
        break;
      case Part::Whole:
        writeWholeUpTo(static_cast<long long>(whole.size()) - sec.WholePlaces + ++wholeSeen);
        before = false;
        break;
      case Part::Point:
        if (before) writeWholeUpTo(static_cast<long long>(whole.size()));
        if (!frac.empty()) out += fs.DecimalSeparator;
        before = false;
        break;
      case Part::Fraction:
        if (fracSeen < static_cast<int>(frac.size())) out += frac[static_cast<size_t>(fracSeen)];
        ++fracSeen;
        break;
      case Part::Exp:
        if (before) writeWholeUpTo(static_cast<long long>(whole.size()));
        out += p.Letter;
        out += Exponent(exponent, p.MinDigits, p.Plus);
        before = false;
        break;
    }
  }
  return out;
}

// A pattern read once: its sections (none for the empty pattern).
struct Pattern {
  std::vector<Section> Sections;
};

Pattern ReadPattern(const std::string& text) {
  Pattern p;
  if (!text.empty())
    for (const std::string& s : Sections(text)) p.Sections.push_back(Read(s));
  return p;
}

std::string FormatFloat(const Pattern& pattern, const Decimal& x, const TFormatSettings& fs) {
  if (pattern.Sections.empty() || x.Nan || x.Inf) return FloatToStrF(x, ffGeneral, 15, 0, fs);
  // The section by the value's sign at 18 digits: positive, negative, zero;
  // a missing or empty one falls back to the first.
  const Decimal probe = Rounded(x, kMaxDigits);
  size_t which = probe.Digits.empty() ? 2 : probe.Negative ? 1 : 0;
  if (which >= pattern.Sections.size() || pattern.Sections[which].Blank) which = 0;
  const Section& sec = pattern.Sections[which];
  // Beyond 18 integer digits there is no positional form.
  if (!sec.Scientific && probe.Point > kMaxDigits) return FloatToStrF(x, ffGeneral, 15, 0, fs);
  // The negative section writes the value without its minus sign.
  if (which != 1) return Write(sec, x, which == 0, fs);
  Decimal value = x;
  value.Negative = false;
  return Write(sec, value, false, fs);
}

}  // namespace oracle

namespace {

// Every pattern the program offers or its tests and layouts use, and some
// that stress sections, quotes, grouping and exponents.
const char* const kPatterns[] = {
    "#,0;-#,0", "#,0.00;-#,0.00", "#,0.00;(#,0.00)", "$#,0.00;($#,0.00)", "$#,0.00;-$#,0.00",
    "$#,0;-$#,0", "$#,0;($#,0)", "0 %", "0.00 %", "#,0.00", "#,0", "0.000", "000", "#,##0.00",
    "0.0####", "#,##0", "0.00", "0", "0.0", "0.##", "#.00", "00000", "0.00E+00", "0.###E-0",
    "00.0E+0", "'Total: '0", "\"x\"0\"y\"", "0;(0);\"zero\"", "0;;\"zero\"", "00-00", "",
    "#", "#.#", ".00", "#,#.0#;;", "0.000000000000000000", "#,0.0000000000", "0E+0", "#E-00",
    "0.0e+000", "#,##0.00;[#,##0.00];-", "0;0;0", "'a;b'0;'c'0", "0.##########",
    "0000000000000000000000.00",
};

std::vector<Extended> Values() {
  std::vector<Extended> v = {
      0.0L, -0.0L, 1, -1, 0.5L, -0.5L, 1.5L, 2.5L, -2.5L, 0.125L, -0.125L, 2.675L, 1.005L, 0.045L,
      1234.5L, -1234.5L, 1234.4L, 999.995L, 999.999L, 0.004999L, 0.005L, 0.0049999999999999L,
      1e15L, 1e15L + 0.5L, -1e15L - 0.5L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 123456789012345678.0L,
      999999999999999999.0L, 9.999999999999999e17L, 1e-3L, 1e-4L, 1e-5L, 1e-7L, 1e-10L, 1e-18L,
      1e-19L, 1e-20L, 1e-300L, 1e300L, 5e-324L, 2.2250738585072014e-308L, 1.7976931348623157e308L,
      0.1L, 0.2L, 0.3L, 0.7L, 0.95L, 9.5L, 99.5L, 0.05L, 0.15L, 0.25L, 0.35L,
      std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
      std::numeric_limits<Extended>::quiet_NaN(),
      // Long doubles that are no doubles take the C library's digits.
      1.0L / 3.0L, -2.0L / 3.0L, 1e4000L, 1e-4000L, 0.1L + 1e-19L,
  };
  // Doubles of a value: exact ties at two decimals and their neighbours.
  for (int cents = -2000; cents <= 2000; cents += 7) {
    const double d = cents / 100.0 + 0.005;
    v.push_back(d);
    v.push_back(std::nextafter(d, 1e9));
    v.push_back(std::nextafter(d, -1e9));
  }
  for (int e = -25; e <= 25; ++e) {
    const double p = std::pow(10.0, e);
    v.push_back(p);
    v.push_back(-p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, 1e308));
    v.push_back(p * 0.5);
    v.push_back(p * 9.5);
  }
  // Whole numbers up to and beyond 19 digits, doubles and long doubles.
  for (const Extended w : {9007199254740992.0L, 9007199254740994.0L, 9223372036854775807.0L, 9999999999999999999.0L,
                           10000000000000000000.0L, 18446744073709551615.0L, 99999999999999999.0L, 5.0L, 45.0L,
                           995.0L, 1000000.0L}) {
    v.push_back(w);
    v.push_back(-w);
  }
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 300; ++i) {
    const uint64_t whole = random() >> (random() % 64);
    v.push_back(static_cast<double>(whole));
    v.push_back(static_cast<Extended>(whole));
  }
  for (int i = 0; i < 1500; ++i) {
    // Any bit pattern of a double (NaNs and infinities among them).
    const uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    v.push_back(d);
  }
  std::uniform_real_distribution<double> money(-1e7, 1e7);
  std::uniform_int_distribution<int> exponent(-12, 19);
  for (int i = 0; i < 1500; ++i) {
    v.push_back(money(random));
    v.push_back(std::round(money(random) * 100) / 100);
    v.push_back(money(random) * std::pow(10.0, exponent(random)));
  }
  return v;
}

std::vector<TFormatSettings> Settings() {
  std::vector<TFormatSettings> all;
  all.push_back(TFormatSettings::English());
  TFormatSettings comma = TFormatSettings::English();
  comma.DecimalSeparator = ",";
  comma.ThousandSeparator = ".";
  comma.CurrencyString = "din.";
  comma.CurrencyFormat = 3;
  comma.NegCurrFormat = 8;
  all.push_back(comma);
  TFormatSettings wide = TFormatSettings::English();
  wide.DecimalSeparator = "\xC2\xB7";   // a separator of two bytes
  wide.ThousandSeparator = "\xC2\xA0";  // no-break space
  wide.CurrencyString = "\xE2\x82\xAC";
  wide.CurrencyFormat = 2;
  wide.NegCurrFormat = 14;
  all.push_back(wide);
  TFormatSettings bare = TFormatSettings::English();
  bare.ThousandSeparator = "";
  bare.NegCurrFormat = 4;
  all.push_back(bare);
  return all;
}

TEST(FloatFormattingReference, PatternsMatchTheOracle) {
  const std::vector<Extended> values = Values();
  std::vector<oracle::Decimal> printed;
  for (const Extended v : values) printed.push_back(oracle::Printed(v));
  int failures = 0;
  for (const TFormatSettings& fs : Settings())
    for (const char* pattern : kPatterns) {
      const oracle::Pattern read = oracle::ReadPattern(pattern);
      for (size_t i = 0; i < values.size(); ++i) {
        const Extended v = values[i];
        const std::string want = oracle::FormatFloat(read, printed[i], fs);
        const std::string got = FormatFloat(pattern, v, fs);
        if (got != want && ++failures <= 50) {
          char text[64];
          std::snprintf(text, sizeof text, "%.21Lg", v);
          ADD_FAILURE() << "pattern \"" << pattern << "\", value " << text << ": \"" << got << "\", want \""
                        << want << "\"";
        }
      }
    }
  EXPECT_EQ(failures, 0);
}

TEST(FloatFormattingReference, FloatToStrFMatchesTheOracle) {
  const std::vector<Extended> values = Values();
  const TFloatFormat formats[] = {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency};
  const int precisions[] = {-3, 0, 1, 2, 7, 15, 17, 18, 19, 40};
  const int digits[] = {-1, 0, 1, 2, 3, 4, 5, 10, 18, 25};
  std::vector<oracle::Decimal> printed;
  for (size_t i = 0; i < values.size(); i += 3) printed.push_back(oracle::Printed(values[i]));
  int failures = 0;
  for (const TFormatSettings& fs : Settings())
    for (const TFloatFormat f : formats)
      for (const int precision : precisions)
        for (const int d : digits)
          for (size_t i = 0; i < values.size(); i += 3) {
            const Extended v = values[i];
            const std::string want = oracle::FloatToStrF(printed[i / 3], f, precision, d, fs);
            const std::string got = FloatToStrF(v, f, precision, d, fs);
            if (got != want && ++failures <= 50) {
              char text[64];
              std::snprintf(text, sizeof text, "%.21Lg", v);
              ADD_FAILURE() << "format " << f << ", precision " << precision << ", digits " << d << ", value "
                            << text << ": \"" << got << "\", want \"" << want << "\"";
            }
          }
  EXPECT_EQ(failures, 0);
}

TEST(FloatFormattingReference, CurrencyPatternsMatchTheOracle) {
  const Int64 scaled[] = {0, 1, -1, 5, 50, 49, 12344000, -12344000, 99995, -99995, 123456789012345678LL,
                          INT64_MAX, INT64_MIN + 1, 10000, 15000, 25000, -25000};
  for (const TFormatSettings& fs : Settings())
    for (const char* pattern : kPatterns)
      for (const Int64 s : scaled) {
        const Currency c = Currency::FromScaled(s);
        EXPECT_EQ(FormatCurr(pattern, c, fs),
                  oracle::FormatFloat(oracle::ReadPattern(pattern), oracle::Printed(c.ToExtended()), fs))
            << "pattern \"" << pattern << "\", scaled " << s;
      }
}

}  // namespace
