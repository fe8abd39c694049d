/*
 * Changes case, compares, trims and checks text held as byte strings. StartsText rests on SameText
 * and that on CompareText, so all three fold letters alike. Only the two Ansi functions decode the
 * text, going through Qt to change the case of non-ASCII letters.
 */
#include "platform/core/TextUtils.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

std::string UpperCase(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = UpCase(c);
  return u;
}

std::string LowerCase(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = LoCase(c);
  return l;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, bytes from 0x80 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(LoCase(a[i]));
    const auto y = static_cast<unsigned char>(LoCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

std::string Trimmed(std::string_view s, std::string_view blanks) {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // A non-blank exists here, so the last search succeeds: "  ab " has first 2 and last 3, length
  // 2.
  return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool IsValidIdent(std::string_view ident, bool allowDots) {
  // True at the start and after each dot, which rejects "", ".a", "a..b" and "a.".
  bool partStart = true;
  for (char c : ident) {
    if (allowDots && c == '.') {
      if (partStart) return false;
      partStart = true;
      continue;
    }
    if (partStart ? !IsIdentStart(c) : !IsIdentChar(c)) return false;
    partStart = false;
  }
  return !partStart;
}

namespace {

// The text as Qt's string, or nothing when it is not valid UTF-8.
bool DecodeUtf8(std::string_view s, QString& out) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  out = decoder(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return !decoder.hasError();
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) {
  QString text;
  if (!DecodeUtf8(s, text)) return std::string(s);
  // The result may differ in length, as "ß" becomes "SS".
  return text.toUpper().toStdString();
}

std::string AnsiLowerCase(std::string_view s) {
  QString text;
  if (!DecodeUtf8(s, text)) return std::string(s);
  return text.toLower().toStdString();
}
