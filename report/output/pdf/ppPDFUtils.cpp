#include "report/output/pdf/ppPDFUtils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/output/files/ppZLib.h"

namespace {
constexpr double kInchPerMicron = 0.0000393701;

// The English record: "." as the decimal point and no locale in the way.
const TFormatSettings& NumberSettings() {
  static const TFormatSettings settings = TFormatSettings::English();
  return settings;
}

// Every coordinate of every page is written as a number, so the usual values
// (finite, below 10^12) take a direct path in integers: the value's exact
// decimal expansion rounded half up (away from zero) at the fifth decimal,
// which is what "0.0####" makes of it. Others take the general formatter.
constexpr size_t kNumberChars = 32;

bool IsPlainNumber(double aValue) { return std::isfinite(aValue) && std::fabs(aValue) < 1e12; }

// A double is m x 2^e with an integer m of at most 53 bits, so m x 100000 /
// 2^-e is the value in hundred-thousandths and its remainder decides the
// rounding exactly. Writes at most kNumberChars bytes to aBuffer (no
// terminating zero) and answers their count.
size_t FormatPlainNumber(char* aBuffer, double aValue) {
  const auto bits = std::bit_cast<std::uint64_t>(aValue);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t field = bits & ((std::uint64_t{1} << 52) - 1);
  // |value| = mantissa x 2^-shift (subnormals have no hidden bit); below
  // 10^12 the shift is at least 13.
  const std::uint64_t mantissa = biased == 0 ? field : field | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  std::uint64_t units = 0;  // |value| in hundred-thousandths, rounded half up
  // From a shift of 100 on the value is far below half a hundred-thousandth.
  if (mantissa != 0 && shift < 100) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 100000u;
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    units = static_cast<std::uint64_t>(scaled >> shift);
    if ((scaled & ((half << 1) - 1)) >= half) ++units;
  }
  // Digits from the right, two at a time: one to five decimals (trailing
  // zeros go, the first decimal stays), the point, the whole part.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[kNumberChars];
  char* const end = digits + sizeof digits;
  char* p = end;
  auto decimals = static_cast<std::uint32_t>(units % 100000u);
  std::uint64_t whole = units / 100000u;
  // The five decimals in full, then the trailing zeros dropped.
  char fraction[6];
  fraction[0] = static_cast<char>('0' + decimals / 10000);
  std::memcpy(fraction + 1, kPairs + 2 * (decimals / 100 % 100), 2);
  std::memcpy(fraction + 3, kPairs + 2 * (decimals % 100), 2);
  int kept = 5;
  while (kept > 1 && fraction[kept - 1] == '0') --kept;
  p -= kept;
  std::memcpy(p, fraction, static_cast<size_t>(kept));
  *--p = '.';
  while (whole >= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (whole % 100), 2);
    whole /= 100;
  }
  if (whole >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * whole, 2);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  // A value that rounds to zero is "0.0", never "-0.0".
  if (aValue < 0 && units != 0) *--p = '-';
  const auto size = static_cast<size_t>(end - p);
  std::memcpy(aBuffer, p, size);
  return size;
}
}  // namespace

double TppPDFUtils::MicronsToPoints(double aMicrons) { return aMicrons * kInchPerMicron * 72; }

Integer TppPDFUtils::MicronsToScreenPixels(double aMicrons) {
  return static_cast<Integer>(Round(aMicrons * kInchPerMicron * ScreenPixelsPerInch()));
}

double TppPDFUtils::PixelsToPoints(double aPixels, double aPixelsPerInch) { return aPixels / aPixelsPerInch * 72; }

std::string TppPDFUtils::FormatNumber(double aValue) {
  char buffer[kNumberChars];
  if (IsPlainNumber(aValue)) return std::string(buffer, FormatPlainNumber(buffer, aValue));
  std::string text = FormatFloat("0.0####", aValue, NumberSettings());
  if (text == "-0.0") text = "0.0";
  return text;
}

void TppPDFUtils::AppendNumber(std::string& aText, double aValue) {
  char buffer[kNumberChars];
  if (IsPlainNumber(aValue))
    aText.append(buffer, FormatPlainNumber(buffer, aValue));
  else
    aText += FormatNumber(aValue);
}

double TppPDFUtils::RoundTo(double aValue, Integer aDigit) {
  const Extended factor = std::pow(10.0L, static_cast<Extended>(aDigit));
  return static_cast<double>(static_cast<Extended>(Round(aValue / factor)) * factor);
}

std::string TppPDFUtils::ColorToPDF(TColor aColor) {
  // The 256 component texts, made once by the one rule.
  static const std::array<std::string, 256> parts = [] {
    std::array<std::string, 256> texts;
    for (Integer c = 0; c < 256; ++c) texts[static_cast<size_t>(c)] = FormatNumber(RoundTo(c / 255.0, -3));
    return texts;
  }();
  const Integer rgb = ColorToRGB(aColor);
  const std::string& red = parts[static_cast<size_t>(rgb & 0xFF)];
  const std::string& green = parts[static_cast<size_t>((rgb >> 8) & 0xFF)];
  const std::string& blue = parts[static_cast<size_t>((rgb >> 16) & 0xFF)];
  std::string text;
  text.reserve(red.size() + green.size() + blue.size() + 2);
  text += red;
  text += ' ';
  text += green;
  text += ' ';
  text += blue;
  return text;
}

std::string TppPDFUtils::EscapeText(const std::string& aText) {
  std::string result;
  result.reserve(aText.size());
  for (char c : aText) {
    // A bare line end inside a literal string reaches a reader as a single
    // line feed (CR LF and CR alike): written as escapes, every byte stays.
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\n') {
      result += "\\n";
    } else {
      if (c == '(' || c == ')' || c == '\\') result += '\\';
      result += c;
    }
  }
  return result;
}

std::string TppPDFUtils::TextString(const std::string& aText) {
  const bool ascii =
      std::all_of(aText.begin(), aText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return EscapeText(aText);
  std::string bytes = "\xFE\xFF";
  const auto unit = [&bytes](char32_t u) {
    bytes += static_cast<char>(u >> 8);
    bytes += static_cast<char>(u & 0xFF);
  };
  for (size_t i = 0; i < aText.size();) {
    const char32_t cp = NextCodePoint(aText, i);
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return EscapeText(bytes);
}

void TppPDFUtils::CompressStream(TMemoryStream& aStream, TppCompressionLevel aLevel) {
  ::CompressStream(aStream, aLevel);
}

void TppPDFUtils::WriteLine(TStream& aStream, std::string_view aText) {
  // A short line goes in one write with its line end.
  char line[256];
  if (aText.size() + 2 <= sizeof line) {
    std::memcpy(line, aText.data(), aText.size());
    line[aText.size()] = '\r';
    line[aText.size() + 1] = '\n';
    aStream.WriteBuffer(line, static_cast<Int64>(aText.size() + 2));
    return;
  }
  WriteText(aStream, aText);
  WriteText(aStream, ppPDFLineEnd);
}

void TppPDFUtils::WriteText(TStream& aStream, std::string_view aText) {
  if (!aText.empty()) aStream.WriteBuffer(aText.data(), static_cast<Int64>(aText.size()));
}

std::string ppPDFName(const std::string& aName) {
  static constexpr std::string_view kDelimiters = "()<>[]{}/%#";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  name.reserve(aName.size());
  for (const char c : aName) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E || kDelimiters.find(c) != std::string_view::npos) {
      name += '#';
      name += kHex[byte >> 4];
      name += kHex[byte & 0x0F];
    } else {
      name += c;
    }
  }
  return name;
}
