// Unit conversions with injected screen and printer resolutions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/gui/Forms.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/report/model/ModelTestSupport.h"

namespace {

// Drives the conversions between report units and microns, screen pixels or tenths of a millimetre
// through tables of rows, each holding the inputs and the exact result. The main test sets the
// injected screen resolution and picks a printer argument before each call, since printer pixels
// depend on both. Further tests cover values that must raise, string lists converted in place
// under different decimal separators, and the resolutions that apply once the providers are
// removed. Format settings are shared beyond a single test, so the string list test saves them
// first and puts them back at the end.
class UnitsTest : public ResolutionTest {
 protected:
  TFakePrinter printer;
  TPersistent notAPrinter;
};

// Three pairs of opposite directions. The tag selects the routine and with it the side that is
// integer: the kFrom routines take an integer and return a Single, the kTo routines the reverse.
enum TRoutine { kFromMM, kToMM, kFromScreen, kToScreen, kFromTenths, kToTenths };
// kOther is a live object that is no printer. It is kept apart from kNone because both must fall
// back to the screen's resolution, one through a null pointer and one through the object's type.
enum TPrinterArg { kNone, kPrinter, kOther };

struct TConversionCase {
  TRoutine Routine;
  int Units;          // may lie outside the enumeration
  // Changes the result only for printer pixels with a real printer, where an inch is 300 pixels
  // vertically and 600 horizontally.
  bool Vertical;
  TPrinterArg Printer;
  // Also decides the result for printer pixels when the row has no usable printer.
  Integer ScreenDpi;
  double Input;       // integer input for kFrom*, Single for kTo*
  double Expected;    // Single result for kFrom*, integer for kTo*
};

TEST_F(UnitsTest, EveryRoutineAndUnit) {
  // Plain integers rather than enumerators, so that one column can also hold values such as 5 or
  // 0x80 | in.
  constexpr int sp = utScreenPixels, in = utInches, mm = utMillimeters, pp = utPrinterPixels,
                mt = utMMThousandths;
  // Two rows worth tracing. 279401 microns times 0.03937 / 1000 is 11.00002 inches, which four
  // decimals turn into 11.0, so the factor's error disappears on the way back. 0.3958 inch at 120
  // dpi is 47.496 pixels, taken as 47; these are 99.48 tenths of a millimetre, hence 99, while at
  // 96 dpi the same length passes through 38 pixels and gives 100.
  const std::vector<TConversionCase> cases = {
      // microns to report units
      {kFromMM, sp, false, kNone, 96, 25400, 96},
      {kFromMM, sp, false, kNone, 96, 5291, 20},            // 19.998 rounds up
      {kFromMM, sp, false, kNone, 96, 1, 0},
      {kFromMM, sp, false, kNone, 120, 25400, 120},
      {kFromMM, in, false, kNone, 96, 25400, 1.0},
      {kFromMM, in, false, kNone, 96, 1000, 0.0394},         // four decimals
      {kFromMM, in, false, kNone, 96, 215900, 8.5},
      {kFromMM, in, false, kNone, 96, 279401, 11.0},
      {kFromMM, in, false, kNone, 96, -25400, -1.0},
      {kFromMM, mm, false, kNone, 96, 12345, 12.345},
      {kFromMM, pp, false, kPrinter, 96, 25400, 600},
      {kFromMM, pp, true, kPrinter, 96, 25400, 300},
      {kFromMM, pp, true, kNone, 96, 25400, 96},             // no printer: the screen's
      {kFromMM, pp, false, kOther, 96, 25400, 96},           // not a printer: the screen's
      {kFromMM, sp, true, kPrinter, 96, 25400, 96},          // printers only count for printer pixels
      {kFromMM, mt, false, kNone, 96, 25400, 25400},
      {kFromMM, 5, false, kNone, 96, 25400, 0},
      {kFromMM, 0x81, false, kNone, 96, 25400, 0},
      // report units to microns
      {kToMM, sp, false, kNone, 96, 96, 25400},
      {kToMM, sp, false, kNone, 120, 120, 25400},
      {kToMM, in, false, kNone, 96, 1, 25400},
      {kToMM, in, false, kNone, 96, 8.5, 215900},
      {kToMM, in, false, kNone, 96, 11, 279401},             // the factor is 0.03937, not 1/25.4
      {kToMM, in, false, kNone, 96, -11, -279401},
      {kToMM, mm, false, kNone, 96, 0.0625, 62},             // 62.5: ties to even
      {kToMM, mm, false, kNone, 96, 0.1875, 188},            // 187.5: ties to even
      {kToMM, mm, false, kNone, 96, 12.345, 12345},
      {kToMM, pp, false, kPrinter, 96, 600, 25400},
      {kToMM, pp, true, kPrinter, 96, 300, 25400},
      {kToMM, pp, false, kOther, 96, 96, 25400},
      {kToMM, mt, false, kNone, 96, 1234.9, 1234},           // truncates
      {kToMM, mt, false, kNone, 96, -1234.9, -1234},
      {kToMM, 0x80 | in, false, kNone, 96, 1, 25400},        // the unit's low seven bits count
      {kToMM, 5, false, kNone, 96, 1, 0},
      {kToMM, 0x85, false, kNone, 96, 1, 0},
      // screen pixels to report units and back
      {kFromScreen, sp, false, kNone, 96, 96, 96},
      {kFromScreen, in, false, kNone, 96, 96, 1.0},
      {kFromScreen, mm, false, kNone, 96, 96, 25.4},
      {kFromScreen, pp, false, kPrinter, 96, 96, 600},
      {kFromScreen, mt, false, kNone, 96, 96, 25400},
      {kFromScreen, mt, false, kNone, 96, 1, 265},
      {kFromScreen, 7, false, kNone, 96, 96, 0},
      {kToScreen, sp, false, kNone, 96, 96, 96},
      {kToScreen, in, false, kNone, 96, 1, 96},
      {kToScreen, in, false, kNone, 96, 0.5, 48},
      {kToScreen, mm, false, kNone, 96, 25.4, 96},
      {kToScreen, pp, true, kPrinter, 96, 300, 96},
      {kToScreen, mt, false, kNone, 96, 25400, 96},
      {kToScreen, mt, false, kNone, 96, 264, 1},             // 0.998 pixel rounds to 1
      {kToScreen, 0x80 | in, false, kNone, 96, 1, 96},
      {kToScreen, 7, false, kNone, 96, 1, 0},
      // tenths of a millimetre to report units and back
      {kFromTenths, in, false, kNone, 96, 254, 1.0},
      {kFromTenths, in, false, kNone, 96, 100, 0.3958},      // through 38 whole screen pixels
      {kFromTenths, in, false, kNone, 120, 100, 0.3917},     // through 47 whole screen pixels
      {kFromTenths, mm, false, kNone, 96, 254, 25},          // whole millimetres
      {kFromTenths, mm, false, kNone, 96, 25, 2},            // 2.5: ties to even
      {kFromTenths, mm, false, kNone, 96, 35, 4},
      {kFromTenths, mm, false, kNone, 96, -25, -2},
      {kFromTenths, mt, false, kNone, 96, 254, 25400},
      {kFromTenths, sp, false, kNone, 96, 254, 96},
      {kFromTenths, pp, true, kPrinter, 96, 254, 300},
      {kFromTenths, pp, false, kPrinter, 96, 254, 600},
      {kFromTenths, 5, false, kNone, 96, 254, 0},
      {kToTenths, in, false, kNone, 96, 1, 254},
      {kToTenths, in, false, kNone, 96, 8.5, 2159},
      {kToTenths, in, false, kNone, 96, 11, 2794},
      {kToTenths, in, false, kNone, 96, 0.3958, 100},
      {kToTenths, in, false, kNone, 120, 0.3958, 99},
      {kToTenths, mm, false, kNone, 96, 0.25, 2},            // 2.5: ties to even
      {kToTenths, mm, false, kNone, 96, 0.75, 8},
      {kToTenths, mt, false, kNone, 96, 250, 2},
      {kToTenths, mt, false, kNone, 96, 350, 4},
      {kToTenths, sp, false, kNone, 96, 96, 254},
      {kToTenths, sp, false, kNone, 96, 1, 2},               // 265 microns, remainder dropped
      {kToTenths, sp, false, kNone, 96, -1, -2},             // toward zero
      {kToTenths, pp, false, kPrinter, 96, 600, 254},
      {kToTenths, pp, true, kPrinter, 96, 300, 254},
      {kToTenths, 0x80 | in, false, kNone, 96, 1, 0},        // no masking here
      {kToTenths, 5, false, kNone, 96, 1, 0},
  };

  for (const TConversionCase& c : cases) {
    // Names the row in each failure message, as the expectations below report the same source line
    // for every row of a routine.
    SCOPED_TRACE(::testing::Message() << "routine " << c.Routine << " unit " << c.Units
                                      << (c.Vertical ? " vertical" : "") << " printer " << c.Printer
                                      << " dpi " << c.ScreenDpi << " input " << c.Input);
    // Must be set before the call and for every row, because rows for 96 and 120 dpi are mixed.
    screenDpi = c.ScreenDpi;
    const auto units = static_cast<TppUnitType>(c.Units);
    // The casts give both branches the common type TObject*, since pointers to two different
    // classes would not combine in one conditional expression.
    TObject* p = c.Printer == kPrinter ? static_cast<TObject*>(&printer)
                 : c.Printer == kOther ? static_cast<TObject*>(&notAPrinter)
                                       : nullptr;
    // Each row is cast both ways but the switch uses only the pair that fits the routine. For a
    // kTo row with input 8.5 this integer would be 8, and it is never read.
    const auto i = static_cast<Integer>(c.Input);
    const auto s = static_cast<Single>(c.Input);
    // Narrowing the literal to Single makes exact comparison possible: 0.0394 as a double differs
    // from the nearest Single, which is what the routine returns.
    const auto singleResult = static_cast<Single>(c.Expected);
    const auto integerResult = static_cast<Integer>(c.Expected);
    switch (c.Routine) {
      case kFromMM: EXPECT_EQ(ppFromMMThousandths(i, units, c.Vertical, p), singleResult); break;
      case kToMM: EXPECT_EQ(ppToMMThousandths(units, c.Vertical, p, s), integerResult); break;
      case kFromScreen: EXPECT_EQ(ppFromScreenPixels(i, units, c.Vertical, p), singleResult); break;
      case kToScreen: EXPECT_EQ(ppToScreenPixels(units, c.Vertical, p, s), integerResult); break;
      case kFromTenths: EXPECT_EQ(ppFromMMTenths(i, units, c.Vertical, p), singleResult); break;
      case kToTenths: EXPECT_EQ(ppToMMTenths(units, c.Vertical, p, s), integerResult); break;
    }
  }
}

// Lengths whose microns do not fit 32 bits, and values that are no number,
// raise instead of wrapping around.
TEST_F(UnitsTest, ResultsOutsideTheIntegerRangeRaise) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // There is no expected value, as each row must end in EInvalidOp. Only kTo routines appear,
  // because they are the ones that squeeze a Single into an integer.
  struct TCase {
    TRoutine Routine;
    TppUnitType Units;
    float Value;
  };
  // The limit is 2147483647. For example, 3.0e6 millimetres are 3.0e9 microns and do not fit,
  // although the input itself would.
  const std::vector<TCase> cases = {
      {kToMM, utInches, 100000.0f},       // 2.54e9 microns
      {kToMM, utMillimeters, 3.0e6f},
      {kToMM, utMMThousandths, 3.0e9f},
      {kToMM, utInches, 1.0e30f},
      {kToMM, utInches, inf},
      {kToMM, utMillimeters, nan},
      {kToScreen, utInches, -1.0e30f},
      {kToTenths, utMillimeters, 1.0e30f},
      {kToTenths, utMMThousandths, nan},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "routine " << c.Routine << " value " << c.Value);
    switch (c.Routine) {
      case kToMM: EXPECT_THROW(ppToMMThousandths(c.Units, false, nullptr, c.Value), EInvalidOp); break;
      case kToScreen: EXPECT_THROW(ppToScreenPixels(c.Units, false, nullptr, c.Value), EInvalidOp); break;
      case kToTenths: EXPECT_THROW(ppToMMTenths(c.Units, false, nullptr, c.Value), EInvalidOp); break;
      // A row with a kFrom routine would otherwise pass without checking anything.
      default: FAIL();
    }
  }
  // Tenths far beyond 32-bit microns still convert without wrapping.
  EXPECT_EQ(ppFromMMTenths(100000000, utMMThousandths, false, nullptr), 1.0e10f);
  // The same length is 1.0e10 microns or 1.0e7 millimetres. A Single holds both numbers exactly,
  // so equality needs no tolerance.
  EXPECT_EQ(ppFromMMTenths(100000000, utMillimeters, false, nullptr), 1.0e7f);
}

