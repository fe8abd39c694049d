// The float formatting must give the same text as the straightforward
// routines it was first written as: those are kept here, unchanged, as the
// reference, and both run over every pattern the program and its tests use
// and a wide table of values (edge cases, ties, huge and tiny values, NaN and
// infinities, random doubles) under several format settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"

namespace reference {

constexpr int kMaxDigits = 18;
constexpr int kExactDigits = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string FloatToStrF(Extended v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);

// ---- decimal digits of a float ------------------------------------------------

// A value as sign, decimal digits and exponent: 0.d1d2d3... x 10^Exponent.
// No digits means zero.
struct FloatRec {
  bool Negative = false;
  int Exponent = 0;
  std::string Digits;
  bool Nan = false;
  bool Inf = false;
};

// Rounds `v` to `precision` significant digits (at most 18), and further to
// `decimals` digits after the decimal point. The value is first taken to 18
// correctly rounded digits, then rounded half away from zero at the cut.
FloatRec FloatToDecimal(Extended v, int precision, int decimals) {
  FloatRec r;
  if (std::isnan(v)) { r.Nan = true; return r; }
  r.Negative = std::signbit(v);
  if (std::isinf(v)) { r.Inf = true; return r; }
  if (v == 0) { r.Negative = false; return r; }
  // Enough exact digits that rounding at the precision below is rounding
  // of the value itself, not of an earlier rounding of it.
  char buf[96];
  const Extended magnitude = std::fabs(v);
  const double asDouble = static_cast<double>(magnitude);
  if (static_cast<Extended>(asDouble) == magnitude) {
    // Most values are doubles: the same correctly rounded digits, without
    // the C library's long-double printing (several times slower).
    const std::to_chars_result end =
        std::to_chars(buf, buf + sizeof buf - 1, asDouble, std::chars_format::scientific, kExactDigits - 1);
    *end.ptr = '\0';
  } else {
    std::snprintf(buf, sizeof buf, "%.*Le", kExactDigits - 1, magnitude);
  }
  // buf: "d.ddd...de[+-]x"
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  const int exp10 = std::atoi(p + 1);
  r.Exponent = exp10 + 1;
  if (precision > kMaxDigits) precision = kMaxDigits;
  if (precision < 1) precision = 1;
  long long keep = precision;
  if (decimals < 9999) keep = std::min<long long>(keep, static_cast<long long>(r.Exponent) + decimals);
  if (keep < 0) {
    r.Digits.clear();
  } else {
    const size_t n = static_cast<size_t>(keep);
    bool up = n < digits.size() && digits[n] >= '5';
    digits.resize(std::min(n, digits.size()));
    if (up) {
      // Propagate the carry; all nines become a one at the next exponent.
      int k = static_cast<int>(digits.size()) - 1;
      while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
      if (k >= 0) ++digits[static_cast<size_t>(k)];
      else { digits.insert(digits.begin(), '1'); ++r.Exponent; }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    r.Digits = digits;
  }
  if (r.Digits.empty()) { r.Negative = false; r.Exponent = 0; }
  return r;
}

char DigitAt(const FloatRec& r, int i) {
  return i >= 0 && i < static_cast<int>(r.Digits.size()) ? r.Digits[static_cast<size_t>(i)] : '0';
}

std::string SpecialText(const FloatRec& r) {
  if (r.Nan) return "NAN";
  return r.Negative ? "-INF" : "INF";
}

std::string ExponentText(int e, int minDigits, bool plusSign) {
  std::string s;
  if (e < 0) s += '-';
  else if (plusSign) s += '+';
  std::string d = std::to_string(std::abs(e));
  if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
  return s + d;
}

// Integer and fraction digits of a rounded value for fixed notation.
void FixedParts(const FloatRec& r, int decimals, std::string& intPart, std::string& frac) {
  intPart.clear();
  for (int i = 0; i < r.Exponent; ++i) intPart += DigitAt(r, i);
  if (intPart.empty()) intPart = "0";
  frac.clear();
  for (int i = 0; i < decimals; ++i) frac += DigitAt(r, r.Exponent + i);
}

std::string Group(const std::string& intPart, const std::string& sep) {
  if (sep.empty() || intPart.size() <= 3) return intPart;
  std::string out;
  const size_t n = intPart.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += intPart[i];
  }
  return out;
}

std::string GeneralText(const FloatRec& r, int precision, int expDigits, const TFormatSettings& fs) {
  if (r.Digits.empty()) return "0";
  std::string out = r.Negative ? "-" : "";
  const int nd = static_cast<int>(r.Digits.size());
  if (r.Exponent > precision || r.Exponent < -3) {
    out += r.Digits[0];
    if (nd > 1) out += fs.DecimalSeparator + r.Digits.substr(1);
    out += 'E' + ExponentText(r.Exponent - 1, expDigits, false);
    return out;
  }
  if (r.Exponent <= 0) {
    out += '0' + fs.DecimalSeparator + std::string(static_cast<size_t>(-r.Exponent), '0') + r.Digits;
    return out;
  }
  for (int i = 0; i < r.Exponent; ++i) out += DigitAt(r, i);
  if (nd > r.Exponent) out += fs.DecimalSeparator + r.Digits.substr(static_cast<size_t>(r.Exponent));
  return out;
}

// Places a formatted amount into the locale's currency pattern.
std::string CurrencyText(const std::string& amount, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return amount + c;
      case 2: return c + " " + amount;
      case 3: return amount + " " + c;
      default: return c + amount;
    }
  }
  const std::string& a = amount;
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + a;
    case 2: return c + "-" + a;
    case 3: return c + a + "-";
    case 4: return "(" + a + c + ")";
    case 5: return "-" + a + c;
    case 6: return a + "-" + c;
    case 7: return a + c + "-";
    case 8: return "-" + a + " " + c;
    case 9: return "-" + c + " " + a;
    case 10: return a + " " + c + "-";
    case 11: return c + " " + a + "-";
    case 12: return c + " " + "-" + a;
    case 13: return a + "- " + c;
    case 14: return "(" + c + " " + a + ")";
    case 15: return "(" + a + " " + c + ")";
    default: return "(" + c + a + ")";
  }
}

