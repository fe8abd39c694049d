#pragma once
// Conversions between the text encodings that streams carry and the UTF-8
// the program uses everywhere.
#include <string>
#include <string_view>

// Windows-1252 (the 8-bit text of older streams) to UTF-8.
std::string Cp1252ToUtf8(std::string_view s);
// The character a Windows-1252 byte reads as; the five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the C1 controls of their own value.
char16_t Cp1252ByteToChar(unsigned char b);
// UTF-8 to Windows-1252 bytes, one byte a character: a character the code
// page has no byte for, and each invalid byte of the input, becomes
// `replacement`. The unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D come
// back from the C1 controls Cp1252ToUtf8 reads them as, so every byte string
// survives the round trip.
std::string Utf8ToCp1252(std::string_view s, char replacement = '?');
// The Windows-1252 code of a character (the C1 controls 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D as their own codes, as Utf8ToCp1252 writes them), or -1
// when the code page has none.
int UnicodeToCp1252Code(char32_t cp);
// The character a Windows-1252 code stands for; kNoCp1252Char for the five
// codes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
inline constexpr char32_t kNoCp1252Char = 0xFFFFFFFF;
char32_t Cp1252CodeToUnicode(unsigned char code);
// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);
// Appends the UTF-8 form of a code point (U+FFFD for invalid ones).
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the code point at s[i] and advances i; invalid bytes give U+FFFD
// and advance by one.
char32_t NextCodePoint(std::string_view s, size_t& i);
// The characters (code points) of UTF-8 text, each invalid byte as U+FFFD,
// and back: for text that is counted, cut and compared by characters.
std::u32string Utf8ToCodePoints(std::string_view s);
std::string CodePointsToUtf8(std::u32string_view s);
