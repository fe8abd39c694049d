/*
 * Converts lengths between microns and the report's units, with microns as the common middle step.
 * FromMicrons and ToMicrons hold the formulas; the public conversions build on them, apart from a
 * few tenths cases computed in place. Pixel units depend on a resolution asked for at call time
 * from one of two process-wide providers, so installing another provider changes later results.
 * Integer results of Round and Trunc pass through ToInteger, which raises rather than wraps, and
 * the two list routines catch that line by line.
 */
#include "report/model/types/ppUtilsUnits.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/graphics/GuiSystem.h"

namespace {

// The millimetre-to-inch factor as the single-precision constant the stored
// layouts were computed with (0.03937000036239624), widened to Extended.
constexpr Extended cInchesPerMM = static_cast<Extended>(0.03937f);

// Made on first use, so that a unit may install a provider while the
// program starts, whatever the order in which units start.
TppScreenResolutionFunc& ScreenResolutionProvider() {
  static TppScreenResolutionFunc f;
  return f;
}
TppPrinterResolutionFunc& PrinterResolutionProvider() {
  static TppPrinterResolutionFunc f;
  return f;
}

// A 32-bit result; beyond that range the value is as invalid as one beyond
// Int64 is to Round.
Integer ToInteger(Int64 aValue) {
  // The range is tested on the 64-bit value, because a cast done first would already have lost the
  // high bits: 3000000000 raises here.
  if (aValue < std::numeric_limits<Integer>::min() || aValue > std::numeric_limits<Integer>::max())
    throw EInvalidOp(msg::InvalidOp);
  return static_cast<Integer>(aValue);
}

// Microns (as a 64-bit value, so tenths times 100 never wraps) to report units.
Single FromMicrons(Int64 aValue, unsigned aUnits, bool aVertical, TObject* aPrinter) {
  const Extended mm = static_cast<Extended>(aValue) / 1000;
  switch (aUnits) {
    case utScreenPixels:
      return static_cast<Single>(Round(mm * cInchesPerMM * ppScreenPixelsPerInch()));
    case utInches:
      // Four decimals absorb the excess that whole microns carry: 279401 microns scale to about
      // 110000.17, round to 110000 and come out as exactly 11 inches.
      return static_cast<Single>(static_cast<Extended>(Round(mm * cInchesPerMM * 10000)) / 10000);
    case utMillimeters:
      return static_cast<Single>(mm);
    case utPrinterPixels:
      return static_cast<Single>(
          Round(mm * cInchesPerMM * ppUnitPixelsPerInch(utPrinterPixels, aVertical, aPrinter)));
    case utMMThousandths:
      return static_cast<Single>(aValue);
    default:
      return 0;
  }
}

Integer ToMicrons(unsigned aUnits, bool aVertical, TObject* aPrinter, Single aValue) {
  const Extended v = aValue;
  switch (aUnits & 0x7F) {
    case utScreenPixels:
      // At 96 dpi, 96 pixels are one inch, about 25400.05 microns, stored as 25400. Changing the
      // order of the operations could shift the last digit of a result.
      return ToInteger(Round(v / ppScreenPixelsPerInch() / cInchesPerMM * 1000));
    case utInches:
      return ToInteger(Round(v / cInchesPerMM * 1000));
    case utMillimeters:
      return ToInteger(Round(v * 1000));
    case utPrinterPixels:
      return ToInteger(
          Round(v / ppUnitPixelsPerInch(utPrinterPixels, aVertical, aPrinter) / cInchesPerMM * 1000));
    case utMMThousandths:
      return ToInteger(Trunc(v));
    default:
      return 0;
  }
}

}  // namespace

// The assignment takes no lock, so it must not run while another thread converts.
void ppSetScreenResolutionProvider(TppScreenResolutionFunc aFunc) {
  ScreenResolutionProvider() = std::move(aFunc);
}

void ppSetPrinterResolutionProvider(TppPrinterResolutionFunc aFunc) {
  PrinterResolutionProvider() = std::move(aFunc);
}

Integer ppScreenPixelsPerInch() {
  // An empty std::function throws when called, so it is tested first and the platform's value
  // stands in.
  if (ScreenResolutionProvider()) return ScreenResolutionProvider()();
  return ScreenPixelsPerInch();
}

bool ppPrinterPixelsPerInch(TObject* aPrinter, Integer& aHorizontal, Integer& aVertical) {
  // The tests run left to right: without a printer or a provider nothing is called and both
  // outputs keep the caller's values.
  return aPrinter && PrinterResolutionProvider() && PrinterResolutionProvider()(aPrinter, aHorizontal, aVertical);
}

Integer ppUnitPixelsPerInch(TppUnitType aUnits, bool aVertical, TObject* aPrinter) {
  if (aUnits == utPrinterPixels) {
    Integer horizontal = 0;
    Integer vertical = 0;
    // When the provider does not know the printer, control falls through to the screen's
    // resolution.
    if (ppPrinterPixelsPerInch(aPrinter, horizontal, vertical)) return aVertical ? vertical : horizontal;
  }
  return ppScreenPixelsPerInch();
}

