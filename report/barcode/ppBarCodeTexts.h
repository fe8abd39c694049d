#pragma once
// The messages of the 1D barcodes: the number n of each text (engine string
// 43000 + n, loaded with ppLoadStr) and the English text shown when the
// language has none. Every barcode message is taken from here.
#include <initializer_list>
#include <string>

#include "platform/core/Types.h"
#include "platform/core/Conversions.h"

// ---- component setters --------------------------------------------------------------------
inline constexpr Integer kStrBarCodeAddOnType = 423;      // an add-on code for a type without add-ons
inline constexpr Integer kStrBarCodeAddOnLength = 424;    // an add-on code that is not 2 or 5 digits
inline constexpr Integer kStrBarCodeAutoSize = 425;       // AutoSize off for Postnet or FIM
inline constexpr Integer kStrBarCodeAutoSizeFont = 426;   // AutoSizeFont off for UPC/EAN
inline constexpr Integer kStrBarCodeMinBarWidth = 427;    // bar width below "<minbarwidth>"
inline constexpr Integer kStrBarCodeMaxBarWidth = 428;    // bar width above "<maxbarwidth>"
inline constexpr Integer kStrBarCodeBearerBars = 429;     // bearer bars for a type other than I2of5

// ---- data validation ----------------------------------------------------------------------
inline constexpr Integer kStrCode39Chars = 430;
inline constexpr Integer kStrEAN13Length = 431;
inline constexpr Integer kStrEAN13CheckDigit = 432;
inline constexpr Integer kStrEAN13Numeric = 433;
inline constexpr Integer kStrInt2of5Numeric = 434;
inline constexpr Integer kStrInt2of5Even = 435;
inline constexpr Integer kStrPostnetNumeric = 436;
inline constexpr Integer kStrUPCALength = 438;
inline constexpr Integer kStrUPCACheckDigit = 439;
inline constexpr Integer kStrUPCANumeric = 440;
inline constexpr Integer kStrEAN8Length = 645;
inline constexpr Integer kStrEAN8CheckDigit = 646;
inline constexpr Integer kStrEAN8Numeric = 647;
inline constexpr Integer kStrUPCELength = 648;
inline constexpr Integer kStrUPCECheckDigit = 649;
inline constexpr Integer kStrUPCENumeric = 650;
inline constexpr Integer kStrFIMChoice = 651;
inline constexpr Integer kStrCodabarChars = 652;
inline constexpr Integer kStrCodabarStartStop = 653;
inline constexpr Integer kStrCodabarInner1 = 654;         // joined with 655 by a blank
inline constexpr Integer kStrCodabarInner2 = 655;
// MSI has no engine string: kStrMSINumeric is not loaded, only its text shown.
inline constexpr Integer kStrMSINumeric = -1;

// ---- Code 128 encoding --------------------------------------------------------------------
inline constexpr Integer kStrCode128NoStart = 451;        // data not beginning with START A, B or C
inline constexpr Integer kStrCode128StartInside = 452;    // a start character after the first
inline constexpr Integer kStrCode128NotInSet = 453;       // "<character>" not in the current set
inline constexpr Integer kStrCode128ControlNotA = 454;    // a control character outside set A
inline constexpr Integer kStrCode128OddDigits = 455;      // set C data ending in half a pair
inline constexpr Integer kStrCode128NotDigit = 456;       // a set C pair that is not two digits
inline constexpr Integer kStrCode128NotInC = 457;         // FNC2, FNC3, SHIFT or CODE C in set C
inline constexpr Integer kStrCode128ShiftShift = 458;     // a SHIFT while a shift is in force

// ---- designer -----------------------------------------------------------------------------
inline constexpr Integer kStrBarCodeHint = 694;           // the hint of a barcode's default property

// The text of barcode message n: the language's, else the English one.
std::string ppBarCodeText(Integer n);
// The same with its tags ("<minbarwidth>", "<character>" ...) filled in the
// order they stand, as ppLoadStrFormat fills them.
std::string ppBarCodeTextFormat(Integer n, std::initializer_list<TVarRec> aArgs);

// ---- 2D symbols: the texts of E2DBarcodeError ---------------------------------------------
namespace ppBarCode2DText {
inline constexpr const char* InvalidCodeword = "Invalid Codeword";
inline constexpr const char* HeightRequired = "Either BarHeight or BarHeightToWidth is required";
inline constexpr const char* HorizontalSize = "Horizontal size needs to be specified";
inline constexpr const char* VerticalSize = "Vertical size needs to be specified";
inline constexpr const char* BarHeightBelowOne = "Bar Height cannot be less than one";
inline constexpr const char* BarHeightToWidthBelowOne = "BarHeightToWidth cannot be less than one";
inline constexpr const char* BarWidthBelowOne = "Bar Width cannot be less than one";
inline constexpr const char* InvalidColumns = "Invalid Number of columns";
inline constexpr const char* InvalidRows = "Invalid number of rows";
inline constexpr const char* InvalidPostalCode = "Invalid Postal Code";
inline constexpr const char* InvalidQuietZone = "Invalid Quiet Zone";
inline constexpr const char* CodeTooLarge = "Code too large for barcode";
inline constexpr const char* GLIOutOfRange = "GLI value out of range";
}  // namespace ppBarCode2DText
