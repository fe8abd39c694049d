/*
 * Finds the wording of a barcode message by its number, taking the language's string first and a
 * built-in English table second. ppBarCodeTextFormat gets its wording from ppBarCodeText and then
 * fills in the tags, so both share one fallback. The helpers report a missing text as an empty
 * result, which is what triggers the fallback.
 */
#include "report/barcode/ppBarCodeTexts.h"

#include <string_view>

#include "report/model/types/ppUtilsStrings.h"

namespace {

// Text views a string literal, which lives as long as the program, so EnglishText can hand the
// view out without copying.
struct TBarCodeText {
  Integer Number;
  std::string_view Text;
};

// The English texts, shown when the language has none.
constexpr TBarCodeText cTexts[] = {
    {kStrBarCodeAddOnType, "Add-on codes can only be used with UPC-A, UPC-E, EAN-13 and EAN-8 barcodes"},
    {kStrBarCodeAddOnLength, "Add-on codes must be 2 or 5 digits"},
    {kStrBarCodeAutoSize, "AutoSize cannot be turned off for PostNet and FIM barcodes"},
    {kStrBarCodeAutoSizeFont, "AutoSizeFont cannot be turned off for UPC and EAN barcodes"},
    {kStrBarCodeMinBarWidth, "The bar width cannot be less than <minbarwidth>"},
    {kStrBarCodeMaxBarWidth, "The bar width cannot be more than <maxbarwidth>"},
    {kStrBarCodeBearerBars, "Bearer bars can only be used with Interleaved 2 of 5 barcodes"},
    {kStrCode39Chars,
     "Code 39 barcodes can only contain \"A\"-\"Z\", \"0\"-\"9\", \"$\", \"%\", \"+\", \"-\", \".\", \"/\" or \" \""},
    {kStrEAN13Length, "EAN-13 barcodes must be 12 digits (13 with check digit)"},
    {kStrEAN13CheckDigit, "EAN-13 barcodes must be 13 digits including the check digit"},
    {kStrEAN13Numeric, "EAN-13 barcodes must be numeric"},
    {kStrInt2of5Numeric, "Interleaved 2 of 5 barcodes must be numeric"},
    {kStrInt2of5Even, "Interleaved 2 of 5 must have an even number of digits"},
    {kStrPostnetNumeric, "PostNet barcodes must be numeric"},
    {kStrUPCALength, "UPC-A barcodes must be 11 digits (12 with check digit)"},
    {kStrUPCACheckDigit, "UPC-A barcodes must be 12 digits including the check digit"},
    {kStrUPCANumeric, "UPC-A barcodes must be numeric"},
    {kStrEAN8Length, "EAN-8 barcodes must be 7 digits (8 with check digit)"},
    {kStrEAN8CheckDigit, "EAN-8 barcodes must be 8 digits including the check digit"},
    {kStrEAN8Numeric, "EAN-8 barcodes must be numeric"},
    {kStrUPCELength, "UPC-E barcodes must be 6 digits (7 with check digit)"},
    {kStrUPCECheckDigit, "UPC-E barcodes must be 7 digits including the check digit"},
    {kStrUPCENumeric, "UPC-E barcodes must be numeric"},
    {kStrFIMChoice, "The only valid choices for FIM codes are A, B, or C"},
    {kStrCodabarChars, "Codabar can only encode 0-9, A, B, C, D, -, $, :, /, ., and +"},
    {kStrCodabarStartStop, "A Codabar symbol must start and end with A, B, C, or D"},
    {kStrCodabarInner1, "Codabar can only encode 0-9, A, B, C, D, -, $, :, /, ."},
    {kStrMSINumeric, "MSI Barcodes must be numeric"},
    {kStrCode128NoStart, "Code 128 data must begin with a start character (START A, START B or START C)"},
    {kStrCode128StartInside, "A Code 128 start character can only stand at the beginning of the data"},
    {kStrCode128NotInSet, "The character <character> cannot be encoded in the current Code 128 code set"},
    {kStrCode128ControlNotA, "Code 128 control characters can only be encoded in code set A"},
    {kStrCode128OddDigits, "Code 128 code set C needs an even number of digits"},
    {kStrCode128NotDigit, "Code 128 code set C can only encode digits"},
    {kStrCode128NotInC, "FNC2, FNC3, SHIFT and CODE C cannot be used in Code 128 code set C"},
    {kStrCode128ShiftShift, "A Code 128 SHIFT cannot follow another SHIFT"},
    {kStrBarCodeHint, "Barcode data"},
};

// Scans the whole table, so the entries need no sorting. A number without an entry gives an empty
// view, and ppBarCodeText then returns an empty string if the language has none either.
// kStrCodabarInner2 has no entry of its own.
std::string_view EnglishText(Integer n) {
  for (const TBarCodeText& entry : cTexts)
    if (entry.Number == n) return entry.Text;
  return {};
}

// A negative number must not reach ppLoadStr: kStrMSINumeric (-1) comes back empty here and so
// ends up as its English text.
std::string Loaded(Integer n) { return n < 0 ? std::string() : ppLoadStr(n); }

}  // namespace

std::string ppBarCodeText(Integer n) {
  if (n == kStrCodabarInner1 || n == kStrCodabarInner2) {
    // Two language strings joined by a blank; the English text when both
    // are missing.
    const std::string first = Loaded(kStrCodabarInner1);
    const std::string second = Loaded(kStrCodabarInner2);
    // The table holds the whole sentence under the first number, so 654 and 655 give the same
    // text. With just one part missing the join still goes ahead.
    if (first.empty() && second.empty()) return std::string(EnglishText(kStrCodabarInner1));
    return first + " " + second;
  }
  std::string text = Loaded(n);
  // An empty language string counts as missing.
  return text.empty() ? std::string(EnglishText(n)) : text;
}

// Values are matched to tags by position after the language is chosen, so a translated text has to
// keep its tags in the order of the English one.
std::string ppBarCodeTextFormat(Integer n, std::initializer_list<TVarRec> aArgs) {
  return Format(ppTagsToFormat(ppBarCodeText(n)), aArgs);
}
