// The 1D symbologies' module strings: check digits and the data the encoders
// leave, the pattern tables by their own rules, Code 128's automatic choice
// of code sets and its errors, the symbols compared module for module with
// an independent encoder (zint), and the bounds of a build.
#include "report/barcode/ppBarCodeEncoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/barcode/ppBarCodeTexts.h"
#include "tests/report/barcode/BarCodeTestSupport.h"

namespace {

namespace c128 = TppCode128Char;

// BarWidth 254 is 0.01 inch: at 100 pixels per inch a narrow module is one
// pixel and, at ratio 3, a wide one three.
constexpr Integer kOneModuleWidth = 254;
// BarWidth counts in 1/25400 inch, so 254 * 100 / 25400 gives exactly one pixel. Changing one of
// the two constants alone breaks the module counts and zint comparisons below.
constexpr Integer kOneModuleResolution = 100;

// Only these five fields are set here. AutoEncode and AddOnCode keep their defaults, so a Code 128
// symbol made here must carry its own start byte until a test turns AutoEncode on; without one the
// build refuses it.
TppBarCodeSymbol Symbol(TppBarCodeType aType, const std::string& aData, bool aCalcCheckDigit = true,
                        Single aRatio = 3) {
  TppBarCodeSymbol s;
  s.BarCodeType = aType;
  s.Data = aData;
  s.CalcCheckDigit = aCalcCheckDigit;
  s.BarWidth = kOneModuleWidth;
  s.WideBarRatio = aRatio;
  return s;
}

// The symbol goes in by reference because the build writes to it: Data can come back with its
// check digit or its Code 128 bytes, and CodeOK can come back False. No reporter is passed, so a
// refusal shows only as an empty string and in CodeOK.
std::string Build(TppBarCodeSymbol& aSymbol, Integer aResolution = kOneModuleResolution) {
  return ppBuildModuleString(aSymbol, aResolution);
}

// Taking int lets bytes from 80h stand beside character literals in one list without a narrowing
// error. Where char is signed those bytes are stored as negative values, so code that compares
// them has to go through unsigned char first.
std::string Bytes(std::initializer_list<int> aBytes) {
  std::string s;
  for (int b : aBytes) s += static_cast<char>(b);
  return s;
}

// The runs of equal characters: character and length.
std::vector<std::pair<char, int>> Runs(const std::string& aModules) {
  // "1101" gives ('1',2), ('0',1), ('1',1), and an empty string gives no runs. As a symbol starts
  // with a bar, runs at even indexes are bars and those at odd indexes are spaces; the pattern
  // tests below index by that.
  std::vector<std::pair<char, int>> runs;
  for (char c : aModules) {
    if (runs.empty() || runs.back().first != c)
      runs.push_back({c, 1});
    else
      ++runs.back().second;
  }
  return runs;
}

// An N/W pattern ('1' wide) read from aCount runs starting at aFirst, with
// narrow 1 and wide 3.
std::string PatternOfRuns(const std::vector<std::pair<char, int>>& aRuns, size_t aFirst, size_t aCount) {
  // Only a run of exactly 3 counts as wide, so this works at one pixel per module and ratio 3
  // alone. A two-module gap would be taken as narrow, and runs missing at the end make the pattern
  // shorter instead of reading past the vector.
  std::string pattern;
  for (size_t i = aFirst; i < aFirst + aCount && i < aRuns.size(); ++i) pattern += aRuns[i].second == 3 ? '1' : '0';
  return pattern;
}

// Needed on both sides of some comparisons: zint pads its last hexadecimal digit, and several
// symbologies here end with a gap. A string of '0's alone becomes empty.
std::string StripTrailingSpace(std::string s) {
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// ---- zint, the independent encoder -----------------------------------------------------------

// zint's symbology numbers.
constexpr int kZintInt2of5 = 3;
constexpr int kZintCode39 = 8;
constexpr int kZintEAN = 13;
constexpr int kZintCodabar = 18;
constexpr int kZintCode128 = 20;
constexpr int kZintUPCA = 34;
constexpr int kZintUPCE = 37;
constexpr int kZintPostnet = 40;
constexpr int kZintMSI = 47;
constexpr int kZintFIM = 49;

// The rows of zint's dump of a symbol, one '1'/'0' per module (the last
// hexadecimal digit of a row is padded with spaces: trailing '0's are not
// part of the symbol).
std::vector<std::string> ZintRows(int aType, const std::string& aData) {
  std::string out;
  std::vector<std::string> rows;
  // Quoted keeps blanks, quotes and dollar signs in the data away from the shell. A failed run
  // returns no rows, which ZintModules turns into a text that matches no symbol.
  if (RunCommand("zint --dump -b " + std::to_string(aType) + " -d " + Quoted(aData), out) != 0) return rows;
  std::string row;
  for (char c : out) {
    if (c == '\n') {
      // Blank lines in the dump leave row empty and are not counted as rows, which matters because
      // callers check for exactly one row, or two for Postnet.
      if (!row.empty()) rows.push_back(StripTrailingSpace(row));
      row.clear();
      continue;
    }
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // Characters that are not upper-case hexadecimal digits, such as the blanks between groups,
    // carry no modules and are skipped.
    if (v < 0) continue;
    // The highest bit is the leftmost module: 'A' is 10 and gives "1010".
    for (int bit = 3; bit >= 0; --bit) row += (v >> bit) & 1 ? '1' : '0';
  }
  // Takes the last row when the output does not end with a line break.
  if (!row.empty()) rows.push_back(StripTrailingSpace(row));
  return rows;
}

std::string ZintModules(int aType, const std::string& aData) {
  const auto rows = ZintRows(aType, aData);
  // With no row, or more than one, the result is a text such as "<0 rows>". It can equal no module
  // string, so the comparison fails and shows the count, where an empty string could match a
  // refused symbol.
  return rows.size() == 1 ? rows[0] : std::string("<" + std::to_string(rows.size()) + " rows>");
}

// ---- Code 128 values read back ---------------------------------------------------------------

// The data that symbol values carry, in the encoders' bytes (FNC1..FNC3 as
// their bytes; start, switch and shift characters leave nothing), checking
// the check value on the way.
std::string Code128Text(const std::vector<Integer>& aValues, std::string& aProblem) {
  aProblem.clear();
  // A start and a check value are the least a symbol has. The indexing below relies on this, since
  // aValues[0] and aValues.back() must be two different entries.
  if (aValues.size() < 2) {
    aProblem = "fewer than two values";
    return {};
  }
  // The start counts once and the value at index i counts i times; the last entry is the check
  // value and stays out. For 103, 98, 65, 64 the sum is 103 + 98 + 130 + 192 = 523, and 523 % 103
  // = 8.
  Integer sum = aValues[0];
  for (size_t i = 1; i + 1 < aValues.size(); ++i) sum += aValues[i] * static_cast<Integer>(i);
  if (sum % 103 != aValues.back()) aProblem = "wrong check value";
  int set = aValues[0] - 103;  // 0 A, 1 B, 2 C
  if (set < 0 || set > 2) aProblem = "no start";
  std::string text;
  bool shift = false;
  for (size_t i = 1; i + 1 < aValues.size(); ++i) {
    const Integer v = aValues[i];
    // 1 - set swaps A (0) and B (1) for one character. In set C the value 98 is a digit pair and
    // sets no shift, so with a valid start the subtraction does not meet set 2.
    const int here = shift ? 1 - set : set;
    shift = false;
    if (here == 2) {
      // Both digits must be written out, since value 5 in set C stands for "05" and not "5".
      if (v < 100) {
        text += static_cast<char>('0' + v / 10);
        text += static_cast<char>('0' + v % 10);
      } else if (v == 100) {
        set = 1;
      } else if (v == 101) {
        set = 0;
      } else if (v == 102) {
        text += static_cast<char>(c128::FNC1);
      } else {
        aProblem = "value " + std::to_string(v) + " in set C";
      }
      continue;
    }
    // Values 0 to 63 are the characters from blank to '_' in both sets, so one branch serves A and
    // B. Values 64 to 95 are the characters from '`' to DEL in set B only.
    if (v < 64 || (here == 1 && v < 96)) {
      text += static_cast<char>(v + 32);
    } else if (v < 96) {
      // Reached only in set A, where 64 to 95 are control characters. They go back to the bytes
      // the encoders use: 64 + 147 = 211, which is D3h, the byte for NUL.
      text += static_cast<char>(v + 147);
    } else if (v == 96) {
      text += static_cast<char>(c128::FNC3);
    } else if (v == 97) {
      text += static_cast<char>(c128::FNC2);
    } else if (v == 98) {
      shift = true;
    } else if (v == 99) {
      // The switches change set and not here, so they last, while a shift ends with the next
      // value.
      set = 2;
    } else if (v == 100 && here == 0) {
      // 100 switches to B only when read in set A, and 101 to A only in set B. Read in their own
      // set the two values mean FNC4, which falls through to the last branch and is reported.
      set = 1;
    } else if (v == 101 && here == 1) {
      set = 0;
    } else if (v == 102) {
      text += static_cast<char>(c128::FNC1);
    } else {
      aProblem = "FNC4 or value " + std::to_string(v);
    }
  }
  return text;
}

// The eleven modules of each Code 128 symbol value, read from symbols made
// for them (value 106: the stop with its final bar).
std::vector<std::string> Code128Patterns() {
  // The index is the symbol value: 0 to 95 are data, 96 to 102 the special characters, 103 to 105
  // the starts and 106 the stop.
  std::vector<std::string> patterns(107);
  auto symbolOf = [](const std::string& aData, size_t aIndex) {
    TppBarCodeSymbol s = Symbol(bcCode128, aData);
    const std::string modules = Build(s);
    // Symbol number aIndex fills modules 11 * aIndex up to 11 * aIndex + 10, which holds only at
    // one pixel per module. A build that was refused or is too short gives an empty pattern, and
    // the size checks of the callers then name the value.
    return modules.size() >= 11 * (aIndex + 1) ? modules.substr(11 * aIndex, 11) : std::string();
  };
  // Set B holds 96 characters in value order from the blank, so byte v + 32 has value v, up to DEL
  // for 95. Index 0 is the start character, hence index 1.
  for (int v = 0; v < 96; ++v) patterns[v] = symbolOf(Bytes({c128::StartB, v + 32}), 1);
  // The order must stay that of the values 96 to 102 in set B, because the loop stores entry k at
  // 96 + k.
  const int specials[] = {c128::FNC3, c128::FNC2, c128::Shift, c128::CodeC, c128::CodeB, c128::CodeA, c128::FNC1};
  for (int k = 0; k < 7; ++k) patterns[96 + k] = symbolOf(Bytes({c128::StartB, specials[k]}), 1);
  for (int k = 0; k < 3; ++k) patterns[103 + k] = symbolOf(Bytes({c128::StartA + k}), 0);
  TppBarCodeSymbol s = Symbol(bcCode128, Bytes({c128::StartA}));
  const std::string modules = Build(s);
  // The stop is longer than the other symbols: eleven modules and a final bar of two. It is
  // therefore cut from the end of the shortest symbol, a start with its check value.
  patterns[106] = modules.size() >= 13 ? modules.substr(modules.size() - 13) : std::string();
  return patterns;
}

// aData without start, shift and switch characters.
std::string WithoutSwitches(const std::string& aData) {
  std::string out;
  for (char ch : aData) {
    // Where char is signed, a byte such as D0h would be negative and fail both range tests without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    // The ranges CBh-CEh and D0h-D2h must stay apart: byte CFh between them is not a switch and
    // has to remain in the text, as Code128Text returns function characters too.
    if ((c >= c128::Shift && c <= c128::CodeA) || (c >= c128::StartA && c <= c128::StartC)) continue;
    out += ch;
  }
  return out;
}

// ===========================================================================================
// Check digits and the data left behind
// ===========================================================================================

TEST(BarCodeEncoders, CheckDigitsAndDataLeftBehind) {
  struct Case {
    TppBarCodeType Type;
    std::string Data;
    bool Calc;
    // The build adds a computed check digit to Data for the UPC/EAN types and for an odd
    // Interleaved 2 of 5 length. MSI and Postnet draw theirs but leave Data as it was, so their
    // module counts include one digit that DataAfter does not show.
    std::string DataAfter;
    size_t Modules;  // at one pixel per module
  };
  // The counts follow from the structure. UPC-A is 3 + 42 + 5 + 42 + 3 = 95 and UPC-E 3 + 42 + 6 =
  // 51. An Interleaved 2 of 5 pair takes 18, two digits of three narrow and two wide elements. An
  // MSI digit takes 12, four bits of three modules. A Postnet digit takes 10, five bars with their
  // spaces.
  const Case cases[] = {
      {bcUPC_A, "01234567890", true, "012345678905", 95},
      {bcUPC_A, "012345678905", true, "012345678905", 95},
      {bcUPC_A, "012345678909", true, "012345678905", 95},  // a wrong check digit is computed again
      {bcUPC_A, "012345678905", false, "012345678905", 95},
      {bcEAN_13, "001234567890", true, "0012345678905", 95},
      {bcEAN_13, "0012345678905", true, "0012345678905", 95},
      {bcEAN_13, "400638133393", true, "4006381333931", 95},
      {bcEAN_8, "2012345", true, "20123451", 67},
      {bcEAN_8, "20123451", true, "20123451", 67},
      {bcEAN_8, "9638507", true, "96385074", 67},
      {bcUPC_E, "012345", true, "0123457", 51},
      {bcUPC_E, "0123457", true, "0123457", 51},
      {bcUPC_E, "0123456", false, "0123456", 51},
      {bcInt2of5, "123", true, "1236", 4 + 2 * 18 + 5},
      {bcInt2of5, "01234567", true, "01234567", 4 + 4 * 18 + 5},
      {bcInt2of5, "1236", false, "1236", 4 + 2 * 18 + 5},
      {bcMSI, "0139725", true, "0139725", 3 + 8 * 12 + 6},
      {bcMSI, "0139725", false, "0139725", 3 + 7 * 12 + 6},
      {bcPostnet, "012345678", true, "012345678", 2 + 10 * 5 * 2 + 1},
      {bcPostnet, "01234-5678", false, "01234-5678", 2 + 10 * 5 * 2 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + c.Data);
    TppBarCodeSymbol s = Symbol(c.Type, c.Data, c.Calc);
    // Build changes s, so the checks on Data below need this call first. Without it they would see
    // the data as given.
    const std::string first = Build(s);
    EXPECT_TRUE(s.CodeOK);
    EXPECT_EQ(s.Data, c.DataAfter);
    EXPECT_EQ(first.size(), c.Modules);
    // A rebuild starts from what the first build left: the same data, the
    // same symbol.
    const std::string second = Build(s);
    // "01234567890" has become "012345678905" by now. A second build must treat the twelfth digit
    // as the check digit and compute it again, not take it as data and append another.
    EXPECT_EQ(s.Data, c.DataAfter);
    EXPECT_EQ(second, first);
  }
}

TEST(BarCodeEncoders, CheckDigitRoutines) {
  // Weights run 3, 1, 3 from the left of eleven digits: 3 * (0 + 2 + 4 + 6 + 8 + 0) + (1 + 3 + 5 +
  // 7 + 9) = 60 + 25 = 85, and 5 more reach the next ten.
  EXPECT_EQ(ppCalcMod10CheckDigit("01234567890"), '5');
  EXPECT_EQ(ppCalcMod10CheckDigit("00123400005"), '7');
  EXPECT_EQ(ppCalcMod10CheckDigit("2012345"), '1');
  EXPECT_EQ(ppCalcMod10CheckDigit("03600029145"), '2');
  // With twelve digits the weights start at 1, so the leading 0 moves the other digits onto the
  // weights they have in UPC-A and the result is again '5'.
  EXPECT_EQ(ppCalcEAN13CheckDigit("001234567890"), '5');
  EXPECT_EQ(ppCalcEAN13CheckDigit("590123412345"), '7');
  // A sum that is already a multiple of ten must give '0' and not ten; the Interleaved 2 of 5 case
  // "1234567", with sum 60, and the Postnet case "19" check the same edge.
  EXPECT_EQ(ppCalcEAN13CheckDigit("000000000000"), '0');
  // 3 * 1 + 1 * 2 + 3 * 3 = 14, so 6 is missing to 20.
  EXPECT_EQ(ppCalcInt2of5CheckDigit("123"), '6');
  EXPECT_EQ(ppCalcInt2of5CheckDigit("1234567"), '0');
  // Digits are doubled alternately from the right, and a two-digit product counts as the sum of
  // its digits. For 0139725 that is 1 + 2 + 5 + 9 + 6 + 1 + 0 = 24, which leaves 6.
  EXPECT_EQ(ppCalcMSICheckDigit("0139725"), '6');
  EXPECT_EQ(ppCalcMSICheckDigit("1234567"), '4');
  EXPECT_EQ(ppCalcMSICheckDigit("7992739871"), '3');
  // No weights here: the digits add up to 36, and 4 completes 40.
  EXPECT_EQ(ppCalcPostnetCheckDigit("012345678"), '4');
  EXPECT_EQ(ppCalcPostnetCheckDigit("55555"), '5');
  EXPECT_EQ(ppCalcPostnetCheckDigit("19"), '0');
}

TEST(BarCodeEncoders, UPCEExpandsToUPCAByItsLastDigit) {
  // The last digit says where the zeros go. 0 to 2 become the third digit of the maker's part:
  // "120341" gives 0 121 0000 034. After 3, three digits stay in front of the zeros, after 4 four,
  // and from 5 up the digit itself ends the number: "123455" gives 0 12345 0000 5.
  const std::pair<const char*, const char*> cases[] = {
      {"120340", "01200000034"}, {"120341", "01210000034"}, {"120342", "01220000034"},
      {"123453", "01230000045"}, {"123454", "01234000005"}, {"123455", "01234500005"},
      {"012345", "00123400005"}, {"654329", "06543200009"},
  };
  for (const auto& [upce, upca] : cases) EXPECT_EQ(ppExpandUPCE(upce), upca) << upce;
  // A wrong length or a character that is not a digit gives an empty string, not a partly expanded
  // number.
  EXPECT_EQ(ppExpandUPCE("12345"), "");
  EXPECT_EQ(ppExpandUPCE("12345A"), "");
}

TEST(BarCodeEncoders, UPCEDigitsTakeTheParitiesOfTheCheckDigit) {
  TppBarCodeSymbol s = Symbol(bcUPC_E, "012345");
  const std::string modules = Build(s);
  ASSERT_EQ(s.Data, "0123457");
  // The check digit 7 is not drawn as a digit. It shows only in which of the six digits use set B
  // and which set A, so a wrong order here would read as another check digit.
  const std::string parity = "BABABA";
  std::string expected = "101";
  // The loop ends at six on purpose, since s.Data has a seventh character, the check digit.
  for (int i = 0; i < 6; ++i) expected += ppUPCEANDigitPattern(s.Data[i], parity[i]);
  // UPC-E ends with this six-module guard, and the whole is 3 + 6 * 7 + 6 = 51 modules.
  expected += "010101";
  EXPECT_EQ(modules, expected);
}

TEST(BarCodeEncoders, EANDigitSetsKeepTheirRelations) {
  // Collects the patterns of the three sets together, so that a pattern shared by two digits or
  // two sets shows up in the final count of 30.
  std::set<std::string> all;
  for (char d = '0'; d <= '9'; ++d) {
    SCOPED_TRACE(std::string(1, d));
    const std::string l = ppUPCEANDigitPattern(d, 'A');
    const std::string g = ppUPCEANDigitPattern(d, 'B');
    const std::string r = ppUPCEANDigitPattern(d, 'C');
    for (const std::string& p : {l, g, r}) {
      // Two bars and two spaces in seven modules.
      ASSERT_EQ(p.size(), 7u);
      EXPECT_EQ(Runs(p).size(), 4u) << p;
      all.insert(p);
    }
    // Left-hand digits start with a space and end with a bar; L has an odd
    // number of bar modules, G an even one.
    EXPECT_EQ(l.front(), '0');
    EXPECT_EQ(l.back(), '1');
    EXPECT_EQ(std::count(l.begin(), l.end(), '1') % 2, 1);
    EXPECT_EQ(std::count(g.begin(), g.end(), '1') % 2, 0);
    std::string complement = l;
    for (char& c : complement) c = c == '1' ? '0' : '1';
    // For the digit 0, L is 0001101, its complement R is 1110010, and R read backwards is G,
    // 0100111. A wrong entry in one of the three tables breaks one of these two relations.
    EXPECT_EQ(r, complement);
    EXPECT_EQ(g, std::string(r.rbegin(), r.rend()));
  }
  EXPECT_EQ(all.size(), 30u);
  // A character that is no digit, or a set other than A, B and C, gives no pattern at all.
  EXPECT_EQ(ppUPCEANDigitPattern('A', 'A'), "");
  EXPECT_EQ(ppUPCEANDigitPattern('1', 'D'), "");
}

TEST(BarCodeEncoders, TwoOfFiveCode39AndCodabarPatternsKeepTheirRules) {
  // Interleaved 2 of 5: a digit pair gives the first digit's bars and the
  // second's spaces; "dd" shows a digit's pattern twice.
  std::set<std::string> int2of5;
  for (char d = '0'; d <= '9'; ++d) {
    // The check digit is off so that the two digits stay one pair and nothing is added.
    TppBarCodeSymbol s = Symbol(bcInt2of5, std::string(2, d), false);
    const auto runs = Runs(Build(s));
    // Four runs for the start, ten for the pair and three for the stop. The data therefore begins
    // at run 4, which is a bar.
    ASSERT_EQ(runs.size(), 4u + 10 + 3) << d;
    std::string bars, spaces;
    for (size_t k = 0; k < 5; ++k) {
      bars += runs[4 + 2 * k].second == 3 ? '1' : '0';
      spaces += runs[5 + 2 * k].second == 3 ? '1' : '0';
    }
    EXPECT_EQ(bars, spaces);
    // Two wide elements out of five allow exactly ten patterns, and the count after the loop shows
    // that the ten digits use them without a repeat.
    EXPECT_EQ(std::count(bars.begin(), bars.end(), '1'), 2) << d;
    int2of5.insert(bars);
  }
  EXPECT_EQ(int2of5.size(), 10u);

  // Code 39: nine elements, three of them wide, each character followed by
  // the gap ("c0": the blank is data too).
  const std::string code39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
  std::set<std::string> patterns39;
  for (char c : code39) {
    // The added '0' keeps the blank from being the whole data; data of blanks alone draws nothing.
    TppBarCodeSymbol s = Symbol(bcCode39, std::string(1, c) + "0");
    const auto runs = Runs(Build(s));
    // Four characters are drawn: the start, c, '0' and the stop. Each has nine elements and a gap,
    // so c starts at run 10.
    ASSERT_EQ(runs.size(), 4u * 10) << c;
    const std::string start = PatternOfRuns(runs, 0, 9);
    const std::string pattern = PatternOfRuns(runs, 10, 9);
    EXPECT_EQ(start, "010010100");
    EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '1'), 3) << c;
    patterns39.insert(pattern);
  }
  // The start and stop pattern joins the 43 data characters, since it must differ from them too:
  // 43 + 1 = 44.
  patterns39.insert("010010100");
  EXPECT_EQ(patterns39.size(), 44u);