// ---- pattern formatting ---------------------------------------------------------

// Splits a pattern into its sections at semicolons outside quotes.
std::vector<std::string_view> Sections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) { if (c == quote) quote = 0; continue; }
    if (c == '"' || c == '\'') quote = c;
    else if (c == ';') { out.push_back(f.substr(start, i - start)); start = i + 1; }
  }
  out.push_back(f.substr(start));
  return out;
}

// What a section asks for: digit placeholders before and after the point,
// minimum integer and fraction digits, grouping and scientific notation.
struct SectionInfo {
  int IntPlaces = 0;     // '0' and '#' before the decimal point
  int MinInt = 0;        // placeholders from the first '0' to the point
  int FracPlaces = 0;    // placeholders after the point
  int MinFrac = 0;       // up to and including the last '0' after the point
  bool HasPoint = false;
  bool Thousands = false;
  bool Scientific = false;
};

SectionInfo ScanSection(std::string_view s) {
  SectionInfo info;
  char quote = 0;
  int firstZero = -1;  // index among integer placeholders
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) { if (c == quote) quote = 0; continue; }
    switch (c) {
      case '"': case '\'': quote = c; break;
      case '0': case '#':
        if (info.Scientific) break;
        if (!info.HasPoint) {
          if (c == '0' && firstZero < 0) firstZero = info.IntPlaces;
          ++info.IntPlaces;
        } else {
          ++info.FracPlaces;
          if (c == '0') info.MinFrac = info.FracPlaces;
        }
        break;
      case '.': if (!info.Scientific) info.HasPoint = true; break;
      case ',': info.Thousands = true; break;
      case 'E': case 'e':
        if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && !info.Scientific) {
          info.Scientific = true;
          ++i;
        }
        break;
      default: break;
    }
  }
  info.MinInt = firstZero < 0 ? 0 : info.IntPlaces - firstZero;
  return info;
}