Single ppFromMMThousandths(Integer aValue, TppUnitType aUnits, bool aVertical, TObject* aPrinter) {
  return FromMicrons(aValue, aUnits, aVertical, aPrinter);
}

Integer ppToMMThousandths(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue) {
  return ToMicrons(aUnits, aVertical, aPrinter, aValue);
}

Single ppFromScreenPixels(Integer aPixels, TppUnitType aUnits, bool aVertical, TObject* aPrinter) {
  const Integer microns =
      ppToMMThousandths(utScreenPixels, aVertical, aPrinter, static_cast<Single>(aPixels));
  return ppFromMMThousandths(microns, aUnits, aVertical, aPrinter);
}

Integer ppToScreenPixels(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue) {
  const Integer microns = ppToMMThousandths(aUnits, aVertical, aPrinter, aValue);
  // FromMicrons has already rounded the pixel count, so Trunc only changes its type: 10 mm at 96
  // dpi is about 37.8 pixels and gives 38, not 37.
  return ToInteger(Trunc(ppFromMMThousandths(microns, utScreenPixels, aVertical, aPrinter)));
}

Single ppFromMMTenths(Integer aTenths, TppUnitType aUnits, bool aVertical, TObject* aPrinter) {
  const Int64 microns = static_cast<Int64>(aTenths) * 100;
  switch (aUnits) {
    case utInches: {
      // Snapping to whole pixels sets the result: at 96 dpi 2100 tenths become 794 pixels, then
      // 210080 microns, then 8.2708 inches, where a direct conversion would give 8.2677.
      const Integer pixels =
          ppToScreenPixels(utMMThousandths, aVertical, aPrinter, static_cast<Single>(microns));
      return ppFromScreenPixels(pixels, utInches, aVertical, aPrinter);
    }
    case utMillimeters:
      // Tenths are lost here, with ties going to the even number: 2794 gives 279 and 2785 gives
      // 278.
      return static_cast<Single>(Round(static_cast<Extended>(aTenths) / 10));
    case utMMThousandths:
      return static_cast<Single>(microns);
    case utScreenPixels:
    case utPrinterPixels:
      return FromMicrons(microns, aUnits, aVertical, aPrinter);
    default:
      return 0;
  }
}

Integer ppToMMTenths(TppUnitType aUnits, bool aVertical, TObject* aPrinter, Single aValue) {
  const Extended v = aValue;
  switch (aUnits) {
    case utInches: {
      const Integer pixels = ppToScreenPixels(utInches, aVertical, aPrinter, aValue);
      const Extended microns = ppFromScreenPixels(pixels, utMMThousandths, aVertical, aPrinter);
      // Trunc undoes the excess of the pixel snapping: at 96 dpi 8.2708 inches become 794 pixels
      // and 210080 microns, and 2100.8 is cut to the original 2100, where Round would give 2101.
      return ToInteger(Trunc(microns / 100));
    }
    case utMillimeters:
      return ToInteger(Round(v * 10));
    case utMMThousandths:
      return ToInteger(Round(v / 100));
    case utScreenPixels:
    case utPrinterPixels:
      // Integer division drops the rest toward zero: 26458 microns give 264 tenths.
      return ppToMMThousandths(aUnits, aVertical, aPrinter, aValue) / 100;
    default:
      return 0;
  }
}

void ppStringsFromMMThousandths(TStrings* aList, TppUnitType aUnits, bool aVertical,
                                TObject* aPrinter) {
  if (!aList) return;
  for (Integer i = 0; i < aList->GetCount(); ++i) {
    std::string text;
    // The try block sits inside the loop, so a line that fails gets its substitute text and the
    // lines after it are still converted.
    try {
      const Integer microns = StrToIntDef(aList->Get(i), 0);
      text = FloatToStrF(ppFromMMThousandths(microns, aUnits, aVertical, aPrinter), ffGeneral, 7, 0);
    } catch (const Exception&) {
      text = "0.0";
    }
    aList->Put(i, text);
  }
}

void ppStringsToMMThousandths(TStrings* aList, TppUnitType aUnits, bool aVertical,
                              TObject* aPrinter) {
  if (!aList) return;
  for (Integer i = 0; i < aList->GetCount(); ++i) {
    std::string text;
    // A line such as 1e30 is a valid number but exceeds the 32-bit micron range, so it ends as "0"
    // without stopping the loop.
    try {
      const Extended value = StrToFloatDef(aList->Get(i), 0);
      // A value beyond the Single range becomes infinite and fails the
      // conversion below like any other out-of-range length.
      text = IntToStr(ppToMMThousandths(aUnits, aVertical, aPrinter, static_cast<Single>(value)));
    } catch (const Exception&) {
      text = "0";
    }
    aList->Put(i, text);
  }
}