  // Codabar: seven elements; digits, "-" and "$" have one wide bar and one
  // wide space, ":", "/", "." and "+" three wide bars, A-D one wide bar and
  // two wide spaces.
  const std::string codabar = "0123456789-$:/.+ABCD";
  std::set<std::string> patternsCodabar;
  for (char c : codabar) {
    const bool startStop = c >= 'A' && c <= 'D';
    // A to D are accepted only at the ends, so such a letter is tested as the start character. The
    // others are set between two A's.
    TppBarCodeSymbol s = Symbol(bcCodabar, startStop ? std::string(1, c) + "A" : "A" + std::string(1, c) + "A");
    const auto runs = Runs(Build(s));
    // Seven elements and the gap after the start character put the second character at run 8.
    const std::string pattern = PatternOfRuns(runs, startStop ? 0 : 8, 7);
    int wideBars = 0, wideSpaces = 0;
    // Elements at even positions are bars. The parentheses choose the counter and the comparison
    // adds 1 to it for a wide element.
    for (size_t k = 0; k < 7; ++k) (k % 2 == 0 ? wideBars : wideSpaces) += pattern[k] == '1';
    const std::string klass = std::string(":/.+").find(c) != std::string::npos ? "3/0" : startStop ? "1/2" : "1/1";
    EXPECT_EQ(std::to_string(wideBars) + "/" + std::to_string(wideSpaces), klass) << c << " " << pattern;
    patternsCodabar.insert(pattern);
  }
  // Ten digits, six signs and four letters must have 20 different patterns.
  EXPECT_EQ(patternsCodabar.size(), 20u);
}

