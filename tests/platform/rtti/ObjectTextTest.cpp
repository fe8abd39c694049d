/*
 * Checks the conversion of component objects between the binary stream form and the text form, in
 * both directions. Inputs are assembled byte by byte with a small builder, converted, and compared
 * with literal text or with a hex dump of the expected bytes. Table-driven cases cover values,
 * object headers, resource entries and malformed input with its exact message; further tests cover
 * nesting, truncation, stream positions, number formatting and large data. Where a stream is
 * spelled as the writer would spell it, the text is also converted back and must give the same
 * bytes.
 */
#include "platform/rtti/ObjectText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/io/Streams.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

// Builds binary streams byte by byte (little-endian).
struct Bytes {
  // Holds what has been appended so far. The appending methods return the builder itself, so a
  // stream can be written as one chain in the order of its bytes.
  std::string b;
  // Keeps the low eight bits of v, so both tags such as 0xF2 and plain counts can be passed as an
  // int.
  Bytes& u8(int v) {
    b += static_cast<char>(v);
    return *this;
  }
  // Appends the n lowest bytes of v, lowest first. Signed values are passed cast to uint64_t and
  // simply cut: -129 with n = 2 gives 7F FF. From the ninth byte on zeros are written, because
  // shifting a 64-bit value by 64 or more is undefined; this makes le(0, 16) a valid way to write
  // sixteen zero bytes.
  Bytes& le(uint64_t v, int n) {
    for (int k = 0; k < n; ++k) b += static_cast<char>(k < 8 ? (v >> (8 * k)) & 0xFF : 0);
    return *this;
  }
  Bytes& raw(const std::string& s) {
    b += s;
    return *this;
  }
  // The length goes into a single byte, so s must not exceed 255 characters. An empty string comes
  // out as one zero byte, the same byte that u8(0) writes to end a list.
  Bytes& str(const std::string& s) {  // short string
    return u8(static_cast<int>(s.size())).raw(s);
  }
  // Copies the first ten bytes of the long double and drops the padding behind them. This needs a
  // platform whose long double is the 80-bit x87 format stored little-endian.
  Bytes& ext(long double v) {
    char t[sizeof v] = {};
    std::memcpy(t, &v, 10);
    b.append(t, 10);
    return *this;
  }
  // Goes through memcpy to get the bit pattern of the float without breaking the aliasing rules;
  // le then fixes the byte order.
  Bytes& f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return le(u, 4);
  }
  Bytes& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return le(u, 8);
  }
  // Implicit on purpose of use: the case tables below put whole chains where a std::string is
  // expected, and the converters can be given a builder directly.
  operator std::string() const { return b; }
};

// The tag byte that precedes each value in the binary form. vaNull is 0, the same byte that closes
// lists, sets, collections and property lists, so a null cannot be told from the end inside a
// list.
constexpr int vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5,
              vaString = 6, vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11,
              vaLString = 12, vaNil = 13, vaCollection = 14, vaSingle = 15, vaCurrency = 16,
              vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20;

// Turns bytes into spaced hex pairs so that a failed comparison prints something readable. The
// loop variable is unsigned char because a negative char would give a negative index into the
// digit table.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
    r += ' ';
  }
  return r;
}

// An object "Obj: TTest" with the single property P = value.
std::string OneValueStream(const std::string& value) {
  // Of the two closing zeros the first ends the property list and the second ends the list of
  // children. The value must bring its own tag and, where it has one, its own terminator.
  return Bytes().raw("TPF0").str("TTest").str("Obj").str("P").raw(value).u8(0).u8(0);
}
// The value sits at an indent of two, so the further lines of a multi-line value in the case
// tables start with four blanks, and nested ones with more.
std::string OneValueText(const std::string& value) {
  return "object Obj: TTest\r\n  P = " + value + "\r\nend\r\n";
}

// One value in both forms. The conversion to text is checked for each case; the way back is
// checked just for canonical ones, since several binary spellings can share one text.
struct ValueCase {
  const char* what;
  std::string value;  // tag and payload
  std::string text;
  bool canonical;     // as our writer writes it: the text converts back to the same bytes
};

