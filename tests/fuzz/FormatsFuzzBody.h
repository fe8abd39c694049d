#pragma once
// The body of the formats fuzz target, shared by the libFuzzer program in
// this folder and by the replay test under ctest: number, currency, date and
// time formatting and parsing, edit masks and the report's display formats,
// all of which read texts a layout or a user supplies.
//
// Input: a selector byte (the operation, and which of a few format settings
// apply), two parameter bytes, then the format text, a zero byte and the
// value text. A value read as a number is either parsed from the text or,
// when the second parameter's top bit is set, taken from the raw bytes as a
// component stream delivers it (10-byte extended, 8-byte double or
// currency), so that any bit pattern reaches the formatters.
//
// Formatting never raises (an edit mask may refuse a malformed mask or a
// value that does not fit with EConvertError; a display format may raise the
// value conversion's error); parsing answers false or raises EConvertError.
// Every output stays within a size linear in its input. What the formatters
// write in the forms meant to be read back parses again: a currency written
// by CurrToStr to the same value, a float written in the general, exponent
// or fixed form to the value within the precision written, a date and time
// written by DateTimeToStr to the same second. The body answers an empty
// string when all went well, or else a description of the fault it saw.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/ByteOrder.h"
#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/EditMask.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Variant.h"
#include "report/model/types/ppDisplayFormat.h"

