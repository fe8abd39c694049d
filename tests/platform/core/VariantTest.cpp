/*
 * Exercises Variant from construction through conversion to comparison, mostly with tables of
 * cases walked by one loop per test. A case holds a source value and what it must turn into, and
 * SCOPED_TRACE labels it so that a failure in the shared loop body can be traced to its row.
 * Conversions go through both the As... accessors and VarAsType. Where a conversion must fail,
 * Raised turns the exception into text, so that its class and message are compared together. The
 * tests share constants and helpers but no changing state, so they can run in any order.
 */
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

namespace {

// NaN is unequal even to itself, so tests check it with std::isnan or by the expected
// relationship, not with EXPECT_EQ on the value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The argument counts ten-thousandths: Curr(15000) is 1.5 and Curr(12345) is 1.2345.
Currency Curr(Int64 scaled) { return Currency::FromScaled(scaled); }

// Runs `f` and describes what it raised as "ClassName: Message", or "" when
// it raised nothing.
template <class F>
std::string Raised(F f) {
  // An exception not derived from Exception passes through and is left to the test framework to
  // report.
  try {
    f();
  } catch (const Exception& e) {
    // Catching by reference keeps the derived object, so the text starts with the class really
    // raised, such as EConvertError.
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "";
}

TEST(VariantTest, ConstructionGivesTypeCodeNameAndKind) {
  struct Case {
    Variant v;
    TVarType type;
    const char* name;
    const char* kinds;  // o = ordinal, f = float, n = numeric, s = string
  };
  // Several C++ types share a code: uint64_t is held as Int64, long double as Double and a single
  // char as String. A date belongs to none of the four kinds, although it converts to a number in
  // later tests.
  const std::vector<Case> cases = {
      {Variant(), varEmpty, "Empty", ""},
      {Null(), varNull, "Null", ""},
      {Variant(int8_t{-5}), varShortInt, "ShortInt", "on"},
      {Variant(int16_t{-5}), varSmallint, "Smallint", "on"},
      {Variant(int32_t{-5}), varInteger, "Integer", "on"},
      {Variant(int64_t{-5}), varInt64, "Int64", "on"},
      {Variant(uint8_t{5}), varByte, "Byte", "on"},
      {Variant(uint16_t{5}), varWord, "Word", "on"},
      {Variant(uint32_t{5}), varLongWord, "LongWord", "on"},
      {Variant(uint64_t{5}), varInt64, "Int64", "on"},
      {Variant(true), varBoolean, "Boolean", "on"},
      {Variant(1.5f), varSingle, "Single", "fn"},
      {Variant(1.5), varDouble, "Double", "fn"},
      {Variant(1.5L), varDouble, "Double", "fn"},
      {Variant(Curr(15000)), varCurrency, "Currency", "fn"},
      {VarFromDateTime(36526.5), varDate, "Date", ""},
      {Variant("abc"), varString, "String", "s"},
      {Variant(std::string("abc")), varString, "String", "s"},
      {Variant('c'), varString, "String", "s"},
      {VarAsType(Variant("abc"), varOleStr), varOleStr, "OleStr", "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarType(c.v), c.type);
    EXPECT_EQ(VarTypeAsText(VarType(c.v)), c.name);
    std::string kinds;
    // Letters are added in the fixed order o, f, n, s, so the expected strings must keep it: an
    // Integer gives "on" and a Double "fn".
    if (VarIsOrdinal(c.v)) kinds += 'o';
    if (VarIsFloat(c.v)) kinds += 'f';
    if (VarIsNumeric(c.v)) kinds += 'n';
    if (VarIsStr(c.v)) kinds += 's';
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(VarIsNull(c.v), c.type == varNull);
    EXPECT_EQ(VarIsEmpty(c.v), c.type == varEmpty);
    // VarIsClear follows Empty alone; Null is a value of its own and does not count as clear.
    EXPECT_EQ(VarIsClear(c.v), c.type == varEmpty);
  }
  // A code without a name is shown as a dollar sign and four hexadecimal digits.
  EXPECT_EQ(VarTypeAsText(0x0009), "$0009");
  EXPECT_EQ(VarTypeAsText(varUnknown), "Unknown");
  EXPECT_EQ(VarTypeAsText(varStrArg), "StrArg");
}

TEST(VariantTest, ValueSemantics) {
  Variant a("text");
  Variant b = a;
  // Changing a, even to another type, must not reach b, which shows that the copy is independent.
  a = 5;
  EXPECT_EQ(b.AsString(), "text");
  Variant c = std::move(b);
  EXPECT_EQ(c.AsString(), "text");
  EXPECT_TRUE(VarIsEmpty(b));  // NOLINT(bugprone-use-after-move): moved-from is Empty
  EXPECT_EQ(a.AsInteger(), 5);
}

TEST(VariantTest, ConvertsToIntegers) {
  struct Case {
    Variant v;
    Int64 expected;
  };
  // Floats round to the nearest, ties to even; True is -1.
  const std::vector<Case> cases = {
      {Variant(), 0},
      {Variant(true), -1},
      {Variant(false), 0},
      {Variant(uint32_t{4000000000u}), 4000000000},
      {Variant(2.5), 2},
      {Variant(3.5), 4},
      {Variant(-2.5), -2},
      {Variant(2.4999), 2},
      {Variant(-2.6f), -3},
      {VarFromDateTime(36526.75), 36527},
      {Variant(Curr(25000)), 2},
      {Variant(Curr(35000)), 4},
      {Variant(Curr(-25001)), -3},
      {Variant("  42"), 42},
      {Variant("$FF"), 255},
      {Variant("2.5"), 2},
      {Variant("-1e3"), -1000},
      {Variant("9223372036854775807"), std::numeric_limits<Int64>::max()},
  };
  // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, as a float, a Currency or text
  // alike. Curr(-25001) is -2.5001, just past the tie, and gives -3. A date rounds too: 36526.75
  // becomes 36527. The largest Int64 must arrive from text exactly, which a detour through a
  // double would spoil by rounding it to 2^63.
  for (const Case& c : cases) {
    SCOPED_TRACE(VarTypeAsText(VarType(c.v)) + " " + std::to_string(c.expected));
    EXPECT_EQ(c.v.AsInt64(), c.expected);
  }
  // -7.5 lies midway between -8 and -7, and -8 is the even one.
  EXPECT_EQ(Variant(-7.5).AsInteger(), -8);
  // 65535 is the highest Word, so this checks that the upper limit itself is still accepted.
  const Variant w = VarAsType(Variant("65535"), varWord);
  EXPECT_EQ(VarType(w), varWord);
  EXPECT_EQ(w.AsInteger(), 65535);
}

TEST(VariantTest, ConvertsToFloatsCurrencyAndDate) {
  struct Case {
    Variant v;
    double expected;
  };
  // 2^53 is 9007199254740992, and integers up to there have an exact double, so the loop can
  // compare without a tolerance.
  const std::vector<Case> cases = {
      {Variant(), 0},
      {Variant(true), -1},
      {Variant(int64_t{1} << 53), 9007199254740992.0},
      {Variant(Curr(12345)), 1.2345},
      {Variant("1.5"), 1.5},
      {Variant(" -2.5E3 "), -2500},
      {Variant(".5"), 0.5},
      {VarFromDateTime(36526.25), 36526.25},
  };
  for (const Case& c : cases) {
    // AsString raises on Null, so a Null row cannot be added to this table without changing the
    // trace.
    SCOPED_TRACE(c.v.AsString());
    EXPECT_EQ(c.v.AsDouble(), c.expected);
  }
  // Extended keeps the precision a double would lose.
  EXPECT_EQ(Variant("0.1").AsExtended(), 0.1L);
  // 1.2345 has no exact binary form, so the scaled value must be divided in extended precision; a
  // result rounded to double first would differ where long double is wider.
  EXPECT_EQ(Variant(Curr(12345)).AsExtended(), 1.2345L);
  EXPECT_EQ(Variant("0.1").AsSingle(), 0.1f);
  // Currency keeps four decimals, so 1.23456 is rounded to 1.2346, which is 12346 when scaled.
  EXPECT_EQ(Variant(1.23456).AsCurrency(), Curr(12346));
  EXPECT_EQ(Variant(-3).AsCurrency(), Curr(-30000));
  EXPECT_EQ(Variant(true).AsCurrency(), Curr(-10000));
  EXPECT_EQ(Variant("12.5").AsCurrency(), Curr(125000));
  EXPECT_TRUE(std::isnan(Variant(kNaN).AsDouble()));

  // The date is the whole part and the time the fraction. The milliseconds are zero, so the trip
  // through text below can give back exactly the same value.
  const TDateTime d = EncodeDate(2000, 1, 2) + EncodeTime(13, 4, 5, 0);
  EXPECT_EQ(Variant(DateTimeToStr(d)).AsDateTime(), d);
  EXPECT_EQ(Variant(2.5).AsDateTime(), 2.5);
  // A plain number becomes a date by being taken as a count of days.
  const Variant asDate = VarAsType(Variant(36526), varDate);
  EXPECT_EQ(VarType(asDate), varDate);
  EXPECT_EQ(asDate.AsDouble(), 36526.0);
}

TEST(VariantTest, ConvertsToBooleanAndString) {
  struct Case {
    Variant v;
    bool boolean;
    std::string text;
  };
  // Text is true or false when it spells either word in any letter case, or when it is a number,
  // with nonzero as true: "-0.5" gives true. Doubles are written with up to 15 significant digits,
  // so a third shows 15 threes. Currency drops trailing zeros, so 12.5000 reads "12.5".
  const std::vector<Case> cases = {
      {Variant(), false, ""},
      {Variant(true), true, "True"},
      {Variant(false), false, "False"},
      {Variant(0), false, "0"},
      {Variant(int64_t{-9000000000}), true, "-9000000000"},
      {Variant(0.1), true, "0.1"},
      {Variant(1.0 / 3), true, "0.333333333333333"},
      {Variant(1e20), true, "1E20"},
      {Variant(Curr(125000)), true, "12.5"},
      {Variant(Curr(0)), false, "0"},
      {Variant("tRUe"), true, "tRUe"},
      {Variant("FALSE"), false, "FALSE"},
      {Variant("0"), false, "0"},
      {Variant("-0.5"), true, "-0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.v.AsBoolean(), c.boolean);
    EXPECT_EQ(c.v.AsString(), c.text);
    EXPECT_EQ(VarToStr(c.v), c.text);
  }
  const TDateTime d = EncodeDate(2000, 1, 2) + EncodeTime(13, 4, 5, 0);
  // The expected text comes from DateTimeToStr rather than a literal, so the check holds whatever
  // date format is in force.
  EXPECT_EQ(VarFromDateTime(d).AsString(), DateTimeToStr(d));
  // VarToStr turns Null into empty text, whereas converting Null with VarAsType to varString
  // raises.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarType(VarAsType(Variant(7), varString)), varString);
}

TEST(VariantTest, EmptyAndNullChangeType) {
  EXPECT_TRUE(VarIsNull(VarAsType(Variant(5), varNull)));
  // Null may become Empty, although it raises when converted to a type that needs a value, such as
  // Integer or String.
  EXPECT_TRUE(VarIsEmpty(VarAsType(Null(), varEmpty)));
  EXPECT_TRUE(VarIsNull(VarAsType(Null(), varNull)));
  // Empty counts as zero when a number is asked for, and the result really has the new type.
  const Variant zero = VarAsType(Variant(), varInteger);
  EXPECT_EQ(VarType(zero), varInteger);
  EXPECT_EQ(zero.AsInteger(), 0);
}

TEST(VariantTest, FailedConversionsRaise) {
  struct Case {
    Variant v;
    TVarType to;
    const char* raised;
  };
  // A value that is readable but out of range raises EVariantError with both type names; text that
  // cannot be read raises EConvertError quoting it. So "300" to Byte is an overflow, while "12abc"
  // is a conversion error. Range is judged after rounding: 32767.5 rounds to 32768, one above the
  // highest Smallint. True fails for Byte because it is -1, and the largest Int64 fails for
  // Currency because scaling multiplies it by 10000.
  const std::vector<Case> cases = {
      {Variant(1e20), varInteger,
       "EVariantError: Overflow while converting variant of type (Double) into type (Integer)"},
      {Variant(300), varByte,
       "EVariantError: Overflow while converting variant of type (Integer) into type (Byte)"},
      {Variant(-1), varLongWord,
       "EVariantError: Overflow while converting variant of type (Integer) into type (LongWord)"},
      {Variant(true), varByte,
       "EVariantError: Overflow while converting variant of type (Boolean) into type (Byte)"},
      {Variant(kNaN), varInt64,
       "EVariantError: Overflow while converting variant of type (Double) into type (Int64)"},
      {Variant(-kInf), varSmallint,
       "EVariantError: Overflow while converting variant of type (Double) into type (Smallint)"},
      {Variant(9.3e18), varInt64,
       "EVariantError: Overflow while converting variant of type (Double) into type (Int64)"},
      {Variant(32767.5), varSmallint,
       "EVariantError: Overflow while converting variant of type (Double) into type (Smallint)"},
      {Variant(1e39), varSingle,
       "EVariantError: Overflow while converting variant of type (Double) into type (Single)"},
      {Variant(Curr(std::numeric_limits<Int64>::max())), varInteger,
       "EVariantError: Overflow while converting variant of type (Currency) into type (Integer)"},
      {Variant(std::numeric_limits<Int64>::max()), varCurrency,
       "EVariantError: Overflow while converting variant of type (Int64) into type (Currency)"},
      {Variant(1e300), varCurrency,
       "EVariantError: Overflow while converting variant of type (Double) into type (Currency)"},
      {Variant("300"), varByte,
       "EVariantError: Overflow while converting variant of type (String) into type (Byte)"},
      {Variant("1e30"), varInt64,
       "EVariantError: Overflow while converting variant of type (String) into type (Int64)"},
      {Variant("1e400"), varDouble,
       "EVariantError: Overflow while converting variant of type (String) into type (Double)"},
      {Null(), varInteger,
       "EVariantError: Could not convert variant of type (Null) into type (Integer)"},
      {Null(), varString,
       "EVariantError: Could not convert variant of type (Null) into type (String)"},
      {Null(), varBoolean,
       "EVariantError: Could not convert variant of type (Null) into type (Boolean)"},
      {Null(), varCurrency,
       "EVariantError: Could not convert variant of type (Null) into type (Currency)"},
      {Null(), varDate,
       "EVariantError: Could not convert variant of type (Null) into type (Date)"},
      {Variant("abc"), varInteger, "EConvertError: 'abc' is not a valid integer value"},
      {Variant(""), varInt64, "EConvertError: '' is not a valid integer value"},
      {Variant("12abc"), varDouble, "EConvertError: '12abc' is not a valid floating point value"},
      {Variant("1,5"), varCurrency, "EConvertError: '1,5' is not a valid floating point value"},
      {Variant("maybe"), varBoolean, "EConvertError: 'maybe' is not a valid floating point value"},
      {Variant("x"), varDate, "EConvertError: 'x' is not a valid date and time"},
      {Variant(1), 0x0009, "EVariantError: Invalid variant type conversion"},
      {Variant(1), varUnknown, "EVariantError: Invalid variant type conversion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    // The converted value is dropped because only the raise matters; if nothing is raised, the
    // text is empty and the row fails.
    EXPECT_EQ(Raised([&] { VarAsType(c.v, c.to); }), c.raised);
  }
  // The accessors raise as VarAsType does.
  EXPECT_EQ(Raised([] { Null().AsDouble(); }),
            "EVariantError: Could not convert variant of type (Null) into type (Double)");
  // 3e9 would fit an Int64 but is above 2147483647, the highest Integer.
  EXPECT_EQ(Raised([] { Variant(3e9).AsInteger(); }),
            "EVariantError: Overflow while converting variant of type (Double) into type (Integer)");
  // Here the constructor itself raises, since 2^64 - 1 does not fit the Int64 that holds a
  // uint64_t. The message still names the source as UInt64.
  EXPECT_EQ(Raised([] { Variant(std::numeric_limits<uint64_t>::max()); }),
            "EVariantError: Overflow while converting variant of type (UInt64) into type (Int64)");
  // Where long double has the wider range, 1e400 is finite there but far above the largest double,
  // about 1.8e308. It is refused with EOverflow, not EVariantError.
  EXPECT_EQ(Raised([] { Variant(1e400L); }), "EOverflow: Floating point overflow");
}

TEST(VariantTest, ComparesAcrossKinds) {
  struct Case {
    Variant a, b;
    TVariantRelationship expected;
  };
  // Empty acts as zero or as empty text, depending on the other side, so it is greater than -1.
  // True is -1, which puts it below False and below "0". Text against a number compares by value:
  // "10" is above 9, though as text it would sort below. Curr(25000) must not be rounded to 2
  // before it meets 2, and the two largest Int64 values must not meet as doubles, where they would
  // be equal.
  const std::vector<Case> cases = {
      {Null(), Null(), vrEqual},
      {Null(), Variant(0), vrNotEqual},
      {Null(), Variant(), vrNotEqual},
      {Null(), Variant(""), vrNotEqual},
      {Variant(), Variant(), vrEqual},
      {Variant(), Variant(0), vrEqual},
      {Variant(), Variant(0.0), vrEqual},
      {Variant(), Variant(""), vrEqual},
      {Variant(), Variant("a"), vrLessThan},
      {Variant(), Variant(-1), vrGreaterThan},
      {Variant(), Variant(false), vrEqual},
      {Variant(1), Variant(1.0), vrEqual},
      {Variant(uint8_t{255}), Variant(int64_t{256}), vrLessThan},
      {Variant(std::numeric_limits<Int64>::max()), Variant(std::numeric_limits<Int64>::max() - 1),
       vrGreaterThan},
      {Variant(Curr(11000)), Variant(1.1), vrEqual},
      {Variant(Curr(25000)), Variant(2), vrGreaterThan},
      {Variant(Curr(20000)), Variant(int16_t{2}), vrEqual},
      {Variant(true), Variant(-1), vrEqual},
      {Variant(true), Variant(false), vrLessThan},
      {VarFromDateTime(2.5), Variant(2.5), vrEqual},
      {Variant(kNaN), Variant(kNaN), vrNotEqual},
      {Variant(kNaN), Variant(1), vrNotEqual},
      {Variant("abc"), Variant("abd"), vrLessThan},
      {Variant("abc"), Variant("ABC"), vrGreaterThan},
      {Variant("abc"), VarAsType(Variant("abc"), varOleStr), vrEqual},
      {Variant("10"), Variant(9), vrGreaterThan},
      {Variant("1.5"), Variant(1.5), vrEqual},
      {Variant("1.1"), Variant(1.1), vrEqual},
      {Variant("1.1"), Variant(1.1f), vrEqual},
      {Variant("1.1"), Variant(Curr(11000)), vrEqual},
      {Variant("9223372036854775807"), Variant(std::numeric_limits<Int64>::max()), vrEqual},
      {Variant("true"), Variant(true), vrEqual},
      {Variant("0"), Variant(true), vrGreaterThan},
      {Variant("1/2/2000"), VarFromDateTime(36527), vrEqual},
  };
  for (const Case& c : cases) {
    // VarToStr is used because it accepts Null. The type names are needed since Null, Empty and ""
    // all print as nothing.
    SCOPED_TRACE(VarToStr(c.a) + " (" + VarTypeAsText(VarType(c.a)) + ") vs " + VarToStr(c.b) +
                 " (" + VarTypeAsText(VarType(c.b)) + ")");
    const TVariantRelationship r = c.expected;
    EXPECT_EQ(VarCompareValue(c.a, c.b), r);
    // Swapping the sides swaps less and greater, while equal and not equal stay as they are.
    const TVariantRelationship mirrored =
        r == vrLessThan ? vrGreaterThan : (r == vrGreaterThan ? vrLessThan : r);
    EXPECT_EQ(VarCompareValue(c.b, c.a), mirrored);
    // Null has no order, so the four ordering operators are false when either side is Null, even
    // for two Nulls, which are equal. NaN needs no such exception, because its relationship is
    // already vrNotEqual.
    const bool ordered = !VarIsNull(c.a) && !VarIsNull(c.b);
    EXPECT_EQ(c.a == c.b, r == vrEqual);
    EXPECT_EQ(c.a != c.b, r != vrEqual);
    EXPECT_EQ(c.a < c.b, ordered && r == vrLessThan);
    EXPECT_EQ(c.a <= c.b, ordered && (r == vrLessThan || r == vrEqual));
    EXPECT_EQ(c.a > c.b, ordered && r == vrGreaterThan);
    EXPECT_EQ(c.a >= c.b, ordered && (r == vrGreaterThan || r == vrEqual));
  }
  EXPECT_FALSE(Null() <= Null());
  EXPECT_TRUE(Variant(5) == 5);
  // A plain number may also stand on the left of a Variant.
  EXPECT_TRUE(3 < Variant(3.5));
}

TEST(VariantTest, ComparingANonNumericTextWithANumberRaises) {
  // Even == raises here instead of answering false, because the text must first be read as a
  // number. The cast to void discards the unused result.
  EXPECT_EQ(Raised([] { (void)(Variant("abc") == Variant(1)); }),
            "EConvertError: 'abc' is not a valid floating point value");
  // Empty text is not taken as zero, unlike an Empty variant, so it raises as well.
  EXPECT_EQ(Raised([] { (void)(Variant(1.5) < Variant("")); }),
            "EConvertError: '' is not a valid floating point value");
}

}  // namespace