std::string Ascii(char c, int n) { return std::string(static_cast<size_t>(n), c); }
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Wraps each value in a one-property object, so a case needs to spell out just the tag, the
// payload and the expected text.
TEST(ObjectText, ValuesConvertToTextAndCanonicalOnesBack) {
  // 64 characters is the longest piece the writer puts on one line. With x64 + "z" the 65th
  // character moves to a continuation line, joined by " +" and indented two more.
  const std::string x64 = Ascii('x', 64);
  const std::string y = Ascii('y', 64);
  // Some payloads need arithmetic to follow. Currency is a 64-bit integer in units of 1/10000, so
  // 125000 reads as 12.5C and -1 as -0.0001C. High bytes of ANSI strings become Unicode code
  // points, 0x80 giving #8364, and such strings are not canonical because the way back does not
  // produce an ANSI tag. Each undecodable UTF-8 byte becomes #65533: the three bytes ED A0 80 give
  // three of them. A UTF-16 surrogate pair joins into one code, D83D DE00 giving #128512.
  const std::vector<ValueCase> cases = {
      {"null", Bytes().u8(vaNull), "Null", true},
      {"int8", Bytes().u8(vaInt8).le(static_cast<uint64_t>(-5), 1), "-5", true},
      {"int8 max", Bytes().u8(vaInt8).u8(127), "127", true},
      {"int16", Bytes().u8(vaInt16).le(static_cast<uint64_t>(-129), 2), "-129", true},
      {"int32", Bytes().u8(vaInt32).le(70000, 4), "70000", true},
      {"int32 min", Bytes().u8(vaInt32).le(0x80000000u, 4), "-2147483648", true},
      {"int64", Bytes().u8(vaInt64).le(2147483648u, 8), "2147483648", true},
      {"int64 min", Bytes().u8(vaInt64).le(0x8000000000000000u, 8), "-9223372036854775808", true},
      {"wide tag for small int", Bytes().u8(vaInt32).le(5, 4), "5", false},
      {"extended", Bytes().u8(vaExtended).ext(1.5L), "1.5", true},
      {"extended whole", Bytes().u8(vaExtended).ext(2.0L), "2.0", true},
      {"extended negative zero", Bytes().u8(vaExtended).ext(-0.0L), "-0.0", true},
      {"extended exponent", Bytes().u8(vaExtended).ext(1e300L), "1E300", true},
      {"extended small", Bytes().u8(vaExtended).ext(1.5e-5L), "1.5E-5", true},
      {"extended from double", Bytes().u8(vaExtended).ext(static_cast<long double>(0.1)),
       "0.10000000000000000555", true},
      {"extended 18 digits", Bytes().u8(vaExtended).ext(123456789012345678.0L),
       "123456789012345678.0", true},
      {"extended denormal", Bytes().u8(vaExtended).le(1, 8).le(0, 2), "3.64519953188247E-4951", true},
      {"single", Bytes().u8(vaSingle).f32(0.25f), "0.25S", true},
      {"single inexact", Bytes().u8(vaSingle).f32(0.1f), "0.100000001490116S", true},
      {"single whole", Bytes().u8(vaSingle).f32(-2.0f), "-2S", true},
      {"currency", Bytes().u8(vaCurrency).le(125000, 8), "12.5C", true},
      {"currency tiny", Bytes().u8(vaCurrency).le(static_cast<uint64_t>(-1), 8), "-0.0001C", true},
      {"currency zero", Bytes().u8(vaCurrency).le(0, 8), "0C", true},
      {"currency min", Bytes().u8(vaCurrency).le(0x8000000000000000u, 8), "-922337203685477.5808C", true},
      {"date", Bytes().u8(vaDate).f64(45000.5), "45000.5D", true},
      {"date inexact", Bytes().u8(vaDate).f64(0.1), "0.1D", true},
      {"string", Bytes().u8(vaString).str("abc"), "'abc'", true},
      {"string quote", Bytes().u8(vaString).str("it's"), "'it''s'", true},
      {"string empty", Bytes().u8(vaString).str(""), "''", true},
      {"string controls", Bytes().u8(vaString).str("a\r\nb\t"), "'a'#13#10'b'#9", true},
      {"string 64 chars one piece", Bytes().u8(vaString).str(x64), "'" + x64 + "'", true},
      {"string 65 chars split", Bytes().u8(vaString).str(x64 + "z"), "'" + x64 + "' +\r\n    'z'", true},
      {"long ascii", Bytes().u8(vaLString).le(300, 4).raw(Ascii('y', 300)),
       "'" + y + "' +\r\n    '" + y + "' +\r\n    '" + y + "' +\r\n    '" + y + "' +\r\n    '" +
           Ascii('y', 44) + "'",
       true},
      {"escape at piece border", Bytes().u8(vaString).str(Ascii('a', 63) + "\x01" + "b"),
       "'" + Ascii('a', 63) + "'#1 +\r\n    'b'", true},
      {"ansi high bytes", Bytes().u8(vaString).str("\xE9\x80\x81"), "#233#8364#129", false},
      {"ansi long string", Bytes().u8(vaLString).le(2, 4).raw("\x9F!"), "#376'!'", false},
      {"utf-8", Bytes().u8(vaUTF8String).le(12, 4).raw("Izra\xC4\x8Dunajte"), "'Izra'#269'unajte'", true},
      {"utf-8 four bytes", Bytes().u8(vaUTF8String).le(4, 4).raw("\xF0\x9F\x98\x80"), "#128512", true},
      {"utf-8 invalid bytes", Bytes().u8(vaUTF8String).le(3, 4).raw("a\xFF\xC3"), "'a'#65533#65533", false},
      {"utf-8 overlong", Bytes().u8(vaUTF8String).le(2, 4).raw("\xC0\xAF"), "#65533#65533", false},
      {"utf-8 surrogate", Bytes().u8(vaUTF8String).le(3, 4).raw("\xED\xA0\x80"), "#65533#65533#65533", false},
      {"utf-16 pair", Bytes().u8(vaWString).le(3, 4).le('A', 2).le(0xD83D, 2).le(0xDE00, 2), "'A'#128512", false},
      {"utf-16 lone surrogate", Bytes().u8(vaWString).le(2, 4).le(0xDC00, 2).le('b', 2), "#65533'b'", false},
      {"identifier", Bytes().u8(vaIdent).str("Button1Click"), "Button1Click", true},
      {"dotted identifier", Bytes().u8(vaIdent).str("Form1.Button1"), "Form1.Button1", true},
      {"false", Bytes().u8(vaFalse), "False", true},
      {"true", Bytes().u8(vaTrue), "True", true},
      {"nil", Bytes().u8(vaNil), "nil", true},
      {"binary", Bytes().u8(vaBinary).le(3, 4).raw("\x01\x02\xFF"), "{\r\n    0102FF}", true},
      {"binary empty", Bytes().u8(vaBinary).le(0, 4), "{}", true},
      {"binary two lines", Bytes().u8(vaBinary).le(33, 4).raw(Ascii('\xAB', 33)),
       "{\r\n    " + Repeat("AB", 32) + "\r\n    AB}",
       true},
      {"set", Bytes().u8(vaSet).str("opOne").str("opTwo").u8(0), "[opOne, opTwo]", true},
      {"set empty", Bytes().u8(vaSet).u8(0), "[]", true},
      {"list", Bytes().u8(vaList).u8(vaString).str("a").u8(vaString).str("b").u8(0),
       "(\r\n    'a'\r\n    'b')", true},
      {"list empty", Bytes().u8(vaList).u8(0), "()", true},
      {"nested list with long string",
       Bytes().u8(vaList).u8(vaInt8).u8(1).u8(vaList).u8(vaString).str(x64 + "z").u8(0).u8(0),
       "(\r\n    1\r\n    (\r\n      '" + x64 + "' +\r\n        'z'))", true},
      {"collection",
       Bytes().u8(vaCollection).u8(vaList).str("Width").u8(vaInt8).u8(50).u8(0)
           .u8(vaInt8).u8(3).u8(vaList).u8(0).u8(0),
       "<\r\n    item\r\n      Width = 50\r\n    end\r\n    item [3]\r\n    end>", true},
      {"collection empty", Bytes().u8(vaCollection).u8(0), "<>", true},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bin = OneValueStream(c.value);
    const std::string text = OneValueText(c.text);
    EXPECT_EQ(BinaryToCrLfText(bin), text);
    // A non-canonical case loses its original tag in the text: an vaInt32 holding 5 prints as "5",
    // which reads back as vaInt8, so its bytes cannot match.
    if (c.canonical) {
      EXPECT_EQ(Hex(TextToBinary(text)), Hex(bin));
    }
  }
}