TEST(BarCodeEncoders, Code128PatternsKeepTheirRules) {
  const std::vector<std::string> patterns = Code128Patterns();
  std::set<std::string> distinct;
  // The stop, at 106, is left out here because it has thirteen modules and breaks the rules of the
  // others.
  for (int v = 0; v < 106; ++v) {
    SCOPED_TRACE(v);
    const std::string& p = patterns[v];
    ASSERT_EQ(p.size(), 11u);
    const auto runs = Runs(p);
    ASSERT_EQ(runs.size(), 6u) << p;
    EXPECT_EQ(runs.front().first, '1');
    int barModules = 0;
    for (const auto& [c, n] : runs) {
      EXPECT_LE(n, 4);
      if (c == '1') barModules += n;
    }
    // An even number of bar modules is what makes a single slip visible: an edge moved by one
    // module in the table makes the count odd.
    EXPECT_EQ(barModules % 2, 0) << p;
    distinct.insert(p);
  }
  EXPECT_EQ(distinct.size(), 106u);
  EXPECT_EQ(patterns[106], "1100011101011");
}

// ===========================================================================================
// Code 128
// ===========================================================================================

TEST(BarCodeCode128, AutoEncodingStartsInSetCAndSwitchesToBForText) {
  TppBarCodeSymbol s = Symbol(bcCode128, "1234 abcd");
  s.AutoEncode = true;
  const std::string modules = Build(s);
  EXPECT_EQ(Printable(s.Data), Printable(Bytes({c128::StartC}) + "1234" + Bytes({c128::CodeB}) + " abcd"));
  // Starts at -1 so that the check for 0 proves that the call wrote it.
  Integer error = -1;
  // 105 starts set C, 12 and 34 are pairs, 100 switches to B, 0 is the blank and 65 to 68 are a to
  // d. The weighted sum is 2219, and 2219 % 103 = 56.
  EXPECT_EQ(ppCode128SymbolValues(s.Data, error), (std::vector<Integer>{105, 12, 34, 100, 0, 65, 66, 67, 68, 56}));
  EXPECT_EQ(error, 0);
  // Ten values, with the start and the check value, take eleven modules each, and the stop takes
  // thirteen: 123.
  EXPECT_EQ(modules.size(), 10u * 11 + 13);
  // Built again from the encoded data: the same.
  const std::string again = Build(s);
  EXPECT_EQ(again, modules);
  EXPECT_EQ(Printable(s.Data), Printable(Bytes({c128::StartC}) + "1234" + Bytes({c128::CodeB}) + " abcd"));
}