std::string ApplySection(std::string_view sec, Extended v, bool writeMinus, const TFormatSettings& fs) {
  const SectionInfo info = ScanSection(sec);
  std::string intDigits, fracDigits, expText;
  bool negative = false;
  if (info.Scientific) {
    const int sig = std::max(1, info.IntPlaces + info.FracPlaces);
    const FloatRec r = FloatToDecimal(v, sig, 9999);
    negative = r.Negative;
    const int lead = std::max(1, info.IntPlaces);
    const int exp = r.Digits.empty() ? 0 : r.Exponent - lead;
    for (int i = 0; i < lead; ++i) intDigits += DigitAt(r, i);
    // Leading zeros of the integer part beyond the minimum are not written.
    size_t strip = 0;
    while (strip + 1 < intDigits.size() && intDigits[strip] == '0' &&
           static_cast<int>(intDigits.size() - strip) > info.MinInt)
      ++strip;
    intDigits.erase(0, strip);
    if (intDigits == "0" && info.MinInt == 0) intDigits.clear();
    for (int i = 0; i < info.FracPlaces; ++i) fracDigits += DigitAt(r, lead + i);
    // The exponent is written where the section's "E" stands; remember it.
    expText = std::to_string(exp);
  } else {
    const FloatRec r = FloatToDecimal(v, kMaxDigits, info.FracPlaces);
    negative = r.Negative;
    for (int i = 0; i < r.Exponent; ++i) intDigits += DigitAt(r, i);
    for (int i = 0; i < info.FracPlaces; ++i) fracDigits += DigitAt(r, r.Exponent + i);
  }
  if (static_cast<int>(intDigits.size()) < info.MinInt)
    intDigits.insert(0, static_cast<size_t>(info.MinInt) - intDigits.size(), '0');
  while (static_cast<int>(fracDigits.size()) > info.MinFrac && !fracDigits.empty() &&
         fracDigits.back() == '0')
    fracDigits.pop_back();

  std::string out;
  if (negative && writeMinus) out += '-';
  const int nInt = static_cast<int>(intDigits.size());
  int intSeen = 0;    // integer placeholders passed
  int fracSeen = 0;   // fraction placeholders passed
  bool pointDone = false;
  bool expDone = false;
  char quote = 0;
  // Writes integer digit number k (0 = leftmost) with the grouping separator
  // that follows it.
  auto putInt = [&](int k) {
    out += intDigits[static_cast<size_t>(k)];
    const int rest = nInt - 1 - k;
    if (info.Thousands && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
  };
  for (size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    switch (c) {
      case '"': case '\'': quote = c; break;
      case '0': case '#':
        if (expDone) {
          break;  // exponent digit places were handled with the "E"
        }
        if (!pointDone) {
          // Digit k of the placeholders maps to digit (nInt - IntPlaces + k).
          const int slot = nInt - info.IntPlaces + intSeen;
          if (intSeen == 0)
            for (int k = 0; k < slot; ++k) putInt(k);  // digits beyond the placeholders
          if (slot >= 0) putInt(slot);
          ++intSeen;
        } else {
          if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracSeen)];
          ++fracSeen;
        }
        break;
      case '.':
        if (!pointDone && !expDone) {
          if (intSeen == 0) for (int k = 0; k < nInt; ++k) putInt(k);
          pointDone = true;
          if (!fracDigits.empty()) out += fs.DecimalSeparator;
        }
        break;
      case ',':
        break;  // grouping is decided by the section as a whole
      case 'E': case 'e':
        if (info.Scientific && !expDone && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
          if (intSeen == 0 && !pointDone) for (int k = 0; k < nInt; ++k) putInt(k);
          const bool plus = sec[i + 1] == '+';
          ++i;
          int minDigits = 0;
          while (i + 1 < sec.size() && sec[i + 1] == '0' && minDigits < 4) { ++minDigits; ++i; }
          out += c;
          out += ExponentText(std::stoi(expText), minDigits, plus);
          expDone = true;
        } else {
          out += c;
        }
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FormatFloatImpl(std::string_view format, Extended v, const TFormatSettings& fs) {
  if (format.empty() || std::isnan(v) || std::isinf(v)) return reference::FloatToStrF(v, ffGeneral, 15, 0, fs);
  const auto secs = Sections(format);
  const FloatRec probe = FloatToDecimal(v, kMaxDigits, 9999);
  size_t idx = 0;
  if (probe.Digits.empty()) idx = 2;
  else if (probe.Negative) idx = 1;
  if (idx >= secs.size() || secs[idx].empty()) idx = 0;
  const std::string_view sec = secs[idx];
  const SectionInfo info = ScanSection(sec);
  // Values beyond 18 integer digits have no fixed-point form.
  if (!info.Scientific && probe.Exponent > kMaxDigits) return reference::FloatToStrF(v, ffGeneral, 15, 0, fs);
  // A negative value in its own section is written without the minus sign.
  return ApplySection(sec, idx == 1 ? -v : v, idx == 0, fs);
}

std::string FloatToStrF(Extended v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, kMaxDigits);
  switch (format) {
    case ffGeneral: {
      const FloatRec r = FloatToDecimal(v, precision, 9999);
      if (r.Nan || r.Inf) return SpecialText(r);
      return GeneralText(r, precision, std::clamp(digits, 0, 4), fs);
    }
    case ffExponent: {
      const FloatRec r = FloatToDecimal(v, precision, 9999);
      if (r.Nan || r.Inf) return SpecialText(r);
      std::string out = r.Negative ? "-" : "";
      out += DigitAt(r, 0);
      if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += DigitAt(r, i);
      }
      out += 'E' + ExponentText(r.Digits.empty() ? 0 : r.Exponent - 1, std::clamp(digits, 0, 4), true);
      return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      digits = std::clamp(digits, 0, kMaxDigits);
      const FloatRec r = FloatToDecimal(v, precision, digits);
      if (r.Nan || r.Inf) return SpecialText(r);
      // Too many integer digits for the precision: fall back to general.
      if (r.Exponent > precision) return GeneralText(r, precision, 0, fs);
      std::string intPart, frac;
      FixedParts(r, digits, intPart, frac);
      if (format != ffFixed) intPart = Group(intPart, fs.ThousandSeparator);
      std::string amount = intPart;
      if (!frac.empty()) amount += fs.DecimalSeparator + frac;
      if (format == ffCurrency) return CurrencyText(amount, r.Negative, fs);
      return (r.Negative ? "-" : "") + amount;
    }
  }
  return {};
}