// Lines are replaced in place, keeping their order and number. A line that is blank, cannot be
// read or fails to convert becomes "0": 100000 inches raises in the single-value routine, but here
// it must not stop the rest of the list.
TEST_F(UnitsTest, StringListsConvertEveryLine) {
  struct TCase {
    bool ToMicrons;
    TppUnitType Units;
    std::string DecimalSeparator;
    std::vector<std::string> Lines;
    std::vector<std::string> Expected;
  };
  // The separator applies to reading and writing alike: with a comma, 1000 microns are written as
  // "0,0394", "8,5" is read as 8.5 inches, and "8.5" is no number and gives "0".
  const std::vector<TCase> cases = {
      {false, utInches, ".", {"25400", "1000", "abc", "", "279401"}, {"1", "0.0394", "0", "0", "11"}},
      {false, utInches, ",", {"1000", "12.5"}, {"0,0394", "0"}},
      {false, utMillimeters, ".", {"12345", "-1"}, {"12.345", "-0.001"}},
      {false, utScreenPixels, ".", {"25400"}, {"96"}},
      {true, utInches, ".", {"1", "8.5", "abc", "", "11"}, {"25400", "215900", "0", "0", "279401"}},
      {true, utInches, ",", {"8,5", "8.5"}, {"215900", "0"}},
      {true, utMMThousandths, ".", {"1234.9"}, {"1234"}},
      {true, utInches, ".", {"1e30", "1e300", "100000"}, {"0", "0", "0"}},  // conversions that fail
      {true, utInches, ".", {}, {}},
  };
  // A copy, not the pointer, because the loop changes the settings behind it.
  const TFormatSettings saved = *FormatSettings();
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.ToMicrons ? "to" : "from") << " unit " << int(c.Units)
                                      << " separator " << c.DecimalSeparator);
    ChangeFormatSettings([&](TFormatSettings& fs) { fs.DecimalSeparator = c.DecimalSeparator; });
    TStringList list;
    for (const std::string& line : c.Lines) list.Add(line);
    if (c.ToMicrons)
      ppStringsToMMThousandths(&list, c.Units, false, nullptr);
    else
      ppStringsFromMMThousandths(&list, c.Units, false, nullptr);
    // Comparing whole vectors also catches lines that were added, lost or reordered, and covers
    // the empty list.
    std::vector<std::string> result;
    for (Integer i = 0; i < list.GetCount(); ++i) result.push_back(list.Get(i));
    EXPECT_EQ(result, c.Expected);
  }
  // Reached even after a mismatch, since EXPECT_EQ lets the test go on. An ASSERT in the loop
  // would return early and leave a changed separator to later tests.
  SetFormatSettings(saved);
}

TEST_F(UnitsTest, DefaultResolutionsAreTheScreens) {
  ppSetScreenResolutionProvider(nullptr);
  ppSetPrinterResolutionProvider(nullptr);
  // Read at run time, as the real screen's resolution differs between machines.
  const Integer screen = Screen()->PixelsPerInch();
  EXPECT_EQ(ppScreenPixelsPerInch(), screen);
  // Without a printer provider no object counts as a printer.
  EXPECT_EQ(ppUnitPixelsPerInch(utPrinterPixels, true, &printer), screen);
  // With the provider in place this printer gives 600 for an inch. Without it, printer pixels must
  // equal screen pixels horizontally too, after the vertical check above.
  EXPECT_EQ(ppFromMMThousandths(25400, utPrinterPixels, false, &printer),
            ppFromMMThousandths(25400, utScreenPixels, false, nullptr));
}

}  // namespace