// A is taken where nothing asks for B, which is why a single digit after pairs goes to A. A pair
// amid letters stays, since switching to C and back would take three symbols where the two digits
// take two; at the end of the data no switch back is needed, so the pair goes to C.
TEST(BarCodeCode128, AutomaticChoiceOfCodeSets) {
  const auto A = std::string(1, static_cast<char>(c128::StartA));
  const auto B = std::string(1, static_cast<char>(c128::StartB));
  const auto C = std::string(1, static_cast<char>(c128::StartC));
  const auto toA = std::string(1, static_cast<char>(c128::CodeA));
  const auto toB = std::string(1, static_cast<char>(c128::CodeB));
  const auto toC = std::string(1, static_cast<char>(c128::CodeC));
  const auto shift = std::string(1, static_cast<char>(c128::Shift));
  const auto fnc1 = std::string(1, static_cast<char>(c128::FNC1));
  const auto nul = std::string(1, static_cast<char>(c128::FirstControl));
  const auto soh = std::string(1, static_cast<char>(c128::FirstControl + 1));
  struct Case {
    const char* What;
    std::string Data;
    std::string Encoded;
  };
  const Case cases[] = {
      {"a leading pair starts in C", "1234 abcd", C + "1234" + toB + " abcd"},
      {"digit pairs from the left", "12345", C + "1234" + toA + "5"},
      {"three digits", "123", C + "12" + toA + "3"},
      {"one digit", "7", A + "7"},
      {"odd run after letters", "A12345", A + "A" + toC + "1234" + toA + "5"},
      {"a pair ending the data", "AB12", A + "AB" + toC + "12"},
      {"a lone pair stays", "AB12C", A + "AB12C"},
      {"a pair followed by a pair", "AB1234C", A + "AB" + toC + "1234" + toA + "C"},
      {"lower case starts in B", "ab", B + "ab"},
      {"upper and lower case", "Ab", B + "Ab"},
      {"a control character forces A", nul + "AB", A + nul + "AB"},
      {"shift in A for one character", nul + "a" + soh, A + nul + shift + "a" + soh},
      {"latch to B when B goes on", nul + "ab", A + nul + toB + "ab"},
      {"latch to B at the end", nul + "a", A + nul + toB + "a"},
      {"shift in B for one character", "a" + nul + "b", B + "a" + shift + nul + "b"},
      {"latch to A when A goes on", "a" + nul + "B", B + "a" + toA + nul + "B"},
      {"latch to A at the end", "a" + nul, B + "a" + toA + nul},
      {"FNC1 and an even run", fnc1 + "0112345678901231", C + fnc1 + "0112345678901231"},
      {"FNC1 and an odd run", fnc1 + "123", C + fnc1 + "12" + toA + "3"},
      {"FNC1 between pairs", "12" + fnc1 + "34", C + "12" + fnc1 + "34"},
      {"FNC1 pairs with nothing", fnc1 + fnc1 + "12", C + fnc1 + fnc1 + "12"},
      {"FNC1 before letters", fnc1 + "AB", A + fnc1 + "AB"},
      {"FNC1 in B", "ab" + fnc1 + "cd", B + "ab" + fnc1 + "cd"},
      {"start and switches written before go", B + "12" + toC + "34", C + "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string encoded = ppCode128AutoEncode(c.Data);
    EXPECT_EQ(Printable(encoded), Printable(c.Encoded));
    // Encoding its own output must change nothing, because a build leaves the encoded bytes in
    // Data and the next build encodes them again.
    EXPECT_EQ(Printable(ppCode128AutoEncode(encoded)), Printable(encoded));
    Integer error = -1;
    std::string problem;
    const std::vector<Integer> values = ppCode128SymbolValues(encoded, error);
    EXPECT_EQ(error, 0);
    // The last case already holds a start and a switch, which leave nothing in the text read back,
    // so they are taken out of the expected side as well.
    EXPECT_EQ(Printable(Code128Text(values, problem)), Printable(WithoutSwitches(c.Data)));
    EXPECT_EQ(problem, "");
  }
}

// Whatever the data (in the characters Code 128 carries), the automatic
// encoding gives data that encodes without error and reads back as the
// data, and encoding it again changes nothing.
TEST(BarCodeCode128, AutomaticEncodingAlwaysEncodesTheData) {
  std::string alphabet = "0123456789";
  alphabet += "AZ az ~`_";
  // The mix forces changes of set: small letters, '~' and '`' need B, the three control characters
  // need A, and digits pull towards C. There are no start or switch bytes in it, so the text read
  // back can be compared with the data directly.
  alphabet += Bytes({c128::FNC1, c128::FNC2, c128::FNC3, c128::FirstControl, c128::FirstControl + 9, c128::LastControl});
  // A fixed seed and plain remainders give the same 3000 strings on each platform, so a failure
  // can be repeated. The library's distributions would not promise that.
  std::mt19937 random(45);
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    const int length = 1 + static_cast<int>(random() % 14);
    // Mostly digits, so that runs of every length meet every neighbour.
    for (int i = 0; i < length; ++i)
      data += random() % 2 ? alphabet[random() % 10] : alphabet[random() % alphabet.size()];
    SCOPED_TRACE(Printable(data));
    const std::string encoded = ppCode128AutoEncode(data);
    Integer error = -1;
    std::string problem;
    const std::vector<Integer> values = ppCode128SymbolValues(encoded, error);
    ASSERT_EQ(error, 0) << Printable(encoded);
    ASSERT_EQ(Printable(Code128Text(values, problem)), Printable(data)) << Printable(encoded);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(Printable(ppCode128AutoEncode(encoded)), Printable(encoded));
  }
}