namespace fuzz {

// The settings an input picks: the English defaults, a locale with comma
// decimals and a trailing currency, and one whose separators, names and
// currency are several bytes of UTF-8 each.
inline TFormatSettings FormatsSettings(int which) {
  TFormatSettings fs = TFormatSettings::English();
  if (which == 1) {
    fs.ThousandSeparator = ".";
    fs.DecimalSeparator = ",";
    fs.CurrencyString = "\xE2\x82\xAC";  // euro sign
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.DateSeparator = ".";
    fs.ShortDateFormat = "dd.mm.yyyy";
    fs.LongDateFormat = "dddd, d. mmmm yyyy";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeAMString = "";
    fs.TimePMString = "";
  } else if (which == 2) {
    fs.ThousandSeparator = "\xE2\x80\xAF";  // narrow no-break space
    fs.DecimalSeparator = "\xD9\xAB";       // Arabic decimal separator
    fs.CurrencyString = "\xD1\x80\xD1\x83\xD0\xB1.";
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 15;
    fs.DateSeparator = "-";
    fs.TimeSeparator = ".";
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.LongDateFormat = "yyyy'\xE5\xB9\xB4'm'\xE6\x9C\x88'd'\xE6\x97\xA5' dddd";
    fs.ShortTimeFormat = "HH.nn";
    fs.LongTimeFormat = "HH.nn.ss";
    fs.TimeAMString = "\xE5\x8D\x88\xE5\x89\x8D";
    fs.TimePMString = "\xE5\x8D\x88\xE5\xBE\x8C";
    fs.ShortMonthNames[0] = "\xD1\x8F\xD0\xBD\xD0\xB2.";
    fs.LongDayNames[0] = "\xD0\xB2\xD0\xBE\xD1\x81\xD0\xBA\xD1\x80\xD0\xB5\xD1\x81\xD0\xB5\xD0\xBD\xD1\x8C\xD0\xB5";
    fs.TwoDigitYearCenturyWindow = 0;
  }
  return fs;
}

struct FormatsInput {
  int operation = 0;
  int settings = 0;
  uint8_t p1 = 0, p2 = 0;
  std::string_view format, value;
  bool raw = false;  // numbers from the value's bytes
};

inline FormatsInput SplitFormatsInput(const uint8_t* data, size_t size) {
  FormatsInput in;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (size > 0) {
    in.operation = data[0] % 8;
    in.settings = (data[0] / 8) % 3;
  }
  if (size > 1) in.p1 = data[1];
  if (size > 2) in.p2 = data[2];
  in.raw = (in.p2 & 0x80) != 0;
  const std::string_view rest = size > 3 ? all.substr(3) : std::string_view();
  const size_t zero = rest.find('\0');
  in.format = rest.substr(0, zero);
  if (zero != std::string_view::npos) in.value = rest.substr(zero + 1);
  return in;
}

// The value's first `n` bytes, zeros after its end.
inline void RawBytes(std::string_view value, unsigned char* out, size_t n) {
  std::memset(out, 0, n);
  if (!value.empty()) std::memcpy(out, value.data(), std::min(n, value.size()));
}

inline Extended NumberOf(const FormatsInput& in, const TFormatSettings& fs) {
  if (in.raw) {
    unsigned char b[10];
    RawBytes(in.value, b, sizeof b);
    return LoadLEExtended80(b);
  }
  Extended v = 0;
  if (!TextToFloat(in.value, v, fs)) v = 0;
  return v;
}

inline Currency CurrencyOf(const FormatsInput& in, const TFormatSettings& fs) {
  if (in.raw) {
    unsigned char b[8];
    RawBytes(in.value, b, sizeof b);
    return Currency::FromScaled(static_cast<Int64>(LoadLE64(b)));
  }
  Currency c;
  if (!TextToFloat(in.value, c, fs)) c = Currency{};
  return c;
}

inline TDateTime DateTimeOf(const FormatsInput& in, const TFormatSettings& fs) {
  if (in.raw) {
    unsigned char b[8];
    RawBytes(in.value, b, sizeof b);
    double d;
    std::memcpy(&d, b, sizeof d);
    return d;
  }
  TDateTime dt = 0;
  if (TryStrToDateTime(in.value, dt, fs)) return dt;
  Extended v = 0;
  return TextToFloat(in.value, v, fs) && std::fabs(v) < 1e7L ? static_cast<double>(v) : 0.0;
}

// The longest output any input may give: formats expand by a bounded factor
// per character (a name, a nested settings format, a group of digits).
inline std::string SizeFault(const std::string& out, const FormatsInput& in, const char* what) {
  const size_t bound = 64 * (in.format.size() + in.value.size()) + 8192;
  if (out.size() <= bound) return {};
  return std::string(what) + " wrote " + std::to_string(out.size()) + " bytes for " +
         std::to_string(in.format.size() + in.value.size()) + " bytes of input";
}

// Whether `text` reads back as `v` to within a relative `tolerance` (and an
// absolute `absolute`, for the fixed form's last decimal).
inline std::string ReadBackFault(const std::string& text, Extended v, Extended tolerance, Extended absolute,
                                 const TFormatSettings& fs, const char* what) {
  Extended back = 0;
  if (!TextToFloat(text, back, fs)) return std::string(what) + " wrote '" + text + "', which does not parse";
  const Extended diff = std::fabs(back - v);
  if (diff <= std::fabs(v) * tolerance || diff <= absolute) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.21Lg reads back as %.21Lg", v, back);
  return std::string(what) + " wrote '" + text + "': " + buf;
}

// Floats well inside the range, where every form written reads back.
inline bool Readable(Extended v) { return std::isfinite(v) && (v == 0 || (std::fabs(v) > 1e-4900L && std::fabs(v) < 1e4900L)); }

inline std::string FuzzFloatForms(const FormatsInput& in, const TFormatSettings& fs) {
  const Extended v = NumberOf(in, fs);
  std::string out = FormatFloat(in.format, v, fs);
  if (std::string f = SizeFault(out, in, "FormatFloat"); !f.empty()) return f;
  const auto kind = static_cast<TFloatFormat>(in.p1 % 5);
  const int precision = in.p1 / 5 % 20;
  const int digits = in.p2 % 20;
  out = FloatToStrF(v, kind, precision, digits, fs);
  if (std::string f = SizeFault(out, in, "FloatToStrF"); !f.empty()) return f;
  if (!Readable(v)) return {};
  const int written = std::clamp(precision, 1, 18);
  const Extended tolerance = std::pow(10.0L, 1 - written);
  switch (kind) {
    case ffGeneral:
    case ffExponent:
      return ReadBackFault(out, v, tolerance, 0, fs, kind == ffGeneral ? "the general form" : "the exponent form");
    case ffFixed:
      return ReadBackFault(out, v, tolerance, std::pow(10.0L, -std::clamp(digits, 0, 18)), fs, "the fixed form");
    default:
      return {};
  }
}

inline std::string FuzzCurrency(const FormatsInput& in, const TFormatSettings& fs) {
  const Currency c = CurrencyOf(in, fs);
  const std::string text = CurrToStr(c, fs);
  Currency back;
  if (!TextToFloat(text, back, fs)) return "CurrToStr wrote '" + text + "', which does not parse";
  if (back.Value != c.Value)
    return "CurrToStr wrote '" + text + "' for " + std::to_string(c.Value) + "/10000, which reads back as " +
           std::to_string(back.Value) + "/10000";
  std::string out = FormatCurr(in.format, c, fs);
  if (std::string f = SizeFault(out, in, "FormatCurr"); !f.empty()) return f;
  out = CurrToStrF(c, static_cast<TFloatFormat>(in.p1 % 5), in.p2 % 20, fs);
  return SizeFault(out, in, "CurrToStrF");
}

// The parsers on the value: each accepts what the others of its kind do, a
// refusal raises EConvertError, and what they read writes back and reads
// again alike.
inline std::string FuzzParsers(const FormatsInput& in, const TFormatSettings& fs) {
  Int64 i64 = 0;
  Integer i32 = 0;
  const bool ok64 = TryStrToInt64(in.value, i64);
  const bool ok32 = TryStrToInt(in.value, i32);
  if (ok32 && (!ok64 || i64 != i32)) return "StrToInt and StrToInt64 disagree";
  if (ok64 && !ok32 && i64 >= INT32_MIN && i64 <= INT32_MAX) return "StrToInt refuses a value in its range";
  if (ok64 && StrToInt64(IntToStr(i64)) != i64) return "IntToStr does not read back";
  try {
    (void)StrToInt(in.value);
    if (!ok32) return "StrToInt accepts what TryStrToInt refuses";
  } catch (const EConvertError&) {
    if (ok32) return "StrToInt refuses what TryStrToInt accepts";
  }
  Extended v = 0;
  Currency c;
  const bool okFloat = TextToFloat(in.value, v, fs);
  const bool okCurr = TextToFloat(in.value, c, fs);
  if (okCurr && !okFloat) return "a currency parses where its float does not";
  try {
    (void)StrToFloat(in.value, fs);
    if (!okFloat) return "StrToFloat accepts what TextToFloat refuses";
  } catch (const EConvertError&) {
    if (okFloat) return "StrToFloat refuses what TextToFloat accepts";
  }
  try {
    const Currency sc = StrToCurr(in.value, fs);
    if (!okCurr || sc.Value != c.Value) return "StrToCurr and TextToFloat disagree";
  } catch (const EConvertError&) {
    if (okCurr) return "StrToCurr refuses what TextToFloat accepts";
  }
  if (okFloat && Readable(v)) return ReadBackFault(FloatToStr(v, fs), v, 1e-14L, 0, fs, "FloatToStr");
  return {};
}

inline std::string FuzzEditMask(const FormatsInput& in, const TFormatSettings& fs) {
  std::string out;
  try {
    out = FormatMaskText(in.format, in.value, fs);
  } catch (const EConvertError&) {
    return {};
  }
  return SizeFault(out, in, "FormatMaskText");
}

inline std::string FuzzDateFormat(const FormatsInput& in, const TFormatSettings& fs) {
  const TDateTime dt = DateTimeOf(in, fs);
  return SizeFault(FormatDateTime(in.format, dt, fs), in, "FormatDateTime");
}

inline std::string FuzzDateParsers(const FormatsInput& in, const TFormatSettings& fs) {
  TDateTime date = 0, time = 0, both = 0;
  const bool okDate = TryStrToDate(in.value, date, fs);
  const bool okTime = TryStrToTime(in.value, time, fs);
  const bool okBoth = TryStrToDateTime(in.value, both, fs);
  if ((okDate || okTime) && !okBoth) return "StrToDateTime refuses a date or a time alone";
  if (okTime && (time < 0 || time >= 1)) return "a time of day outside the day";
  try {
    (void)StrToDateTime(in.value, fs);
    if (!okBoth) return "StrToDateTime accepts what TryStrToDateTime refuses";
  } catch (const EConvertError&) {
    if (okBoth) return "StrToDateTime refuses what TryStrToDateTime accepts";
  }
  // What DateTimeToStr writes reads back to the same second.
  const TDateTime dt = okBoth ? both : DateTimeOf(in, fs);
  Word y, m, d;
  DecodeDate(dt, y, m, d);
  if (y == 0) return {};
  const std::string text = DateTimeToStr(dt, fs);
  TDateTime back = 0;
  if (!TryStrToDateTime(text, back, fs)) return "DateTimeToStr wrote '" + text + "', which does not parse";
  const char* const stamp = "yyyy-mm-dd hh:nn:ss";
  if (FormatDateTime(stamp, back, fs) != FormatDateTime(stamp, dt, fs))
    return "DateTimeToStr wrote '" + text + "' for " + FormatDateTime(stamp, dt, fs) + ", which reads back as " +
           FormatDateTime(stamp, back, fs);
  return {};
}

// The value as the display format's data type may meet it in a field.
inline Variant DisplayValueOf(const FormatsInput& in, const TFormatSettings& fs) {
  switch (in.p2 % 8) {
    case 0: return Variant(std::string(in.value));
    case 1: return Variant(static_cast<double>(NumberOf(in, fs)));
    case 2: return Variant(CurrencyOf(in, fs));
    case 3: return Variant((in.p2 & 8) != 0);
    case 4: return Variant(static_cast<long long>(StrToInt64Def(in.value, 0)));
    case 5: return VarFromDateTime(DateTimeOf(in, fs));
    case 6: return Variant(NumberOf(in, fs));
    default: return Variant();
  }
}

inline std::string FuzzDisplayFormat(const FormatsInput& in, const TFormatSettings& fs) {
  // Display formats read the global settings: this input's, for the call.
  const TFormatSettingsSnapshot saved = FormatSettings();
  SetFormatSettings(fs);
  const ScopeExit restore([&] { SetFormatSettings(*saved); });
  std::string fault;
  try {
    const auto type = static_cast<TppDataType>(in.p1 % (static_cast<int>(dtNotKnown) + 1));
    fault = SizeFault(TppDisplayFormat::FormatValue(std::string(in.format), type, DisplayValueOf(in, fs)), in,
                      "a display format");
  } catch (const Exception&) {
    // the value's conversion to the type, or a malformed edit mask
  }
  return fault;
}

inline std::string FuzzFormats(const uint8_t* data, size_t size) {
  const FormatsInput in = SplitFormatsInput(data, size);
  const TFormatSettings fs = FormatsSettings(in.settings);
  try {
    switch (in.operation) {
      case 0:
      case 1: return FuzzFloatForms(in, fs);
      case 2: return FuzzCurrency(in, fs);
      case 3: return FuzzParsers(in, fs);
      case 4: return FuzzEditMask(in, fs);
      case 5: return FuzzDateFormat(in, fs);
      case 6: return FuzzDateParsers(in, fs);
      default: return FuzzDisplayFormat(in, fs);
    }
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + " raised: " + e.Message();
  }
}

}  // namespace fuzz
