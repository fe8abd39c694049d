#include "report/output/pdf/ppPDFUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
}  // namespace

double TppPDFUtils::MicronsToPoints(double aMicrons) { return aMicrons * kInchPerMicron * 72; }

Integer TppPDFUtils::MicronsToScreenPixels(double aMicrons) {
  return static_cast<Integer>(Round(aMicrons * kInchPerMicron * ScreenPixelsPerInch()));
}

double TppPDFUtils::PixelsToPoints(double aPixels, double aPixelsPerInch) { return aPixels / aPixelsPerInch * 72; }

std::string TppPDFUtils::FormatNumber(double aValue) {
  // Every coordinate of every page goes through here, so the usual values
  // take a direct path: the value's exact decimal expansion rounded half up
  // at the fifth decimal, which is what "0.0####" makes of it. A double whose
  // sixth decimal can be an exact tie is a multiple of 1/64 (the expansion
  // ends by then), so those are printed exactly to six decimals and rounded
  // by hand; anything else is printed correctly rounded to five. Very large
  // values and non-finite ones take the general formatter.
  std::string text;
  if (std::isfinite(aValue) && std::fabs(aValue) < 1e12) {
    char buffer[40];
    const bool exact = std::floor(aValue * 64) == aValue * 64;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, exact ? 6 : 5);
    text.assign(buffer, result.ptr);
    if (exact) {
      const bool up = text.back() >= '5';
      text.pop_back();
      if (up) {
        size_t i = text.size();
        while (i > 0) {
          --i;
          if (text[i] == '.') continue;
          if (text[i] == '-') {
            text.insert(i + 1, 1, '1');
            break;
          }
          if (text[i] != '9') {
            ++text[i];
            break;
          }
          text[i] = '0';
          if (i == 0) text.insert(0, 1, '1');
        }
      }
    }
    // One to five decimals: trailing zeros go, the first decimal stays.
    const size_t point = text.find('.');
    size_t end = text.size();
    while (end > point + 2 && text[end - 1] == '0') --end;
    text.resize(end);
  } else {
    text = FormatFloat("0.0####", aValue, NumberSettings());
  }
  if (text == "-0.0") text = "0.0";
  return text;
}

double TppPDFUtils::RoundTo(double aValue, Integer aDigit) {
  const Extended factor = std::pow(10.0L, static_cast<Extended>(aDigit));
  return static_cast<double>(static_cast<Extended>(Round(aValue / factor)) * factor);
}

std::string TppPDFUtils::ColorToPDF(TColor aColor) {
  const Integer rgb = ColorToRGB(aColor);
  const auto part = [](Integer aComponent) { return FormatNumber(RoundTo(aComponent / 255.0, -3)); };
  return part(rgb & 0xFF) + " " + part((rgb >> 8) & 0xFF) + " " + part((rgb >> 16) & 0xFF);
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

void TppPDFUtils::WriteLine(TStream& aStream, const std::string& aText) {
  WriteText(aStream, aText + ppPDFLineEnd);
}

void TppPDFUtils::WriteText(TStream& aStream, const std::string& aText) {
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
