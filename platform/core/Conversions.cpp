#include "platform/core/Conversions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

// Most significant decimal digits that an Extended carries.
constexpr int kMaxDigits = 18;
// Digits taken from the C library before rounding to at most kMaxDigits.
constexpr int kExactDigits = 40;
// Width and precision of a Format specifier beyond this are treated as a
// malformed format rather than allocating without bound.
constexpr int kMaxFormatWidth = 1 << 16;

// ---- integer parsing ----------------------------------------------------------

// Parses an integer into [lo, hi]; false on any malformed text or overflow.
bool ParseInteger(std::string_view s, Int64 lo, Int64 hi, Int64& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  // Accumulate the magnitude as unsigned so that the most negative value fits.
  const unsigned long long limit =
      neg ? static_cast<unsigned long long>(-(lo + 1)) + 1 : static_cast<unsigned long long>(hi);
  unsigned long long mag = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    const int d = base == 16 ? HexValue(c) : IsDigit(c) ? c - '0' : -1;
    if (d < 0) return false;
    if (mag > (limit - static_cast<unsigned long long>(d)) / static_cast<unsigned long long>(base))
      return false;
    mag = mag * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(d);
  }
  if (neg) out = mag == 0 ? 0 : static_cast<Int64>(-static_cast<long long>(mag - 1) - 1);
  else out = static_cast<Int64>(mag);
  return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view s) {
  throw EConvertError(Format(msg::InvalidInteger, {std::string(s)}));
}

[[noreturn]] void RaiseInvalidFloat(std::string_view s) {
  throw EConvertError(Format(msg::InvalidFloat, {std::string(s)}));
}

// ---- decimal digits of a float ------------------------------------------------

// A value's first kExactDigits significant decimal digits, correctly
// rounded: 0.d1d2d3... x 10^Exponent. No digits means zero.
struct ExactDecimal {
  bool Negative = false;
  bool Nan = false;
  bool Inf = false;
  int Exponent = 0;
  int Count = 0;
  char Digits[kExactDigits];
};

// A value rounded for output: sign, at most kMaxDigits decimal digits without
// trailing zeros, and exponent: 0.d1d2d3... x 10^Exponent. No digits means
// zero.
struct FloatRec {
  bool Negative = false;
  int Exponent = 0;
  bool Nan = false;
  bool Inf = false;
  int Count = 0;
  char Buf[kMaxDigits];

  std::string_view Digits() const { return {Buf, static_cast<size_t>(Count)}; }
  bool Empty() const { return Count == 0; }
};

ExactDecimal ExactDigits(Extended v) {
  ExactDecimal x;
  if (std::isnan(v)) { x.Nan = true; return x; }
  x.Negative = std::signbit(v);
  if (std::isinf(v)) { x.Inf = true; return x; }
  if (v == 0) return x;
  char buf[96];
  const Extended magnitude = std::fabs(v);
  if (magnitude < 1e19L && magnitude == std::floor(magnitude)) {
    // A whole number of at most 19 digits: its digits are exact as they are.
    const auto whole = static_cast<unsigned long long>(magnitude);
    const std::to_chars_result end = std::to_chars(x.Digits, x.Digits + kExactDigits, whole);
    x.Count = static_cast<int>(end.ptr - x.Digits);
    x.Exponent = x.Count;
    return x;
  }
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
  // buf: "d.ddd...de[+-]x", kExactDigits digits in all
  x.Digits[0] = buf[0];
  std::memcpy(x.Digits + 1, buf + 2, kExactDigits - 1);
  x.Count = kExactDigits;
  x.Exponent = std::atoi(buf + kExactDigits + 2) + 1;
  return x;
}

