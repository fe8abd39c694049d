#pragma once
// Units of measure. Every stored length of the report engine is an integer
// number of thousandths of a millimetre (microns); layouts and users see
// lengths in the report's TppUnitType. These routines convert between the
// two, and between tenths of a millimetre (paper tables) and report units.
//
// The results are reproduced to the last digit of the stored layouts:
// - millimetres become inches with the single-precision factor 0.03937
//   (exactly 0.03937000036239624), not 1/25.4, so 11 inches are 279401
//   microns;
// - the arithmetic runs in Extended, left to right as written below;
// - Round goes to the nearest integer with ties to even, Trunc toward zero.
//
// Resolutions come from two settable sources, so that tests and the printer
// layer can supply them: the screen's logical pixels per inch (by default
// Screen()->PixelsPerInch()), and a printer-resolution provider that the
// printer layer installs at start-up (none by default: every printer
// argument then counts as "no printer" and the screen's resolution applies).
//
// An integer result outside the 32-bit range (or a NaN or infinite input)
// raises EInvalidOp "Invalid floating point operation", as Round does outside
// Int64; nothing wraps around.
#include <functional>

#include "platform/rtti/StringLists.h"
#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

class TObject;

// ---- resolution sources -------------------------------------------------------------------

// Answers the screen's logical pixels per inch.
using TppScreenResolutionFunc = std::function<Integer()>;
// Answers true with the horizontal and vertical logical pixels per inch when
// aPrinter is a printer; false for anything else (nullptr included).
using TppPrinterResolutionFunc =
    std::function<bool(TObject* aPrinter, Integer& aHorizontal, Integer& aVertical)>;

// Install at start-up (or in a test's set-up), before conversions run on
// other threads. An empty function restores the default source.
void ppSetScreenResolutionProvider(TppScreenResolutionFunc aFunc);
void ppSetPrinterResolutionProvider(TppPrinterResolutionFunc aFunc);

// The resolution the conversions use: the screen's, or for utPrinterPixels
// with a printer given, the printer's vertical (aVertical) or horizontal one.
Integer ppScreenPixelsPerInch();
// Asks the printer-resolution provider: true with the printer's horizontal
// and vertical pixels per inch when aPrinter is a printer, false otherwise.
bool ppPrinterPixelsPerInch(TObject* aPrinter, Integer& aHorizontal, Integer& aVertical);
Integer ppUnitPixelsPerInch(TppUnitType aUnits, bool aVertical, TObject* aPrinter);

// ---- conversions ----------------------------------------------------------------------------

// Microns to report units.
//   utScreenPixels  Round(mm * 0.03937 * screen dpi)
//   utInches        Round(mm * 0.03937 * 10000) / 10000 (four decimals)
//   utMillimeters   mm
//   utPrinterPixels Round(mm * 0.03937 * dpi)
//   utMMThousandths aValue
//   other           0
// with mm = aValue / 1000.
Single ppFromMMThousandths(Integer aValue, TppUnitType aUnits, bool aVertical, TObject* aPrinter);

// Report units to microns; the unit is read from its low seven bits.
//   utScreenPixels  Round(aValue / screen dpi / 0.03937 * 1000)
//   utInches        Round(aValue / 0.03937 * 1000)
//   utMillimeters   Round(aValue * 1000)
//   utPrinterPixels Round(aValue / dpi / 0.03937 * 1000)
//   utMMThousandths Trunc(aValue)
//   other           0
Integer ppToMMThousandths(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue);

// Screen pixels to report units and back, through microns; ppToScreenPixels
// truncates the pixel count.
Single ppFromScreenPixels(Integer aPixels, TppUnitType aUnits, bool aVertical, TObject* aPrinter);
Integer ppToScreenPixels(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue);

// Tenths of a millimetre to report units and back. Inches pass through whole
// screen pixels and so carry the screen's resolution as their precision;
// millimetres are whole millimetres on the way in.
Single ppFromMMTenths(Integer aTenths, TppUnitType aUnits, bool aVertical, TObject* aPrinter);
Integer ppToMMTenths(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue);

// Convert every line of a list in place (tab stops of text components).
// From: each line read as an integer (0 when it is not one) and written back
// in the general format with 7 significant digits ("0.0" should that fail).
// To: each line read as a float with the user's decimal separator (0 when it
// is not one) and written back as a decimal integer ("0" should that fail).
void ppStringsFromMMThousandths(TStrings* aList, TppUnitType aUnits, bool aVertical,
                                TObject* aPrinter);
void ppStringsToMMThousandths(TStrings* aList, TppUnitType aUnits, bool aVertical,
                              TObject* aPrinter);
