/*
 * Converts text between Windows-1252, UTF-8, UTF-16 and plain code points. The loops that read
 * UTF-8 step through it with NextCodePoint, which moves the caller's index, and non-ASCII output
 * in UTF-8 is written by AppendUtf8. Both turn invalid input into U+FFFD, so the conversions need
 * no error path of their own. One table serves both directions of Windows-1252.
 */
#include "platform/core/TextCodec.h"

namespace {
// Code points of the bytes 0x80..0x9F in Windows-1252; the unassigned ones
// are taken as the C1 controls of the same value.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Replacing bad values first means the branches below see only code points that UTF-8 can
  // encode.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, splits into 2, 0x02 and 0x2C and is written as E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char16_t Cp1252ByteToChar(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b; }

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) out += c;
    else AppendUtf8(out, Cp1252ByteToChar(b));
  }
  return out;
}

char32_t Cp1252CodeToUnicode(unsigned char code) {
  if (code < 0x80 || code >= 0xA0) return code;
  const char32_t cp = kCp1252High[code - 0x80];
  // The unassigned entries are the only ones in the table below 0xA0, so this test finds exactly
  // those.
  return cp < 0xA0 ? kNoCp1252Char : cp;  // unassigned: kept as a C1 control above
}

std::string Utf8ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char32_t cp = NextCodePoint(s, i);  // U+FFFD for an invalid byte
    const int code = UnicodeToCp1252Code(cp);
    // Code 0 is a real character, so only a negative code means there is no byte.
    out += code < 0 ? replacement : static_cast<char>(code);
  }
  return out;
}

int UnicodeToCp1252Code(char32_t cp) {
  // Values 0x80 to 0x9F must go through the table: 0x81 is found there, but 0x80 gives -1 because
  // that byte is U+20AC.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == cp) return 0x80 + k;
  return -1;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A surrogate without its partner skips
      // this and is replaced by AppendUtf8.
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);
  }
  return out;
}

char32_t NextCodePoint(std::string_view s, size_t& i) {
  // The caller must make sure that i < s.size().
  const unsigned char b = static_cast<unsigned char>(s[i]);
  int len;
  char32_t cp;
  if (b < 0x80) { ++i; return b; }
  // C0 and C1 could only begin overlong forms, so two-byte sequences need no overlong check below.
  if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
  else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
  else { ++i; return 0xFFFD; }
  if (i + static_cast<size_t>(len) > s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k < len; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    // Advancing by one only lets the byte that broke the sequence be read afresh: E2 41 42 gives
    // U+FFFD, "A", "B".
    if ((c & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(len);
  return cp;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  // Only a first estimate: an invalid byte grows to the three bytes of U+FFFD.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) AppendUtf8(out, NextCodePoint(s, i));
  return out;
}

std::u32string Utf8ToCodePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) out.push_back(NextCodePoint(s, i));
  return out;
}

std::string CodePointsToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) AppendUtf8(out, cp);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string text;
  text.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char32_t cp = NextCodePoint(s, i);
    // U+1F600 leaves 0xF600, giving D83D and DE00. NextCodePoint never returns a surrogate, so the
    // other branch can store its value as it is.
    if (cp > 0xFFFF) {
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(cp);
    }
  }
  return text;
}
