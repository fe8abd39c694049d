// Windows-1252 to and from UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/TextCodec.h"

namespace {

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

TEST(TextCodec, Utf8ToCp1252WritesOneByteACharacter) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp1252;
  };
  const Case cases[] = {
      {"ASCII as is", "Total: 12.50 (net)\t\r\n", "Total: 12.50 (net)\t\r\n"},
      {"Latin-1 range", "\xC2\xA0\xC3\xA9\xC3\xBF\xC2\xB6", "\xA0\xE9\xFF\xB6"},
      {"the 0x80 block", "\xE2\x82\xAC \xE2\x80\x9A \xC6\x92 \xC5\xB8 \xE2\x84\xA2", "\x80 \x82 \x83 \x9F \x99"},
      {"outside the code page", "\xC4\x8D|\xE4\xB8\xAD|\xF0\x9F\x98\x80|\xC2\x80", "?|?|?|?"},
      {"unassigned codes as C1 controls", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
      {"invalid bytes one by one", "a\xFF" "b\xE2\x82" "c\xC3", "a?b??c?"},
      {"overlong form", "\xC0\xAF", "??"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
  // The second argument takes the place of '?': U+010D has no byte and becomes '_', while U+00E9
  // still becomes E9.
  EXPECT_EQ(Utf8ToCp1252("\xC4\x8D\xC3\xA9", '_'), "_\xE9");
}

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // The string holds the zero byte too, so the conversions must go by length and not stop at a
  // terminator.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// What a byte reads as: the unassigned ones as their own C1 controls, unlike
// Cp1252CodeToUnicode, which has no character for them.
TEST(TextCodec, Cp1252ByteToChar) {
  struct Case {
    unsigned char byte;
    char16_t ch;
  };
  // The cases sit on the edges of the block 0x80 to 0x9F, outside which a byte equals its code
  // point.
  const Case cases[] = {{0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
                        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
                        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
                        {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    // Cast to int so that a failure prints the byte as a number, not as a raw character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp1252ByteToChar(c.byte), c.ch);
  }
}

TEST(TextCodec, Cp1252CodeToUnicode) {
  struct Case {
    unsigned char code;
    char32_t cp;
  };
  const Case cases[] = {{0x00, 0x0000}, {0x41, 'A'},    {0x7F, 0x7F},   {0x80, 0x20AC}, {0x81, kNoCp1252Char},
                        {0x8A, 0x0160}, {0x8D, kNoCp1252Char}, {0x8F, kNoCp1252Char}, {0x90, kNoCp1252Char},
                        {0x91, 0x2018}, {0x9D, kNoCp1252Char}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Cp1252CodeToUnicode(c.code), c.cp);
  }
  // Every assigned code agrees with both conversions.
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp1252CodeToUnicode(static_cast<unsigned char>(b));
    // Unassigned codes have no code point to encode, so they are left to the round trip test
    // above.
    if (cp == kNoCp1252Char) continue;
    SCOPED_TRACE(b);
    // The count and character constructor gives a one-byte string even for byte 0, which a C
    // string would turn into an empty one.
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(b))), Utf8(cp));
    EXPECT_EQ(Utf8ToCp1252(Utf8(cp)), std::string(1, static_cast<char>(b)));
  }
}

TEST(TextCodec, CodePointsCountCharacters) {
  struct Case {
    std::string utf8;
    std::u32string chars;
  };
  // The third case is six bytes but four characters, so a count of bytes would show up here.
  const Case cases[] = {
      {"", U""},
      {"cat", U"cat"},
      {"\xC4\x8D" "a\xC5\xA1" "a", U"\u010Da\u0161a"},
      {"\xE2\x82\xAC 5", U"\u20AC 5"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCodePoints(c.utf8), c.chars);
    EXPECT_EQ(CodePointsToUtf8(c.chars), c.utf8);
  }
  // An invalid byte is one character.
  EXPECT_EQ(Utf8ToCodePoints("a\xFF" "b"), U"a\uFFFDb");
}

}  // namespace

// UTF-16 counts a character beyond the basic plane as two units; a broken
// sequence becomes one replacement character; the way back gives the text.
TEST(TextCodec, Utf8ToUtf16CountsUnitsAndReplacesBrokenSequences) {
  EXPECT_EQ(Utf8ToUtf16(""), u"");
  EXPECT_EQ(Utf8ToUtf16("a\xC4\x8D"), u"a\u010D");
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
  EXPECT_EQ(Utf8ToUtf16("x\xC4"), u"x\uFFFD");
  // Only valid text can come back unchanged, since a replaced sequence has lost its original
  // bytes.
  for (const char* text : {"stove", "\xC5\xA1\xC4\x8D\xC5\xBE", "\xF0\x9F\x98\x80!"})
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}