TEST(BarCodeCode128, ErrorsInTheOrderOfTheirTests) {
  const int A = c128::StartA, B = c128::StartB, C = c128::StartC;
  struct Case {
    const char* What;
    std::string Data;
    Integer Error;
  };
  // Which message comes depends on where the data breaks. A lone '1' at the end in set C is an odd
  // digit, while '1' followed by a letter or a switch is a character that is no digit. In "the
  // first error counts" the control character at index 2 is told before the start at index 3.
  const Case cases[] = {
      {"no start", "A", kStrCode128NoStart},
      {"a start later", Bytes({B, A}), kStrCode128StartInside},
      {"a start later in C", Bytes({C, B}), kStrCode128StartInside},
      {"lower case in A", Bytes({A, 'a'}), kStrCode128NotInSet},
      {"lower case in C", Bytes({C, 'a'}), kStrCode128NotInSet},
      {"a control character in B", Bytes({B, c128::FirstControl}), kStrCode128ControlNotA},
      {"a control character in C", Bytes({C, c128::LastControl}), kStrCode128ControlNotA},
      {"half a pair", Bytes({C, '1'}), kStrCode128OddDigits},
      {"a pair with a letter", Bytes({C, '1', 'A'}), kStrCode128NotDigit},
      {"a pair with a switch", Bytes({C, '1', c128::CodeB}), kStrCode128NotDigit},
      {"FNC3 in C", Bytes({C, c128::FNC3}), kStrCode128NotInC},
      {"FNC2 in C", Bytes({C, c128::FNC2}), kStrCode128NotInC},
      {"SHIFT in C", Bytes({C, c128::Shift}), kStrCode128NotInC},
      {"CODE C in C", Bytes({C, c128::CodeC}), kStrCode128NotInC},
      {"SHIFT after SHIFT", Bytes({A, c128::Shift, c128::Shift}), kStrCode128ShiftShift},
      {"the shift ends after one character", Bytes({A, c128::Shift, 'a', 'b'}), kStrCode128NotInSet},
      {"the first error counts", Bytes({B, 'a', c128::FirstControl, A}), kStrCode128ControlNotA},
      // No set holds these; leaving them out would read as other data.
      {"a tab", Bytes({B, 'a', '\t'}), kStrCode128NotInSet},
      {"a byte from 80h", Bytes({B, 'c', 'a', 'f', 0xC3, 0xA9}), kStrCode128NotInSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Integer error = -1;
    std::string text;
    // Called directly first, to get the text that the build below must report word for word.
    ppCode128SymbolValues(c.Data, error, &text);
    EXPECT_EQ(error, c.Error);
    EXPECT_FALSE(text.empty());

    TppBarCodeSymbol s = Symbol(bcCode128, c.Data);
    std::vector<std::string> reported;
    // A refused symbol has to give no modules, clear CodeOK and call the reporter once. Modules
    // returned up to the error would be a symbol that reads as shorter data.
    EXPECT_EQ(ppBuildModuleString(s, kOneModuleResolution, [&](const std::string& m) { reported.push_back(m); }), "");
    EXPECT_FALSE(s.CodeOK);
    EXPECT_EQ(reported, std::vector<std::string>{text});
    // Nothing is built, nor reported, once CodeOK is False.
    EXPECT_EQ(ppBuildModuleString(s, kOneModuleResolution, [&](const std::string& m) { reported.push_back(m); }), "");
    // Still one message after the second call: CodeOK is already False, and that ends the build
    // before it encodes again.
    EXPECT_EQ(reported.size(), 1u);
  }
}

TEST(BarCodeCode128, ErrorTextsNameTheirCase) {
  Integer error = 0;
  std::string text;
  ppCode128SymbolValues(Bytes({c128::StartA, 'x'}), error, &text);
  // A printable character is named as itself.
  EXPECT_EQ(text, ppBarCodeTextFormat(kStrCode128NotInSet, {"x"}));
  EXPECT_NE(text.find('x'), std::string::npos);
  ppCode128SymbolValues(Bytes({c128::StartB, 'a', 0xF5}), error, &text);
  // A byte from 80h is named by its number, F5h = 15 * 16 + 5 = 245. The 'a' before it fits set B
  // and so is not the one reported.
  EXPECT_EQ(text, ppBarCodeTextFormat(kStrCode128NotInSet, {"#245"}));
  ppCode128SymbolValues("x", error, &text);
  EXPECT_EQ(text, ppBarCodeText(kStrCode128NoStart));
  ppCode128SymbolValues(Bytes({c128::StartA, c128::Shift, c128::Shift}), error, &text);
  EXPECT_EQ(text, ppBarCodeText(kStrCode128ShiftShift));
}

TEST(BarCodeCode128, ShiftReadsOneCharacterInTheOtherSet) {
  Integer error = -1;
  // 'a' is read in set B as 97 - 32 = 65, and the NUL byte after it is back in set A as 64. Had
  // the shift lasted, the control character would be an error.
  EXPECT_EQ(ppCode128SymbolValues(Bytes({c128::StartA, c128::Shift, 'a', c128::FirstControl}), error),
            (std::vector<Integer>{103, 98, 65, 64, (103 + 98 + 2 * 65 + 3 * 64) % 103}));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ppCode128SymbolValues(Bytes({c128::StartB, c128::Shift, c128::FirstControl, 'a'}), error),
            (std::vector<Integer>{104, 98, 64, 65, (104 + 98 + 2 * 64 + 3 * 65) % 103}));
  EXPECT_EQ(error, 0);
  // Switches and function characters by set.
  EXPECT_EQ(ppCode128SymbolValues(Bytes({c128::StartC, c128::FNC1, '0', '1', c128::CodeA, c128::FNC3, c128::FNC2,
                                         c128::CodeC, '9', '9', c128::CodeB, c128::CodeA}),
                                  error),
            (std::vector<Integer>{105, 102, 1, 101, 96, 97, 99, 99, 100, 101,
                                  (105 + 102 + 2 + 3 * 101 + 4 * 96 + 5 * 97 + 6 * 99 + 7 * 99 + 8 * 100 + 9 * 101) %
                                      103}));
  // In the last list 99 stands twice with different meanings: first as the switch to C, then as
  // the digit pair "99".
  EXPECT_EQ(error, 0);
}

TEST(BarCodeCode128, AutoEncodedSymbolIsBuiltTwiceAlike) {
  // The literal is split after \xCF because a hexadecimal escape takes in as many hexadecimal
  // digits as follow it, and the data begins with digits.
  for (const std::string data : {"Code 128", "HELLO world 123456", "0", "\xCF" "0112345678901231"}) {
    SCOPED_TRACE(Printable(data));
    TppBarCodeSymbol s = Symbol(bcCode128, data);
    s.AutoEncode = true;
    const std::string first = Build(s);
    // Keeps the encoded data of the first build, since the second build may write to s.Data again.
    const std::string encoded = s.Data;
    EXPECT_TRUE(s.CodeOK);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(Build(s), first);
    EXPECT_EQ(s.Data, encoded);
  }
  // Data that is nothing but start and switch characters gives no symbol,
  // as no data does (a component would size itself to nothing), and is not
  // reported as an encoding error.
  TppBarCodeSymbol s = Symbol(bcCode128, Bytes({c128::StartB, c128::CodeC}));
  s.AutoEncode = true;
  std::vector<std::string> reported;
  EXPECT_EQ(ppBuildModuleString(s, kOneModuleResolution, [&](const std::string& m) { reported.push_back(m); }), "");
  // CodeOK ends False here without a message, so a caller cannot rely on the reporter alone to
  // learn that nothing was drawn.
  EXPECT_FALSE(s.CodeOK);
  EXPECT_TRUE(reported.empty());
}

// ===========================================================================================
// Symbols compared with zint, one pixel per module
// ===========================================================================================

TEST(BarCodeSymbols, UPCAndEANAsZintDrawsThem) {
  // Without zint each comparison below would fail with "<0 rows>"; this stops the test at once
  // with the real cause.
  ASSERT_TRUE(OracleInstalled("zint"));
  struct Case {
    TppBarCodeType Type;
    std::string Data;
    int ZintType;
    std::string ZintData;
  };
  // Both sides get the data without its check digit, so the two computations are compared as well.
  // zint's EAN type covers EAN-13 and EAN-8 and tells them apart by the number of digits.
  const Case cases[] = {
      {bcUPC_A, "01234567890", kZintUPCA, "01234567890"},
      {bcUPC_A, "72527270270", kZintUPCA, "72527270270"},
      {bcUPC_E, "012345", kZintUPCE, "012345"},
      {bcUPC_E, "123450", kZintUPCE, "123450"},
      {bcUPC_E, "654329", kZintUPCE, "654329"},
      {bcEAN_13, "001234567890", kZintEAN, "001234567890"},
      {bcEAN_13, "590123412345", kZintEAN, "590123412345"},
      {bcEAN_13, "978020137962", kZintEAN, "978020137962"},
      {bcEAN_8, "2012345", kZintEAN, "2012345"},
      {bcEAN_8, "9638507", kZintEAN, "9638507"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Data);
    TppBarCodeSymbol s = Symbol(c.Type, c.Data);
    EXPECT_EQ(Build(s), ZintModules(c.ZintType, c.ZintData));
  }
  // Every EAN-13 leading digit's parities.
  for (char first = '0'; first <= '9'; ++first) {
    // The first digit has no bars of its own and shows only in the parities of the next six, so
    // ten leading digits are needed to cover the table.
    const std::string data = std::string(1, first) + "12345678901";
    TppBarCodeSymbol s = Symbol(bcEAN_13, data);
    EXPECT_EQ(Build(s), ZintModules(kZintEAN, data)) << data;
  }
  // Every UPC-E check digit's parities.
  std::set<char> checks;
  for (int n = 0; n < 40 && checks.size() < 10; ++n) {
    // The cut to five characters matters from n = 38 on, where 10000 + 38 * 2371 = 100098 has six
    // digits and would make the data too long.
    const std::string data = "0" + std::to_string(10000 + n * 2371).substr(0, 5);
    TppBarCodeSymbol s = Symbol(bcUPC_E, data);
    const std::string modules = Build(s);
    // A check digit met before would repeat the same parities, so zint is not started for it.
    // s.Data ends with the check digit only after the build above.
    if (!checks.insert(s.Data.back()).second) continue;
    EXPECT_EQ(modules, ZintModules(kZintUPCE, data)) << data;
  }
  // Shows that the 40 candidates did reach the ten check digits; otherwise the loop could pass
  // with parities left untested.
  EXPECT_EQ(checks.size(), 10u);
}