// The object header: prefix flags, child position, empty names.
TEST(ObjectText, ObjectHeadersConvertBothWays) {
  // The prefix is the optional flag byte, plus a child position where the flags announce one. The
  // class is TForm1 throughout.
  struct Case {
    std::string prefix;
    std::string name;
    const char* header;
    bool canonical;
  };
  // A prefix byte has F in its high half and flags in its low half: 1 for inherited, 2 for a child
  // position that follows, 4 for inline. 0xF3 is 1 + 2, hence "inherited" with [300]. 0xF5 is 1 +
  // 4 and prints as inline alone, so the inherited flag is lost on the way back; 0xF0 carries no
  // flag and would come back without a prefix. Both are therefore marked non-canonical.
  const std::vector<Case> cases = {
      {"", "Form1", "object Form1: TForm1", true},
      {"\xF1", "Form1", "inherited Form1: TForm1", true},
      {"\xF4", "Form1", "inline Form1: TForm1", true},
      {Bytes().u8(0xF2).u8(vaInt8).u8(5), "Form1", "object Form1: TForm1 [5]", true},
      {Bytes().u8(0xF3).u8(vaInt16).le(300, 2), "Form1", "inherited Form1: TForm1 [300]", true},
      {"\xF5", "Form1", "inline Form1: TForm1", false},
      {"\xF0", "Form1", "object Form1: TForm1", false},
      {"", "", "object TForm1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The binary form stores the class name before the object name, while the text shows them the
    // other way round. With an empty name the text also drops the colon.
    const std::string bin = Bytes().raw("TPF0").raw(c.prefix).str("TForm1").str(c.name).u8(0).u8(0);
    const std::string text = std::string(c.header) + "\r\nend\r\n";
    EXPECT_EQ(BinaryToCrLfText(bin), text);
    if (c.canonical) {
      EXPECT_EQ(Hex(TextToBinary(text)), Hex(bin));
    }
  }
}

// A form with nested children, every kind of header and properties at
// several levels.
std::string FormStream() {
  // The bytes must stay in step with kFormText, because the two are compared in both directions.
  // Integers and strings here use the smallest fitting tag; anything wider would break the
  // comparison on the way back.
  Bytes b;
  b.raw("TPF0").str("TForm1").str("Form1");
  b.str("Left").u8(vaInt16).le(305, 2);
  b.str("Font.Name").u8(vaString).str("MS Sans Serif");
  b.str("OnClick").u8(vaIdent).str("Button1Click");
  // A list holding a collection with one item. The item opens with vaList and holds A = nil; the
  // three zeros then close the item, the collection and the list, in that order.
  b.str("Tags").u8(vaList).u8(vaCollection).u8(vaList).str("A").u8(vaNil).u8(0).u8(0).u8(0);
  // Ends the properties of Form1. What follows is read as children until the zero that closes
  // them.
  b.u8(0);
  // 0xF2 announces a child position, which is itself stored as a tagged integer: vaInt8 and then
  // 2, shown as [2] in the text.
  b.u8(0xF2).u8(vaInt8).u8(2).str("TButton").str("Button1");
  b.str("Visible").u8(vaFalse).u8(0);  // end of properties
  b.u8(0);                               // end of children
  // Panel1 has no properties, so its property list is just the closing zero, and its children
  // start right after it.
  b.u8(0xF1).str("TPanel").str("Panel1").u8(0);
  // An empty name gives "object TLabel" in the text. The caption is the two UTF-8 bytes C3 A9,
  // which are code point 233 and are written as #233. The last two zeros close the label's
  // properties and its empty list of children.
  b.str("TLabel").str("").str("Caption").u8(vaUTF8String).le(2, 4).raw("\xC3\xA9").u8(0).u8(0);
  b.u8(0);  // end of Panel1's children
  b.u8(0);  // end of Form1's children
  return b;
}

// The text the writer must produce for FormStream, down to indentation and CR LF. The closing
// marks of a collection and a list share the line of the last item's end, as in "end>)".
const char* const kFormText =
    "object Form1: TForm1\r\n"
    "  Left = 305\r\n"
    "  Font.Name = 'MS Sans Serif'\r\n"
    "  OnClick = Button1Click\r\n"
    "  Tags = (\r\n"
    "    <\r\n"
    "      item\r\n"
    "        A = nil\r\n"
    "      end>)\r\n"
    "  object Button1: TButton [2]\r\n"
    "    Visible = False\r\n"
    "  end\r\n"
    "  inherited Panel1: TPanel\r\n"
    "    object TLabel\r\n"
    "      Caption = #233\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Compares against fixed data on each side, so an error made alike by the reader and the writer
// does not cancel out as it could in a pure round trip.
TEST(ObjectText, NestedObjectsConvertBothWays) {
  EXPECT_EQ(BinaryToCrLfText(FormStream()), kFormText);
  EXPECT_EQ(Hex(TextToBinary(kFormText)), Hex(FormStream()));
}

TEST(ObjectText, TextSurvivesTheRoundTrip) {
  // Must be spelled exactly as the writer does, since the result is compared character by
  // character. Thus Hint breaks after 64 characters, and Data breaks after 64 hex digits, which
  // are 32 bytes, leaving five bytes for the next line.
  const std::string text =
      "object Form1: TForm1\r\n"
      "  Left = -305\r\n"
      "  Big = 9223372036854775807\r\n"
      "  Caption = 'Izra'#269'unajte'\r\n"
      "  Hint = '" + Ascii('h', 64) + "' +\r\n"
      "    '''quoted'''#13#10#128512'end'\r\n"
      "  Items.Strings = (\r\n"
      "    'a'\r\n"
      "    ''\r\n"
      "    (\r\n"
      "      1\r\n"
      "      [x])\r\n"
      "    {}\r\n"
      "    <>)\r\n"
      "  Options = [opOne, opTwo]\r\n"
      "  Empty = []\r\n"
      "  Data = {\r\n"
      "    " + Ascii('0', 64) + "\r\n"
      "    0102030405}\r\n"
      "  Panels = <\r\n"
      "    item\r\n"
      "      Width = 50\r\n"
      "      Sub = <\r\n"
      "        item [-1]\r\n"
      "        end>\r\n"
      "    end\r\n"
      "    item [70000]\r\n"
      "      Width = 60\r\n"
      "    end>\r\n"
      "  Ratio = 1.5\r\n"
      "  Huge = 1E4000\r\n"
      "  Tiny = -2.5E-300\r\n"
      "  Small = 0.25S\r\n"
      "  Price = -12.5C\r\n"
      "  When = 45000.5D\r\n"
      "  Yes = True\r\n"
      "  Nothing = nil\r\n"
      "  Missing = Null\r\n"
      "  object Button1: TButton [2]\r\n"
      "    Visible = False\r\n"
      "    inline Frame: TFrame1\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object TTimer\r\n"
      "  end\r\n"
      "end\r\n";
  const std::string bin = TextToBinary(text);
  // Looks at the signature separately, because the comparison of texts says nothing about the
  // bytes in between.
  EXPECT_EQ(bin.substr(0, 4), "TPF0");
  EXPECT_EQ(BinaryToCrLfText(bin), text);
}

// Forms the parser takes besides the ones it writes, and the tag each gives.
TEST(ObjectText, ParserAcceptsOtherSpellings) {
  // The text is an accepted spelling of a value; the other field is the tag and payload it must
  // turn into. There is no check back to text, as the writer would choose a different spelling.
  struct Case {
    std::string text;
    std::string value;
  };
  // Integers take the smallest tag that holds them: 128 no longer fits vaInt8 and becomes vaInt16,
  // and -$10 is -16, stored as F0. Currency is rounded to four decimals with halves going to the
  // even neighbour: 0.00005 is 0.5 units and gives 0, 0.00015 is 1.5 units and gives 2. A string
  // of 256 characters needs vaLString because a short string's length is one byte. Joined pieces
  // form one string, #99 being the letter c.
  const std::vector<Case> cases = {
      {"$1F", Bytes().u8(vaInt8).u8(0x1F)},
      {"-$10", Bytes().u8(vaInt8).u8(0xF0)},
      {"$7FFFFFFFFFFFFFFF", Bytes().u8(vaInt64).le(0x7FFFFFFFFFFFFFFFu, 8)},
      {"128", Bytes().u8(vaInt16).le(128, 2)},
      {"-32769", Bytes().u8(vaInt32).le(static_cast<uint64_t>(-32769), 4)},
      {"-2147483649", Bytes().u8(vaInt64).le(static_cast<uint64_t>(-2147483649LL), 8)},
      {"1e3", Bytes().u8(vaExtended).ext(1000.0L)},
      {"2.5s", Bytes().u8(vaSingle).f32(2.5f)},
      {"1c", Bytes().u8(vaCurrency).le(10000, 8)},
      {"3d", Bytes().u8(vaDate).f64(3.0)},
      {"1.23456C", Bytes().u8(vaCurrency).le(12346, 8)},
      {"0.00005C", Bytes().u8(vaCurrency).le(0, 8)},
      {"0.00015C", Bytes().u8(vaCurrency).le(2, 8)},
      {"1.5E2C", Bytes().u8(vaCurrency).le(1500000, 8)},
      {"'a' + 'b'\r\n    + #99", Bytes().u8(vaString).str("abc")},
      {"'\xC3\xA9'", Bytes().u8(vaUTF8String).le(2, 4).raw("\xC3\xA9")},
      {"#0", Bytes().u8(vaString).str(std::string(1, '\0'))},
      {"'" + Ascii('q', 256) + "'", Bytes().u8(vaLString).le(256, 4).raw(Ascii('q', 256))},
      {"TRUE", Bytes().u8(vaTrue)},
      {"NIL", Bytes().u8(vaNil)},
      {"{ 01 0\r\n  a }", Bytes().u8(vaBinary).le(2, 4).raw("\x01\x0A")},
      {"[ a ,b ]", Bytes().u8(vaSet).str("a").str("b").u8(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(TextToBinary(OneValueText(c.text))), Hex(OneValueStream(c.value)));
  }
}

TEST(ObjectText, ResourceRoundTrip) {
  const std::string text = "object Form1: TForm1\r\n  Tag = 1\r\nend\r\n";
  const std::string bin = TextToBinary(text);
  // Signature 4, class name 7, object name 6, "Tag" 4, tagged integer 2 and two closing zeros make
  // 25. The sizes and padding below are built on this number, hence the fatal assertion.
  ASSERT_EQ(bin.size(), 25u);
  Bytes expected;
  // The entry starts with the data size 25 and the header size 44, then 0xFFFF marks a numeric
  // type, 10 being raw resource data. The header adds up as 12 bytes up to here, 12 for the name,
  // 4 for terminator and alignment, and 16 for the remaining fields.
  expected.le(25, 4).le(44, 4).le(0xFFFF, 2).le(10, 2);
  // The resource name is the class name in upper case, stored as two-byte characters.
  for (char c : std::string("TFORM1")) expected.le(static_cast<unsigned char>(c), 2);
  expected.le(0, 2).le(0, 2);  // terminator, alignment
  expected.le(0, 4).le(0x1030, 2).le(0, 2).le(0, 4).le(0, 4);
  // 25 bytes of data need three zeros to reach 28. The data size field still says 25, without the
  // padding.
  expected.raw(bin).u8(0).u8(0).u8(0);  // data aligned to 4

  TStringStream in(text), res;
  ObjectTextToResource(in, res);
  EXPECT_EQ(Hex(res.GetDataString()), Hex(expected));

  // Read back alone and behind the empty entry that starts a resource file,
  // followed by something else.
  const std::string marker = Bytes().le(0, 4).le(32, 4).le(0xFFFF, 2).le(0, 2).le(0xFFFF, 2).le(0, 2)
                                 .le(0, 16);
  // The marker is an entry with no data and a 32-byte header, which the reader has to skip. The
  // trailing "rest" shows whether it reads too far.
  for (const std::string& prefix : {std::string(), marker}) {
    TStringStream back(prefix + expected.b + "rest"), out;
    ObjectResourceToText(back, out);
    EXPECT_EQ(out.GetDataString(), text);
    // The position must lie behind the alignment bytes too, so that a following entry could be
    // read from there.
    EXPECT_EQ(back.GetPosition(), static_cast<Int64>(prefix.size() + expected.b.size()));
  }
}

TEST(ObjectText, MalformedResourcesRaise) {
  // A valid entry made once and used as the base for the damaged ones. Its header is 36 bytes long
  // and its data 11, as the class name has two characters.
  const std::string entry = [] {
    TStringStream in("object A: TA\r\nend"), res;
    ObjectTextToResource(in, res);
    return res.GetDataString();
  }();
  // Overwrites bytes in a copy without changing its length. Useful offsets are 0 for the data
  // size, 4 for the header size and 10 for the numeric type, which stands behind the 0xFFFF at 8.
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string s = entry;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Sizes that promise more than the stream holds end in a read error, sizes that contradict the
  // layout in a format error. A data size of 10 is one short of the 11-byte object, so the object
  // is cut off. A header size of 14 ends after the first character of the name, before its
  // terminator.
  const std::vector<Case> cases = {
      {"empty", "", "Stream read error"},
      {"short sizes", entry.substr(0, 6), "Stream read error"},
      {"header beyond the end", patched(4, Bytes().le(0x7FFFFFF0, 4)), "Stream read error"},
      {"data beyond the end", patched(0, Bytes().le(0xFFFFFFFF, 4)), "Stream read error"},
      {"data shorter than the object", patched(0, Bytes().le(10, 4)), "Stream read error"},
      {"header too small", patched(4, Bytes().le(4, 4)), "Invalid stream format"},
      {"wrong type", patched(10, Bytes().le(3, 2)), "Invalid stream format"},
      {"name not terminated", patched(4, Bytes().le(14, 4)), "Invalid stream format"},
      {"marker only", Bytes().le(0, 4).le(32, 4).le(0, 24), "Stream read error"},
  };
  for (const Case& c : cases) {
    TStringStream in(c.bytes), out;
    EXPECT_EQ(MessageOf<EReadError>([&] { ObjectResourceToText(in, out); }), c.message) << c.what;
  }
}

// Puts the given number of lists inside each other as the value of property P, then closes them
// with as many zeros. The last two zeros end the properties and the children.
std::string Nested(int lists) {
  Bytes b;
  b.raw("TPF0").str("T").str("A").str("P");
  for (int i = 0; i < lists; ++i) b.u8(vaList);
  for (int i = 0; i < lists; ++i) b.u8(0);
  return b.u8(0).u8(0);
}

// Each object has an empty name and no properties, so the next one is its first child. The second
// loop writes one zero per object to close its list of children, innermost first.
std::string NestedObjects(int objects) {
  Bytes b;
  b.raw("TPF0");
  for (int i = 0; i < objects; ++i) b.str("T").str("").u8(0);
  for (int i = 0; i < objects; ++i) b.u8(0);
  return b;
}

TEST(ObjectText, MalformedBinariesRaise) {
  // Announces 4294967295 bytes but supplies three. The expected result is a plain read error, not
  // a failed allocation of the announced size.
  const std::string tooLong = Bytes().u8(vaLString).le(0xFFFFFFFF, 4).raw("abc");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Extended values are checked for their form as well: exponent 0x7FFF is a NaN or infinity, a
  // missing top mantissa bit with exponent 0x3FFF is an unnormal, and that bit set with exponent 0
  // is a pseudo-denormal. Names are checked because they would land unquoted in the text: a
  // property called End or an identifier value "null" would be read back as something else.
  const std::vector<Case> cases = {
      {"empty", "", "Stream read error"},
      {"wrong signature", Bytes().raw("TPF1").str("T").str("A").u8(0).u8(0), "Invalid stream format"},
      {"unknown tag", OneValueStream(Bytes().u8(21)), "Invalid stream format"},
      {"tag 255", OneValueStream(Bytes().u8(255)), "Invalid stream format"},
      {"huge long string", OneValueStream(tooLong), "Stream read error"},
      {"huge utf-8", OneValueStream(Bytes().u8(vaUTF8String).le(0x7FFFFFFF, 4)), "Stream read error"},
      {"huge wide string", OneValueStream(Bytes().u8(vaWString).le(0x80000000, 4).le(0, 8)),
       "Stream read error"},
      {"huge binary", OneValueStream(Bytes().u8(vaBinary).le(0xFFFFFFF0, 4)), "Stream read error"},
      {"NaN extended", OneValueStream(Bytes().u8(vaExtended).le(0xC000000000000000u, 8).le(0x7FFF, 2)),
       "Invalid stream format"},
      {"unnormal extended", OneValueStream(Bytes().u8(vaExtended).le(1, 8).le(0x3FFF, 2)),
       "Invalid stream format"},
      {"pseudo-denormal extended", OneValueStream(Bytes().u8(vaExtended).le(0x8000000000000000u, 8).le(0, 2)),
       "Invalid stream format"},
      {"infinite single", OneValueStream(Bytes().u8(vaSingle).le(0x7F800000, 4)), "Invalid stream format"},
      {"NaN date", OneValueStream(Bytes().u8(vaDate).le(0x7FF8000000000000u, 8)), "Invalid stream format"},
      {"unknown prefix flag", Bytes().raw("TPF0").u8(0xF8).str("T").str("A").u8(0).u8(0),
       "Invalid stream format"},
      {"child position not an integer",
       Bytes().raw("TPF0").u8(0xF2).u8(vaString).str("x").str("T").str("A").u8(0).u8(0),
       "Invalid stream format"},
      {"collection item without list", OneValueStream(Bytes().u8(vaCollection).u8(vaInt8).u8(1).u8(vaNil)),
       "Invalid stream format"},
      {"empty class name", Bytes().raw("TPF0").str("").str("A").u8(0).u8(0), "Invalid stream format"},
      {"class name with blank", Bytes().raw("TPF0").str("T X").str("A").u8(0).u8(0), "Invalid stream format"},
      {"property name with line break",
       Bytes().raw("TPF0").str("T").str("A").str("P\r\nend").u8(vaNil).u8(0).u8(0), "Invalid stream format"},
      {"property named end", Bytes().raw("TPF0").str("T").str("A").str("End").u8(vaNil).u8(0).u8(0),
       "Invalid stream format"},
      {"identifier value with quote", OneValueStream(Bytes().u8(vaIdent).str("a'b")), "Invalid stream format"},
      {"empty identifier value", OneValueStream(Bytes().u8(vaIdent).str("")), "Invalid stream format"},
      {"identifier spelled like a constant", OneValueStream(Bytes().u8(vaIdent).str("null")),
       "Invalid stream format"},
      {"set element with dot at end", OneValueStream(Bytes().u8(vaSet).str("a.").u8(0)),
       "Invalid stream format"},
      {"lists 256 deep inside the object", Nested(256), "Nesting too deep in stream"},
      {"objects 257 deep", NestedObjects(257), "Nesting too deep in stream"},
      {"lists far too deep", Nested(1000000), "Nesting too deep in stream"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageOf<EReadError>([&] { BinaryToCrLfText(c.bytes); }), c.message) << c.what;
  }
  // The limit itself is fine.
  EXPECT_NO_THROW(BinaryToCrLfText(Nested(255)));
  // The deepest accepted nesting is 256 levels. The object itself counts as one, which is why 255
  // lists inside an object pass and 256 do not.
  EXPECT_NO_THROW(BinaryToCrLfText(NestedObjects(256)));
}

TEST(ObjectText, EveryTruncationRaisesReadError) {
  // Besides the two forms, this takes a ten-byte float and a wide string, so that cuts also fall
  // inside multi-byte payloads.
  for (const std::string& full : {FormStream(), TextToBinary(kFormText),
                                  OneValueStream(Bytes().u8(vaExtended).ext(1.5L)),
                                  OneValueStream(Bytes().u8(vaWString).le(2, 4).le('a', 4))}) {
    // Runs over the proper prefixes, from the empty one to the stream without its last byte. Even
    // that last cut must raise, since the zero closing the outer object is missing.
    for (size_t n = 0; n < full.size(); ++n) {
      EXPECT_EQ(MessageOf<EReadError>([&] { BinaryToCrLfText(full.substr(0, n)); }), "Stream read error")
          << "prefix of " << n << " bytes";
    }
  }
}

TEST(ObjectText, MalformedTextsRaiseWithLine) {
  // 256 lists plus the object itself make 257 levels, one more than allowed.
  const std::string deep = "object A: T\r\n  P = " + std::string(256, '(') + std::string(256, ')') + "\r\nend";
  struct Case {
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"", "'object' expected on line 1"},
      {"\r\n\r\nthing A: T\r\nend", "'object' expected on line 3"},
      {"object : T\r\nend", "Identifier expected on line 1"},
      {"object A: T [x]\r\nend", "Integer expected on line 1"},
      {"object A: T [1.5]\r\nend", "Integer expected on line 1"},
      {"object A: T [3000000000]\r\nend", "Number out of range on line 1"},
      {"object A: T [1\r\nend", "']' expected on line 2"},
      {"object A: T\r\n  Left 5\r\nend", "'=' expected on line 2"},
      {"object A: T\r\n  Left = 5 6\r\nend", "Identifier expected on line 2"},
      {"object A: T\r\n  Left = 5\r\n", "'end' expected on line 3"},
      {"object A: T\r\n  object B: T\r\n  end\r\n  Left = 1\r\nend", "'end' expected on line 4"},
      {"object A: T\r\n  Left = =\r\nend", "Invalid property value on line 2"},
      {"object A: T\r\n  C = 'abc\r\nend", "Unterminated string on line 2"},
      {"object A: T\r\n  C = 'abc", "Unterminated string on line 2"},
      {"object A: T\r\n  C = '\xC3('\r\nend", "Invalid string constant on line 2"},
      {"object A: T\r\n  C = #1114112\r\nend", "Invalid character code on line 2"},
      {"object A: T\r\n  C = #99999999999999999999\r\nend", "Invalid character code on line 2"},
      {"object A: T\r\n  C = #55296\r\nend", "Invalid character code on line 2"},
      {"object A: T\r\n  C = 'a'#\r\nend", "Invalid character code on line 2"},
      {"object A: T\r\n  C = 'a' + 1\r\nend", "String expected on line 2"},
      {"object A: T\r\n  D = {ABC}\r\nend", "Invalid binary value on line 2"},
      {"object A: T\r\n  D = {0G}\r\nend", "Invalid binary value on line 2"},
      {"object A: T\r\n  D = {00\r\n", "Invalid binary value on line 3"},
      {"object A: T\r\n  N = 9223372036854775808\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = $8000000000000000\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 1E5000\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 1E-5000\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 1E39S\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 1E309D\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 922337203685478C\r\nend", "Number out of range on line 2"},
      {"object A: T\r\n  N = 1.x\r\nend", "Invalid number on line 2"},
      {"object A: T\r\n  N = 12abc\r\nend", "Invalid number on line 2"},
      {"object A: T\r\n  N = 1E\r\nend", "Invalid number on line 2"},
      {"object A: T\r\n  N = $\r\nend", "Invalid number on line 2"},
      {"object A: T\r\n  S = [a b]\r\nend", "']' expected on line 2"},
      {"object A: T\r\n  S = [a,]\r\nend", "Identifier expected on line 2"},
      {"object A: T\r\n  L = (1\r\nend", "')' expected on line 3"},
      {"object A: T\r\n  L = (Null)\r\nend", "Invalid property value on line 2"},
      {"object A: T\r\n  C = <x>\r\nend", "'>' expected on line 2"},
      {"object A: T\r\n  C = <item\r\n  A = 1>\r\nend", "'end' expected on line 3"},
      {"object A: T\r\n  C = <item [a] end>\r\nend", "Integer expected on line 2"},
      {"object A: T\r\n  " + Ascii('p', 256) + " = 1\r\nend", "Identifier too long on line 2"},
      {deep, "Nesting too deep in stream on line 2"},
      {std::string(100000, '(') , "'object' expected on line 1"},
  };
  for (const Case& c : cases) {
    // Shows at most 80 characters of the text, as one case is 100000 characters long.
    EXPECT_EQ(MessageOf<EParserError>([&] { TextToBinary(c.text); }), c.message) << c.text.substr(0, 80);
  }
  // EParserError is a read error.
  EXPECT_THROW(TextToBinary("x"), EReadError);
}

// Both converters leave the input right after the object, so objects can
// follow each other in one stream.
TEST(ObjectText, InputIsLeftAfterTheObject) {
  const std::string one = Bytes().raw("TPF0").str("T").str("A").u8(0).u8(0);
  const std::string two = Bytes().raw("TPF0").str("U").str("B").u8(0).u8(0);
  // One output stream collects both objects, so the texts must follow each other without anything
  // in between.
  TStringStream bin(one + two), out;
  ObjectBinaryToText(bin, out);
  EXPECT_EQ(bin.GetPosition(), static_cast<Int64>(one.size()));
  ObjectBinaryToText(bin, out);
  EXPECT_EQ(bin.GetPosition(), static_cast<Int64>(one.size() + two.size()));
  EXPECT_EQ(out.GetDataString(), "object A: T\r\nend\r\nobject B: U\r\nend\r\n");

  // The first "end" is followed by blanks and a line break, the second by a bare line feed and an
  // open string. That string would raise an error if the parser read one token too many.
  const std::string text = "object A: T\r\nend  \r\nobject B: U end\n'unterminated";
  TStringStream in(text), res;
  ObjectTextToBinary(in, res);
  // 11 characters of header, 2 for its line break, 3 for "end", 2 blanks and 2 for the next line
  // break make 20: the rest of the line belongs to the object.
  EXPECT_EQ(in.GetPosition(), 20);
  ObjectTextToBinary(in, res);
  // 13 is the length of the unterminated string with its quote, so the parser stops exactly in
  // front of it, behind the line feed.
  EXPECT_EQ(in.GetPosition(), static_cast<Int64>(text.size()) - 13);
  EXPECT_EQ(Hex(res.GetDataString()), Hex(one + two));
}

// The text form always uses "." whatever the user's decimal separator.
TEST(ObjectText, DecimalSeparatorIgnoresFormatSettings) {
  // Format settings are shared by the whole test program. The copy is taken before the change
  // below, and the destructor puts it back even if a converter throws, so later tests are not
  // affected.
  struct Restore {
    TFormatSettings saved = *FormatSettings();
    ~Restore() { SetFormatSettings(saved); }
  } restore;
  // Swaps the usual roles of point and comma. A converter that used these settings would write 1,5
  // instead of 1.5, or fail to read the point.
  ChangeFormatSettings([](TFormatSettings& fs) {
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
  });
  // One property for each value type that is written with a decimal point. The currency holds
  // 12345 units of 1/10000, which is 1.2345.
  const std::string bin = Bytes().raw("TPF0").str("T").str("A")
                              .str("E").u8(vaExtended).ext(1.5L)
                              .str("S").u8(vaSingle).f32(0.5f)
                              .str("C").u8(vaCurrency).le(12345, 8)
                              .str("D").u8(vaDate).f64(2.25)
                              .u8(0).u8(0);
  const std::string text = "object A: T\r\n  E = 1.5\r\n  S = 0.5S\r\n  C = 1.2345C\r\n  D = 2.25D\r\nend\r\n";
  EXPECT_EQ(BinaryToCrLfText(bin), text);
  EXPECT_EQ(Hex(TextToBinary(text)), Hex(bin));
}

// Large values and long lists convert in time proportional to their size.
TEST(ObjectText, LargeInputsRoundTrip) {
  std::string big;
  // A line feed at each seventh position forces an escape between short runs of letters, so the
  // string writer keeps switching between quoted text and codes.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i % 7 == 0 ? '\n' : 'a' + i % 26);
  Bytes b;
  b.raw("TPF0").str("T").str("A");
  b.str("S").u8(vaLString).le(big.size(), 4).raw(big);
  b.str("B").u8(vaBinary).le(big.size(), 4).raw(big);
  b.str("L").u8(vaList);
  // The two-byte cut wraps values outside the 16-bit range: -50000 is stored as 15536 and 49999 as
  // -15537. Wrapped values stay clear of -128..127, so each of those 256 small values occurs
  // exactly once, which the size check at the end relies on.
  for (int i = 0; i < 100000; ++i) b.u8(vaInt16).le(static_cast<uint64_t>(i - 50000), 2);
  // Closes the list, then the properties, then the children.
  b.u8(0).u8(0).u8(0);
  // Small values get the smallest tag: build the expected canonical form by
  // converting twice.
  const std::string text = BinaryToCrLfText(b);
  // The hand-made stream is not canonical, so its bytes are not compared directly; the texts of
  // both streams must agree instead.
  const std::string canonical = TextToBinary(text);
  EXPECT_EQ(BinaryToCrLfText(canonical), text);
  EXPECT_EQ(canonical.size(), b.b.size() - 256);  // the items -128..127 shrink to vaInt8
}

// The byte order as the stream converters meet it: a component stream kept
// as a fixture reads to the values its bytes hold: 16- and 64-bit integers,
// extended, single, currency and date values.
TEST(ByteOrder, KnownComponentStreamStillReads) {
  // Opened in binary mode so that no line-end translation touches the bytes.
  std::ifstream file(std::string(FOLIAN_TEST_DATA) + "/fuzz/binary/seed-all-constructs", std::ios::binary);
  ASSERT_TRUE(file);
  TStringStream binary(std::string(std::istreambuf_iterator<char>(file), {}));
  TStringStream text;
  ObjectBinaryToText(binary, text);
  const std::string t = text.GetDataString();
  // Looks for single lines rather than the whole text, so other properties in the fixture do not
  // matter here. The line break in each pattern makes sure the value ends there.
  for (const char* line : {"Count = 32767\r\n", "Big = -9223372036854775808\r\n", "Precise = 0.0015\r\n",
                           "Ratio = 2.5S\r\n", "Price = 12.3456C\r\n", "When = 46000.5D\r\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  // And back to the very same bytes.
  text.SetPosition(0);
  TStringStream again;
  // Reads the text just written, which works because the position was set back to the start. The
  // comparison below holds only while the fixture is in the writer's canonical form.
  ObjectTextToBinary(text, again);
  EXPECT_EQ(again.GetDataString(), binary.GetDataString());
}

}  // namespace
