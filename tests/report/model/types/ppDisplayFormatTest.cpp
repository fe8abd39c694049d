// Display formats: the built-in format lists, formatting of every data type
// (with and without a format), conversion errors, and ppFormatValue through
// the installed routine.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "report/model/types/ppDisplayFormat.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"

namespace {

// Every test formats with the English settings, changed as it needs.
struct DisplayFormat : ::testing::Test {
  // The current settings are copied before the English ones replace them. In the other order saved
  // would hold the English settings, and TearDown would leave them in force for later tests.
  void SetUp() override {
    saved = *FormatSettings();
    SetFormatSettings(TFormatSettings::English());
  }
  // GoogleTest runs this even after a failed assertion, so what a test changes through
  // ChangeFormatSettings does not reach the next test.
  void TearDown() override { SetFormatSettings(saved); }
  TFormatSettings saved;
};

// Joins the listed entries, one per line. The entry planted first must disappear: if
// GetDisplayFormats only appended, each result would begin with "left over", and the types without
// built-in formats would not give "".
std::string Lines(TppDataType aType) {
  TStringList list;
  list.Add("left over");
  TppDisplayFormat::GetDisplayFormats(aType, &list);
  std::string s;
  for (Integer i = 0; i < list.GetCount(); ++i) s += list.Get(i) + "\n";
  return s;
}

// Each line is a sample, the byte 1 and the format it shows. Some literals are split after \x01
// because a hex escape takes in all hex digits that follow: "\x01d" would become the single
// character 0x1D.
const char* const kDateLines =
    "3/4/95\x01m/d/yy\n"
    "03/04/95\x01mm/dd/yy\n"
    "03/04/1995\x01mm/dd/yyyy\n"
    "4-Mar-95 \x01" "d-mmm-yy\n"
    "04-Mar-95 \x01" "dd-mmm-yy\n"
    "March 4, 1995\x01mmmm d, yyyy\n"
    "3/4\x01m/d\n"
    "Mar-95\x01mmm-yy\n"
    "March-95\x01mmmm-yy\n";

TEST_F(DisplayFormat, ListsTheBuiltInFormatsByteForByte) {
  // The sample is the text for True, so the formats that only name a False text, such as ";Not
  // OK", have nothing before the byte 1.
  EXPECT_EQ(Lines(dtBoolean),
            "Yes\x01Yes;No\n"
            "Y\x01Y;N\n"
            "True\x01True;False\n"
            "T\x01T;F\n"
            "OK\x01OK;\n"
            "Done\x01" "Done;\n"
            "\x01;Not OK\n"
            "\x01;Not Done\n");
  EXPECT_EQ(Lines(dtDate), kDateLines);
  EXPECT_EQ(Lines(dtTime),
            "1:30 PM\x01h:nn AM/PM\n"
            "13:30\x01h:nn\n"
            "1:30:55 PM\x01h:nn:ss AM/PM\n"
            "13:30:55\x01h:nn:ss\n");
  // Two combined formats come first, then the whole date list in its own order. The comparison is
  // of one joined string, so a changed order fails as well.
  std::string dateTimeLines =
      "3/4/95 1:30:55 PM\x01m/d/yy h:nn:ss AM/PM\n"
      "3/4/95 13:30:55\x01m/d/yy h:nn:ss\n";
  dateTimeLines += kDateLines;
  EXPECT_EQ(Lines(dtDateTime), dateTimeLines);
  // The samples show -1234.4, so that the negative section can be seen: "#,0.00;(#,0.00)" gives
  // "(1,234.40)". The percent sign is plain text here and does not multiply by 100.
  const std::string numberLines =
      "-1,234\x01#,0;-#,0\n"
      "-1,234.40\x01#,0.00;-#,0.00\n"
      "(1,234.40)\x01#,0.00;(#,0.00)\n"
      "($1,234.40)\x01$#,0.00;($#,0.00)\n"
      "-$1,234.40\x01$#,0.00;-$#,0.00\n"
      "-$1,234\x01$#,0;-$#,0\n"
      "($1,234)\x01$#,0;($#,0)\n"
      "-1234.4 %\x01" "0 %\n"
      "-1234.40 %\x01" "0.00 %\n";
  for (TppDataType t : {dtInteger, dtSingle, dtDouble, dtExtended, dtCurrency, dtLongint, dtLargeInt})
    EXPECT_EQ(Lines(t), numberLines) << t;
  // These are edit masks of three fields: the mask, 0 for literals that are not part of the value,
  // and the character that stands for a blank, here a space.
  EXPECT_EQ(Lines(dtString),
            "Phone\x01!\\(999\\)\\ 000\\-0000;0; \n"
            "Extension\x01!99999;0; \n"
            "Social Security\x01" "000\\-00\\-0000;0; \n"
            "Short Zip Code\x01" "00000;0; \n"
            "Long Zip Code\x01" "00000\\-9999;0; \n"
            "Date\x01!99/99/00;0; \n"
            "Long Time\x01!90:00:00\\ >LL;0; \n"
            "Short Time\x01!90:00;0; \n");
  // The list must come back empty for these types, not merely untouched, since Lines puts an entry
  // in it beforehand.
  for (TppDataType t : {dtChar, dtMemo, dtBLOB, dtGraphic, dtGUID, dtNotKnown}) EXPECT_EQ(Lines(t), "") << t;
  TppDisplayFormat::GetDisplayFormats(dtBoolean, nullptr);  // no list: nothing happens
}

TEST_F(DisplayFormat, FormatsEveryDataType) {
  // A TDateTime counts days, with the time as a fraction of a day, so date + time in the table is
  // the moment that has both.
  const TDateTime date = EncodeDate(1995, 3, 4);
  const TDateTime time = EncodeTime(13, 30, 55, 0);
  struct Case {
    TppDataType type;
    const char* format;
    Variant value;
    const char* expected;
  } cases[] = {
      // Boolean: "true text;false text".
      {dtBoolean, "Yes;No", Variant(true), "Yes"},
      {dtBoolean, "Yes;No", Variant(false), "No"},
      {dtBoolean, ";Not OK", Variant(true), ""},
      {dtBoolean, ";Not OK", Variant(false), "Not OK"},
      {dtBoolean, "OK;", Variant(true), "OK"},
      {dtBoolean, "OK;", Variant(false), ""},
      {dtBoolean, "Done", Variant(true), "Done"},
      {dtBoolean, "Done", Variant(false), ""},
      {dtBoolean, "", Variant(true), "True"},
      {dtBoolean, "Yes;No", Variant(1), "1"},         // not a Boolean value: its text
      {dtBoolean, "Yes;No", Variant("maybe"), "maybe"},
      // Dates and times; empty formats: short date, long time, "c".
      {dtDate, "", VarFromDateTime(date), "3/4/1995"},
      {dtDate, "mm/dd/yy", VarFromDateTime(date), "03/04/95"},
      {dtDate, "d-mmm-yy", VarFromDateTime(date), "4-Mar-95"},
      {dtDate, "mmmm d, yyyy", VarFromDateTime(date), "March 4, 1995"},
      {dtTime, "", VarFromDateTime(time), "1:30:55 PM"},
      {dtTime, "h:nn", VarFromDateTime(time), "13:30"},
      {dtDateTime, "", VarFromDateTime(date + time), "3/4/1995 1:30:55 PM"},
      {dtDateTime, "m/d/yy h:nn:ss", VarFromDateTime(date + time), "3/4/95 13:30:55"},
      {dtDate, "", Variant("3/4/1995"), "3/4/1995"},  // a text that reads as a date
      // Numbers with "$": currency format, decimals from the positive section.
      {dtCurrency, "$#,0.00;($#,0.00)", Variant(Currency::FromExtended(1234.4L)), "$1,234.40"},
      {dtCurrency, "$#,0.00;($#,0.00)", Variant(Currency::FromExtended(-1234.4L)), "($1,234.40)"},
      {dtDouble, "$#,0;($#,0.000)", Variant(1234.4), "$1,234"},
      {dtInteger, "$#,0.000", Variant(5), "$5.000"},
      {dtSingle, "$0.0;-$0.0", Variant(2.5f), "$2.5"},
      // Other formats: pattern formatting.
      {dtInteger, "#,0;-#,0", Variant(-1234), "-1,234"},
      {dtDouble, "#,0.00;(#,0.00)", Variant(-1234.4), "(1,234.40)"},
      {dtExtended, "0.00 %", Variant(-1234.4), "-1234.40 %"},
      {dtLongint, "000", Variant(7), "007"},
      {dtLargeInt, "#,0", Variant(123456789012LL), "123,456,789,012"},
      {dtCurrency, "#,0.00", Variant(Currency::FromExtended(1234.4L)), "1,234.40"},
      // No format: general with 15 digits; currency with the currency decimals.
      {dtDouble, "", Variant(1234.4), "1234.4"},
      {dtDouble, "", Variant(1.0 / 3.0), "0.333333333333333"},
      {dtInteger, "", Variant(42), "42"},
      {dtLargeInt, "", Variant(123456789012LL), "123456789012"},
      {dtCurrency, "", Variant(Currency::FromExtended(1234.4L)), "$1,234.40"},
      {dtInteger, "", Variant("17"), "17"},
      // Texts, through the format as an edit mask.
      {dtString, "", Variant("abc"), "abc"},
      {dtString, "!\\(999\\)\\ 000\\-0000;0; ", Variant("5551234567"), "(555) 123-4567"},
      {dtString, "!\\(999\\)\\ 000\\-0000;0; ", Variant("1234567"), "(   ) 123-4567"},
      {dtMemo, "00000\\-9999;0; ", Variant("12345"), "12345-    "},
      {dtChar, ">L;0", Variant("x"), "X"},
      {dtGUID, "", Variant("{0}"), "{0}"},
      {dtString, "", Variant(12), "12"},
      // Types without a text.
      {dtBLOB, "", Variant("x"), ""},
      {dtGraphic, "x", Variant("x"), ""},
      {dtNotKnown, "", Variant(1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.type));
    // A leading "!" in a mask fills it from the right: "1234567" takes the last seven positions
    // and leaves the area code blank, "(   ) 123-4567". Without it the text fills from the left,
    // so "12345" leaves the four optional digits blank, "12345-    ".
    EXPECT_EQ(TppDisplayFormat::FormatValue(c.format, c.type, c.value), c.expected);
  }
}

TEST_F(DisplayFormat, NullIsEmptyForEveryType) {
  // Walks the enumeration by number, so a type declared before dtString or after dtNotKnown would
  // not be covered. The "Yes;No" format shows that Null does not count as False, which would give
  // "No".
  for (int t = dtString; t <= dtNotKnown; ++t) {
    EXPECT_EQ(TppDisplayFormat::FormatValue("", static_cast<TppDataType>(t), Null()), "") << t;
    EXPECT_EQ(TppDisplayFormat::FormatValue("Yes;No", static_cast<TppDataType>(t), Null()), "") << t;
  }
}

TEST_F(DisplayFormat, CurrencyFollowsTheFormatSettings) {
  // Each setting differs from the English one, so a value taken from elsewhere would show.
  // Currency format 3 puts the symbol after the number with a space between.
  ChangeFormatSettings([](TFormatSettings& fs) {
    fs.CurrencyString = "EUR";
    fs.CurrencyFormat = 3;
    fs.CurrencyDecimals = 3;
    fs.ThousandSeparator = ".";
    fs.DecimalSeparator = ",";
  });
  const Variant value(Currency::FromExtended(1234.4L));
  // "$" only asks for the currency format; the symbol is the settings' own.
  EXPECT_EQ(TppDisplayFormat::FormatValue("$#,0.00;($#,0.00)", dtCurrency, value), "1.234,40 EUR");
  // With no format the three decimals come from CurrencyDecimals, while the format above asked for
  // two and got "1.234,40 EUR".
  EXPECT_EQ(TppDisplayFormat::FormatValue("", dtCurrency, value), "1.234,400 EUR");
  EXPECT_EQ(TppDisplayFormat::FormatValue("", dtDouble, Variant(1234.5)), "1234,5");
}

// A text the edit mask has no room for, or with a character its position
// does not take, shows unmasked instead of stopping the report.
TEST_F(DisplayFormat, TextsThatDoNotFitTheEditMaskShowAsTheyAre) {
  // The rows miss their masks in different ways: six digits for five places, a text with its own
  // punctuation and too many characters, and a letter or a digit where the mask takes the other
  // kind.
  struct Case {
    TppDataType type;
    const char* format;
    const char* value;
  } cases[] = {
      {dtString, "00000;0; ", "123456"},
      {dtString, "!\\(999\\)\\ 000\\-0000;0; ", "555-123-4567 ext. 89"},
      {dtMemo, "00000\\-9999;0; ", "1234a"},
      {dtChar, ">L;0", "7"},
      {dtGUID, "LL;0", "a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + c.value);
    EXPECT_EQ(TppDisplayFormat::FormatValue(c.format, c.type, Variant(c.value)), c.value);
  }
}

TEST_F(DisplayFormat, ValuesThatDoNotConvertRaiseConversionErrors) {
  // The message speaks of a floating point value even for dtInteger, as numbers of each type
  // tested here are read the same way.
  EXPECT_EQ(MessageOf<EConvertError>([] { TppDisplayFormat::FormatValue("#,0", dtInteger, Variant("abc")); }),
            "'abc' is not a valid floating point value");
  EXPECT_EQ(MessageOf<EConvertError>([] { TppDisplayFormat::FormatValue("", dtDouble, Variant("1..2")); }),
            "'1..2' is not a valid floating point value");
  EXPECT_THROW(TppDisplayFormat::FormatValue("", dtDate, Variant("soon")), EConvertError);
  // The backslash has no character after it to make literal, so the mask itself is invalid. That
  // raises, unlike a text that merely does not fit a valid mask.
  EXPECT_EQ(MessageOf<EConvertError>([] { TppDisplayFormat::FormatValue("00\\", dtString, Variant("12")); }),
            "Invalid edit mask '00\\'");
}

TEST_F(DisplayFormat, ppFormatValueFormatsThroughTheDisplayFormats) {
  // The arguments stand in the same order as for FormatValue, and a conversion error passes
  // through ppFormatValue to the caller.
  EXPECT_EQ(ppFormatValue("Yes;No", dtBoolean, Variant(false)), "No");
  EXPECT_EQ(ppFormatValue("#,0.00", dtDouble, Variant(1234.5)), "1,234.50");
  EXPECT_THROW(ppFormatValue("", dtInteger, Variant("x")), EConvertError);

}

}  // namespace
