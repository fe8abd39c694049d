/*
 * Turns lengths, numbers, colours and text into the forms a PDF needs and writes them to streams.
 * The helpers build on one another: ColorToPDF rounds with RoundTo and prints with FormatNumber,
 * TextString escapes through EscapeText, and WriteLine goes through WriteText. The only thing kept
 * between calls is the constant number format, so the calls need no particular order.
 */
#include "report/output/ppPDFUtils.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/output/ppZLib.h"

namespace {
constexpr double kInchPerMicron = 0.0000393701;

// The English record: "." as the decimal point and no locale in the way.
const TFormatSettings& NumberSettings() {
  static const TFormatSettings settings = TFormatSettings::English();
  return settings;
}
}  // namespace

// One inch, 25400 microns, gives 72.00003888, which FormatNumber writes as "72.00004".
double TppPDFUtils::MicronsToPoints(double aMicrons) { return aMicrons * kInchPerMicron * 72; }

Integer TppPDFUtils::MicronsToScreenPixels(double aMicrons) {
  return static_cast<Integer>(Round(aMicrons * kInchPerMicron * ScreenPixelsPerInch()));
}

double TppPDFUtils::PixelsToPoints(double aPixels, double aPixelsPerInch) { return aPixels / aPixelsPerInch * 72; }

std::string TppPDFUtils::FormatNumber(double aValue) {
  std::string text = FormatFloat("0.0####", aValue, NumberSettings());
  if (text == "-0.0") text = "0.0";
  return text;
}

double TppPDFUtils::RoundTo(double aValue, Integer aDigit) {
  const Extended factor = std::pow(10.0L, static_cast<Extended>(aDigit));
  // With aDigit -3, 128 / 255 = 0.50196 becomes 501.96, rounds to 502 and returns as 0.502.
  return static_cast<double>(static_cast<Extended>(Round(aValue / factor)) * factor);
}

std::string TppPDFUtils::ColorToPDF(TColor aColor) {
  const Integer rgb = ColorToRGB(aColor);
  const auto part = [](Integer aComponent) { return FormatNumber(RoundTo(aComponent / 255.0, -3)); };
  // The lowest byte of the colour value is red, then come green and blue.
  return part(rgb & 0xFF) + " " + part((rgb >> 8) & 0xFF) + " " + part((rgb >> 16) & 0xFF);
}

std::string TppPDFUtils::EscapeText(const std::string& aText) {
  std::string result;
  result.reserve(aText.size());
  for (char c : aText) {
    if (c == '(' || c == ')' || c == '\\') result += '\\';
    result += c;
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
      // U+1F600 leaves 0xF600 after the subtraction: its upper ten bits give 0xD83D, its lower ten
      // 0xDE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  // Line-end bytes inside a literal string would be read as a line end.
  std::string result;
  // Parentheses and backslashes are escaped first; in the other order the backslashes of "\r" and
  // "\n" would be doubled. This works on bytes, so U+0128 is affected too: its low byte is "(".
  for (char c : EscapeText(bytes)) {
    if (c == '\r')
      result += "\\r";
    else if (c == '\n')
      result += "\\n";
    else
      result += c;
  }
  return result;
}

// The leading :: selects the free function; the bare name would find this member and call itself.
void TppPDFUtils::CompressStream(TMemoryStream& aStream, TppCompressionLevel aLevel) {
  ::CompressStream(aStream, aLevel);
}

void TppPDFUtils::WriteLine(TStream& aStream, const std::string& aText) {
  WriteText(aStream, aText + ppPDFLineEnd);
}

void TppPDFUtils::WriteText(TStream& aStream, const std::string& aText) {
  if (!aText.empty()) aStream.WriteBuffer(aText.data(), static_cast<Int64>(aText.size()));
}