// Rounds exact digits to `precision` significant digits (at most 18), and
// further to `decimals` digits after the decimal point, half away from zero
// at the cut.
FloatRec RoundDecimal(const ExactDecimal& x, int precision, int decimals) {
  FloatRec r;
  r.Nan = x.Nan;
  r.Inf = x.Inf;
  if (x.Nan) return r;
  r.Negative = x.Negative;
  if (x.Inf) return r;
  if (x.Count == 0) { r.Negative = false; return r; }
  r.Exponent = x.Exponent;
  if (precision > kMaxDigits) precision = kMaxDigits;
  if (precision < 1) precision = 1;
  long long keep = precision;
  if (decimals < 9999) keep = std::min<long long>(keep, static_cast<long long>(r.Exponent) + decimals);
  if (keep >= 0) {
    const int n = static_cast<int>(keep);  // at most kMaxDigits
    const bool up = n < x.Count && x.Digits[n] >= '5';
    r.Count = std::min(n, x.Count);
    std::memcpy(r.Buf, x.Digits, static_cast<size_t>(r.Count));
    if (up) {
      // Propagate the carry; all nines become a one at the next exponent.
      int k = r.Count - 1;
      while (k >= 0 && r.Buf[k] == '9') r.Buf[k--] = '0';
      if (k >= 0) {
        ++r.Buf[k];
      } else {
        r.Buf[0] = '1';  // the zeros after it are trailing ones
        r.Count = 1;
        ++r.Exponent;
      }
    }
    while (r.Count > 0 && r.Buf[r.Count - 1] == '0') --r.Count;
  }
  if (r.Count == 0) { r.Negative = false; r.Exponent = 0; }
  return r;
}

// The value is first taken to kExactDigits correctly rounded digits, then
// rounded half away from zero at the cut (see RoundDecimal).
FloatRec FloatToDecimal(Extended v, int precision, int decimals) {
  return RoundDecimal(ExactDigits(v), precision, decimals);
}

char DigitAt(const FloatRec& r, int i) {
  return i >= 0 && i < r.Count ? r.Buf[i] : '0';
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
  if (r.Empty()) return "0";
  std::string out = r.Negative ? "-" : "";
  const std::string_view digits = r.Digits();
  const int nd = r.Count;
  if (r.Exponent > precision || r.Exponent < -3) {
    out += digits[0];
    if (nd > 1) {
      out += fs.DecimalSeparator;
      out += digits.substr(1);
    }
    out += 'E' + ExponentText(r.Exponent - 1, expDigits, false);
    return out;
  }
  if (r.Exponent <= 0) {
    out += '0';
    out += fs.DecimalSeparator;
    out.append(static_cast<size_t>(-r.Exponent), '0');
    out += digits;
    return out;
  }
  for (int i = 0; i < r.Exponent; ++i) out += DigitAt(r, i);
  if (nd > r.Exponent) {
    out += fs.DecimalSeparator;
    out += digits.substr(static_cast<size_t>(r.Exponent));
  }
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

// The first three sections of a pattern (positive, negative, zero) and how
// many it has in all.
struct SectionList {
  std::string_view Part[3];
  size_t Count = 0;
};

// Splits a pattern into its sections at semicolons outside quotes.
SectionList Sections(std::string_view f) {
  SectionList out;
  auto add = [&out](std::string_view part) {
    if (out.Count < 3) out.Part[out.Count] = part;
    ++out.Count;
  };
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) { if (c == quote) quote = 0; continue; }
    if (c == '"' || c == '\'') quote = c;
    else if (c == ';') { add(f.substr(start, i - start)); start = i + 1; }
  }
  add(f.substr(start));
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

