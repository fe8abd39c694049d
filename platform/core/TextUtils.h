#pragma once
// Small text helpers: case-insensitive text, digits, blanks and identifiers.
// Only the ASCII letters fold; every other byte (UTF-8 sequences among them)
// compares and copies exactly.
#include <string>
#include <string_view>

inline constexpr char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline constexpr char LoCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Every letter of the UTF-8 text in upper or lower case, as the user's
// language writes it ("čaša" -> "ČAŠA"); text that is not UTF-8 keeps its
// bytes.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Equal apart from the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);
// Byte comparison with ASCII letters folded to lower case (<0, 0, >0): the
// order case-insensitive string lists sort in.
int CompareText(std::string_view a, std::string_view b);
// `s` begins with `prefix`, ignoring the case of ASCII letters.
bool StartsText(std::string_view prefix, std::string_view s);

// ---- digits and blanks -------------------------------------------------------------
// The ASCII digits 0-9 only (no other script's digits, whatever the locale).
inline constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
inline constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// `s` is not empty and holds only the digits 0-9.
bool AllDigits(std::string_view s);
// `s` without the blanks it begins and ends with. Blanks are spaces and tabs
// unless `blanks` names others (" " for spaces only, " \t\r" where lines may
// end in a carriage return).
std::string Trimmed(std::string_view s, std::string_view blanks = " \t");

// ---- identifiers -------------------------------------------------------------------
inline constexpr bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// A letter or "_" followed by letters, digits and "_"; with `allowDots`, such
// parts joined by single dots ("Font.Name").
bool IsValidIdent(std::string_view ident, bool allowDots = false);