TEST(BarCodeSymbols, AddOnsAsZintDrawsThem) {
  ASSERT_TRUE(OracleInstalled("zint"));
  // The two-digit values cover the four remainders by 4: 12 and 00 give 0, 01 and 53 give 1, 02
  // gives 2 and 03 gives 3.
  for (const std::string addOn : {"12", "00", "01", "02", "03", "53", "12345", "54321", "90000", "00000", "12340",
                                  "86104", "24673", "55555", "10101", "99999", "31415"}) {
    SCOPED_TRACE(addOn);
    TppBarCodeSymbol s = Symbol(bcEAN_13, "001234567890");
    s.AddOnCode = addOn;
    const std::string main = Build(s);
    const std::string addOnModules = ppBuildAddOnModuleString(s, kOneModuleResolution);
    // A start of four modules, seven per digit and two between digits: 4 + 14 + 2 = 20 for two
    // digits, 4 + 35 + 8 = 47 for five.
    EXPECT_EQ(addOnModules.size(), addOn.size() == 2 ? 20u : 47u);
    const std::string zint = ZintModules(kZintEAN, "001234567890+" + addOn);
    // The subtraction and the cuts below need a string at least this long, or the unsigned
    // difference would wrap around.
    ASSERT_GE(zint.size(), main.size() + addOnModules.size());
    EXPECT_EQ(zint.substr(0, main.size()), main);
    // Only the head and the tail are compared, because the space between the symbol and its add-on
    // is not part of either of our strings.
    EXPECT_EQ(zint.substr(zint.size() - addOnModules.size()), addOnModules);
  }
}

TEST(BarCodeSymbols, Int2of5Code128MSIPostnetAndFIMAsZintDrawsThem) {
  ASSERT_TRUE(OracleInstalled("zint"));
  {
    TppBarCodeSymbol s = Symbol(bcInt2of5, "123");
    // zint is given "1236" with the check digit written out, while Build computes the 6 from "123"
    // by itself.
    EXPECT_EQ(Build(s), ZintModules(kZintInt2of5, "1236"));
    TppBarCodeSymbol t = Symbol(bcInt2of5, "0123456789", false);
    EXPECT_EQ(Build(t), ZintModules(kZintInt2of5, "0123456789"));
  }
  for (const std::string data : {"1234 abcd", "Code 128", "HELLO world", "12345678"}) {
    TppBarCodeSymbol s = Symbol(bcCode128, data);
    // zint picks its code sets by its own rules, so this comparison holds only for data on which
    // both make the same choice. Code128PatternsAsZintUsesThem compares the patterns without that
    // condition.
    s.AutoEncode = true;
    EXPECT_EQ(Build(s), ZintModules(kZintCode128, data)) << data;
  }
  {
    // MSI: the stop here has two more space modules than zint's "1001".
    TppBarCodeSymbol s = Symbol(bcMSI, "0139725");
    const std::string modules = Build(s);
    EXPECT_EQ(modules.substr(modules.size() - 6), "100100");
    // The check digit 6 is part of zint's data, while our build adds it to "0139725".
    EXPECT_EQ(StripTrailingSpace(modules), ZintModules(kZintMSI, "01397256"));
    TppBarCodeSymbol t = Symbol(bcMSI, "80523", false);
    EXPECT_EQ(StripTrailingSpace(Build(t)), ZintModules(kZintMSI, "80523"));
  }
  {
    // Postnet: zint's rows are the full bars and all bars; at one pixel a
    // space of 1.375 bar widths rounds to one.
    TppBarCodeSymbol s = Symbol(bcPostnet, "012345678");
    const std::string modules = Build(s);
    std::string full, all;
    for (char c : modules) {
      // '2' marks a tall bar, '1' a short one and '0' a space. Tall bars alone make zint's upper
      // row, and both kinds together its lower one.
      full += c == '2' ? '1' : '0';
      all += c != '0' ? '1' : '0';
    }
    const auto rows = ZintRows(kZintPostnet, "012345678");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(StripTrailingSpace(full), rows[0]);
    EXPECT_EQ(all, rows[1]);
  }
  for (const char* fim : {"A", "b", "C"}) {
    TppBarCodeSymbol s = Symbol(bcFIM, fim);
    // Our build takes the letter in either case, as "b" shows; zint gets the capital.
    EXPECT_EQ(StripTrailingSpace(Build(s)), ZintModules(kZintFIM, std::string(1, static_cast<char>(std::toupper(*fim)))))
        << fim;
  }
}

TEST(BarCodeSymbols, Code128PatternsAsZintUsesThem) {
  ASSERT_TRUE(OracleInstalled("zint"));
  // zint's symbols cut into eleven-module symbols must all be patterns of
  // ours, read as the data they were made from with a right check value.
  const std::vector<std::string> patterns = Code128Patterns();
  std::set<Integer> seen;
  std::vector<std::string> corpus = {"0123456789", " !\"#$%&'()*+,-./:;<=>?@", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
                                     "`abcdefghijklmnopqrstuvwxyz{|}~\x7F", "00010203040506070809", "a1b2c3d4",
                                     "ab123456",   "123456ab"};
  for (int tens = 0; tens < 10; ++tens) {
    // For tens = 4 this is "40414243" up to "49", ten pairs in a row. The ten strings together
    // hold the pairs 00 to 99.
    std::string pairs;
    for (int units = 0; units < 10; ++units) pairs += std::to_string(tens) + std::to_string(units);
    corpus.push_back(pairs);
  }
  for (const std::string& data : corpus) {
    SCOPED_TRACE(data);
    const std::string zint = ZintModules(kZintCode128, data);
    ASSERT_EQ((zint.size() - 13) % 11, 0u) << zint.size();
    ASSERT_EQ(zint.substr(zint.size() - 13), patterns[106]);
    std::vector<Integer> values;
    // Stops before the thirteen modules of the stop. Seven values make 7 * 11 + 13 = 90 modules:
    // the cuts start at 0 to 66, and at 77 the condition 77 + 13 < 90 is false.
    for (size_t at = 0; at + 13 < zint.size(); at += 11) {
      const std::string symbol = zint.substr(at, 11);
      Integer value = -1;
      for (Integer v = 0; v < 106; ++v)
        if (patterns[v] == symbol) value = v;
      // An unknown pattern ends the test here, since -1 among the values would make the reading
      // below meaningless.
      ASSERT_GE(value, 0) << "a symbol not in the table: " << symbol;
      values.push_back(value);
      seen.insert(value);
    }
    std::string problem;
    // The last value cut out is zint's check value, which Code128Text computes again from the
    // others.
    EXPECT_EQ(Code128Text(values, problem), data);
    EXPECT_EQ(problem, "");
  }
  // Start A, C and the switches zint chose, besides the data values.
  for (Integer v = 0; v < 96; ++v) EXPECT_EQ(seen.count(v), 1u) << v;
  for (Integer v : {99, 100, 104, 105}) EXPECT_EQ(seen.count(v), 1u) << v;
}