std::string FormatFloat(std::string_view format, Extended v, const TFormatSettings& fs) {
  return FormatFloatImpl(format, v, fs);
}

std::string FormatCurr(std::string_view format, Currency v, const TFormatSettings& fs) {
  return FormatFloatImpl(format, v.ToExtended(), fs);
}

}  // namespace reference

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

TEST(FloatFormattingReference, PatternsMatchTheReference) {
  const std::vector<Extended> values = Values();
  int failures = 0;
  for (const TFormatSettings& fs : Settings())
    for (const char* pattern : kPatterns)
      for (const Extended v : values) {
        const std::string want = reference::FormatFloat(pattern, v, fs);
        const std::string got = FormatFloat(pattern, v, fs);
        if (got != want && ++failures <= 50) {
          char text[64];
          std::snprintf(text, sizeof text, "%.21Lg", v);
          ADD_FAILURE() << "pattern \"" << pattern << "\", value " << text << ": \"" << got << "\", want \""
                        << want << "\"";
        }
      }
  EXPECT_EQ(failures, 0);
}

TEST(FloatFormattingReference, FloatToStrFMatchesTheReference) {
  const std::vector<Extended> values = Values();
  const TFloatFormat formats[] = {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency};
  const int precisions[] = {-3, 0, 1, 2, 7, 15, 17, 18, 19, 40};
  const int digits[] = {-1, 0, 1, 2, 3, 4, 5, 10, 18, 25};
  int failures = 0;
  for (const TFormatSettings& fs : Settings())
    for (const TFloatFormat f : formats)
      for (const int precision : precisions)
        for (const int d : digits)
          for (size_t i = 0; i < values.size(); i += 3) {
            const Extended v = values[i];
            const std::string want = reference::FloatToStrF(v, f, precision, d, fs);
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

TEST(FloatFormattingReference, CurrencyPatternsMatchTheReference) {
  const Int64 scaled[] = {0, 1, -1, 5, 50, 49, 12344000, -12344000, 99995, -99995, 123456789012345678LL,
                          INT64_MAX, INT64_MIN + 1, 10000, 15000, 25000, -25000};
  for (const TFormatSettings& fs : Settings())
    for (const char* pattern : kPatterns)
      for (const Int64 s : scaled) {
        const Currency c = Currency::FromScaled(s);
        EXPECT_EQ(FormatCurr(pattern, c, fs), reference::FormatCurr(pattern, c, fs))
            << "pattern \"" << pattern << "\", scaled " << s;
      }
}

}  // namespace
