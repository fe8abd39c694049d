#pragma once
// TppPDFUtils: the units, numbers, colours and strings every part of the PDF
// writer shares. Report geometry arrives in thousandths of a millimetre
// (microns); PDF user space is in points. Every number written into a PDF
// uses "0.0####" with "." as the decimal point, whatever the locale says.
#include <string>
#include <string_view>

#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

class TMemoryStream;
class TStream;

class TppPDFUtils {
 public:
  // microns x 0.0000393701 x 72 (the inch factor exactly 0.0000393701).
  static double MicronsToPoints(double aMicrons);
  // round(microns x 0.0000393701 x the screen's pixels per inch).
  static Integer MicronsToScreenPixels(double aMicrons);
  static double PixelsToPoints(double aPixels, double aPixelsPerInch);

  // "0.0####" with ".": 0 -> "0.0", 595.5 -> "595.5", 841.8902184 ->
  // "841.89022". A value that rounds to zero is "0.0", never "-0.0".
  static std::string FormatNumber(double aValue);
  // Appends FormatNumber(aValue) to aText.
  static void AppendNumber(std::string& aText, double aValue);
  // aValue rounded to the power of ten aDigit (-2: hundredths), ties to even.
  static double RoundTo(double aValue, Integer aDigit);

  // "r g b": each component (system colours resolved) / 255, rounded to
  // three decimals: white "1.0 1.0 1.0", a component of 128 "0.502".
  static std::string ColorToPDF(TColor aColor);

  // A string for a PDF literal "( ... )": each "(", ")" and "\" gets a "\",
  // CR and LF are written as "\r" and "\n".
  static std::string EscapeText(const std::string& aText);
  // A text string of the document (its information entries) for a literal
  // string: ASCII text as it is, other text as UTF-16BE with its byte order
  // mark, so that every character survives; escaped either way.
  static std::string TextString(const std::string& aText);

  // Replaces the stream's content by its zlib-compressed form at aLevel
  // (clNone still makes a zlib stream, of stored blocks).
  static void CompressStream(TMemoryStream& aStream, TppCompressionLevel aLevel);

  // Writes aText and CR LF; WriteText writes aText alone.
  static void WriteLine(TStream& aStream, std::string_view aText);
  static void WriteText(TStream& aStream, std::string_view aText);
};

// aName as a PDF name (without its "/"): every byte outside "!".."~", each
// delimiter ( ) < > [ ] { } / % and "#" itself written as "#" and two hex
// digits, so that "Logo (1)" becomes "Logo#20#281#29". Names of resources
// (images, fonts) pass through it before a page or an operator uses them.
std::string ppPDFName(const std::string& aName);

// The line end of every line the writer emits.
inline constexpr const char* ppPDFLineEnd = "\r\n";
