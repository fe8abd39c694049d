/*
 * Checks the text helpers with tables of inputs and expected results, one test to each group of
 * functions. The comparison, case and prefix helpers in the first test touch ASCII letters alone
 * and work byte by byte, whereas the Ansi pair also changes the letters of UTF-8 text. The
 * remaining tests cover digits, trimming and identifiers, with cases placed on the borders of the
 * accepted ranges and on empty input. The tests share no state, so they can run in any order.
 */
#include "platform/core/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reduces a comparison result to -1, 0 or 1, because the tests rely on the sign of CompareText and
// not on its size.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(TextUtils, CaseFoldsAsciiLettersOnly) {
  using namespace std::string_literals;
  // Strings rather than C strings, so that the cases with an embedded zero keep the bytes after
  // it: "a\0b" and "a\0c" must differ at the third byte. With "_x" and "Ax", the A folds to 0x61,
  // above 0x5F for the underscore, which gives -1; folding to upper case would give 0x41 and turn
  // the order round.
  struct Case {
    std::string a;
    std::string b;
    int order;  // of CompareText(a, b)
  } cases[] = {
      {"ppLabel", "PPLABEL", 0},
      {"", "", 0},
      {"abc", "abd", -1},
      {"ABC", "abd", -1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      // Letters fold to lower case, so "_" (between the cases) sorts before them.
      {"_x", "Ax", -1},
      {"[", "a", -1},
      {"@", "a", -1},
      // Other bytes compare as they are, unsigned; UTF-8 letters do not fold.
      {"\xC3\xA4", "\xC3\x84", 1},
      {"\xC3\xA4", "z", 1},
      {"a\0b"s, "A\0B"s, 0},
      {"a\0b"s, "a\0c"s, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " ~ " + c.b);
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.order);
    // Swapping the arguments must flip the sign, otherwise a sort built on the comparison would
    // have no consistent order.
    EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.order);
    EXPECT_EQ(SameText(c.a, c.b), c.order == 0);
  }
  // The two bytes of the last letter stay as they are, since these functions change ASCII letters
  // and nothing else.
  EXPECT_EQ(UpperCase("Form1.caption_\xC3\xA4"), "FORM1.CAPTION_\xC3\xA4");
  EXPECT_EQ(LowerCase("BMP.Ico_\xC3\x84"), "bmp.ico_\xC3\x84");
  // The prefix comes first and the text second; a prefix longer than the text does not match.
  EXPECT_TRUE(StartsText("ppLa", "PPLABEL1"));
  EXPECT_TRUE(StartsText("", "x"));
  EXPECT_FALSE(StartsText("ppLabel1", "ppLabel"));
  EXPECT_FALSE(StartsText("ppLb", "ppLabel"));
}

// Case-insensitive string lists sort in the order of CompareText.
TEST(TextUtils, AnsiCaseChangesEveryLetter) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  // Upper case can lengthen the text by a character: the sharp s becomes "SS", while lower case
  // keeps it. Lowering an uppered string therefore need not give back the original.
  const Case cases[] = {
      {"\xC4\x8D" "a\xC5\xA1" "a 12", "\xC4\x8C" "A\xC5\xA0" "A 12", "\xC4\x8D" "a\xC5\xA1" "a 12"},  // čaša
      {"Stra\xC3\x9F" "e", "STRASSE", "stra\xC3\x9F" "e"},
      {"", "", ""},
      {"a\xFF" "b", "a\xFF" "b", "a\xFF" "b"},  // not UTF-8: kept as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
    EXPECT_EQ(AnsiLowerCase(c.text), c.lower) << c.text;
  }
}

TEST(TextUtils, DigitsAndHexDigits) {
  struct Case {
    char c;
    bool digit;
    int hex;
  };
  // The characters just outside the ranges are here: '/' and ':' around the digits, '@' before
  // 'A', and 'G' and 'g' after the hex letters. 0xB2 is a superscript two in Latin-1 and negative
  // where char is signed, so it must neither count as a digit nor upset a range check.
  const Case cases[] = {{'0', true, 0},    {'9', true, 9},    {'a', false, 10}, {'f', false, 15},
                        {'A', false, 10},  {'F', false, 15},  {'g', false, -1}, {'G', false, -1},
                        {'/', false, -1},  {':', false, -1},  {'@', false, -1}, {' ', false, -1},
                        {'\0', false, -1}, {'\xB2', false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(IsDigit(c.c), c.digit);
    EXPECT_EQ(HexValue(c.c), c.hex);
  }
  struct Text {
    const char* text;
    bool digits;
  };
  // An empty text has no digits and gives false, and a sign or a blank is enough to fail. D9 A3 is
  // an Arabic digit three, which does not count.
  const Text texts[] = {{"0123456789", true}, {"7", true},  {"", false},
                        {" 12", false},       {"12a", false}, {"-3", false}, {"\xD9\xA3", false}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(AllDigits(t.text), t.digits);
  }
}

TEST(TextUtils, TrimmedCutsOnlyTheBlanksAsked) {
  struct Case {
    std::string text;
    std::string blanks;
    std::string trimmed;
  };
  const Case cases[] = {
      {" \t a b \t ", " \t", "a b"},
      {"\ta\r\n", " \t", "a\r\n"},    // spaces and tabs by default: line ends stay
      {"\t a \r", " \t\r", "a"},
      {"\t a \t", " ", "\t a \t"},     // spaces only
      {"  Times New Roman  ", " ", "Times New Roman"},
      {" \t ", " \t", ""},
      {"", " \t", ""},
      {"a", " \t", "a"},
      {" \xC2\xA0x\xC2\xA0 ", " \t", "\xC2\xA0x\xC2\xA0"},  // no-break spaces are not blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Trimmed(c.text, c.blanks), c.trimmed);
  }
  // Without a second argument, spaces and tabs are cut at both ends; the blank inside stays.
  EXPECT_EQ(Trimmed(" \tx y\t "), "x y");
}

TEST(TextUtils, IdentifiersAndDottedNames) {
  struct Case {
    const char* ident;
    bool plain;
    bool dotted;
  } cases[] = {
      {"Label1", true, true},   {"_x9", true, true},      {"a", true, true},
      {"", false, false},       {"1abc", false, false},   {"a-b", false, false},
      {"a b", false, false},    {"Font.Name", false, true}, {"a.b.c", false, true},
      {".a", false, false},     {"a.", false, false},     {"a..b", false, false},
      {"a.1b", false, false},   {"\xC3\xA4", false, false}, {"a\xC3\xA4", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    EXPECT_EQ(IsValidIdent(c.ident), c.plain);
    // With the flag set, dots may join parts, but each part must be a valid identifier by itself:
    // "a..b" has an empty part and "a.1b" has one that starts with a digit.
    EXPECT_EQ(IsValidIdent(c.ident, true), c.dotted);
  }
  EXPECT_TRUE(IsIdentStart('_'));
  EXPECT_FALSE(IsIdentStart('5'));
  EXPECT_TRUE(IsIdentChar('5'));
  EXPECT_FALSE(IsIdentChar('.'));
}

}  // namespace