TEST(BarCodeSymbols, Code39AsZintDrawsItWithWiderGaps) {
  ASSERT_TRUE(OracleInstalled("zint"));
  // zint: ratio 2 and one narrow module between characters; here two, also
  // after the stop character.
  for (const std::string data : {"CODE 39", "0123456789", "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "-. $/+%", "*AB1*", "ab1"}) {
    SCOPED_TRACE(data);
    TppBarCodeSymbol s = Symbol(bcCode39, data, true, 2);
    const std::string modules = Build(s);
    std::string inner = data;
    // zint adds the start and stop asterisks itself, so those written in the data must go first,
    // or they would be data there.
    if (inner.front() == '*') inner = inner.substr(1, inner.size() - 2);
    for (char& c : inner) c = static_cast<char>(std::toupper(c));
    const std::string zint = ZintModules(kZintCode39, inner);
    std::string expected;
    // At ratio 2 a character is six narrow and three wide elements, 12 modules, and zint's gap
    // makes 13. Each piece gets one more '0' for our gap of two; the last piece is only 12 long,
    // without a gap, and gets both.
    for (size_t at = 0; at < zint.size(); at += 13) expected += zint.substr(at, 13) + (at + 13 < zint.size() ? "0" : "00");
    EXPECT_EQ(modules, expected);
  }
}

TEST(BarCodeSymbols, CodabarAsZintDrawsIt) {
  ASSERT_TRUE(OracleInstalled("zint"));
  for (const std::string data : {"A01234B", "a123d", "C-$:/.+D", "B56789A"}) {
    TppBarCodeSymbol s = Symbol(bcCodabar, data, true, 2);
    std::string upper = data;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    // The strip removes the space after our stop character, which zint's row does not have.
    EXPECT_EQ(StripTrailingSpace(Build(s)), ZintModules(kZintCodabar, upper)) << data;
  }
}

TEST(BarCodeSymbols, FIMPatternsOnAPitchOfTwoModules) {
  // Each of the nine positions holds a bar or nothing and is followed by a space. For A the
  // positions are 110010011, which spreads to 18 modules with a '0' at the end; the comparison
  // includes that last space.
  const std::pair<const char*, const char*> cases[] = {
      {"A", "101000001000001010"}, {"b", "100010100010100010"}, {"C", "101000100010001010"}};
  for (const auto& [data, modules] : cases) {
    TppBarCodeSymbol s = Symbol(bcFIM, data);
    EXPECT_EQ(Build(s), modules) << data;
  }
}

// ===========================================================================================
// Symbols read back by a decoder
// ===========================================================================================

TEST(BarCodeDecoding, ModuleStringsReadBackAsTheirData) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    TppBarCodeSymbol Symbol;
    const char* Format;
    std::string Read;
    std::string AddOn = "";
  };
  // AutoEncode has to be set before the symbol is copied into the table, whose entries are const.
  auto autoEncoded = [](const std::string& aData) {
    TppBarCodeSymbol s = Symbol(bcCode128, aData);
    s.AutoEncode = true;
    return s;
  };
  TppBarCodeSymbol withAddOn = Symbol(bcEAN_13, "590123412345");
  withAddOn.AddOnCode = "12345";
  TppBarCodeSymbol withShortAddOn = Symbol(bcUPC_A, "01234567890");
  withShortAddOn.AddOnCode = "53";
  // Read is what the decoder gives, not what Data holds after the build: for UPC-E the decoder
  // puts the number system 0 in front, so "0123457" reads as "00123457".
  const Case cases[] = {
      {Symbol(bcUPC_A, "01234567890"), "UPC-A", "012345678905"},
      {Symbol(bcUPC_E, "012345"), "UPC-E", "00123457"},
      {Symbol(bcEAN_13, "590123412345"), "EAN-13", "5901234123457"},
      {Symbol(bcEAN_8, "9638507"), "EAN-8", "96385074"},
      {withAddOn, "EAN-13", "5901234123457", "12345"},
      {withShortAddOn, "UPC-A", "012345678905", "53"},
      {Symbol(bcInt2of5, "1234567"), "ITF", "12345670"},
      {Symbol(bcInt2of5, "00123456789012", false), "ITF", "00123456789012"},
      {autoEncoded("1234 abcd"), "Code128", "1234 abcd"},
      {autoEncoded("A12345"), "Code128", "A12345"},
      {autoEncoded("Mixed CASE and 0123456789 digits"), "Code128", "Mixed CASE and 0123456789 digits"},
      {autoEncoded(Bytes({c128::FirstControl + 9}) + "ab" + Bytes({c128::FirstControl + 13}) + "CD"), "Code128",
       "\tab\rCD"},
      {Symbol(bcCode39, "CODE-39 TEST $/+%."), "Code39", "CODE-39 TEST $/+%."},
      {Symbol(bcCode39, "*lower*"), "Code39", "LOWER"},
      {Symbol(bcCodabar, "A01234-$:/.+B", true, 2.5f), "Codabar", "01234-$:/.+"},  // read without start and stop
  };
  TTempFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    // A copy, because the table is const and the build writes to the symbol.
    TppBarCodeSymbol s = c.Symbol;
    SCOPED_TRACE(Printable(s.Data));
    std::string modules = Build(s);
    ASSERT_FALSE(modules.empty());
    const std::string addOn = ppBuildAddOnModuleString(s, kOneModuleResolution);
    // The add-on comes as a string of its own without the space before it. Nine light modules set
    // it apart from the main symbol, in the same row, so that both are read together.
    if (!addOn.empty()) modules += std::string(9, '0') + addOn;
    const std::string path = folder.Path("symbol" + std::to_string(n++) + ".png");
    ASSERT_TRUE(WriteModulePng(path, modules, 3, 60, 30));
    // Every row crosses the whole symbol: one reading, the add-on with it.
    EXPECT_EQ(ReadZXing(path, c.Format), (std::vector<TDecoded>{{c.Format, c.Read, c.AddOn}}));
  }
}

// ===========================================================================================
// Widths in pixels
// ===========================================================================================

TEST(BarCodeWidths, ElementsInPixels) {
  // 0.01 inch at 300 pixels per inch: three pixels a module.
  TppBarCodeSymbol upc = Symbol(bcUPC_A, "01234567890");
  // 254 * 300 / 25400 = 3 pixels, with nothing to round.
  EXPECT_EQ(Build(upc, 300).size(), 95u * 3);
  // 0.013 inch at 300: 3.9, four pixels.
  upc.BarWidth = 330;
  // The module is rounded first and then repeated, so the symbol is 95 * 4 = 380 pixels wide and
  // not the 370 that 95 * 3.9 would give.
  EXPECT_EQ(Build(upc, 300).size(), 95u * 4);
  // 0.0125 inch at 200: 2.5 rounds to even, two pixels.
  upc.BarWidth = 318;
  EXPECT_EQ(Build(upc, 200).size(), 95u * 2);
  // 0.01 inch at 96: narrow Round(0.96) = 1, wide Round(2.88) = 3.
  TppBarCodeSymbol i25 = Symbol(bcInt2of5, "00", false);
  const auto runs = Runs(Build(i25, 96));
  ASSERT_EQ(runs.size(), 17u);
  EXPECT_EQ(runs[4].second, 1);
  // Run 8 is the third bar of the pair, 4 + 2 * 2; run 4 is its first bar and narrow.
  EXPECT_EQ(runs[8].second, 3);  // "00110": the third element is wide

  // Code 39's gap is two narrow widths rounded once: 0.0125 inch at 120
  // pixels: narrow Round(1.5) = 2, gap Round(3.0) = 3.
  TppBarCodeSymbol c39 = Symbol(bcCode39, "1");
  c39.BarWidth = 318;
  const auto gaps = Runs(Build(c39, 120));
  // Run 9 is the gap behind the nine elements of the start character. Two narrow widths rounded
  // one by one would make 4 pixels here and not 3.
  EXPECT_EQ(gaps[9].second, 3);
  EXPECT_EQ(gaps[0].second, 2);
  EXPECT_EQ(gaps.back(), (std::pair<char, int>('0', 3)));

  // Postnet: 0.02 inch at 300 pixels: bars of 6, spaces Round(8.25) = 8.
  TppBarCodeSymbol postnet = Symbol(bcPostnet, "1");
  postnet.BarWidth = 508;
  const std::string modules = Build(postnet, 300);
  const auto postnetRuns = Runs(modules);
  // The frame, "11122" for 1, "21211" for its check digit 9, the frame.
  ASSERT_EQ(postnetRuns.size(), 2u * (1 + 5 + 5) + 1);
  for (size_t k = 0; k < postnetRuns.size(); ++k)
    EXPECT_EQ(postnetRuns[k].second, k % 2 == 0 ? 6 : 8) << k;
  EXPECT_EQ(modules.substr(0, 6), "222222");
  EXPECT_EQ(modules.substr(modules.size() - 6), "222222");
  std::string bars;
  // Starting at 2 leaves out the opening frame, and k + 1 < size leaves out the closing one, which
  // has no space after it. Steps of 2 pass over the spaces.
  for (size_t k = 2; k + 1 < postnetRuns.size(); k += 2) bars += postnetRuns[k].first;
  EXPECT_EQ(bars, "1112221211");
}

// ===========================================================================================
// Bounds and data no symbol can carry
// ===========================================================================================

TEST(BarCodeBounds, LongSymbolsAtHighResolutionsBuildWhole) {
  // 60 characters of Code 128 at 1200 pixels per inch: 695 modules of 12
  // pixels.
  TppBarCodeSymbol code128 = Symbol(bcCode128, std::string(1, static_cast<char>(c128::StartB)) + std::string(60, 'x'));
  const std::string modules = Build(code128, 1200);
  EXPECT_TRUE(code128.CodeOK);
  // The start, 60 characters and the check value make 62 * 11 = 682 modules, and the stop adds 13.
  // At 1200 pixels per inch a module is 254 * 1200 / 25400 = 12 pixels.
  EXPECT_EQ(modules.size(), 695u * 12);
  // A 5-digit add-on at 0.013 inch and 2400 pixels per inch: 47 modules of
  // 31 pixels.
  TppBarCodeSymbol upc = Symbol(bcUPC_A, "01234567890");
  upc.BarWidth = 330;
  upc.AddOnCode = "12345";
  // 330 * 2400 / 25400 is 31.18, so 31 pixels a module.
  EXPECT_EQ(ppBuildAddOnModuleString(upc, 2400).size(), 47u * 31);
}