// Writes the value `x` through section `sec` (scanned as `info`).
std::string ApplySection(std::string_view sec, const SectionInfo& info, const ExactDecimal& x, bool writeMinus,
                         const TFormatSettings& fs) {
  std::string intDigits, fracDigits, expText;
  bool negative = false;
  if (info.Scientific) {
    const int sig = std::max(1, info.IntPlaces + info.FracPlaces);
    const FloatRec r = RoundDecimal(x, sig, 9999);
    negative = r.Negative;
    const int lead = std::max(1, info.IntPlaces);
    const int exp = r.Empty() ? 0 : r.Exponent - lead;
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
    const FloatRec r = RoundDecimal(x, kMaxDigits, info.FracPlaces);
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
  if (format.empty() || std::isnan(v) || std::isinf(v)) return FloatToStrF(v, ffGeneral, 15, 0, fs);
  const SectionList secs = Sections(format);
  // The exact digits are taken once; each rounding below starts from them.
  ExactDecimal x = ExactDigits(v);
  const FloatRec probe = RoundDecimal(x, kMaxDigits, 9999);
  size_t idx = 0;
  if (probe.Empty()) idx = 2;
  else if (probe.Negative) idx = 1;
  if (idx >= secs.Count || secs.Part[idx].empty()) idx = 0;
  const std::string_view sec = secs.Part[idx];
  const SectionInfo info = ScanSection(sec);
  // Values beyond 18 integer digits have no fixed-point form.
  if (!info.Scientific && probe.Exponent > kMaxDigits) return FloatToStrF(v, ffGeneral, 15, 0, fs);
  // A negative value in its own section is written without the minus sign.
  if (idx == 1) x.Negative = false;
  return ApplySection(sec, info, x, idx == 0, fs);
}

// ---- Format ---------------------------------------------------------------------

std::string UnsignedText(unsigned long long v) { return std::to_string(v); }

std::string HexText(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", v);
  return buf;
}

// Counts code points so that a precision never splits a UTF-8 sequence.
std::string TruncateChars(const std::string& s, int maxChars) {
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < maxChars) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return s.substr(0, i);
}

}  // namespace

// ---- integers -----------------------------------------------------------------------

bool TryStrToInt(std::string_view s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, INT32_MIN, INT32_MAX, v)) return false;
  value = static_cast<Integer>(v);
  return true;
}

bool TryStrToInt64(std::string_view s, Int64& value) { return ParseInteger(s, INT64_MIN, INT64_MAX, value); }

Integer StrToInt(std::string_view s) {
  Integer v;
  if (!TryStrToInt(s, v)) RaiseInvalidInteger(s);
  return v;
}

Int64 StrToInt64(std::string_view s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) RaiseInvalidInteger(s);
  return v;
}

Integer StrToIntDef(std::string_view s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

Int64 StrToInt64Def(std::string_view s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}

std::string IntToStr(Int64 v) { return std::to_string(v); }

std::string IntToHex(Int64 v, int digits) {
  std::string s = HexText(static_cast<unsigned long long>(v));
  digits = std::min(digits, 32);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

// ---- floats -----------------------------------------------------------------------------

namespace {

// A number as written: its significant digits (without leading zeros; none
// for zero) times ten to the power Exponent.
struct DecimalText {
  bool Negative = false;
  std::string Digits;
  long long Exponent = 0;
};

// Reads the syntax TextToFloat documents; false on anything else.
bool ScanDecimal(std::string_view s, const TFormatSettings& fs, DecimalText& out) {
  const std::string_view sep = fs.DecimalSeparator.empty() ? std::string_view(".") : fs.DecimalSeparator;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::string digits;  // mantissa digits, leading zeros dropped
  long long scale = 0;  // power of ten the fraction digits take away
  bool any = false;
  while (i < n && IsDigit(s[i])) {
    if (!(digits.empty() && s[i] == '0')) digits += s[i];
    ++i;
    any = true;
  }
  if (s.substr(i, sep.size()) == sep) {
    i += sep.size();
    any = true;
    while (i < n && IsDigit(s[i])) {
      if (!(digits.empty() && s[i] == '0')) digits += s[i];
      --scale;
      ++i;
    }
  }
  if (!any) return false;
  long long exponent = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    // Exponent digits stop being read once the exponent reaches 500.
    while (i < n && IsDigit(s[i]) && exponent < 500) exponent = exponent * 10 + (s[i++] - '0');
    if (eneg) exponent = -exponent;
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return false;
  out.Negative = neg;
  out.Digits = std::move(digits);
  out.Exponent = exponent + scale;
  return true;
}

// The number rounded to the nearest 1/10000, ties to even, as a currency's
// scaled integer, worked out on the decimal digits themselves: a double or
// an extended carries too few digits for the largest amounts. False when it
// lies outside the currency's range.
bool ScaledCurrency(const DecimalText& d, Int64& value) {
  if (d.Digits.empty()) {
    value = 0;
    return true;
  }
  const long long places = d.Exponent + 4;  // the digits times 10^places
  const long long len = static_cast<long long>(d.Digits.size());
  // Digits before the cut are the integer; the first one not taken decides
  // the rounding.
  const long long whole = len + places;
  if (whole > 19) return false;  // at least 10^19, beyond 2^63
  unsigned long long mag = 0;
  for (long long k = 0; k < whole; ++k)
    mag = mag * 10 + (k < len ? static_cast<unsigned>(d.Digits[static_cast<size_t>(k)] - '0') : 0U);
  if (whole < len) {
    const size_t cut = static_cast<size_t>(std::max(whole, 0LL));
    const char first = whole < 0 ? '0' : d.Digits[cut];
    // Digits carry no trailing zeros beyond the first dropped one unless
    // written so: a tie is a 5 followed by zeros only.
    const bool tie = first == '5' && d.Digits.find_first_not_of('0', cut + 1) == std::string::npos;
    if (first > '5' || (first == '5' && (!tie || (mag & 1)))) ++mag;
  }
  const unsigned long long limit = d.Negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  if (mag > limit) return false;
  value = d.Negative ? static_cast<Int64>(0ULL - mag) : static_cast<Int64>(mag);
  return true;
}

}  // namespace

bool TextToFloat(std::string_view s, Extended& value, const TFormatSettings& fs) {
  DecimalText d;
  if (!ScanDecimal(s, fs, d)) return false;
  if (d.Digits.empty()) {
    value = d.Negative ? -0.0L : 0.0L;
    return true;
  }
  // Hand the exact decimal to the C library, which rounds it correctly.
  const std::string text = d.Digits + "e" + std::to_string(d.Exponent);
  errno = 0;
  char* end = nullptr;
  const long double v = std::strtold(text.c_str(), &end);
  if (errno == ERANGE && std::isinf(v)) return false;
  value = d.Negative ? -v : v;
  return true;
}

bool TextToFloat(std::string_view s, Currency& value, const TFormatSettings& fs) {
  DecimalText d;
  Int64 scaled = 0;
  if (!ScanDecimal(s, fs, d) || !ScaledCurrency(d, scaled)) return false;
  value = Currency::FromScaled(scaled);
  return true;
}

Extended StrToFloat(std::string_view s, const TFormatSettings& fs) {
  Extended v;
  if (!TextToFloat(s, v, fs)) RaiseInvalidFloat(s);
  return v;
}

Extended StrToFloatDef(std::string_view s, Extended def, const TFormatSettings& fs) {
  Extended v;
  return TextToFloat(s, v, fs) ? v : def;
}

bool TryStrToFloat(std::string_view s, Extended& value, const TFormatSettings& fs) {
  return TextToFloat(s, value, fs);
}

std::string FloatToStr(Extended v, const TFormatSettings& fs) { return FloatToStrF(v, ffGeneral, 15, 0, fs); }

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
      out += 'E' + ExponentText(r.Empty() ? 0 : r.Exponent - 1, std::clamp(digits, 0, 4), true);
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

// ---- currency ---------------------------------------------------------------------------

Currency Currency::FromExtended(Extended v) {
  const Extended scaled = v * Scale;
  if (std::isnan(scaled)) throw EInvalidOp(msg::InvalidOp);
  if (!(std::fabs(scaled) < 9223372036854775807.0L)) throw EOverflow(msg::Overflow);
  return FromScaled(llrintl(scaled));
}

std::string CurrToStr(Currency v, const TFormatSettings& fs) {
  // From the scaled integer itself: all 19 digits of the largest values.
  const bool negative = v.Value < 0;
  const unsigned long long mag =
      negative ? 0ULL - static_cast<unsigned long long>(v.Value) : static_cast<unsigned long long>(v.Value);
  std::string out = (negative ? "-" : "") + std::to_string(mag / Currency::Scale);
  std::string frac = std::to_string(mag % Currency::Scale);
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += fs.DecimalSeparator + frac;
  return out;
}

std::string CurrToStrF(Currency v, TFloatFormat format, int digits, const TFormatSettings& fs) {
  return FloatToStrF(v.ToExtended(), format, kMaxDigits, digits, fs);
}

Currency StrToCurr(std::string_view s, const TFormatSettings& fs) {
  Currency c;
  if (!TextToFloat(s, c, fs)) RaiseInvalidFloat(s);
  return c;
}

Currency StrToCurrDef(std::string_view s, Currency def, const TFormatSettings& fs) {
  Currency c;
  return TextToFloat(s, c, fs) ? c : def;
}

std::string FormatCurr(std::string_view format, Currency v, const TFormatSettings& fs) {
  return FormatFloatImpl(format, v.ToExtended(), fs);
}

// ---- rounding ----------------------------------------------------------------------------

namespace {
void CheckIntegral(Extended v) {
  // Both bounds are exact powers of two, so the comparison is exact.
  if (std::isnan(v) || !(v >= -9223372036854775808.0L && v < 9223372036854775808.0L))
    throw EInvalidOp(msg::InvalidOp);
}
}  // namespace

Int64 Round(Extended v) {
  CheckIntegral(v);
  const Extended r = std::nearbyint(v);  // current mode: nearest, ties to even
  CheckIntegral(r);
  return static_cast<Int64>(r);
}

Int64 Trunc(Extended v) {
  CheckIntegral(v);
  return static_cast<Int64>(std::trunc(v));
}

double ToDouble(Extended v) {
  if (std::isnan(v)) throw EInvalidOp(msg::InvalidOp);
  const double d = static_cast<double>(v);
  if (std::isinf(d) && !std::isinf(v)) throw EOverflow(msg::Overflow);
  return d;
}

// ---- Format -----------------------------------------------------------------------------

std::string Format(std::string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
  const TVarRec* argv = args.begin();
  const int argc = static_cast<int>(args.size());
  auto invalid = [&]() -> EConvertError {
    return EConvertError(Format(msg::InvalidFormat, {std::string(format)}));
  };
  auto missing = [&]() -> EConvertError {
    return EConvertError(Format(msg::ArgumentMissing, {std::string(format)}));
  };
  std::string out;
  int next = 0;
  size_t i = 0;
  const size_t n = format.size();
  // Reads a number or "*" (taking the next argument); -1 when absent.
  auto readNumber = [&](int& value) -> bool {
    if (i < n && format[i] == '*') {
      ++i;
      if (next >= argc) throw missing();
      if (argv[next].VType != TVarRec::vtInteger) throw invalid();
      value = static_cast<int>(argv[next++].VInt);
      return true;
    }
    if (i >= n || !IsDigit(format[i])) return false;
    long long v = 0;
    while (i < n && IsDigit(format[i])) {
      v = v * 10 + (format[i++] - '0');
      if (v > kMaxFormatWidth) throw invalid();
    }
    value = static_cast<int>(v);
    return true;
  };
  while (i < n) {
    const char c = format[i++];
    if (c != '%') { out += c; continue; }
    if (i < n && format[i] == '%') { out += '%'; ++i; continue; }
    int index = -1, width = -1, prec = -1;
    bool left = false;
    // [index ":"] ["-"] [width] ["." prec]
    int num;
    // An index is a run of digits or "*" followed by ":"; otherwise they are
    // the width, read again below (a "*" gives its argument back first).
    const size_t save = i;
    const int saveNext = next;
    if (i < n && (IsDigit(format[i]) || format[i] == '*') && readNumber(num) && i < n &&
        format[i] == ':') {
      index = num;
      ++i;
    } else {
      i = save;
      next = saveNext;
    }
    if (i < n && format[i] == '-') { left = true; ++i; }
    if (readNumber(num)) width = num;
    if (i < n && format[i] == '.') {
      ++i;
      if (!readNumber(num)) num = 0;
      prec = num;
    }
    if (width > kMaxFormatWidth || prec > kMaxFormatWidth) throw invalid();
    if (i >= n) throw invalid();
    const char type = UpCase(format[i++]);
    if (index >= 0) next = index;
    if (next >= argc) throw missing();
    const TVarRec& a = argv[next++];
    const bool isInt = a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64;
    const bool isFloat = a.VType == TVarRec::vtExtended || a.VType == TVarRec::vtCurrency;
    const Extended fv = a.VType == TVarRec::vtCurrency ? a.VCurrency.ToExtended() : a.VExtended;
    std::string s;
    switch (type) {
      case 'D': case 'U': case 'X': {
        if (!isInt) throw invalid();
        bool neg = false;
        unsigned long long mag;
        if (type == 'D') {
          neg = a.VInt < 0;
          mag = neg ? 0ULL - static_cast<unsigned long long>(a.VInt) : static_cast<unsigned long long>(a.VInt);
        } else if (a.VType == TVarRec::vtInteger) {
          mag = static_cast<uint32_t>(static_cast<int32_t>(a.VInt));  // 32-bit two's complement
        } else {
          mag = static_cast<unsigned long long>(a.VInt);
        }
        s = type == 'X' ? HexText(mag) : UnsignedText(mag);
        if (prec > 0 && static_cast<int>(s.size()) < prec) s.insert(0, static_cast<size_t>(prec) - s.size(), '0');
        if (neg) s.insert(0, 1, '-');
        break;
      }
      case 'E':
        if (!isFloat) throw invalid();
        s = FloatToStrF(fv, ffExponent, prec < 0 ? 15 : prec, 3, fs);
        break;
      case 'F':
        if (!isFloat) throw invalid();
        s = FloatToStrF(fv, ffFixed, kMaxDigits, prec < 0 ? 2 : prec, fs);
        break;
      case 'G':
        if (!isFloat) throw invalid();
        s = FloatToStrF(fv, ffGeneral, prec < 0 ? 15 : prec, 0, fs);
        break;
      case 'N':
        if (!isFloat) throw invalid();
        s = FloatToStrF(fv, ffNumber, kMaxDigits, prec < 0 ? 2 : prec, fs);
        break;
      case 'M':
        if (!isFloat) throw invalid();
        s = FloatToStrF(fv, ffCurrency, kMaxDigits, prec < 0 ? fs.CurrencyDecimals : prec, fs);
        break;
      case 'P': {
        if (a.VType != TVarRec::vtPointer) throw invalid();
        s = HexText(reinterpret_cast<uintptr_t>(a.VPointer));
        const size_t w = sizeof(void*) * 2;
        if (s.size() < w) s.insert(0, w - s.size(), '0');
        break;
      }
      case 'S':
        if (a.VType != TVarRec::vtString && a.VType != TVarRec::vtChar) throw invalid();
        s = prec >= 0 ? TruncateChars(a.VString, prec) : a.VString;
        break;
      default:
        throw invalid();
    }
    if (width > 0 && static_cast<int>(s.size()) < width) {
      const std::string pad(static_cast<size_t>(width) - s.size(), ' ');
      s = left ? s + pad : pad + s;
    }
    out += s;
  }
  return out;
}