TEST(BarCodeBounds, SymbolsPastTheBoundAreRefused) {
  struct Case {
    const char* What;
    TppBarCodeSymbol Symbol;
    Integer Resolution;
  };
  TppBarCodeSymbol wide = Symbol(bcUPC_A, "01234567890");
  // At 2400 pixels per inch one module alone would be wider than an Integer can count, so the
  // width has to be checked before it is converted.
  wide.BarWidth = std::numeric_limits<Integer>::max();
  TppBarCodeSymbol ratio = Symbol(bcInt2of5, "12", false, 1e30f);
  TppBarCodeSymbol infinite = Symbol(bcCode39, "A", true, std::numeric_limits<Single>::infinity());
  TppBarCodeSymbol longData = Symbol(bcCode39, std::string(200000, 'A'));
  TppBarCodeSymbol veryLongData = Symbol(bcMSI, std::string(3000000, '7'), false);
  // 70000 characters with the start and check value need 70002 * 11 + 13 = 770035 modules of 24
  // pixels, 18480840 in all. As this is refused, the bound lies below that number.
  TppBarCodeSymbol longCode128 = Symbol(bcCode128, std::string(1, static_cast<char>(c128::StartB)) + std::string(70000, 'x'));
  const Case cases[] = {
      {"a huge bar width", wide, 2400},
      {"a huge ratio", ratio, 300},
      {"an infinite ratio", infinite, 300},
      {"long Code 39 at 2400 dpi", longData, 2400},
      {"very long MSI at 100 dpi", veryLongData, 100},
      {"long Code 128 at 2400 dpi", longCode128, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TppBarCodeSymbol s = c.Symbol;
    std::vector<std::string> reported;
    EXPECT_EQ(ppBuildModuleString(s, c.Resolution, [&](const std::string& m) { reported.push_back(m); }), "");
    EXPECT_FALSE(s.CodeOK);
    // Unlike a Code 128 encoding error, a symbol that is too large is refused without a message;
    // only CodeOK tells it.
    EXPECT_TRUE(reported.empty());
  }
  // Code 39 at ratio 2 and 24 pixels a module: 14 modules a character with
  // its gap. As many characters as fit are built, one more is refused.
  const size_t perCharacter = 14 * 24;
  // The division drops the remainder, so fit is the number of whole characters within the bound,
  // counting the start and the stop.
  const size_t fit = ppMaxModulePixels / perCharacter;
  // fit - 2 characters of data with the start and stop make exactly fit. The case below has one
  // more and must be refused whole, not cut.
  TppBarCodeSymbol inside = Symbol(bcCode39, std::string(fit - 2, 'A'), true, 2);
  EXPECT_EQ(Build(inside, 2400).size(), fit * perCharacter);
  EXPECT_TRUE(inside.CodeOK);
  TppBarCodeSymbol outside = Symbol(bcCode39, std::string(fit - 1, 'A'), true, 2);
  EXPECT_EQ(Build(outside, 2400), "");
  EXPECT_FALSE(outside.CodeOK);
  // An add-on past the bound is left out.
  TppBarCodeSymbol addOn = Symbol(bcEAN_8, "2012345");
  addOn.AddOnCode = "12";
  // A module becomes about 1.89 million pixels wide, and the 20 modules of a two-digit add-on
  // would need about 37.8 million.
  addOn.BarWidth = 20000000;
  EXPECT_EQ(ppBuildAddOnModuleString(addOn, 2400), "");
}

TEST(BarCodeBounds, NoWidthOrNoRatioBuildsWithoutThem) {
  // Bar width 0 (or less), or no resolution: no pixels at all.
  for (Integer barWidth : {0, -254}) {
    TppBarCodeSymbol s = Symbol(bcCode39, "AB");
    s.BarWidth = barWidth;
    EXPECT_EQ(Build(s, 300), "");
    // CodeOK stays True: a width of 0 or below means there is nothing to draw and is no fault of
    // the data. A symbol past the bound clears it.
    EXPECT_TRUE(s.CodeOK);
  }
  TppBarCodeSymbol zero = Symbol(bcUPC_A, "01234567890");
  EXPECT_EQ(Build(zero, 0), "");
  TppBarCodeSymbol negative = Symbol(bcUPC_A, "01234567890");
  EXPECT_EQ(Build(negative, -300), "");
  // A ratio of 0 or less, or none at all, leaves the wide elements out.
  for (Single ratio : {0.0f, -3.0f, std::numeric_limits<Single>::quiet_NaN()}) {
    // "1" has the bars wide, narrow, narrow, narrow, wide and "2" the spaces narrow, wide, narrow,
    // narrow, wide. Without the wide ones the five positions leave "0", "1", "10", "10" and
    // nothing, which is 011010.
    TppBarCodeSymbol s = Symbol(bcInt2of5, "12", false, ratio);
    // Start; "1" and "2" without their wide elements; the stop without its
    // wide bar.
    EXPECT_EQ(Build(s), "1010" + std::string("011010") + "01") << ratio;
  }
}

TEST(BarCodeBounds, DataASymbologyCannotCarryIsRefused) {
  struct Case {
    TppBarCodeType Type;
    std::string Data;
    bool Calc;
  };
  // Calc changes the length that is right: "01234567890" is refused for UPC-A when it is False,
  // because the check digit must then be in the data. Two EAN entries hold the capital letter O in
  // place of a zero.
  const Case cases[] = {
      {bcUPC_A, "0123456789A", true},  {bcUPC_A, "0123456789", true},   {bcUPC_A, "0123456789012", true},
      {bcUPC_A, "01234567890", false}, {bcUPC_A, "01234 567890", true}, {bcUPC_E, "01234", true},
      {bcUPC_E, "01234A", true},       {bcUPC_E, "012345", false},      {bcUPC_E, "01234567", true},
      {bcEAN_13, "00123456789", true}, {bcEAN_13, "00123456789O", true}, {bcEAN_13, "001234567890", false},
      {bcEAN_8, "201234", true},       {bcEAN_8, "2O12345", true},      {bcEAN_8, "2012345", false},
      {bcInt2of5, "12A", true},        {bcInt2of5, "123", false},       {bcInt2of5, "12 34", false},
      {bcCode39, "ab#", true},         {bcCode39, "A*B", true},         {bcCode39, "**A", true},
      {bcPostnet, "1234A", true},      {bcPostnet, "12 34", true},      {bcFIM, "D", true},
      {bcFIM, "1", true},              {bcCodabar, "A12", true},        {bcCodabar, "12B", true},
      {bcCodabar, "A12B34B", true},    {bcCodabar, "A1*2B", true},      {bcCodabar, "A", true},
      {bcMSI, "12A", true},            {bcMSI, "-12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + c.Data);
    TppBarCodeSymbol s = Symbol(c.Type, c.Data, c.Calc);
    EXPECT_EQ(Build(s), "");
    EXPECT_FALSE(s.CodeOK);
    // A refusal must leave Data as it was given, without an added check digit or changed letters,
    // so that the caller still has the original to show.
    EXPECT_EQ(s.Data, c.Data);
  }
  // Blank data is nothing to draw, not an error.
  for (const std::string blank : {"", "   ", "\t\r\n"}) {
    TppBarCodeSymbol s = Symbol(bcCode39, blank);
    EXPECT_EQ(Build(s), "");
    // CodeOK remains True for blank data, which sets it apart from the refusals above; the empty
    // string alone does not tell the two cases apart.
    EXPECT_TRUE(s.CodeOK);
  }
  // Lower case is read as upper case where the symbology says so.
  TppBarCodeSymbol lower = Symbol(bcCode39, "code39");
  TppBarCodeSymbol upper = Symbol(bcCode39, "CODE39");
  EXPECT_EQ(Build(lower), Build(upper));
}

TEST(BarCodeBounds, AddOnOnlyForUPCAndEANWithTwoOrFiveDigits) {
  struct Case {
    TppBarCodeType Type;
    std::string AddOn;
    size_t Modules;
  };
  // " 1" and "-1234" have a right length and would pass a conversion to a number, so each
  // character has to be tested for being a digit. A right add-on on Code 39 or Code 128 gives
  // nothing either.
  const Case cases[] = {
      {bcUPC_A, "12", 20},  {bcUPC_E, "12345", 47}, {bcEAN_13, "99", 20}, {bcEAN_8, "00000", 47},
      {bcCode39, "12", 0},  {bcCode128, "12345", 0}, {bcUPC_A, "", 0},    {bcUPC_A, "1", 0},
      {bcUPC_A, "123", 0},  {bcUPC_A, "1234", 0},    {bcUPC_A, "123456", 0},
      {bcUPC_A, "1A", 0},   {bcUPC_A, "1234X", 0},   {bcEAN_13, " 1", 0},  {bcEAN_13, "-1234", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + c.AddOn);
    // The main data is empty on purpose: the add-on is built from the type, AddOnCode and the
    // widths and does not need a main symbol.
    TppBarCodeSymbol s = Symbol(c.Type, "");
    s.AddOnCode = c.AddOn;
    std::string modules;
    // An exception would come from turning text such as "1A" into a number without testing it
    // first; an add-on that cannot be drawn must give an empty string.
    EXPECT_NO_THROW(modules = ppBuildAddOnModuleString(s, kOneModuleResolution));
    EXPECT_EQ(modules.size(), c.Modules);
    if (c.Modules) {
      // Both add-on lengths open with this guard, which tells a reader where the add-on begins.
      EXPECT_EQ(modules.substr(0, 4), "1011");
    }
  }
}

}  // namespace
